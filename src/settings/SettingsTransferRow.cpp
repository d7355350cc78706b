/*
 * Offers the export and merge buttons and enables them from the store's state. A click emits
 * requested() with the mode and changes nothing in the store. follow() works out both buttons
 * again after each connected store signal, using static rules that can also be asked without a
 * row.
 */
#include "settings/SettingsTransferRow.h"

#include "kit/NuvoraButton.h"
#include "kit/SymbolIcon.h"
#include "kit/TextLabel.h"
#include "store/Store.h"

#include <QHBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal buttonTextSize = 12;
constexpr qreal noteSize = 11;
constexpr int spacing = 10;

NuvoraButton *transferButton(const QString &text, Symbol symbol)
{
    auto *button = new NuvoraButton(text);
    // The symbol beside the button's text, at the text's size.
    const qreal side = SymbolIcon::side(buttonTextSize);
    // The symbol is captured by value, since the callback is used for painting long after this
    // function has returned.
    button->setGlyph([symbol](QPainter &painter, const QRectF &box,
                              const QColor &color) { SymbolIcon::paint(painter, symbol, box, color); },
                     {side, side});
    return button;
}

} // namespace

SettingsTransferRow::SettingsTransferRow(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_export(transferButton(u"加密导出"_s, Symbol::squareAndArrowUp)),
      m_merge(transferButton(u"合并导入"_s, Symbol::squareAndArrowDown))
{
    auto *note = new TextLabel(u"只追加 · 重复跳过"_s, noteSize);
    note->setForeground(ForegroundStyle::secondary);
    note->setWordWrap(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_export);
    row->addWidget(m_merge);
    // The stretch keeps the buttons together on the left and pushes the note to the right end.
    row->addStretch(1);
    row->addWidget(note, 0, Qt::AlignVCenter);

    connect(m_export, &QAbstractButton::clicked, this, [this] { Q_EMIT requested(TransferMode::export_); });
    connect(m_merge, &QAbstractButton::clicked, this, [this] { Q_EMIT requested(TransferMode::merge); });
    // The accounts signal matters for export: removing the last account must disable that button
    // even when nothing else in the store changes.
    for (auto signal : {&Store::accountsChanged, &Store::refreshingChanged, &Store::loginProviderChanged,
                        &Store::storageErrorChanged, &Store::transferInProgressChanged})
        connect(&store, signal, this, &SettingsTransferRow::follow);
    follow();
}

// A demo store passes even when canTransfer() is false.
bool SettingsTransferRow::mergeEnabledFor(const Store &store) { return store.canTransfer() || store.demo(); }

// Builds on the merge rule, so export is never enabled while merge is disabled. With no accounts
// in a store that can transfer, merge is enabled and export is not.
bool SettingsTransferRow::exportEnabledFor(const Store &store)
{
    return mergeEnabledFor(store) && !store.accounts().isEmpty();
}

void SettingsTransferRow::follow()
{
    m_export->setEnabled(exportEnabledFor(m_store));
    m_merge->setEnabled(mergeEnabledFor(m_store));
}

} // namespace nuvora

#include "moc_SettingsTransferRow.cpp"
