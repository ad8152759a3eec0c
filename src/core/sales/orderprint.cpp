/*
 * Maps each OrderDocument to a kind and a type number through choiceOf. documentCaption,
 * documentChoices and documentReport derive the captions, report titles, project files and the
 * header date to fill from that mapping. printOrderDocument and designInvoice get their job from
 * documentJob, which reports an empty working table or a database error through the asker and then
 * returns nullopt. The job reads WB_AUFTRAG over the customer private connection and carries the
 * variables of documentVariables. printOrderDocument works on a copy of the header and writes it
 * back only once a job exists.
 */
#include "orderprint.h"

#include "app/session.h"
#include "customers/customers.h"
#include "db/dberror.h"
#include "db/log.h"
#include "reports/sessionreports.h"
#include "reports/texts.h"
#include "settings/messages.h"

#include <memory>
#include <optional>

namespace tolvex::sales {

namespace {

// Two-digit day and month with a four-digit year, separated by dots.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The connection index of the customer private database in the customer report control.
constexpr int kKundePrivat = 1;

// Kind of document and its type 1..3.
struct Choice {
    enum Kind { Pick, Quote, Confirmation, DeliveryNote, Invoice } kind;
    int type;
};

// The type is the offset from the first member of its group, so Confirmation2 (5) minus
// Confirmation1 (4) plus 1 gives 2. This depends on the enum order. Invoices fall out of the
// switch to the final return.
Choice choiceOf(OrderDocument d) {
    switch (d) {
    case OrderDocument::PickList:
        return {Choice::Pick, 1};
    case OrderDocument::Quote1:
    case OrderDocument::Quote2:
    case OrderDocument::Quote3:
        return {Choice::Quote, int(d) - int(OrderDocument::Quote1) + 1};
    case OrderDocument::Confirmation1:
    case OrderDocument::Confirmation2:
    case OrderDocument::Confirmation3:
        return {Choice::Confirmation, int(d) - int(OrderDocument::Confirmation1) + 1};
    case OrderDocument::DeliveryNote1:
    case OrderDocument::DeliveryNote2:
    case OrderDocument::DeliveryNote3:
        return {Choice::DeliveryNote, int(d) - int(OrderDocument::DeliveryNote1) + 1};
    case OrderDocument::Invoice1:
    case OrderDocument::Invoice2:
    case OrderDocument::Invoice3:
        break;
    }
    return {Choice::Invoice, int(d) - int(OrderDocument::Invoice1) + 1};
}

// The pick list is ordered by LAGER, then LAGERORT; every other document is ordered by ZAEHLER.
QString positionsStatement(OrderDocument document) {
    return document == OrderDocument::PickList
               ? QStringLiteral("SELECT * FROM WB_AUFTRAG ORDER BY LAGER ASC, LAGERORT ASC")
               : QStringLiteral("SELECT * FROM WB_AUFTRAG ORDER BY ZAEHLER");
}

// The header's texts as the order window shows them, by their variables.
const std::pair<const char*, QString OrderHeader::*> kHeaderTexts[] = {
    {"A_ERSTELLUNGSDATUM", &OrderHeader::creationDate},
    {"A_BUCHUNGSDATUM", &OrderHeader::bookingDate},
    {"A_ANGEBOTSDATUM", &OrderHeader::quoteDate},
    {"A_AUFTRAGSBESTAETIGUNGSDATUM", &OrderHeader::confirmationDate},
    {"A_RECHNUNGSDATUM", &OrderHeader::invoiceDate},
    {"A_LIEFERSCHEINDATUM", &OrderHeader::deliveryNoteDate},
    {"A_SACHBEARBEITER", &OrderHeader::clerk},
    {"A_RABATT", &OrderHeader::discount},
    {"A_SKONTO", &OrderHeader::cashDiscount},
    {"A_SKONTOTAGE", &OrderHeader::cashDiscountDays},
    {"A_ZAHLUNGSZIEL", &OrderHeader::paymentTerm},
    {"A_LIEFERTERMIN", &OrderHeader::deliveryTerm},
    {"A_KOMISSION", &OrderHeader::commission},
    {"A_PACKMASSE", &OrderHeader::packageSize},
};

// The rates of the customer settings; 0 when they cannot be read.
std::pair<int, int> vatRates(const app::Session& session) {
    // A failure is logged and both rates become 0, so the document still prints.
    try {
        const app::SettingsRow row = app::SettingsRow::load(session.kundeMain(), QStringLiteral("AKSystem"));
        return {row.integer(QStringLiteral("MWST_NORMAL")), row.integer(QStringLiteral("MWST_ERMAESSIGT"))};
    } catch (const db::DbError& e) {
        db::logHandled(e, "customer settings not read for the order document");
        return {0, 0};
    }
}

// The job over the positions of the working table with the document's variables.
reports::PrintJobSpec positionsJob(const app::Session& session, const OrderHeader& header,
                                   const OrderWorkTable& work, OrderDocument document) {
    // The totals come from the working table with the header's tax setting, and the variables are
    // built from those totals.
    const DocumentReport report = documentReport(document);
    reports::PrintJobSpec job;
    job.title = report.title;
    job.project = report.project;
    job.data.connection = kKundePrivat;
    job.data.statement = positionsStatement(document);
    job.extras.variables = documentVariables(session, header, work.totals(header.tax));
    return job;
}

// The job of a document, or nullopt after its message: without positions the informing text,
// a database failure while reading the positions, the customer or the totals its error.
std::optional<reports::PrintJobSpec> documentJob(const app::Session& session, app::Asker& asker,
                                                 const OrderHeader& header, const OrderWorkTable& work,
                                                 OrderDocument document) {
    // Only db::DbError is turned into a message here; any other exception reaches the caller.
    try {
        if (work.count() == 0) {
            asker.inform(settings::message(msg::KeineAuftragspositionen));
            return std::nullopt;
        }
        return positionsJob(session, header, work, document);
    } catch (const db::DbError& e) {
        asker.failure(reports::text(reports::Text::PrintFailed), e.detail());
        return std::nullopt;
    }
}

} // namespace

// The pick list carries no "- Typ" suffix although choiceOf gives it type 1; DeliveryNote3 gives
// "Lieferschein - Typ3".
QString documentCaption(OrderDocument document) {
    const Choice c = choiceOf(document);
    const QString type = QStringLiteral(" - Typ%1").arg(c.type);
    switch (c.kind) {
    case Choice::Pick:
        return QStringLiteral("Pickliste");
    case Choice::Quote:
        return QStringLiteral("Angebot") + type;
    case Choice::Confirmation:
        return QStringLiteral("Auftragsbestätigung") + type;
    case Choice::DeliveryNote:
        return QStringLiteral("Lieferschein") + type;
    case Choice::Invoice:
        break;
    }
    return QStringLiteral("Rechnung") + type;
}

// Walks the enum from PickList to Invoice3, thirteen entries. An unbooked order keeps the first
// four: PickList and Quote1 to Quote3.
QList<OrderDocument> documentChoices(bool booked) {
    QList<OrderDocument> all;
    for (int d = int(OrderDocument::PickList); d <= int(OrderDocument::Invoice3); ++d)
        all << OrderDocument(d);
    return booked ? all : all.mid(0, 4);
}

// Invoice2 gives title "Rechnung2", project "AufRech2.lst", date invoiceDate and invoice true;
// only invoices set that flag.
DocumentReport documentReport(OrderDocument document) {
    const Choice c = choiceOf(document);
    const QString n = QString::number(c.type);
    switch (c.kind) {
    case Choice::Pick:
        return {QStringLiteral("Picklist"), QStringLiteral("AufPick1.lst"), nullptr, false};
    case Choice::Quote:
        return {QStringLiteral("Angebot") + n, QStringLiteral("AufAngb%1.lst").arg(n),
                &OrderHeader::quoteDate, false};
    case Choice::Confirmation:
        return {QStringLiteral("Auftragsbestaetigung") + n, QStringLiteral("AufBest%1.lst").arg(n),
                &OrderHeader::confirmationDate, false};
    case Choice::DeliveryNote:
        return {QStringLiteral("Lieferschein") + n, QStringLiteral("AufLief%1.lst").arg(n),
                &OrderHeader::deliveryNoteDate, false};
    case Choice::Invoice:
        break;
    }
    return {QStringLiteral("Rechnung") + n, QStringLiteral("AufRech%1.lst").arg(n), &OrderHeader::invoiceDate,
            true};
}

reports::Variables documentVariables(const app::Session& session, const OrderHeader& header,
                                     const customers::OrderTotals& totals) {
    reports::Variables v;
    // The order's own customer, every column.
    const customers::CustomerStore store(session.kundeMain());
    // Customer variables are added only when the customer is found; otherwise the document has
    // none of them.
    if (const std::optional<customers::CustomerRecord> customer = store.load(header.customer))
        for (const QString& column : customers::customerColumns())
            v.append({column, customer->value(column)});
    const auto add = [&v](const char* name, const QVariant& value) {
        v.append({QLatin1String(name), value});
    };
    add("A_AUFTRAGSNUMMER", header.number);
    add("A_AUFTRAGSDATUM", header.date);
    for (const auto& [name, field] : kHeaderTexts)
        add(name, header.*field);
    for (int i = 0; i < 4; ++i) {
        // value(i) yields an empty string when the header holds fewer than four remarks or free
        // fields.
        v.append({QStringLiteral("A_BEMERKUNG%1").arg(i + 1), header.remarks.value(i)});
        v.append({QStringLiteral("A_FREIFELD%1").arg(i + 1), header.freeFields.value(i)});
    }
    add("A_GESAMTRABATTSUMME", totals.discount.toText(2));
    add("A_GESAMTNETTOSUMME", totals.net.toText(2));
    add("A_GESAMTBRUTTOSUMME", totals.gross.toText(2));
    add("A_GESAMTMWSTSUMME", totals.vat.toText(2));
    add("A_MWST_STRING", totals.vatLabel);
    // AKSystem is read again on every call.
    const auto [normal, reduced] = vatRates(session);
    add("MWST_NORMAL", normal);
    add("MWST_ERMAESSIGT", reduced);
    return v;
}

bool printOrderDocument(app::Session& session, app::Asker& asker, reports::ReportFrontend& frontend,
                        OrderHeader& header, const OrderWorkTable& work, OrderDocument document,
                        reports::Target target, const QString& pdfPath) {
    // An empty date of the document becomes today before the variables are taken; without
    // positions the header stays as it was.
    const DocumentReport report = documentReport(document);
    // A blank or whitespace-only date of the document is set to today in kDateFormat; the pick
    // list has no date pointer and is left as is.
    OrderHeader printed = header;
    if (report.date && (printed.*report.date).trimmed().isEmpty())
        printed.*report.date = QDate::currentDate().toString(kDateFormat);
    std::optional<reports::PrintJobSpec> job = documentJob(session, asker, printed, work, document);
    if (!job)
        return false;
    // The filled date reaches the caller only when a job was built. It is written back before the
    // run, so it stays even if the report fails.
    header = printed;
    job->target = target;
    job->extras.pdfPath = pdfPath;
    const std::unique_ptr<reports::ReportControl> control = reports::customerReportControl(session, frontend);
    return control->run(*job).ok();
}

// The header is const here, so no date is filled.
bool designInvoice(app::Session& session, app::Asker& asker, reports::ReportFrontend& frontend,
                   const OrderHeader& header, const OrderWorkTable& work) {
    std::optional<reports::PrintJobSpec> job =
        documentJob(session, asker, header, work, OrderDocument::Invoice1);
    if (!job)
        return false;
    // The job is built as Invoice1 ("Rechnung1", AufRech1.lst) for its statement and variables,
    // then its title and project are replaced before the designer opens.
    job->title = QStringLiteral("Rechnung");
    job->project = QStringLiteral("AufRech2.lst");
    job->designer = true;
    const std::unique_ptr<reports::ReportControl> control = reports::customerReportControl(session, frontend);
    return control->run(*job).ok();
}

} // namespace tolvex::sales
