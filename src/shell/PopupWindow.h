#pragma once

#include "shell/Popover.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvora {

// The popover on the desktop: a frameless window placed at the tray item (see
// PopupPlacement) that hides as soon as it loses activation, as a transient popover
// closes when the user turns elsewhere.
class PopupWindow final : public QWidget, public Popover {
    Q_OBJECT
public:
    // A click on the tray item while the popup is open first takes the popup's
    // activation (hiding it) and then reaches the item; within this time after such a
    // hiding the popup still counts as shown, so that the click closes it rather than
    // opening it again.
    static constexpr std::chrono::milliseconds toggleDebounce{300};

    // `now` gives monotonic milliseconds; tests hand in their own clock.
    explicit PopupWindow(std::function<qint64()> now = {});
    ~PopupWindow() override;

    void setContent(QWidget *content) override;
    QWidget *content() const override { return m_content; }
    std::optional<double> contentHeight() const override;
    void setContentSize(QSize size) override;
    bool isShown() const override;
    void present(const StatusItem *anchor) override;
    void makeKey() override;
    void dismiss() override;
    bool prepareStep() override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QSize preferredSize() const;

    std::function<qint64()> m_now;
    QPointer<QWidget> m_content;
    std::optional<QSize> m_contentSize;
    // When the popup last hid itself because it lost activation.
    std::optional<qint64> m_hiddenByDeactivationAt;
    // Whether it has had activation since it was last opened: only then can it lose
    // it. (The desktop may still report the end of an earlier opening's activation
    // after the popup has been opened again.)
    bool m_activeSinceOpened = false;
    bool m_presentedOnce = false;
    int m_preparedSteps = 0;
    // Views an effect hides until the opening, still to be drawn at rest once.
    QList<QPointer<QWidget>> m_hiddenViews;
};

} // namespace nuvora
