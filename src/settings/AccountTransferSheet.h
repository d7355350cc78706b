#pragma once

#include "core/TransferPayload.h"
#include "settings/TransferMode.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

namespace nuvora {

class TextLabel;
class NuvoraButton;
class PasswordEntry;
class Store;
class TransferBusyRow;
class TransferExportForm;
class TransferFileDialogs;
class TransferImportForm;
class TransferSession;
class TransferWorker;
class UiBus;

// The sheet in which accounts move between computers. In export mode the user picks
// accounts and a transfer password and saves an encrypted transfer file; in merge mode
// the user picks such a file, unlocks it, previews what it adds and merges it. The
// sheet presents the store's TransferSession, which holds the working state and does
// the work; the sheet keeps the typed passwords and asks the user for files.
//
// The frame, `sheetWidth` wide and as high as its content on the canvas colour: the mode's
// header, the form, the busy row while work runs, the error line, then Cancel and the
// primary button. Cancel, Escape and the window's close button take one path, and
// none of them closes the sheet while work runs. Return presses the primary button
// while it is enabled. The program closing or hiding it (the application closes every
// window as it quits) always takes it away, work or not. However the sheet closes,
// the passwords, the file's bytes and the unlocked payload are dropped and the session
// ends, which drops the store's transfer mark; a result of work that arrives after
// that touches nothing.
//
// With a parent window it is a window-modal dialog of it, sized to its content, whose
// title bar offers only a close button; a desktop that minimises it anyway (Openbox
// offers that for every dialog) closes it as that button does. Without a parent it is
// a window of its own, its content centred in whatever size it is given. Its colour
// scheme follows the store's appearance preference.
class AccountTransferSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 550;

    // Which password field has the keyboard focus.
    enum class PasswordField { password, confirmation };

    // Presents `session` (Store::beginTransfer's), which must outlive the sheet: its
    // presenter keeps it until the sheet is gone. `bus` tells the sheet when editing
    // ends in its window.
    AccountTransferSheet(TransferSession &session, UiBus &bus, TransferMode mode,
                         std::optional<TransferPayload> previewPayload, QWidget *parent = nullptr);
    ~AccountTransferSheet() override;

    // Replaces the file dialogs (the desktop's own by default).
    void setFileDialogs(std::unique_ptr<TransferFileDialogs> dialogs);
    // Replaces what runs the slow work (threads of the session's own by default).
    void setWorker(std::unique_ptr<TransferWorker> worker);

    TransferMode mode() const { return m_mode; }

    // The state the sheet works on.
    TransferSession &session() const { return *m_session; }
    const QSet<QUuid> &selected() const;
    void setSelected(const QSet<QUuid> &selected);
    QString password() const;
    QString confirmation() const;
    const std::optional<QByteArray> &fileData() const;
    const QString &filename() const;
    const std::optional<TransferPayload> &unlocked() const;
    bool isBusy() const;
    const std::optional<QString> &error() const;
    std::optional<PasswordField> focusedPassword() const;

    // Drops the passwords, the file's bytes and the unlocked payload and closes.
    void clearAndClose();

    // Export mode: checks, builds the payload, encrypts it off the main thread, asks
    // where to save it and writes it privately; returns at once.
    void exportArchive();
    // Merge mode: asks for the transfer file and reads it; returns at once.
    void chooseFile();
    // Merge mode: decrypts the read file off the main thread; returns at once.
    void unlock();
    // Merge mode: merges the unlocked payload through the store, closes, and then
    // refreshes the added accounts one after another.
    void merge();

    // Parts, for tests and pictures.
    NuvoraButton *primaryButton() const { return m_primary; }
    NuvoraButton *cancelButton() const { return m_cancel; }
    PasswordEntry *passwordEntry(PasswordField field) const;
    TransferExportForm *exportForm() const { return m_exportForm; }
    TransferImportForm *importForm() const { return m_importForm; }
    TransferBusyRow *busyRow() const { return m_busyRow; }
    TextLabel *errorLabel() const { return m_errorLabel; }

Q_SIGNALS:
    void busyChanged(bool busy);

public Q_SLOTS:
    // Cancel, Escape, the window's close button and minimising a sheet: ignored while
    // work runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeBody();
    // Sizes the sheet to its content: exactly with a parent window, at least without.
    void fit();
    // Centres the content in the window.
    void place();
    void appeared();
    void disappeared();
    // Drops the secrets the sheet holds.
    void wipe();
    void endEditing();
    void clearPasswords();
    // Shows the state: buttons, forms, busy row and error line.
    void refresh();
    bool primaryEnabled() const;
    void primaryPressed();
    void toggle(const QUuid &id, bool on);
    void selectAllPressed();

    // Asks where to save the sealed export.
    void chooseSaveTarget();

    Store &m_store;
    const TransferMode m_mode;
    std::optional<TransferPayload> m_previewPayload;
    std::unique_ptr<TransferFileDialogs> m_dialogs;
    // Ended with every closing: work started before it leaves the sheet alone.
    TransferSession *m_session;
    bool m_shown = false;

    QWidget *m_body = nullptr;
    TransferExportForm *m_exportForm = nullptr;
    TransferImportForm *m_importForm = nullptr;
    QWidget *m_busyItem = nullptr;
    TransferBusyRow *m_busyRow = nullptr;
    QWidget *m_errorItem = nullptr;
    TextLabel *m_errorLabel = nullptr;
    NuvoraButton *m_cancel = nullptr;
    NuvoraButton *m_primary = nullptr;
};

} // namespace nuvora
