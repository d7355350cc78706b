#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace nuvora {

// The scrolling lists of the transfer sheet (the accounts to export, the accounts a
// merge adds): frameless over the sheet's own background, never sideways, with the
// thin overlay scroller, at a height its owner fixes. Its rows sit in a column.
class TransferListView final : public QScrollArea {
    Q_OBJECT
public:
    // `spacing` between the rows of the column.
    explicit TransferListView(int spacing, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    // Adds a row (or a divider) below the others; the list owns it.
    void addRow(QWidget *row, Qt::Alignment alignment = {});
    // Deletes every row.
    void clear();
    // The height of `rows` rows of `rowHeight` each, at most `cap`.
    void fitRows(qsizetype rows, int rowHeight, int cap);

private:
    QVBoxLayout *m_column;
};

} // namespace nuvora
