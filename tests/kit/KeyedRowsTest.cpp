// The rows of a keyed list: kept, made, moved and dropped as the list changes.
#include "kit/KeyedRows.h"

#include "KitTestSupport.h"
#include "support/CaseName.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

struct Item {
    QString key;
    int value = 0;
};

QList<Item> itemsOf(const QStringList &keys)
{
    QList<Item> items;
    for (qsizetype i = 0; i < keys.size(); ++i)
        items.append({keys[i], int(i)});
    return items;
}

// A column of rows over a stretch, as a list is laid out in a view.
class Column {
public:
    Column() : m_layout(new QVBoxLayout(&m_host)), m_rows(m_layout) { m_layout->addStretch(1); }

    // Brings the rows up to `keys`; every row carries the key it was made for.
    bool reconcile(const QStringList &keys)
    {
        m_updates.clear();
        return m_rows.reconcile(
            itemsOf(keys), &Item::key,
            [this](const Item &item) {
                auto *row = new QWidget(&m_host);
                row->setObjectName(item.key);
                ++m_made;
                return row;
            },
            [this](QWidget *row, const Item &item, int place) {
                EXPECT_EQ(row->objectName(), item.key);
                m_updates.append({item.key, place});
            });
    }

    KeyedRows<QWidget, QString> &rows() { return m_rows; }
    QVBoxLayout *layout() const { return m_layout; }
    int made() const { return m_made; }
    const QList<std::pair<QString, int>> &updates() const { return m_updates; }

private:
    QWidget m_host;
    QVBoxLayout *m_layout;
    KeyedRows<QWidget, QString> m_rows;
    int m_made = 0;
    QList<std::pair<QString, int>> m_updates;
};

struct ReconcileCase {
    std::string name;
    QStringList before;
    QStringList after;
    QStringList order; // the rows' keys afterwards, top to bottom
    int made;          // rows made for the second list
    bool changed;
};

class KeyedRowsReconcile : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(KeyedRowsReconcile, KeepsMakesMovesAndDrops)
{
    const ReconcileCase &c = GetParam();
    Column column;
    column.reconcile(c.before);
    QHash<QString, QPointer<QWidget>> earlier;
    for (QWidget *row : column.rows().rows())
        earlier.insert(row->objectName(), row);
    const int madeBefore = column.made();

    EXPECT_EQ(column.reconcile(c.after), c.changed);
    EXPECT_EQ(column.made() - madeBefore, c.made);
    EXPECT_EQ(column.rows().keys(), c.order);

    // Each listed row was handed its item and its place, once.
    QList<std::pair<QString, int>> expectedUpdates;
    for (qsizetype place = 0; place < c.order.size(); ++place)
        expectedUpdates.append({c.order[place], int(place)});
    EXPECT_EQ(column.updates(), expectedUpdates);

    // The rows stand first in the column, in list order, shown; the stretch stays last.
    const QList<QWidget *> rows = column.rows().rows();
    ASSERT_EQ(column.layout()->count(), rows.size() + 1);
    for (qsizetype place = 0; place < rows.size(); ++place) {
        EXPECT_EQ(column.layout()->itemAt(int(place))->widget(), rows[place]);
        EXPECT_EQ(rows[place]->objectName(), c.order[place]);
        EXPECT_FALSE(rows[place]->isHidden());
        EXPECT_EQ(column.rows().row(c.order[place]), rows[place]);
        // A key that stayed kept its very row.
        if (earlier.contains(c.order[place])) {
            EXPECT_EQ(earlier.value(c.order[place]), rows[place]);
        }
    }
    EXPECT_NE(column.layout()->itemAt(column.layout()->count() - 1)->spacerItem(), nullptr);

    // The rows of keys that left are hidden at once and deleted later.
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        if (c.order.contains(it.key()))
            continue;
        ASSERT_FALSE(it.value().isNull()) << it.key().toStdString();
        EXPECT_TRUE(it.value()->isHidden());
        EXPECT_EQ(column.rows().row(it.key()), nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        EXPECT_EQ(it.value().isNull(), !c.order.contains(it.key())) << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyedRowsReconcile,
    ::testing::Values(ReconcileCase{"FromNone", {}, {"a", "b"}, {"a", "b"}, 2, true},
                      ReconcileCase{"Unchanged", {"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, 0, false},
                      ReconcileCase{"Reordered", {"a", "b", "c"}, {"c", "a", "b"}, {"c", "a", "b"}, 0, true},
                      ReconcileCase{"AddedBetween", {"a", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, 1, true},
                      ReconcileCase{"RemovedBetween", {"a", "b", "c"}, {"a", "c"}, {"a", "c"}, 0, true},
                      ReconcileCase{"Emptied", {"a", "b"}, {}, {}, 0, true},
                      ReconcileCase{"AllAtOnce", {"a", "b", "c"}, {"d", "c", "a"}, {"d", "c", "a"}, 1, true},
                      // A key listed twice keeps its first place and one row.
                      ReconcileCase{"ListedTwice", {}, {"a", "b", "a"}, {"a", "b"}, 2, true},
                      ReconcileCase{"MovedByADuplicate", {"a", "b"}, {"b", "a", "b"}, {"b", "a"}, 0, true}),
    test::CaseName{});

TEST(KeyedRows, AFocusedRowKeepsItsFocusWhenMoved)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    KeyedRows<QWidget, QString> rows(layout);
    const auto make = [&window](const Item &) {
        auto *row = new QWidget(&window);
        row->setFocusPolicy(Qt::StrongFocus);
        return row;
    };
    const auto update = [](QWidget *, const Item &, int) {};
    rows.reconcile(itemsOf({"a", "b"}), &Item::key, make, update);
    ASSERT_TRUE(test::activate(&window));
    QWidget *b = rows.row(u"b"_s);
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());

    rows.reconcile(itemsOf({"b", "c", "a"}), &Item::key, make, update);
    EXPECT_EQ(rows.row(u"b"_s), b);
    EXPECT_EQ(layout->indexOf(b), 0);
    EXPECT_TRUE(b->hasFocus());
}

} // namespace
} // namespace nuvora
