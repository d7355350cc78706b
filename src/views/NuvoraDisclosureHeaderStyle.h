#pragma once

#include "kit/NuvoraPlainButton.h"

class QAccessibleInterface;

namespace nuvora {

// The header row of a collapsible surface (the open-source notices): a plain button
// in the surface tone whose hover and press ink follows the surface's rounded
// corners. Closed, all four corners are rounded (`defaultRadius` unless given); open, only
// the top two, and the ink meets the body below with a straight edge.
//
// Give it a layout with the row's content. Screen readers find a button with its
// accessible name, the press action, and an expandable state that reads expanded or
// collapsed (its value says "已展开" or "已收起"), once ViewAccessibility is installed.
class NuvoraDisclosureHeaderStyle : public NuvoraPlainButton {
    Q_OBJECT
public:
    static constexpr qreal defaultRadius = 16;

    explicit NuvoraDisclosureHeaderStyle(qreal radius = defaultRadius, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The surface's corner radius.
    qreal surfaceRadius() const { return m_surfaceRadius; }

    // What the accessibility value says.
    QString stateText() const;
    // The factory that gives a header that interface; null for any other object.
    static QAccessibleInterface *accessibleInterface(const QString &className, QObject *object);

protected:
    QPainterPath inkShape(const QRectF &bounds) const override;

private:
    qreal m_surfaceRadius;
    bool m_expanded = false;
};

} // namespace nuvora
