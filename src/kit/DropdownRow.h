#pragma once

#include "kit/AccessibleControl.h"
#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// One option of an open dropdown list: `rowHeight` high, the label padded in from the
// leading edge, in the inset tone while it is the selected or the keyboard's row and
// without fill at rest otherwise. The selected option is semibold and carries a
// check mark at the trailing edge. A click anywhere on it, padding included, picks it.
class DropdownRow final : public NuvoraPlainButton, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr int rowHeight = 35;

    explicit DropdownRow(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    // `selected`: the dropdown's current option; `highlighted`: the keyboard's row.
    void setMarks(bool selected, bool highlighted);

    // A list item named by its label; the selected one's value is "当前选项".
    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    QString accessibleTitle() const override { return m_label; }
    QString accessibleValue() const override;
    QAccessible::State accessibleState() const override;
    void doAccessibleAction(const QString &action) override;

protected:
    void paintContent(QPainter &painter, const QRectF &area, const QColor &color) const override;

private:
    QString m_label;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace nuvora
