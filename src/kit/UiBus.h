#pragma once

#include <QObject>
#include <QWidget>

namespace nuvora {

// The interface's two in-window notifications: "NuvoraPanelOpened" (the popup was
// shown; panel views replay their entrance) and "NuvoraEndEditing" (text fields of
// the given window give up keyboard focus). The shell makes the one bus and hands
// it to the views that post or observe it. Main thread only.
class UiBus : public QObject {
    Q_OBJECT
public:
    UiBus() = default;

    void postPanelOpened() { Q_EMIT panelOpened(); }
    void postEndEditing(QWidget *window) { Q_EMIT endEditing(window); }

Q_SIGNALS:
    void panelOpened();
    // `window` is the top-level widget whose editing ends.
    void endEditing(QWidget *window);
};

} // namespace nuvora
