#pragma once

#include "kit/NuvoraSurfaceLayer.h"

#include <QPointer>

namespace nuvora {

class ActivityIndicator;
class KitLabel;
class NuvoraButton;
class Store;

// The row shown while a sign-in runs, on a raised surface of radius 12: a busy
// indicator, "请在登录窗口完成 <provider> 授权" and "取消", which ends the sign-in
// through the store. It shows itself exactly while the store's sign-in runs.
class SettingsPendingSignIn final : public NuvoraSurfaceLayer {
    Q_OBJECT
public:
    explicit SettingsPendingSignIn(Store *store, QWidget *parent = nullptr);

    KitLabel *label() const { return m_label; }
    NuvoraButton *cancelButton() const { return m_cancel; }

private:
    void follow();

    QPointer<Store> m_store;
    ActivityIndicator *m_indicator;
    KitLabel *m_label;
    NuvoraButton *m_cancel;
};

} // namespace nuvora
