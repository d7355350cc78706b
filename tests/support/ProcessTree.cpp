/*
 * Finds living processes through their /proc stat lines. descendants() maps each parent to its
 * children in one pass, then walks that map down from the given process. waitUntilGone() repeats
 * isAlive() on a fixed list, so children started after the list was taken are not waited for.
 */
#include "support/ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

namespace nuvora::test::ProcessTree {

namespace {

// The "stat" line of a process: its state and parent follow the command name, which
// is in parentheses and may itself hold spaces and parentheses.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // Only the last parenthesis surely closes the name: "42 (a) b) S 7" gives "S" and "7", as +2
    // skips the parenthesis and the space.
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>{} : line.mid(end + 2).split(' ');
}

} // namespace

QList<qint64> descendants(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 process = entry.toLongLong(&number);
        // Skips entries such as "self" and processes that ended since the listing.
        if (!number || !isAlive(process))
            continue;
        const QList<QByteArray> fields = statFields(process);
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(process);
    }
    QList<qint64> found;
    QList<qint64> next = children.value(pid);
    while (!next.isEmpty()) {
        const qint64 process = next.takeFirst();
        found.append(process);
        next.append(children.value(process));
    }
    return found;
}

bool isAlive(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    // No fields means that the stat file could not be read, which counts as gone.
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

bool waitUntilGone(const QList<qint64> &pids, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(
        [&] { return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return isAlive(pid); }); },
        int(timeout.count()));
}

} // namespace nuvora::test::ProcessTree
