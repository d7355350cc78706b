/*
 * Lays out one account that a merge would add as a badge, two lines of text and a status at the
 * end. The constructor fills in everything and the class has no setter of its own, so a changed
 * account needs a new row. The account's authExpired flag decides both the status text, through
 * status(), and its colour.
 */
#include "settings/TransferAdditionRow.h"

#include "kit/AppFont.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"
#include "views/ProviderBadge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal surfaceRadius = 14;
constexpr int padding = 14;
constexpr int spacing = 10;
constexpr int lineSpacing = 4;
constexpr qreal nameSize = 13;
constexpr qreal lineSize = 11;

} // namespace

TransferAdditionRow::TransferAdditionRow(const Account &account, const QString &name, QWidget *parent)
    : NuvoraSurfaceLayer(surfaceRadius, parent), m_name(new TextLabel(name, nameSize, AppFont::medium)),
      m_status(new TextLabel(status(account), lineSize, AppFont::regular))
{
    // Only the name gives way when the row is narrow: its width hint is ignored and it is cut in
    // the middle, while the status keeps its hint.
    m_name->setWordWrap(false);
    m_name->setElideMode(Qt::ElideMiddle);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *provider = new TextLabel(title(account.provider), lineSize, AppFont::regular);
    provider->setForeground(ForegroundStyle::secondary);
    provider->setWordWrap(false);

    m_status->setWordWrap(false);
    // Tests the same flag as status(); the two have to change together, or the text and its colour
    // would disagree.
    if (account.authExpired)
        m_status->setForeground(ForegroundColor::warning());
    else
        m_status->setForeground(ForegroundColor::fixed(NuvoraTheme::accent()));

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(lineSpacing);
    lines->addWidget(m_name);
    lines->addWidget(provider);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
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
