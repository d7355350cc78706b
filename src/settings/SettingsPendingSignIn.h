#pragma once

#include "core/Provider.h"
#include "kit/NuvoraSurfaceLayer.h"


namespace nuvora {

class ActivityIndicator;
class TextLabel;
class NuvoraButton;
class Store;

// The row shown while a sign-in runs, on a raised surface: a busy
// indicator, "请在浏览器完成 Codex 授权" (Codex signs in in the default browser) or
// "请在登录窗口完成 Claude 授权" and "取消", which ends the sign-in
// through the store. It shows itself exactly while the store's sign-in runs.
class SettingsPendingSignIn final : public NuvoraSurfaceLayer {
    Q_OBJECT
public:
    explicit SettingsPendingSignIn(Store &store, QWidget *parent = nullptr);

    TextLabel *label() const { return m_label; }
    NuvoraButton *cancelButton() const { return m_cancel; }
    // The line for a running sign-in of `provider`.
    static QString pendingText(Provider provider);

private:
    void follow();

    Store &m_store;
    ActivityIndicator *m_indicator;
    TextLabel *m_label;
    NuvoraButton *m_cancel;
};

} // namespace nuvora
