#pragma once

#include "login/ClaudeWebSession.h"

#include <QWebEnginePage>

namespace nuvora {

// A page that asks the sign-in's navigation policy before every navigation, in every
// frame; with no policy set nothing is allowed.
class NavigationGuardPage final : public QWebEnginePage {
public:
    NavigationGuardPage(QWebEngineProfile *profile, QObject *parent);

    void setPolicy(ClaudeWebSession::NavigationPolicy policy) { m_policy = policy; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    ClaudeWebSession::NavigationPolicy m_policy = nullptr;
};

} // namespace nuvora
