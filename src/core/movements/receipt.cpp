/*
 * The goods receipt: receiptPreset fills the tab, checkReceipt runs the entry checks in a fixed
 * order, and bookReceipt confirms, checks, plans the bill-of-materials components and then books
 * through guardedBooking. ReceiptPlan carries the parsed quantity, location and price from the
 * checks into runReceiptTransaction. That function builds one stock posting for the receipt,
 * appends the components' postings and hands all of them to postBooking. Under the article locks,
 * its callback repeats the location and maximum-stock checks and adds the article columns from
 * receiptArticleColumns; priceMode decides whether and how the entered price reaches EK_EURO.
 */
#include "receipt.h"

#include "app/numbers.h"
#include "articles/histories.h"
#include "articles/switchoff.h"
#include "bom/production.h"
#include "choices.h"
#include "flow.h"
#include "locations/stockrule.h"
#include "money.h"
#include "settings/messages.h"
#include "stock/ledger.h"

namespace tolvex::movements {

namespace {

// Every message text of this file is taken from the built-in catalogue.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// What the checks found, for the transaction.
struct ReceiptPlan {
    // Quantity parsed from input.menge after checkReceipt has rewritten it to the normalized text.
    double menge = 0;
    // Parsed from the same location entry that checkReceipt accepted, which is why bookReceipt
    // dereferences the parse result without a test.
    locations::LocationRef ref;
    double preis = 0; // entered price (price modes "J" and "M")
    // A finished article: its components, issued in the same transaction.
    bom::ProductionReceipt production;
    bom::ProductionPlan components;
};

// The production booking failed a component's check: nothing is booked.
Result productionFailed() {
    // One result for both ways production can fail: a failed component plan before the
    // transaction, or a component check thrown inside it.
    Result failed;
    failed.status = Status::Failed;
    failed.message = failureMessage(Kind::Receipt);
    failed.detail = cat().text(msgkey::StuecklisteFehlercode2);
    return failed;
}

// A null or non-numeric factor makes receiptArticleColumns skip the second-currency price.
QVariant euroFactor(const db::Connection& lager) {
    db::Query q(lager, cat().text(msgkey::BuchungFehlerStammdaten));
    q.prepare(QStringLiteral("SELECT EURO_UMRECHNUNGSFAKTOR FROM ALSYSTEM"));
    return q.scalar();
}

Result runReceiptTransaction(app::Session& session, app::Asker& asker, const ReceiptInput& input,
                             const ReceiptPlan& plan, const FlowOptions& options) {
    const locations::ProposalMode mode = locations::proposalMode(session.settings());
    const PriceMode prices = priceMode(session.settings());

    stock::Posting posting =
        stockPosting(stock::JournalKind::Receipt, input.artikelnummer, input.datum, plan.menge, plan.ref,
                     input.sachbearbeiter, input.bemerkungen, input.kundennummer, input.nummer);
    // The first journal entry is the receipt's stock row; without a price mode it records 0
    // instead of the entered price.
    std::get<stock::StockJournalRow>(posting.journal[0]).preis = prices != PriceMode::None ? plan.preis : 0.0;
    // The serial/batch rows are booked only while serial and batch numbers are switched on.
    if (serialsOn(session))
        posting.serialReceipt =
            stock::SerialReceipt{input.artikelnummer, input.datum,       {},          plan.ref.lager,
                                 plan.ref.ort,        input.bemerkungen, input.serien};

    // Under the locks: the location must still be offered and hold the quantity; the order
    // quantity and the price are computed from the locked article.
    posting.underLock = [&](const db::Connection& conn, const stock::LockedArticle& locked, const OwnAnswers&,
                            stock::Posting& p) {
        const ArticleRow& article = locked.article;
        const MasterRow master = readMaster(conn, plan.ref, true);
        // Here the location counts as the article's own when the locked article has a row for it,
        // instead of the location scan used in checkReceipt.
        if (!receiptListOffers(conn, mode, {article.erfordLager, article.erfordLagerorttyp}, plan.ref,
                               locked.row(plan.ref) != nullptr, master))
            throw Refusal{Result::refused(cat().text(msg::LagerortUngueltig), Field::Lagerort)};
        // A maximum of 0 or less means no limit. Example: maximum 100, stock 95, quantity 6 gives
        // 101 > 100 and is refused; rounding both sides keeps an exact 100 from failing on float
        // noise.
        if (master.bestandMax > 0 &&
            app::roundQuantity(plan.menge + stockAt(conn, plan.ref)) > app::roundQuantity(master.bestandMax))
            throw Refusal{Result::refused(cat().text(msgkey::WareneingangsmengeUeberschreitetMaximum),
                                          Field::Lagerort)};

        // Without a price mode no price is passed, so no price columns are written.
        receiptArticleColumns(conn, article, plan.menge,
                              prices != PriceMode::None ? std::optional<double>(plan.preis) : std::nullopt,
                              prices, p);
        return true;
    };
    // The receipt's posting comes first, then the component issues, all booked together with the
    // answers gathered while planning.
    QList<stock::Posting> postings{posting};
    postings << bom::componentPostings(plan.components, plan.production);
    try {
        return postBooking(session, asker, postings, options, plan.components.answers);
    } catch (const bom::ComponentCheckFailed&) {
        return productionFailed();
    } catch (const db::DbError& e) {
        // A component's write step failed (rolled back by now): the module's error first.
        if (const QString m = bom::productionError(e); !m.isEmpty() && !e.isTransient())
            asker.error(m);
        throw;
    }
}

} // namespace

void receiptArticleColumns(const db::Connection& conn, const ArticleRow& article, double menge,
                           std::optional<double> preis, PriceMode prices, stock::Posting& p) {
    // The order columns are touched only while an order quantity is stored. Example: 10 ordered, 4
    // received writes BESTELLMENGE 6; receiving 10 or 12 leaves a rest of 0 or less and empties
    // all four order columns, as does a non-numeric stored quantity.
    if (!article.bestellmenge.isNull()) {
        bool ok = false;
        const double ordered = article.bestellmenge.toDouble(&ok);
        const double rest = ok ? app::roundQuantity(ordered - menge) : 0;
        if (rest > 0) {
            p.columns << stock::ArticleColumn{QStringLiteral("BESTELLMENGE"), rest};
        } else {
            for (const char* column : {"BESTELLMENGE", "BESTELLDATUM", "LIEFERTERMIN", "BESTELLNUMMER"})
                p.columns << stock::ArticleColumn{QLatin1String(column), QVariant()};
        }
    }
    if (preis && prices != PriceMode::None) {
        double newPrice = *preis;
        if (prices == PriceMode::Mixed) {
            // A missing purchase price counts as 0 in the mixed price.
            const double ek = article.ekEuro.isNull() ? 0 : article.ekEuro.toDouble();
            newPrice = mixedPrice(menge, *preis, article.lagerbestand, ek);
        }
        p.columns << stock::ArticleColumn{QStringLiteral("EK_EURO"), newPrice};
        const QVariant factor = euroFactor(conn);
        bool ok = false;
        const double f = factor.toDouble(&ok);
        // -1 marks a missing or non-numeric factor; only a positive second price is written,
        // otherwise EK_2W is left as stored.
        const double secondPrice = !factor.isNull() && ok ? productRound2(newPrice, f) : -1;
        if (secondPrice > 0)
            p.columns << stock::ArticleColumn{QStringLiteral("EK_2W"), secondPrice};
    }
    // The supplier is copied into every stock journal row of the posting, not only the first.
    for (stock::JournalEntry& entry : p.journal) {
        if (auto* row = std::get_if<stock::StockJournalRow>(&entry)) {
            row->lieferantNr = article.lieferantNr;
            row->lieferantName1 = article.lieferantName1;
        }
    }
}

// Any value but "J" or "M", the empty text included, means no price.
PriceMode priceMode(const app::SettingsRow& alsystem) {
    const QString m = alsystem.text(QStringLiteral("WE_PREIS_MODUS"));
    if (m == QLatin1String("J"))
        return PriceMode::Replace;
    if (m == QLatin1String("M"))
        return PriceMode::Mixed;
    return PriceMode::None;
}

ReceiptPreset receiptPreset(const app::Session& session, const QString& artikel) {
    ReceiptPreset p;
    const app::SettingsRow& s = session.settings();
    p.nummer = session.numbers().propose(app::Counter::WeNummer);
    p.nummerCaption = caption(s, QStringLiteral("BEZEICHNUNG_WE_NUMMER"), QStringLiteral("EingangsNr."));
    p.datum = QDate::currentDate();
    // In mode AF1 the quantity is fixed to 1; otherwise the stored order quantity wins over the
    // receipt default, and the field stays empty when neither is set.
    p.mengeFixed = locations::proposalMode(s) == locations::ProposalMode::AF1;
    if (p.mengeFixed) {
        p.menge = QStringLiteral("1");
    } else {
        const ArticleDefaults a = articleDefaults(session.lager(), artikel);
        if (!a.bestellmenge.isNull())
            p.menge = app::formatGermanNumber(a.bestellmenge.toDouble());
        else if (a.vorgabeWe > 0)
            p.menge = app::formatGermanNumber(a.vorgabeWe);
    }
    p.preisSichtbar = priceMode(s) != PriceMode::None;
    p.sachbearbeiter = clerkNames(s);
    p.drucken = s.text(QStringLiteral("AUSGANG_DRUCKEN")) == QLatin1String("J");
    p.serien = serialsOn(session);
    p.bemerkungenSichtbar = visibleRemarks(s, QStringLiteral("WE"));
    p.bemerkungCaptions = remarkCaptions(s, QStringLiteral("WE"));
    return p;
}

std::optional<Result> checkReceipt(app::Session& session, app::Asker& asker, ReceiptInput& input,
                                   bool forTemplate) {
    // The checks stop at the first refusal, so their order decides which field the user is sent
    // to.
    if (auto r = checkBookingRight(session))
        return r;
    // A price beyond the range is refused even where the tab hides the price.
    if (const QString beyond = app::rangeRefusal(input.preis, true); !beyond.isEmpty())
        return Result::refused(beyond, Field::Preis);
    const PriceMode prices = priceMode(session.settings());
    // A price greater than zero is required only when a price mode is set, and its refusal is a
    // warning.
    if (prices != PriceMode::None) {
        const std::optional<double> p = app::parseGermanPrice(input.preis);
        if (!p || *p <= 0)
            return Result::refused(cat().text(msg::PreisGroesserNull), Field::Preis, Severity::Warning);
    }
    const auto where = chosenLocation(input.lagerort, Field::Lagerort);
    if (const Result* r = std::get_if<Result>(&where))
        return *r;
    const locations::LocationRef ref = std::get<locations::LocationRef>(where);

    const auto quantity = readQuantity(input.menge, true);
    if (const Result* r = std::get_if<Result>(&quantity))
        return *r;
    const QuantityText q = std::get<QuantityText>(quantity);
    // Checked on the parsed number, before the normalized text replaces the entry.
    if (auto r = checkFixedQuantity(session, q.menge))
        return r;
    // Written back before the later checks, so the entry stays normalized even when a later check
    // refuses.
    input.menge = q.mengeText;
    if (!app::plausibleDate(input.datum))
        return Result::refused(cat().text(msgkey::WareneingangsdatumUngueltig), Field::Datum);

    const db::Connection& lager = session.lager();
    const std::optional<ArticleRow> article = readArticle(lager, input.artikelnummer);
    if (!article)
        return Result::refused(cat().text(msg::ArtikelnummerNichtGefunden), Field::None);
    // The database compares without trailing blanks; what is written carries the number as stored.
    input.artikelnummer = article->artikelnummer;
    const MasterRow master = readMaster(lager, ref, false);
    bool isOwn = false;
    // The location is the article's own when any of its location rows matches the chosen one.
    for (const locations::LocationRow& r : locations::articleLocations(lager, input.artikelnummer))
        isOwn = isOwn || r.key.ref() == ref;
    if (!receiptListOffers(lager, locations::proposalMode(session.settings()),
                           {article->erfordLager, article->erfordLagerorttyp}, ref, isOwn, master))
        return Result::refused(cat().text(msg::LagerortUngueltig), Field::Lagerort);

    // The maximum is checked here on the unlocked stock and again under the locks, since stock may
    // change in between.
    if (!forTemplate && master.bestandMax > 0 &&
        app::roundQuantity(q.menge + stockAt(lager, ref)) > app::roundQuantity(master.bestandMax))
        return Result::refused(cat().text(msgkey::WareneingangsmengeUeberschreitetMaximum), Field::Lagerort);

    if (auto r = checkEntryTexts(input.nummer, input.sachbearbeiter, input.bemerkungen, input.kundennummer))
        return r;
    if (!forTemplate) {
        // The customer check may ask the user through `asker`; it is skipped for templates.
        if (auto r = checkCustomer(session, asker, input.kundennummer,
                                   cat().text(msg::WareneingangOhneKunden), QStringLiteral("MELDUNG4")))
            return r;
    }
    return std::nullopt;
}

Result bookReceipt(app::Session& session, app::Asker& asker, ReceiptInput& input,
                   const FlowOptions& options) {
    // A declined confirmation stops before any check runs.
    if (options.confirm && !confirm(asker, cat().text(msg::WareneingangBuchen)))
        return Result::stopped();
    if (auto r = checkReceipt(session, asker, input, false))
        return *r;
    const bool withSerials = serialsOn(session);
    ReceiptPlan plan;
    // Relies on checkReceipt having accepted input.menge, so the parse yields a quantity here.
    plan.menge = std::get<QuantityText>(readQuantity(input.menge, true)).menge;
    plan.ref = *locations::parseEntryRef(input.lagerort);
    // An unparsable price becomes 0, which only gets this far when no price mode is set.
    plan.preis = app::parseGermanPrice(input.preis).value_or(0);
    if (withSerials) {
        if (auto r = serials::checkReceiptRows(session.lager(), asker, input.artikelnummer, plan.menge,
                                               input.serien))
            return *r;
    }

    Result result = guardedBooking(Kind::Receipt, [&] {
        // Bill of materials: questions and checks before the transaction, the components' issues
        // inside it.
        bom::ProductionReceipt& p = plan.production;
        p.artikelnummer = input.artikelnummer;
        p.menge = plan.menge;
        p.datum = QDate::currentDate();
        p.sachbearbeiter = input.sachbearbeiter;
        p.bemerkungen = input.bemerkungen;
        p.kundennummer = input.kundennummer;
        // The component issues carry the receipt number with an "S" appended.
        p.nummer = input.nummer + QLatin1Char('S');
        plan.components = bom::planProduction(session.lager(), asker, p);
        // A failed plan ends the booking before any transaction starts.
        if (plan.components.status == bom::ProductionPlan::Status::Failed)
            return productionFailed();
        return runReceiptTransaction(session, asker, input, plan, options);
    });
    // Only a booked result goes on to the remarks, counter, slip and follow-up question.
    if (result.status != Status::Booked)
        return result;
    finishBooking(session, asker, Kind::Receipt, input.artikelnummer, input.nummer, input.bemerkungen,
                  input.drucken, withSerials, options, result);
    return result;
}

} // namespace tolvex::movements
