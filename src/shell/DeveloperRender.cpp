/*
 * Takes a fixed series of pictures of the application's own windows and then quits it. The run is
 * a chain of single-shot timers: each step changes the store's page or appearance or opens a
 * window, waits for it to settle, saves a PNG and starts the next. Settings pages come first, then
 * the transfer sheets, then the menu panel in light and dark. All stages share the delegate's one
 * store, so they must run one after another. A picture that fails is skipped and the chain goes
 * on.
 */
#include "shell/DeveloperRender.h"

#include "core/NuvoraError.h"
#include "kit/ControlContext.h"
#include "panel/MenuPanel.h"
#include "settings/AccountTransferSheet.h"
#include "settings/DemoTransferPayload.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchArguments.h"
#include "shell/SettingsWindowHost.h"
#include "store/SettingsPage.h"
#include "store/Store.h"
#include "store/TransferSession.h"
#include "views/StoreSchemeSource.h"

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <array>
#include <chrono>

using namespace std::chrono_literals;

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// Long enough for a page, a scheme change or a new window to settle into its look.
constexpr auto settleTime = 600ms;
// Longer than the last entrance time of 600 ms, so the entrance frames are due before the light
// picture is taken and the scheme turns dark.
constexpr auto panelSettleTime = 1000ms;
constexpr auto darkPanelSettleTime = 400ms;
// The entrance frames, counted from the panel window's showing.
constexpr std::array entranceTimes{80ms, 200ms, 360ms, 600ms};

// One picture of the settings window: the page and appearance put into the store before the wait,
// and the file written after it.
struct SettingsStep {
    SettingsPage page;
    Appearance appearance;
    const char *file;
};

// Each row sets both page and appearance, so no row depends on the one before it. The general page
// also yields the picture of an open dropdown list.
constexpr std::array<SettingsStep, 4> settingsSteps{{
    {SettingsPage::accounts, Appearance::light, "settings-light.png"},
    {SettingsPage::general, Appearance::light, "general-light.png"},
    {SettingsPage::accounts, Appearance::dark, "settings-dark.png"},
    {SettingsPage::about, Appearance::light, "about-light.png"},
}};

struct TransferStep {
    TransferMode mode;
    Appearance appearance;
    const char *file;
};

// Both modes in light, then both in dark; each row gets a new sheet and session.
constexpr std::array<TransferStep, 4> transferSteps{{
    {TransferMode::export_, Appearance::light, "transfer-export.png"},
    {TransferMode::merge, Appearance::light, "transfer-merge.png"},
    {TransferMode::export_, Appearance::dark, "transfer-export-dark.png"},
    {TransferMode::merge, Appearance::dark, "transfer-merge-dark.png"},
}};

// Lays `view` out, paints it at its screen's pixel ratio and writes the PNG into
// `directory`, replacing what is there. Any failure leaves the file out.
void capture(QWidget *view, const QString &directory, const QString &file)
{
    if (!view)
        return;
    // Layout changes wait as posted events; delivering them now, to every object, lets the grab
    // show the final geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPixmap picture = view->grab();
    if (picture.isNull())
        return;
    // QSaveFile writes to a temporary file and takes the real name only on commit, so a failed
    // encoding cannot leave half a picture or damage an earlier one.
    QSaveFile out(QDir(directory).filePath(file));
    if (!out.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&out, "png");
    if (!writer.write(picture.toImage())) {
        out.cancelWriting();
        return;
    }
    out.commit();
}

// The window must not be null: a top-level widget without a native window has a null handle and
// would match it.
QWidget *widgetOf(const QWindow *window)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

// Frames count from 0: the picture due at 80 ms is panel-entry-0.png and the one due at 600 ms is
// panel-entry-3.png.
QString DeveloperRender::entranceFile(int frame)
{
    return u"panel-entry-%1.png"_s.arg(frame);
}

// The renderer becomes a child of the delegate, which deletes it; it has to outlive this call
// because the timers run on it.
void DeveloperRender::start(AppDelegate &delegate, const QString &directory)
{
    (new DeveloperRender(delegate, QCoreApplication::arguments()))->renderQA(directory);
}

DeveloperRender::DeveloperRender(AppDelegate &delegate, QStringList arguments)
    : QObject(&delegate), m_delegate(delegate), m_arguments(std::move(arguments)),
      m_hoverAll(LaunchArguments::read(m_arguments).hoverAll)
{
}

DeveloperRender::~DeveloperRender() = default;

void DeveloperRender::renderQA(const QString &directory)
{
    Store *store = m_delegate.store();
    const std::optional<QString> folder = LaunchArguments::artifactPath(directory);
    // Without a store, with one that is not ephemeral or without a usable folder the run ends
    // here, before the steps below overwrite accounts, page and appearance.
    if (!store || !store->ephemeral() || !folder) {
        m_delegate.quit();
        return;
    }
    // A folder that cannot be made shows as missing pictures, not as a stop.
    QDir().mkpath(*folder);

    // The demo's first account shows the expired-login look; only the list in
    // memory changes.
    if (store->demo() && !store->accounts().isEmpty()) {
        QList<Account> accounts = store->accounts();
        accounts.first().authExpired = true;
        accounts.first().error = NuvoraError::loginRequired().errorDescription();
        store->setAccounts(std::move(accounts));
    }

    // The settings window is made on first use, so it has to be shown before there is one to size.
    m_delegate.showSettings();
    if (SettingsWindowHost *window = m_delegate.settingsWindow())
        window->setContentSize(settingsContentSize);
    QTimer::singleShot(settleTime, this, [this, directory = *folder] { step(0, directory); });
}

// Draws row `index` and calls itself for the next from the timer, so the event loop can paint in
// between. Indices 0 to 3 draw and 4 moves on to the transfers. With the first wait of 600 ms and
// four more, that comes about 3 s after the start.
void DeveloperRender::step(int index, const QString &directory)
{
    if (index == int(settingsSteps.size())) {
        renderTransfers(directory, [this, directory] { renderMenu(directory); });
        return;
    }
    const SettingsStep &row = settingsSteps[size_t(index)];
    if (Store *store = m_delegate.store())
        store->setSelection(row.page);
    setAppearance(row.appearance);
    QTimer::singleShot(settleTime, this, [this, index, directory, row] {
        if (SettingsWindowHost *window = m_delegate.settingsWindow())
            capture(window->content(), directory, QString::fromLatin1(row.file));
        // With no list open the lookup gives null, and capture() then writes nothing.
        if (row.page == SettingsPage::general)
            capture(openDropdownList(), directory, QString::fromLatin1(dropdownFile));
        step(index + 1, directory);
    });
}

// Recognises the list by size alone, among visible windows other than the settings window. The
// bounds are exclusive: 161 to 349 wide and 101 to 399 high pass, while a width of 160 or 350 does
// not. The first match wins, so another window of that size open at the same time could be taken
// for it.
QWidget *DeveloperRender::openDropdownList() const
{
    const SettingsWindowHost *settings = m_delegate.settingsWindow();
    const QWidget *settingsWindow = settings && settings->content() ? settings->content()->window() : nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow *window : windows) {
        if (!window->isVisible() || (settingsWindow && window == settingsWindow->windowHandle()))
            continue;
        const QRect frame = window->frameGeometry();
        if (frame.width() > 160 && frame.width() < 350 && frame.height() > 100 && frame.height() < 400)
            return widgetOf(window);
    }
    return nullptr;
}

void DeveloperRender::renderTransfers(const QString &directory, std::function<void()> completion)
{
    const Store *store = m_delegate.store();
    // Made once from the accounts as they stand now, so all four sheets show the same payload.
    const TransferPayload payload =
        DemoTransferPayload::make(store ? store->accounts() : QList<Account>{}, store ? store->clock().now() : Timestamp{});
    setAppearance(Appearance::light);
    step(0, directory, payload, completion);
}

// The same timer chain as for the settings pages, one sheet at a time; `completion` runs once,
// after the last row, and starts the menu pictures.
void DeveloperRender::step(int index, const QString &directory, const TransferPayload &payload,
                           const std::function<void()> &completion)
{
    if (index == int(transferSteps.size())) {
        completion();
        return;
    }
    const TransferStep &row = transferSteps[size_t(index)];
    setAppearance(row.appearance);

    // A session for the picture only: it holds no transfer mark, and the ephemeral
    // store refuses its work.
    m_transferSession = std::make_unique<TransferSession>(*m_delegate.store());
    m_transferWindow =
        std::make_unique<AccountTransferSheet>(*m_transferSession, m_delegate.viewContext().bus, row.mode, payload);
    // Titled and closable, nothing more. A window for pictures only: the pointer
    // passes through, so no row shows a hover because the pointer rests on it.
    m_transferWindow->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowCloseButtonHint | Qt::WindowTransparentForInput);
    m_transferWindow->setWindowTitle(QString::fromUtf8(transferWindowTitle));
    if (m_hoverAll)
        ControlContext::of(m_transferWindow.get())->setHoverAll(true);
    m_transferWindow->resize(transferContentSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), transferContentSize);
        frame.moveCenter(screen->availableGeometry().center());
        m_transferWindow->move(frame.topLeft());
    }
    m_transferWindow->show();
    m_transferWindow->raise();
    m_transferWindow->activateWindow();

    // The callback holds its own copies of the row, payload and completion, because the references
    // passed in may be gone when it runs.
    QTimer::singleShot(settleTime, this, [this, index, directory, payload, completion, row] {
        capture(m_transferWindow.get(), directory, QString::fromLatin1(row.file));
        m_transferWindow->close();
        // The sheet goes before the session it was built on, and both go before the next step
        // makes new ones.
        m_transferWindow.reset();
        m_transferSession.reset();
        step(index + 1, directory, payload, completion);
    });
}

// The last stage: light picture after 1000 ms, dark one 400 ms later, then the application quits.
void DeveloperRender::renderMenu(const QString &directory)
{
    setAppearance(Appearance::light);
    Store *store = m_delegate.store();
    const bool hasAccounts = store && !store->accounts().isEmpty();

    // The panel lies at the top of the window at its own height, as the popup shows
    // it, and is what the pictures show. Like the transfer windows the window lets
    // the pointer through: the pictures show no hover where the pointer happens to rest.
    m_panelWindow = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    m_panelWindow->setFixedSize(MenuPanel::panelWidth, hasAccounts ? panelHeight : emptyPanelHeight);
    StoreSchemeSource::installRoot(m_panelWindow.get(), m_delegate.viewContext().store, nullptr);
    if (m_hoverAll)
        ControlContext::of(m_panelWindow.get())->setHoverAll(true);
    auto *column = new QVBoxLayout(m_panelWindow.get());
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new MenuPanel(m_delegate.viewContext(), [] {}, std::nullopt);
    // Adding the panel to the layout makes the window its parent, so the window's end also deletes
    // the panel. The stretch below takes the height left over.
    column->addWidget(m_panel, 0, Qt::AlignTop);
    column->addStretch(1);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_panelWindow->move(screen->geometry().topLeft());
    m_panelWindow->show();
    m_panelWindow->raise();
    m_panelWindow->activateWindow();

    // Only a launch with the motion switch gets the entrance frames; their timers start right
    // after the window is shown.
    if (m_arguments.contains(QLatin1StringView(motionSwitch))) {
        for (int frame = 0; frame < int(entranceTimes.size()); ++frame)
            QTimer::singleShot(entranceTimes[size_t(frame)], this,
                               [this, directory, frame] { capture(m_panel, directory, entranceFile(frame)); });
    }
    QTimer::singleShot(panelSettleTime, this, [this, directory] {
        capture(m_panel, directory, QString::fromLatin1(panelFile));
        setAppearance(Appearance::dark);
        QTimer::singleShot(darkPanelSettleTime, this, [this, directory] {
            capture(m_panel, directory, QString::fromLatin1(darkPanelFile));
            m_panelWindow->close();
            // Cleared first, since resetting the window deletes the panel.
            m_panel = nullptr;
            m_panelWindow.reset();
            m_delegate.quit();
        });
    });
}

// Changes one field in a copy of the settings and hands the whole back, so the other preferences
// stay as they are. Without a store it does nothing.
void DeveloperRender::setAppearance(Appearance appearance)
{
    Store *store = m_delegate.store();
    if (!store)
        return;
    Preferences settings = store->settings();
    settings.appearance = appearance;
    store->setSettings(settings);
}

} // namespace nuvora
