// The floor of the tray application's footprint: a bare Qt Widgets tray program. A
// left click toggles a plain widget of the size given as "--popup WxH" (390 x 520
// without it), made on the first click and placed as the application places its
// popup.
#include "shell/PopupPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

using namespace nuvora;

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSize size(390, 520);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--popup"));
    if (at >= 0 && at + 1 < arguments.size()) {
        const QStringList parts = arguments[at + 1].split(u'x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }

    QPixmap mark(18, 18);
    mark.fill(Qt::black);
    QSystemTrayIcon tray{QIcon(mark)};
    std::unique_ptr<QWidget> popup;
    QObject::connect(&tray, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        if (!popup) {
            popup = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            popup->setWindowTitle(QStringLiteral("Reference popup"));
            popup->resize(size);
        }
        if (popup->isVisible()) {
            popup->hide();
            return;
        }
        popup->move(PopupPlacement::topLeft(tray.geometry(), QCursor::pos(), PopupPlacement::desktopScreens(), size));
        popup->show();
        popup->activateWindow();
    });
    tray.show();
    return QApplication::exec();
}
