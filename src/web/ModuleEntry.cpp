// The one symbol the application resolves from this module.
#include "login/ClaudeWebModule.h"
#include "web/WebEngineClaudeSession.h"

#include <QApplication>

#include <type_traits>

extern "C" Q_DECL_EXPORT nuvora::ClaudeWebSession *nuvoraCreateClaudeWebSession()
{
    // A window needs a widgets application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return new nuvora::WebEngineClaudeSession;
}

static_assert(std::is_same_v<decltype(&nuvoraCreateClaudeWebSession), nuvora::ClaudeWebModule::Factory>);
