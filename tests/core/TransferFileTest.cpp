#include "core/TransferError.h"
#include "core/TransferFile.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <system_error>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

using namespace nuvora;
using namespace Qt::StringLiterals;
using Kind = TransferError::Kind;

namespace {

// Written through data(): the table below builds 8 MiB at start-up of every test process.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    for (qint64 i = 0; i < size; ++i)
        out[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// A fixture whose helpers describe and shape the temporary folder.
class FileFixture : public test::TempDirTest {
public:
    QString at(const QString &relative) const { return path(relative); }
    QString target() const { return path(u"target"_s); }

    void symlinkTo(const QString &destination, const QString &link) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(link).constData()), 0);
    }
    void makeFifo(const QString &file) const
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }
    void write(const QString &file, const QByteArray &bytes, int permissions = 0600) const
    {
        writeAll(file, bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), static_cast<mode_t>(permissions)), 0);
    }

protected:
    // Every entry of the folder (one level into sub-folders) with its kind, mode and
    // content: equal descriptions mean nothing was touched, created or left behind.
    QMap<QString, QString> folderState() const
    {
        QMap<QString, QString> state;
        describeInto(path(), {}, state);
        return state;
    }

    QStringList leftovers() const
    {
        return QDir(path()).entryList({u".nuvora-write-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

private:
    static void describeInto(const QString &folder, const QString &prefix, QMap<QString, QString> &state)
    {
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString full = folder + u'/' + name;
            struct stat st {};
            ::lstat(QFile::encodeName(full).constData(), &st);
            const QString mode = QString::number(st.st_mode & 07777, 8);
            if (S_ISLNK(st.st_mode))
                state[prefix + name] = u"link to "_s + QFile::symLinkTarget(full);
            else if (S_ISDIR(st.st_mode)) {
                state[prefix + name] = u"folder "_s + mode;
                if (prefix.isEmpty())
                    describeInto(full, name + u'/', state);
            } else if (S_ISFIFO(st.st_mode))
                state[prefix + name] = u"fifo "_s + mode;
            else
                state[prefix + name] = u"file "_s + mode + u' ' + QString::fromLatin1(readAll(full).toHex());
        }
    }
};

// --- read -----------------------------------------------------------------------

using ReadOutcome = std::variant<QByteArray, Kind, std::errc>;

struct ReadCase {
    const char *name;
    std::function<QString(FileFixture &)> make; // returns the path to read
    ReadOutcome outcome;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReadTest : public FileFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, ReturnsTheBytesOfSmallRegularFilesOnly)
{
    const QString file = GetParam().make(*this);
    ASSERT_FALSE(HasFatalFailure());
    const ReadOutcome &outcome = GetParam().outcome;
    try {
        const QByteArray bytes = TransferFile::read(file);
        ASSERT_TRUE(std::holds_alternative<QByteArray>(outcome)) << "read " << bytes.size() << " bytes";
        EXPECT_EQ(bytes, std::get<QByteArray>(outcome));
    } catch (const TransferError &error) {
        ASSERT_TRUE(std::holds_alternative<Kind>(outcome)) << "TransferError " << int(error.kind());
        EXPECT_EQ(error.kind(), std::get<Kind>(outcome));
    } catch (const std::system_error &error) {
        ASSERT_TRUE(std::holds_alternative<std::errc>(outcome)) << error.what();
        EXPECT_EQ(error.code(), std::get<std::errc>(outcome));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadTest, ::testing::Values(
    ReadCase{"ExactlyTheLimit", [](FileFixture &f) {
        f.write(f.at(u"f"_s), pattern(TransferFile::maxBytes));
        return f.at(u"f"_s);
    }, pattern(TransferFile::maxBytes)},
    ReadCase{"OneByteOverTheLimit", [](FileFixture &f) {
        f.write(f.at(u"f"_s), pattern(TransferFile::maxBytes + 1));
        return f.at(u"f"_s);
    }, Kind::invalidArchive},
    ReadCase{"Empty", [](FileFixture &f) {
        f.write(f.at(u"f"_s), {});
        return f.at(u"f"_s);
    }, QByteArray()},
    ReadCase{"Missing", [](FileFixture &f) { return f.at(u"none"_s); }, Kind::unreadable},
    ReadCase{"SymlinkToAReadableFile", [](FileFixture &f) {
        f.write(f.at(u"real"_s), "content");
        f.symlinkTo(f.at(u"real"_s), f.at(u"link"_s));
        return f.at(u"link"_s);
    }, Kind::unreadable},
    ReadCase{"Folder", [](FileFixture &f) { return f.at(u"."_s); }, Kind::invalidArchive},
    // Without a writer a blocking open would never return.
    ReadCase{"FifoWithoutWriter", [](FileFixture &f) {
        f.makeFifo(f.at(u"fifo"_s));
        return f.at(u"fifo"_s);
    }, Kind::invalidArchive},
    // Reads as empty if it were taken for a file.
    ReadCase{"Device", [](FileFixture &) { return u"/dev/null"_s; }, Kind::invalidArchive},
    // A regular file whose read fails: the system's error reaches the caller.
    ReadCase{"ReadError", [](FileFixture &) { return u"/proc/self/mem"_s; }, std::errc::io_error}),
    nuvora::test::CaseName{});

// --- writePrivate ------------------------------------------------------------------

// Every case runs under the usual umask, which must not widen the new file's mode.
class WriteFixture : public FileFixture {
protected:
    void SetUp() override
    {
        FileFixture::SetUp();
        m_umask = ::umask(022);
    }
    void TearDown() override { ::umask(m_umask); }

private:
    mode_t m_umask = 022;
};

struct WriteSuccess {
    const char *name;
    std::function<void(FileFixture &)> setup;
    std::optional<QByteArray> expected;
    bool mustBeNew;
};

void PrintTo(const WriteSuccess &c, std::ostream *os) { *os << c.name; }

class WriteSucceeds : public WriteFixture, public ::testing::WithParamInterface<WriteSuccess> {};

TEST_P(WriteSucceeds, LeavesOnlyTheNewOwnerOnlyFile)
{
    GetParam().setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    TransferFile::writePrivate("new content", target(), GetParam().expected, GetParam().mustBeNew);
    EXPECT_EQ(readAll(target()), "new content");
    EXPECT_EQ(mode(target()), 0600);
    EXPECT_EQ(folderState().keys(), QStringList{u"target"_s});
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteSucceeds, ::testing::Values(
    WriteSuccess{"CreatesAMissingFile", [](FileFixture &) {}, std::nullopt, false},
    WriteSuccess{"CreatesANewFile", [](FileFixture &) {}, std::nullopt, true},
    WriteSuccess{"ReplacesAWorldReadableFile", [](FileFixture &f) {
        f.write(f.target(), "old", 0644);
    }, std::nullopt, false},
    WriteSuccess{"ReplacesTheExpectedContent", [](FileFixture &f) {
        f.write(f.target(), "old", 0644);
    }, QByteArray("old"), false}),
    nuvora::test::CaseName{});

TEST_F(WriteFixture, WritesIntoARelativeFolderAndLargeContentWhole)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path()));
    const QByteArray bytes = pattern(TransferFile::maxBytes);
    EXPECT_NO_THROW(TransferFile::writePrivate(bytes, u"relative"_s, std::nullopt, true));
    QDir::setCurrent(previous);
    EXPECT_EQ(readAll(path(u"relative"_s)), bytes);
    EXPECT_TRUE(leftovers().isEmpty());
}

struct WriteRefusal {
    const char *name;
    std::function<void(FileFixture &)> setup;
    std::optional<QByteArray> expected;
    bool mustBeNew;
    Kind error;
    bool drawsTemporaryName;
    // Runs while the write is under way (when its temporary name is drawn): another writer.
    std::function<void(FileFixture &)> meanwhile = [](FileFixture &) {};
    QString to = u"target"_s;
};

void PrintTo(const WriteRefusal &c, std::ostream *os) { *os << c.name; }

class WriteRefused : public WriteFixture, public ::testing::WithParamInterface<WriteRefusal> {};

// Fixed, with lower-case digits as QUuid prints them: the name must use upper case.
const QUuid fixedId("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");

TEST_P(WriteRefused, LeavesEverythingAsItWas)
{
    const WriteRefusal &c = GetParam();
    c.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    QMap<QString, QString> before = folderState();
    bool drawn = false;
    const auto newId = [&] {
        drawn = true;
        c.meanwhile(*this);
        before = folderState();
        return fixedId;
    };
    try {
        TransferFile::writePrivate("new content", path(c.to), c.expected, c.mustBeNew, newId);
        ADD_FAILURE() << "the write succeeded";
    } catch (const TransferError &error) {
        EXPECT_EQ(error.kind(), c.error);
    }
    EXPECT_EQ(drawn, c.drawsTemporaryName);
    EXPECT_EQ(folderState(), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteRefused, ::testing::Values(
    WriteRefusal{"SymlinkToAFile", [](FileFixture &f) {
        f.write(f.at(u"real"_s), "real content");
        f.symlinkTo(f.at(u"real"_s), f.target());
    }, std::nullopt, false, Kind::saveFailed, false},
    WriteRefusal{"DanglingSymlinkThatMustBeNew", [](FileFixture &f) {
        f.symlinkTo(f.at(u"elsewhere"_s), f.target());
    }, std::nullopt, true, Kind::saveFailed, false},
    WriteRefusal{"Folder", [](FileFixture &f) {
        ASSERT_TRUE(QDir().mkdir(f.target()));
        f.write(f.target() + u"/inside"_s, "kept");
    }, std::nullopt, false, Kind::saveFailed, false},
    WriteRefusal{"MustBeNewButExists", [](FileFixture &f) {
        f.write(f.target(), "old");
    }, std::nullopt, true, Kind::changed, false},
    WriteRefusal{"AppearsBeforeTheLink", [](FileFixture &) {}, std::nullopt, true, Kind::changed, true,
        [](FileFixture &f) {
                f.write(f.target(), "other writer");
        }},
    WriteRefusal{"ChangedSinceItWasRead", [](FileFixture &f) {
        f.write(f.target(), "old");
    }, QByteArray("old"), false, Kind::changed, true, [](FileFixture &f) {
        f.write(f.target(), "other writer");
    }},
    WriteRefusal{"GrewSinceItWasRead", [](FileFixture &f) {
        f.write(f.target(), "old");
    }, QByteArray("old"), false, Kind::changed, true, [](FileFixture &f) {
        f.write(f.target(), "old and more");
    }},
    WriteRefusal{"DeletedSinceItWasRead", [](FileFixture &f) {
        f.write(f.target(), "old");
    }, QByteArray("old"), false, Kind::changed, true, [](FileFixture &f) {
        ASSERT_TRUE(QFile::remove(f.target()));
    }},
    // Comparing must not hang on a FIFO that took the file's place.
    WriteRefusal{"BecameAFifoSinceItWasRead", [](FileFixture &f) {
        f.write(f.target(), "old");
    }, QByteArray("old"), false, Kind::changed, true, [](FileFixture &f) {
        ASSERT_TRUE(QFile::remove(f.target()));
        f.makeFifo(f.target());
    }},
    // Someone else's file under the drawn temporary name is neither used nor removed.
    WriteRefusal{"TemporaryNameTaken", [](FileFixture &f) {
        f.write(f.at(u".nuvora-write-6F9619FF-8B86-D011-B42D-00C04FC964FF"_s), "foreign");
    }, std::nullopt, false, Kind::saveFailed, true},
    WriteRefusal{"FolderMissing", [](FileFixture &) {}, std::nullopt, false, Kind::saveFailed, true,
        [](FileFixture &) {}, u"missing/target"_s},
    // A link that fails for another reason than an existing entry is no concurrent writer.
    WriteRefusal{"LinkFailsForAnotherReason", [](FileFixture &) {}, std::nullopt, true, Kind::saveFailed, true,
        [](FileFixture &) {}, QString(300, u'n')},
    WriteRefusal{"RenameFails", [](FileFixture &) {}, std::nullopt, false, Kind::saveFailed, true,
        [](FileFixture &) {}, QString(300, u'n')}),
    nuvora::test::CaseName{});

TEST_F(WriteFixture, AFailingUuidSourceIsASaveFailure)
{
    try {
        TransferFile::writePrivate("x", target(), std::nullopt, false, []() -> QUuid { throw std::bad_alloc(); });
        ADD_FAILURE() << "the write succeeded";
    } catch (const TransferError &error) {
        EXPECT_EQ(error.kind(), Kind::saveFailed);
    }
    EXPECT_TRUE(folderState().isEmpty());
}

} // namespace
