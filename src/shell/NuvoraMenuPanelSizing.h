#pragma once

#include <QObject>
#include <QSize>

#include <memory>
#include <optional>

class QSettings;

namespace nuvora {

// The popup panel's chosen height, shared between the application and the panel host.
// Absent until one is restored or chosen; the panel then takes its content's height.
// The host widget stays thin: the numbers and rules it needs are all here, but for
// the width, which is the panel's own (MenuPanel::panelWidth).
class NuvoraMenuPanelSizing : public QObject {
    Q_OBJECT

public:
    static constexpr double minimumHeight = 320;
    static constexpr double screenMargin = 32;        // off the screen's visible height
    static constexpr double heightWithoutScreen = 868;
    static constexpr double fallbackHeight = 665;     // for a height that is not a number
    static constexpr double stripHeight = 8;          // the drag strip along the bottom edge
    static constexpr QSize grabberSize{25, 2};
    static constexpr double grabberBottomInset = 2;
    static constexpr double grabberInkOpacity = 0.14;

    static constexpr const char *settingsKey = "Nuvora.menuPanelHeight";
    static constexpr const char *organisation = "Nuvora";
    static constexpr const char *application = "Nuvora";

    explicit NuvoraMenuPanelSizing(QObject *parent = nullptr);

    std::optional<double> height() const { return m_height; }
    void setHeight(std::optional<double> height);

    // The user's own settings file, where the height lives across launches.
    static std::unique_ptr<QSettings> userSettings();

    // At launch: takes the stored height when it is a finite number of at least the
    // minimum, exactly as stored (the screen limits it only when the panel opens).
    // Anything else, or no settings at all (an ephemeral store), leaves it unchanged.
    void load(QSettings *settings);

    // At the end of a drag: stores the height, unless the store is ephemeral or no
    // height has been chosen. Nothing else ever writes it.
    void saveAfterDrag(QSettings *settings, bool ephemeral) const;

    // The height a request becomes: rounded half away from zero, then held within the
    // minimum and the screen's visible height less the margin (`heightWithoutScreen` without a screen).
    // A request that is not finite becomes `fallbackHeight`, unlimited.
    static double resizedHeight(double requested, std::optional<int> screenVisibleHeight);

Q_SIGNALS:
    void heightChanged();

private:
    std::optional<double> m_height;
};

} // namespace nuvora
