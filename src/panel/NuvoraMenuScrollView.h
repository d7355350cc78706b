#pragma once

#include <QScrollArea>

namespace nuvora {

class NuvoraMenuContentHeight;
class NuvoraMenuScrollChrome;
class NuvoraScrollEdgeFade;

// The scrolling card list of the menu panel: a frameless, transparent scroll area
// whose content is as wide as the view (it never scrolls sideways), wearing the menu
// scroll chrome (no scroll bars of its own, the thin overlay knob instead) and the
// scroll-edge fade (deeper at the bottom than at the top). It measures its content's
// natural height (contentHeight()), by which the panel chooses the list's height.
class NuvoraMenuScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit NuvoraMenuScrollView(QWidget *parent = nullptr);

    // The list content (the cards' column); owned by the view from then on.
    void setContent(QWidget *content);
    QWidget *content() const { return widget(); }

    NuvoraMenuContentHeight *contentHeight() const { return m_contentHeight; }
    NuvoraMenuScrollChrome *chrome() const { return m_chrome; }
    NuvoraScrollEdgeFade *edgeFade() const { return m_fade; }

    // The content's natural height; the panel fixes the view's height itself.
    QSize sizeHint() const override;

private:
    NuvoraMenuContentHeight *m_contentHeight;
    NuvoraMenuScrollChrome *m_chrome;
    NuvoraScrollEdgeFade *m_fade;
};

} // namespace nuvora
