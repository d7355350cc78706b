// The one symbol the application resolves from this module.
#include "login/ClaudeWebModule.h"
#include "web/WebEngineClaudeSession.h"

#include <QApplication>
#include <QOpenGLContext>

#include <type_traits>

// Qt's global share context (exported by Qt Gui for its own modules; no public setter).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The browser engine draws through the context every widget shares. Qt makes it when
// the application is created with Qt::AA_ShareOpenGLContexts, which loads the GL
// driver into every run; the application leaves it off and it is made here, by the
// first sign-in that needs it.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

extern "C" Q_DECL_EXPORT nuvora::ClaudeWebSession *nuvoraCreateClaudeWebSession()
{
    // A window needs a widgets application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    shareOpenGLContexts();
    return new nuvora::WebEngineClaudeSession;
}

static_assert(std::is_same_v<decltype(&nuvoraCreateClaudeWebSession), nuvora::ClaudeWebModule::Factory>);
