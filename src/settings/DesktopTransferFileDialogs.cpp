#include "settings/DesktopTransferFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// A dialog that goes away when it is answered; `done` runs once, with the chosen file
// only when the dialog was accepted.
QFileDialog *makeDialog(QWidget *sheet, const QString &title, TransferFileDialogs::Done done)
{
    auto *dialog = new QFileDialog(sheet, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(DesktopTransferFileDialogs::nameFilter());
    dialog->setDefaultSuffix(u"nuvora"_s);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    return dialog;
}

} // namespace

QString DesktopTransferFileDialogs::defaultExportName() { return u"Nuvora-账号迁移.nuvora"_s; }

QString DesktopTransferFileDialogs::nameFilter() { return u"Nuvora 加密账号 (*.nuvora)"_s; }

QString DesktopTransferFileDialogs::withTransferSuffix(const QString &path)
{
    // The dialog's default suffix only goes onto a name typed without any extension.
    static const QString suffix = u".nuvora"_s;
    return path.endsWith(suffix) ? path : path + suffix;
}

void DesktopTransferFileDialogs::chooseSaveTarget(QWidget *sheet, Done done)
{
    askForSaveTarget(sheet, defaultExportName(), std::move(done));
}

void DesktopTransferFileDialogs::askForSaveTarget(QWidget *sheet, const QString &proposed, Done done)
{
    // The dialog has no place for a message of its own: its title carries it.
    QFileDialog *dialog = makeDialog(
        sheet, u"只保存加密文件。请自行妥善保存迁移密码。"_s,
        [sheet = QPointer<QWidget>(sheet), done](const std::optional<QString> &chosen) {
            if (!chosen) {
                done(std::nullopt);
                return;
            }
            const QString target = withTransferSuffix(*chosen);
            // The dialog asked before replacing the typed name, not this one: it asks
            // again, now about the name that will be written.
            if (target != *chosen && QFileInfo::exists(target)) {
                if (sheet)
                    askForSaveTarget(sheet, target, done);
                else
                    done(std::nullopt);
                return;
            }
            done(target);
        });
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A full path opens its folder with its name typed in.
    if (QFileInfo(proposed).isAbsolute())
        dialog->setDirectory(QFileInfo(proposed).absolutePath());
    dialog->selectFile(QFileInfo(proposed).fileName());
    dialog->open();
}

void DesktopTransferFileDialogs::chooseFileToOpen(QWidget *sheet, Done done)
{
    QFileDialog *dialog = makeDialog(sheet, u"选择 Nuvora 加密账号文件，解锁后预览合并结果。"_s, std::move(done));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
}

} // namespace nuvora
