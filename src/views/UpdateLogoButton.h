#pragma once

#include <QAbstractButton>

namespace nuvora {

class NuvoraMark;
class UpdateActions;

// The animated logo as the check-for-updates button (panel header, settings sidebar,
// about page): the mark of `size` with a 14 s loop and a 0.4 s ramp, no chrome of its
// own. A press runs requestUpdateCheck() with the shell's update actions (none: the
// press does nothing). Read as "检查 Nuvora 更新".
class UpdateLogoButton final : public QAbstractButton {
    Q_OBJECT
public:
    UpdateLogoButton(qreal size, UpdateActions *actions, QWidget *parent = nullptr);

    NuvoraMark *mark() const { return m_mark; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NuvoraMark *m_mark;
};

} // namespace nuvora
