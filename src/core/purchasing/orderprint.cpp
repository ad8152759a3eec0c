/*
 * Prints the purchase order lines and the order proposals through the warehouse report control.
 * printOrders first reads the order lines only to count those without a supplier name, asking
 * before it goes on. It then hands the report a job over the order-list statement with two hooks:
 * one copies supplier address and remarks from the current row into page variables, the other adds
 * more line fields and a running "Position" per supplier. printProposals runs the proposal list
 * with no question and no hooks.
 */
#include "orderprint.h"

#include "orders.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"

#include <memory>

namespace tolvex::purchasing {

namespace {

// Page variable and the order-list column it comes from.
const std::pair<const char*, const char*> kPageVariables[] = {
    {"LieferantName1", "LIEFERANTENNAME1"}, {"LieferantName2", "LIEFERANTENNAME2"},
    {"LieferantName3", "LIEFERANTENNAME3"}, {"LieferantStrasse", "LIEFERANTENSTRASSE"},
    {"LieferantPlz", "LIEFERANTENPLZ"},     {"LieferantOrt", "LIEFERANTENORT"},
    {"LieferantLand", "LIEFERANTENLAND"},   {"LieferantAnSprPartner", "LIEFERANTENANSPRECHPARTNER1"},
    {"LieferantFax", "LIEFERANTENFAX1"},    {"LieferantEigeneKundennummer", "LIEFERANTENEIGENE_KDNR"},
    {"Bestellnummer", "BESTELLNUMMER"},     {"Bemerkung", "BEMERKUNG1"},
    {"Bemerkung2", "BEMERKUNG2"},           {"Bemerkung3", "BEMERKUNG3"},
    {"Bemerkung4", "BEMERKUNG4"},           {"Bemerkung5", "BEMERKUNG5"},
};

// Further fields of every line, from the columns of the line.
const std::pair<const char*, const char*> kLineFields[] = {
    {"Bezeichnung2", "ARTIKELBEZEICHNUNG2"},
    {"Bezeichnung3", "ARTIKELBEZEICHNUNG3"},
    {"Lieferanten-Artikelnummer", "LIEFERANTENARTIKELNUMMER"},
    {"Verpackungseinheit", "VERPACKUNGSEINHEIT"},
};

} // namespace

bool printOrders(app::Session& session, app::Asker& asker, reports::ReportFrontend& frontend,
                 reports::Target target, const QString& pdfPath) {
    int withoutSupplier = 0;
    // The lines are read here only for this count; the report fetches its own rows through the
    // statement set below.
    for (const QSqlRecord& line : readOrders(session.privat()))
        withoutSupplier += line.value(QStringLiteral("LIEFERANTENNAME1")).toString().isEmpty() ? 1 : 0;
    if (withoutSupplier > 0) {
        const QString text =
            settings::MessageCatalogue::builtIn().text(msg::BestellungenOhneLieferantenDrucken);
        const app::Answer a = asker.ask({text, {}});
        // An unanswered question throws rather than counting as No; any answer other than these
        // two goes on to print.
        if (a == app::Answer::Unanswered)
            throw app::QuestionUnanswered{text};
        if (a == app::Answer::No)
            return false;
    }
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Bestellungen");
    job.project = QStringLiteral("Bestell.lst");
    job.data.connection = 1; // the private database
    job.data.statement = orderListStatement();
    job.target = target;
    job.extras.pdfPath = pdfPath;
    job.extras.hooks.pageVariables = [](reports::Scope& scope) {
        // Each page variable takes its column's value in the row the scope stands on, e.g.
        // LieferantOrt from LIEFERANTENORT.
        for (const auto& [variable, column] : kPageVariables)
            scope.defineVariable(QLatin1String(variable), scope.value(QLatin1String(column)));
    };
    // "Position" counts the lines of one supplier.
    auto position = std::make_shared<std::pair<int, QString>>(0, QString());
    // The counter and last supplier name sit behind a shared_ptr, so every copy of the hook shares
    // them across calls; it is new for each print, so each run starts at 0.
    job.extras.hooks.lineFields = [position](reports::Scope& scope, const reports::RowSource& row) {
        for (const auto& [field, column] : kLineFields)
            scope.defineField(QLatin1String(field), row.value(row.indexOf(QLatin1String(column))));
        const QString supplier = row.value(row.indexOf(QStringLiteral("LIEFERANTENNAME1"))).toString();
        // Trace for suppliers A, A, B: first row resets, Position 1; second row has the same name,
        // Position 2; third row B differs from A, resets, Position 1.
        if (position->first == 0 || supplier != position->second)
            position->first = 0;
        position->second = supplier;
        scope.defineField(QStringLiteral("Position"), ++position->first);
    };
    return control->run(job).ok();
}

bool printProposals(app::Session& session, reports::ReportFrontend& frontend, ProposalSort sort,
                    reports::Target target, const QString& pdfPath) {
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Bestellvorschläge");
    job.project = QStringLiteral("Bestellv.lst");
    // Only the proposals mode is printed here, whatever the grid shows; the sort still chooses the
    // ORDER BY.
    job.data.statement = proposalStatement(ProposalMode::Proposals, sort);
    job.target = target;
    job.extras.pdfPath = pdfPath;
    return control->run(job).ok();
}

} // namespace tolvex::purchasing
