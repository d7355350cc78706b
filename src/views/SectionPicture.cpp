/*
 * Stands in for a section's own painting while it fades or slides. set() stores the motion and
 * switches the effect on or off; draw() then either takes a whole new picture with take() or
 * repaints the changed parts with touchUp(), and blits the result. take() also records the
 * animation values and ticking views that moved() later compares against, so picture and records
 * belong together.
 */
#include "views/SectionPicture.h"

#include "kit/AnimatedValue.h"
#include "kit/FrameTicker.h"

#include <QPainter>
#include <QPaintDevice>
#include <QWidget>

namespace nuvora {

SectionPicture::SectionPicture(QWidget *section, const AnimatedValue *ownMotion)
    : QGraphicsEffect(section), m_section(section), m_ownMotion(ownMotion)
{
    setEnabled(false);
}

void SectionPicture::set(qreal opacity, qreal offset)
{
    if (opacity == m_opacity && offset == m_offset)
        return;
    // Hidden, the section shows nothing of itself; each entrance takes its picture
    // anew when it first shows again.
    if (opacity <= 0)
        m_picture = QPixmap();
    m_opacity = opacity;
    m_offset = offset;
    // Either one counts: opacity 1 with offset 12 still needs the picture, opacity 1 with offset 0
    // does not.
    const bool moving = opacity < 1 || offset != 0;
    if (!moving)
        m_picture = QPixmap();
    setEnabled(moving);
    // boundingRectFor() reads m_offset, so this has to follow the assignment above.
    updateBoundingRect();
    update();
}

void SectionPicture::retake()
{
    if (m_picture.isNull())
        return;
    m_picture = QPixmap();
    update();
}

QRectF SectionPicture::boundingRectFor(const QRectF &rect) const
{
    // Only the bottom edge grows: a section 100 high at offset 12 claims 112, room for the lowered
    // picture.
    return rect.adjusted(0, 0, 0, m_offset);
}

void SectionPicture::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    // A picture made for another pixel ratio or section size cannot be patched, so it is taken
    // whole.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != painter->device()->devicePixelRatio()
        || m_takenAt != m_section->size())
        take();
    else
        touchUp();
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(m_origin) + QPointF(0, m_offset), m_picture);
    painter->restore();
}

void SectionPicture::take()
{
    // Also fills m_origin, the picture's top left in section coordinates, which blitting and
    // touching up both rely on.
    m_picture = sourcePixmap(Qt::LogicalCoordinates, &m_origin, QGraphicsEffect::NoPad);
    m_takenAt = m_section->size();
    m_animations.clear();
    const QList<AnimatedValue *> animations = m_section->findChildren<AnimatedValue *>();
    for (AnimatedValue *animation : animations) {
        // The section's own motion changes during an entrance, and watching it would have its
        // parent's area repainted for nothing.
        if (animation != m_ownMotion)
            m_animations.append({animation, animation->value()});
    }
    m_views.clear();
    // findChildren() leaves out the section itself, which may be on the frame clock too.
    m_views.append(m_section);
    const QList<QWidget *> views = m_section->findChildren<QWidget *>();
    for (QWidget *view : views)
        m_views.append(view);
    m_ticking.clear();
    for (const QPointer<QWidget> &view : std::as_const(m_views)) {
        if (FrameTicker::instance().isAttached(view))
            m_ticking.append(view);
    }
}

void SectionPicture::touchUp()
{
    const QRegion region = moved() & m_section->rect();
    if (region.isEmpty())
        return;
    {
        // Source mode replaces the old pixels, where blending a transparent colour would leave
        // them. The scope ends this painter before render() opens another on the same pixmap.
        QPainter clear(&m_picture);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : region)
            clear.fillRect(rect.translated(-m_origin), Qt::transparent);
    }
    // Inside draw() the section is painted as itself, not through this effect again.
    m_section->render(&m_picture, region.boundingRect().topLeft() - m_origin, region, QWidget::DrawChildren);
}

QRegion SectionPicture::moved()
{
    QRegion region;
    for (Watched &watched : m_animations) {
        if (!watched.animation || watched.animation->value() == watched.drawn)
            continue;
        // Remembered so that the same change is not painted again on the next frame.
        watched.drawn = watched.animation->value();
        region += placeOf(qobject_cast<const QWidget *>(watched.animation->parent()));
    }
    // A view on the frame clock redraws on every frame, and once more after it left.
    QList<QPointer<QWidget>> ticking;
    for (const QPointer<QWidget> &view : std::as_const(m_views)) {
        if (view && FrameTicker::instance().isAttached(view))
            ticking.append(view);
    }
    for (const QPointer<QWidget> &view : std::as_const(ticking))
        region += placeOf(view);
    // The previous list is added before it is replaced: a view that left since the last frame is
    // painted now and not on the next.
    for (const QPointer<QWidget> &view : std::as_const(m_ticking))
        region += placeOf(view);
    m_ticking = ticking;
    return region;
}

QRect SectionPicture::placeOf(const QWidget *view) const
{
    // Separate windows and hidden views are not in the picture; a null view, such as a parent that
    // is no widget, also gives an empty place.
    if (!view || view->isWindow() || !view->isVisibleTo(m_section))
        return {};
    if (view == m_section)
        return m_section->rect();
    return {view->mapTo(m_section, QPoint()), view->size()};
}

} // namespace nuvora
