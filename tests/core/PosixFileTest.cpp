/*
 * Creates a file system object for a case and checks what PosixFile::readRegular makes of it: its
 * bytes, or an outcome that says why there are none. The rows hold functions, not paths, because
 * the table is built before a test has its temporary folder. The test body runs the row's function
 * on its fixture first, then reads the path it returns.
 */
#include "core/PosixFile.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace nuvora;
using namespace Qt::StringLiterals;
using Outcome = PosixFile::RegularRead::Outcome;
using PosixFile::Links;

namespace {

// The helpers are public because the table's free functions and lambdas call them from outside the
// class.
class Folder : public test::TempDirTest {
public:
    QString at(const QString &relative) const { return path(relative); }
    void file(const QString &relative, const QByteArray &bytes) const { writeAll(path(relative), bytes); }
    void link(const QString &target, const QString &relative) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(path(target)).constData(), QFile::encodeName(path(relative)).constData()),
                  0);
    }
};

struct ReadCase {
    const char *name;
    std::function<QString(Folder &)> make; // the path to read
    qint64 limit;
    Links links;
    Outcome outcome;
    QByteArray bytes = {};
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReadRegular : public Folder, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRegular, ReadsSmallRegularFilesAndNothingElse)
{
    const ReadCase &c = GetParam();
    const QString file = c.make(*this);
    // A failed ASSERT in link leaves only that helper, so the test has to stop here itself before
    // reading a path that was not set up.
    ASSERT_FALSE(HasFatalFailure());
    const PosixFile::RegularRead read = PosixFile::readRegular(QFile::encodeName(file), c.limit, c.links);
    EXPECT_EQ(read.outcome, c.outcome);
    // Rows without bytes expect an empty array, so a refused file must not hand over part of its
    // content.
    EXPECT_EQ(read.bytes, c.bytes);
    if (c.outcome == Outcome::readFailed) {
        // Address zero is not mapped, so reading /proc/self/mem from its start fails with EIO.
        EXPECT_EQ(read.error, EIO);
    }
}

QString fiveBytes(Folder &f)
{
    f.file(u"f"_s, "12345");
    return f.at(u"f"_s);
}

QString linkToFiveBytes(Folder &f)
{
    f.file(u"real"_s, "12345");
    f.link(u"real"_s, u"link"_s);
    return f.at(u"link"_s);
}

// The limit is inclusive: five bytes pass at 5 and are too large at 4, and an empty file passes
// even at 0.
INSTANTIATE_TEST_SUITE_P(Table, ReadRegular, ::testing::Values(
    ReadCase{"atTheLimit", fiveBytes, 5, Links::refuse, Outcome::read, "12345"},
    ReadCase{"oneByteOverTheLimit", fiveBytes, 4, Links::refuse, Outcome::tooLarge},
    ReadCase{"emptyWithNoRoom", [](Folder &f) { f.file(u"f"_s, {}); return f.at(u"f"_s); }, 0, Links::refuse,
             Outcome::read},
    ReadCase{"linkFollowed", linkToFiveBytes, 5, Links::follow, Outcome::read, "12345"},
    ReadCase{"linkRefused", linkToFiveBytes, 5, Links::refuse, Outcome::cannotOpen},
    ReadCase{"missing", [](Folder &f) { return f.at(u"none"_s); }, 5, Links::follow, Outcome::cannotOpen},
    ReadCase{"folder", [](Folder &f) { return f.at(u"."_s); }, 5, Links::follow, Outcome::notRegular},
    // A blocking open would never return without a writer.
    ReadCase{"fifoBehindALink", [](Folder &f) {
        // EXPECT is used because ASSERT returns without a value, which a lambda returning QString
        // cannot do.
        EXPECT_EQ(::mkfifo(QFile::encodeName(f.at(u"fifo"_s)).constData(), 0600), 0);
        f.link(u"fifo"_s, u"link"_s);
        return f.at(u"link"_s);
    }, 5, Links::follow, Outcome::notRegular},
    ReadCase{"device", [](Folder &) { return u"/dev/zero"_s; }, 5, Links::follow, Outcome::notRegular},
    // A regular file whose read fails: the system's error is kept.
    ReadCase{"readFails", [](Folder &) { return u"/proc/self/mem"_s; }, 5, Links::follow, Outcome::readFailed}),
    nuvora::test::CaseName{});

} // namespace
