/*
 * Checks and books a transfer of one article from a source to a target location, and moves all
 * stock of one location to each article's main location. checkTransfer validates the right, the
 * quantity, both entries, the date and the article, then the source and target against the
 * article's rows and masters. bookTransfer asks first, reruns the check and posts through
 * runTransferTransaction, which repeats the source and target tests under the article lock.
 * transferPreset gives the tab's initial values. returnToMainLocations builds one posting per
 * article at the location, each deciding under its lock what to move, posts them through the
 * ledger and then clears rows left at zero.
 */
#include "transfer.h"
#include "stock/locationrows.h"

#include "app/numbers.h"
#include "choices.h"
#include "db/dialect.h"
#include "db/log.h"
#include "flow.h"
#include "locations/choicelist.h"
#include "locations/stockrule.h"
#include "settings/messages.h"
#include "stock/ledger.h"

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The texts chosenLocation uses for the source field: choose, invalid location, invalid warehouse
// number.
LocationMessages sourceMessages() {
    return {cat().text(msgkey::AusgangslagerortWaehlen), cat().text(msgkey::AusgangslagerortUngueltig),
            cat().text(msgkey::AusgangslagerNummerUngueltig)};
}

LocationMessages targetMessages() {
    return {cat().text(msgkey::EingangslagerortWaehlen), cat().text(msgkey::EingangslagerortUngueltig),
            cat().text(msgkey::EingangslagerNummerUngueltig)};
}

// The two blocked cases name the block. NoRow, MasterMissing and any other value give the general
// invalid-source message.
Result sourceRefused(SourceRefusal why) {
    switch (why) {
    case SourceRefusal::RowBlocked:
        return Result::refused(cat().text(msg::LagerortFuerArtikelGesperrt), Field::LagerortAusgang);
    case SourceRefusal::MasterBlocked:
        return Result::refused(cat().text(msg::LagerortGesperrt), Field::LagerortAusgang);
    case SourceRefusal::NoRow:
    case SourceRefusal::MasterMissing:
        break;
    }
    return Result::refused(cat().text(msgkey::AusgangslagerortUngueltig), Field::LagerortAusgang);
}

// The entry text without its stock part, for comparing source and target.
QString bareEntry(const QString& entry) {
    const std::optional<locations::EntryParts> p = locations::parseEntry(entry);
    return p ? p->lager.trimmed() + QStringLiteral(" | ") + p->ort : entry.trimmed();
}

Result runTransferTransaction(app::Session& session, app::Asker& asker, const TransferInput& input,
                              double menge, const locations::LocationRef& von,
                              const locations::LocationRef& nach, const FlowOptions& options) {
    const locations::ProposalMode mode = locations::proposalMode(session.settings());
    // Index 1 is the source change of the posting transferPosting builds, and only it refuses a
    // blocked row.
    stock::Posting posting = transferPosting(input.artikelnummer, input.datum, menge, von, nach,
                                             input.sachbearbeiter, input.bemerkungen, input.nummer);
    posting.changes[1].refuseBlockedRow = true; // the source
    // Under the locks: the source must still be there and free, the target still offered.
    posting.underLock = [&](const db::Connection& conn, const stock::LockedArticle& locked, const OwnAnswers&,
                            stock::Posting&) {
        const locations::LocationRow* s = locked.row(von);
        if (const auto why = sourceRefusal(s != nullptr, s && s->gesperrt, readMaster(conn, von, false)))
            throw Refusal{sourceRefused(*why)};
        const MasterRow targetMaster = readMaster(conn, nach, true);
        if (!receiptListOffers(conn, mode, {locked.article.erfordLager, locked.article.erfordLagerorttyp},
                               nach, locked.row(nach) != nullptr, targetMaster))
            throw Refusal{
                Result::refused(cat().text(msgkey::EingangslagerortUngueltig), Field::LagerortEingang)};
        return true;
    };

    return postBooking(session, asker, {posting}, options);
}

} // namespace

TransferPreset transferPreset(const app::Session& session, const QString& artikel) {
    TransferPreset p;
    const app::SettingsRow& s = session.settings();
    // Only a proposal of the next WU number.
    p.nummer = session.numbers().propose(app::Counter::WuNummer);
    p.nummerCaption = caption(s, QStringLiteral("BEZEICHNUNG_WU_NUMMER"), QStringLiteral("Umbuch.Nr."));
    p.datum = QDate::currentDate();
    // In proposal mode AF1 the quantity is fixed at 1.
    p.mengeFixed = locations::proposalMode(s) == locations::ProposalMode::AF1;
    if (p.mengeFixed)
        p.menge = QStringLiteral("1");
    p.sachbearbeiter = clerkNames(s);
    p.drucken = s.text(QStringLiteral("AUSGANG_DRUCKEN")) == QLatin1String("J");
    // The location lists are offered only while the article has stock above 0; templateLists reads
    // this flag.
    p.listen = articleDefaults(session.lager(), artikel).lagerbestand > 0;
    p.bemerkungenSichtbar = visibleRemarks(s, QStringLiteral("WU"));
    p.bemerkungCaptions = remarkCaptions(s, QStringLiteral("WU"));
    return p;
}

std::optional<Result> checkTransfer(app::Session& session, TransferInput& input) {
    // The checks run in a fixed order and the first failure is returned: right, quantity, empty
    // entries, same place, both entries parsed, fixed quantity, date, article, source and target
    // rules, texts.
    if (auto r = checkBookingRight(session))
        return r;
    const auto quantity = readQuantity(input.menge, false);
    if (const Result* r = std::get_if<Result>(&quantity))
        return *r;
    const double menge = std::get<QuantityText>(quantity).menge;
    // The entered quantity is replaced by its normalised text, which bookTransfer reads again
    // after this check.
    input.menge = std::get<QuantityText>(quantity).mengeText;
    if (input.von.trimmed().isEmpty())
        return Result::refused(cat().text(msgkey::AusgangslagerortWaehlen), Field::LagerortAusgang);
    if (input.nach.trimmed().isEmpty())
        return Result::refused(cat().text(msgkey::EingangslagerortWaehlen), Field::LagerortEingang);
    // The same place as source and target is refused as a warning on the target field.
    if (bareEntry(input.von) == bareEntry(input.nach))
        return Result::refused(cat().text(msg::ListeAusgangGleichEingang), Field::LagerortEingang,
                               Severity::Warning);
    const auto von = chosenLocation(input.von, Field::LagerortAusgang, sourceMessages());
    if (const Result* r = std::get_if<Result>(&von))
        return *r;
    const auto nach = chosenLocation(input.nach, Field::LagerortEingang, targetMessages());
    if (const Result* r = std::get_if<Result>(&nach))
        return *r;
    if (auto r = checkFixedQuantity(session, menge))
        return r;
    if (!app::plausibleDate(input.datum))
        return Result::refused(cat().text(msgkey::UmbuchungsdatumUngueltig), Field::Datum);

    const db::Connection& lager = session.lager();
    const std::optional<ArticleRow> article = readArticle(lager, input.artikelnummer);
    if (!article)
        return Result::refused(cat().text(msg::ArtikelnummerNichtGefunden), Field::None);
    // The database compares without trailing blanks; what is written carries the number as stored.
    input.artikelnummer = article->artikelnummer;
    const locations::LocationRef src = std::get<locations::LocationRef>(von);
    const locations::LocationRef dst = std::get<locations::LocationRef>(nach);
    bool sourceFound = false, sourceBlocked = false, targetOwn = false;
    // One pass over the article's rows finds the source, records whether it is blocked, and notes
    // whether the target is already one of the article's rows, which receiptListOffers takes into
    // account.
    for (const locations::LocationRow& r : locations::articleLocations(lager, input.artikelnummer)) {
        if (r.key.ref() == src) {
            sourceFound = true;
            sourceBlocked = r.gesperrt;
        }
        targetOwn = targetOwn || r.key.ref() == dst;
    }
    if (const auto why = sourceRefusal(sourceFound, sourceBlocked, readMaster(lager, src, false)))
        return sourceRefused(*why);
    if (!receiptListOffers(lager, locations::proposalMode(session.settings()),
                           {article->erfordLager, article->erfordLagerorttyp}, dst, targetOwn,
                           readMaster(lager, dst, false)))
        return Result::refused(cat().text(msgkey::EingangslagerortUngueltig), Field::LagerortEingang);
    // nullopt from here means the transfer may be booked.
    return checkEntryTexts(input.nummer, input.sachbearbeiter, input.bemerkungen, QString());
}

Result bookTransfer(app::Session& session, app::Asker& asker, TransferInput& input,
                    const FlowOptions& options) {
    // The question comes before the check, so "No" stops before any check message appears.
    if (options.confirm && !confirm(asker, cat().text(msgkey::WarenumbuchungDurchfuehren)))
        return Result::stopped();
    if (auto r = checkTransfer(session, input))
        return *r;
    // std::get and the dereferences rely on checkTransfer having just accepted these texts.
    const double menge = std::get<QuantityText>(readQuantity(input.menge, false)).menge;
    const locations::LocationRef von = *locations::parseEntryRef(input.von);
    const locations::LocationRef nach = *locations::parseEntryRef(input.nach);

    Result result = guardedBooking(Kind::Transfer, [&] {
        return runTransferTransaction(session, asker, input, menge, von, nach, options);
    });
    // Only a booked transfer goes on to finishBooking.
    if (result.status != Status::Booked)
        return result;
    finishBooking(session, asker, Kind::Transfer, input.artikelnummer, input.nummer, input.bemerkungen,
                  input.drucken, false, options, result);
    return result;
}

// ---------------------------------------------------------------------------------------------

MainLocationReturn returnToMainLocations(app::Session& session, app::Asker& asker,
                                         const locations::LocationRef& location, const StepHook& stepHook) {
    MainLocationReturn out;
    const db::Connection& conn = session.lager();
    QStringList articles;
    {
        // Scoped so the read is finished before any posting runs.
        db::Query q(conn, QStringLiteral("Fehler beim Lesen der Lagerorte"));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
                      "SELECT DISTINCT ARTIKELNUMMER FROM Lagerorte WHERE (LAGER = :P1) and (LAGERORT = "
                      ":P2) ORDER BY ARTIKELNUMMER"))
            .bind(QStringLiteral("P1"), location.lager)
            .bind(QStringLiteral("P2"), location.ort)
            .exec();
        while (q.next())
            articles << q.text(QStringLiteral("ARTIKELNUMMER"));
    }
    // A location without articles ends with its message and asks no question.
    if (articles.isEmpty()) {
        out.status = MainLocationReturn::Status::NoArticles;
        out.message = cat().text(msgkey::LagerortOhneArtikel);
        return out;
    }
    if (!confirm(asker, cat().text(msg::BestaendeZumHauptlagerort))) {
        out.status = MainLocationReturn::Status::Stopped;
        return out;
    }

    const locations::ReleasePolicy policy = locations::releasePolicy(session.settings());
    const QDate today = QDate::currentDate();
    QList<stock::Posting> postings;
    for (const QString& artikel : articles) {
        stock::Posting p;
        p.artikelnummer = artikel;
        // Stock only moves between the article's locations, so its total is left unwritten.
        p.writeTotal = false;
        p.stamp = stock::DateStamp::Transfer;
        p.stampDate = today;
        // Under the locks: the whole stock at the location goes to the main location, if any.
        p.underLock = [&location, today](const db::Connection&, const stock::LockedArticle& locked,
                                         const OwnAnswers&, stock::Posting& posting) {
            std::optional<locations::LocationRef> main;
            // The first row marked as main location wins.
            for (const locations::LocationRow& r : locked.rows)
                if (r.hauptlagerort && !main)
                    main = r.key.ref();
            const locations::LocationRow* here = locked.row(location);
            // Nothing to move: no main location, it is this location, the row is gone or holds
            // nothing.
            if (!main || *main == location || !here || here->bestand == 0)
                return false;
            // For example, 12 at the location: the main location receives 12 and the location
            // issues 12, leaving 0.
            const double stock = here->bestand;
            const QString& artikel = posting.artikelnummer;
            locations::StockChange target =
                locations::StockChange::receipt(artikel, main->lager, main->ort, stock, today);
            target.movement = locations::Movement::TransferTarget;
            target.onZero = locations::StockChange::OnZero::DeleteUnlessKeep;
            locations::StockChange source =
                locations::StockChange::issue(artikel, location.lager, location.ort, stock, today);
            source.movement = locations::Movement::TransferSource;
            // The emptied source row is kept here and removed afterwards by clearEmptyRows.
            source.onZero = locations::StockChange::OnZero::NeverDelete;
            // A blocked row is emptied as well.
            source.refuseBlockedRow = false;
            posting.changes = {target, source};
            stock::TransferJournalRow row;
            row.artikelnummer = artikel;
            row.datum = today;
            row.menge = stock;
            row.von = location;
            row.nach = *main;
            // The automatic journal row carries the clerk "Unbekannt" and the first remark
            // "Autobuchung".
            row.sachbearbeiter = QStringLiteral("Unbekannt");
            row.bemerkungen[0] = QStringLiteral("Autobuchung");
            row.allRemarks = false;
            posting.journal = {row};
            return true;
        };
        postings << p;
    }

    try {
        stock::PostOptions options;
        options.stepHook = stepHook;
        options.eachAlone = true;
        stock::Ledger ledger(conn, policy, &session.changes());
        // booked and skipped come from the ledger. A DbError ends with Failed and skips the
        // clean-up.
        const stock::Posted posted = ledger.post(asker, postings, options);
        out.booked = posted.booked;
        out.skipped = posted.skipped;
    } catch (const db::DbError& e) {
        out.status = MainLocationReturn::Status::Failed;
        out.detail = e.detail();
        return out;
    }

    try {
        // A failed clean-up is logged and its detail kept, while the status stays as the posting
        // left it.
        out.rowsCleared = stock::clearEmptyRows(conn, policy, location, &session.changes());
    } catch (const db::DbError& e) {
        // The stock has moved and is committed; rows left at 0 are removed by the next clean-up.
        db::logHandled(e, "rows left at 0 stay until the next clean-up");
        out.detail = e.detail();
    }
    // Skipped articles are listed in the message, separated by commas.
    if (!out.skipped.isEmpty())
        out.message =
            cat().text(msgkey::HauptlagerortUebersprungen).arg(out.skipped.join(QStringLiteral(", ")));
    return out;
}

} // namespace tolvex::movements
