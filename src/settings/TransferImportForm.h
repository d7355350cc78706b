#pragma once

#include "core/TransferMergePlan.h"
#include "core/TransferPayload.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace nuvora {

class TextLabel;
class NuvoraButton;
class PasswordEntry;
class Store;
class TransferListView;
class TransferMetric;

// The merge side of the transfer sheet, in one of two layouts:
// - locked: the button that chooses the transfer file with the file's name beside
//   it, the password field, and notes;
// - preview, once a payload is unlocked and can be planned against the store's
//   accounts now: three figures (entries in the file, additions, duplicates
//   skipped), the additions as rows, and notes.
// A payload that cannot be planned shows the locked layout; the form says nothing
// of it. The sheet keeps the state and hands it in.
class TransferImportForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int additionHeight = 76;
    static constexpr int additionsCap = 170;

    explicit TransferImportForm(Store &store, QWidget *parent = nullptr);
    ~TransferImportForm() override;

    // Shows the file name (".nuvora 加密文件" while it is empty) and, when there is
    // one, the preview of `unlocked` planned against the store's accounts now.
    void showState(const QString &filename, const std::optional<TransferPayload> &unlocked);

    bool showsPreview() const;
    // The plan the preview shows; none in the locked layout.
    const std::optional<TransferMergePlan> &plan() const { return m_plan; }

    PasswordEntry *passwordEntry() const { return m_password; }

    // For tests and pictures.
    NuvoraButton *chooseFileButton() const { return m_chooseFile; }
    TextLabel *filenameLabel() const { return m_filename; }
    QList<TransferMetric *> metrics() const { return m_metrics; }
    TransferListView *additionsList() const { return m_additions; }
    TextLabel *allExistNote() const { return m_allExist; }
    TextLabel *needsLoginNote() const { return m_needsLogin; }

Q_SIGNALS:
    void chooseFileRequested();

private:
    QWidget *makeLocked();
    QWidget *makePreview();
    void showPlan(const TransferMergePlan &plan, qsizetype entries);

    Store &m_store;
    std::optional<TransferMergePlan> m_plan;
    QWidget *m_locked = nullptr;
    QWidget *m_preview = nullptr;
    NuvoraButton *m_chooseFile = nullptr;
    TextLabel *m_filename = nullptr;
    PasswordEntry *m_password = nullptr;
    QList<TransferMetric *> m_metrics;
    TransferListView *m_additions = nullptr;
    TextLabel *m_allExist = nullptr;
    TextLabel *m_needsLogin = nullptr;
};

} // namespace nuvora
