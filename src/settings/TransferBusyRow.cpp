#include "settings/TransferBusyRow.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/ForegroundStyle.h"
#include "kit/FrameTicker.h"
#include "kit/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal labelSize = 10;
constexpr int spacing = 8;
// A spoke runs between these distances from the spinner's centre.
constexpr qreal spokeInner = 4;
constexpr qreal spokeOuter = 7;
constexpr qreal spokeWidth = 1.6;

} // namespace

// Twelve spokes, the brightest one stepping round once a second.
class TransferBusyRow::Spinner final : public QWidget {
public:
    static constexpr int side = 16;
    static constexpr int spokes = 12;

    Spinner()
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool spinning() const { return FrameTicker::instance().isAttached(this); }

protected:
    void showEvent(QShowEvent *) override
    {
        FrameTicker::instance().attach(this, [this] { update(); });
    }
    void hideEvent(QHideEvent *) override { FrameTicker::instance().detach(this); }

    void paintEvent(QPaintEvent *) override
    {
        const int lead = int((FrameTicker::instance().now() % 1000) * spokes / 1000);
        const QColor color = foregroundColor(this, ForegroundStyle::secondary);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(QRectF(rect()).center());
        for (int spoke = 0; spoke < spokes; ++spoke) {
            // The lead spoke is full, the ones behind it fade out.
            const int behind = (lead - spoke + spokes) % spokes;
            QColor shade = color;
            shade.setAlphaF(float(color.alphaF() * (1.0 - 0.75 * behind / (spokes - 1))));
            painter.setPen(QPen(shade, spokeWidth, Qt::SolidLine, Qt::RoundCap));
            painter.save();
            painter.rotate(spoke * 360.0 / spokes);
            painter.drawLine(QPointF(0, -spokeInner), QPointF(0, -spokeOuter));
            painter.restore();
        }
    }

    bool event(QEvent *event) override
    {
        if (event->type() == ControlContext::changeEvent())
            update();
        return QWidget::event(event);
    }
};

TransferBusyRow::TransferBusyRow(QWidget *parent)
    : QWidget(parent), m_spinner(new Spinner), m_label(new TextLabel(u"正在安全处理，请稍候…"_s, labelSize, AppFont::regular))
{
    m_label->setForeground(ForegroundStyle::secondary);
    m_label->setWordWrap(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
}

bool TransferBusyRow::isSpinning() const { return m_spinner->spinning(); }

} // namespace nuvora

#include "moc_TransferBusyRow.cpp"
