// A tray program of the tests: a left click on its icon toggles a 390-wide frameless
// popup placed as the application places its own, and each change is told on
// standard output ("shown x y width height" once the popup is painted, "hidden").
#include "shell/NuvoraStatusMark.h"
#include "shell/PopupPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdio>

using namespace nuvora;

namespace {

class Popup : public QWidget {
public:
    Popup()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        resize(390, 500);
    }

protected:
    void showEvent(QShowEvent *) override { m_told = false; }

    // Painted means the X server has mapped and exposed it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (m_told)
            return;
        m_told = true;
        const QRect frame = geometry();
        std::printf("shown %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
        std::fflush(stdout);
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Popup popup;
    QSystemTrayIcon tray(NuvoraStatusMark::icon(Qt::black));
    tray.setToolTip(QStringLiteral("Nuvora tray test"));
    QObject::connect(&tray, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        if (popup.isVisible()) {
            popup.hide();
            std::printf("hidden\n");
            std::fflush(stdout);
            return;
        }
        popup.move(PopupPlacement::topLeft(tray.geometry(), QCursor::pos(), PopupPlacement::desktopScreens(), popup.size()));
        popup.show();
    });
    tray.show();
    return app.exec();
}
