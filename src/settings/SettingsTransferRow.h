#pragma once

#include "settings/TransferMode.h"

#include <QWidget>

namespace nuvora {

class NuvoraButton;
class Store;

// The transfer row of the accounts page: "加密导出" and "合并导入" beside the note
// "只追加 · 重复跳过". A press asks for the transfer sheet in that mode (requested());
// the settings window decides whether it opens and sets the store's transfer flag.
// Export needs an account to export; both need a store that may transfer now, or
// the demo store, whose sheet only shows itself.
class SettingsTransferRow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTransferRow(Store &store, QWidget *parent = nullptr);

    static bool exportEnabledFor(const Store &store);
    static bool mergeEnabledFor(const Store &store);

    NuvoraButton *exportButton() const { return m_export; }
    NuvoraButton *mergeButton() const { return m_merge; }

Q_SIGNALS:
    void requested(TransferMode mode);

private:
    void follow();

    Store &m_store;
    NuvoraButton *m_export;
    NuvoraButton *m_merge;
};

} // namespace nuvora
