#include "platform/XdgAutostart.h"

#include "core/TransferError.h"
#include "core/TransferFile.h"
#include "nuvora/BuildConfig.h"
#include "services/PrivateFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace nuvora {

namespace {

// The Exec value that runs `program` without arguments. The argument is always
// quoted (inside quotes ", `, $ and \ take a backslash), a literal % is doubled, and
// then the value gets the general string escapes, so a path with blanks, quotes or
// backslashes reaches the launcher unchanged.
QString execValue(const QString &program)
{
    QString argument = u"\""_s;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argument += u'\\';
        argument += c;
    }
    argument += u'"';
    argument.replace(u"%"_s, u"%%"_s);

    QString value;
    for (const QChar c : std::as_const(argument)) {
        if (c == u'\\')
            value += u"\\\\"_s;
        else if (c == u'\n')
            value += u"\\n"_s;
        else if (c == u'\t')
            value += u"\\t"_s;
        else if (c == u'\r')
            value += u"\\r"_s;
        else if (c.category() == QChar::Other_Control)
            // Entries cannot hold other control characters at all.
            throw std::runtime_error("the executable's path cannot be written into an autostart entry");
        else
            value += c;
    }
    return value;
}

// Icon names the installed icon; X-LXQt-Need-Tray has LXQt start the entry only
// once its panel's tray is there to hold the icon.
QByteArray entryContent(const QString &executable)
{
    return (u"[Desktop Entry]\n"
            u"Type=Application\n"
            u"Name=Nuvora\n"
            u"Icon="_s
            + build::text(build::appId) + u"\nExec="_s + execValue(executable)
            + u"\n"
              u"Terminal=false\n"
              u"X-LXQt-Need-Tray=true\n"_s)
        .toUtf8();
}

// Whether the entry's main group says Hidden=true; the last such key counts.
bool isHidden(const QByteArray &content)
{
    bool inMainGroup = false;
    bool hidden = false;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inMainGroup || line.startsWith('#') || equals < 0)
            continue;
        if (line.left(equals).trimmed() == "Hidden")
            hidden = line.mid(equals + 1).trimmed() == "true";
    }
    return hidden;
}

} // namespace

XdgAutostart::XdgAutostart()
    : XdgAutostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                   QCoreApplication::applicationFilePath())
{
}

XdgAutostart::XdgAutostart(QString configFolder, QString executable)
    : m_configFolder(std::move(configFolder)), m_executable(std::move(executable))
{
}

QString XdgAutostart::entryPath() const
{
    return m_configFolder + u"/autostart/"_s + build::text(build::appId)
        + u".desktop"_s;
}

LoginItem::Status XdgAutostart::status() const
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    return isHidden(entry.readAll()) ? Status::notRegistered : Status::enabled;
}

void XdgAutostart::registerItem()
{
    if (m_executable.isEmpty())
        throw std::runtime_error("the executable's path is unknown");
    const QByteArray content = entryContent(m_executable);
    // New folders are owner-only, as the base directory rules ask for the
    // configuration folder.
    PrivateFolder::create(QFileInfo(entryPath()).path());
    try {
        // Replaces any entry, a hidden one too, without a reader ever seeing half a file.
        TransferFile::writePrivate(content, entryPath(), std::nullopt, false);
    } catch (const TransferError &) {
        throw std::runtime_error("cannot write the autostart entry");
    }
}

void XdgAutostart::unregisterItem()
{
    if (::unlink(QFile::encodeName(entryPath()).constData()) != 0 && errno != ENOENT && errno != ENOTDIR)
        throw std::system_error(errno, std::generic_category(), "cannot remove the autostart entry");
}

} // namespace nuvora
