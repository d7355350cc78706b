// Where an executable finds the module and the helper it runs: the build tree's own
// executables where the build put them, any other one only beside itself or in its
// installation, and nothing anywhere else, however much the built file is there.
#include "services/ModuleLocation.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

struct LocationCase {
    const char *name;
    const char *executableFolder; // relative to the fixture; empty for none
    std::vector<const char *> buildFolders;
    const char *builtPath;
    const char *expected; // relative to the fixture; empty for none found
};

void PrintTo(const LocationCase &c, std::ostream *os)
{
    *os << c.name;
}

class ModuleLocationRule : public ::testing::TestWithParam<LocationCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        // A build tree, an installation, one with the module beside the executable, one
        // whose module was removed, and a build-tree executable copied elsewhere.
        for (const char *file : {"build/src/shell/nuvora", "build/src/shell/module.so", "build/tests/area/tests_area",
                                 "prefix/bin/nuvora", "prefix/lib/nuvora/module.so", "beside/bin/nuvora",
                                 "beside/bin/module.so", "incomplete/bin/nuvora", "moved/nuvora"})
            makeFile(path(file));
        // A build folder's name that now leads into the incomplete installation.
        ASSERT_TRUE(QFile::link(path("incomplete/bin"), path("relinked")));
    }

    QString path(const char *relative) const
    {
        return *relative ? m_root + u'/' + QString::fromUtf8(relative) : QString();
    }

    static void makeFile(const QString &file)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile created(file);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
    QString m_root;
};

TEST_P(ModuleLocationRule, FindsThePartInItsOnePlaceOrNothing)
{
    const LocationCase &c = GetParam();
    QStringList buildFolders;
    for (const char *folder : c.buildFolders)
        buildFolders.append(path(folder));
    const QString built = path(c.builtPath);
    const QString found = ModuleLocation::find(path(c.executableFolder), buildFolders, "module.so", "../lib/nuvora",
                                               built.toUtf8().constData());
    EXPECT_EQ(found, path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Executables, ModuleLocationRule,
    ::testing::Values(
        LocationCase{"BuildTreeExecutable", "build/src/shell", {"build/src/shell", "build/tests/area"},
                     "build/src/shell/module.so", "build/src/shell/module.so"},
        LocationCase{"BuildTreeTestProgram", "build/tests/area", {"build/src/shell", "build/tests/area"},
                     "build/src/shell/module.so", "build/src/shell/module.so"},
        LocationCase{"BuildTreeWithoutTheBuiltModule", "build/src/shell", {"build/src/shell"},
                     "build/src/shell/missing.so", ""},
        LocationCase{"InstalledExecutable", "prefix/bin", {"build/src/shell"}, "build/src/shell/module.so",
                     "prefix/lib/nuvora/module.so"},
        LocationCase{"InstalledWithTheModuleBeside", "beside/bin", {"build/src/shell"}, "build/src/shell/module.so",
                     "beside/bin/module.so"},
        LocationCase{"InstalledWithoutTheModule", "incomplete/bin", {"build/src/shell"}, "build/src/shell/module.so",
                     ""},
        LocationCase{"MovedOutOfTheBuildTree", "moved", {"build/src/shell"}, "build/src/shell/module.so", ""},
        // Folders are compared by name, never resolved at run time: a build folder that
        // was removed and made again as a link to an installation does not make that
        // installation's executable the build tree's.
        LocationCase{"BuildFolderNowALink", "incomplete/bin", {"relinked"}, "build/src/shell/module.so", ""},
        LocationCase{"NoExecutableFolder", "", {"build/src/shell"}, "build/src/shell/module.so", ""}),
    CaseName());

} // namespace
