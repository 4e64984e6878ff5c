#pragma once

#include <QString>

class QWidget;

// An open-file dialog titled "Найдите " filtered by the mask; a mask other
// than "*.*" that names a folder ("/srv/export/*.dbf") also starts there.
// Empty when cancelled.
QString PickFile(const QString& mask, QWidget* parent = nullptr);
