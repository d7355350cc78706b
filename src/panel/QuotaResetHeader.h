#pragma once

#include "core/QuotaWindow.h"
#include "core/Timestamp.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class QGridLayout;

namespace nuvora {

class Clock;

// How long until each quota window of a snapshot resets: one small line per window
// ("5小时 · 2小时 5分钟后恢复"), one column for a single window and two otherwise. The
// countdowns are worked out against the time of the header's minute tick, which
// runs only while the header is visible: it reads the clock when the header shows
// and every 60 seconds after that.
class QuotaResetHeader final : public QWidget {
    Q_OBJECT
public:
    QuotaResetHeader(const Clock &clock, const QList<QuotaWindow> &windows, QWidget *parent = nullptr);

    // The line of one window at `now`: the title without "额度" and trimmed of spaces
    // and tabs, then " · " and the countdown with "后恢复", "等待刷新" once the reset
    // time has come, or "时间未提供" without one. A reset time that is not a finite
    // number counts as none.
    static QString label(const QuotaWindow &window, Timestamp now);
    // The help text of a line: the full title and when the window resets.
    static QString helpText(const QuotaWindow &window);

    const QList<QuotaWindow> &windows() const { return m_windows; }
    void setWindows(const QList<QuotaWindow> &windows);

    // The time the lines are worked out for.
    Timestamp now() const { return m_now; }
    // Reads the clock and redraws every line; the minute tick calls it.
    void tick();
    bool isTicking() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Line;
    void rebuild();

    const Clock &m_clock;
    QList<QuotaWindow> m_windows;
    Timestamp m_now;
    QTimer m_timer;
    QGridLayout *m_grid;
    QList<Line *> m_lines;
};

} // namespace nuvora
