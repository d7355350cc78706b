#pragma once

#include "kit/ColorScheme.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace nuvora {

class SchemeSource;
class SystemLook;

// The values a view inherits from where it sits: the colour scheme, reduce motion,
// the developer hover switch, whether the desktop composites windows, and the
// colours and state a kit control publishes to what it holds. Each value left unset here comes from the nearest ancestor that
// sets it.
struct ControlValues {
    std::optional<ColorScheme> colorScheme;
    std::optional<bool> reduceMotion;
    std::optional<bool> hoverAll;
    std::optional<bool> windowsComposited;
    // Published by kit controls; outside any control the colours are absent and the
    // control is not active.
    std::optional<QColor> controlForeground; // `nuvoraControlForeground`
    std::optional<QColor> controlBackground; // `nuvoraControlBackground`
    std::optional<bool> controlActive; // `nuvoraControlActive`

    bool operator==(const ControlValues &other) const = default;
};

// The kit's environment. A widget carries at most one ControlContext (made by of(),
// one of the widget's children, deleted with it); views read the resolved values
// with the static lookups, which walk from the widget up its parent chain:
//
//     const ColorScheme scheme = ControlContext::colorScheme(this);
//     const QColor glyph = ControlContext::controlForeground(this).value_or(NuvoraTheme::ink(scheme));
//
// Whenever a view's lookups may have changed (a context above it changed its
// values, or the view or one of its ancestors moved to another parent) it receives
// an event of type ControlContext::changeEvent(); the context's own widget repaints
// (and with it every child) and the context emits changed(). Views that only read
// the lookups while painting need nothing more; a view that keeps something derived
// (a cached picture, a child's palette) renews it on that event.
class ControlContext final : public QObject {
    Q_OBJECT
public:
    // The context that `widget` itself carries, made on first use.
    static ControlContext *of(QWidget *widget);
    // The context `widget` carries, or null.
    static ControlContext *existing(const QWidget *widget);

    // Resolved values for `widget`, itself first, then its ancestors.
    // Scheme: set by a root or a control; else light.
    static ColorScheme colorScheme(const QWidget *widget);
    // Set by a root or a test; else off.
    static bool reduceMotion(const QWidget *widget);
    // The "--qa-hover-all" switch: set by whoever was handed it (the shell) or a
    // test; else off.
    static bool hoverAll(const QWidget *widget);
    // Whether windows opened from `widget` can be see-through (see FloatingSurface):
    // set by a test; else the desktop's answer (DesktopCompositing), asked afresh.
    static bool windowsComposited(const QWidget *widget);
    static std::optional<QColor> controlForeground(const QWidget *widget);
    static std::optional<QColor> controlBackground(const QWidget *widget);
    static bool controlActive(const QWidget *widget);

    // The event type sent to descendants when values change.
    static QEvent::Type changeEvent();

    // Makes `window` a root of the kit. Its colour scheme is the one `scheme` forces,
    // else the desktop's from `look`; reduce motion is the desktop's; both follow
    // live. The window's palette takes the accent of its scheme as its Highlight
    // (text selection) colour. Either source may be null: without a scheme source the
    // desktop decides; without a look what the desktop decides comes from the
    // window's ancestors (light and motion on when none sets it), so a view that is
    // a root of its own also fits into the window that holds it.
    static ControlContext *installRoot(QWidget *window, const SchemeSource *scheme, SystemLook *look);

    QWidget *widget() const;
    const ControlValues &values() const { return m_values; }
    // Replaces every value at once: one repaint, one notification.
    void setValues(const ControlValues &values);
    void setColorScheme(std::optional<ColorScheme> scheme);
    void setReduceMotion(std::optional<bool> reduceMotion);
    void setHoverAll(std::optional<bool> hoverAll);
    void setWindowsComposited(std::optional<bool> composited);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ControlContext(QWidget *widget);
    void followRoot();

    const QWidget *m_widget;
    ControlValues m_values;
    bool m_root = false;
    QPointer<const SchemeSource> m_scheme;
    QPointer<SystemLook> m_look;
};

} // namespace nuvora
