#pragma once

#include <QString>
#include <QUrl>

namespace nuvora {

// Where the provider service sends its requests and reads the local Codex login.
// Production uses defaults(); tests point the base URLs at a loopback server and the
// home folder at a temporary one.
struct ProviderConfig {
    QUrl openaiAuthBase; // the OpenAI sign-in host: token exchange and refresh
    QUrl chatgptBase;    // the ChatGPT web host: Codex usage
    QUrl claudeBase;     // the Claude web application host
    // Key of the token claim that holds "chatgpt_account_id".
    QString authClaim;
    // Holds ".codex/auth.json", the Codex command-line tool's own login.
    QString homeFolder;

    // "https://" and the build's hosts, its auth-claim key, and the user's home folder.
    static ProviderConfig defaults();
};

} // namespace nuvora
