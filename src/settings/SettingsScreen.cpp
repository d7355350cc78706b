#include "settings/SettingsScreen.h"

#include "kit/Alert.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraMenuScrollChrome.h"
#include "kit/NuvoraScrollEdgeFade.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "services/Clock.h"
#include "settings/AccountTransferSheet.h"
#include "settings/DemoTransferPayload.h"
#include "settings/SettingsAboutPage.h"
#include "settings/SettingsAccountsPage.h"
#include "settings/SettingsDivider.h"
#include "settings/SettingsGeneralPage.h"
#include "settings/SettingsNotice.h"
#include "settings/SettingsSidebar.h"
#include "store/Store.h"
#include "store/TransferSession.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int detailPadding = 30;
constexpr int detailSpacing = 22;
// How far the detail column's content fades out under its top and bottom edges.
constexpr qreal fadeTop = 14;
constexpr qreal fadeBottom = 22;
constexpr qreal demoLineSize = 11;
constexpr int demoLineSpacing = 5;


// The real sheet, which hears from `bus` when editing ends.
SettingsScreen::TransferSheetFactory sheetsOn(UiBus &bus)
{
    return [&bus](TransferSession &session, TransferMode mode, std::optional<TransferPayload> preview,
                  QWidget *parent) { return new AccountTransferSheet(session, bus, mode, std::move(preview), parent); };
}

QWidget *demoLine()
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(demoLineSpacing);
    row->addWidget(new SymbolView(Symbol::eye, demoLineSize, QFont::Normal, ForegroundStyle::secondary), 0,
                   Qt::AlignVCenter);
    auto *text = new TextLabel(u"界面演示 · 示例账号"_s, demoLineSize, AppFont::regular);
    text->setForeground(ForegroundStyle::secondary);
    text->setWordWrap(false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

} // namespace

SettingsScreen::SettingsScreen(const ViewContext &context, QWidget *parent)
    : QWidget(parent), m_store(context.store), m_sidebar(new SettingsSidebar(context.store, context.updateActions)),
      m_detail(new QScrollArea), m_demoLabel(demoLine()), m_accountsPage(new SettingsAccountsPage(context.store, context.bus)),
      m_generalPage(new SettingsGeneralPage(context.store)),
      m_aboutPage(new SettingsAboutPage(context.store, context.updateActions)),
      m_storageNotice(new SettingsNotice({}, Symbol::exclamationmarkTriangle)),
      m_messageNotice(new SettingsNotice({}, Symbol::infoCircle)),
      m_bus(context.bus), m_sheetFactory(sheetsOn(context.bus))
{
    setMinimumSize(minimumContentSize);

    auto *window = new QHBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(m_sidebar);
    auto *divider = new SettingsDivider;
    divider->setOrientation(Qt::Vertical);
    window->addWidget(divider);
    window->addWidget(m_detail, 1);

    // The accounts page keeps room at its sides for the shadows of its cards, which
    // only it can paint: the column's sides are that much narrower, and everything
    // else stands in that much, so that all content starts `detailPadding` in.
    const int room = SettingsAccountsPage::shadowRoom();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(detailPadding - room, detailPadding, detailPadding - room, detailPadding);
    column->setSpacing(detailSpacing);
    const auto inset = [&](QWidget *item) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(room, 0, room, 0);
        line->addWidget(item);
        column->addLayout(line);
    };
    inset(m_demoLabel);
    column->addWidget(m_accountsPage);
    for (QWidget *item : {static_cast<QWidget *>(m_generalPage), static_cast<QWidget *>(m_aboutPage),
                          static_cast<QWidget *>(m_storageNotice), static_cast<QWidget *>(m_messageNotice)})
        inset(item);
    column->addStretch(1);

    // The canvas shows through the scroll area; its edges fade into it.
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setWidgetResizable(true);
    m_detail->setAutoFillBackground(false);
    m_detail->viewport()->setAutoFillBackground(false);
    m_detail->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget(), which turns it on
    NuvoraMenuScrollChrome::apply(m_detail);
    new NuvoraScrollEdgeFade(m_detail->viewport(), fadeTop, fadeBottom);

    // A row's remove button asks first; the transfer buttons open the sheet when they may.
    connect(m_accountsPage, &SettingsAccountsPage::removeRequested, this, &SettingsScreen::requestRemoval);
    connect(m_accountsPage, &SettingsAccountsPage::transferRequested, this, &SettingsScreen::openTransfer);

    m_demoLabel->setVisible(m_store.demo());
    connect(&m_store, &Store::selectionChanged, this, &SettingsScreen::showPage);
    connect(&m_store, &Store::storageErrorChanged, this, [this] {
        showNotices();
        reveal(m_storageNotice);
    });
    connect(&m_store, &Store::messageChanged, this, [this] {
        showNotices();
        reveal(m_messageNotice);
    });
    showPage();
    showNotices();
    // Notices the window opens with are news too.
    reveal(m_storageNotice);
    reveal(m_messageNotice);
}

SettingsScreen::~SettingsScreen()
{
    // A sheet still shown goes with the screen, and its session ends as with any
    // closing; the sheet goes before the session it uses.
    QPointer<QDialog> sheet = m_sheet;
    if (sheet)
        sheet->disconnect(this);
    transferClosed(m_sheetSerial);
    delete sheet;
    // Sheets closed but not yet gone go before the sessions they use.
    qDeleteAll(findChildren<QDialog *>(Qt::FindDirectChildrenOnly));
    if (m_alert)
        m_alert->disconnect(this);
}

QWidget *SettingsScreen::currentPage() const
{
    switch (m_store.selection()) {
    case SettingsPage::accounts:
        return m_accountsPage;
    case SettingsPage::general:
        return m_generalPage;
    case SettingsPage::about:
        break;
    }
    return m_aboutPage;
}

std::optional<SettingsPage> SettingsScreen::hoveredSidebar() const { return m_sidebar->hoveredPage(); }

void SettingsScreen::showPage()
{
    QWidget *shown = currentPage();
    for (QWidget *page : {static_cast<QWidget *>(m_accountsPage), static_cast<QWidget *>(m_generalPage),
                          static_cast<QWidget *>(m_aboutPage)})
        page->setVisible(page == shown);
}

void SettingsScreen::showNotices()
{
    const std::optional<QString> storageError = m_store.storageError();
    const std::optional<QString> message = m_store.message();
    m_storageNotice->setText(storageError.value_or(QString()));
    m_storageNotice->setVisible(storageError.has_value());
    m_messageNotice->setText(message.value_or(QString()));
    m_messageNotice->setVisible(message.has_value());
}

void SettingsScreen::reveal(SettingsNotice *notice)
{
    if (notice->isHidden())
        return;
    // The lower one first, so that when both came the warning above it stands in view.
    m_revealing.removeAll(notice);
    if (notice == m_storageNotice)
        m_revealing.append(notice);
    else
        m_revealing.prepend(notice);
    queueReveal();
}

void SettingsScreen::queueReveal()
{
    if (m_revealing.isEmpty() || m_revealQueued || !isVisible())
        return;
    m_revealQueued = true;
    // After the column has taken in the notice's new size.
    QMetaObject::invokeMethod(this, &SettingsScreen::revealNow, Qt::QueuedConnection);
}

void SettingsScreen::revealNow()
{
    m_revealQueued = false;
    if (!isVisible())
        return;
    QWidget *content = m_detail->widget();
    content->layout()->activate();
    for (SettingsNotice *notice : std::exchange(m_revealing, {})) {
        if (!notice->isHidden())
            m_detail->ensureWidgetVisible(notice, 0, detailPadding);
    }
}

void SettingsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    queueReveal();
}

void SettingsScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed, not minimised: a sheet does not stay behind without its window, and goes
    // as any closing takes it, work or not.
    if (!event->spontaneous() && m_sheetShown)
        transferClosed(m_sheetSerial);
}

void SettingsScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), NuvoraTheme::canvas(ControlContext::colorScheme(this)));
}

// ---- Removal ----

Alert *SettingsScreen::removalAlert() const { return m_alert; }

void SettingsScreen::requestRemoval(QUuid id)
{
    if (m_alert)
        return;
    const QList<Account> &accounts = m_store.accounts();
    const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const Account &a) { return a.id == id; });
    if (found == accounts.end())
        return;
    m_removing = *found;

    // "取消" is the default: Return, Escape and closing keep the account; only a
    // deliberate choice of "移除" removes it.
    auto *alert = new Alert(u"移除这个账号？"_s, u"将删除 Nuvora 保存的这个账号及其登录凭据，不会注销平台上的账号。"_s,
                               u"取消"_s, u"移除"_s, this);
    m_alert = alert;
    connect(alert, &QDialog::finished, this, [this, alert](int result) {
        m_alert.clear();
        alert->deleteLater();
        removalAnswered(result == QDialog::Accepted);
    });
    alert->open();
}

void SettingsScreen::removalAnswered(bool confirmed)
{
    // The removal goes on by itself once the keyring has answered.
    if (confirmed && m_removing)
        m_store.remove(m_removing->id);
    m_removing.reset();
}

// ---- Account transfer ----

QDialog *SettingsScreen::transferSheet() const { return m_sheet; }

void SettingsScreen::setTransferSheetFactory(TransferSheetFactory factory)
{
    m_sheetFactory = factory ? std::move(factory) : sheetsOn(m_bus);
}

void SettingsScreen::openTransfer(TransferMode mode)
{
    if (m_sheetShown)
        return;
    std::unique_ptr<TransferSession> session = m_store.beginTransfer();
    if (!session)
        return;
    const quint64 serial = ++m_sheetSerial;
    m_sheetShown = true;
    m_transferMode = mode;
    session->setParent(this);
    m_session = session.release();
    // However the sheet goes, its session's end comes here before the mark drops.
    connect(m_session, &TransferSession::ending, this, [this, serial] { transferClosed(serial); });

    QDialog *sheet = m_sheetFactory(*m_session, mode, previewPayload(), this);
    if (!sheet) {
        transferClosed(serial);
        return;
    }
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, serial] { transferClosed(serial); });
    connect(sheet, &QObject::destroyed, this, [this, serial] {
        // Only a QWidget by now: forget it before anything looks at it as a dialog.
        if (serial == m_sheetSerial)
            m_sheet.clear();
        transferClosed(serial);
    });
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void SettingsScreen::closeTransfer()
{
    if (m_sheet)
        m_sheet->reject();
}

void SettingsScreen::transferClosed(quint64 sheet)
{
    if (!m_sheetShown || sheet != m_sheetSerial)
        return;
    m_sheetShown = false;
    // The mode first: it is none by the time the store's mark drops.
    m_transferMode.reset();
    QDialog *shown = m_sheet;
    if (shown) {
        m_sheet.clear();
        shown->disconnect(this);
        shown->hide();
        shown->deleteLater();
    }
    if (TransferSession *session = m_session) {
        m_session.clear();
        session->disconnect(this);
        session->end();
        // After the sheet, which uses it until it goes.
        if (shown)
            connect(shown, &QObject::destroyed, session, &QObject::deleteLater);
        else
            session->deleteLater();
    }
}

std::optional<TransferPayload> SettingsScreen::previewPayload() const
{
    if (!m_store.demo() || m_store.accounts().isEmpty())
        return std::nullopt;
    return DemoTransferPayload::make(m_store.accounts(), m_store.clock().now());
}

} // namespace nuvora

#include "moc_SettingsScreen.cpp"
