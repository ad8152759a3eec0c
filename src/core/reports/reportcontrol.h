#pragma once

#include "job.h"
#include "page.h"
#include "project.h"
#include "result.h"
#include "rowsource.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <optional>

class QPrinter;

namespace tolvex::reports {

using Variables = QList<QPair<QString, QVariant>>;

// What a designer is opened with: the data's field names (also without rows), the first
// rows as sample for its preview, and the variables of the job.
struct DesignData {
    QStringList fields;
    QList<QVariantList> sampleRows;
    Variables variables;
    ProjectType type = ProjectType::List;
    // multi-table projects: per table id its field names (already prefixed "Art.")
    QHash<QString, QStringList> tableFields;
};

// What the report operations need from the windows (or from the command-line tool): the
// progress box, the print-options dialog, the preview, the designer and message boxes.
// The core itself shows nothing.
class ReportFrontend {
public:
    virtual ~ReportFrontend() = default;
    virtual void beginProgress(const QString& title) {}
    // percent -1: unknown. Returning false cancels the job.
    virtual bool progress(int percent, const QString& text) { return true; }
    virtual void endProgress() {}
    // The printer jobs go to; nullptr when there is none.
    virtual QPrinter* printer() { return nullptr; }
    // The print-options dialog (title "Wählen Sie die Druckoptionen.."): printer, copies,
    // first and last page. False: cancelled.
    virtual bool printOptions(QPrinter& printer, const QString& title) { return true; }
    // Shows laid-out pages; returns when the preview is closed.
    virtual void preview(const QList<Page>& pages, const QString& title) = 0;
    // Opens the designer on a project file; returns when it is closed.
    virtual void design(const QString& projectPath, const QString& title, const DesignData& data) = 0;
    virtual void inform(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
};

// Where a job goes. The numbers 0 and 1 are those of the calls' DruckOderVorschau.
enum class Target { Preview = 0, Printer = 1, Pdf = 2 };

// One read-only query of a job: statement, named parameters, sort columns, row filter.
struct QuerySpec {
    int connection = 0; // index into the control's connections (Con)
    QString statement;
    Params params;
    QString sort;   // "BEMERKUNG Desc,ARTIKELNUMMER Desc": replaces the statement's ORDER BY
    QString filter; // expression on the rows, for example "(Artikelnummer =  '1001')"
};

// Everything a data-bound job needs beyond the call's own arguments.
struct JobExtras {
    Variables variables; // defined before every page
    JobHooks hooks;      // page variables, line fields
    int copies = 0;      // labels: copies of every record (the label count)
    bool rowsAsVariables = false;
    QString progressTitle; // empty: "Drucke..." / "Drucke in Vorschau..."
    QString pdfPath;       // Target::Pdf
};

// One print job over a query: what the operations DruckenEinfach and
// DruckenEinfachMitDataSource take as positional arguments. Target::Pdf writes extras.pdfPath.
struct PrintJobSpec {
    QString title;   // DruckName
    QString project; // Report
    ProjectType type = ProjectType::List;
    QuerySpec data;
    Target target = Target::Preview;
    std::optional<bool> printOptions; // DruckOptionen; unset: the control's "Druckdialog zeigen"
    bool designer = false;            // P_Designer
    JobExtras extras;
};

// The serial/batch list of one receipt (which 1) or issue (2): what Report_Liste_Drucken takes
// as positional arguments. The variables come from the journal row of the booking (article,
// date, time) joined with its article, the fields from each row of `rows`.
struct SerialListJob {
    int which = 1;   // WelcheDaten
    QString project; // Dateiname
    RowSource* rows = nullptr;
    int rowsRemaining = -1; // nRecsRemaining: rows that follow, -1 unknown
    QString article;
    QDate date;
    QString time;
    Target target = Target::Preview;
    JobExtras extras;
};

// One table of a multi-table report. A top-level table reads its query; a sub-table runs
// its statement again for every row of its parent, the parameters (":P1", ":P2" ...) being
// the values of the parent's link columns.
struct TableSource {
    QString id;      // "Art", "LOrt", "Lief"
    QString caption; // "Artikel", "Lagerorte", "ZugLieferanten"
    QuerySpec query;
    QString parent; // empty: top-level
    QStringList linkColumns;
    QString relation; // "Art2LOrt" (kind "1zuN")
};

struct MultiTableSpec {
    QString title;
    QString project;
    QList<TableSource> tables;
    Target target = Target::Preview;
    bool designer = false;
    JobExtras extras;
};

// A two-table report: master "Art" and detail "LOrt" or "Lief" (Algorithms of the report
// catalogue), in the general form.
MultiTableSpec masterDetail(const QString& title, const QString& project, const QuerySpec& master,
                            const QString& detailId, const QString& detailCaption, const QuerySpec& detail,
                            const QStringList& linkColumns, const QString& masterId = QStringLiteral("Art"),
                            const QString& masterCaption = QStringLiteral("Artikel"));

// The report control of the warehouse (and, with other connections, of the customer
// module): runs print, preview, PDF and designer jobs over a read-only query. The query is
// opened for the job and closed afterwards, also after a failure.
class ReportControl {
public:
    // connections: index = the calls' Con (warehouse 0, private 1; customer control: customer
    // 0, customer private 1, customer warehouse 2).
    ReportControl(QString projectFolder, QList<QSqlDatabase> connections, ReportFrontend& frontend);

    // "Druckdialog zeigen": whether the print-options dialog is shown. All calls pass it.
    bool printOptionsFlag() const { return m_printOptions; }
    void setPrintOptionsFlag(bool on) { m_printOptions = on; }
    // Variables defined for every job (the business's letterhead "FirmaName1" ...).
    void setCommonVariables(Variables variables) { m_common = std::move(variables); }
    const QString& projectFolder() const { return m_folder; }
    ReportFrontend& frontend() { return m_frontend; }

    // The jobs. Each shows its own messages through the frontend.
    Outcome run(const PrintJobSpec& spec);
    Outcome run(const SerialListJob& job);
    Outcome run(const MultiTableSpec& spec) { return runTables(spec); }

    // The operations by their names, thin wrappers of run() (Con, DruckOderVorschau 1 printer /
    // 0 preview, ProjektTyp 0 list / 1 card / 2 label).
    Outcome DruckenEinfach(const QString& DruckName, const QString& Report, int Con, const QString& Filter,
                           bool DruckOptionen, bool P_Designer, const QString& SortFelder,
                           const Params& P_Params, const QString& statement, int DruckOderVorschau,
                           int ProjektTyp, const JobExtras& extras = {});
    // The statement's parameters come from the current row of a data source: each
    // ":NAME" gets the value of the column of the same name.
    Outcome DruckenEinfachMitDataSource(const QString& DruckName, const QString& Report, int Con,
                                        const QString& Filter, bool DruckOptionen, bool P_Designer,
                                        const QString& SortFelder, const QString& statement,
                                        const QSqlRecord& P_DataSource, int DruckOderVorschau, int ProjektTyp,
                                        const JobExtras& extras = {});
    Outcome DruckenMasterDetailReport(bool bPreview, const MultiTableSpec& spec);
    // Serial/batch list of one receipt (WelcheDaten 1) or issue (2): variables from the
    // journal row of the booking joined with its article, fields per row of `rows`.
    Outcome Report_Liste_Drucken(int WelcheDaten, const QString& Dateiname, RowSource& rows,
                                 int nRecsRemaining, bool bPreview, const QString& article, const QDate& date,
                                 const QString& time, const JobExtras& extras = {});

    // Runs a multi-table report to its target. When a table's data cannot be opened the
    // user is informed "Fehler bei der Initialisierung dieses Report".
    Outcome runTables(const MultiTableSpec& spec);

private:
    Outcome openQuery(const QuerySpec& q, std::unique_ptr<SqlRowSource>* out) const;
    Outcome openDesigner(const QString& projectPath, const QString& title, const DesignData& data);
    Outcome output(const Project& project, const PrintJobSpec& spec, RowSource& rows);

    QString m_folder;
    QList<QSqlDatabase> m_connections;
    ReportFrontend& m_frontend;
    bool m_printOptions = true;
    Variables m_common;
};

// Named parameters of a statement (":P1", ":Artikelnummer") in order of appearance,
// without the colon; parameters inside quotes do not count.
QStringList statementParameters(const QString& statement);

// The parameters of a statement from the current row of a data source: each ":NAME" gets the
// value of the column of the same name (null when there is none).
Params paramsFromRecord(const QString& statement, const QSqlRecord& record);

// Reads every column of the first row of a statement as variables (prefix before each
// name). False when the statement fails; no row defines nothing.
bool variablesFromStatement(const QSqlDatabase& db, const QString& statement, const Params& params,
                            Variables* out, const QString& prefix = {}, QString* error = nullptr);

} // namespace tolvex::reports
