#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

namespace nuvora {

// The tray icon's engine: pixels of the painted mark at any size, and the name of the
// installed symbolic icon when there is one. Tray hosts that look icons up by name
// then recolour the installed one for their panel; the others draw the pixels.
class StatusMarkIconEngine final : public QIconEngine {
public:
    StatusMarkIconEngine(const QColor &color, const QString &iconName);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    QString iconName() override;
    bool isNull() override { return false; }

private:
    QColor m_color;
    QString m_iconName;
};

} // namespace nuvora
