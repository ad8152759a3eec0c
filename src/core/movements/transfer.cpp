#include "transfer.h"

#include "app/numbers.h"
#include "choices.h"
#include "db/dialect.h"
#include "flow.h"
#include "locations/choicelist.h"
#include "locations/stockrule.h"
#include "settings/messages.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

LocationMessages sourceMessages() {
    return {cat().text(msgkey::AusgangslagerortWaehlen), cat().text(msgkey::AusgangslagerortUngueltig),
            cat().text(msgkey::AusgangslagerNummerUngueltig)};
}

LocationMessages targetMessages() {
    return {cat().text(msgkey::EingangslagerortWaehlen), cat().text(msgkey::EingangslagerortUngueltig),
            cat().text(msgkey::EingangslagerNummerUngueltig)};
}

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

void insertJournal(const db::Connection& conn, const QString& artikel, const QDate& datum,
                   const QString& uhrzeit, double menge, const locations::LocationRef& von,
                   const locations::LocationRef& nach, const QString& sachbearbeiter,
                   const Remarks& bemerkungen, const QString& nummer, bool allRemarks) {
    db::Query q(conn, cat().text(msgkey::BuchungFehlerWarenbewegungen));
    if (allRemarks) {
        q.prepare(QStringLiteral(
            "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
            "AUSGANGSLAGERORT, "
            "EINGANGSLAGER, EINGANGSLAGERORT, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, "
            "BEMERKUNG5, BEMERKUNG6, BEMERKUNG7, BEMERKUNG8, BEMERKUNG9, BEMERKUNG10, AUFTRAGSNUMMER) VALUES "
            "(:P1, "
            ":P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18, "
            ":P19, "
            ":P20)"));
    } else {
        q.prepare(QStringLiteral(
            "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
            "AUSGANGSLAGERORT, "
            "EINGANGSLAGER, EINGANGSLAGERORT, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, "
            "AUFTRAGSNUMMER) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, "
            ":P14)"));
    }
    q.bind(QStringLiteral("P1"), artikel)
        .bind(QStringLiteral("P2"), dateValue(datum))
        .bind(QStringLiteral("P3"), uhrzeit)
        .bind(QStringLiteral("P4"), menge)
        .bind(QStringLiteral("P5"), von.lager)
        .bind(QStringLiteral("P6"), von.ort)
        .bind(QStringLiteral("P7"), nach.lager)
        .bind(QStringLiteral("P8"), nach.ort)
        .bind(QStringLiteral("P9"), sachbearbeiter);
    const int remarks = allRemarks ? 10 : 4;
    for (int b = 0; b < remarks; ++b)
        q.bind(QStringLiteral("P%1").arg(10 + b), bemerkungen.at(b));
    q.bind(QStringLiteral("P%1").arg(10 + remarks), nummer).exec();
}

// LETZTE_UMB when the transfer date is later than the stored one.
void stampTransferDate(const db::Connection& conn, const ArticleRow& article, const QDate& datum) {
    if (article.letzteUmb.isValid() && datum <= article.letzteUmb)
        return;
    db::Query q(conn, cat().text(msgkey::BuchungFehlerStammdaten));
    q.prepare(QStringLiteral("UPDATE Stammdaten SET LETZTE_UMB = :P1 WHERE Artikelnummer = :P3"))
        .bind(QStringLiteral("P1"), dateValue(datum))
        .bind(QStringLiteral("P3"), article.artikelnummer)
        .exec()
        .expectOneRow();
}

Result runTransferTransaction(app::Session& session, app::Asker& asker, const TransferInput& input,
                              double menge, const locations::LocationRef& von,
                              const locations::LocationRef& nach, const FlowOptions& options) {
    const db::Connection& conn = session.lager();
    const locations::ReleasePolicy policy = locations::releasePolicy(session.settings());
    const locations::ProposalMode mode = locations::proposalMode(session.settings());
    const locations::StockChange target =
        locations::StockChange::transferTarget(input.artikelnummer, nach.lager, nach.ort, menge, input.datum);
    locations::StockChange source =
        locations::StockChange::transferSource(input.artikelnummer, von.lager, von.ort, menge, input.datum);
    source.refuseBlockedRow = true;
    auto hook = [&](Step s) {
        if (options.stepHook)
            options.stepHook(s);
    };

    locations::ReleaseAnswers release;
    locations::askReleaseQuestions(asker, locations::pendingQuestions(conn, policy, {target, source}),
                                   release);
    OwnAnswers own;

    return runBooking(asker, release, own, options.attempts, [&] {
        db::Transaction t(conn);
        const ArticleRow article =
            lockArticle(conn, input.artikelnummer, cat().text(msgkey::BuchungFehlerStammdaten));
        hook(Step::ArticleLocked);
        QList<locations::LocationRow> rows = locations::lockArticleRows(conn, input.artikelnummer);
        bool sourceFound = false, sourceBlocked = false, targetOwn = false;
        for (const locations::LocationRow& r : rows) {
            if (r.key.ref() == von) {
                sourceFound = true;
                sourceBlocked = r.gesperrt;
            }
            targetOwn = targetOwn || r.key.ref() == nach;
        }
        if (const auto why = sourceRefusal(sourceFound, sourceBlocked, readMaster(conn, von, false)))
            throw Refusal{sourceRefused(*why)};
        const MasterRow targetMaster = readMaster(conn, nach, true);
        if (!receiptListOffers(conn, mode, {article.erfordLager, article.erfordLagerorttyp}, nach, targetOwn,
                               targetMaster))
            throw Refusal{
                Result::refused(cat().text(msgkey::EingangslagerortUngueltig), Field::LagerortEingang)};

        stampTransferDate(conn, article, input.datum);
        hook(Step::ArticleWritten);
        locations::applyStockChange(conn, policy, target, rows, release);
        hook(Step::TargetWritten);
        locations::applyStockChange(conn, policy, source, rows, release);
        hook(Step::LocationWritten);
        const QString uhrzeit = timeText(QTime::currentTime());
        insertJournal(conn, input.artikelnummer, input.datum, uhrzeit, menge, von, nach, input.sachbearbeiter,
                      input.bemerkungen, input.nummer, true);
        hook(Step::JournalWritten);
        hook(Step::BeforeCommit);
        t.commit();

        Result r;
        r.datum = input.datum;
        r.uhrzeit = uhrzeit;
        r.newTotal = article.lagerbestand;
        return r;
    });
}

} // namespace

TransferPreset transferPreset(const app::Session& session, const QString& artikel) {
    TransferPreset p;
    const app::SettingsRow& s = session.settings();
    p.nummer = session.numbers().propose(app::Counter::WuNummer);
    p.nummerCaption = caption(s, QStringLiteral("BEZEICHNUNG_WU_NUMMER"), QStringLiteral("Umbuch.Nr."));
    p.datum = QDate::currentDate();
    p.mengeFixed = locations::proposalMode(s) == locations::ProposalMode::AF1;
    if (p.mengeFixed)
        p.menge = QStringLiteral("1");
    p.sachbearbeiter = clerkNames(s);
    p.drucken = s.text(QStringLiteral("AUSGANG_DRUCKEN")) == QLatin1String("J");
    p.listen = articleDefaults(session.lager(), artikel).lagerbestand > 0;
    p.bemerkungenSichtbar = visibleRemarks(s, QStringLiteral("WU"));
    p.bemerkungCaptions = remarkCaptions(s, QStringLiteral("WU"));
    return p;
}

std::optional<Result> checkTransfer(app::Session& session, TransferInput& input) {
    if (auto r = checkBookingRight(session))
        return r;
    const auto quantity = readQuantity(input.menge, false);
    if (const Result* r = std::get_if<Result>(&quantity))
        return *r;
    const double menge = std::get<QuantityText>(quantity).menge;
    if (input.von.trimmed().isEmpty())
        return Result::refused(cat().text(msgkey::AusgangslagerortWaehlen), Field::LagerortAusgang);
    if (input.nach.trimmed().isEmpty())
        return Result::refused(cat().text(msgkey::EingangslagerortWaehlen), Field::LagerortEingang);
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
    if (!input.datum.isValid())
        return Result::refused(cat().text(msgkey::UmbuchungsdatumUngueltig), Field::Datum);

    const db::Connection& lager = session.lager();
    const std::optional<ArticleRow> article = readArticle(lager, input.artikelnummer);
    if (!article)
        return Result::refused(cat().text(msg::ArtikelnummerNichtGefunden), Field::None);
    const locations::LocationRef src = std::get<locations::LocationRef>(von);
    const locations::LocationRef dst = std::get<locations::LocationRef>(nach);
    bool sourceFound = false, sourceBlocked = false, targetOwn = false;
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
    return checkEntryTexts(input.nummer, input.sachbearbeiter, input.bemerkungen, QString());
}

Result bookTransfer(app::Session& session, app::Asker& asker, TransferInput& input,
                    const FlowOptions& options) {
    if (options.confirm && !confirm(asker, cat().text(msgkey::WarenumbuchungDurchfuehren)))
        return Result::stopped();
    if (auto r = checkTransfer(session, input))
        return *r;
    const double menge = std::get<QuantityText>(readQuantity(input.menge, false)).menge;
    const locations::LocationRef von = *locations::parseEntryRef(input.von);
    const locations::LocationRef nach = *locations::parseEntryRef(input.nach);

    Result result = guardedBooking(Kind::Transfer, [&] {
        return runTransferTransaction(session, asker, input, menge, von, nach, options);
    });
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
    const QString clerk = QStringLiteral("Unbekannt");
    Remarks remarks;
    remarks[0] = QStringLiteral("Autobuchung");
    // Each article's writes sit behind a savepoint, so a failing article is undone alone.
    auto savepoint = [&](const QString& statement) {
        QSqlQuery q(conn.database());
        if (!q.exec(statement))
            throw db::DbError(QStringLiteral("Savepoint"), q.lastError().text(),
                              db::classify(q.lastError(), conn.dialect()), q.lastError().nativeErrorCode());
    };

    try {
        db::withRetry([&] {
            out.booked.clear();
            out.skipped.clear();
            db::Transaction t(conn);
            for (const QString& artikel : articles) {
                savepoint(QStringLiteral("SAVEPOINT HAUPTLAGERORT"));
                try {
                    const ArticleRow article =
                        lockArticle(conn, artikel, cat().text(msgkey::BuchungFehlerStammdaten));
                    QList<locations::LocationRow> rows = locations::lockArticleRows(conn, artikel);
                    std::optional<locations::LocationRef> main;
                    double stock = 0;
                    bool atLocation = false;
                    for (const locations::LocationRow& r : rows) {
                        if (r.hauptlagerort && !main)
                            main = r.key.ref();
                        if (r.key.ref() == location) {
                            atLocation = true;
                            stock = r.bestand;
                        }
                    }
                    // Nothing to move: no main location, it is this location, the row is gone
                    // or holds nothing.
                    if (!main || *main == location || !atLocation || stock == 0) {
                        savepoint(QStringLiteral("RELEASE SAVEPOINT HAUPTLAGERORT"));
                        out.skipped << artikel;
                        continue;
                    }
                    locations::StockChange target =
                        locations::StockChange::receipt(artikel, main->lager, main->ort, stock, today);
                    target.movement = locations::Movement::TransferTarget;
                    target.onZero = locations::StockChange::OnZero::DeleteUnlessKeep;
                    locations::StockChange source =
                        locations::StockChange::issue(artikel, location.lager, location.ort, stock, today);
                    source.movement = locations::Movement::TransferSource;
                    source.onZero = locations::StockChange::OnZero::NeverDelete;
                    source.refuseBlockedRow = false;
                    const locations::ReleaseAnswers none;

                    stampTransferDate(conn, article, today);
                    locations::applyStockChange(conn, policy, target, rows, none);
                    locations::applyStockChange(conn, policy, source, rows, none);
                    insertJournal(conn, artikel, today, timeText(QTime::currentTime()), stock, location,
                                  *main, clerk, remarks, QString(), false);
                    if (stepHook)
                        stepHook(Step::JournalWritten);
                    savepoint(QStringLiteral("RELEASE SAVEPOINT HAUPTLAGERORT"));
                    out.booked << artikel;
                } catch (const db::DbError& e) {
                    if (e.isTransient())
                        throw;
                    savepoint(QStringLiteral("ROLLBACK TO SAVEPOINT HAUPTLAGERORT"));
                    savepoint(QStringLiteral("RELEASE SAVEPOINT HAUPTLAGERORT"));
                    out.skipped << artikel;
                }
            }
            if (stepHook)
                stepHook(Step::BeforeCommit);
            t.commit();
            return 0;
        });
    } catch (const db::DbError&) {
        out.status = MainLocationReturn::Status::Failed;
        out.booked.clear();
        out.skipped.clear();
        return out;
    }

    try {
        out.rowsCleared = locations::clearEmptyRows(conn, policy, location);
    } catch (const db::DbError&) {
    }
    if (!out.skipped.isEmpty())
        out.message =
            cat().text(msgkey::HauptlagerortUebersprungen).arg(out.skipped.join(QStringLiteral(", ")));
    return out;
}

} // namespace tolvex::movements
