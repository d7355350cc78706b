/*
 * Shows one line per quota window in a grid and keeps the countdowns current. m_now is the single
 * time behind all the lines: tick() copies the clock into it, then each line builds its text again
 * through label(). The timer runs from show to hide. setWindows() updates lines in place while
 * their number stays the same and otherwise calls rebuild(), so m_lines and m_windows match index
 * by index.
 */
#include "panel/QuotaResetHeader.h"

#include "kit/ControlContext.h"
#include "kit/FractionalFont.h"
#include "kit/PlainText.h"
#include "kit/SymbolIcon.h"
#include "kit/SystemColor.h"
#include "panel/PanelTime.h"
#include "panel/QuotaRow.h"
#include "services/Clock.h"

#include <QGridLayout>
#include <QPainter>

#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal textPoints = 9.5;
constexpr qreal clockPoints = 9;
constexpr qreal glyphSpacing = 4;
constexpr qreal leastScale = 0.85; // a long line shrinks this far before it is cut
constexpr int lineSpacing = 4;
constexpr int columnSpacing = 8;
constexpr int columnLeast = 10;

std::optional<Timestamp> resetTime(const QuotaWindow &window)
{
    if (window.resetsAt && std::isfinite(window.resetsAt->seconds))
        return window.resetsAt;
    return std::nullopt;
}

// Trims after the word is removed, because the removal can expose a blank: "5小时 额度" becomes "5小时 "
// and then "5小时". A title of nothing but blanks ends with start equal to end and gives an empty
// text.
QString shortTitle(const QString &title)
{
    QString text = title;
    text.remove(u"额度"_s);
    // Only spaces and tabs: a line break the provider put in stays.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// One window's line: the clock symbol and the text, shrinking a little before it is
// cut, in the secondary colour.
class QuotaResetHeader::Line final : public QWidget {
public:
    Line(QuotaResetHeader *header, const QuotaWindow &window) : QWidget(header), m_header(header)
    {
        // The width hint is ignored, so a long title cannot widen the header; paintEvent() fits
        // the text into the width the grid gives.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Taken from the full-size font, so a line whose text is shrunk keeps the same height as
        // its neighbours.
        setFixedHeight(int(std::ceil(FractionalFont(textPoints).height())));
        setWindow(window);
    }

    void setWindow(const QuotaWindow &window)
    {
        m_window = window;
        // The help text names a fixed moment, so it is set with the window and need not follow the
        // minute tick.
        PlainText::setToolTip(this, helpText(window));
        refresh();
    }

    void refresh()
    {
        m_text = label(m_window, m_header->now());
        setAccessibleName(m_text);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = SystemColor::secondary(ControlContext::colorScheme(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = SymbolIcon::side(clockPoints);
        const QRectF line = rect();
        SymbolIcon::paint(painter, Symbol::clock, QRectF(0, (line.height() - side) / 2, side, side), color);

        const qreal room = line.width() - side - glyphSpacing;
        if (room <= 0)
            return;
        FractionalFont font(textPoints);
        qreal width = font.horizontalAdvance(m_text);
        if (width > room) {
            // With 90 of room for a text 100 wide the scale is 0.9 and the line fits. With 80 the
            // scale stops at 0.85, the text is still about 85 wide, and it is elided below.
            const qreal scale = std::max(leastScale, room / width);
            font = FractionalFont(textPoints * scale);
            width = font.horizontalAdvance(m_text);
        }
        const QString shown = width > room ? font.elidedText(m_text, Qt::ElideRight, room) : m_text;
        painter.setPen(color);
        font.drawText(painter, QRectF(side + glyphSpacing, 0, room, line.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QuotaResetHeader *m_header;
    QuotaWindow m_window;
    QString m_text;
};

// The clock is kept by reference and must outlive the header. m_now is read before rebuild(),
// because each new line asks for it while it is being built.
QuotaResetHeader::QuotaResetHeader(const Clock &clock, const QList<QuotaWindow> &windows, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_windows(windows), m_now(clock.now()), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(lineSpacing);
    m_grid->setHorizontalSpacing(columnSpacing);
    m_timer.setInterval(60 * 1000);
    connect(&m_timer, &QTimer::timeout, this, &QuotaResetHeader::tick);
    rebuild();
}

QString QuotaResetHeader::label(const QuotaWindow &window, Timestamp now)
{
    const QString title = shortTitle(window.title);
    const std::optional<Timestamp> reset = resetTime(window);
    if (!reset)
        return title + u" · 时间未提供"_s;
    // At the exact reset time the line already reads as waiting, so countdown() is given only a
    // span above zero. A span of 7500 seconds reads "2小时 5分钟".
    if (*reset > now)
        return title + u" · "_s + QuotaRow::countdown(*reset - now) + u"后恢复"_s;
    return title + u" · 等待刷新"_s;
}

QString QuotaResetHeader::helpText(const QuotaWindow &window)
{
    const std::optional<Timestamp> reset = resetTime(window);
    if (!reset)
        return window.title + u"：平台未提供恢复时间"_s;
    return window.title + u"恢复时间："_s + PanelTime::dateAndTime(*reset);
}

void QuotaResetHeader::setWindows(const QList<QuotaWindow> &windows)
{
    if (windows == m_windows)
        return;
    const bool sameShape = windows.size() == m_windows.size();
    m_windows = windows;
    if (!sameShape) {
        rebuild();
        return;
    }
    // The new texts are worked out for the time of the last tick; the clock is not read here.
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setWindow(m_windows[i]);
}

void QuotaResetHeader::tick()
{
    // The time goes first, since each line reads it back through now() as it refreshes.
    m_now = m_clock.now();
    for (Line *line : std::as_const(m_lines))
        line->refresh();
}

void QuotaResetHeader::rebuild()
{
    // Qt takes a deleted widget out of its layout, so the grid needs no clearing of its own.
    qDeleteAll(m_lines);
    m_lines.clear();
    const int columns = m_windows.size() == 1 ? 1 : 2;
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        auto *line = new Line(this, m_windows[i]);
        // Filled row by row: three windows land at (0,0), (0,1) and (1,0).
        m_grid->addWidget(line, int(i / columns), int(i % columns));
        m_lines.append(line);
    }
    // Both columns are set each time, because the grid remembers old values: after going from two
    // windows to one, the empty second column would still claim half the width.
    for (int column = 0; column < 2; ++column) {
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
        m_grid->setColumnMinimumWidth(column, column < columns ? columnLeast : 0);
    }
    updateGeometry();
}

void QuotaResetHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer first fires after a full minute, so the time is read here; otherwise the header
    // would open with the countdowns from before it was hidden.
    tick();
    m_timer.start();
}

void QuotaResetHeader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace nuvora

#include "moc_QuotaResetHeader.cpp"
