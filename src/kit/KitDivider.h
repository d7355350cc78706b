#pragma once

#include <QWidget>

namespace nuvora {

// The thin divider line between the parts of a form or a list: one point high, across
// the width it is given less its contents margins (the insets), in the desktop's
// separator colour (ink at 0.1) times `opacity`.
class KitDivider final : public QWidget {
    Q_OBJECT
public:
    explicit KitDivider(qreal opacity = 1.0, QWidget *parent = nullptr);

    // The line's colour where the divider sits now.
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal m_opacity;
};

} // namespace nuvora
