/*
 * Runs one asynchronous action per click and shows that it is busy through a glyph and, in the
 * titled form, a changed label. press() marks the button busy, then either waits out a demo pause
 * on the frame ticker or starts the coroutine run(); both paths finish through setRunning(false)
 * if the button still exists. m_running is the state they share, and setRunning() brings the
 * glyph, accessible value, enabled state and layout into line with it. Whether a title was given
 * fixes the form at construction, and sizing and painting branch on it.
 */
#include "panel/NuvoraPanelRefresh.h"

#include "kit/AccessibleValue.h"
#include "kit/AppFont.h"
#include "kit/FrameTicker.h"
#include "kit/PlainText.h"
#include "panel/NuvoraRefreshGlyph.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal gap = 6;
constexpr int titledHeight = 42;
constexpr int iconSide = 34;
constexpr int sidePadding = 8;
constexpr qreal titledRadius = 12;
constexpr qreal iconRadius = 10;
constexpr qreal titledGlyphSide = 16;
constexpr qreal iconGlyphSide = 18;
constexpr qreal labelPoints = 12;

QFont labelFont() { return AppFont::font(labelPoints, AppFont::medium); }

} // namespace

// The base class is built first and so reads the title before it is moved into m_title; the glyph,
// built last, has to ask m_title instead.
NuvoraPanelRefresh::NuvoraPanelRefresh(std::optional<QString> title, bool demo, bool disabled, Action action,
                                       QWidget *parent)
    : NuvoraPlainButton(title ? titledRadius : iconRadius,
                        title ? NuvoraControlTone::footer : NuvoraControlTone::inset, parent),
      m_title(std::move(title)), m_demo(demo), m_disabledByOwner(disabled), m_action(std::move(action)),
      m_glyph(new NuvoraRefreshGlyph(m_title ? titledGlyphSide : iconGlyphSide, this))
{
    AccessibleValue::enable(this);
    if (m_title) {
        setContentsMargins(sidePadding, 0, sidePadding, 0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(titledHeight);
    } else {
        setFixedSize(iconSide, iconSide);
    }
    setFont(labelFont());
    setAccessibleName(m_title ? u"刷新所有账号"_s : u"刷新此账号"_s);
    connect(this, &QAbstractButton::clicked, this, &NuvoraPanelRefresh::press);
    follow();
    placeGlyph();
}

// Changes the tooltip at once but not a run under way, because press() reads the flag only when a
// run begins.
void NuvoraPanelRefresh::setDemo(bool demo)
{
    m_demo = demo;
    follow();
}

// Clearing this during a run does not enable the button yet: follow() combines both conditions,
// and the end of the run calls it again.
void NuvoraPanelRefresh::setDisabledByOwner(bool disabled)
{
    m_disabledByOwner = disabled;
    follow();
}

QString NuvoraPanelRefresh::label() const
{
    if (!m_title)
        return {};
    return m_running ? u"刷新中"_s : *m_title;
}

void NuvoraPanelRefresh::press()
{
    if (m_running)
        return;
    // Marked busy before the work starts, because an action may finish without suspending. Its
    // setRunning(false) would then come first, and the button would stay busy for good.
    setRunning(true);
    if (m_demo)
        pauseForDemo();
    else
        run(QPointer<NuvoraPanelRefresh>(this), m_action);
}

void NuvoraPanelRefresh::pauseForDemo()
{
    // Timed on the animation clock, beside the glyph's turn; it ends with the button.
    FrameTicker &ticker = FrameTicker::instance();
    // With the clock at 2000 ms the end is 2850, and the first frame at or after that time ends
    // the pause.
    const qint64 end = ticker.now() + demoPauseMs;
    ticker.attach(this, [this, end] {
        FrameTicker &clock = FrameTicker::instance();
        if (clock.now() < end)
            return;
        clock.detach(this);
        setRunning(false);
    });
}

// Static and given copies, so no part of the coroutine relies on a button that may be deleted
// while it is suspended; the QPointer reads as null by then. An empty action skips the wait and
// ends the run at once.
QCoro::Task<void> NuvoraPanelRefresh::run(QPointer<NuvoraPanelRefresh> button, Action action)
{
    // `action` lives in this frame, so the refresh keeps what it captured even when
    // the button goes away meanwhile.
    if (action) {
        try {
            co_await action();
        } catch (...) {
            // A refresh reports its own failures; nothing more to show here.
        }
    }
    if (button)
        button->setRunning(false);
}

void NuvoraPanelRefresh::setRunning(bool running)
{
    if (running == m_running)
        return;
    // Stored before the calls below, since follow() and label() read it.
    m_running = running;
    m_glyph->setActive(running);
    AccessibleValue::set(this, running ? u"正在刷新"_s : QString());
    follow();
    // The busy label can differ in width from the title, so the glyph is centred anew and the
    // layout is told that the size hint changed.
    placeGlyph();
    updateGeometry();
    Q_EMIT runningChanged(running);
}

void NuvoraPanelRefresh::follow()
{
    setEnabled(!m_disabledByOwner && !m_running);
    PlainText::setToolTip(this, m_demo ? u"仅预览刷新动效，不发起查询"_s : u"刷新额度"_s);
    update();
}

qreal NuvoraPanelRefresh::labelWidth() const
{
    const qreal glyph = m_glyph->glyphSize();
    if (!m_title)
        return glyph;
    return glyph + gap + QFontMetricsF(labelFont()).horizontalAdvance(label());
}

void NuvoraPanelRefresh::placeGlyph()
{
    const QRectF area = contentsRect();
    // Glyph and label are centred as one block: 34 of room and an 18 wide glyph leave 8 on the
    // left. A block wider than the room starts at the left edge instead of outside it.
    const qreal left = area.left() + std::max(0.0, (area.width() - labelWidth()) / 2);
    m_glyph->move(int(std::round(left)), int(std::round(area.center().y() - m_glyph->height() / 2.0)));
    update();
}

void NuvoraPanelRefresh::resizeEvent(QResizeEvent *event)
{
    NuvoraPlainButton::resizeEvent(event);
    placeGlyph();
}

QSize NuvoraPanelRefresh::sizeHint() const
{
    if (!m_title)
        return {iconSide, iconSide};
    return {int(std::ceil(labelWidth())) + 2 * sidePadding, titledHeight};
}

QSize NuvoraPanelRefresh::minimumSizeHint() const
{
    if (!m_title)
        return {iconSide, iconSide};
    // Only the glyph must fit, 16 + 2 * 8 = 32 wide for the titled form; the label is elided down
    // to nothing before that.
    return {int(std::ceil(m_glyph->glyphSize())) + 2 * sidePadding, titledHeight};
}

void NuvoraPanelRefresh::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const NuvoraInkPhase phase = inkPhase();
    const QPainterPath clip = inkShape(bounds);
    phase.paintBackground(painter, bounds, clip);
    if (m_title) {
        // The glyph is a child at the left of the label; the text follows it.
        const QRectF glyph = m_glyph->geometry();
        const QRectF area = contentsRect();
        const QRectF text(glyph.right() + gap, area.top(), std::max(0.0, area.right() - glyph.right() - gap),
                          area.height());
        const QFontMetricsF metrics(labelFont());
        painter.setFont(labelFont());
        painter.setPen(phase.ink().foreground);
        // Half a pixel of slack keeps a label that just fits from being elided after the glyph's
        // position was rounded.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(label(), Qt::ElideRight, text.width() + 0.5));
    }
    phase.paintBorder(painter, bounds, clip);
}

} // namespace nuvora

#include "moc_NuvoraPanelRefresh.cpp"
