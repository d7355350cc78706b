#pragma once

#include "core/QuotaWindow.h"

#include <QWidget>

namespace nuvora {

class AnimatedValue;
class UiBus;

// One quota window as the share that is left: the window's title, the rounded
// figure with a "%", an orange mark when little is left, and a thin bar that fills
// in when the panel opens. Compact rows (two columns in a card) put the title above
// the figure; an expanded row (the card's only window) puts it on the figure's line.
//
// The bar empties and fills again on every "NuvoraPanelOpened" on `bus`; a new
// reading moves the figure and the bar over 0.4 s. Reduce motion shows the bar at its
// full width throughout and changes the figure at once. The row is one accessible
// element named by its title line, figure and warning.
class QuotaRow final : public QWidget {
    Q_OBJECT
public:
    QuotaRow(const QuotaWindow &window, bool expanded, UiBus &bus, QWidget *parent = nullptr);

    // The countdown of the reset header: whole minutes rounded up (at least 1), as
    // "2分钟", "2小时 5分钟" or "1天 0小时". Anything below a minute, zero, a negative
    // time or one that is not a number reads 1分钟; an absurdly long one stays a
    // (very large) number of days.
    static QString countdown(double seconds);
    // The share left: 100 minus the used share, held within 0...100; a used share that
    // is not a number counts as nothing used.
    static double remaining(const QuotaWindow &window) { return window.remaining(); }
    // The figure shown for a share left: rounded to a whole number, halves up.
    static int figure(double remaining);
    // Low is decided on the unrounded share: 10.4 reads "10" and is not low.
    static bool isLow(double remaining) { return remaining <= 10; }
    // "<title> · 剩余"
    static QString titleLine(const QuotaWindow &window);

    const QuotaWindow &window() const { return m_window; }
    // A new reading of the same window: the figure and the bar move to it.
    void setWindow(const QuotaWindow &window);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The card dims its rows while it shows an error over the last good reading.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

    // Whether the bar stands filled in (or is filling).
    bool revealed() const { return m_revealed; }
    // The share of the track the fill covers as drawn now, 0...1.
    qreal barFraction() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Empties the bar at once and fills it again one turn of the event loop later.
    void reveal();
    void describe();
    qreal figureLineHeight() const;

    QuotaWindow m_window;
    bool m_expanded;
    qreal m_opacity = 1;
    bool m_revealed = false;
    bool m_shownOnce = false;
    int m_previousFigure;
    AnimatedValue *m_reveal; // 0 empty ... 1 filled in
    AnimatedValue *m_share; // the share drawn, following new readings
    AnimatedValue *m_change; // 0 ... 1 across a change of the figure
};

} // namespace nuvora
