#include "reversal.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/names.h"
#include "db/query.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "stock/ledger.h"

#include <QDateTime>
#include <cmath>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The step texts of one kind: article, location row, journal row.
struct Steps {
    QString stammdaten, lagerorte, warenbewegung;
};

Steps stepsOf(ReversalKind kind) {
    if (kind == ReversalKind::Receipt)
        return {cat().text(msg::StornoWeStammdatenFehler), cat().text(msg::StornoWeLagerorteFehler),
                cat().text(msg::StornoWeWarenbewegungFehler)};
    return {cat().text(msg::StornoWaStammdatenFehler), cat().text(msg::StornoWaLagerorteFehler),
            cat().text(msg::StornoWaWarenbewegungFehler)};
}

QString journalOf(ReversalKind kind) {
    return QLatin1String(kind == ReversalKind::Receipt ? db::tbl::Eingang : db::tbl::Ausgang);
}

QVariant timestamp(const QDate& d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
}

// Rows of one article, date and time text are at most this many: the newest row's group and the
// row after it are read within them.
constexpr int kNewestWindow = 1000;
// The rows read first: nearly always the newest row's group and the row after it. MariaDB's client
// receives every row a statement selects, and each is a row fetched from the journal, so the full
// window is read only when this one ends inside the newest group.
constexpr int kFirstWindow = 8;

// The newest row of one journal within the first `window` rows of the article (see
// newestMovement), with the date of the row after it; `complete` false when the window ended
// within the newest row's group.
std::optional<ReversalCandidate> newestWithin(const db::Connection& conn, ReversalKind kind,
                                              const QString& artikelnummer, const QString& step, int window,
                                              bool* complete) {
    const QString select =
        QStringLiteral("SELECT ID, ARTIKELNUMMER, LAGER, LAGERORT, LIEFERMENGE, LIEFERDATUM, UHRZEIT, "
                       "AKTGESAMTLAGERBESTAND FROM ") +
        journalOf(kind) +
        QStringLiteral(
            " WHERE ARTIKELNUMMER = :P1 ORDER BY ARTIKELNUMMER DESC, LIEFERDATUM DESC, UHRZEIT DESC");
    db::Query q(conn, step);
    q.setForwardOnly(true);
    q.prepare(db::dialect::firstRows(conn.dialect(), select, window))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    std::optional<ReversalCandidate> best;
    int groupSize = 0;
    bool groupEnded = false;
    while (q.next()) {
        const QDate datum = q.date(QStringLiteral("LIEFERDATUM"));
        const QString uhrzeit = q.text(QStringLiteral("UHRZEIT"));
        if (best && (datum != best->lieferdatum || uhrzeit != best->uhrzeit)) {
            best->previousDate = datum; // the next-newest row
            groupEnded = true;
            break;
        }
        ++groupSize;
        const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
        if (best && id < best->id)
            continue;
        ReversalCandidate c;
        c.kind = kind;
        c.id = id;
        c.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
        c.lager = q.integer(QStringLiteral("LAGER"));
        c.lagerort = q.text(QStringLiteral("LAGERORT"));
        c.liefermenge = q.number(QStringLiteral("LIEFERMENGE"));
        c.lieferdatum = datum;
        c.uhrzeit = uhrzeit;
        c.aktGesamtLagerbestand = q.number(QStringLiteral("AKTGESAMTLAGERBESTAND"));
        best = c;
    }
    // a full window of one group: rows after it may belong to the group too
    *complete = groupEnded || groupSize < window;
    // Another row with the same date and time remains: the next-newest date is that date.
    if (best && groupSize > 1)
        best->previousDate = best->lieferdatum;
    return best;
}

// The newest row of one journal (see newestMovement), with the date of the row after it.
std::optional<ReversalCandidate> newestOf(const db::Connection& conn, ReversalKind kind,
                                          const QString& artikelnummer, const QString& step) {
    bool complete = false;
    std::optional<ReversalCandidate> best =
        newestWithin(conn, kind, artikelnummer, step, kFirstWindow, &complete);
    if (!complete)
        best = newestWithin(conn, kind, artikelnummer, step, kNewestWindow, &complete);
    return best;
}

std::optional<ReversalCandidate> chooseNewest(const db::Connection& conn, const QString& artikelnummer,
                                              const QString& step) {
    std::optional<ReversalCandidate> receipt = newestOf(conn, ReversalKind::Receipt, artikelnummer, step);
    std::optional<ReversalCandidate> issue = newestOf(conn, ReversalKind::Issue, artikelnummer, step);
    if (!receipt)
        return issue;
    if (!issue)
        return receipt;
    if (issue->lieferdatum != receipt->lieferdatum)
        return issue->lieferdatum > receipt->lieferdatum ? issue : receipt;
    return issue->uhrzeit >= receipt->uhrzeit ? issue : receipt;
}

// The same journal row with the same values; the next-newest date may differ (it is taken from
// what is read under the lock).
bool sameRow(const ReversalCandidate& a, const ReversalCandidate& b) {
    return a.kind == b.kind && a.id == b.id && a.artikelnummer == b.artikelnummer && a.lager == b.lager &&
           a.lagerort == b.lagerort && a.liefermenge == b.liefermenge && a.lieferdatum == b.lieferdatum &&
           a.uhrzeit == b.uhrzeit && a.aktGesamtLagerbestand == b.aktGesamtLagerbestand;
}

locations::Movement movementOf(ReversalKind kind) {
    return kind == ReversalKind::Receipt ? locations::Movement::Receipt : locations::Movement::Issue;
}

// The change a reversal makes to the location row, for the release question: a reversed
// receipt lowers the stock ("sinkt"), a reversed issue raises it ("steigt").
locations::StockChange changeOf(const ReversalCandidate& row) {
    locations::StockChange c;
    c.key = {row.artikelnummer, row.lager, row.lagerort};
    c.movement = movementOf(row.kind);
    c.delta = row.kind == ReversalKind::Receipt ? -row.liefermenge : row.liefermenge;
    c.datum = row.lieferdatum;
    return c;
}

// Another row of the same journal for the article and location on the same day remains: the
// location's date of that kind is still right and stays as it is.
bool sameDayRemains(const db::Connection& conn, const ReversalCandidate& row, const QString& step) {
    db::Query q(conn, step);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + journalOf(row.kind) +
              QStringLiteral(" WHERE (ARTIKELNUMMER = :P1) and (LIEFERDATUM = :P2) and (LAGER = :P3) and "
                             "(LAGERORT = :P4) and (ID <> :P5)"))
        .bind(QStringLiteral("P1"), row.artikelnummer)
        .bind(QStringLiteral("P2"), timestamp(row.lieferdatum))
        .bind(QStringLiteral("P3"), row.lager)
        .bind(QStringLiteral("P4"), row.lagerort)
        .bind(QStringLiteral("P5"), row.id);
    return q.scalar(0).toLongLong() > 0;
}

// Thrown under the locks when the newest movement is no longer the confirmed one.
struct RowChanged {};

// The reversal as a posting: the stock, the location row and the article's last date of the kind
// go back, the journal row is deleted by its ID.
ReversalResult reverse(const db::Connection& conn, locations::ReleasePolicy policy, app::Asker& asker,
                       const ReversalCandidate& confirmed, ReversalKind kind, app::ChangeNotifier* notifier) {
    const Steps steps = stepsOf(kind);
    const bool receipt = kind == ReversalKind::Receipt;

    stock::Posting posting;
    posting.artikelnummer = confirmed.artikelnummer;
    posting.articleStep = steps.stammdaten;
    posting.locationStep = steps.lagerorte;
    locations::StockChange change = changeOf(confirmed);
    change.step = steps.lagerorte;
    change.refuseBlockedRow = false;
    change.insertWhenMissing = !receipt;
    change.restore = locations::StockChange::Restore{confirmed.lieferdatum, false, false};
    posting.changes << change;
    posting.journal << stock::JournalDeletion{receipt ? stock::JournalKind::Receipt
                                                      : stock::JournalKind::Issue,
                                              confirmed.id, confirmed.artikelnummer, steps.warenbewegung};
    posting.underLock = [&](const db::Connection& c, const stock::LockedArticle& locked,
                            const stock::OwnAnswers&, stock::Posting& p) {
        // The newest movement, now that no booking of the article can come between.
        const std::optional<ReversalCandidate> now =
            chooseNewest(c, confirmed.artikelnummer, steps.warenbewegung);
        if (!now || !sameRow(*now, confirmed) || now->kind != kind)
            throw RowChanged{};
        // The article's last date of the kind: the journal's next-newest row.
        p.columns << stock::ArticleColumn{receipt ? QStringLiteral("LETZTER_WE")
                                                  : QStringLiteral("LETZTER_WA"),
                                          stock::dateValue(now->previousDate)};
        const locations::LocationRow* row = locked.row({now->lager, now->lagerort});
        if (row && (receipt ? row->eingangsdatum : row->ausgangsdatum) == now->lieferdatum)
            p.changes[0].restore->sameDayRemains = sameDayRemains(c, *now, steps.lagerorte);
        return true;
    };

    try {
        stock::Ledger ledger(conn, policy, notifier);
        ledger.post(asker, {posting});
    } catch (const RowChanged&) {
        return ReversalResult::Changed;
    }
    return ReversalResult::Reversed;
}

} // namespace

QString kindText(ReversalKind kind) {
    return cat().text(kind == ReversalKind::Receipt ? msgkey::StornoArtWareneingang
                                                    : msgkey::StornoArtWarenausgang);
}

std::optional<ReversalCandidate> newestMovement(const db::Connection& lager, const QString& artikelnummer) {
    return chooseNewest(lager, artikelnummer, cat().text(msg::StornoFehler));
}

ReversalResult U_Wareneingang_Stornieren(const db::Connection& lager, locations::ReleasePolicy policy,
                                         app::Asker& asker, const ReversalCandidate& confirmed,
                                         app::ChangeNotifier* notifier) {
    return reverse(lager, policy, asker, confirmed, ReversalKind::Receipt, notifier);
}

ReversalResult U_Warenausgang_Stornieren(const db::Connection& lager, locations::ReleasePolicy policy,
                                         app::Asker& asker, const ReversalCandidate& confirmed,
                                         app::ChangeNotifier* notifier) {
    return reverse(lager, policy, asker, confirmed, ReversalKind::Issue, notifier);
}

StornoResult stornieren(const db::Connection& lager, locations::ReleasePolicy policy, app::Asker& asker,
                        const QString& artikelnummer, app::ChangeNotifier* notifier) {
    StornoResult result;
    try {
        result.movement = newestMovement(lager, artikelnummer);
    } catch (const db::DbError& e) {
        result.outcome = StornoOutcome::Failed;
        result.detail = e.detail();
        asker.failure(cat().text(msg::StornoFehler), result.detail);
        return result;
    }
    if (!result.movement) {
        result.outcome = StornoOutcome::NoMovements;
        asker.inform(cat().text(msg::KeineWarenbewegungenZumStornieren));
        return result;
    }
    const ReversalCandidate row = *result.movement;
    const QString kind = kindText(row.kind);
    const QString datum = app::formatGermanDate(row.lieferdatum);
    const QString menge = app::formatGermanNumber(row.liefermenge);

    const app::Answer answer =
        asker.ask(app::Question{cat().text(msgkey::StornoFrage).arg(kind, datum, menge), {}});
    if (answer == app::Answer::Unanswered)
        throw app::QuestionUnanswered{cat().text(msgkey::StornoFrage).arg(kind, datum, menge)};
    if (answer == app::Answer::No) {
        result.outcome = StornoOutcome::NotConfirmed;
        asker.inform(cat().text(msg::WarenbewegungNichtStorniert));
        return result;
    }

    try {
        const ReversalResult r = row.kind == ReversalKind::Receipt
                                     ? U_Wareneingang_Stornieren(lager, policy, asker, row, notifier)
                                     : U_Warenausgang_Stornieren(lager, policy, asker, row, notifier);
        if (r == ReversalResult::Changed) {
            result.outcome = StornoOutcome::Changed;
            asker.inform(cat().text(msgkey::StornoGeaendert));
            return result;
        }
    } catch (const db::DbError& e) {
        result.outcome = StornoOutcome::Failed;
        result.detail = e.detail();
        asker.failure(cat().text(msg::StornoFehler), result.detail);
        return result;
    }
    result.outcome = StornoOutcome::Reversed;
    asker.inform(cat().text(msgkey::StornoErledigt).arg(kind, datum, menge));
    return result;
}

} // namespace tolvex::movements
