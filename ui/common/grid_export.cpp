#include "ui/common/grid_export.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryFile>
#include <QUrl>

#include "app/messages.h"

namespace {

DocumentOpener& opener()
{
    static DocumentOpener current;
    return current;
}

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

SpreadsheetGrid GridOf(const QTableView& view)
{
    SpreadsheetGrid grid;
    grid.model = view.model();
    const QHeaderView* header = view.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || view.isColumnHidden(column))
            continue;
        grid.columns.append(column);
        grid.captions.append(grid.model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    return grid;
}

bool ExportGridToSpreadsheet(const SpreadsheetGrid& grid, QWidget* parent)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/grid-XXXXXX.xlsx"));
    file.setAutoRemove(false); // the spreadsheet application reads it after we return
    if (!file.open()) {
        Messages::Show(QStringLiteral(" Не удалось создать файл для таблицы: ") + file.errorString() + u' ', parent);
        return false;
    }
    const QString path = file.fileName();
    file.close();

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = WriteSpreadsheet(grid, path);
    QGuiApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        QFile::remove(path);
        Messages::Show(QStringLiteral(" Ошибка при выгрузке в таблицу: ") + error + u' ', parent);
        return false;
    }
    const DocumentOpener open = opener() ? opener() : DocumentOpener(openWithDesktop);
    if (!open(path)) {
        Messages::Show(QStringLiteral(" Не удалось открыть файл ") + QDir::toNativeSeparators(path) + u' ', parent);
        return false;
    }
    return true;
}

bool ExportGridToSpreadsheet(QTableView& grid)
{
    return ExportGridToSpreadsheet(GridOf(grid), &grid);
}

DocumentOpener SetDocumentOpener(DocumentOpener replacement)
{
    DocumentOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}
