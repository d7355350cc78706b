// The floor of the tray application's footprint: a bare Qt Widgets tray program. A
// left click toggles a plain widget of the size given as "--popup WxH" (390 x 520
// without it), made on the first click and placed as the application places its
// popup. With "--entrance" the widget fades its colour in over 0.6 s on every
// opening, repainted on each frame of Qt's animation clock: the frame rate a bare
// widget of that size reaches.
#include "shell/PopupPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

using namespace nuvora;

namespace {

class Popup final : public QWidget {
public:
    explicit Popup(bool entrance)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_entrance(entrance)
    {
        setWindowTitle(QStringLiteral("Reference popup"));
        if (!entrance)
            return;
        m_fade.setDuration(600);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void open()
    {
        show();
        activateWindow();
        if (m_entrance) {
            m_fade.stop();
            m_fade.start();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_entrance)
            return;
        QColor ink(40, 90, 200);
        ink.setAlphaF(float(m_fade.currentValue().toDouble()));
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(rect(), ink);
    }

private:
    bool m_entrance;
    QVariantAnimation m_fade;
};

} // namespace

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
    const bool entrance = arguments.contains(QStringLiteral("--entrance"));
    std::unique_ptr<Popup> popup;
    QObject::connect(&tray, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        if (!popup) {
            popup = std::make_unique<Popup>(entrance);
            popup->resize(size);
        }
        if (popup->isVisible()) {
            popup->hide();
            return;
        }
        popup->move(PopupPlacement::topLeft(tray.geometry(), QCursor::pos(), PopupPlacement::desktopScreens(), size));
        popup->open();
    });
    tray.show();
    return QApplication::exec();
}
