#pragma once

#include <QColor>
#include <QIconEngine>

#include <optional>

namespace nuvora {

// The painted mark as an icon: its pixels at any size, centred in the shorter side.
class StatusMarkIconEngine final : public QIconEngine {
public:
    explicit StatusMarkIconEngine(const QColor &color, const std::optional<QColor> &edge = std::nullopt);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override { return false; }

private:
    QColor m_color;
    std::optional<QColor> m_edge;
};

} // namespace nuvora
