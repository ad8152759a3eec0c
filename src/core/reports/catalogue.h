#pragma once

#include "export.h"
#include "project.h"
#include "reportcontrol.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace tolvex::reports {

// ------------------------------------------------------------------ report control window

// What a choice of the window "TOLVEX Lager 2 - Report-Steuerung" prints.
enum class SteuerungData {
    ArticleList,      // the article list's current statement and parameters
    ArticleLocations, // two tables "Art" -> "LOrt"
    ArticleSuppliers, // two tables "Art" -> "Lief"
    Locations,        // the location master
    LocationsWithArticles,
    Suppliers,
    CurrentArticleLabels, // labels of the current article, as many as the label count
    LocationLabels,       // the location master statement
};

struct SteuerungChoice {
    QString caption; // "Artikelübersicht"
    QString title;   // job title ("" where the catalogue gives none)
    QString project;
    ProjectType type;
    SteuerungData data;
    QString designerProject; // the two-table projects open in the designer under these names
    QString designerTitle;
};

QList<SteuerungChoice> steuerungChoices();

QString locationMasterStatement(); // "SELECT * FROM Lager ORDER BY Lager, Lagerort"
QString locationsWithArticlesStatement();
QString supplierListStatement();           // "SELECT * FROM Lieferanten ORDER BY Lieferantennummer, Name1"
QString articleLocationsDetailStatement(); // the article's location rows, :P1 = article number
QString articleSuppliersDetailStatement(); // the article's supplier pool, :P1 = article number

// Filter of "Etiketten/akt. Artikel": "(Artikelnummer =  '" + number + "')" (quotes doubled).
QString currentArticleFilter(const QString& articleNumber);

// ------------------------------------------------------------------ data export

struct ExportFormatChoice {
    QString caption;     // "Microsoft Excel (xlsx)"
    QString exporter;    // "XLS"
    QString defaultFile; // "export.xlsx"
    QString filter;      // "*.XLSX"
    bool tableProject;   // uses the "Gr" table project
};
QList<ExportFormatChoice> exportFormats();

enum class ConnectionRole { Lager, Privat, Kunde, KundePrivat, KundeLager };

struct ExportDataChoice {
    QString caption; // "Artikel-Stammdaten"
    QString project; // layout project; the table project ends in "Gr"
    ConnectionRole connection;
    QString statement; // empty: the statement of the list as currently shown
};
QList<ExportDataChoice> exportDataChoices();         // warehouse window
QList<ExportDataChoice> customerExportDataChoices(); // customer window

// The project of a data choice for an exporter: "XLS", "TXT" and "XML" take the table
// project ("ExportStammLisGr.lst"), the others the layout project.
QString exportProject(const QString& layoutProject, const QString& exporter);

// The options the export windows hand to the engine.
ExportOptions exportOptions(const QString& filePath, const QString& exporter, bool showResult,
                            const QString& worksheetName, bool warehouseWindow);

// ------------------------------------------------------------------ designer lists

struct DesignerChoice {
    QString caption;
    QString project; // empty: opened by another window
};
QList<DesignerChoice> mainDesignerChoices();
QList<DesignerChoice> customerDesignerChoices();

// The folder of the project files for a program folder: its "reports" folder, else the
// project files that came with the build, else the program folder itself.
QString projectFolderOf(const QString& programFolder);

// Every project file the system names, each once (names as the catalogue spells them;
// lookup ignores case, so "ART_LAG.lst" and "Art_Lag.lst" are one file).
QStringList allProjectFiles();

// ------------------------------------------------------------------ variables

// The business's letterhead from ALSYSTEM: FirmaName1 ... FirmaName4, FirmaStrasse, FirmaPlz,
// FirmaOrt, FirmaLand. Empty when the row cannot be read.
Variables companyVariables(const QSqlDatabase& lager);

// Every column of a row as variable, the name prefixed ("OP_" for the open item).
Variables recordVariables(const QSqlRecord& record, const QString& prefix = {});
// The customer control's variables: customer lists (every column of the current customer,
// MWST_NORMAL, MWST_ERMAESSIGT, F_ALLE_KUNDEN "1"/"0") and open items (the item's customer,
// "OP_" + every column of the item). Order documents add their A_... values to the
// customer's columns and MWST_NORMAL, MWST_ERMAESSIGT themselves.
Variables customerListVariables(const QSqlRecord& customer, int mwstNormal, int mwstErmaessigt,
                                bool allCustomers);
Variables openItemVariables(const QSqlRecord& customer, const QSqlRecord& openItem);

// Variables of the bill of materials: F_Artikelnummer ("Ohne" when not found) ...,
// F_BenoetigteMenge.
Variables bomVariables(const QSqlDatabase& lager, const QString& finishedArticle,
                       const QString& neededQuantity);
// Line field "@Art_Lagerortbestand" of a component row of the bill of materials.
JobHooks::LineFields bomLineFields(const QSqlDatabase& lager);
// Line fields "@Kundenname" ... of an issue row (customer module present: customer db).
JobHooks::LineFields issueCustomerLineFields(const QSqlDatabase& customers);

} // namespace tolvex::reports
