/*
 * Paints one quota window as a rounded tile with a title, the remaining percentage and a thin bar.
 * Three animated values feed the painting: m_share glides the bar to a new share, m_reveal grows
 * it from empty, and m_change slides the old figure out and the new one in. Their changes only ask
 * for a repaint, and paintEvent() works out the picture from m_window and their current values.
 * sizeHint() adds up the same parts that paintEvent() places, so a change to one layout needs the
 * same change in the other.
 */
#include "panel/QuotaRow.h"

#include "kit/AnimatedValue.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"
#include "kit/SymbolIcon.h"
#include "kit/SystemColor.h"
#include "kit/TabularDigits.h"
#include "kit/UiBus.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal padding = 10;
constexpr qreal lineSpacing = 3;
constexpr qreal barGap = 2;
constexpr qreal barHeight = 3;
constexpr qreal figureSpacing = 4;
constexpr qreal titleGap = 8; // least room between an expanded row's title and its figure
constexpr qreal markPoints = 12;
constexpr qreal digitTravel = 6; // how far the figure slides when it changes
constexpr qreal cornerRadius = 12;
constexpr qreal titlePoints = 11;
constexpr qreal figurePoints = 23;
constexpr qreal percentPoints = 13;

QFont titleFont() { return AppFont::font(titlePoints, AppFont::medium); }
QFont figureFont() { return AppFont::font(figurePoints, AppFont::semibold); }
QFont percentFont() { return AppFont::font(percentPoints, AppFont::medium); }

} // namespace

// The reveal starts at 0, so the bar is empty until the first show; the figure change starts at 1,
// meaning that no slide is pending.
QuotaRow::QuotaRow(const QuotaWindow &window, bool expanded, UiBus &bus, QWidget *parent)
    : QWidget(parent), m_window(window), m_expanded(expanded), m_previousFigure(figure(remaining(window))),
      m_reveal(new AnimatedValue(this, 0)), m_share(new AnimatedValue(this, remaining(window))),
      m_change(new AnimatedValue(this, 1))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (AnimatedValue *animation : {m_reveal, m_share, m_change})
        connect(animation, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&bus, &UiBus::panelOpened, this, &QuotaRow::reveal);
    describe();
}

QString QuotaRow::countdown(double seconds)
{
    // Whole minutes, rounded up. Not-a-number fails the comparison and reads as one
    // minute; the ceiling keeps the conversion far inside a 64-bit integer.
    constexpr double mostMinutes = 1e15;
    double minutes = std::ceil(seconds / 60);
    if (!(minutes >= 1))
        minutes = 1;
    // 3541 seconds are just over 59 minutes, round up to 60 and read "1小时 0分钟".
    const auto m = static_cast<qint64>(std::min(minutes, mostMinutes));
    // From a day on the minutes are dropped: 90061 seconds round up to 1502 minutes, which is one
    // day and 62 minutes and reads "1天 1小时".
    if (m >= 1440)
        return u"%1天 %2小时"_s.arg(m / 1440).arg(m % 1440 / 60);
    if (m >= 60)
        return u"%1小时 %2分钟"_s.arg(m / 60).arg(m % 60);
    return u"%1分钟"_s.arg(m);
}

int QuotaRow::figure(double remaining)
{
    // std::round takes halves away from zero. Held first, so the conversion is always
    // defined; a share that is not a number is a full one, as for an unused window.
    const double held = std::isnan(remaining) ? 100.0 : std::clamp(remaining, 0.0, 100.0);
    // So 62.5 shows as 63, 0.4 as 0 and 120 as 100.
    return static_cast<int>(std::round(held));
}

QString QuotaRow::titleLine(const QuotaWindow &window) { return window.title + u" · 剩余"_s; }

void QuotaRow::setWindow(const QuotaWindow &window)
{
    // Read before m_window is replaced, since both the slide and the glide depend on the old
    // share.
    const double before = remaining(m_window);
    const bool retitled = window.title != m_window.title;
    m_window = window;
    const double now = remaining(window);
    if (now != before) {
        m_share->animateTo(now, 0.4, Easing::easeOut());
        const int shown = figure(before);
        // The bar follows each change of the share, the digits only a change of the rounded
        // figure: from 62.4 to 61.6 the bar moves and the figure stays at 62.
        if (figure(now) != shown) {
            // A change that arrives during a slide starts it over from the preceding window's
            // figure, whatever was on screen at that moment.
            m_previousFigure = shown;
            m_change->jumpTo(0);
            m_change->animateTo(1, 0.4, Easing::easeOut());
        }
    }
    if (retitled)
        updateGeometry();
    describe();
    update();
}

// Expanding moves the title onto the figure's line and makes the row one line lower, so the layout
// has to ask for its size again.
void QuotaRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    updateGeometry();
    update();
}

void QuotaRow::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

qreal QuotaRow::barFraction() const
{
    const double share = remaining(m_window);
    if (ControlContext::reduceMotion(this))
        return share / 100;
    // Both animations multiply: a share of 80 at half the reveal fills 0.4 of the track. The clamp
    // keeps the fill inside the track whatever the animated values are. Under reduce motion
    // neither value counts, and the bar stands at its final length.
    return std::clamp(m_share->value() / 100 * m_reveal->value(), 0.0, 1.0);
}

// Plays on the first show and at each opening of the panel. The queued start is tied to the row,
// so it is dropped if the row is deleted before it runs.
void QuotaRow::reveal()
{
    m_revealed = false;
    m_reveal->jumpTo(0);
    // The empty bar is drawn first; the fill starts on the next turn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_revealed = true;
            m_reveal->animateTo(1, 0.52, Easing::hover());
        },
        Qt::QueuedConnection);
}

// Built from the window itself and not from the animated values, so assistive tools get the final
// figure at once.
void QuotaRow::describe()
{
    const double share = remaining(m_window);
    QString name = titleLine(m_window) + u" "_s + QString::number(figure(share)) + u"%"_s;
    if (isLow(share))
        name += u"，额度较低"_s;
    setAccessibleName(name);
}

// Leaves out the font's leading. The size hint and the bar's position both use this height, which
// keeps the bar inside the bottom padding.
qreal QuotaRow::figureLineHeight() const
{
    const QFontMetricsF figureMetrics(figureFont());
    return figureMetrics.ascent() + figureMetrics.descent();
}

QSize QuotaRow::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const qreal share = remaining(m_window);
    const QString digits = QString::number(figure(share));
    qreal figureWidth = TabularDigits::width(digits, figureFont()) + figureSpacing
                        + QFontMetricsF(percentFont()).horizontalAdvance(u"%"_s);
    if (isLow(share))
        figureWidth += figureSpacing + SymbolIcon::side(markPoints);
    const qreal titleWidth = title.horizontalAdvance(titleLine(m_window));
    // Expanded, title and figure stand side by side and their widths add up; otherwise they are
    // stacked and the wider one decides.
    const qreal width = m_expanded ? titleWidth + titleGap + figureWidth : std::max(titleWidth, figureWidth);
    // Besides the fonts' own heights this is 3 + 2 + 3 = 8, and the padding adds 20 more below.
    qreal height = figureLineHeight() + lineSpacing + barGap + barHeight;
    if (!m_expanded)
        height += title.height() + lineSpacing;
    return QSize(int(std::ceil(width + 2 * padding)), int(std::ceil(height + 2 * padding)));
}

// The width may shrink to the padding alone because the title is elided; the height stays that of
// the hint, as the row is not meant to lose a line.
QSize QuotaRow::minimumSizeHint() const { return QSize(int(2 * padding), sizeHint().height()); }

void QuotaRow::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = ControlContext::colorScheme(this);
    const QColor ink = NuvoraTheme::ink(scheme);
    const QColor secondary = SystemColor::secondary(scheme);
    const double share = remaining(m_window);
    const bool low = isLow(share);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::inset(scheme));
    painter.drawPath(Squircle::path(rect(), cornerRadius));

    const QRectF content = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    const QString titleText = titleLine(m_window);
    // The top of the next line to paint. It moves past the title only when the title has its own
    // line, and the figure and the bar are both placed from it.
    qreal y = content.top();
    if (!m_expanded) {
        painter.setFont(title);
        painter.setPen(secondary);
        painter.drawText(QRectF(content.left(), y, content.width(), titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         titleMetrics.elidedText(titleText, Qt::ElideRight, content.width()));
        y += titleMetrics.height() + lineSpacing;
    }

    // The figure's line, every part on the figure's baseline.
    const QFont figureText = figureFont();
    const QFont percent = percentFont();
    const QFontMetricsF figureMetrics(figureText);
    const qreal baseline = y + figureMetrics.ascent();
    const QString digits = QString::number(figure(share));
    const qreal digitsWidth = TabularDigits::width(digits, figureText);
    const qreal percentWidth = QFontMetricsF(percent).horizontalAdvance(u"%"_s);
    const qreal markSide = SymbolIcon::side(markPoints);
    qreal blockWidth = digitsWidth + figureSpacing + percentWidth;
    // The warning mark follows the percent sign only in an expanded row; otherwise it stands at
    // the right edge and is no part of this block.
    if (low && m_expanded)
        blockWidth += figureSpacing + markSide;
    // Expanded, the block ends at the right edge: content from 10 to 210 and a block 60 wide put x
    // at 150 and leave the title 150 - 8 - 10 = 132. A block wider than the content starts at the
    // left edge, which leaves no room and drops the title.
    qreal x = m_expanded ? std::max(content.left(), content.right() - blockWidth) : content.left();

    if (m_expanded) {
        const qreal room = x - titleGap - content.left();
        if (room > 0) {
            painter.setFont(title);
            painter.setPen(secondary);
            painter.drawText(QPointF(content.left(), baseline), titleMetrics.elidedText(titleText, Qt::ElideRight, room));
        }
    }

    painter.setFont(figureText);
    // A quarter of the way through, the old figure is 1.5 above the baseline at 75% opacity and
    // the new one 4.5 below it at 25%. Reduce motion goes straight to the end state.
    const qreal change = ControlContext::reduceMotion(this) ? 1.0 : m_change->value();
    if (change < 1) {
        painter.setPen(withOpacity(ink, 1 - change));
        TabularDigits::draw(painter, QPointF(x, baseline - digitTravel * change), QString::number(m_previousFigure));
    }
    painter.setPen(withOpacity(ink, change));
    TabularDigits::draw(painter, QPointF(x, baseline + digitTravel * (1 - change)), digits);
    // The percent sign is placed by the new figure's width from the first frame of a slide, so it
    // does not travel with the digits.
    x += digitsWidth + figureSpacing;
    painter.setFont(percent);
    painter.setPen(secondary);
    painter.drawText(QPointF(x, baseline), u"%"_s);
    x += percentWidth;

    if (low) {
        const qreal markLeft = m_expanded ? x + figureSpacing : content.right() - markSide;
        // Centred on the middle of the capitals of its 12-point line.
        const qreal middle = baseline - QFontMetricsF(AppFont::font(markPoints)).capHeight() / 2;
        SymbolIcon::paint(painter, Symbol::exclamationmarkCircle,
                          QRectF(markLeft, middle - markSide / 2, markSide, markSide), SystemColor::orange(scheme));
    }

    // The bar: a faint track across the width, the fill over it.
    const QRectF track(content.left(), y + figureLineHeight() + lineSpacing + barGap, content.width(), barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(ink, 0.07));
    painter.drawPath(Squircle::path(track, barHeight / 2));
    // A row narrower than its padding has a track of negative width; the fill is then held at 0
    // and not drawn.
    const qreal fill = std::max(0.0, track.width() * barFraction());
    if (fill > 0) {
        // The colour follows the new share at once, even while the bar is still gliding towards
        // it.
        painter.setBrush(low ? SystemColor::orange(scheme) : ink);
        painter.drawPath(Squircle::path(QRectF(track.topLeft(), QSizeF(fill, barHeight)), barHeight / 2));
    }
}

void QuotaRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the row again does not replay the reveal; after the first time only the panelOpened
    // signal does.
    if (!m_shownOnce) {
        m_shownOnce = true;
        reveal();
    }
}

} // namespace nuvora

#include "moc_QuotaRow.cpp"
