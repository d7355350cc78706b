/*
 * Keeps an option's looks and its accessible state on the same two flags. After construction
 * setMarks() alone changes them, deriving font and tone as it does, while paintContent() and the
 * accessibility overrides only read the selected flag.
 */
#include "kit/DropdownRow.h"

#include "kit/AppFont.h"
#include "kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 11;
constexpr qreal checkSpacing = 8;
constexpr qreal checkPoints = 10;
constexpr qreal cornerRadius = 9;
constexpr qreal labelPoints = 12;

} // namespace

DropdownRow::DropdownRow(const QString &label, QWidget *parent)
    : NuvoraPlainButton(cornerRadius, NuvoraControlTone::surface, parent), m_label(label)
{
    setFixedHeight(rowHeight);
    setContentsMargins(padding, 0, padding, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives a new row its regular font and surface tone through the same path as later changes.
    setMarks(false, false);
}

void DropdownRow::setMarks(bool selected, bool highlighted)
{
    m_selected = selected;
    m_highlighted = highlighted;
    setFont(AppFont::font(labelPoints, selected ? AppFont::semibold : AppFont::regular));
    // Both marks share one tone, so a row that is only highlighted differs from the selected one
    // by its regular weight and missing check mark.
    setTone(selected || highlighted ? NuvoraControlTone::inset : NuvoraControlTone::surface);
    update();
}

QString DropdownRow::accessibleValue() const { return m_selected ? u"当前选项"_s : QString(); }

QAccessible::State DropdownRow::accessibleState() const
{
    QAccessible::State state;
    state.selectable = true;
    state.selected = m_selected;
    return state;
}

// The action's name is ignored: whatever is requested, the row is clicked.
void DropdownRow::doAccessibleAction(const QString &) { click(); }

void DropdownRow::paintContent(QPainter &painter, const QRectF &content, const QColor &foreground) const
{
    QRectF area = content;
    if (m_selected) {
        const qreal side = SymbolIcon::side(checkPoints);
        const QRectF check(area.right() - side, area.center().y() - side / 2, side, side);
        SymbolIcon::paint(painter, Symbol::checkmark, check, foreground, QFont::DemiBold);
        // The label gives way to the check mark. With a right edge at 173 and a symbol side of 12,
        // the check starts at 161 and the label ends at 153.
        area.setRight(check.left() - checkSpacing);
    }
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(foreground);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_label, Qt::ElideRight, area.width() + 0.5));
}

} // namespace nuvora

#include "moc_DropdownRow.cpp"
