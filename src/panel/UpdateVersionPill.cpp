/*
 * Draws a capsule button and keeps its text, tooltip, accessible name and colours in step with
 * whether the update status holds an available version. A change of status runs follow(), which
 * rewrites the text that both the size hint and the painting measure. Hover events go through
 * setHovered() to an animated value, and each of its steps repaints the fill at a new opacity.
 * Hovering and pressing are both tested against the capsule's outline, not the widget's rectangle.
 */
#include "panel/UpdateVersionPill.h"

#include "kit/AnimatedValue.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/NuvoraTheme.h"
#include "kit/PlainText.h"
#include "kit/Squircle.h"
#include "kit/SymbolIcon.h"
#include "kit/TabularDigits.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/UpdateActions.h"

#include <nuvora/BuildConfig.h>

#include <QFontMetricsF>
#include <QHoverEvent>
#include <QPainter>

#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal fontPoints = 10;
constexpr qreal glyphSpacing = 4;
constexpr int sidePadding = 8;
constexpr int leastHeight = 22;

QFont pillFont() { return AppFont::font(fontPoints, AppFont::semibold); }

} // namespace

UpdateVersionPill::UpdateVersionPill(NuvoraUpdateStatus &status, UpdateActions *actions, QWidget *parent)
    : QAbstractButton(parent), m_status(status), m_hover(new AnimatedValue(this, 0))
{
    // Without this attribute Qt sends no hover events, and event() would never see the pointer.
    setAttribute(Qt::WA_Hover);
    // The Tab key reaches the pill, while a mouse press leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(pillFont());
    connect(m_hover, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&status, &NuvoraUpdateStatus::availableVersionChanged, this, &UpdateVersionPill::follow);
    // The lambda keeps the bare pointer, so unless it is null the actions object must outlive the
    // pill.
    connect(this, &QAbstractButton::clicked, this, [actions] { requestUpdateCheck(actions); });
    // The signal reports later changes only; the first text and names are set here.
    follow();
}

QString UpdateVersionPill::version() { return version(build::text(build::version)); }

QString UpdateVersionPill::version(const QString &built) { return built.isEmpty() ? u"—"_s : built; }

QString UpdateVersionPill::label(const std::optional<QString> &offered, const QString &version)
{
    return offered ? u"更新至 "_s + *offered : u"v"_s + version;
}

QString UpdateVersionPill::helpText(const std::optional<QString> &offered)
{
    return offered ? u"更新至 "_s + *offered : u"检查更新"_s;
}

QString UpdateVersionPill::accessibleNameFor(const std::optional<QString> &offered, const QString &version)
{
    return offered ? u"发现新版本 "_s + *offered + u"，打开更新"_s : u"当前版本 "_s + version + u"，检查更新"_s;
}

bool UpdateVersionPill::offered() const { return m_status.availableVersion().has_value(); }

qreal UpdateVersionPill::hoverProgress() const { return m_hover->value(); }

void UpdateVersionPill::follow()
{
    const std::optional<QString> &offered = m_status.availableVersion();
    setText(label(offered, version()));
    PlainText::setToolTip(this, helpText(offered));
    setAccessibleName(accessibleNameFor(offered, version()));
    // The size policy is fixed and the hint follows the text, so the layout has to ask again or
    // the pill would keep its old width.
    updateGeometry();
    update();
}

void UpdateVersionPill::setHovered(bool hovered)
{
    // Hover moves arrive in quick succession; without this test each one would start the animation
    // anew.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hover->animateTo(hovered ? 1 : 0, 0.18, Easing::easeInOut());
}

qreal UpdateVersionPill::contentWidth() const
{
    // Measured with the same digits and font that paintEvent() draws with, so the reserved width
    // fits the drawn text.
    qreal width = TabularDigits::width(text(), pillFont());
    if (offered())
        width += SymbolIcon::side(fontPoints) + glyphSpacing;
    return width;
}

QSize UpdateVersionPill::sizeHint() const
{
    const qreal height = std::max<qreal>(leastHeight, QFontMetricsF(pillFont()).height());
    // Rounded up so that no fraction of the text is cut: a content width of 41.3 gives 42 + 16 =
    // 58.
    return QSize(int(std::ceil(contentWidth())) + 2 * sidePadding, int(std::ceil(height)));
}

QSize UpdateVersionPill::minimumSizeHint() const { return sizeHint(); }

bool UpdateVersionPill::hitButton(const QPoint &position) const
{
    // Tests the centre of the pixel: position (0, 0) is looked up at (0.5, 0.5), which lies
    // outside the rounded corner, so a press there does not count.
    return Squircle::path(rect(), height() / 2.0).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void UpdateVersionPill::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = ControlContext::colorScheme(this);
    const bool isOffered = offered();
    const QColor tint = isOffered ? NuvoraTheme::accent(scheme) : NuvoraTheme::ink(scheme);
    const QColor foreground = isOffered ? tint : NuvoraTheme::ink(scheme, 0.78);
    const QRectF bounds = rect();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(tint, fillOpacity(m_hover->value())));
    painter.drawPath(Squircle::path(bounds, bounds.height() / 2));

    const QFont font = pillFont();
    const QFontMetricsF metrics(font);
    // Centres the content but starts no further left than the padding: with content 40 wide, a
    // width of 100 gives x = 30, and a width of 50 gives 5, raised to 8.
    qreal x = bounds.left() + std::max<qreal>(sidePadding, (bounds.width() - contentWidth()) / 2);
    const qreal middle = bounds.center().y();
    if (isOffered) {
        const qreal side = SymbolIcon::side(fontPoints);
        SymbolIcon::paint(painter, Symbol::arrowUpCircleFill, QRectF(x, middle - side / 2, side, side), foreground,
                          QFont::DemiBold);
        x += side + glyphSpacing;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    // The point is the text's baseline. With an ascent of 10, a descent of 3 and the middle at 11
    // it lies at 14.5, so the line runs from 4.5 to 17.5, evenly around the middle.
    TabularDigits::draw(painter, QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), text());
}

bool UpdateVersionPill::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Moves are tested as well as entering, because the pointer can cross the outline while it
        // stays inside the rectangle.
        setHovered(Squircle::path(rect(), height() / 2.0).contains(static_cast<QHoverEvent *>(event)->position()));
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

} // namespace nuvora

#include "moc_UpdateVersionPill.cpp"
