// Printing an order document without the order window: auftrag-drucken loads the order, sets the
// given dates and term, prints the chosen document into a PDF and saves the order as "&OK" of the
// window does; after an invoice the order's open item is created.
#include "cli.h"
#include "reportfrontend.h"

#include "sales/openitems.h"
#include "sales/orderlist.h"
#include "sales/orderprint.h"
#include "sales/orders.h"
#include "settings/messages.h"

#include <QFileInfo>

namespace tolvex::cli {

namespace {

using sales::OrderDocument;

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// --dokument and the document of type 1 (the others follow it in the enumeration).
struct DocumentName {
    // Lower-case text that is compared with the trimmed, lower-cased --dokument.
    const char* name;
    // For typed documents this is the type-1 value; types 2 and 3 are the two values after it.
    OrderDocument first;
    // False only for the pick list, which gets its own value whatever --typ says.
    bool typed;
};
// The table order is also the order in which documentNames() lists the accepted names.
const DocumentName kDocuments[] = {
    {"pickliste", OrderDocument::PickList, false},
    {"angebot", OrderDocument::Quote1, true},
    {"auftragsbestaetigung", OrderDocument::Confirmation1, true},
    {"lieferschein", OrderDocument::DeliveryNote1, true},
    {"rechnung", OrderDocument::Invoice1, true},
};

// Joins all accepted names with ", " for the message about an unknown --dokument.
QString documentNames() {
    QStringList names;
    for (const DocumentName& d : kDocuments)
        names << QLatin1String(d.name);
    return names.join(QStringLiteral(", "));
}

// The document of --dokument and --typ; nullopt after its message.
std::optional<OrderDocument> chosenDocument(Context& ctx) {
    // Matching ignores case and surrounding blanks, so " Rechnung " is accepted.
    const QString name = ctx.options().value(QStringLiteral("dokument")).trimmed().toLower();
    if (name.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--dokument")));
        return std::nullopt;
    }
    // --typ defaults to 1. It is checked before the name is looked up, so --typ 5 is refused even
    // with pickliste.
    const QString typeText = ctx.options().value(QStringLiteral("typ"), QStringLiteral("1"));
    bool ok = false;
    const int type = typeText.toInt(&ok);
    if (!ok || type < 1 || type > 3) {
        ctx.message(settings::message(msgkey::AuftragDruckTyp).arg(typeText));
        return std::nullopt;
    }
    // For example, rechnung with --typ 3 gives the value two places after Invoice1, while
    // pickliste always gives PickList.
    for (const DocumentName& d : kDocuments)
        if (name == QLatin1String(d.name))
            return OrderDocument(int(d.first) + (d.typed ? type - 1 : 0));
    ctx.message(settings::message(msgkey::AuftragDruckDokumentUnbekannt).arg(name, documentNames()));
    return std::nullopt;
}

// --rechnungsdatum and --zahlbar-tage into the header; false after the message.
bool applyTerms(Context& ctx, sales::OrderHeader& header) {
    // Each field of the header changes only when its option is given; otherwise the stored value
    // is kept.
    if (ctx.options().isSet(QStringLiteral("rechnungsdatum"))) {
        const QString text = ctx.options().value(QStringLiteral("rechnungsdatum")).trimmed();
        const QDate date = QDate::fromString(text, kDateFormat);
        if (!date.isValid()) {
            ctx.message(settings::message(msgkey::CliKeinDatum).arg(text));
            return false;
        }
        header.invoiceDate = date.toString(kDateFormat);
    }
    if (ctx.options().isSet(QStringLiteral("zahlbar-tage"))) {
        const QString text = ctx.options().value(QStringLiteral("zahlbar-tage")).trimmed();
        bool ok = false;
        const int days = text.toInt(&ok);
        // Zero days is accepted. Negative numbers or text that is not a number are refused.
        if (!ok || days < 0) {
            ctx.message(settings::message(msgkey::CliKeineZahl).arg(text));
            return false;
        }
        // The term is stored as the parsed number, so "014" becomes "14".
        header.paymentTerm = QString::number(days);
    }
    return true;
}

int runAuftragDrucken(Context& ctx) {
    app::Session& session = ctx.session();
    if (!session.hasCustomerModule()) {
        ctx.message(settings::message(msgkey::CliKeinKundenmodul));
        return Failed;
    }
    const QString number = ctx.options().value(QStringLiteral("auftrag")).trimmed();
    const QString pdf = ctx.options().value(QStringLiteral("pdf")).trimmed();
    // The options are checked in this order, so a missing --auftrag is reported before a missing
    // --pdf; both give Usage.
    for (const auto& [given, option] : {std::pair{number, "--auftrag"}, std::pair{pdf, "--pdf"}})
        if (given.isEmpty()) {
            ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QLatin1String(option)));
            return Usage;
        }
    const std::optional<OrderDocument> document = chosenDocument(ctx);
    if (!document)
        return Usage;
    // The right is checked only after the option checks, so a usage error is reported even to a
    // workstation that lacks the change right.
    if (!sales::orderRights(session).change) {
        ctx.message(settings::message(msgkey::AuftragDruckKeinRecht));
        return Failed;
    }
    // The same N becomes a quote's stored number with --angebot and an order's stored number
    // without it.
    const bool quote = ctx.options().isSet(QStringLiteral("angebot"));
    const QString stored =
        sales::storedNumber(quote ? sales::DocumentKind::Quote : sales::DocumentKind::Order, number);
    std::optional<sales::OrderHeader> header = sales::loadHeader(session, stored);
    // An order asked for as such must not be a quote and the other way round.
    if (!header || (header->kind == sales::DocumentKind::Quote) != quote) {
        ctx.message(
            settings::message(quote ? msgkey::AuftragDruckAngebotFehlt : msgkey::AuftragDruckAuftragFehlt)
                .arg(number));
        return Failed;
    }
    // The window offers the quote list for quotes and unbooked orders, all documents for booked ones.
    const QList<OrderDocument> offered = sales::documentChoices(header->booked);
    // A document that is not offered for the order's booked state is refused, and the message
    // lists the captions that are offered.
    if (!offered.contains(*document)) {
        QStringList captions;
        for (OrderDocument d : offered)
            captions << sales::documentCaption(d);
        ctx.message(settings::message(msgkey::AuftragDruckNurGebucht)
                        .arg(sales::documentCaption(*document), captions.join(QStringLiteral(", "))));
        return Failed;
    }
    // The terms change only the header in memory; they reach storage through saveOrder below, and
    // only after the print succeeds.
    if (!applyTerms(ctx, *header))
        return Usage;

    sales::OrderWorkTable work(session);
    work.loadFrom(*header, false);
    CliReportFrontend frontend(ctx);
    // This absolute path is passed to the printer and, on success, written to standard output.
    const QString path = QFileInfo(pdf).absoluteFilePath();
    // Printing comes before saving. A failed print leaves the order unsaved, and a failed save
    // after a successful print still fails the command.
    if (!sales::printOrderDocument(session, ctx.asker(), frontend, *header, work, *document,
                                   reports::Target::Pdf, path))
        return Failed;
    const sales::Outcome saved =
        sales::saveOrder(session, *header, work.totals(header->tax), work.positions());
    if (!saved.ok) {
        ctx.message(saved.message);
        if (!saved.detail.isEmpty())
            ctx.err() << saved.detail << QLatin1Char('\n');
        return Failed;
    }
    // The path is printed only after the save has succeeded.
    ctx.out() << path << QLatin1Char('\n');
    // Only invoice documents create the open item, and only after the save. If that fails, the
    // exit code is Failed even though the order has already been saved.
    if (sales::documentReport(*document).invoice &&
        !sales::createOpenItem(session, ctx.asker(), header->stored(), header->customer))
        return Failed;
    return Done;
}

const Registration auftragDrucken(Command{
    QStringLiteral("auftrag-drucken"),
    QStringLiteral("auftrag-drucken --auftrag N [--angebot] --dokument "
                   "rechnung|lieferschein|auftragsbestaetigung|angebot|pickliste [--typ 1|2|3] "
                   "[--rechnungsdatum TT.MM.JJJJ] [--zahlbar-tage T] --pdf DATEI   druckt ein Dokument des "
                   "Auftrags (oder mit --angebot des Angebots) in eine PDF-Datei und speichert den Auftrag; "
                   "nach einer Rechnung wird der Offene Posten angelegt"),
    {{QStringLiteral("auftrag"), true},
     {QStringLiteral("angebot"), false},
     {QStringLiteral("dokument"), true},
     {QStringLiteral("typ"), true},
     {QStringLiteral("rechnungsdatum"), true},
     {QStringLiteral("zahlbar-tage"), true},
     {QStringLiteral("pdf"), true}},
    true,
    runAuftragDrucken});

} // namespace

} // namespace tolvex::cli
