#include "settings/AccountTransferSheet.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"
#include "kit/UiBus.h"
#include "settings/DesktopTransferFileDialogs.h"
#include "settings/PasswordEntry.h"
#include "settings/SettingsDivider.h"
#include "settings/TransferBusyRow.h"
#include "settings/TransferExportForm.h"
#include "settings/TransferImportForm.h"
#include "settings/TransferSheetHeader.h"
#include "store/Store.h"
#include "store/TransferSession.h"
#include "views/StoreSchemeSource.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 26;
constexpr int spacing = 18;
constexpr int buttonSpacing = 8;
constexpr qreal errorSize = 11;
constexpr qreal dividerOpacity = 0.55;

// One element of the sheet's column: inset from the sheet's sides and carrying the
// gap above it, so that a hidden element takes its gap with it.
QWidget *item(QWidget *content, int gapAbove)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(padding, gapAbove, padding, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

} // namespace

AccountTransferSheet::AccountTransferSheet(TransferSession &session, UiBus &bus, TransferMode mode,
                                           std::optional<TransferPayload> previewPayload, QWidget *parent)
    : QDialog(parent), m_store(session.store()), m_mode(mode), m_previewPayload(std::move(previewPayload)),
      m_dialogs(std::make_unique<DesktopTransferFileDialogs>()), m_session(&session)
{
    Store &store = m_store;
    setWindowTitle(TransferSheetHeader::title(mode));
    // A window of its own: the store's appearance forces a scheme; otherwise the
    // window that opened it decides, as it follows the desktop.
    StoreSchemeSource::installRoot(this, store, nullptr);

    m_body = makeBody();
    m_body->setParent(this);
    // The body's layout has done its work by the time the filter hears of it.
    m_body->installEventFilter(this);
    if (parent) {
        // A sheet: its title bar offers to close it, not to minimise or maximise it.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowModality(Qt::WindowModal);
    }

    connect(&bus, &UiBus::endEditing, this, &AccountTransferSheet::endEditing);
    connect(m_session, &TransferSession::changed, this, &AccountTransferSheet::refresh);
    connect(m_session, &TransferSession::busyChanged, this, &AccountTransferSheet::busyChanged);
    connect(m_session, &TransferSession::saveTargetNeeded, this, &AccountTransferSheet::chooseSaveTarget);
    // The typed password has done its work once the file is open.
    connect(m_session, &TransferSession::opened, this,
            [this] { passwordEntry(PasswordField::password)->clear(); });
    connect(m_session, &TransferSession::finished, this, &AccountTransferSheet::clearAndClose);
    // The preview is planned against the accounts as they are, the names as the
    // store shows them.
    connect(&m_store, &Store::accountsChanged, this, &AccountTransferSheet::refresh);
    connect(&m_store, &Store::settingsChanged, this, &AccountTransferSheet::refresh);
    refresh();
    fit();
}

AccountTransferSheet::~AccountTransferSheet()
{
    // Deleted while shown: the sheet still goes away as a closing does.
    if (m_shown)
        disappeared();
    // The session may outlive the sheet (or go with its children): it reaches the sheet
    // no more.
    m_session->disconnect(this);
}

QWidget *AccountTransferSheet::makeBody()
{
    auto *body = new QWidget;
    body->setFixedWidth(sheetWidth);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, padding, 0, padding);
    column->setSpacing(0);

    column->addWidget(item(new TransferSheetHeader(m_mode), 0));
    QWidget *form = nullptr;
    if (m_mode == TransferMode::export_) {
        m_exportForm = new TransferExportForm(m_store);
        connect(m_exportForm, &TransferExportForm::toggled, this, &AccountTransferSheet::toggle);
        connect(m_exportForm, &TransferExportForm::selectAllPressed, this, &AccountTransferSheet::selectAllPressed);
        form = m_exportForm;
    } else {
        column->addWidget(item(new SettingsDivider, spacing));
        m_importForm = new TransferImportForm(m_store);
        connect(m_importForm, &TransferImportForm::chooseFileRequested, this, &AccountTransferSheet::chooseFile);
        form = m_importForm;
    }
    for (PasswordEntry *entry : {passwordEntry(PasswordField::password), passwordEntry(PasswordField::confirmation)}) {
        if (entry)
            connect(entry, &PasswordEntry::textChanged, this, &AccountTransferSheet::refresh);
    }
    // The form is the sheet's child itself, so that the raised cards' shadows have
    // the sheet's padding to fall into.
    form->setContentsMargins(padding, spacing, padding, 0);
    column->addWidget(form);

    m_busyRow = new TransferBusyRow;
    m_busyItem = item(m_busyRow, spacing);
    column->addWidget(m_busyItem);

    m_errorLabel = new TextLabel({}, errorSize, AppFont::regular);
    m_errorLabel->setForeground(ForegroundColor::warning());
    m_errorItem = item(m_errorLabel, spacing);
    column->addWidget(m_errorItem);

    column->addWidget(item(new SettingsDivider(dividerOpacity), spacing));

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(buttonSpacing);
    m_cancel = new NuvoraButton(u"取消"_s, false);
    connect(m_cancel, &QAbstractButton::clicked, this, &AccountTransferSheet::reject);
    m_primary = new NuvoraButton({}, true);
    connect(m_primary, &QAbstractButton::clicked, this, &AccountTransferSheet::primaryPressed);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_primary, 0, Qt::AlignVCenter);
    column->addWidget(item(buttons, spacing));
    return body;
}

void AccountTransferSheet::fit()
{
    // As high as the content at the sheet's width, however much the lines wrap.
    const QSize content(sheetWidth, m_body->heightForWidth(sheetWidth));
    if (parentWidget())
        setFixedSize(content);
    else
        setMinimumSize(content);
    place();
}

void AccountTransferSheet::place()
{
    const QSize content(sheetWidth, m_body->heightForWidth(sheetWidth));
    m_body->setGeometry(QRect(QPoint((width() - content.width()) / 2, std::max(0, (height() - content.height()) / 2)),
                              content));
}

bool AccountTransferSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        fit();
    return QDialog::eventFilter(watched, event);
}

void AccountTransferSheet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    place();
}

void AccountTransferSheet::setFileDialogs(std::unique_ptr<TransferFileDialogs> dialogs)
{
    if (dialogs)
        m_dialogs = std::move(dialogs);
}

void AccountTransferSheet::setWorker(std::unique_ptr<TransferWorker> worker)
{
    m_session->setWorker(std::move(worker));
}

const QSet<QUuid> &AccountTransferSheet::selected() const { return m_session->selected(); }
const std::optional<QByteArray> &AccountTransferSheet::fileData() const { return m_session->fileData(); }
const QString &AccountTransferSheet::filename() const { return m_session->filename(); }
const std::optional<TransferPayload> &AccountTransferSheet::unlocked() const { return m_session->unlocked(); }
bool AccountTransferSheet::isBusy() const { return m_session->isBusy(); }
const std::optional<QString> &AccountTransferSheet::error() const { return m_session->error(); }

PasswordEntry *AccountTransferSheet::passwordEntry(PasswordField field) const
{
    if (m_exportForm)
        return field == PasswordField::password ? m_exportForm->passwordEntry() : m_exportForm->confirmationEntry();
    return field == PasswordField::password ? m_importForm->passwordEntry() : nullptr;
}

QString AccountTransferSheet::password() const { return passwordEntry(PasswordField::password)->text(); }

QString AccountTransferSheet::confirmation() const
{
    const PasswordEntry *entry = passwordEntry(PasswordField::confirmation);
    return entry ? entry->text() : QString();
}

std::optional<AccountTransferSheet::PasswordField> AccountTransferSheet::focusedPassword() const
{
    for (const PasswordField field : {PasswordField::password, PasswordField::confirmation}) {
        const PasswordEntry *entry = passwordEntry(field);
        if (entry && focusWidget() == entry->field())
            return field;
    }
    return std::nullopt;
}

void AccountTransferSheet::setSelected(const QSet<QUuid> &selected)
{
    m_session->setSelected(selected);
}

void AccountTransferSheet::toggle(const QUuid &id, bool on)
{
    if (isBusy())
        return;
    QSet<QUuid> selected = this->selected();
    if (on)
        selected.insert(id);
    else
        selected.remove(id);
    setSelected(selected);
}

void AccountTransferSheet::selectAllPressed()
{
    if (isBusy())
        return;
    // Only the two counts are compared.
    if (selected().size() == m_store.accounts().size()) {
        setSelected({});
        return;
    }
    QSet<QUuid> all;
    for (const Account &account : m_store.accounts())
        all.insert(account.id);
    setSelected(all);
}

bool AccountTransferSheet::primaryEnabled() const
{
    if (m_mode == TransferMode::export_)
        return m_session->canExport(password(), confirmation());
    if (isBusy())
        return false;
    if (unlocked())
        return !m_store.ephemeral();
    return fileData().has_value() && !password().isEmpty();
}

void AccountTransferSheet::primaryPressed()
{
    if (!primaryEnabled())
        return;
    if (m_mode == TransferMode::export_)
        exportArchive();
    else if (unlocked())
        merge();
    else
        unlock();
}

void AccountTransferSheet::refresh()
{
    const bool busy = isBusy();
    const std::optional<QString> &error = this->error();
    if (m_mode == TransferMode::export_) {
        m_primary->setText(u"加密并保存…"_s);
        m_exportForm->setSelection(selected());
    } else {
        m_primary->setText(unlocked() ? u"合并导入"_s : u"解锁并预览"_s);
        m_importForm->showState(filename(), unlocked());
    }
    m_primary->updateGeometry();
    m_primary->setEnabled(primaryEnabled());
    m_cancel->setEnabled(!busy);
    (m_exportForm ? static_cast<QWidget *>(m_exportForm) : m_importForm)->setEnabled(!busy);
    m_busyItem->setVisible(busy);
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setAccessibleName(error.value_or(QString()));
    m_errorItem->setVisible(error.has_value());
}

void AccountTransferSheet::reject()
{
    if (isBusy())
        return;
    clearAndClose();
}

void AccountTransferSheet::clearAndClose()
{
    wipe();
    QDialog::done(QDialog::Rejected);
}

void AccountTransferSheet::wipe()
{
    clearPasswords();
    m_session->wipe();
}

void AccountTransferSheet::clearPasswords()
{
    for (const PasswordField field : {PasswordField::password, PasswordField::confirmation}) {
        if (PasswordEntry *entry = passwordEntry(field))
            entry->clear();
    }
}

void AccountTransferSheet::endEditing()
{
    // Whatever window the request names: neither field keeps the focus.
    for (const PasswordField field : {PasswordField::password, PasswordField::confirmation}) {
        const PasswordEntry *entry = passwordEntry(field);
        if (entry && (entry->field()->hasFocus() || focusWidget() == entry->field()))
            entry->field()->clearFocus();
    }
}

void AccountTransferSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_shown)
        appeared();
}

void AccountTransferSheet::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A window minimised with its parent comes back; only a closing ends the sheet.
    if (!event->spontaneous() && m_shown)
        disappeared();
}

void AccountTransferSheet::appeared()
{
    m_shown = true;
    QSet<QUuid> all;
    for (const Account &account : m_store.accounts())
        all.insert(account.id);
    if (m_store.ephemeral() && m_mode == TransferMode::merge)
        m_session->showUnlocked(m_previewPayload);
    // The sheet opens on the selection; its marks do not move in.
    if (m_exportForm)
        m_exportForm->setSelection(all, false);
    setSelected(all);
}

void AccountTransferSheet::disappeared()
{
    m_shown = false;
    clearPasswords();
    // Work still running is disowned, the rest dropped, the store's flag cleared.
    m_session->end();
}

void AccountTransferSheet::closeEvent(QCloseEvent *event)
{
    // The user's close request (the title bar's button) waits for the work as Cancel
    // does; the program's (the application quitting) does not, or it would never quit.
    if (event->spontaneous() || !isBusy()) {
        QDialog::closeEvent(event);
        return;
    }
    clearAndClose();
    event->accept();
}

void AccountTransferSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A sheet is not set aside for later: minimised, it is closed.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && parentWidget() && isVisible())
        reject();
}

void AccountTransferSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (m_primary->isEnabled())
                m_primary->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void AccountTransferSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), NuvoraTheme::canvas(ControlContext::colorScheme(this)));
}

// ---- The work, presented ----

void AccountTransferSheet::exportArchive()
{
    if (m_mode != TransferMode::export_ || isBusy())
        return;
    m_session->exportArchive(password(), confirmation());
}

void AccountTransferSheet::chooseSaveTarget()
{
    const QPointer<AccountTransferSheet> sheet(this);
    const quint64 generation = m_session->generation();
    // The sheet stays busy while the dialog is open.
    m_dialogs->chooseSaveTarget(this, [sheet, generation](const std::optional<QString> &path) {
        if (sheet && sheet->m_session->generation() == generation)
            sheet->m_session->saveExport(path);
    });
}

void AccountTransferSheet::chooseFile()
{
    if (m_mode != TransferMode::merge || isBusy() || unlocked())
        return;
    const QPointer<AccountTransferSheet> sheet(this);
    const quint64 generation = m_session->generation();
    m_dialogs->chooseFileToOpen(this, [sheet, generation](const std::optional<QString> &path) {
        if (sheet && sheet->m_session->generation() == generation)
            sheet->m_session->readFile(path);
    });
}

void AccountTransferSheet::unlock()
{
    if (m_mode != TransferMode::merge)
        return;
    m_session->unlock(password());
}

void AccountTransferSheet::merge()
{
    if (m_mode != TransferMode::merge)
        return;
    m_session->merge();
}

} // namespace nuvora

#include "moc_AccountTransferSheet.cpp"
