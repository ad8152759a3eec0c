#pragma once

#include <QStringList>

namespace tolvex::ui {

// Qt's own texts in German (standard buttons, print and file dialogs, the print preview): the
// catalogues "qtbase_de" (and "qt_de" where it is installed) from Qt's translations folder, and
// German as the default locale. Returns the catalogues loaded; none when the translations
// package is missing (the program runs, Qt's texts stay English). Once per application.
QStringList loadQtTranslations();

} // namespace tolvex::ui
