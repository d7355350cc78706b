#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace nuvora::test {

// A user of their own for the application under test: home, XDG folders and a
// private runtime folder (the instance lock) in a temporary folder, and the
// environment the application runs with as that user.
class ApplicationUser {
public:
    // Makes the folders; false when one cannot be made.
    bool create()
    {
        if (!m_folder.isValid())
            return false;
        for (const QString &folder : {u"home"_qs, u"config"_qs, u"data"_qs, u"cache"_qs, u"runtime"_qs}) {
            if (!QDir().mkpath(filePath(folder)))
                return false;
        }
        return QFile::setPermissions(filePath(u"runtime"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString filePath(const QString &name) const { return m_folder.filePath(name); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment;
        environment.insert(u"HOME"_qs, filePath(u"home"_qs));
        environment.insert(u"XDG_CONFIG_HOME"_qs, filePath(u"config"_qs));
        environment.insert(u"XDG_DATA_HOME"_qs, filePath(u"data"_qs));
        environment.insert(u"XDG_CACHE_HOME"_qs, filePath(u"cache"_qs));
        environment.insert(u"XDG_RUNTIME_DIR"_qs, filePath(u"runtime"_qs));
        // Exit statuses are checked: a leak report inside Qt's tray support must not
        // turn a clean end into status 1 (see the file). Qt is built without frame
        // pointers, so only the slow unwinder sees the frames the suppression names.
        environment.insert(u"LSAN_OPTIONS"_qs, u"suppressions="_qs + QStringLiteral(NUVORA_LSAN_SUPPRESSIONS));
        environment.insert(u"ASAN_OPTIONS"_qs, u"fast_unwind_on_malloc=0"_qs);
        return environment;
    }

private:
    QTemporaryDir m_folder;
};

} // namespace nuvora::test
