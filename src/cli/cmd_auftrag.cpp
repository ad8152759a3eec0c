// Commands of the sales orders and quotes: create, change, show, delete a document and turn a
// quote into an order, with the numbering, amounts and questions of the order window.
#include "cli.h"

#include "app/numbers.h"
#include "articles/articlerecord.h"
#include "customers/customers.h"
#include "locations/locationtext.h"
#include "sales/orderbooking.h"
#include "sales/orders.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using sales::DocumentKind;
using sales::OrderHeader;
using sales::OrderWorkTable;
using sales::Outcome;
using sales::PositionInput;

// Implements five command-line commands for sales orders and quotes on top of the sales module.
// Each command first checks the customer module and the order right through hasModule, in most
// cases via openDocument, which also turns the given number into its stored form and loads the
// header. New and changed documents are built in an OrderWorkTable. fillPositions parses every
// --position option through readPosition before it clears the table and writes the positions, and
// save computes the totals and saves the header and positions together. Database errors are caught
// at each step and reported through ctx.failure, refusals from the sales module through refused,
// and every path returns Done, Usage, Failed or Unanswered.
QString opt(Context& ctx, const char* name) {
    return ctx.options().value(QString::fromLatin1(name));
}

// The customer module and the order right the command needs (changing, or only seeing).
bool hasModule(Context& ctx, bool changes = true) {
    // The module is checked first, so without it the order right is never asked. changes chooses
    // between mayChangeOrders and maySeeOrders and picks the matching message.
    if (!ctx.session().hasCustomerModule()) {
        ctx.message(settings::message(msgkey::CliKeinKundenmodul));
        return false;
    }
    if (changes ? !sales::mayChangeOrders(ctx.session()) : !sales::maySeeOrders(ctx.session())) {
        ctx.message(settings::message(changes ? msgkey::AuftragKeinRecht : msgkey::AuftragKeinRechtSehen));
        return false;
    }
    return true;
}

// Prints the outcome's message, and its detail on stderr when there is one. Always returns Failed,
// so callers can return its result directly.
int refused(Context& ctx, const Outcome& o) {
    ctx.message(o.message);
    if (!o.detail.isEmpty())
        ctx.err() << o.detail << QLatin1Char('\n');
    return Failed;
}

// "--auftrag N" (or the option given), with --angebot for a quote: the stored number; empty
// after the usage message.
QString storedArgument(Context& ctx, const QString& option, DocumentKind kind) {
    // An empty option counts as missing, and the empty return tells the caller to exit with Usage.
    // Otherwise kind decides how storedNumber converts the typed number.
    const QString number = ctx.options().value(option);
    if (number.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--") + option));
        return {};
    }
    return sales::storedNumber(kind, number);
}

DocumentKind kindOf(Context& ctx) {
    return ctx.options().isSet(QStringLiteral("angebot")) ? DocumentKind::Quote : DocumentKind::Order;
}

// "--steuer inkl|zzgl|ohne" into the header; false after the message.
bool applyTax(Context& ctx, OrderHeader& header) {
    if (!ctx.options().isSet(QStringLiteral("steuer")))
        return true;
    const QString given = opt(ctx, "steuer");
    // Case, surrounding spaces and dots are ignored, so "Inkl." matches inkl; the text as typed
    // goes into the error message. Without --steuer the header keeps the tax mode it already has.
    const QString t = given.trimmed().toLower().remove(QLatin1Char('.'));
    if (t == QLatin1String("inkl"))
        header.tax = customers::TaxMode::Inclusive;
    else if (t == QLatin1String("zzgl"))
        header.tax = customers::TaxMode::Added;
    else if (t == QLatin1String("ohne"))
        header.tax = customers::TaxMode::None;
    else {
        ctx.message(settings::message(msgkey::CliAuftragSteuer).arg(given));
        return false;
    }
    return true;
}

// One "--position ARTIKEL;L | ORT;MENGE[;PREIS[;RABATT%[;normal|ermaessigt]]]" as the position
// dialog would hand it over: the article's descriptions, its selling price when no price is
// given, the header's discount when no discount is given. Returns the exit code on refusal.
std::optional<PositionInput> readPosition(Context& ctx, const QString& text, const OrderHeader& header,
                                          int* code) {
    *code = Usage;
    // The code stays Usage for format errors and becomes Failed once the text is well formed, so
    // lookup failures exit differently. Three to six fields are required, e.g. "A1;1 | R2;5" gives
    // article, place and quantity, leaving price, discount and rate to their defaults.
    const QStringList f = text.split(QLatin1Char(';'));
    if (f.size() < 3 || f.size() > 6 || f.at(0).trimmed().isEmpty()) {
        ctx.message(settings::message(msgkey::CliAuftragPosition).arg(text));
        return std::nullopt;
    }
    // The sixth field accepts normal, ermaessigt or ermäßigt in any case; an empty field means
    // normal.
    const QString rate = f.value(5).trimmed().toLower();
    if (!rate.isEmpty() && rate != QLatin1String("normal") && rate != QLatin1String("ermaessigt") &&
        rate != QStringLiteral("ermäßigt")) {
        ctx.message(settings::message(msgkey::CliAuftragPosition).arg(text));
        return std::nullopt;
    }
    *code = Failed;
    PositionInput in;
    in.article = f.at(0).trimmed();
    std::optional<articles::ArticleSummary> article;
    // A database error while reading the article is reported by ctx.failure and ends with Failed.
    try {
        article = articles::readArticle(ctx.session().lager(), in.article);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return std::nullopt;
    }
    if (!article) {
        ctx.message(settings::message(msgkey::ArtikelNichtVorhanden).arg(in.article));
        return std::nullopt;
    }
    const std::optional<locations::LocationRef> where = locations::parseEntryRef(f.at(1).trimmed());
    if (!where) {
        ctx.message(settings::message(msg::LagerortUngueltig));
        return std::nullopt;
    }
    // The warehouse number is handed over as text, like the quantity and the price.
    in.warehouse = QString::number(where->lager);
    in.location = where->ort;
    in.quantity = f.at(2).trimmed();
    // A missing or empty price falls back to the article's selling price, formatted by
    // formatGermanNumber with two decimals.
    in.price = f.size() > 3 && !f.at(3).trimmed().isEmpty() ? f.at(3).trimmed()
                                                            : app::formatGermanNumber(article->vkEuro, 2);
    // A trailing percent sign is dropped, so "10%" and "10" give the same discount. When the fifth
    // field is absent the header's discount applies, but a present empty field gives an empty
    // discount.
    QString discount = f.value(4).trimmed();
    if (discount.endsWith(QLatin1Char('%')))
        discount.chop(1);
    in.discount = f.size() > 4 ? discount.trimmed() : header.discount;
    // Any accepted rate other than normal marks the position for the reduced rate.
    in.reducedRate = !rate.isEmpty() && rate != QLatin1String("normal");
    in.descriptions = {article->bezeichnung1, article->bezeichnung2, article->bezeichnung3};
    return in;
}

// Replaces the working table's positions with the --position options. Returns Done or the exit
// code after the message.
int fillPositions(Context& ctx, OrderWorkTable& work, const OrderHeader& header) {
    // Every option is parsed before the table is cleared, so a bad --position leaves the existing
    // positions untouched.
    QList<PositionInput> inputs;
    for (const QString& text : ctx.options().values(QStringLiteral("position"))) {
        int code = Done;
        const std::optional<PositionInput> in = readPosition(ctx, text, header, &code);
        if (!in)
            return code;
        inputs << *in;
    }
    try {
        work.clear();
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    // Positions are written in option order against the header's customer. The first refusal stops
    // the loop, and the positions written before it stay in the table.
    for (const PositionInput& in : inputs) {
        const Outcome o = work.write(in, header.customer);
        if (!o.ok)
            return refused(ctx, o);
    }
    return Done;
}

// "&OK": the totals of the working table and the save.
int save(Context& ctx, OrderWorkTable& work, OrderHeader& header) {
    // The totals depend on the header's tax mode, so applyTax must have run before save is called.
    customers::OrderTotals totals;
    QList<sales::OrderPosition> positions;
    try {
        totals = work.totals(header.tax);
        positions = work.positions();
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    const Outcome o = sales::saveOrder(ctx.session(), header, totals, positions);
    return o.ok ? Done : refused(ctx, o);
}

int runNeu(Context& ctx) {
    if (!hasModule(ctx))
        return Failed;
    const QString customer = opt(ctx, "kunde");
    if (customer.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--kunde")));
        return Usage;
    }
    app::Session& session = ctx.session();
    const DocumentKind kind = kindOf(ctx);
    // --nummer is only allowed when the AKSystem setting AUFTRAGSNUMMER_FREI_VERGEBEN is set. The
    // customer and this setting are checked before the header is built.
    const bool typed = ctx.options().isSet(QStringLiteral("nummer"));
    try {
        if (!customers::customerExists(session.kundeMain(), customer)) {
            ctx.message(settings::message(msgkey::KundeNichtVorhanden).arg(customer));
            return Failed;
        }
        if (typed && !app::SettingsRow::load(session.kundeMain(), QStringLiteral("AKSystem"))
                          .flag(QStringLiteral("AUFTRAGSNUMMER_FREI_VERGEBEN"))) {
            ctx.message(settings::message(msgkey::CliAuftragNummerNichtFrei));
            return Failed;
        }
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    // newHeader fills in the defaults for the kind and customer; the tax and date options then
    // override them.
    OrderHeader header = sales::newHeader(session, kind, customer);
    if (!applyTax(ctx, header))
        return Usage;
    if (ctx.options().isSet(QStringLiteral("datum"))) {
        // A date that does not parse is reported with the expected format TT.MM.JJJJ and exits
        // with Usage.
        header.date = app::parseGermanDate(opt(ctx, "datum"));
        if (!header.date.isValid()) {
            ctx.message(
                settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--datum TT.MM.JJJJ")));
            return Usage;
        }
    }
    OrderWorkTable work(session);
    if (const int code = fillPositions(ctx, work, header); code != Done)
        return code;
    // The number is drawn last, so that a refused position consumes none.
    if (typed) {
        header.number = opt(ctx, "nummer");
    } else {
        // A failed draw reports its message; nothing has been saved at this point.
        const sales::NumberDraw draw = sales::drawNumber(session, kind);
        if (!draw.ok) {
            ctx.message(draw.message);
            return Failed;
        }
        header.number = draw.number;
    }
    if (const int code = save(ctx, work, header); code != Done)
        return code;
    // Only the new number goes to stdout.
    ctx.out() << header.number << QLatin1Char('\n');
    return Done;
}

// The document of `kind` named by `option`: its header, or the exit code after the message.
int openDocument(Context& ctx, const QString& option, DocumentKind kind, std::optional<OrderHeader>& header,
                 bool changes = true) {
    if (!hasModule(ctx, changes))
        return Failed;
    const QString stored = storedArgument(ctx, option, kind);
    if (stored.isEmpty())
        return Usage;
    try {
        header = sales::loadHeader(ctx.session(), stored);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    // Only a quote request also checks the loaded kind. The not-found message shows the number
    // through shownNumber, not in its stored form.
    if (!header || (kind == DocumentKind::Quote && header->kind != DocumentKind::Quote)) {
        ctx.message(settings::message(kind == DocumentKind::Quote ? msgkey::CliKeinAngebot
                                                                  : msgkey::AuftragNichtVorhanden)
                        .arg(sales::shownNumber(stored)));
        return Failed;
    }
    return Done;
}

int runAendern(Context& ctx) {
    std::optional<OrderHeader> header;
    if (const int code = openDocument(ctx, QStringLiteral("auftrag"), kindOf(ctx), header); code != Done)
        return code;
    OrderWorkTable work(ctx.session());
    try {
        // A booked document is refused before any option is applied to it.
        if (header->booked) {
            ctx.message(settings::message(msgkey::AuftragGebuchtNichtAendern).arg(header->number));
            return Failed;
        }
        if (!applyTax(ctx, *header))
            return Usage;
        // Without --position the stored positions are loaded into the working table, so save
        // recomputes the totals over them, for example after a tax change. With --position they
        // are replaced.
        if (ctx.options().values(QStringLiteral("position")).isEmpty())
            work.loadFrom(*header, false);
        else if (const int code = fillPositions(ctx, work, *header); code != Done)
            return code;
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    if (const int code = save(ctx, work, *header); code != Done)
        return code;
    ctx.out() << settings::message(msgkey::CliAuftragGespeichert).arg(header->number) << QLatin1Char('\n');
    return Done;
}

int runLoeschen(Context& ctx) {
    std::optional<OrderHeader> header;
    if (const int code = openDocument(ctx, QStringLiteral("auftrag"), kindOf(ctx), header); code != Done)
        return code;
    app::Session& session = ctx.session();
    // stored() gives the document number in the stored form the sales calls expect.
    const QString stored = header->stored();
    try {
        if (header->booked) {
            // A booked order is deleted by reversing its booking, after the question.
            const QString question = sales::deleteQuestion(session, stored, header->customer, true);
            // Unanswered exits with the Unanswered code. No ends with Failed and nothing is
            // changed.
            const app::Answer answer = ctx.asker().ask(app::Question{question, {}});
            if (answer == app::Answer::Unanswered)
                return Unanswered;
            if (answer == app::Answer::No)
                return Failed; // declined: nothing done
            // reverseOrder may ask further questions through the asker. A cancellation there also
            // ends with Failed and prints no message.
            const sales::BookingResult r =
                sales::reverseOrder(session, ctx.asker(), stored, header->customer);
            if (r.result == sales::BookingResult::Cancelled)
                return Failed;
            if (!r.ok()) {
                ctx.message(r.message);
                if (!r.detail.isEmpty())
                    ctx.err() << r.detail << QLatin1Char('\n');
                return Failed;
            }
        } else {
            // deleteOrder asks its own questions; cancelled means the user declined.
            const Outcome o = sales::deleteOrder(session, ctx.asker(), stored, header->customer);
            if (o.cancelled)
                return Failed; // declined: nothing done
            if (!o.ok)
                return refused(ctx, o);
        }
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    } catch (const app::QuestionUnanswered&) {
        return Unanswered;
    }
    ctx.out() << settings::message(msgkey::CliAuftragGeloescht).arg(header->number) << QLatin1Char('\n');
    return Done;
}

// Amounts are printed with two decimals.
QString money(const app::Decimal& d) {
    return d.toText(2);
}

int runZeigen(Context& ctx) {
    std::optional<OrderHeader> header;
    // Showing a document needs only the right to see orders, not the right to change them.
    if (const int code = openDocument(ctx, QStringLiteral("auftrag"), kindOf(ctx), header, false);
        code != Done)
        return code;
    QList<sales::OrderPosition> positions;
    try {
        positions = sales::storedPositions(ctx.session(), *header);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    const OrderHeader& h = *header;
    // Indexed by int(h.tax). A value outside the list gives an empty field, because
    // QStringList::value returns a default string.
    static const QStringList taxNames = {QStringLiteral("inkl."), QStringLiteral("zzgl."),
                                         QStringLiteral("ohne")};
    QTextStream& out = ctx.out();
    // The output is two semicolon-separated blocks, each a header line followed by data lines: one
    // line for the document, then one line per position. The head amounts are printed as the
    // stored text.
    out << "Nummer;Art;Kunde;Datum;Steuer;Netto;Brutto;Mwst.;Rabatt;Gebucht;Zugehörig\n";
    out << QStringList{h.number,
                       h.kind == DocumentKind::Quote ? QStringLiteral("Angebot") : QStringLiteral("Auftrag"),
                       h.customer,
                       app::formatGermanDate(h.date),
                       taxNames.value(int(h.tax)),
                       h.storedNet,
                       h.storedGross,
                       h.storedVat,
                       h.storedDiscount,
                       h.booked ? QStringLiteral("J") : QStringLiteral("N"),
                       h.related}
               .join(QLatin1Char(';'))
        << '\n';
    out << "Pos.;Artikelnummer;Lager;Lagerort;Menge;Preis;Rabatt %;Mwst.%;Summe;Rabatt;Gebucht\n";
    for (const sales::OrderPosition& p : positions) {
        // The quantity uses the default precision of formatGermanNumber; the price, sum and
        // discount amount use two decimals.
        out << QStringList{QString::number(p.counter),
                           p.article,
                           QString::number(p.warehouse),
                           p.location,
                           app::formatGermanNumber(p.quantity),
                           money(p.price),
                           p.discount.toText(2),
                           QString::number(p.vatRate),
                           money(p.netSum),
                           money(p.discountAmount),
                           p.booked ? QStringLiteral("J") : QStringLiteral("N")}
                   .join(QLatin1Char(';'))
            << '\n';
    }
    return Done;
}

int runUmwandeln(Context& ctx) {
    std::optional<OrderHeader> quote;
    if (const int code = openDocument(ctx, QStringLiteral("angebot"), DocumentKind::Quote, quote);
        code != Done)
        return code;
    app::Session& session = ctx.session();
    const QString stored = quote->stored();
    OrderWorkTable work(session);
    // startCopy fills the working table from the quote and prepares the new order header. It also
    // returns the quote reference that the later link needs.
    sales::CopyStart start = sales::startCopy(session, work, stored);
    if (!start.outcome.ok)
        return refused(ctx, start.outcome);
    // The order is saved first and linked to the quote afterwards, so a refused link is reported
    // after the order already exists.
    if (const int code = save(ctx, work, start.header); code != Done)
        return code;
    const Outcome link =
        sales::linkConversion(session, start.header.number, start.quote, start.header.customer);
    if (!link.ok)
        return refused(ctx, link);
    ctx.out() << start.header.number << QLatin1Char('\n');
    return Done;
}

OptionSpec value(const char* name, bool repeatable = false) {
    return {QString::fromLatin1(name), true, repeatable};
}
OptionSpec flag(const char* name) {
    return {QString::fromLatin1(name), false};
}

// Only --position may repeat; each occurrence becomes one position, in option order.
const Registration neu(Command{
    QStringLiteral("auftrag-neu"),
    QStringLiteral(
        "auftrag-neu --kunde K [--angebot] [--nummer N] [--steuer inkl|zzgl|ohne] [--datum TT.MM.JJJJ] "
        "--position \"ARTIKEL;L | ORT;MENGE[;PREIS[;RABATT%[;normal|ermaessigt]]]\"...   legt einen "
        "Auftrag oder ein Angebot an und gibt seine Nummer aus"),
    {value("kunde"), flag("angebot"), value("nummer"), value("steuer"), value("datum"),
     value("position", true)},
    true,
    runNeu});

const Registration aendern(Command{
    QStringLiteral("auftrag-aendern"),
    QStringLiteral("auftrag-aendern --auftrag N [--angebot] [--steuer inkl|zzgl|ohne] [--position ...]...   "
                   "ändert einen Auftrag (mit --position: ersetzt seine Positionen)"),
    {value("auftrag"), flag("angebot"), value("steuer"), value("position", true)},
    true,
    runAendern});

// For a booked document, deleting means reversing its booking, as the usage text says.
const Registration loeschen(Command{
    QStringLiteral("auftrag-loeschen"),
    QStringLiteral("auftrag-loeschen --auftrag N [--angebot] --ja|--nein   löscht einen Auftrag (gebucht: "
                   "storniert ihn)"),
    {value("auftrag"), flag("angebot")},
    true,
    runLoeschen});

const Registration zeigen(Command{
    QStringLiteral("auftrag-zeigen"),
    QStringLiteral("auftrag-zeigen --auftrag N [--angebot]   zeigt Kopf, Summen und Positionen"),
    {value("auftrag"), flag("angebot")},
    true,
    runZeigen});

// Takes only --angebot, which holds the number of the quote to convert.
const Registration umwandeln(Command{
    QStringLiteral("angebot-umwandeln"),
    QStringLiteral(
        "angebot-umwandeln --angebot N   macht aus einem Angebot einen Auftrag und gibt seine Nummer aus"),
    {value("angebot")},
    true,
    runUmwandeln});

} // namespace

} // namespace tolvex::cli
