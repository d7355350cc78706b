#pragma once

#include "kit/AccessibleControl.h"
#include "kit/NuvoraPlainButton.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <optional>

namespace nuvora {

class DropdownKeyMonitor;
class AnimatedValue;
class DropdownList;

// The option picker of every choice setting: a trigger of `fixedSize` (inset ink,
// rounded) showing the chosen option's label and a chevron, which opens the list of all
// options below it (DropdownList). The user picks with the pointer or with the
// keyboard while the list is open:
//
//   Return, Enter, Space   pick the keyboard's row (at first the selected one)
//   Escape                 close without picking
//   Down, Up               move the keyboard's row, stopping at the ends
//   anything else          not handled: reaches the focused widget as usual
//
// Keys with Control or Meta held pass by, so shortcuts keep working.
//
// The selection belongs to the caller: it sets the shown value with setSelection()
// from its source and writes the source on committed(), which comes on every pick,
// also of the option already chosen. Values compare with QVariant equality, so the
// same dropdown serves int minutes and QString appearances. A selection that matches
// no option shows and marks the first one.
//
// A dropdown told to open by itself (a developer switch, handed down by the view that
// owns it) opens its list whenever it is shown.
class NuvoraDropdown final : public NuvoraPlainButton, public AccessibleControl {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString label;
    };

    static constexpr QSize fixedSize{148, 38};

    NuvoraDropdown(const QString &title, const QList<Option> &options, QWidget *parent = nullptr);
    ~NuvoraDropdown() override;

    QString title() const { return m_title; }
    QList<Option> options() const { return m_options; }
    void setOptions(const QList<Option> &options);

    QVariant selection() const { return m_selection; }
    // Shows `value` as chosen; emits nothing.
    void setSelection(const QVariant &value);
    // The first option equal to the selection, else 0.
    int selectedIndex() const;
    // The label of the selected option (empty without options).
    QString selectedLabel() const;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The open list's window, or null while closed.
    DropdownList *list() const;
    // The row the keyboard last highlighted; set to the selected row each time the
    // list opens.
    std::optional<int> focusedOption() const { return m_focusedOption; }

    // Picks `index`: it becomes the selection, the list closes and committed() is
    // emitted, even when the value equals the current selection.
    void commit(int index);

    bool opensWhenShown() const { return m_opensWhenShown; }
    void setOpensWhenShown(bool opens) { m_opensWhenShown = opens; }

    // A combo box named by the title; its value the chosen option's label.
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QString accessibleTitle() const override { return m_title; }
    QString accessibleValue() const override { return selectedLabel(); }
    QAccessible::State accessibleState() const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString &action) override;

    QSize sizeHint() const override { return fixedSize; }
    QSize minimumSizeHint() const override { return fixedSize; }

Q_SIGNALS:
    void committed(const QVariant &value);
    void expandedChanged(bool expanded);

protected:
    void paintContent(QPainter &painter, const QRectF &area, const QColor &color) const override;
    bool event(QEvent *event) override;

private:
    // The key rule of the open list; true when the key was handled.
    bool handleKey(int key);
    int currentRow() const;
    void openList();
    void closeList();
    void markList();

    QString m_title;
    QList<Option> m_options;
    QVariant m_selection;
    bool m_expanded = false;
    bool m_opensWhenShown = false;
    std::optional<int> m_focusedOption;
    QPointer<DropdownList> m_list;
    DropdownKeyMonitor *m_keys;
    AnimatedValue *m_chevron;
};

} // namespace nuvora
