/*
 * Prints the slip of one receipt, issue or transfer journal row, and the bill of materials of a
 * finished article, through the session's warehouse report control. textsOf picks, per kind, the
 * title, card project, serial list project, journal table and date column. slipQuery builds the
 * journal-joined-with-article statement from them. printSlip either runs that statement as a card
 * job or, for a receipt or issue with serials, opens the serial-number rows over the same three
 * parameters and hands them to a serial list job. The bill of materials job adds variables and
 * line-field hooks read from the warehouse database to the component query.
 */
#include "slips.h"

#include "bom/billofmaterials.h"

#include "reports/catalogue.h"
#include "reports/rowsource.h"
#include "reports/sessionreports.h"

namespace tolvex::movements {

namespace {

// Plain Latin-1 C strings, turned into QString with QLatin1String where they are used.
struct SlipTexts {
    const char* title;
    const char* project;
    const char* serialProject;
    const char* journal;
    const char* dateColumn;
};

// The Transfer case and any value outside the three fall through to the transfer texts. Their
// serial project is empty, and printSlip never reaches its serial path for a transfer.
SlipTexts textsOf(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return {"Einzelwareneingang", "EinzelWe.crd", "EinzelWeSer.lst", "Eingang", "Lieferdatum"};
    case Kind::Issue:
        return {"Einzelwarenausgang", "EinzelWa.crd", "EinzelWaSer.lst", "Ausgang", "Lieferdatum"};
    case Kind::Transfer:
        break;
    }
    return {"Einzelwarenumbuchung", "EinzelWu.crd", "", "Umbuch", "Umbuchdatum"};
}

} // namespace

// %1 is the journal table and %2 the date column, so a receipt reads "... FROM Eingang JOIN
// Stammdaten ... (Eingang.Lieferdatum = :P2)". Every journal row matching article, date and time
// is selected.
reports::QuerySpec slipQuery(const PrintRequest& r) {
    const SlipTexts t = textsOf(r.kind);
    const QString j = QLatin1String(t.journal);
    reports::QuerySpec q;
    q.connection = 0;
    q.statement =
        QStringLiteral("SELECT * FROM %1 JOIN Stammdaten ON %1.Artikelnummer = Stammdaten.Artikelnummer "
                       "WHERE (%1.Artikelnummer = :P1) and (%1.%2 = :P2) and (%1.Uhrzeit =:P3)ORDER BY "
                       "%1.Artikelnummer")
            .arg(j, QLatin1String(t.dateColumn));
    // P2 is the date converted by dateValue; P3 is the time as given.
    q.params = {{QStringLiteral("P1"), r.artikelnummer},
                {QStringLiteral("P2"), dateValue(r.datum)},
                {QStringLiteral("P3"), r.uhrzeit}};
    return q;
}

bool printSlip(app::Session& session, reports::ReportFrontend& frontend, const PrintRequest& r,
               reports::Target target, const QString& pdfPath) {
    const SlipTexts t = textsOf(r.kind);
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(session, frontend);
    // The card path: taken without serials, and for a transfer even when withSerials is set,
    // because no transfer serial list exists.
    if (!r.withSerials || r.kind == Kind::Transfer) {
        reports::PrintJobSpec job;
        job.title = QLatin1String(t.title);
        job.project = QLatin1String(t.project);
        job.type = reports::ProjectType::Card;
        job.data = slipQuery(r);
        job.target = target;
        job.extras.pdfPath = pdfPath;
        return control->run(job).ok();
    }
    // The numbers of this receipt (in stock) or of this issue (history).
    const QString statement =
        r.kind == Kind::Receipt
            ? QStringLiteral(
                  "SELECT * FROM Seriennummern WHERE (Artikelnummer = :P1) and (Eingangsdatum = :P2) and "
                  "(E_Uhrzeit = :P3)")
            : QStringLiteral(
                  "SELECT * FROM Seriennummern_Alt WHERE (Artikelnummer = :P1) and (Ausgangsdatum = :P2) "
                  "and (A_Uhrzeit = :P3)");
    // The serial statement is bound with slipQuery's P1 to P3, so it selects the same article,
    // date and time. job.rows holds only the raw pointer, so `rows` must live until control->run
    // returns, which it does here.
    QString error;
    std::unique_ptr<reports::SqlRowSource> rows =
        reports::SqlRowSource::open(session.lager().database(), statement, slipQuery(r).params, &error);
    // When the statement cannot be opened, the error goes to the frontend and nothing is printed.
    if (!rows) {
        frontend.error(error);
        return false;
    }
    reports::SerialListJob job;
    // 1 selects the receipt serial list, 2 the issue serial list.
    job.which = r.kind == Kind::Receipt ? 1 : 2;
    job.project = QLatin1String(t.serialProject);
    job.rows = rows.get();
    job.article = r.artikelnummer;
    job.date = r.datum;
    job.time = r.uhrzeit;
    job.target = target;
    job.extras.pdfPath = pdfPath;
    return control->run(job).ok();
}

// The parameter is named "Artikelnummer", so it has to match the placeholder that
// bom::componentStatement uses.
reports::QuerySpec billOfMaterialsQuery(const QString& finishedArticle) {
    reports::QuerySpec q;
    q.connection = 0;
    q.statement = bom::componentStatement();
    q.params = {{QStringLiteral("Artikelnummer"), finishedArticle}};
    return q;
}

bool printBillOfMaterials(app::Session& session, reports::ReportFrontend& frontend,
                          const QString& finishedArticle, const QString& menge, reports::Target target,
                          const QString& pdfPath) {
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Stueckliste");
    job.project = QStringLiteral("Stcklst.lst");
    job.data = billOfMaterialsQuery(finishedArticle);
    job.target = target;
    // The quantity is handed on as the entered text, not as a number.
    job.extras.variables = reports::bomVariables(session.lager().database(), finishedArticle, menge);
    job.extras.hooks.lineFields = reports::bomLineFields(session.lager().database());
    job.extras.pdfPath = pdfPath;
    return control->run(job).ok();
}

} // namespace tolvex::movements
