#include "ui/common/file_pick.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(FilePick, StartsInTheMasksFolderAndFiltersByIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("order.dbf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Seen {
        QString title, directory;
        QStringList filters;
    } seen;
    const auto answer = [&](bool choose) {
        QTimer::singleShot(0, [&, choose] {
            QFileDialog* d = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible())
                    d = fd;
            if (!d) {
                ADD_FAILURE() << "no file dialog";
                return;
            }
            seen = {d->windowTitle(), QDir(d->directory()).absolutePath(), d->nameFilters()};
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

    answer(false);
    EXPECT_EQ(PickFile("*.*"), QString());
    EXPECT_EQ(seen.filters, QStringList{"*.*"});
}

} // namespace
