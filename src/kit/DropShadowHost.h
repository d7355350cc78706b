#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace nuvora {

class DropShadow;

// The one helper per parent widget that paints its children's drop shadows: it
// takes the parent's paint events, lets the parent paint, then paints the shadows
// of the children that carry one, in their stacking order. Made by DropShadow.
class DropShadowHost final : public QObject {
    Q_OBJECT
public:
    static DropShadowHost *of(QWidget *parent);

    void add(DropShadow *shadow);
    void remove(DropShadow *shadow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DropShadowHost(QWidget *parent);

    QWidget *m_parent;
    QList<QPointer<DropShadow>> m_shadows;
};

} // namespace nuvora
