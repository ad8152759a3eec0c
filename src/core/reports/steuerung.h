#pragma once

#include "catalogue.h"
#include "export.h"
#include "reportcontrol.h"

#include <optional>

namespace tolvex::reports {

// The article list as the main window shows it: its statement with filter and sort, its
// parameters, and the current article.
struct ArticleListState {
    QString statement;
    Params params;
    QString currentArticle;
    bool filterActive = false;         // a filter of the main window restricts the article list
    bool supplierFilterActive = false; // a filter restricts the supplier list
};

// Whether the article list's statement is more than the full list in some order
// (`baseArticleQuery` + " ORDER BY " ...): a filter of the main window is on.
bool isFilteredArticleStatement(const QString& statement, const QString& baseArticleQuery);

// The label count "Anzahl Etiketten / akt. Artikel": 1 to 999, preset to 24.
constexpr int defaultLabelCount = 24;
constexpr int maxLabelCount = 999;

// What "&Vorschau", "Dr&ucken" and "&Designer" of the window "Report-Steuerung" do for a
// choice (the control's connections: 0 warehouse, 1 private). Target::Pdf writes pdfPath.
Outcome runSteuerungChoice(ReportControl& control, const SteuerungChoice& choice,
                           const ArticleListState& articles, Target target, bool designer,
                           int labelCount = defaultLabelCount, const QString& pdfPath = {});

// The choice of the window whose project is `project` (the catalogue's own spelling first,
// then without regard to case).
std::optional<SteuerungChoice> steuerungChoiceForProject(const QString& project);

// ------------------------------------------------------------------ data export

struct DataExportRequest {
    QSqlDatabase db;
    QString statement;
    Params params;
    QString dataCaption;   // "Artikel-Stammdaten"
    QString layoutProject; // "ExportStammLis.lst"
    QString exporter;      // "PDF", "XLS", ...
    QString filePath;
    bool showResult = false;
    bool warehouseWindow = true; // the customer window reports a cancellation as an error
    QString projectFolder;
};

enum class DataExportStatus { Done, NoData, Cancelled, ReportError, DatabaseError };

struct DataExportResult {
    DataExportStatus status = DataExportStatus::Done;
    QString message; // what the window shows (empty when done)
    QString path;
};

// Algorithms of the export windows: opens the rows, informs when there are none, chooses
// the layout or table project for the format, exports with the windows' options.
DataExportResult exportData(const DataExportRequest& request, const std::function<bool(int)>& progress,
                            ResultOpener* opener);

// Fields of a statement for the designer (also when it has no rows) and its first rows.
bool designDataOf(const QSqlDatabase& db, const QString& statement, const Params& params, DesignData* out,
                  QString* error);

// The default file of a format in the program's folder ("export.xlsx").
QString defaultExportFile(const QString& programFolder, const ExportFormatChoice& format);

// Statements of the lists "as currently shown" when no window supplies one (command line):
// article list by number, locations, suppliers, customers, orders, open items; the
// customer's goods issues with :P1 = customer number.
QString defaultListStatement(const QString& dataCaption, const QString& baseArticleQuery);

} // namespace tolvex::reports
