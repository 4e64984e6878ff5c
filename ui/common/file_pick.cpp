/*
 * Gives file dialogs Qt's widget-based dialog and puts a proxy over its file list that rewrites
 * the size and date columns through the default QLocale. PickFile and PickSaveFile run such a
 * dialog modally. They return its first selected path, or an empty string on cancel or when
 * nothing is selected.
 */
#include "ui/common/file_pick.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The file list of a dialog, its sizes and dates written in the program's
// language (the desktop's own locale may be English or plain C).
class LocalFileListModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only the display text of a QFileSystemModel is rewritten; any other source or role
        // passes through.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        // Column 1 is the size, empty for a folder; column 3 is the modification date.
        case 1:
            return files->isDir(source) ? QVariant(QString()) : QVariant(QLocale().formattedDataSize(files->size(source)));
        case 3:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

void PrepareFileDialog(QFileDialog& dialog)
{
    // Set first, since the option counts only before other properties change; the dialog takes
    // ownership of the proxy.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new LocalFileListModel(&dialog));
}

QString PickFile(const QString& mask, QWidget* parent)
{
    const QString normalized = QDir::fromNativeSeparators(mask);
    const QFileInfo info(normalized);
    QFileDialog dialog(parent, QStringLiteral("Найдите "));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(info.fileName().isEmpty() ? normalized : info.fileName());
    // A mask without a folder keeps the dialog's own starting directory.
    if (mask != QLatin1String("*.*") && normalized.contains(QLatin1Char('/')))
        dialog.setDirectory(info.path());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString PickSaveFile(const QString& title, const QString& suggested, const QString& filter, QWidget* parent)
{
    QFileDialog dialog(parent, title, suggested, filter);
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
