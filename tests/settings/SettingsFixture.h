#pragma once

#include "settings/SettingsScreen.h"

#include "store/StoreFixture.h"
#include "support/widgets/ViewParts.h"
#include "views/StoreSchemeSource.h"

#include <QApplication>
#include <QPalette>

#include <memory>

namespace nuvora::test {

// A settings screen over a store of the store fixture, shown at the window's size.
class SettingsFixture : public StoreFixture {
protected:
    void TearDown() override
    {
        screen.reset();
        store.reset();
        QApplication::setPalette(m_palette);
        // Lets the animation clock stop once the screen's motions are gone.
        QApplication::processEvents();
        StoreFixture::TearDown();
    }

    // Shows the screen for `made`, which the fixture keeps.
    SettingsScreen &show(std::unique_ptr<Store> made)
    {
        store = std::move(made);
        screen = std::make_unique<SettingsScreen>(views.over(*store));
        // A window of its own, with the root the settings window would give it.
        StoreSchemeSource::installRoot(screen.get(), *store, nullptr);
        screen->resize(800, 660);
        screen->show();
        return *screen;
    }

    void setAppearance(Appearance appearance)
    {
        Store::Preferences settings = store->settings();
        settings.appearance = appearance;
        store->setSettings(settings);
    }

    // The desktop's scheme as the look reads it without a portal: the palette's window.
    void setDesktopDark(bool dark)
    {
        QPalette palette = m_palette;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(245, 245, 245));
        QApplication::setPalette(palette);
    }

    // What the shell would give the screen.
    ViewParts views;
    std::unique_ptr<Store> store;
    std::unique_ptr<SettingsScreen> screen;

private:
    QPalette m_palette = QApplication::palette();
};

} // namespace nuvora::test
