#pragma once

#include <QWidget>

namespace nuvora {

// A horizontal separator line, 1 point high, as wide as it is laid out, in the
// desktop's separator colour (ink at 0.1), optionally fainter (`opacity` multiplies
// it). Insets are the layout's: give the divider margins or put it in a padded row.
class SettingsDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(qreal opacity = 1, QWidget *parent = nullptr);

    // The line's colour where the divider sits now.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal m_opacity;
};

} // namespace nuvora
