#pragma once

#include <QWidget>

namespace nuvora {

// A hairline separator in the desktop's separator colour (faint ink), optionally
// fainter (`opacity` multiplies it). Horizontal by default: as wide as it
// is laid out; a vertical one is as tall. Insets are the layout's.
class SettingsDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(qreal opacity = 1, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    // The line's colour where the divider sits now.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity;
    Qt::Orientation m_orientation = Qt::Horizontal;
};

} // namespace nuvora
