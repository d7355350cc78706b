/*
 * Decides each navigation request by its URL alone; navigation type and frame make no difference
 * to the answer.
 */
#include "web/NavigationGuardPage.h"

#include "login/ClaudeLogin.h"

namespace nuvora {

NavigationGuardPage::NavigationGuardPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool NavigationGuardPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    return ClaudeLogin::allowsNavigation(url);
}

} // namespace nuvora
