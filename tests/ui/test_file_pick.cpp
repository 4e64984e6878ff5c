/*
 * Checks the file picker in one test using a temporary folder holding an empty order.dbf. Because
 * PickFile blocks, answer schedules a zero-delay timer that finds the open QFileDialog from inside
 * its event loop. The timer records the title, folder, filters and the date the list shows for the
 * file, then accepts the file or rejects the dialog. The Russian locale is made the default for
 * the test and restored by a scope guard, even when an assertion ends the test early.
 */
#include "ui/common/file_pick.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(FilePick, StartsInTheMasksFolderAndFiltersByIt)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("order.dbf");
    {
        // The file only needs to exist; it is closed and left empty when the block ends.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Seen {
        QString title, directory;
        QStringList filters;
        QString shownDate;
    } seen;
    const auto answer = [&](bool choose) {
        // choose is captured by value because the timer fires after answer has returned and its
        // parameter is gone. seen and file still outlive the dialog.
        QTimer::singleShot(0, [&, choose] {
            QFileDialog* d = nullptr;
            // Of all top-level widgets, the last visible file dialog is the one answered.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible())
                    d = fd;
            if (!d) {
                ADD_FAILURE() << "no file dialog";
                return;
            }
            seen = {d->windowTitle(), QDir(d->directory()).absolutePath(), d->nameFilters(), QString()};
            // The file's date as the list shows it, once the list has read the folder.
            if (auto* files = d->findChild<QFileSystemModel*>(); files && d->proxyModel()) {
                QModelIndex date;
                QTest::qWaitFor([&] {
                    date = files->index(file, 3);
                    return date.isValid() && !files->lastModified(date).isNull();
                });
                seen.shownDate = d->proxyModel()->mapFromSource(date).data().toString();
            }
            if (choose) {
                d->selectFile(file);
                static_cast<QDialog*>(d)->accept();
            } else {
                d->reject();
            }
        });
    };
    answer(true);
    EXPECT_EQ(PickFile(dir.path() + "/*.dbf"), file);
    EXPECT_EQ(seen.title, "Найдите ");
    EXPECT_EQ(seen.directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen.filters, QStringList{"*.dbf"});
    // Dates in Russian whatever the desktop's locale is.
    EXPECT_EQ(seen.shownDate, QLocale().toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));

    answer(false);
    // Rejecting gives an empty string, and a bare "*.*" mask becomes the filter as it stands.
    EXPECT_EQ(PickFile("*.*"), QString());
    EXPECT_EQ(seen.filters, QStringList{"*.*"});
}

} // namespace
