/*
 * Sets Russian as the default locale first, then loads Qt's own qtbase Russian catalogue from Qt's
 * translations directory and installs it on the application.
 */
#include "ui/common/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

Q_LOGGING_CATEGORY(lcTr, "dispatcher.translations")

bool InstallRussianTranslations(QCoreApplication& app)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);

    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto qtbase = std::make_unique<QTranslator>();
    qtbase->setObjectName(QStringLiteral("qtbase_ru"));
    if (!qtbase->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        qCWarning(lcTr) << "no qtbase_ru translation in" << dir;
        return false;
    }
    // Released only after a successful load, so on failure the unique_ptr deletes the translator;
    // from here on the application owns it.
    QTranslator* installed = qtbase.release();
    installed->setParent(&app);
    app.installTranslator(installed);
    return true;
}
