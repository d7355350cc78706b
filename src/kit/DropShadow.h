#pragma once

#include "kit/ShadowStyle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QPainter;
class QWidget;

namespace nuvora {

class DropShadowHost;

// The drop shadows of a widget's continuous rounded outline, painted by its parent:
// after the parent has painted itself and before any child is painted, so a shadow
// falls over the parent's background and under the widget and its siblings. A
// widget cannot paint outside its own rectangle; its parent can, within its own.
// So the parent must leave room around the widget, margins of at least extent().
//
// Owned by the widget. The parent repaints the shadow when the widget moves,
// resizes, shows, hides or changes parent, and when the shadows change.
class DropShadow final : public QObject {
    Q_OBJECT
public:
    DropShadow(QWidget *owner, qreal radius);
    ~DropShadow() override;

    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    // Painted in order, each over the previous one.
    void setShadows(const QList<ShadowStyle> &shadows);
    const QList<ShadowStyle> &shadows() const { return m_shadows; }

    // How far the shadows reach beyond the widget on each side.
    QMarginsF extent() const;

    // Paints the shadows for the widget's geometry in its parent's coordinates.
    void paint(QPainter &painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parent's area the shadows cover now.
    QRect area() const;
    void attach();
    void repaintParent();

    QWidget *m_owner;
    qreal m_radius;
    QList<ShadowStyle> m_shadows;
    QPointer<DropShadowHost> m_host;
    QRect m_painted;
};

} // namespace nuvora
