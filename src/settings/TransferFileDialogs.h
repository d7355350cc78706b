#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nuvora {

// Where the transfer sheet asks the user for a file: the place to save an export and
// the transfer file to merge. Both questions are asked without blocking (the dialog
// is window-modal on `sheet`) and `done` runs exactly once, later, with the chosen
// path or none when the user cancelled. A save target ends in ".nuvora", and the user
// was asked before a file of that very name would be replaced.
class TransferFileDialogs {
public:
    using Done = std::function<void(const std::optional<QString> &path)>;

    virtual ~TransferFileDialogs() = default;

    virtual void chooseSaveTarget(QWidget *sheet, Done done) = 0;
    virtual void chooseFileToOpen(QWidget *sheet, Done done) = 0;
};

} // namespace nuvora
