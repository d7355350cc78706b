#pragma once

#include <QAbstractButton>

#include <optional>

namespace nuvora {

class AnimatedValue;
class NuvoraUpdateStatus;
class UpdateActions;

// The version capsule of the panel header: "v0.1.1" in ink while no update is
// offered, an accent arrow and "更新至 0.2.0" while one is, on a capsule tinted in the
// same colour that deepens under the pointer (0.18 s; at once with reduce motion). It
// follows the update status live. A press runs requestUpdateCheck() with the shell's
// update actions (none: the press does nothing).
class UpdateVersionPill final : public QAbstractButton {
    Q_OBJECT
public:
    UpdateVersionPill(NuvoraUpdateStatus &status, UpdateActions *actions, QWidget *parent = nullptr);

    // The running version from the build, or "—" when the build names none.
    static QString version();
    static QString version(const QString &built);
    // "更新至 <offered>" while an update is offered (also an empty one), else "v<version>".
    static QString label(const std::optional<QString> &offered, const QString &version);
    static QString helpText(const std::optional<QString> &offered);
    static QString accessibleNameFor(const std::optional<QString> &offered, const QString &version);
    // The capsule's fill opacity at a hover progress: 0.075 resting, 0.15 hovered.
    static qreal fillOpacity(qreal hover) { return 0.075 * (1 + hover); }

    bool offered() const;
    bool hovered() const { return m_hovered; }
    qreal hoverProgress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    bool event(QEvent *event) override;

private:
    void follow();
    void setHovered(bool hovered);
    qreal contentWidth() const;

    NuvoraUpdateStatus &m_status;
    bool m_hovered = false;
    AnimatedValue *m_hover;
};

} // namespace nuvora
