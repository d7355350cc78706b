#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

namespace nuvora {

// The rows of a keyed list in a column, one row per key. Brought up to a new list, a
// row is kept for as long as its key stays listed and moved with the list, never made
// again, so focus, a caret or a running animation stays with it; a new key gets a new
// row and the row of a key that left goes. The rows take the column's first places,
// in the list's order; a key listed twice keeps its first place only.
template <typename Row, typename Key>
class KeyedRows {
public:
    explicit KeyedRows(QBoxLayout *column) : m_column(column) {}
    KeyedRows(const KeyedRows &) = delete;
    KeyedRows &operator=(const KeyedRows &) = delete;

    // `keyOf(item)` (a function or a data member) names an item's row, `make(item)`
    // makes the row of a new key, and `update(row, item, place)` hands every listed
    // row, a new one too, its item and its place before the row is moved there.
    // Returns whether the rows or their order changed.
    template <typename Item, typename KeyOf, typename Make, typename Update>
    bool reconcile(const QList<Item> &items, KeyOf keyOf, Make make, Update update)
    {
        const QList<Key> before = m_order;
        QHash<Key, Row *> kept;
        m_order.clear();
        for (const Item &item : items) {
            const Key key = std::invoke(keyOf, item);
            if (kept.contains(key))
                continue;
            Row *row = m_rows.take(key);
            if (!row)
                row = make(item);
            kept.insert(key, row);
            const int place = int(m_order.size());
            update(row, item, place);
            if (m_column->indexOf(row) != place) {
                m_column->removeWidget(row);
                m_column->insertWidget(place, row);
            }
            row->show();
            m_order.append(key);
        }
        // Later, not now: this may run inside a click on the very row that goes.
        for (Row *gone : std::as_const(m_rows)) {
            gone->hide();
            m_column->removeWidget(gone);
            gone->deleteLater();
        }
        m_rows = std::move(kept);
        return m_order != before;
    }

    Row *row(const Key &key) const { return m_rows.value(key); }
    // The rows in list order.
    QList<Row *> rows() const
    {
        QList<Row *> ordered;
        ordered.reserve(m_order.size());
        for (const Key &key : m_order)
            ordered.append(m_rows.value(key));
        return ordered;
    }
    const QList<Key> &keys() const { return m_order; }

private:
    QBoxLayout *m_column;
    QHash<Key, Row *> m_rows;
    QList<Key> m_order;
};

} // namespace nuvora
