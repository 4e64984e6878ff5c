#include "ui/common/file_pick.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString PickFile(const QString& mask, QWidget* parent)
{
    const QString normalized = QDir::fromNativeSeparators(mask);
    const QFileInfo info(normalized);
    QFileDialog dialog(parent, QStringLiteral("Найдите "));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(info.fileName().isEmpty() ? normalized : info.fileName());
    if (mask != QLatin1String("*.*") && normalized.contains(QLatin1Char('/')))
        dialog.setDirectory(info.path());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
