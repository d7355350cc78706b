#pragma once

#include "kit/AccessibleControl.h"

#include <QDialog>

namespace nuvora {

class FloatingSurface;
class DestructiveButton;
class TextLabel;
class NuvoraButton;

// The question a window asks before an action that cannot be undone: a window-modal
// dialog of that window, drawn as a floating kit surface, with the title
// (semibold), the message (secondary) and a row of two buttons at its trailing
// end: the safe answer, which is the default and stands out as the primary button,
// and the action in the destructive style.
//
// Return, Enter, Escape and closing the dialog all give the safe answer; only a
// click, or Space on the focused action, chooses the action. The dialog is accepted
// when the action is chosen and rejected otherwise. The dialog is as wide as its
// message, within `leastWidth` and `mostWidth`, so a short message stays on one line, and it stands
// over the middle of its window, inside the screen.
//
// Screen readers meet an alert named by the title, described by the message.
class Alert final : public QDialog, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 20;
    static constexpr int padding = 24;
    static constexpr int leastWidth = 320;
    static constexpr int mostWidth = 440;

    Alert(const QString &title, const QString &message, const QString &cancelText, const QString &actionText,
             QWidget *parent);

    QString title() const;
    QString message() const;
    NuvoraButton *cancelButton() const { return m_cancel; }
    DestructiveButton *actionButton() const { return m_action; }
    const FloatingSurface *surface() const { return m_surface; }
    // The drawn alert in the window's coordinates: the window less the shadow's room.
    QRect plate() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    QString accessibleTitle() const override { return title(); }
    QStringList accessibleActions() const override { return {}; }
    void doAccessibleAction(const QString &) override {}

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    FloatingSurface *m_surface;
    TextLabel *m_title;
    TextLabel *m_message;
    NuvoraButton *m_cancel;
    DestructiveButton *m_action;
};

} // namespace nuvora
