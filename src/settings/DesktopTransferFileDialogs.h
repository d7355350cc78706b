#pragma once

#include "settings/TransferFileDialogs.h"

namespace nuvora {

// The desktop's own file dialogs (through QFileDialog, which uses the portal or the
// platform theme's dialog where there is one), limited to "*.nuvora" files.
//
// A save target always ends in ".nuvora", also when another extension was typed
// ("plain.txt" is saved as "plain.txt.nuvora"), so the open dialog finds it again.
// The dialog's question before it replaces a file asked about the typed name; when
// the suffix makes it the name of a file that exists, the dialog opens again on that
// name, so nothing is replaced without its own question.
class DesktopTransferFileDialogs final : public TransferFileDialogs {
public:
    // The name proposed for an export.
    static QString defaultExportName();
    // The one name filter of both dialogs.
    static QString nameFilter();
    // `path` as a transfer file: ".nuvora" appended unless it ends so already.
    static QString withTransferSuffix(const QString &path);

    void chooseSaveTarget(QWidget *sheet, Done done) override;
    void chooseFileToOpen(QWidget *sheet, Done done) override;

private:
    static void askForSaveTarget(QWidget *sheet, const QString &proposed, Done done);
};

} // namespace nuvora
