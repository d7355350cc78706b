#include "settings/SettingsPendingSignIn.h"

#include "kit/ActivityIndicator.h"
#include "kit/NuvoraButton.h"
#include "kit/TextLabel.h"
#include "store/Store.h"

#include <QHBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal surfaceRadius = 12;
constexpr qreal textSize = 12;
constexpr int padding = 14;
constexpr int spacing = 9;

} // namespace

SettingsPendingSignIn::SettingsPendingSignIn(Store &store, QWidget *parent)
    : NuvoraSurfaceLayer(surfaceRadius, parent), m_store(store), m_indicator(new ActivityIndicator),
      m_label(new TextLabel({}, textSize)), m_cancel(new NuvoraButton(u"取消"_s))
{
    m_label->setWordWrap(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    row->addWidget(m_indicator, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_store.cancelLogin();
    });
    connect(&store, &Store::loginProviderChanged, this, &SettingsPendingSignIn::follow);
    follow();
}

// The Codex sign-in page opens in the user's default browser on Linux, so the row
// names the place where the user finishes it; Claude signs in in our own window.
QString SettingsPendingSignIn::pendingText(Provider provider)
{
    const QString place = provider == Provider::codex ? u"浏览器"_s : u"登录窗口"_s;
    return u"请在"_s + place + u"完成 "_s + title(provider) + u" 授权"_s;
}

void SettingsPendingSignIn::follow()
{
    const std::optional<Provider> running = m_store.loginProvider();
    if (running)
        m_label->setText(pendingText(*running));
    // Shown only inside its page: a widget without a parent would open as a window.
    if (!running)
        hide();
    else if (parentWidget())
        show();
}

} // namespace nuvora

#include "moc_SettingsPendingSignIn.cpp"
