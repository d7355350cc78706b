/*
 * Supplies the shell with plain sized widgets in place of the real panel and settings screen, and
 * records what the shell passes in. Panel heights arrive first through makePanel and later through
 * setPanelHeight, and both turn them into a preferred size that the popover can read as a size
 * hint. Update actions registered here are handed on in the view contexts made afterwards. The log
 * is held by reference and must outlive the views and the focus monitor they make.
 */
#pragma once

#include "shell/ShellViews.h"
#include "support/widgets/ViewParts.h"

#include <QStringList>
#include <QWidget>

namespace nuvora::test {

// A view with a preferred size, standing in for the panel and the settings screen.
class SizedView final : public QWidget {
public:
    explicit SizedView(QSize preferred) : m_preferred(preferred) { resize(preferred); }
    QSize sizeHint() const override { return m_preferred; }
    // Changes the hint and tells a surrounding layout, if there is one; the widget keeps its
    // current size until something resizes it.
    void setPreferred(QSize preferred)
    {
        m_preferred = preferred;
        updateGeometry();
    }

private:
    QSize m_preferred;
};

// The end-editing monitor's stand-in: it says when it goes.
class FakeFocusDismissal final : public QObject {
public:
    FakeFocusDismissal(QStringList &log, std::function<void()> onRelease) : m_log(log), m_onRelease(std::move(onRelease)) {}
    ~FakeFocusDismissal() override
    {
        // Logged before the callback runs, so whatever the callback logs comes after the release.
        m_log.append(QStringLiteral("focusDismissal.released"));
        if (m_onRelease)
            m_onRelease();
    }

private:
    QStringList &m_log;
    std::function<void()> m_onRelease;
};

// Views that record what the shell asks of them.
class FakeShellViews final : public ShellViews {
public:
    explicit FakeShellViews(QStringList &log) : m_log(log) {}

    static constexpr int panelContentHeight = 500;

    std::optional<double> madePanelHeight;
    QList<std::optional<double>> panelHeights; // every later change
    std::function<void()> openSettings;
    std::optional<QString> availableVersion;
    int versionWrites = 0;
    UpdateActions *updateActions = nullptr;
    // The bus and status the views' context carries.
    ViewParts parts;
    // Runs when the end-editing monitor is released.
    std::function<void()> onFocusDismissalReleased;

    QWidget *makePanel(Store &, std::function<void()> open, std::optional<double> panelHeight) override
    {
        openSettings = std::move(open);
        madePanelHeight = panelHeight;
        m_log.append(QStringLiteral("views.panel"));
        // The height loses its fraction, so 612.7 gives 612, and no height gives 500.
        return new SizedView(QSize(390, panelHeight ? int(*panelHeight) : panelContentHeight));
    }
    void setPanelHeight(QWidget *panel, std::optional<double> panelHeight) override
    {
        panelHeights.append(panelHeight);
        // The cast is unchecked, so the panel must be one that makePanel returned.
        static_cast<SizedView *>(panel)->setPreferred(QSize(390, panelHeight ? int(*panelHeight) : panelContentHeight));
    }
    QWidget *makeSettingsContent(Store &) override
    {
        m_log.append(QStringLiteral("views.settings"));
        return new SizedView(QSize(800, 660));
    }
    ViewContext viewContext(Store &store) override
    {
        // Copied on each call, so a context requested before registerUpdateActions carries a null
        // pointer.
        parts.updateActions = updateActions;
        return parts.over(store);
    }
    std::unique_ptr<QObject> makeFocusDismissal() override
    {
        m_log.append(QStringLiteral("focusDismissal"));
        // The callback is looked up at release, not now, so a test may set it after the monitor is
        // made. The lambda holds this object, which must therefore outlive the monitor.
        return std::make_unique<FakeFocusDismissal>(m_log, [this] {
            if (onFocusDismissalReleased)
                onFocusDismissalReleased();
        });
    }
    void setAvailableVersion(const std::optional<QString> &version) override
    {
        availableVersion = version;
        // Counts writes that repeat the same version too, so a test can tell a redundant write
        // from none.
        ++versionWrites;
    }
    void registerUpdateActions(UpdateActions &actions) override
    {
        // Keeps the address only; the actions must live as long as they are used through it.
        updateActions = &actions;
        m_log.append(QStringLiteral("updateActions"));
    }

private:
    QStringList &m_log;
};

} // namespace nuvora::test
