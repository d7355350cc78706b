#pragma once

#include "settings/TransferFileDialogs.h"

namespace nuvora {

// The desktop's own file dialogs (through QFileDialog, which uses the portal or the
// platform theme's dialog where there is one), limited to "*.nuvora" files.
class DesktopTransferFileDialogs final : public TransferFileDialogs {
public:
    // The name proposed for an export.
    static QString defaultExportName();
    // The one name filter of both dialogs.
    static QString nameFilter();

    void chooseSaveTarget(QWidget *sheet, Done done) override;
    void chooseFileToOpen(QWidget *sheet, Done done) override;
};

} // namespace nuvora
