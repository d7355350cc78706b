// Pictures of the settings window's shared pieces, light and dark, at pixel ratio 2,
// in the build folder's renders/ directory: for people to look at.
#include "settings/NuvoraVersion.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsNotice.h"
#include "settings/SidebarDuotoneIcon.h"
#include "settings/TransferDuotoneIcon.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"
#include "support/widgets/RenderCanvas.h"
#include "support/widgets/RenderOutput.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

using test::RenderCanvas;


// Stacks the three notice symbols and two headings in one column per scheme. Nothing is compared
// here, so a change in looks shows in the saved picture and not as a failed check.
TEST(SettingsRender, HeadingsAndNotices)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The detail column: 30 of padding, 22 between items, as the settings pages have it.
        RenderCanvas canvas(scheme);
        auto *column = new QVBoxLayout(&canvas);
        column->setContentsMargins(30, 30, 30, 30);
        column->setSpacing(22);
        auto *about = new QHBoxLayout;
        about->addWidget(new SettingsHeading(u"关于 Nuvora"_s, NuvoraVersion::label()));
        // Takes the rest of the row, so the heading stays at the left at its own width.
        about->addStretch();
        column->addLayout(about);
        column->addWidget(new SettingsHeading(u"通用设置"_s, u"设置刷新间隔、外观与隐私选项。"_s));
        column->addWidget(new SettingsNotice(
            u"账号登录状态保存在本机系统密钥环。刷新时直接连接对应平台，不经过 Nuvora 服务器。"_s,
            Symbol::lockShield));
        column->addWidget(new SettingsNotice(u"账号文件无法读取：accounts.json 不是有效的 JSON。为保护现有数据，"
                                             u"Nuvora 不会覆盖它，也不会登录、保存或迁移账号。"_s,
                                             Symbol::exclamationmarkTriangle));
        column->addWidget(new SettingsNotice(u"示例账号不会打开真实登录窗口。"_s, Symbol::infoCircle));
        column->addStretch();
        // Wrapping text: the column is as tall as it needs at its width.
        canvas.resize(560, canvas.heightForWidth(560));
        canvas.show();
        test::saveRender(u"settings-heading-notice-"_s + RenderCanvas::suffix(scheme), test::grabWidget(&canvas));
    }
}

// A sheet of glyph cells: a label column, then one column per way of drawing.
class Sheet {
public:
    static constexpr qreal labelWidth = 170;
    static constexpr qreal header = 28;
    static constexpr qreal cellWidth = 90;
    static constexpr qreal rowHeight = 88;

    // Sizes the image from the columns and rows, doubled for pixel ratio 2. Five columns and three
    // rows give 170 + 90 * 5 = 620 by 28 + 88 * 3 = 292 units, so 1240 by 584 pixels. Rows or
    // columns beyond these counts would be drawn outside the image and lost.
    Sheet(ColorScheme scheme, const QStringList &columns, int rows)
        : m_scheme(scheme),
          m_image(QSize(int((labelWidth + cellWidth * columns.size()) * 2), int((header + rowHeight * rows) * 2)),
                  QImage::Format_ARGB32_Premultiplied)
    {
        // Must come before begin(), so that the painter works in logical units and the constants
        // above need no doubling.
        m_image.setDevicePixelRatio(2);
        // A new QImage holds undefined pixels until it is filled.
        m_image.fill(NuvoraTheme::canvas(scheme));
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setFont(AppFont::font(11));
        m_painter.setPen(ink(0.6));
        for (int column = 0; column < columns.size(); ++column)
            m_painter.drawText(QRectF(labelWidth + cellWidth * column, 0, cellWidth, header), Qt::AlignCenter,
                               columns[column]);
    }

    // The one painter of the sheet, shared with the icons, so pen and other state carry over from
    // call to call. It can be used until save() ends it.
    QPainter &painter() { return m_painter; }
    QColor ink(qreal opacity = 1) const { return NuvoraTheme::ink(m_scheme, opacity); }
    ColorScheme scheme() const { return m_scheme; }

    // Leaves the painter's pen at 0.8 ink. The text starts 12 in and is 158 wide, so its rectangle
    // ends at 170, where the first cell begins.
    void label(int row, const QString &text)
    {
        m_painter.setPen(ink(0.8));
        m_painter.drawText(QRectF(12, header + rowHeight * row, labelWidth - 12, rowHeight),
                           Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    QRectF cell(int row, int column) const
    {
        return QRectF(labelWidth + cellWidth * column, header + rowHeight * row, cellWidth, rowHeight);
    }

    // A square centred in its cell. Row 0, column 0 spans 170 to 260 across and 28 to 116 down, so
    // its centre is (215, 72) and a side of 24 runs from (203, 60) to (227, 84). A side above 88
    // would reach into the neighbouring rows.
    QRectF box(int row, int column, qreal side) const
    {
        QRectF box(0, 0, side, side);
        box.moveCenter(cell(row, column).center());
        return box;
    }

    // Faint grid lines every four units under a large glyph.
    void grid(const QRectF &box)
    {
        // Divides the box into 24 units: a 72 box has 3 to the unit, so its lines stand 12 apart,
        // seven each way.
        const qreal unit = box.width() / 24;
        for (int line = 0; line <= 24; line += 4) {
            m_painter.setPen(QPen(ink(line == 12 ? 0.16 : 0.07), 0.5));
            m_painter.drawLine(QPointF(box.left() + line * unit, box.top()),
                               QPointF(box.left() + line * unit, box.bottom()));
            m_painter.drawLine(QPointF(box.left(), box.top() + line * unit),
                               QPointF(box.right(), box.top() + line * unit));
        }
    }

    // A plate as a selected sidebar button or a hovered control would fill it.
    void plate(const QRectF &area, const QColor &fill)
    {
        QPainterPath shape;
        shape.addRoundedRect(area, 12, 12);
        m_painter.fillPath(shape, fill);
    }

    // Ends the painter before the image is handed on, so this is the last call on a sheet.
    void save(const QString &name)
    {
        m_painter.end();
        test::saveRender(name + u"-"_s + RenderCanvas::suffix(m_scheme), m_image);
    }

private:
    ColorScheme m_scheme;
    QImage m_image;
    // Declared after the image and so destroyed before it: a painter still active never outlives
    // what it paints on.
    QPainter m_painter;
};

TEST(SettingsRender, SidebarAndTransferGlyphs)
{
    const std::pair<SidebarSymbol, QString> symbols[] = {
        {SidebarSymbol::person, u"person"_s},
        {SidebarSymbol::sliders, u"slider.horizontal.3"_s},
        {SidebarSymbol::info, u"info"_s},
    };
    const std::pair<TransferIconKind, QString> kinds[] = {
        {TransferIconKind::export_, u"export"_s}, {TransferIconKind::merge, u"merge"_s},
        {TransferIconKind::shield, u"shield"_s},  {TransferIconKind::lock, u"lock"_s},
        {TransferIconKind::check, u"check"_s},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The headings go by position and must keep the order of the column numbers used below;
        // the 3 must match the length of `symbols`.
        Sheet sidebar(scheme, {u"24"_s, u"24 selected"_s, u"in button"_s, u"72"_s, u"72 selected"_s}, 3);
        for (int row = 0; row < 3; ++row) {
            const auto &[symbol, name] = symbols[row];
            sidebar.label(row, name);
            SidebarDuotoneIcon::paint(sidebar.painter(), symbol, false, sidebar.box(row, 0, 24),
                                      SidebarDuotoneIcon::baseColor(std::nullopt, false, scheme));
            // The selected button is filled with ink and draws on it in onInk.
            sidebar.plate(sidebar.box(row, 1, 42), NuvoraTheme::ink(scheme));
            SidebarDuotoneIcon::paint(sidebar.painter(), symbol, true, sidebar.box(row, 1, 24),
                                      SidebarDuotoneIcon::baseColor(std::nullopt, true, scheme));
            // Resting in a surface button: the control's foreground at 0.94.
            const QColor control = scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.96f)
                                                               : QColor::fromRgbF(0, 0, 0, 0.94f);
            // The plate goes down before the glyph, as later painting covers earlier. A 42 plate
            // around a 24 glyph leaves 9 on each side.
            sidebar.plate(sidebar.box(row, 2, 42), NuvoraTheme::surface(scheme));
            SidebarDuotoneIcon::paint(sidebar.painter(), symbol, false, sidebar.box(row, 2, 24),
                                      SidebarDuotoneIcon::baseColor(control, false, scheme));
            // Drawn first, so the grid lies under the glyph.
            sidebar.grid(sidebar.box(row, 3, 72));
            SidebarDuotoneIcon::paint(sidebar.painter(), symbol, false, sidebar.box(row, 3, 72), sidebar.ink());
            // At 80 the plate leaves 4 around the 72 glyph and still fits the 88 of the row.
            sidebar.plate(sidebar.box(row, 4, 80), NuvoraTheme::ink(scheme));
            SidebarDuotoneIcon::paint(sidebar.painter(), symbol, true, sidebar.box(row, 4, 72),
                                      NuvoraTheme::onInk(scheme));
        }
        sidebar.save(u"glyphs-sidebar"_s);

        // Five kinds in five columns: 620 by 468 units. The image is separate from the sidebar's,
        // which is already saved.
        Sheet transfer(scheme, {u"14"_s, u"18"_s, u"26 on tile"_s, u"26 faded"_s, u"72"_s}, 5);
        for (int row = 0; row < 5; ++row) {
            const auto &[kind, name] = kinds[row];
            transfer.label(row, name);
            TransferDuotoneIcon::paint(transfer.painter(), kind, transfer.box(row, 0, 14), transfer.ink());
            TransferDuotoneIcon::paint(transfer.painter(), kind, transfer.box(row, 1, 18), transfer.ink());
            // The sheet's header tile: 48 × 48, radius 15, surface.
            QPainterPath tile;
            tile.addRoundedRect(transfer.box(row, 2, 48), 15, 15);
            transfer.painter().fillPath(tile, NuvoraTheme::surface(scheme));
            TransferDuotoneIcon::paint(transfer.painter(), kind, transfer.box(row, 2, 26), transfer.ink());
            // The same size as the column before, without a tile and at 0.35 ink, to show how the
            // glyph's tones hold up when the base colour is see-through.
            TransferDuotoneIcon::paint(transfer.painter(), kind, transfer.box(row, 3, 26), transfer.ink(0.35));
            transfer.grid(transfer.box(row, 4, 72));
            TransferDuotoneIcon::paint(transfer.painter(), kind, transfer.box(row, 4, 72), transfer.ink());
        }
        transfer.save(u"glyphs-transfer"_s);
    }
}

} // namespace
} // namespace nuvora
