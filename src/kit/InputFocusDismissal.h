#pragma once

#include <QObject>

class QWidget;

namespace nuvora {

class UiBus;

// The one end-editing monitor of the process: made by the shell at launch and kept
// until it quits; destroying it stops everything it does.
//
// A left press in a window of the application outside every input region of that
// window (NuvoraInputRegionView), and every window that stops being active, end
// editing in that window (endEditing()). The press itself always goes on unchanged,
// so the control under the pointer still acts on the same click. Presses in menus
// and other popups of the toolkit are theirs and change nothing.
class InputFocusDismissal final : public QObject {
    Q_OBJECT
public:
    // Announces the end of editing on `bus`.
    explicit InputFocusDismissal(UiBus &bus, QObject *parent = nullptr);
    ~InputFocusDismissal() override;

    // Announces "NuvoraEndEditing" for `window` (UiBus), ends the editing of its
    // focused field and gives the focus to the window itself.
    void endEditing(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressed(QObject *target, const QPointF &position);

    UiBus &m_bus;
};

} // namespace nuvora
