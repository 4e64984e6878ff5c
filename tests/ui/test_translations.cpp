/*
 * Installs the Russian translations into the running application and checks that the default
 * locale and a Qt text are Russian. It then removes the translator and restores the locale so that
 * later tests run as before.
 */
#include <memory>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

#include "ui/common/translations.h"

namespace {

TEST(DialogsRussianTexts, QtOwnTextsAndLocaleAreRussian)
{
    auto* app = QCoreApplication::instance();
    const QLocale before;
    ASSERT_TRUE(InstallRussianTranslations(*app));
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));

    // Leave the process as the other tests expect it.
    auto* tr = app->findChild<QTranslator*>(QStringLiteral("qtbase_ru"));
    ASSERT_NE(tr, nullptr);
    // Owning the translator deletes it at the end of the test, after it has been removed from the
    // application.
    const std::unique_ptr<QTranslator> owned(tr);
    QCoreApplication::removeTranslator(tr);
    QLocale::setDefault(before);
}

} // namespace
