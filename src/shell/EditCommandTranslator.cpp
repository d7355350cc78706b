#include "shell/EditCommandTranslator.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace nuvora {

namespace {

struct EditCommand {
    const char *source; // Qt's own text of the command, mnemonic included
    const char *title;  // the application's word for it, with Qt's mnemonic
};

// The Edit menu's five commands, in its order.
constexpr EditCommand editCommands[] = {
    {"&Undo", "撤销(&U)"},
    {"Cu&t", "剪切(&T)"},
    {"&Copy", "拷贝(&C)"},
    {"&Paste", "粘贴(&P)"},
    {"Select All", "全选"},
};

// Single-line fields, and the text editors and read-only text views.
constexpr const char *editContexts[] = {"QLineEdit", "QWidgetTextControl"};

} // namespace

QString EditCommandTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                         int) const
{
    if (!context || !sourceText || (disambiguation && *disambiguation))
        return {};
    const bool edit = std::any_of(std::begin(editContexts), std::end(editContexts),
                                  [context](const char *name) { return std::strcmp(context, name) == 0; });
    if (!edit)
        return {};
    for (const EditCommand &command : editCommands) {
        if (std::strcmp(sourceText, command.source) == 0)
            return QString::fromUtf8(command.title);
    }
    return {};
}

} // namespace nuvora

#include "moc_EditCommandTranslator.cpp"
