#pragma once

#include "kit/NuvoraPlainButton.h"

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace nuvora {

class NuvoraRefreshGlyph;

// The refresh button: titled and as wide as it is offered in the panel's footer
// (refresh every account: footer ink, as high as the footer's buttons), a square
// glyph button on each card (refresh that account: inset ink). It runs its action one run
// at a time: a press while a run is under way does nothing, and the button is
// disabled while it runs or while its owner says so. The glyph turns once when a run
// begins; the title reads "刷新中" until the run ends.
//
// In the demo store a press only plays the animation: it keeps the button busy for
// 0.85 s on the animation clock and never calls the action.
//
// A run outlives its button: the action is kept by the run itself, and its end
// touches the button only while the button still exists.
class NuvoraPanelRefresh final : public NuvoraPlainButton {
    Q_OBJECT
public:
    // The refresh to run; it reports every failure itself and never throws.
    using Action = std::function<QCoro::Task<void>()>;
    static constexpr int demoPauseMs = 850;

    NuvoraPanelRefresh(std::optional<QString> title, bool demo, bool disabled, Action action,
                       QWidget *parent = nullptr);

    const std::optional<QString> &title() const { return m_title; }
    bool demo() const { return m_demo; }
    void setDemo(bool demo);
    // The owner's own disabling condition.
    bool disabledByOwner() const { return m_disabledByOwner; }
    void setDisabledByOwner(bool disabled);
    void setAction(Action action) { m_action = std::move(action); }

    bool running() const { return m_running; }
    // The text shown beside the glyph: "刷新中" while running, else the title.
    QString label() const;
    NuvoraRefreshGlyph *glyph() const { return m_glyph; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void runningChanged(bool running);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<void> run(QPointer<NuvoraPanelRefresh> button, Action action);
    void press();
    void pauseForDemo();
    void setRunning(bool running);
    void follow();
    void placeGlyph();
    qreal labelWidth() const;

    std::optional<QString> m_title;
    bool m_demo;
    bool m_disabledByOwner;
    Action m_action;
    bool m_running = false;
    NuvoraRefreshGlyph *m_glyph;
};

} // namespace nuvora
