#pragma once

#include <QObject>

#include <span>

namespace nuvora {

// Qt's own texts in the application's language: the text fields' context menus, the
// file dialogs and their questions, the standard buttons. Qt's Simplified Chinese
// catalogues come from its translations folder (Debian: qt6-translations-l10n),
// whatever the desktop's language, since every other text of the application is
// Chinese too; over them, the Edit commands in the application's own words. A
// catalogue that is not installed leaves those texts in English.
//
// Installed into the application while this object lives; only the application's
// road makes one (the headless probe has no texts of Qt's to show), and the Claude
// sign-in helper.
class QtTranslations final : public QObject {
    Q_OBJECT
public:
    // The catalogues of the Qt modules each program shows texts of: the tray its
    // widgets', the sign-in helper also the web view's.
    static constexpr const char *trayCatalogues[] = {"qtbase"};
    static constexpr const char *signInCatalogues[] = {"qtbase", "qtwebengine"};

    explicit QtTranslations(std::span<const char *const> catalogues, QObject *parent = nullptr);
    ~QtTranslations() override;

    // The catalogues found and installed.
    int installedCatalogues() const { return m_installed; }

private:
    int m_installed = 0;
};

} // namespace nuvora
