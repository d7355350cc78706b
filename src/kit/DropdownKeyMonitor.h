#pragma once

#include <QObject>

#include <functional>

namespace nuvora {

// The key handling of an open option list: while started, every key press of the
// application, in any of its windows, goes to the handler before any widget sees it.
// The list never takes keyboard focus, so the window keeps it and everything the
// list leaves alone reaches the focused widget as usual.
//
// - A key with Control or Meta held passes by without asking the handler, so
//   shortcuts (quit, close window) keep working while the list is open. Shift, Alt
//   and the keypad do not pass by themselves.
// - Otherwise the handler gets the key (a Qt::Key); when it answers true the press
//   is consumed and reaches no widget, else it passes on unchanged.
// - The keys the list claims (claims()) also win over shortcuts bound to them in
//   the window, such as a sheet's Escape.
//
// Each press is seen once: where it enters the application, at its window.
class DropdownKeyMonitor final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int key)>;

    explicit DropdownKeyMonitor(QObject *parent = nullptr);
    ~DropdownKeyMonitor() override;

    // The newest handler replaces the previous one.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Installs the monitor unless it is installed; stop() removes it.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Whether a press with `modifiers` passes by untouched.
    static bool passes(Qt::KeyboardModifiers modifiers);
    // The keys the list acts on: Return, Enter, Space, Escape, Down, Up.
    static bool claims(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
    bool m_running = false;
};

} // namespace nuvora
