/*
 * Lays out a glyph tile beside a title and subtitle, all chosen from the mode given at
 * construction. The mode is not kept, so a header stays in the mode it was made with. Two static
 * functions supply the wording, and the constructor fills its labels from them. The tile paints
 * its own rounded background and holds the glyph as a child, so the glyph appears on top.
 */
#include "settings/TransferSheetHeader.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"
#include "kit/TextLabel.h"
#include "settings/TransferGlyphView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal glyphSize = 26;
constexpr qreal tileRadius = 15;
constexpr qreal titleSize = 24;
constexpr qreal subtitleSize = 11;
constexpr int lineSpacing = 5;
constexpr int tileSpacing = 12;

} // namespace

// The glyph's tile.
class TransferSheetHeader::Tile final : public QWidget {
public:
    static constexpr int side = 48;

    explicit Tile(TransferMode mode)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *center = new QHBoxLayout(this);
        center->setContentsMargins(0, 0, 0, 0);
        // Centred, a glyph of 26 in the tile of 48 leaves 11 on each side.
        center->addWidget(new TransferGlyphView(mode == TransferMode::export_ ? TransferIconKind::export_
                                                                              : TransferIconKind::merge,
                                                glyphSize),
                          0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up on each paint, which is why a context change needs only an update.
        painter.setBrush(NuvoraTheme::surface(ControlContext::colorScheme(this)));
        painter.drawPath(Squircle::path(rect(), tileRadius));
    }

    bool event(QEvent *event) override
    {
        if (event->type() == ControlContext::changeEvent())
            update();
        return QWidget::event(event);
    }
};

// The texts come from static functions, so they can be called here before the members are built.
TransferSheetHeader::TransferSheetHeader(TransferMode mode, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title(mode), titleSize, AppFont::semibold)),
      m_subtitle(new TextLabel(subtitle(mode), subtitleSize, AppFont::regular))
{
    m_title->setWordWrap(false);
    m_subtitle->setForeground(ForegroundStyle::secondary);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(lineSpacing);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tileSpacing);
    row->addWidget(new Tile(mode), 0, Qt::AlignVCenter);
    // Adding the nested layout also gives both labels this widget as their parent; until then they
    // have none. The stretch of 1 hands the texts the width the tile leaves.
    row->addLayout(texts, 1);
}

QString TransferSheetHeader::title(TransferMode mode)
{
    return mode == TransferMode::export_ ? u"加密导出账号"_s : u"合并导入账号"_s;
}

QString TransferSheetHeader::subtitle(TransferMode mode)
{
    return mode == TransferMode::export_ ? u"选择账号，用迁移密码保护登录会话。"_s
                                         : u"只添加新账号；已有账号、登录状态、备注和顺序保持原样。"_s;
}

} // namespace nuvora

#include "moc_TransferSheetHeader.cpp"
