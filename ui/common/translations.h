#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, the print and file dialogs, context menus
// of edits) in Russian, and Russian as the default locale for dates and
// numbers shown by widgets. Call once, right after the application object is
// made. Returns false when Qt's Russian translation is not installed; the
// locale is set either way.
bool InstallRussianTranslations(QCoreApplication& app);
