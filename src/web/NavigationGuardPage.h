#pragma once

#include <QWebEnginePage>

namespace nuvora {

// A page that asks the sign-in's navigation policy (ClaudeLogin::allowsNavigation)
// before every navigation, in every frame.
class NavigationGuardPage final : public QWebEnginePage {
public:
    NavigationGuardPage(QWebEngineProfile *profile, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

} // namespace nuvora
