/*
 * Checks the desktop entry that starts the application at login, which XdgAutostart writes, reads
 * back for its status and removes. The Autostart fixture keeps it all below a temporary folder,
 * and writeEntry() puts prepared content where the item will look. What was written is judged in
 * two ways: desktop-file-validate checks its form, and launchedArguments() undoes the quoting with
 * the help of /bin/sh to see which program would start. Both run programs of the machine, so these
 * have to be installed.
 */
#include "platform/XdgAutostart.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

using namespace nuvora;
using namespace Qt::StringLiterals;
using Status = LoginItem::Status;

namespace {

// The program that a launcher would start from the entry's Exec value: the value's
// string escapes undone, %% taken as %, and the rest parsed by a POSIX shell, whose
// double-quote rules are the ones desktop entries use.
QStringList launchedArguments(const QByteArray &entry)
{
    QString exec;
    for (const QString &line : QString::fromUtf8(entry).split(u'\n')) {
        if (line.startsWith(u"Exec="_s))
            exec = line.mid(5);
    }
    QString unescaped;
    // Takes a backslash and the character after it in one step, so an escaped backslash cannot
    // begin another escape. Four backslashes in the file become two here, and the shell makes one
    // of them inside double quotes. A single one at the very end stays.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        } else {
            unescaped += exec[i];
        }
    }
    // `100%% done` becomes `100% done`. A field code left with a single % stays in the text and
    // shows up in the comparison.
    unescaped.replace(u"%%"_s, u"%"_s);

    QProcess shell;
    // Ends each argument with a NUL byte, which no argument can contain, so blanks and newlines
    // inside one survive the way back.
    shell.start(u"/bin/sh"_s, {u"-c"_s, u"set -- "_s + unescaped + u"\nprintf '%s\\0' \"$@\""_s});
    EXPECT_TRUE(shell.waitForFinished(-1));
    QStringList arguments = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    // The last NUL leaves an empty piece behind it: "a" and NUL split into "a" and "".
    arguments.removeLast();
    return arguments;
}

// desktop-file-validate's complaints about an entry; empty when it is valid.
QString validatorComplaints(const QString &file)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(u"desktop-file-validate"_s, {file});
    // Also false when the program cannot be started. Saying so keeps a missing validator from
    // passing for a valid entry.
    if (!validator.waitForFinished(-1))
        return u"desktop-file-validate did not run"_s;
    const QString output = QString::fromUtf8(validator.readAll());
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return u"exit code "_s + QString::number(validator.exitCode()) + u": "_s + output;
    // Hints and warnings that leave the exit code at 0 come back too, so callers that expect an
    // empty string accept none.
    return output;
}

class Autostart : public test::TempDirTest {
protected:
    XdgAutostart item(const QString &executable = u"/usr/bin/nuvora"_s) const
    {
        return XdgAutostart(path(u"config"_s), executable);
    }
    QString entry() const { return path(u"config/autostart/app.nuvora.Nuvora.desktop"_s); }
    void writeEntry(const QByteArray &content) const
    {
        ASSERT_TRUE(QDir().mkpath(path(u"config/autostart"_s)));
        writeAll(entry(), content);
    }
    QStringList autostartFolder() const
    {
        // Hidden files are included so that a temporary file left by a write would be seen.
        return QDir(path(u"config/autostart"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(Autostart, RegisterWritesAValidEntryAndUnregisterRemovesIt)
{
    XdgAutostart autostart = item();
    EXPECT_EQ(autostart.entryPath(), entry());
    EXPECT_EQ(autostart.status(), Status::notRegistered);
    EXPECT_NO_THROW(autostart.unregisterItem()); // nothing to remove is no failure

    autostart.registerItem();
    EXPECT_EQ(autostart.status(), Status::enabled);
    EXPECT_EQ(validatorComplaints(entry()), QString());
    const QStringList lines = QString::fromUtf8(readAll(entry())).split(u'\n');
    EXPECT_EQ(lines.first(), u"[Desktop Entry]"_s);
    for (const QString &key : {u"Type=Application"_s, u"Name=Nuvora"_s, u"Icon=app.nuvora.Nuvora"_s,
                               u"Terminal=false"_s, u"X-LXQt-Need-Tray=true"_s})
        EXPECT_TRUE(lines.contains(key)) << key.toStdString();
    EXPECT_EQ(launchedArguments(readAll(entry())), QStringList{u"/usr/bin/nuvora"_s});
    // Folders it had to make are its owner's only.
    EXPECT_EQ(mode(path(u"config"_s)), 0700);
    EXPECT_EQ(mode(path(u"config/autostart"_s)), 0700);

    autostart.registerItem(); // again: still one entry, nothing left beside it
    EXPECT_EQ(autostartFolder(), QStringList{u"app.nuvora.Nuvora.desktop"_s});

    autostart.unregisterItem();
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_EQ(autostart.status(), Status::notRegistered);
}

struct ExecutablePath {
    const char *name;
    const char16_t *path;
};

void PrintTo(const ExecutablePath &c, std::ostream *os) { *os << c.name; }

class ExecutablePaths : public Autostart, public ::testing::WithParamInterface<ExecutablePath> {};

TEST_P(ExecutablePaths, ReachTheLauncherUnchanged)
{
    const QString executable = QString::fromUtf16(GetParam().path);
    // Goes through the whole round: the path is quoted into the entry, and the launcher's reading
    // of it must give back one argument equal to the path.
    item(executable).registerItem();
    EXPECT_EQ(validatorComplaints(entry()), QString());
    EXPECT_EQ(launchedArguments(readAll(entry())), QStringList{executable});
}

// These paths hold characters that mean something to one of the layers. `$HOME` and the backquotes
// must not be expanded by the shell, and `%f` must not be taken for a field code.
INSTANTIATE_TEST_SUITE_P(Quoting, ExecutablePaths, ::testing::Values(
    ExecutablePath{"Plain", u"/opt/Nuvora/bin/nuvora"},
    ExecutablePath{"BlanksAndQuotes", u"/home/ann lee/My Apps/it's \"Nuvora\"/nuvora"},
    ExecutablePath{"ShellAndFieldCodeCharacters", u"/tmp/a\\b/$HOME/`id`/100% done/%f/nuvora"},
    ExecutablePath{"NonAscii", u"/home/张三/应用/nuvora"},
    ExecutablePath{"TabAndNewline", u"/tmp/tab\there/new\nline/nuvora"}),
    nuvora::test::CaseName{});

TEST_F(Autostart, AControlCharacterInThePathIsRefused)
{
    EXPECT_THROW(item(u"/tmp/a\u0001b/nuvora"_s).registerItem(), std::exception);
    EXPECT_FALSE(QFile::exists(entry()));
}

struct ExistingEntry {
    const char *name;
    const char *content;
    Status status;
};

void PrintTo(const ExistingEntry &c, std::ostream *os) { *os << c.name; }

class ExistingEntries : public Autostart, public ::testing::WithParamInterface<ExistingEntry> {};

TEST_P(ExistingEntries, CountAsEnabledUnlessHiddenAndRegisteringEnablesThem)
{
    writeEntry(GetParam().content);
    XdgAutostart autostart = item();
    EXPECT_EQ(autostart.status(), GetParam().status);
    autostart.registerItem();
    EXPECT_EQ(autostart.status(), Status::enabled);
    // The word has to go even where it had no effect, as in a comment or another group, so
    // changing the one key would not be enough.
    EXPECT_FALSE(readAll(entry()).contains("Hidden"));
}

// Only a true Hidden in the [Desktop Entry] group turns an entry off, also with blanks around the
// = or a carriage return at the end. An empty file still counts as enabled.
INSTANTIATE_TEST_SUITE_P(Contents, ExistingEntries, ::testing::Values(
    ExistingEntry{"Plain", "[Desktop Entry]\nType=Application\nName=Nuvora\nExec=nuvora\n", Status::enabled},
    ExistingEntry{"Hidden", "[Desktop Entry]\nType=Application\nName=Nuvora\nExec=nuvora\nHidden=true\n",
                  Status::notRegistered},
    ExistingEntry{"HiddenWithBlanks", "[Desktop Entry]\nHidden = true\r\nType=Application\n", Status::notRegistered},
    ExistingEntry{"NotHidden", "[Desktop Entry]\nType=Application\nExec=nuvora\nHidden=false\n", Status::enabled},
    ExistingEntry{"HiddenInAnotherGroup",
                  "[Desktop Entry]\nType=Application\nExec=nuvora\n[Desktop Action x]\nHidden=true\n", Status::enabled},
    ExistingEntry{"HiddenCommentedOut", "[Desktop Entry]\nType=Application\n# Hidden=true\n", Status::enabled},
    ExistingEntry{"Empty", "", Status::enabled}),
    nuvora::test::CaseName{});

TEST_F(Autostart, ChangesThatCannotBeMadeThrow)
{
    // A configuration folder below a regular file cannot be made (tests run as root,
    // so a read-only folder would not stop them).
    writeAll(path(u"file"_s), "x");
    XdgAutostart belowAFile(path(u"file/config"_s), u"/usr/bin/nuvora"_s);
    EXPECT_THROW(belowAFile.registerItem(), std::exception);
    EXPECT_EQ(belowAFile.status(), Status::notRegistered);
    EXPECT_NO_THROW(belowAFile.unregisterItem()); // there is certainly no entry

    // A folder in the entry's place can neither be replaced nor removed.
    ASSERT_TRUE(QDir().mkpath(entry() + u"/inside"_s));
    XdgAutostart autostart = item();
    EXPECT_THROW(autostart.registerItem(), std::exception);
    EXPECT_THROW(autostart.unregisterItem(), std::exception);
    // Having content, the folder cannot be removed as an empty one either, and it must come
    // through both attempts.
    EXPECT_TRUE(QFileInfo(entry() + u"/inside"_s).isDir());
    // Something exists at the path, but a folder there does not count as an entry.
    EXPECT_EQ(autostart.status(), Status::notRegistered);
}

TEST_F(Autostart, ByDefaultStartsThisExecutableFromTheUsersConfigFolder)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(u"config"_s)));
    // Reads the variable set just above, so the order of these lines keeps the registration out of
    // the user's real configuration.
    XdgAutostart autostart;
    EXPECT_EQ(autostart.entryPath(), entry());
    autostart.registerItem();
    EXPECT_EQ(launchedArguments(readAll(entry())), QStringList{QCoreApplication::applicationFilePath()});

    qunsetenv("XDG_CONFIG_HOME");
    // Only the path is asked for here; registering would write into the real home folder.
    EXPECT_EQ(XdgAutostart().entryPath(), QDir::homePath() + u"/.config/autostart/app.nuvora.Nuvora.desktop"_s);
    // The variable is unset at this point, so there is nothing to do if it was not set before.
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
