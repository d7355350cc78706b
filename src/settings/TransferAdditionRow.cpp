#include "settings/TransferAdditionRow.h"

#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/NuvoraTheme.h"
#include "views/ProviderBadge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

TransferAdditionRow::TransferAdditionRow(const Account &account, const QString &name, QWidget *parent)
    : NuvoraSurfaceLayer(14, parent), m_name(new KitLabel(name, 13, KitFont::medium)),
      m_status(new KitLabel(status(account), 11, KitFont::regular))
{
    m_name->setWordWrap(false);
    m_name->setElideMode(Qt::ElideMiddle);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *provider = new KitLabel(title(account.provider), 11, KitFont::regular);
    provider->setForeground(ForegroundStyle::secondary);
    provider->setWordWrap(false);

    m_status->setWordWrap(false);
    if (account.authExpired)
        m_status->setForeground(ForegroundColor::warning());
    else
        m_status->setForeground(ForegroundColor::fixed(NuvoraTheme::accent()));

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(m_name);
    lines->addWidget(provider);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(new ProviderBadge(account.provider), 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString TransferAdditionRow::status(const Account &account)
{
    return account.authExpired ? u"需重新登录"_s : u"将新增"_s;
}

} // namespace nuvora

#include "moc_TransferAdditionRow.cpp"
