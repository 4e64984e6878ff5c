#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Every file dialog of the program is the program's own (not the desktop's),
// with sizes and dates in Russian whatever the desktop's locale.
void PrepareFileDialog(QFileDialog& dialog);

// An open-file dialog titled "Найдите " filtered by the mask; a mask other
// than "*.*" that names a folder ("/srv/export/*.dbf") also starts there.
// Empty when cancelled.
QString PickFile(const QString& mask, QWidget* parent = nullptr);

// A save-file dialog proposing `suggested` (a path); empty when cancelled.
QString PickSaveFile(const QString& title, const QString& suggested, const QString& filter,
                     QWidget* parent = nullptr);
