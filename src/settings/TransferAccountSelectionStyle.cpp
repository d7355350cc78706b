/*
 * Builds a checkable row for one account and keeps its texts, mark and accessible value in step
 * with the account and the checked state. The button's checked flag is the one record of the
 * selection here: a click and setSelected() both change it, its toggled signal runs showChecked(),
 * and that moves the mark and updates the accessible value. setAccount() fills the texts and
 * touches neither flag nor mark, so an account's data can be replaced without losing its
 * selection.
 */
#include "settings/TransferAccountSelectionStyle.h"

#include "kit/AccessibleValue.h"
#include "kit/AppFont.h"
#include "kit/TextLabel.h"
#include "settings/TransferSelectionMark.h"
#include "views/ProviderBadge.h"

#include <QHBoxLayout>
#include <QMargins>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal rowRadius = 10;
constexpr QMargins padding{12, 11, 12, 11};
constexpr int markSpacing = 12;
constexpr int badgeSpacing = 10;
constexpr int lineSpacing = 4;
constexpr qreal nameSize = 13;
constexpr qreal detailSize = 11;

} // namespace

TransferAccountSelectionStyle::TransferAccountSelectionStyle(const Account &account, const QString &shownEmail,
                                                             QWidget *parent)
    : NuvoraPlainButton(rowRadius, NuvoraControlTone::surface, parent), m_badge(new ProviderBadge(account.provider)),
      m_name(new TextLabel({}, nameSize, AppFont::medium)), m_detail(new TextLabel({}, detailSize, AppFont::regular)),
      m_mark(new TransferSelectionMark(false))
{
    AccessibleValue::enable(this);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Ignored drops the label's width hint, so a long nickname or address is cut in the middle and
    // does not push the mark out of the row.
    for (TextLabel *line : {m_name, m_detail}) {
        line->setWordWrap(false);
        line->setElideMode(Qt::ElideMiddle);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    m_detail->setForeground(ForegroundStyle::secondary);

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(lineSpacing);
    lines->addWidget(m_name);
    lines->addWidget(m_detail);

    auto *label = new QHBoxLayout;
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(badgeSpacing);
    label->addWidget(m_badge, 0, Qt::AlignVCenter);
    label->addLayout(lines, 1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(markSpacing);
    row->addLayout(label, 1);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);

    connect(this, &QAbstractButton::toggled, this, &TransferAccountSelectionStyle::showChecked);
    setAccount(account, shownEmail);
    // A new button is already unchecked, so a later setSelected(false, ...) would emit no toggled;
    // this call gives the row its first accessible value.
    showChecked(isChecked());
}

QString TransferAccountSelectionStyle::nameLine(const Account &account)
{
    return account.nickname.isEmpty() ? title(account.provider) : account.nickname;
}

QString TransferAccountSelectionStyle::detailLine(const Account &account, const QString &shownEmail)
{
    return title(account.provider) + u" · "_s + shownEmail;
}

void TransferAccountSelectionStyle::setAccount(const Account &account, const QString &shownEmail)
{
    m_id = account.id;
    m_badge->setProvider(account.provider);
    m_name->setText(nameLine(account));
    m_detail->setText(detailLine(account, shownEmail));
    // Read back from the labels, so it has to follow both setText() calls.
    setAccessibleName(m_name->text() + u"，"_s + m_detail->text());
}

// The flag is lowered just for the setChecked() call, which runs showChecked() before it returns,
// and is raised again so that later clicks animate. When the row already has the wanted state,
// toggled is not emitted and the mark stays as it is.
void TransferAccountSelectionStyle::setSelected(bool on, bool animated)
{
    m_animated = animated;
    setChecked(on);
    m_animated = true;
}

void TransferAccountSelectionStyle::showChecked(bool on)
{
    m_mark->setOn(on, m_animated);
    AccessibleValue::set(this, on ? u"已选择"_s : u"未选择"_s);
}

} // namespace nuvora

#include "moc_TransferAccountSelectionStyle.cpp"
