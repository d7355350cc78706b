#pragma once

#include "core/Account.h"
#include "kit/NuvoraPlainButton.h"

namespace nuvora {

class TextLabel;
class ProviderBadge;
class TransferSelectionMark;

// One selectable account of the export list: a checkable row on the surface ink,
// padded inside, holding the provider
// badge, the name over the detail line, and the selection mark at its end. A click
// anywhere on the row toggles it; assistive technology reads "已选择" or "未选择".
//
// The name is the nickname, or the provider's title when there is none; the detail
// is the provider's title, " · " and the e-mail address as the store shows it. Both
// stay on one line, shortened in the middle.
class TransferAccountSelectionStyle final : public NuvoraPlainButton {
    Q_OBJECT
public:
    // `shownEmail` is the address as the store displays it (masked or not).
    TransferAccountSelectionStyle(const Account &account, const QString &shownEmail, QWidget *parent = nullptr);

    const QUuid &accountId() const { return m_id; }
    // Checks or unchecks the row; without `animated` its mark changes at once (a row
    // that is just being shown). A click toggles it with the mark's motion.
    void setSelected(bool on, bool animated);
    void setAccount(const Account &account, const QString &shownEmail);

    static QString nameLine(const Account &account);
    static QString detailLine(const Account &account, const QString &shownEmail);

    TextLabel *nameLabel() const { return m_name; }
    TextLabel *detailLabel() const { return m_detail; }
    ProviderBadge *badge() const { return m_badge; }
    TransferSelectionMark *mark() const { return m_mark; }

private:
    void showChecked(bool on);

    QUuid m_id;
    bool m_animated = true;
    ProviderBadge *m_badge;
    TextLabel *m_name;
    TextLabel *m_detail;
    TransferSelectionMark *m_mark;
};

} // namespace nuvora
