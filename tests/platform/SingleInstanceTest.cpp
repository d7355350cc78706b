/*
 * Tests how launches that share one folder agree on which of them runs: the first takes a lock
 * file and listens on a local socket, and a later one connects, asks it to reopen and stops.
 * claim() drives a claim to its end and gives the outcome to compare. The other side is played by
 * a second instance, a bare QLockFile or QLocalServer, a raw socket or a HelperProcess child. All
 * sides in this process share one thread, so they make progress only while its event loop runs.
 * The last tests change environment variables and check which folder the lock is given.
 */
#include "HelperProcess.h"
#include "platform/SingleInstance.h"
#include "support/AsyncResult.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

namespace {

// Runs the claim until it ends and fails the test if it ended in an error. Without a value the
// result is `unguarded`, so callers that expect another outcome fail on their comparison as well.
Claim claim(SingleInstance &instance)
{
    AsyncResult<Claim> result = runTask(instance.claim());
    EXPECT_FALSE(result.error);
    return result.value.value_or(Claim::unguarded);
}

// Whether `path` is a socket that only its owner may use.
bool isOwnerOnlySocket(const QString &path)
{
    struct stat st {};
    // lstat does not follow a link, so a link to a socket fails the type check. The mode has to be
    // 0700 exactly: 0755 fails, and so does 0600.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
        && (st.st_mode & 0777) == 0700 && st.st_uid == ::geteuid();
}

// Looks at the name itself, so a dangling link counts as present, which QFile::exists would deny.
bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

using SingleInstanceTest = TempDirTest;

TEST_F(SingleInstanceTest, ASecondInstanceAsksTheFirstToReopenAndTheNextOneAfterItsEndRuns)
{
    {
        SingleInstance first(path());
        // Attached before another launch can ask, so that no request goes uncounted.
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(claim(first), Claim::primary);
        EXPECT_TRUE(QFile::exists(first.lockPath()));
        EXPECT_TRUE(isOwnerOnlySocket(first.socketPath()));

        {
            SingleInstance second(path());
            EXPECT_EQ(claim(second), Claim::reopened);
        }
        // The event loop that claim() ran for the second instance served the first one too, so the
        // count needs no further wait.
        EXPECT_EQ(reopened.count(), 1);
        // The second one left the first one's lock and socket alone.
        EXPECT_TRUE(QFile::exists(first.lockPath()));
        EXPECT_TRUE(isOwnerOnlySocket(first.socketPath()));
    }
    // Sockets are listed only with QDir::System and dot files only with QDir::Hidden; without
    // these a leftover would go unseen.
    EXPECT_EQ(QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());

    SingleInstance next(path());
    EXPECT_EQ(claim(next), Claim::primary);
}

TEST_F(SingleInstanceTest, WithoutAnAnsweringOwnerALaterLaunchDoesNotRunAsWell)
{
    // A live owner of the lock that does not listen (hung, or not this program).
    QLockFile held(SingleInstance(path()).lockPath());
    // The holder is this running process, so the lock does not pass for one that a crash left
    // behind.
    ASSERT_TRUE(held.tryLock(0));
    {
        // Nobody listens, so the claim has to wait out its patience; 300 ms keeps that short.
        SingleInstance later(path(), 300ms);
        EXPECT_EQ(claim(later), Claim::noAnswer);
    }

    // One that listens but does not acknowledge.
    QLocalServer other;
    ASSERT_TRUE(other.listen(SingleInstance(path()).socketPath()));
    // Replies as soon as a connection arrives, without reading the request, and with something
    // other than "ok\n".
    QObject::connect(&other, &QLocalServer::newConnection, [&other] {
        QLocalSocket *peer = other.nextPendingConnection();
        peer->write("no\n");
        peer->disconnectFromServer();
    });
    SingleInstance later(path(), 10s);
    EXPECT_EQ(claim(later), Claim::noAnswer);
    EXPECT_TRUE(held.isLocked());
}

TEST_F(SingleInstanceTest, ALaunchWhileTheOwnerIsStartingOrEndingWaitsForIt)
{
    // Instances that never claim are enough to learn the paths; the owners below are plain Qt
    // objects.
    const QString lock = SingleInstance(path()).lockPath();
    const QString socket = SingleInstance(path()).socketPath();
    {
        // The owner holds the lock but listens only a moment later.
        QLockFile held(lock);
        ASSERT_TRUE(held.tryLock(0));
        QLocalServer starting;
        QObject::connect(&starting, &QLocalServer::newConnection, [&starting] {
            QLocalSocket *peer = starting.nextPendingConnection();
            // Acknowledges as a real owner does, with "ok\n" and the end of the connection, so the
            // waiting launch counts as reopened.
            QObject::connect(peer, &QLocalSocket::readyRead, [peer] {
                if (peer->readAll() == "reopen\n") {
                    peer->write("ok\n");
                    peer->disconnectFromServer();
                }
            });
        });
        // Fires only once claim() below runs the event loop, so the socket appears in the middle
        // of the wait. A launch that gave up at its first failed connection would end with
        // noAnswer.
        QTimer::singleShot(100, [&] { starting.listen(socket); });
        SingleInstance later(path(), 30s);
        EXPECT_EQ(claim(later), Claim::reopened);
    }
    {
        // The owner is ending: its socket is gone, its lock not yet.
        QLockFile ending(lock);
        ASSERT_TRUE(ending.tryLock(0));
        // The lock comes free during the wait, and nothing ever listens. The claim must therefore
        // try the lock again and not just the socket, or it would end with noAnswer after 30 s.
        QTimer::singleShot(100, [&] { ending.unlock(); });
        SingleInstance later(path(), 30s);
        EXPECT_EQ(claim(later), Claim::primary);
    }
}

TEST_F(SingleInstanceTest, WithoutAPlaceForTheLockItRunsUnguarded)
{
    // An empty folder name is also what runtimeFolder() gives when it finds no usable folder. The
    // launch then runs without protection instead of being refused.
    SingleInstance noFolder(QString{});
    EXPECT_EQ(claim(noFolder), Claim::unguarded);
    SingleInstance missingFolder(path(u"missing"_s));
    EXPECT_EQ(claim(missingFolder), Claim::unguarded);
}

// What a peer sends on one connection, in pieces written one after another.
struct Exchange {
    const char *name;
    // The event loop runs between the pieces, so the instance can see a request in parts. An empty
    // list sends nothing.
    QList<QByteArray> pieces;
    // Everything that comes back until the connection ends.
    QByteArray answer;
    int reopens;
};

// googletest finds this by the namespace of its argument, so it has to stay beside the type;
// without it a failure shows the raw bytes of the struct.
void PrintTo(const Exchange &c, std::ostream *os) { *os << c.name; }

// Takes WithParamInterface because TempDirTest already is a test fixture; TestWithParam would
// bring in a second ::testing::Test base.
class Requests : public TempDirTest, public ::testing::WithParamInterface<Exchange> {};

TEST_P(Requests, OnlyTheOneLineIsAnsweredAndActedOn)
{
    const Exchange &c = GetParam();
    // A peer that never completes its line is dropped only when this patience is up, so a long one
    // would make those cases slow.
    SingleInstance instance(path(), 200ms);
    QSignalSpy reopened(&instance, &SingleInstance::reopenRequested);
    ASSERT_EQ(claim(instance), Claim::primary);

    QLocalSocket peer;
    peer.connectToServer(instance.socketPath());
    ASSERT_TRUE(peer.waitForConnected(5000));
    QByteArray answer;
    QObject::connect(&peer, &QLocalSocket::readyRead, [&] { answer += peer.readAll(); });
    for (const QByteArray &piece : c.pieces) {
        peer.write(piece);
        // Flushing and then running the event loop lets the instance read this piece before the
        // next is written; otherwise the pieces could merge into a single read.
        peer.flush();
        QTest::qWait(0);
    }
    // The instance ends every connection itself: at once, or when its patience is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 30'000));
    // Picks up anything still buffered when the connection closed.
    answer += peer.readAll();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(reopened.count(), c.reopens);

    // Whatever came before, the instance still answers a later launch.
    SingleInstance later(path());
    EXPECT_EQ(claim(later), Claim::reopened);
    // Counts on from the exchange above: "Twice" goes from 0 to 1, "Request" from 1 to 2.
    EXPECT_EQ(reopened.count(), c.reopens + 1);
}

// The bytes of a connection must add up to exactly "reopen\n", however they are split: "reo",
// "pen" and "\n" do. "reopen\nreopen\n" begins with the request but goes on, so it gets neither an
// answer nor a reopen. The oversized case sends 1 << 20 = 1,048,576 bytes without a line end.
INSTANTIATE_TEST_SUITE_P(Peers, Requests, ::testing::Values(
    Exchange{"Request", {"reopen\n"}, "ok\n", 1},
    Exchange{"RequestInPieces", {"reo", "pen", "\n"}, "ok\n", 1},
    Exchange{"Silent", {}, "", 0},
    Exchange{"Unfinished", {"reopen"}, "", 0},
    Exchange{"OtherCase", {"REOPEN\n"}, "", 0},
    Exchange{"CarriageReturn", {"reopen\r\n"}, "", 0},
    Exchange{"OtherWord", {"quit\n"}, "", 0},
    Exchange{"Twice", {"reopen\nreopen\n"}, "", 0},
    Exchange{"Oversized", {QByteArray(1 << 20, 'r')}, "", 0}),
    CaseName{});

// Reopening can be slow (the settings window is built on a busy machine); the
// launch that asked has its answer before that work starts, not after it.
TEST_F(SingleInstanceTest, TheAnswerLeavesBeforeTheReopenIsActedOn)
{
    SingleInstance instance(path());
    ASSERT_EQ(claim(instance), Claim::primary);
    QLocalSocket peer;
    peer.connectToServer(instance.socketPath());
    ASSERT_TRUE(peer.waitForConnected(5000));
    bool reopened = false;
    QByteArray answerMeanwhile;
    // Called directly from the instance's emit, on the thread the instance lives on. Until this
    // returns, the instance can send nothing more.
    QObject::connect(&instance, &SingleInstance::reopenRequested, [&] {
        reopened = true;
        // Succeeds only if the answer had already gone out to the socket. One that was merely
        // queued would let the 2 s pass and leave answerMeanwhile empty.
        if (peer.waitForReadyRead(2000))
            answerMeanwhile = peer.readAll();
    });
    peer.write(SingleInstance::request.data(), SingleInstance::request.size());
    peer.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reopened; }, 10'000));
    EXPECT_EQ(answerMeanwhile, SingleInstance::acknowledgement.toByteArray());
}

TEST_F(SingleInstanceTest, ASecondLaunchHandsOverToTheRunningOneAndEndsWithStatusZero)
{
    SingleInstance running(path());
    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);
    ASSERT_EQ(claim(running), Claim::primary);

    // A real process claiming the same folder. `running` can answer it only while this thread's
    // event loop runs, so the wait for its exit has to keep that going.
    HelperProcess launch({u"instance"_s, path()});
    // The helper ends with 0 only after "reopened"; noAnswer and unguarded give 3, and as primary
    // it would keep running.
    EXPECT_EQ(launch.waitForExit(), 0);
    // It never got as far as running the application.
    EXPECT_EQ(launch.lines(), QList<QByteArray>{"reopened"});
    EXPECT_EQ(reopened.count(), 1);
}

TEST_F(SingleInstanceTest, TheLockOfACrashedInstanceIsTakenOver)
{
    HelperProcess crashed({u"instance"_s, path()});
    // Without this wait the launch below could take the lock first.
    ASSERT_TRUE(crashed.waitForLine("primary"));
    {
        SingleInstance later(path());
        EXPECT_EQ(claim(later), Claim::reopened);
        EXPECT_TRUE(crashed.waitForLine("reopen"));
    }
    const QString lock = SingleInstance(path()).lockPath();
    const QString socket = SingleInstance(path()).socketPath();
    // SIGKILL cannot be caught, so no destructor runs in the helper and its lock and socket stay
    // behind.
    crashed.send(SIGKILL);
    EXPECT_EQ(crashed.waitForExit(), -1);
    // Without both leftovers the claim below would be an ordinary first one and show nothing about
    // taking over.
    ASSERT_TRUE(exists(lock));
    ASSERT_TRUE(exists(socket));

    SingleInstance next(path());
    QSignalSpy reopened(&next, &SingleInstance::reopenRequested);
    // The leftover socket file has to go as well as the lock, since binding to a name that exists
    // fails.
    ASSERT_EQ(claim(next), Claim::primary);
    EXPECT_TRUE(isOwnerOnlySocket(socket));
    HelperProcess launch({u"instance"_s, path()});
    EXPECT_EQ(launch.waitForExit(), 0);
    EXPECT_EQ(reopened.count(), 1);
}

TEST_F(SingleInstanceTest, AnInstanceEndedBySigtermQuitsNormallyAndLeavesNothingBehind)
{
    HelperProcess running({u"instance"_s, path()});
    ASSERT_TRUE(running.waitForLine("primary"));
    running.send(SIGTERM);
    EXPECT_EQ(running.waitForExit(), 0);
    // "persisted" is said on aboutToQuit, so it shows that the event loop was left normally; the
    // default action of SIGTERM would end the process without it.
    EXPECT_EQ(running.lines(), (QList<QByteArray>{"primary", "persisted"}));
    // The helper's instance is a local of its main(), so it is destroyed after exec() returns, and
    // that has to clear the folder.
    EXPECT_EQ(QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());

    SingleInstance next(path());
    EXPECT_EQ(claim(next), Claim::primary);
}

// --- the folder of the lock -----------------------------------------------------------

// Sets or unsets an environment variable for one scope.
class ScopedEnvironment {
public:
    // No value means unset. The old state is read in the initialisers, before the body changes it,
    // and m_wasSet is kept because an empty saved value can mean either unset or set to nothing.
    ScopedEnvironment(const char *name, const std::optional<QString> &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Not copied, so the name must outlive the object; a string literal does.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_saved;
};

// Of the things that can stand in the way, only `openFolder`, the user's own folder with mode
// 0755, is put right and used. The others lead to no folder at all.
enum class Prepared { nothing, openFolder, link, file, othersFolder };

struct FolderCase {
    const char *name;
    const char *runtime; // XDG_RUNTIME_DIR below the test folder ("/" alone: an absolute path there); null: unset
    Prepared fallback;   // what stands at the fallback folder's place beforehand
    const char *expected; // below the test folder; "" for none, "fallback" for the fallback folder
};

void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.name; }

class RuntimeFolders : public TempDirTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RuntimeFolders, AreTheSessionsOrAFolderOfTheUsersOwn)
{
    const FolderCase &c = GetParam();
    ASSERT_TRUE(QDir().mkpath(path(u"run"_s)));
    ASSERT_TRUE(QDir().mkpath(path(u"tmp"_s)));
    const QString fallback = path(u"tmp/nuvora-"_s) + QString::number(::geteuid());
    switch (c.fallback) {
    case Prepared::nothing:
        break;
    case Prepared::openFolder:
        ASSERT_EQ(::mkdir(QFile::encodeName(fallback).constData(), 0755), 0);
        // The umask cuts the mode given to mkdir: under 077 the folder would come out as 0700 and
        // not be too open.
        ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
        break;
    case Prepared::link:
        // The link leads to a real folder of the same user, so only its being a link can be the
        // reason for refusing it.
        ASSERT_TRUE(QFile::link(path(u"run"_s), fallback));
        break;
    case Prepared::file:
        writeAll(fallback, "x");
        break;
    case Prepared::othersFolder:
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give a folder to another user";
        ASSERT_EQ(::mkdir(QFile::encodeName(fallback).constData(), 0700), 0);
        // The mode is already right, which leaves the owner as the only thing wrong.
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        break;
    }

    std::optional<QString> runtime;
    // "/run" becomes the test folder's path followed by /run, while "run" is passed on as it is
    // and stays relative.
    if (c.runtime)
        runtime = QString::fromUtf8(c.runtime).startsWith(u'/') ? path() + QString::fromUtf8(c.runtime)
                                                                 : QString::fromUtf8(c.runtime);
    // Both need names: an unnamed object would restore the variable at the end of its own
    // statement, before runtimeFolder() reads it.
    const ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
    const ScopedEnvironment tmp("TMPDIR", path(u"tmp"_s));

    const QString folder = SingleInstance::runtimeFolder();
    const QString expected = QString::fromUtf8(c.expected);
    if (expected == u"fallback"_s) {
        EXPECT_EQ(folder, fallback);
        // Holds for a folder just made and for one found with 0755, which has to be narrowed.
        EXPECT_EQ(mode(fallback), 0700);
    } else if (expected.isEmpty()) {
        EXPECT_EQ(folder, QString());
    } else {
        EXPECT_EQ(folder, path(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Places, RuntimeFolders, ::testing::Values(
    FolderCase{"SessionFolder", "/run", Prepared::nothing, "run"},
    FolderCase{"SessionFolderMissing", "/absent", Prepared::nothing, "fallback"},
    FolderCase{"SessionFolderRelative", "run", Prepared::nothing, "fallback"},
    FolderCase{"NoSessionFolder", nullptr, Prepared::nothing, "fallback"},
    FolderCase{"OwnFolderTooOpen", nullptr, Prepared::openFolder, "fallback"},
    FolderCase{"LinkInItsPlace", nullptr, Prepared::link, ""},
    FolderCase{"FileInItsPlace", nullptr, Prepared::file, ""},
    FolderCase{"AnotherUsersFolder", nullptr, Prepared::othersFolder, ""}),
    CaseName{});

} // namespace
