#pragma once

#include "kit/NuvoraPlainButton.h"
#include "settings/SidebarDuotoneIcon.h"
#include "store/SettingsPage.h"

namespace nuvora {

class AnimatedValue;

// One page button of the settings sidebar: the page's two-tone glyph and its title
// (semibold when selected, medium otherwise), at least `minimumHeight` high and as
// wide as the sidebar, on the kit's ink with corners of `radius`: the primary
// (near-black) ink when its page is shown, the surface ink otherwise. The glyph and
// title draw in the ink's own foreground, like every kit control's content.
// Selecting and deselecting fade briefly between the two looks (at once with reduce
// motion). Read as a button named by its title.
class SettingsSideButton final : public NuvoraPlainButton {
    Q_OBJECT
public:
    static constexpr qreal radius = 12;
    static constexpr int minimumHeight = 42;

    SettingsSideButton(SettingsPage page, const QString &title, SidebarSymbol symbol, QWidget *parent = nullptr);
    ~SettingsSideButton() override;

    // The page identifier it shows ("accounts", "general", "about").
    SettingsPage page() const { return m_page; }
    SidebarSymbol symbol() const { return m_symbol; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // How far the look has come from the previous selection state: 1 at rest.
    qreal selectionBlend() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLook(QPainter &painter, bool selected) const;

    SettingsPage m_page;
    SidebarSymbol m_symbol;
    bool m_selected = false;
    AnimatedValue *m_blend;
};

} // namespace nuvora
