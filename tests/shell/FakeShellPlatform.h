/*
 * Stands in for the desktop in shell tests, so that a test can drive the delegate and read back
 * what it did. The platform hands out a status item, a popover and a settings window, gives up
 * ownership of each and keeps a plain pointer to the latest one for the test. All of them append
 * to the same string list, held by reference, so the list must outlive them. Some calls, such as
 * setContentSize, only store their value and leave no entry. Placing the item in the tray takes a
 * turn of the event loop, while an answer about a tray host comes from the test.
 */
#pragma once

#include "shell/Popover.h"
#include "shell/SettingsWindowHost.h"
#include "shell/ShellPlatform.h"
#include "shell/StatusItem.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace nuvora::test {

// A status item that records what it is told; click() is a left click, choose(n)
// picks the n-th entry of its context menu.
class FakeStatusItem final : public StatusItem {
public:
    explicit FakeStatusItem(QStringList &log) : m_log(log) {}

    bool markShown = false;
    QString toolTip;
    QString label;
    QList<MenuItem> menu;
    std::optional<QRect> where;
    bool button = true; // in the tray
    QString titleText;
    // Put into the tray, which the desktop's platform does on the turn of the event
    // loop after the item is made, when a tray host is there.
    bool installed = false;

    void showMark() override
    {
        markShown = true;
        m_log.append(QStringLiteral("item.mark"));
    }
    void setToolTip(const QString &text) override
    {
        toolTip = text;
        m_log.append(QStringLiteral("item.toolTip"));
    }
    void setAccessibilityLabel(const QString &text) override { label = text; }
    void setAction(std::function<void()> action) override
    {
        m_action = std::move(action);
        m_log.append(QStringLiteral("item.action"));
    }
    void setMenu(const QList<MenuItem> &items) override
    {
        menu = items;
        m_log.append(QStringLiteral("item.menu"));
    }
    std::optional<QRect> geometry() const override { return where; }
    bool hasButton() const override { return button; }
    // Runs the callback at once when the item is already in the tray, otherwise keeps it until
    // install().
    void whenInTray(std::function<void()> placed) override
    {
        if (installed)
            placed();
        else
            m_whenInTray.append(std::move(placed));
    }
    void install()
    {
        installed = true;
        // The list is emptied before the callbacks run, so each runs once even if install() is
        // called again. A callback that calls whenInTray() itself is served at once, since
        // installed is already true, and does not change the list being walked.
        for (const std::function<void()> &placed : std::exchange(m_whenInTray, {}))
            placed();
    }
    // Unlike click(), this does nothing when button is false, as there is then nothing in the tray
    // to press. Both need setAction() to have been called, because calling an empty std::function
    // throws.
    void performClick() override
    {
        if (button)
            m_action();
    }
    bool showsMark() const override { return markShown; }
    QString title() const override { return titleText; }

    void click() const { m_action(); }
    // Entries count from 0, so choose(0) runs the first one. The index must be within the menu
    // last set.
    void choose(qsizetype entry) const { menu.at(entry).action(); }
    QStringList menuTitles() const
    {
        QStringList titles;
        for (const MenuItem &item : menu)
            titles.append(item.title);
        return titles;
    }

private:
    QStringList &m_log;
    std::function<void()> m_action;
    QList<std::function<void()>> m_whenInTray;
};

// A popover that shows its content as a window of its own, sized as the desktop's
// popover sizes it, and records its opening and closing.
class FakePopover final : public Popover {
public:
    explicit FakePopover(QStringList &log) : m_log(log) {}

    bool shown = false;
    std::optional<QSize> contentSize;
    int presents = 0;
    const StatusItem *anchor = nullptr;

    // Takes ownership: the widget is deleted with the popover, or when other content replaces it.
    void setContent(QWidget *content) override
    {
        m_content.reset(content);
        m_log.append(QStringLiteral("popover.content"));
    }
    QWidget *content() const override { return m_content.get(); }
    // This is the widget's present height, not its size hint, so a changed hint shows here only
    // after a resize.
    std::optional<double> contentHeight() const override
    {
        if (!m_content)
            return std::nullopt;
        return m_content->height();
    }
    // The size is kept even while there is no content, and present() applies it later.
    void setContentSize(QSize size) override
    {
        contentSize = size;
        if (m_content)
            m_content->resize(size);
    }
    bool isShown() const override { return shown; }
    void present(const StatusItem *item) override
    {
        if (m_content) {
            // A size set earlier wins over the content's own hint. With a hint of 390 by 500 and a
            // set size of 390 by 620, the content opens 620 high; with no size set it opens 500
            // high.
            m_content->resize(contentSize.value_or(m_content->sizeHint()));
            m_content->show();
        }
        anchor = item;
        shown = true;
        ++presents;
        m_log.append(QStringLiteral("popover.present"));
    }
    void makeKey() override { m_log.append(QStringLiteral("popover.key")); }
    void dismiss() override
    {
        // Only a dismissal that closes something is logged, so a repeated one leaves the log
        // unchanged.
        if (shown)
            m_log.append(QStringLiteral("popover.dismiss"));
        shown = false;
        if (m_content)
            m_content->hide();
    }
    bool prepareStep() override
    {
        m_log.append(QStringLiteral("popover.prepare"));
        return false;
    }

private:
    QStringList &m_log;
    std::unique_ptr<QWidget> m_content;
};

// Owns the content it is given, which must not be null because setContentSize() resizes it
// unchecked.
class FakeSettingsWindow final : public SettingsWindowHost {
public:
    FakeSettingsWindow(QStringList &log, QWidget *content) : m_log(log), m_content(content) {}

    bool visible = false;
    std::optional<QSize> contentSize;
    QWidget *content() const override { return m_content.get(); }
    void setContentSize(QSize size) override
    {
        contentSize = size;
        m_content->resize(size);
    }
    // Only the flag changes; the content widget is not shown, so a test that needs it on screen
    // shows it itself.
    void makeKeyAndOrderFront() override
    {
        visible = true;
        m_log.append(QStringLiteral("settings.front"));
    }
    bool isVisible() const override { return visible; }
    // Closing keeps the window and its content alive, so both can still be inspected afterwards.
    // It is logged even if the window was not visible.
    void performClose() override
    {
        visible = false;
        m_log.append(QStringLiteral("settings.close"));
    }

private:
    QStringList &m_log;
    std::unique_ptr<QWidget> m_content;
};

// The desktop as the delegate sees it, recorded call by call into one log that the
// test's other fakes write to as well.
class FakeShellPlatform final : public ShellPlatform {
public:
    explicit FakeShellPlatform(QStringList &log) : m_log(log) {}

    QStringList args = {QStringLiteral("nuvora")};
    // Read when asked and again when an item is created. An item made while this is false is not
    // put into the tray later by the platform; the test calls install() on it.
    bool trayHost = true;
    std::optional<int> visibleHeight = 1000;
    MainMenu mainMenu;
    // The pending wait for a tray host, answered by the test.
    std::function<void(bool)> trayWait;
    std::chrono::milliseconds trayWaitLimit{0};
    int terminations = 0;

    // These point into objects owned by whoever called the create functions. They are not cleared
    // when those objects go, so use them only while the owner lives.
    FakeStatusItem *item = nullptr;
    FakePopover *popover = nullptr;
    FakeSettingsWindow *settings = nullptr;
    int settingsWindowsMade = 0;

    QStringList arguments() const override { return args; }
    void useAccessoryPolicy() override { m_log.append(QStringLiteral("accessory")); }
    void installMainMenu(MainMenu menu) override
    {
        mainMenu = std::move(menu);
        m_log.append(QStringLiteral("mainMenu"));
    }
    bool trayHostAvailable() override { return trayHost; }
    // No timer runs: the limit is only recorded, and the wait ends when the test calls trayWait
    // with true or false. A second wait replaces the first.
    void waitForTrayHost(std::chrono::milliseconds limit, std::function<void(bool)> done) override
    {
        trayWaitLimit = limit;
        trayWait = std::move(done);
        m_log.append(QStringLiteral("trayWait"));
    }
    std::unique_ptr<StatusItem> createStatusItem() override
    {
        auto made = std::make_unique<FakeStatusItem>(m_log);
        item = made.get();
        m_log.append(QStringLiteral("statusItem"));
        // The zero timer leaves the caller time to finish setting up the item before it enters the
        // tray. The capture copies this item's pointer, so creating another item does not redirect
        // it, and the context object cancels the call if the platform is destroyed first.
        if (trayHost)
            QTimer::singleShot(0, &m_context, [installing = item] { installing->install(); });
        return made;
    }
    std::unique_ptr<Popover> createPopover() override
    {
        auto made = std::make_unique<FakePopover>(m_log);
        popover = made.get();
        m_log.append(QStringLiteral("popover"));
        return made;
    }
    std::unique_ptr<SettingsWindowHost> createSettingsWindow(QWidget *content, Store &) override
    {
        auto made = std::make_unique<FakeSettingsWindow>(m_log, content);
        settings = made.get();
        ++settingsWindowsMade;
        m_log.append(QStringLiteral("settings.create"));
        return made;
    }
    std::optional<int> screenVisibleHeight(const StatusItem *) const override { return visibleHeight; }
    // Only counts, so the test carries on and can check that the end was asked for exactly once.
    void terminate() override
    {
        ++terminations;
        m_log.append(QStringLiteral("terminate"));
    }

private:
    QStringList &m_log;
    // Queued work of the platform goes with it.
    QObject m_context;
};

} // namespace nuvora::test
