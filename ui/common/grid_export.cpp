/*
 * Writes a grid to a new workbook file and hands the file to the desktop. GridOf fixes which
 * columns are written and in what order. SpreadsheetFileName builds the name, and
 * ExportGridToSpreadsheet writes and opens the file, reporting each failure through Messages. The
 * opener is one process-wide function that tests can swap.
 */
#include "ui/common/grid_export.h"


#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QRegularExpression>
#include <QUrl>

#include "app/messages.h"

namespace {

// Empty until SetDocumentOpener installs one; an empty opener makes the export fall back to
// openWithDesktop.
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
    // Walks the header's visual order, so columns the user dragged are written as shown; hidden
    // columns are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || view.isColumnHidden(column))
            continue;
        grid.columns.append(column);
        grid.captions.append(grid.model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    return grid;
}

// For example, the title "A/B: list" becomes "A B list", and an empty or all-unfit title becomes
// "Таблица".
QString SpreadsheetFileName(const QString& title, const QDateTime& when)
{
    QString name = title.simplified();
    static const QRegularExpression unfit(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(unfit, QStringLiteral(" "));
    name = name.simplified();
    if (name.isEmpty())
        name = QStringLiteral("Таблица");
    return name + u' ' + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".xlsx");
}

bool ExportGridToSpreadsheet(const SpreadsheetGrid& grid, const QString& folder, QWidget* parent)
{
    // mkpath(".") creates the folder, with any missing parents, when it does not exist yet.
    const QDir dir(folder.isEmpty() ? QDir::homePath() : folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        Messages::Show(QStringLiteral(" Не удалось создать файл для таблицы: нет папки ")
                           + QDir::toNativeSeparators(dir.path()) + u' ',
                       parent);
        return false;
    }
    const QString title = parent && parent->window() ? parent->window()->windowTitle() : QString();
    const QDateTime now = QDateTime::currentDateTime();
    QString path = dir.filePath(SpreadsheetFileName(title, now));
    // Two exports within one second get their own files.
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(SpreadsheetFileName(title, now).chopped(5) + QStringLiteral(" (%1).xlsx").arg(n));

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = WriteSpreadsheet(grid, path);
    QGuiApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        // A failed write leaves no partial workbook behind.
        QFile::remove(path);
        Messages::Show(QStringLiteral(" Ошибка при выгрузке в таблицу: ") + error + u' ', parent);
        return false;
    }
    const DocumentOpener open = opener() ? opener() : DocumentOpener(openWithDesktop);
    if (!open(path)) {
        Messages::Show(QStringLiteral(" Не удалось открыть файл. Таблица сохранена в ") + QDir::toNativeSeparators(path)
                           + u' ',
                       parent);
        return false;
    }
    return true;
}

bool ExportGridToSpreadsheet(QTableView& grid, const QString& folder)
{
    return ExportGridToSpreadsheet(GridOf(grid), folder, &grid);
}

// The old opener is moved out before the replacement goes in, so a caller can put it back later.
DocumentOpener SetDocumentOpener(DocumentOpener replacement)
{
    DocumentOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}
