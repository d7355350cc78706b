/*
 * Builds a tile that shows a number over its title. An inner figure widget holds the number as
 * text, sizes itself to it and paints it, while a label holds the title. A new value goes through
 * setValue, which keeps the number for callers and hands its decimal text to the figure; the
 * figure then asks for a new layout and a repaint.
 */
#include "settings/TransferMetric.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/ForegroundStyle.h"
#include "kit/TabularDigits.h"
#include "kit/TextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace nuvora {

namespace {

constexpr qreal surfaceRadius = 18;
constexpr int padding = 18;
constexpr int spacing = 8;
constexpr qreal valueSize = 32;
constexpr qreal titleSize = 12;

} // namespace

// The value, drawn with tabular digits.
class TransferMetric::Figure final : public QWidget {
public:
    Figure() : m_font(AppFont::font(valueSize, AppFont::semibold))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        m_text = text;
        // The size hint depends on the text: going from 9 to 10 needs a wider one, so the layout
        // has to be told.
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        // Rounded up, since widget sizes are whole pixels and dropping a fraction could clip the
        // last digit.
        return {int(std::ceil(TabularDigits::width(m_text, m_font))), int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_font);
        painter.setPen(foregroundColor(this, ForegroundStyle::primary));
        TabularDigits::draw(painter, QPointF(0, QFontMetricsF(m_font).ascent()), m_text);
    }

    bool event(QEvent *event) override
    {
        // The pen colour is looked up during painting, so a context change needs only a repaint.
        if (event->type() == ControlContext::changeEvent())
            update();
        return QWidget::event(event);
    }

private:
    QFont m_font;
    QString m_text;
};

TransferMetric::TransferMetric(const QString &title, qint64 value, QWidget *parent)
    : NuvoraSurfaceLayer(surfaceRadius, parent), m_value(value), m_figure(new Figure),
      m_title(new TextLabel(title, titleSize, AppFont::regular))
{
    m_title->setForeground(ForegroundStyle::secondary);
    m_title->setWordWrap(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(m_figure);
    column->addWidget(m_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    // The figure starts with no text, and setting m_value alone would not fill it.
    setValue(value);
}

QString TransferMetric::title() const { return m_title->text(); }

void TransferMetric::setValue(qint64 value)
{
    m_value = value;
    m_figure->setText(QString::number(value));
}

} // namespace nuvora

#include "moc_TransferMetric.cpp"
