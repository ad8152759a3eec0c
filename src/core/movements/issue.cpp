/*
 * Checks and books a goods issue for one article at one chosen location. checkIssueImpl runs the
 * entry checks in a fixed order and stops at the first refusal or "No"; when bookIssue passes an
 * OwnAnswers, a "Yes" to the total stock going below 0 is kept there. bookIssue confirms, runs the
 * same checks with those answers, checks the serial rows, and then runs runIssueTransaction inside
 * guardedBooking. That transaction asks first about the location stock, then re-checks both stocks
 * against the locked rows. When it reports Booked, finishBooking does the follow-up steps;
 * issuePreset separately fills the tab from the settings and the article.
 */
#include "issue.h"

#include "app/numbers.h"
#include "choices.h"
#include "flow.h"
#include "locations/stockrule.h"
#include "settings/messages.h"
#include "stock/ledger.h"

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The booking's own questions.
enum QuestionId { NegativeTotal = 1, NegativeLocation = 2 };

// A missing article row and a missing master both fall through to the general "location invalid"
// text; only the two blocked cases have their own messages, and every case focuses the location
// field.
Result sourceRefused(SourceRefusal why) {
    switch (why) {
    case SourceRefusal::RowBlocked:
        return Result::refused(cat().text(msg::LagerortFuerArtikelGesperrt), Field::Lagerort);
    case SourceRefusal::MasterBlocked:
        return Result::refused(cat().text(msg::LagerortGesperrt), Field::Lagerort);
    case SourceRefusal::NoRow:
    case SourceRefusal::MasterMissing:
        break;
    }
    return Result::refused(cat().text(msg::LagerortUngueltig), Field::Lagerort);
}

// Carries the location's stock so the caller can show it next to the cancellation notice;
// Information severity, focus on the quantity.
Result locationStockRefused(double stock) {
    Result r;
    r.status = Status::LocationStockRefused;
    r.message = cat().text(msgkey::WarenausgangAbgebrochen);
    r.severity = Severity::Information;
    r.focus = Field::Menge;
    r.locationStock = stock;
    return r;
}

Result notBooked() {
    return Result::stopped(cat().text(msgkey::WarenausgangNichtGebucht));
}

// With forTemplate set, the price, the article stock questions and the customer check are skipped.
// checkIssue passes a null `answers`, so a "Yes" given there is not kept for the booking.
std::optional<Result> checkIssueImpl(app::Session& session, app::Asker& asker, IssueInput& input,
                                     bool forTemplate, OwnAnswers* answers) {
    if (auto r = checkBookingRight(session))
        return r;
    // An empty price passes; a filled one must first lie in range and then parse as a German
    // price.
    if (!forTemplate && !input.preis.trimmed().isEmpty()) {
        if (const QString beyond = app::rangeRefusal(input.preis, true); !beyond.isEmpty())
            return Result::refused(beyond, Field::Preis);
        if (!app::parseGermanPrice(input.preis))
            return Result::refused(cat().text(msg::PreisUngueltig), Field::Preis);
    }
    const auto where = chosenLocation(input.lagerort, Field::Lagerort);
    if (const Result* r = std::get_if<Result>(&where))
        return *r;
    const locations::LocationRef ref = std::get<locations::LocationRef>(where);
    const db::Connection& lager = session.lager();
    {
        bool found = false;
        bool blocked = false;
        // Finds the article's row at the chosen location; if several rows match, the last one
        // decides `blocked`.
        for (const locations::LocationRow& r : locations::articleLocations(lager, input.artikelnummer)) {
            if (r.key.ref() == ref) {
                found = true;
                blocked = r.gesperrt;
            }
        }
        // Row presence, the row's block flag and the location master are judged together; any
        // reason found becomes the matching location refusal.
        if (const auto why = sourceRefusal(found, blocked, readMaster(lager, ref, false)))
            return sourceRefused(*why);
    }

    const auto quantity = readQuantity(input.menge, true);
    if (const Result* r = std::get_if<Result>(&quantity))
        return *r;
    const QuantityText q = std::get<QuantityText>(quantity);
    if (auto r = checkFixedQuantity(session, q.menge))
        return r;

    if (!forTemplate) {
        const std::optional<ArticleRow> article = readArticle(lager, input.artikelnummer);
        if (!article)
            return Result::refused(cat().text(msg::ArtikelnummerNichtGefunden), Field::None);
        // The database compares without trailing blanks; what is written carries the number as stored.
        input.artikelnummer = article->artikelnummer;
        // The stock is rounded before the comparison. Stock 5 and quantity 5 only informs that it
        // drops to zero; stock 3 and quantity 5 needs a "Yes", and "No" ends with "not booked".
        const double stock = app::roundQuantity(article->lagerbestand);
        if (stock == q.menge) {
            asker.inform(cat().text(msgkey::BestandSinktAufNull));
        } else if (stock < q.menge) {
            if (!confirm(asker, cat().text(msgkey::BestandSinktUnterNull)))
                return notBooked();
            // Kept so that the check under the locks does not ask the same question a second time.
            if (answers)
                answers->insert(NegativeTotal, true);
        }
    }
    // The normalised quantity text is written back, so bookIssue can parse input.menge again
    // without a refusal.
    input.menge = q.mengeText;
    if (!app::plausibleDate(input.datum))
        return Result::refused(cat().text(msg::WarenausgangsdatumUngueltig), Field::Datum);
    if (auto r = checkEntryTexts(input.nummer, input.sachbearbeiter, input.bemerkungen, input.kundennummer))
        return r;
    if (!forTemplate) {
        if (auto r = checkCustomer(session, asker, input.kundennummer,
                                   cat().text(msg::WarenausgangOhneKunden), QStringLiteral("MELDUNG5")))
            return r;
    }
    return std::nullopt;
}

Result runIssueTransaction(app::Session& session, app::Asker& asker, const IssueInput& input, double menge,
                           const locations::LocationRef& ref, OwnAnswers& own, const FlowOptions& options) {
    const db::Connection& conn = session.lager();
    const bool withSerials = serialsOn(session);
    const app::Question totalQuestion{cat().text(msgkey::BestandSinktUnterNull), {}};
    const app::Question locationQuestion{cat().text(msgkey::LagerortbestandUnterNullWarenausgang), {}};

    // Before the transaction: the location's stock going below 0, then a location reaching 0
    // under "F". Both are asked again when the stock has changed by the time the rows are locked.
    for (const locations::LocationRow& r : locations::articleLocations(conn, input.artikelnummer)) {
        if (r.key.ref() == ref && app::roundQuantity(r.bestand - menge) < 0) {
            if (!confirm(asker, locationQuestion.text))
                return locationStockRefused(r.bestand);
            own.insert(NegativeLocation, true);
        }
    }
    stock::Posting posting =
        stockPosting(stock::JournalKind::Issue, input.artikelnummer, input.datum, menge, ref,
                     input.sachbearbeiter, input.bemerkungen, input.kundennummer, input.nummer);
    // journal[0] is the issue's StockJournalRow; an empty or unparsable price is stored as 0.
    std::get<stock::StockJournalRow>(posting.journal[0]).preis =
        app::parseGermanPrice(input.preis).value_or(0);
    // With serials on, the serial/batch rows the user chose go into the posting and are taken out
    // of stock together with the issue.
    if (withSerials)
        posting.serialIssue = stock::SerialIssue{input.artikelnummer, input.datum,  {}, input.bemerkungen,
                                                 input.kundennummer,  input.serien, {}};

    // Under the locks: the location must still be there and free, and a stock going below 0 needs
    // the answer given before (asked again when it did not go below 0 then).
    posting.underLock = [&](const db::Connection& conn, const stock::LockedArticle& locked,
                            const OwnAnswers& answers, stock::Posting&) {
        // `r` is the locked row at the chosen location, or null when the article has none there.
        const locations::LocationRow* r = locked.row(ref);
        if (const auto why = sourceRefusal(r != nullptr, r && r->gesperrt, readMaster(conn, ref, false)))
            throw Refusal{sourceRefused(*why)};
        // Example: stock 8 at check time (no question asked), 3 once locked, quantity 5: no answer
        // under NegativeTotal, so AskAgain carries the question; a stored "No" refuses with "not
        // booked".
        if (app::roundQuantity(locked.article.lagerbestand) < menge) {
            if (!answers.contains(NegativeTotal))
                throw AskAgain{NegativeTotal, totalQuestion};
            if (!answers.value(NegativeTotal))
                throw Refusal{notBooked()};
        }
        // The same pattern for the location row: a stock of 2 and a quantity of 5 gives -3, which
        // needs the NegativeLocation answer.
        if (app::roundQuantity(r->bestand - menge) < 0) {
            if (!answers.contains(NegativeLocation))
                throw AskAgain{NegativeLocation, locationQuestion};
            if (!answers.value(NegativeLocation))
                throw Refusal{locationStockRefused(r->bestand)};
        }
        return true;
    };

    // The answers gathered so far go in with the posting, so questions already answered are not
    // raised again under the locks.
    return postBooking(session, asker, {posting}, options, own);
}

} // namespace

// The number is only proposed here. With AF1 the quantity is fixed at "1" regardless of the
// article's preset; otherwise the issue preset fills it only when it is above 0, and the price
// only when VK_EURO is above 0.
IssuePreset issuePreset(const app::Session& session, const QString& artikel) {
    IssuePreset p;
    const app::SettingsRow& s = session.settings();
    p.nummer = session.numbers().propose(app::Counter::WaNummer);
    p.nummerCaption = caption(s, QStringLiteral("BEZEICHNUNG_WA_NUMMER"), QStringLiteral("AusgangsNr."));
    p.datum = QDate::currentDate();
    p.mengeFixed = locations::proposalMode(s) == locations::ProposalMode::AF1;
    const ArticleDefaults a = articleDefaults(session.lager(), artikel);
    if (p.mengeFixed)
        p.menge = QStringLiteral("1");
    else if (a.vorgabeWa > 0)
        p.menge = app::formatGermanNumber(a.vorgabeWa);
    if (a.vkEuro > 0)
        p.preis = app::formatGermanNumber(a.vkEuro);
    p.sachbearbeiter = clerkNames(s);
    // The print box starts ticked only when AUSGANG_DRUCKEN is exactly "J".
    p.drucken = s.text(QStringLiteral("AUSGANG_DRUCKEN")) == QLatin1String("J");
    p.serien = serialsOn(session);
    p.fifo = serials::fifoMode(s);
    p.modusText = settings::MessageCatalogue::builtIn().text(p.fifo ? msgkey::SerienModusFifo
                                                                    : msgkey::SerienModusManuell);
    p.bemerkungenSichtbar = visibleRemarks(s, QStringLiteral("WA"));
    p.bemerkungCaptions = remarkCaptions(s, QStringLiteral("WA"));
    return p;
}

std::optional<Result> checkIssue(app::Session& session, app::Asker& asker, IssueInput& input,
                                 bool forTemplate) {
    return checkIssueImpl(session, asker, input, forTemplate, nullptr);
}

Result bookIssue(app::Session& session, app::Asker& asker, IssueInput& input, const FlowOptions& options) {
    // The optional opening question; "No" stops without a message.
    if (options.confirm && !confirm(asker, cat().text(msg::WarenausgangBuchen)))
        return Result::stopped();
    // One OwnAnswers object travels from the checks into the transaction, so a "Yes" to the total
    // stock going below 0 is not asked again.
    OwnAnswers own;
    if (auto r = checkIssueImpl(session, asker, input, false, &own))
        return *r;
    const bool withSerials = serialsOn(session);
    // The checks have already accepted and normalised input.menge and accepted input.lagerort, so
    // the quantity and the location are parsed again here from the same texts.
    const double menge = std::get<QuantityText>(readQuantity(input.menge, true)).menge;
    const locations::LocationRef ref = *locations::parseEntryRef(input.lagerort);
    // Serial rows are checked before any transaction starts; a refusal there ends the booking
    // unchanged.
    if (withSerials) {
        if (auto r =
                serials::checkIssueRows(session.lager(), asker, input.artikelnummer, menge, input.serien))
            return *r;
    }

    Result result = guardedBooking(
        Kind::Issue, [&] { return runIssueTransaction(session, asker, input, menge, ref, own, options); });
    // Refusals, stops and database failures come back as they are; only a Booked result goes on to
    // counter, remarks, printing and the follow-up question.
    if (result.status != Status::Booked)
        return result;
    finishBooking(session, asker, Kind::Issue, input.artikelnummer, input.nummer, input.bemerkungen,
                  input.drucken, withSerials, options, result);
    return result;
}

} // namespace tolvex::movements
