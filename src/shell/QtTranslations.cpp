#include "shell/QtTranslations.h"

#include "shell/EditCommandTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nuvora {

QtTranslations::QtTranslations(std::span<const char *const> catalogues, QObject *parent) : QObject(parent)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : catalogues) {
        auto *translator = new QTranslator(this);
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            ++m_installed;
        else
            delete translator;
    }
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(new EditCommandTranslator(this));
}

// Each translator leaves the application as it is destroyed with this object.
QtTranslations::~QtTranslations() = default;

} // namespace nuvora

#include "moc_QtTranslations.cpp"
