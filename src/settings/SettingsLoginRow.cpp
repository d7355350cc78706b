/*
 * Builds a row of badge, provider names and login button, and ties the button to the store. The
 * store's signals lead to follow(), which decides whether the button is enabled, and a click leads
 * to press(), which either posts a preview message or starts the login. The row keeps no login
 * state of its own and asks the store each time.
 */
#include "settings/SettingsLoginRow.h"

#include "kit/AppFont.h"
#include "kit/NuvoraLoginButton.h"
#include "kit/TextLabel.h"
#include "store/Store.h"
#include "views/ProviderBadge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 16;
constexpr int spacing = 11;
constexpr int nameSpacing = 4;
constexpr qreal titleSize = 13;
constexpr qreal hintSize = 11;

} // namespace

SettingsLoginRow::SettingsLoginRow(Store &store, Provider provider, QWidget *parent)
    : QWidget(parent), m_store(store), m_provider(provider),
      m_button(new NuvoraLoginButton(u"登录 "_s + title(provider)))
{
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(nameSpacing);
    // A local called `title` would hide the title() function that its own initialiser calls, hence
    // the longer name.
    auto *titleLabel = new TextLabel(title(provider), titleSize, AppFont::semibold);
    auto *hint = new TextLabel(subtitle(provider), hintSize);
    hint->setForeground(ForegroundStyle::secondary);
    for (TextLabel *label : {titleLabel, hint}) {
        label->setWordWrap(false);
        names->addWidget(label);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    row->addWidget(new ProviderBadge(provider), 0, Qt::AlignVCenter);
    // The names take the spare width, which pushes the button to the trailing edge.
    row->addLayout(names, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(m_button, &QAbstractButton::clicked, this, &SettingsLoginRow::press);
    // The loop works because the three signals share one signature: a braced list needs elements
    // of a single type. Anything else that canStartLogin() comes to depend on needs its signal
    // here too, or the button goes stale.
    for (auto signal : {&Store::loginProviderChanged, &Store::refreshingChanged, &Store::storageErrorChanged})
        connect(&store, signal, this, &SettingsLoginRow::follow);
    // Sets the first state, since the signals report later changes alone.
    follow();
}

void SettingsLoginRow::follow()
{
    // In the demo store the button only says that it is a preview.
    m_button->setEnabled(m_store.demo() || m_store.canStartLogin());
}

void SettingsLoginRow::press()
{
    // Returns before startLogin(), so the demo store shows the message and starts no login.
    if (m_store.demo()) {
        m_store.setMessage(u"设计预览：这里展示登录按钮样式，真实账号授权未开启。"_s);
        return;
    }
    // The store opens the sign-in itself: the browser for Codex, the web window for
    // Claude. It refuses what it cannot start now.
    m_store.startLogin(m_provider);
}

} // namespace nuvora

#include "moc_SettingsLoginRow.cpp"
