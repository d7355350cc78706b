#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace nuvora {

// One entry of the status item's context menu; an entry without a title is a
// separator.
struct MenuItem {
    QString title;
    std::function<void()> action;
};

// The application's item in the desktop's tray: its mark, tooltip and label, the
// action of a left click, and the context menu that the tray host shows on a right
// click by itself.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The application's mark in the tray's colours.
    virtual void showMark() = 0;
    virtual void setToolTip(const QString &text) = 0;
    // What assistive technology reads for the item.
    virtual void setAccessibilityLabel(const QString &label) = 0;
    // Run on every left click (activation) of the item.
    virtual void setAction(std::function<void()> action) = 0;
    // Attached for good: tray hosts open it on a right click without asking us.
    virtual void setMenu(const QList<MenuItem> &items) = 0;
    // Where the item sits on screen, when the tray host says so.
    virtual std::optional<QRect> geometry() const = 0;

    // Whether the item is in the tray, where it can be clicked.
    virtual bool hasButton() const = 0;
    // Runs `placed` once, as soon as a tray has taken the item in (a host's watcher
    // answered its registration, or an XEmbed tray shows it); at once if one has.
    virtual void whenInTray(std::function<void()> placed) = 0;
    // A left click made by the program: the same action as the user's, and nothing
    // while the item is not in the tray.
    virtual void performClick() = 0;
    // Whether the tray shows the application's mark as the item's icon.
    virtual bool showsMark() const = 0;
    // The text shown beside the icon; the item shows none.
    virtual QString title() const = 0;
};

} // namespace nuvora
