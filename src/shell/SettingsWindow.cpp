#include "shell/SettingsWindow.h"

#include "shell/AppDelegate.h"
#include "shell/ShellPlatform.h"
#include "views/StoreSchemeSource.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

namespace nuvora {

SettingsWindow::SettingsWindow(QWidget *content, Store &store, SystemLook *look, const MainMenu &menu)
    : QWidget(nullptr), m_content(content)
{
    setWindowTitle(QString::fromUtf8(AppDelegate::settingsWindowTitle));
    setMinimumSize(minimumContentSize);
    resize(initialSize);
    StoreSchemeSource::installRoot(this, store, look);
    if (m_content) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), initialSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    const auto shortcut = [this](QKeyCombination keys, std::function<void()> run) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, [run = std::move(run)] {
            if (run)
                run();
        });
    };
    shortcut(Qt::CTRL | Qt::Key_Comma, menu.showSettings);
    shortcut(Qt::CTRL | Qt::Key_Q, menu.quit);
    shortcut(Qt::CTRL | Qt::Key_W, [this] { performClose(); });
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::makeKeyAndOrderFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void SettingsWindow::performClose()
{
    // The same close event as the title bar's button; a top-level window that is not
    // deleted on close is only hidden.
    close();
}

void SettingsWindow::setContentSize(QSize size)
{
    // The content fills the window, which has no frame of its own inside.
    resize(size);
}

void SettingsWindow::resizeEvent(QResizeEvent *)
{
    if (m_content)
        m_content->setGeometry(rect());
}

} // namespace nuvora
