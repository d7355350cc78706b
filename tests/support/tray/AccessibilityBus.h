#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvora::test {

class TrayDesktop;

// One object of the accessibility tree, as AT-SPI names it.
struct AccessibleNode {
    QString service; // its program's name on the accessibility bus
    QString path;
    QString name;
    uint role = 0; // an AT-SPI role (AtspiRole)
};

// The accessibility bus of a TrayDesktop, started as a desktop session starts it
// (at-spi-bus-launcher on the session bus), and the tree of the programs on it read as
// a screen reader reads it: the registry's applications, each object's children, name
// and role, and its actions.
class AccessibilityBus {
public:
    // AT-SPI roles the tests look for.
    static constexpr uint rolePasswordText = 40;
    static constexpr uint rolePushButton = 43;
    static constexpr uint roleText = 61;
    static constexpr uint roleEntry = 79;
    static constexpr uint roleHeading = 83;

    explicit AccessibilityBus(const TrayDesktop &desktop);
    ~AccessibilityBus();

    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // The programs this needs that are not installed; tests skip when any is missing.
    static QStringList missingPrograms();

    // Starts the bus; false, with the failure recorded, when it does not come up.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // What a Qt program on the desktop needs in its environment to show its tree here
    // whether or not a screen reader has asked for it.
    static QProcessEnvironment programEnvironment();

    // The applications the registry knows.
    QList<AccessibleNode> applications() const;
    QList<AccessibleNode> children(const AccessibleNode &node) const;
    // The first object, depth first below `root` (itself included), that `matches`.
    std::optional<AccessibleNode> find(const AccessibleNode &root,
                                       const std::function<bool(const AccessibleNode &)> &matches) const;
    // Waits until some application's tree holds an object that `matches`.
    std::optional<AccessibleNode> waitFor(const std::function<bool(const AccessibleNode &)> &matches,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // Runs the object's first action (a button's press), as a screen reader does.
    bool press(const AccessibleNode &node) const;
    // Waits for a push button of this name in some application and presses it.
    bool pressButton(const QString &name, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    AccessibleNode node(const QString &service, const QString &path) const;

    const TrayDesktop &m_desktop;
    QProcess m_launcher;
    QString m_connectionName;
    QDBusConnection m_bus;
};

} // namespace nuvora::test
