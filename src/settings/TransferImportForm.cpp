/*
 * Switches between two pages: the file and password fields, and the preview of a merge.
 * showState() drops the old plan, computes a new one when a payload is given, fills the preview
 * from it and shows the page that fits, so the preview is up exactly when m_plan has a value. The
 * form only reads the store and connects to none of its signals; the plan reflects the accounts as
 * they were at the last showState() call.
 */
#include "settings/TransferImportForm.h"

#include "core/TransferMerger.h"
#include "kit/AppFont.h"
#include "kit/NuvoraButton.h"
#include "kit/TextLabel.h"
#include "services/Clock.h"
#include "settings/PasswordEntry.h"
#include "settings/TransferAdditionRow.h"
#include "settings/TransferListView.h"
#include "settings/TransferMetric.h"
#include "settings/TransferNote.h"
#include "store/Store.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int formSpacing = 14;
constexpr int fileSpacing = 8;
constexpr qreal filenameSize = 11;
constexpr int figureSpacing = 10;
constexpr qreal previewTitleSize = 14;
constexpr int additionSpacing = 8;

QVBoxLayout *formColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(formSpacing);
    return column;
}

} // namespace

TransferImportForm::TransferImportForm(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_locked = makeLocked();
    m_preview = makePreview();
    stack->addWidget(m_locked);
    stack->addWidget(m_preview);
    // Has to follow the building of both pages, as it writes to widgets of each.
    showState({}, std::nullopt);
}

TransferImportForm::~TransferImportForm() = default;

QWidget *TransferImportForm::makeLocked()
{
    auto *page = new QWidget(this);
    QVBoxLayout *column = formColumn(page);

    auto *file = new QHBoxLayout;
    file->setContentsMargins(0, 0, 0, 0);
    file->setSpacing(fileSpacing);
    m_chooseFile = new NuvoraButton(u"选择迁移文件…"_s, false);
    connect(m_chooseFile, &QAbstractButton::clicked, this, &TransferImportForm::chooseFileRequested);
    file->addWidget(m_chooseFile, 0, Qt::AlignVCenter);
    m_filename = new TextLabel({}, filenameSize, AppFont::regular);
    m_filename->setForeground(ForegroundStyle::secondary);
    m_filename->setWordWrap(false);
    m_filename->setElideMode(Qt::ElideMiddle);
    // With its width hint ignored, a long file name is shortened in the middle and does not widen
    // the form.
    m_filename->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    file->addWidget(m_filename, 1, Qt::AlignVCenter);
    column->addLayout(file);

    m_password = new PasswordEntry(u"迁移密码"_s, u"输入导出时设置的密码"_s, TransferIconKind::lock);
    column->addWidget(m_password);
    column->addWidget(TransferNote::info(u"解锁只预览，不写入。点击“合并导入”后才会添加新账号，原有账号不会删除或覆盖。"_s));
    column->addWidget(TransferNote::sessionNote());
    return page;
}

QWidget *TransferImportForm::makePreview()
{
    auto *page = new QWidget(this);
    QVBoxLayout *column = formColumn(page);

    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(figureSpacing);
    // The order matters: showPlan() fills these three by index, so a title moved here needs its
    // value moved there.
    for (const QString &title : {u"文件账号"_s, u"新增"_s, u"重复跳过"_s}) {
        auto *metric = new TransferMetric(title, 0, page);
        m_metrics.append(metric);
        figures->addWidget(metric, 1);
    }
    column->addLayout(figures);

    column->addWidget(new TextLabel(u"合并预览"_s, previewTitleSize, AppFont::semibold));
    column->addWidget(TransferNote::info(u"重复账号只跳过，不替换凭据或备注；文件中的新账号追加到现有列表末尾。"_s));
    m_additions = new TransferListView(additionSpacing);
    column->addWidget(m_additions);
    m_allExist = TransferNote::info(u"这些账号都已存在。确认后不会写入或修改任何账号。"_s);
    column->addWidget(m_allExist);
    // The text carries a count, so showPlan() writes it anew for each plan.
    m_needsLogin = TransferNote::info({});
    column->addWidget(m_needsLogin);
    column->addWidget(TransferNote::sessionNote());
    return page;
}

void TransferImportForm::showState(const QString &filename, const std::optional<TransferPayload> &unlocked)
{
    m_filename->setText(filename.isEmpty() ? u".nuvora 加密文件"_s : filename);
    // Cleared first, so that a throw from plan() leaves no value and the code below falls back to
    // the locked page, even when a preview was up before.
    m_plan.reset();
    if (unlocked) {
        try {
            m_plan = TransferMerger::plan(m_store.accounts(), *unlocked, SystemClock().now());
        } catch (...) {
            // Not reported: the locked layout is shown instead.
        }
    }
    // m_plan has a value only when unlocked had one, which is what allows reading the entries
    // through unlocked here.
    if (m_plan)
        showPlan(*m_plan, unlocked->entries.size());
    else
        m_additions->clear();
    // Both lines test m_plan, so one page is shown and the other hidden, and the hidden one takes
    // no room in the stack.
    m_locked->setVisible(!m_plan);
    m_preview->setVisible(m_plan.has_value());
}

bool TransferImportForm::showsPreview() const { return m_plan.has_value(); }

void TransferImportForm::showPlan(const TransferMergePlan &plan, qsizetype entries)
{
    m_metrics[0]->setValue(entries);
    m_metrics[1]->setValue(plan.additions().size());
    m_metrics[2]->setValue(plan.skipped());

    // showPlan() can run again with another payload; without this its rows would join the old
    // ones.
    m_additions->clear();
    for (const TransferEntry &addition : plan.additions()) {
        const Account &account = addition.account;
        m_additions->addRow(new TransferAdditionRow(account, m_store.displayName(account)));
    }
    // No additions: the list stays in the column, 0 high.
    m_additions->fitRows(plan.additions().size(), additionHeight, additionsCap);

    // Explains the empty list when the plan adds nothing.
    m_allExist->setVisible(plan.additions().isEmpty());
    const qint64 needsLogin = plan.needsLogin();
    m_needsLogin->setText(QString::number(needsLogin) + u" 个新增账号的会话不可用，将保留资料并标记重新登录。"_s);
    // The text is written even for 0, but the note is then hidden; with 2 it begins "2 个新增账号".
    m_needsLogin->setVisible(needsLogin >= 1);
}

} // namespace nuvora

#include "moc_TransferImportForm.cpp"
