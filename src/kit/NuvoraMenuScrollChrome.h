#pragma once

#include <QObject>

class QAbstractScrollArea;

namespace nuvora {

class ThinScroller;

// The scrolling look of the menu panel's card list: the scroll area's own scroll
// bars are switched off (they would take width from the cards) and a ThinScroller
// lies over the viewport's right edge instead, showing a thin knob while the list
// scrolls and hiding itself at rest. Owned by the area.
class NuvoraMenuScrollChrome final : public QObject {
    Q_OBJECT
public:
    // Restyles `area`; restyling it again changes nothing and installs no second
    // scroller. The scroll bar policies are set on every call.
    static NuvoraMenuScrollChrome *apply(QAbstractScrollArea *area);
    // The chrome `area` wears, or null.
    static NuvoraMenuScrollChrome *of(const QAbstractScrollArea *area);

    ThinScroller *scroller() const { return m_scroller; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NuvoraMenuScrollChrome(QAbstractScrollArea *area);
    void configure();
    // Lays the scroller over the viewport's right edge.
    void place();

    // The chrome is the area's child: the area outlives it.
    QAbstractScrollArea *m_area;
    ThinScroller *m_scroller;
};

} // namespace nuvora
