#pragma once

#include "kit/AccessibleControl.h"
#include "kit/ColorScheme.h"

#include <QAbstractButton>
#include <QColor>

namespace nuvora {

class AnimatedValue;

// The switch of every on/off setting: a capsule of `fixedSize` in greys that follow
// the colour scheme, a round knob that slides either side of the middle, a
// darker shade that sweeps in from the leading edge while the pointer is over it,
// and a slight shrink while pressed. It draws no caption: the page lays out the
// setting's visible title, and `title` names the switch for accessibility (a check
// box whose value reads "已开启" or "已关闭").
//
// A checkable button: a click toggles isChecked() once and emits clicked(checked)
// with the new state. The on-state belongs to the caller, who shows its source with
// setChecked() (which emits toggled() but not clicked()) and writes the source on
// clicked(). A caller whose write may be refused (the system declines a login item)
// sets the state back from its source after the write.
//
// Disabled, it draws at opacity 0.38, does not react to the pointer and cannot be
// toggled. Reduce motion makes the knob jump, the shade appear and vanish at once
// and the press shrink not happen.
class NuvoraSwitchStyle final : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    explicit NuvoraSwitchStyle(const QString &title, QWidget *parent = nullptr);
    ~NuvoraSwitchStyle() override;

    static constexpr QSize fixedSize{44, 26};

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // The greys of one state, opaque sRGB.
    struct Greys {
        QColor track;
        QColor shade; // the hover shade
        QColor knob;
    };
    static Greys greys(bool on, ColorScheme scheme);

    // What is drawn now: the pointer is over the switch (only ever while enabled);
    // the knob's travel from off (0) to on (1); the shade's reveal (0 hidden .. 1
    // covering); the press scale (1 at rest, 0.96 pressed).
    bool isHovered() const { return m_hovered; }
    qreal knobPosition() const;
    qreal reveal() const;
    qreal scale() const;

    // A check box named by the title; its value "已开启" or "已关闭".
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleTitle() const override { return m_title; }
    QString accessibleValue() const override;
    QAccessible::State accessibleState() const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString &action) override;

    QSize sizeHint() const override { return fixedSize; }
    QSize minimumSizeHint() const override { return fixedSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    bool event(QEvent *event) override;

private:
    void setHovered(bool hovered);
    void followState();
    void followPress();

    QString m_title;
    bool m_hovered = false;
    AnimatedValue *m_knob;
    AnimatedValue *m_reveal;
    AnimatedValue *m_scale;
};

} // namespace nuvora
