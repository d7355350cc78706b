// Contact sheets of every glyph family, light and dark, at device pixel ratio 2, for
// people to look at: each glyph at the sizes the views use and large on its grid.
#include "kit/AccountActionIcon.h"
#include "kit/PanelActionIcon.h"
#include "kit/SymbolIcon.h"

#include "KitTestSupport.h"

#include "support/widgets/RenderOutput.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace nuvora {
namespace {

struct Scheme {
    QString name;
    QColor canvas;
    QColor ink;
};

const Scheme schemes[] = {
    {QStringLiteral("light"), QColor::fromRgbF(0.95f, 0.95f, 0.95f), QColor::fromRgbF(0.07f, 0.07f, 0.07f)},
    {QStringLiteral("dark"), QColor::fromRgbF(0.085f, 0.085f, 0.085f), QColor::fromRgbF(0.94f, 0.94f, 0.94f)},
};

// Replaces the colour's opacity and does not multiply it. The colour is taken by value, so the
// caller's own stays as it was.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A grid of cells: one row per glyph, one column per way of drawing it.
class Sheet {
public:
    // These four measures are in points. The image has two pixels to each.
    static constexpr qreal labelWidth = 190;
    static constexpr qreal header = 28;
    static constexpr qreal cellWidth = 86;
    static constexpr qreal rowHeight = 84;

    // The image is sized from the column titles and the row count, so both must cover every cell
    // drawn later. Three columns and four rows give 190 + 3 * 86 = 448 by 28 + 4 * 84 = 364
    // points, or 896 by 728 pixels. The painter opened here stays open until save().
    Sheet(const Scheme &scheme, const QStringList &columns, int rows)
        : m_scheme(scheme),
          m_image(QSize(static_cast<int>((labelWidth + cellWidth * columns.size()) * 2),
                        static_cast<int>((header + rowHeight * rows) * 2)),
                  QImage::Format_ARGB32_Premultiplied)
    {
        // Must be set before the painter begins, since the painter takes its scale from the image
        // then. After that all drawing is in points.
        m_image.setDevicePixelRatio(2);
        m_image.fill(scheme.canvas);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        QFont font = m_painter.font();
        font.setPixelSize(11);
        m_painter.setFont(font);
        m_painter.setPen(withAlpha(scheme.ink, 0.6));
        for (int column = 0; column < columns.size(); ++column)
            m_painter.drawText(QRectF(labelWidth + cellWidth * column, 0, cellWidth, header), Qt::AlignCenter,
                               columns[column]);
    }

    QPainter &painter() { return m_painter; }
    QColor ink() const { return m_scheme.ink; }

    void label(int row, const QString &text)
    {
        // The pen is left changed. Each drawing method here sets its own pen first, so none
        // depends on what ran before.
        m_painter.setPen(withAlpha(m_scheme.ink, 0.8));
        m_painter.drawText(QRectF(12, header + rowHeight * row, labelWidth - 12, rowHeight),
                           Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    // A square box of `side` points centred in the cell.
    QRectF box(int row, int column, qreal side) const
    {
        // For a side of 18 in the first cell, which spans (190, 28) to (276, 112), the centre is
        // (233, 70) and the box starts at (224, 61).
        QRectF box(0, 0, side, side);
        box.moveCenter(cell(row, column).center());
        return box;
    }

    QRectF cell(int row, int column) const
    {
        return QRectF(labelWidth + cellWidth * column, header + rowHeight * row, cellWidth, rowHeight);
    }

    // Faint lines every four grid units under a large glyph, with the centre lines.
    void grid(const QRectF &box)
    {
        // Glyphs are laid out on 24 units. A box of 72 points makes a unit 3 points, so the lines
        // fall 12 points apart, seven each way, with the stronger one at 12 in the middle.
        const qreal unit = box.width() / 24;
        for (int line = 0; line <= 24; line += 4) {
            m_painter.setPen(QPen(withAlpha(m_scheme.ink, line == 12 ? 0.16 : 0.07), 0.5));
            m_painter.drawLine(QPointF(box.left() + line * unit, box.top()), QPointF(box.left() + line * unit, box.bottom()));
            m_painter.drawLine(QPointF(box.left(), box.top() + line * unit), QPointF(box.right(), box.top() + line * unit));
        }
    }

    // Text of `pointSize` followed by nothing: the glyph goes on its left, as in a label.
    void sample(const QRectF &cell, qreal pointSize, const QRectF &glyph)
    {
        QFont font = m_painter.font();
        font.setPointSizeF(pointSize);
        // QFont keeps whichever size was set last, so the text is measured in the sheet's own
        // units and not by the screen's resolution.
        font.setPixelSize(qRound(pointSize));
        m_painter.setFont(font);
        m_painter.setPen(m_scheme.ink);
        // The text starts 4 points right of the glyph and is centred on the cell's height, which
        // shows whether the glyph sits level with it.
        m_painter.drawText(QRectF(glyph.right() + 4, cell.top(), cell.right() - glyph.right() - 4, cell.height()),
                           Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Abc 12"));
        // The font is shared by the whole sheet, so the size used for titles and labels is
        // restored for the rows that follow.
        font.setPixelSize(11);
        m_painter.setFont(font);
    }

    // Call this once, after all drawing: it closes the painter, and nothing can be drawn
    // afterwards. The scheme's name is added to the file name, which keeps the light and dark
    // sheets from overwriting each other.
    void save(const QString &name)
    {
        m_painter.end();
        EXPECT_TRUE(QFile::exists(test::saveRender(name + QLatin1Char('-') + m_scheme.name, m_image)));
    }

private:
    Scheme m_scheme;
    QImage m_image;
    // Declared after the image so that it is destroyed first. A painter must not outlive the image
    // it is painting on.
    QPainter m_painter;
};

// Like the other sheets, this checks only that the file was written. How the glyphs look is left
// to whoever opens it.
TEST(GlyphRender, AccountActionIcons)
{
    const std::pair<AccountActionKind, QString> kinds[] = {
        {AccountActionKind::up, QStringLiteral("up")},
        {AccountActionKind::down, QStringLiteral("down")},
        {AccountActionKind::refresh, QStringLiteral("refresh")},
        {AccountActionKind::delete_, QStringLiteral("delete")},
    };
    for (const Scheme &scheme : schemes) {
        // The row count here and in the loop below must equal the number of entries in kinds.
        Sheet sheet(scheme, {QStringLiteral("18"), QStringLiteral("18 disabled"), QStringLiteral("72")}, 4);
        for (int row = 0; row < 4; ++row) {
            const auto &[kind, name] = kinds[row];
            sheet.label(row, name);
            AccountActionIcon::paint(sheet.painter(), kind, sheet.box(row, 0, 18), sheet.ink());
            // The disabled look is the same ink at 35 percent opacity.
            AccountActionIcon::paint(sheet.painter(), kind, sheet.box(row, 1, 18), withAlpha(sheet.ink(), 0.35));
            // The grid is drawn before the glyph so that its lines lie beneath the ink.
            sheet.grid(sheet.box(row, 2, 72));
            AccountActionIcon::paint(sheet.painter(), kind, sheet.box(row, 2, 72), sheet.ink());
        }
        sheet.save(QStringLiteral("glyphs-account-actions"));
    }
}

TEST(GlyphRender, PanelActionIcons)
{
    const std::pair<PanelActionKind, QString> kinds[] = {
        {PanelActionKind::refresh, QStringLiteral("refresh")},
        {PanelActionKind::add, QStringLiteral("add")},
        {PanelActionKind::power, QStringLiteral("power")},
    };
    // The titles must keep the order in which the loop below fills the cells: three sizes, three
    // rotations at 18 points, then the large glyph.
    const QStringList columns{QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("24"),
                              QStringLiteral("18 @45"), QStringLiteral("18 @90"), QStringLiteral("18 @180"),
                              QStringLiteral("72")};
    for (const Scheme &scheme : schemes) {
        Sheet sheet(scheme, columns, 3);
        for (int row = 0; row < 3; ++row) {
            const auto &[kind, name] = kinds[row];
            sheet.label(row, name);
            // Runs on through both loops: sizes take columns 0 to 2, rotations 3 to 5, and the
            // large glyph is left with 6.
            int column = 0;
            for (const qreal size : {16.0, 18.0, 24.0})
                PanelActionIcon::paint(sheet.painter(), kind, sheet.box(row, column++, size), sheet.ink());
            for (const qreal rotation : {45.0, 90.0, 180.0})
                PanelActionIcon::paint(sheet.painter(), kind, sheet.box(row, column++, 18), sheet.ink(), rotation);
            sheet.grid(sheet.box(row, column, 72));
            PanelActionIcon::paint(sheet.painter(), kind, sheet.box(row, column, 72), sheet.ink());
        }
        sheet.save(QStringLiteral("glyphs-panel-actions"));
    }
}

TEST(GlyphRender, Symbols)
{
    struct Column {
        QString title;
        qreal points;
        QFont::Weight weight;
    };
    // The sizes and weights the views ask for.
    const QList<Column> columns{
        {QStringLiteral("9 semibold"), 9, QFont::DemiBold},  {QStringLiteral("10"), 10, QFont::Normal},
        {QStringLiteral("11 medium"), 11, QFont::Medium},    {QStringLiteral("12"), 12, QFont::Normal},
        {QStringLiteral("15 medium"), 15, QFont::Medium},    {QStringLiteral("16"), 16, QFont::Normal},
        {QStringLiteral("18"), 18, QFont::Normal},            {QStringLiteral("25"), 25, QFont::Normal},
    };
    QStringList titles;
    for (const Column &column : columns)
        titles << column.title;
    // These two titles belong to the columns drawn after the size loop, at indexes 8 and 9, and
    // must stay in that order.
    titles << QStringLiteral("beside 11") << QStringLiteral("72 on grid");

    // Counts the symbols from the last enumerator, which relies on the values running from 0
    // without gaps. A symbol added after this one gets no row until the name here is changed.
    const int count = static_cast<int>(Symbol::personCropCircleBadgePlus) + 1;
    for (const Scheme &scheme : schemes) {
        Sheet sheet(scheme, titles, count);
        for (int row = 0; row < count; ++row) {
            const auto symbol = static_cast<Symbol>(row);
            sheet.label(row, test::symbolName(symbol));
            for (int column = 0; column < columns.size(); ++column) {
                const Column &c = columns[column];
                // The box is not as wide as the point size: SymbolIcon::side turns the points of
                // the text into the side of the glyph's square.
                SymbolIcon::paint(sheet.painter(), symbol, sheet.box(row, column, SymbolIcon::side(c.points)),
                                  sheet.ink(), c.weight);
            }
            const int beside = static_cast<int>(columns.size());
            const QRectF cell = sheet.cell(row, beside);
            QRectF glyph(0, 0, SymbolIcon::side(11), SymbolIcon::side(11));
            // The glyph's centre is fixed 14 points from the cell's left edge, so the glyphs line
            // up down the column.
            glyph.moveCenter(QPointF(cell.left() + 14, cell.center().y()));
            SymbolIcon::paint(sheet.painter(), symbol, glyph, sheet.ink());
            sheet.sample(cell, 11, glyph);
            sheet.grid(sheet.box(row, beside + 1, 72));
            SymbolIcon::paint(sheet.painter(), symbol, sheet.box(row, beside + 1, 72), sheet.ink());
        }
        sheet.save(QStringLiteral("glyphs-symbols"));
    }
}

} // namespace
} // namespace nuvora
