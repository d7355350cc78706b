#pragma once

#include <QString>
#include <QStringView>

namespace nuvora {

// The settings window's pages. The store names the page shown as text
// (Store::selection); these are the names it uses.
enum class SettingsPage { accounts, general, about };

inline QString settingsPageName(SettingsPage page)
{
    switch (page) {
    case SettingsPage::accounts:
        return QStringLiteral("accounts");
    case SettingsPage::general:
        return QStringLiteral("general");
    case SettingsPage::about:
        break;
    }
    return QStringLiteral("about");
}

// The page a selection shows: any name but "accounts" and "general" shows about.
inline SettingsPage settingsPageShown(QStringView selection)
{
    if (selection == u"accounts")
        return SettingsPage::accounts;
    if (selection == u"general")
        return SettingsPage::general;
    return SettingsPage::about;
}

} // namespace nuvora
