#pragma once

#include "reports/steuerung.h"

namespace tolvex::ui {

class HauptFormular;

// The article list as the main window shows it (statement with filter and sort, its
// values, the current article), for the reports and the export.
reports::ArticleListState articleListState(HauptFormular& main);

// The list of a data choice as the program shows it, for the export window: the article
// list for "Artikel-Stammdaten", the open locations window's list for "Lagerorte-Stammdaten";
// empty (the choice's own statement) otherwise.
struct ExportListData {
    QString statement;
    reports::Params params;
};
ExportListData exportListData(HauptFormular& main, const QString& caption);

// Adds "&Report" (Ctrl+R) to the main window's menu bar and "Datenexport" to its menu
// "&Optionen" (made when missing).
void addReportActions(HauptFormular& main);

// Menu "&Report" (Ctrl+R) of the main window: the window "Report-Steuerung", modal; with
// `choice` >= 0 that report is preselected.
void openReportSteuerung(HauptFormular& main, int choice = -1);
// Menu "Optionen/Datenexport": the export window, modal.
void openDatenexport(HauptFormular& main);

} // namespace tolvex::ui
