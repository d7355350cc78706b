#include "web/NavigationGuardPage.h"

namespace nuvora {

NavigationGuardPage::NavigationGuardPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool NavigationGuardPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    return m_policy && m_policy(url);
}

} // namespace nuvora
