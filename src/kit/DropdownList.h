#pragma once

#include "kit/AccessibleControl.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace nuvora {

class FloatingSurface;
class DropdownRow;

// The option list of an open dropdown: a small frameless window of the application
// drawn as a floating kit surface (continuous corners concentric with the rows'; a
// soft shadow where the desktop composites windows), its plate `listWidth` wide,
// placed under its anchor (the trigger) and following it. On the plate, padded from
// every edge: the title (secondary) and one row per option.
//
// It never takes keyboard focus (the dropdown's key monitor drives it) and does not
// grab the pointer, so the window under it keeps its shortcuts. It asks to be
// dismissed when the user presses anywhere outside its plate and its anchor (on its
// shadow too, which is part of its window), when the application stops being
// active, when another window becomes active, and when the anchor is hidden.
class DropdownList final : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr int listWidth = 184;
    // The rows' corners and the padding around them.
    static constexpr qreal cornerRadius = 17;
    // Between the anchor's edge and the list.
    static constexpr int gap = 6;

    // A window of `anchor`'s window, not yet shown.
    DropdownList(QWidget *anchor, const QString &title, const QStringList &labels);
    ~DropdownList() override;

    QString title() const { return m_title; }
    // The drawn list in the window's coordinates: the window less the room for the
    // shadow.
    QRect plate() const;
    const FloatingSurface *surface() const { return m_surface; }
    QList<DropdownRow *> rows() const { return m_rows; }
    // Marks the selected row and the keyboard's row.
    void setMarks(int selected, std::optional<int> highlighted);

    // Where a list of `size` goes for an anchor at `anchor` (global coordinates) on a
    // screen whose usable area is `screen`: centred under the anchor, or above it when
    // it only fits there, and kept a little inside the screen.
    static QPoint placement(const QRect &anchor, const QSize &size, const QRect &screen);
    // Moves the list's plate to its place under the anchor (its shadow reaches past).
    void place();

    // A list named by the title.
    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    QString accessibleTitle() const override { return m_title; }
    QStringList accessibleActions() const override { return {}; }
    void doAccessibleAction(const QString &) override {}

Q_SIGNALS:
    void chosen(int index);
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkActivation();

    QPointer<QWidget> m_anchor;
    FloatingSurface *m_surface;
    QString m_title;
    QList<DropdownRow *> m_rows;
};

} // namespace nuvora
