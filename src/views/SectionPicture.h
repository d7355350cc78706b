#pragma once

#include <QGraphicsEffect>
#include <QList>
#include <QPixmap>
#include <QPointer>

namespace nuvora {

class AnimatedValue;

// Draws a panel section, children included, at an opacity and lowered by an offset
// without moving it in its layout, from one picture of it. The picture is taken the
// first time the section is drawn in motion and then only blitted, so a frame of an
// entrance costs a blend of a few pictures rather than painting every view again.
// What moves inside the section meanwhile (a bar filling in, a glyph turning, a
// hover) is painted into the picture again, only where it is: the views whose kit
// animation changed its value, or that are on the frame clock. Anything else that
// changes the section's look asks for a new picture with retake().
//
// At full opacity and no offset it is switched off and drops its picture: a section
// at rest paints itself directly.
class SectionPicture final : public QGraphicsEffect {
public:
    // `ownMotion` is the animation that moves the section itself, which changes
    // nothing inside its picture.
    SectionPicture(QWidget *section, const AnimatedValue *ownMotion);

    void set(qreal opacity, qreal offset);
    qreal opacity() const { return m_opacity; }
    qreal offset() const { return m_offset; }

    // The section changed in a way its animations do not show: the picture is taken
    // again when next drawn.
    void retake();
    bool hasPicture() const { return !m_picture.isNull(); }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    struct Watched {
        QPointer<AnimatedValue> animation;
        qreal drawn;
    };

    void take();
    // Paints what moved since the picture was taken or last touched up into it.
    void touchUp();
    QRegion moved();
    QRect placeOf(const QWidget *view) const;

    QWidget *m_section;
    const AnimatedValue *m_ownMotion;
    qreal m_opacity = 1;
    qreal m_offset = 0;
    QPixmap m_picture;
    QPoint m_origin;
    QSize m_takenAt;
    QList<Watched> m_animations;
    QList<QPointer<QWidget>> m_views;
    QList<QPointer<QWidget>> m_ticking; // on the frame clock when last drawn
};

} // namespace nuvora
