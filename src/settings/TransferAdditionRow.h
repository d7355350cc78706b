#pragma once

#include "core/Account.h"
#include "kit/NuvoraSurfaceLayer.h"

namespace nuvora {

class TextLabel;

// One account that a merge would add: the provider badge, the name (medium, one
// line, shortened in the middle) over the provider's title (secondary), and at the
// end what will happen to it: "需重新登录" in orange when it arrives without a usable
// session, else "将新增" in the accent colour. Padded all round, on a raised surface.
class TransferAdditionRow final : public NuvoraSurfaceLayer {
    Q_OBJECT
public:
    // `name` is the nickname, or the e-mail address as the store shows it.
    TransferAdditionRow(const Account &account, const QString &name, QWidget *parent = nullptr);

    static QString status(const Account &account);

    TextLabel *nameLabel() const { return m_name; }
    TextLabel *statusLabel() const { return m_status; }

private:
    TextLabel *m_name;
    TextLabel *m_status;
};

} // namespace nuvora
