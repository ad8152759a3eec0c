#include "issue.h"

#include "app/numbers.h"
#include "choices.h"
#include "flow.h"
#include "locations/stockrule.h"
#include "settings/messages.h"

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The booking's own questions.
enum QuestionId { NegativeTotal = 1, NegativeLocation = 2 };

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

std::optional<Result> checkIssueImpl(app::Session& session, app::Asker& asker, IssueInput& input,
                                     bool forTemplate, OwnAnswers* answers) {
    if (auto r = checkBookingRight(session))
        return r;
    if (!forTemplate && !input.preis.trimmed().isEmpty() && !app::parseGermanPrice(input.preis))
        return Result::refused(cat().text(msg::PreisUngueltig), Field::Preis);
    const auto where = chosenLocation(input.lagerort, Field::Lagerort);
    if (const Result* r = std::get_if<Result>(&where))
        return *r;
    const locations::LocationRef ref = std::get<locations::LocationRef>(where);
    const db::Connection& lager = session.lager();
    {
        bool found = false;
        bool blocked = false;
        for (const locations::LocationRow& r : locations::articleLocations(lager, input.artikelnummer)) {
            if (r.key.ref() == ref) {
                found = true;
                blocked = r.gesperrt;
            }
        }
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
        const double stock = app::roundQuantity(article->lagerbestand);
        if (stock == q.menge) {
            asker.inform(cat().text(msgkey::BestandSinktAufNull));
        } else if (stock < q.menge) {
            if (!confirm(asker, cat().text(msgkey::BestandSinktUnterNull)))
                return notBooked();
            if (answers)
                answers->insert(NegativeTotal, true);
        }
    }
    input.menge = q.mengeText;
    if (!input.datum.isValid())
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
    const locations::ReleasePolicy policy = locations::releasePolicy(session.settings());
    const bool withSerials = serialsOn(session);
    const locations::StockChange change =
        locations::StockChange::issue(input.artikelnummer, ref.lager, ref.ort, menge, input.datum);
    auto hook = [&](Step s) {
        if (options.stepHook)
            options.stepHook(s);
    };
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
    locations::ReleaseAnswers release;
    locations::askReleaseQuestions(asker, locations::pendingQuestions(conn, policy, {change}), release);

    return runBooking(asker, release, own, options.attempts, [&] {
        db::Transaction t(conn);
        const QString stepArticle = cat().text(msgkey::BuchungFehlerStammdaten);
        const ArticleRow article = lockArticle(conn, input.artikelnummer, stepArticle);
        hook(Step::ArticleLocked);
        QList<locations::LocationRow> rows = locations::lockArticleRows(conn, input.artikelnummer);
        const locations::LocationRow* row = nullptr;
        for (const locations::LocationRow& r : rows)
            if (r.key.ref() == ref)
                row = &r;
        if (const auto why =
                sourceRefusal(row != nullptr, row && row->gesperrt, readMaster(conn, ref, false)))
            throw Refusal{sourceRefused(*why)};

        if (app::roundQuantity(article.lagerbestand) < menge) {
            if (!own.contains(NegativeTotal))
                throw AskAgain{NegativeTotal, totalQuestion};
            if (!own.value(NegativeTotal))
                throw Refusal{notBooked()};
        }
        if (app::roundQuantity(row->bestand - menge) < 0) {
            if (!own.contains(NegativeLocation))
                throw AskAgain{NegativeLocation, locationQuestion};
            if (!own.value(NegativeLocation))
                throw Refusal{locationStockRefused(row->bestand)};
        }

        const double total = app::roundQuantity(article.lagerbestand - menge);
        {
            const bool later = !article.letzterWa.isValid() || input.datum > article.letzterWa;
            db::Query q(conn, stepArticle);
            q.prepare(
                 QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1, LAGERBESTAND_PALETTEN = :P5") +
                 (later ? QStringLiteral(", LETZTER_WA = :P2 ") : QString()) +
                 QStringLiteral(" WHERE Artikelnummer = :P3"))
                .bind(QStringLiteral("P1"), total)
                .bind(QStringLiteral("P5"), palletsOf(total, article.palettenEinheit))
                .bind(QStringLiteral("P3"), input.artikelnummer);
            if (later)
                q.bind(QStringLiteral("P2"), dateValue(input.datum));
            q.exec().expectOneRow();
        }
        hook(Step::ArticleWritten);

        locations::applyStockChange(conn, policy, change, rows, release);
        hook(Step::LocationWritten);

        const QString uhrzeit = timeText(QTime::currentTime());
        insertStockJournal(conn, Kind::Issue,
                           {input.artikelnummer, input.datum, uhrzeit, menge, ref.lager, ref.ort, total,
                            input.sachbearbeiter, input.bemerkungen, input.kundennummer, input.nummer,
                            app::parseGermanPrice(input.preis).value_or(0)});
        hook(Step::JournalWritten);

        if (withSerials)
            serials::consumeIssueRows(
                conn, {input.artikelnummer, input.datum, uhrzeit, input.bemerkungen, input.kundennummer},
                input.serien);
        hook(Step::SerialsWritten);
        hook(Step::BeforeCommit);
        t.commit();

        Result r;
        r.datum = input.datum;
        r.uhrzeit = uhrzeit;
        r.newTotal = total;
        return r;
    });
}

} // namespace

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
    if (options.confirm && !confirm(asker, cat().text(msg::WarenausgangBuchen)))
        return Result::stopped();
    OwnAnswers own;
    if (auto r = checkIssueImpl(session, asker, input, false, &own))
        return *r;
    const bool withSerials = serialsOn(session);
    const double menge = std::get<QuantityText>(readQuantity(input.menge, true)).menge;
    const locations::LocationRef ref = *locations::parseEntryRef(input.lagerort);
    if (withSerials) {
        if (auto r =
                serials::checkIssueRows(session.lager(), asker, input.artikelnummer, menge, input.serien))
            return *r;
    }

    Result result = guardedBooking(
        Kind::Issue, [&] { return runIssueTransaction(session, asker, input, menge, ref, own, options); });
    if (result.status != Status::Booked)
        return result;
    finishBooking(session, asker, Kind::Issue, input.artikelnummer, input.nummer, input.bemerkungen,
                  input.drucken, withSerials, options, result);
    return result;
}

} // namespace tolvex::movements
