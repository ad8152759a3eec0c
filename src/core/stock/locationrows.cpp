/*
 * Writes the Lagerorte location rows. applyStockChange applies one StockChange inside the ledger's
 * transaction: it inserts, updates, deletes by the release rule, or leaves the row, and keeps the
 * caller's locked copy of the rows in step so that later changes see the result. setMainLocation
 * and setIssueBlock each run their own retried transaction. They lock the article and then its
 * rows, the same order the ledger uses, before changing one flag column. clearEmptyRows deletes
 * zero-stock rows of one location across all articles in a single statement. Each of the three
 * tells the notifier afterwards when something was written.
 */
#include "locationrows.h"

#include "db/log.h"
#include "db/query.h"
#include "ledger.h"
#include "locations/locationtext.h"
#include "outcome.h"
#include "settings/messages.h"

namespace tolvex::stock {

using locations::AnswerNeeded;
using locations::DateMode;
using locations::LocationKey;
using locations::LocationRow;
using locations::Movement;
using locations::ReleaseAnswers;
using locations::ReleasePolicy;
using locations::ReleaseQuestion;
using locations::StockChange;
using locations::ZeroDecision;

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// P1 to P3 always bind the key; statements that use it number their values from P4.
const QString kWhere = QStringLiteral(" WHERE (ARTIKELNUMMER = :P1) and (LAGER = :P2) and (LAGERORT = :P3)");

db::Query& bindKey(db::Query& q, const LocationKey& key) {
    return q.bind(QStringLiteral("P1"), key.artikelnummer)
        .bind(QStringLiteral("P2"), key.lager)
        .bind(QStringLiteral("P3"), key.ort);
}

// The date columns of a movement's kind and the fields of a row that mirror them.
struct DateColumns {
    QString date;
    QString previous;
    // Member pointers let one code path read and write the in-memory row's date and previous date
    // of whichever movement kind applies.
    QDate LocationRow::*stored;
    QDate LocationRow::*before;
};

DateColumns dateColumns(Movement m) {
    switch (m) {
    case Movement::Receipt:
        return {QStringLiteral("EINGANGSDATUM"), QStringLiteral("VORLETZTES_EINGANGSDATUM"),
                &LocationRow::eingangsdatum, &LocationRow::vorletztesEingangsdatum};
    case Movement::Issue:
        return {QStringLiteral("AUSGANGSDATUM"), QStringLiteral("VORLETZTES_AUSGANGSDATUM"),
                &LocationRow::ausgangsdatum, &LocationRow::vorletztesAusgangsdatum};
    case Movement::TransferSource:
    case Movement::TransferTarget:
        break;
    }
    // Transfer source and target share the UMBUCHUNGSDATUM columns.
    return {QStringLiteral("UMBUCHUNGSDATUM"), QStringLiteral("VORLETZTES_UMBUCHUNGSDATUM"),
            &LocationRow::umbuchungsdatum, &LocationRow::vorletztesUmbuchungsdatum};
}

// Returns -1 when the key is not among the locked rows.
qsizetype indexOf(const QList<LocationRow>& rows, const LocationKey& key) {
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).key == key)
            return i;
    return -1;
}

// Whether a row reaching 0 is deleted; throws AnswerNeeded under "F" without an answer.
bool releases(ReleasePolicy policy, const StockChange& change, double newBestand,
              const ReleaseAnswers& answers) {
    // NotZero and Keep leave the row, Delete removes it. For NeedsAnswer a stored answer decides;
    // without one AnswerNeeded is thrown, which Ledger::post catches, asks, and answers by
    // rerunning the transaction.
    switch (locations::decideZero(policy, change, newBestand)) {
    case ZeroDecision::NotZero:
    case ZeroDecision::Keep:
        return false;
    case ZeroDecision::Delete:
        return true;
    case ZeroDecision::NeedsAnswer:
        break;
    }
    const std::optional<bool> answer = answers.get(change.key);
    if (!answer)
        throw AnswerNeeded{ReleaseQuestion{change.key, locations::releaseQuestion(change)}};
    return *answer;
}

// A reversal (StockChange::restore) updates an existing row: the stock goes back and the date of
// the kind with it.
void updateRestored(const db::Connection& conn, const StockChange& change, LocationRow& row,
                    double newBestand) {
    const DateColumns cols = dateColumns(change.movement);
    QDate& stored = row.*cols.stored;
    QDate& before = row.*cols.before;
    db::Query q(conn, change.stepText());
    // Case 1: dates are kept, or the reversed date is still current and another movement of that
    // day remains, so only the stock changes.
    if (change.restore->keepDates ||
        (stored == change.restore->reversedDate && change.restore->sameDayRemains)) {
        // A movement of the same day at this location remains: its date stays.
        q.prepare(QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4") + kWhere);
        bindKey(q, change.key);
    } else if (before.isValid()) {
        q.prepare(QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4, ") + cols.date +
                  QStringLiteral(" = :P5, ") + cols.previous + QStringLiteral(" = NULL") + kWhere);
        bindKey(q, change.key).bind(QStringLiteral("P5"), dateValue(before));
        stored = before;
        before = QDate();
    } else {
        q.prepare(QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4, ") + cols.date +
                  QStringLiteral(" = NULL") + kWhere);
        bindKey(q, change.key);
        stored = QDate();
    }
    // P4 is bound after prepare because all three branches share it; the in-memory row is updated
    // to match.
    q.bind(QStringLiteral("P4"), newBestand).exec().expectOneRow();
    row.bestand = newBestand;
}

} // namespace

ChangeOutcome applyStockChange(const db::Connection& conn, ReleasePolicy policy, const StockChange& change,
                               QList<LocationRow>& lockedRows, const ReleaseAnswers& answers) {
    const QString step = change.stepText();
    const DateColumns cols = dateColumns(change.movement);

    ChangeOutcome out;
    const qsizetype at = indexOf(lockedRows, change.key);
    if (at < 0) {
        // A count of zero at a missing row has nothing to insert and writes nothing.
        if (change.setTo && *change.setTo == 0) {
            out.action = ChangeOutcome::Action::Unchanged;
            return out;
        }
        // Only changes that allow insertion may create a row; any other change at a missing key is
        // an error.
        if (!change.insertsWhenMissing())
            throw db::DbError(step, cat().text(msgkey::LagerortZeileFehlt), db::ErrorKind::NoRow);
        out.action = ChangeOutcome::Action::Inserted;
        // A count stores its value as given; a delta is rounded.
        out.newBestand = change.setTo ? *change.setTo : locations::roundQuantity(change.delta);
        // A reversed issue had emptied the row and it was deleted, or a counted row had gone: it
        // comes back without dates.
        const bool dated = !change.restore && !change.setTo;
        db::Query q(conn, step);
        q.prepare(
            dated
                ? QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, ") +
                      cols.date + QStringLiteral(") VALUES (:P1, :P2, :P3, :P4, :P5)")
                : QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                                 "VALUES (:P1, :P2, :P3, :P4)"));
        bindKey(q, change.key).bind(QStringLiteral("P4"), out.newBestand);
        // Reversal and count inserts leave the date columns unset.
        if (dated)
            q.bind(QStringLiteral("P5"), dateValue(change.datum));
        q.exec();
        LocationRow r;
        r.key = change.key;
        r.bestand = out.newBestand;
        if (dated)
            r.*cols.stored = change.datum;
        // The new row joins the locked rows so that later changes of this transaction find it.
        lockedRows << r;
        return out;
    }

    LocationRow& row = lockedRows[at];
    // The block is checked only for changes that refuse blocked rows.
    if (change.refusesBlockedRow() && row.gesperrt)
        throw db::DbError(step, cat().text(msg::LagerortFuerArtikelGesperrt), db::ErrorKind::Refused);
    out.oldBestand = row.bestand;
    out.newBestand = change.setTo ? *change.setTo : locations::roundQuantity(row.bestand + change.delta);
    // A count that matches the stock writes nothing.
    if (change.setTo && out.newBestand == out.oldBestand) {
        out.action = ChangeOutcome::Action::Unchanged;
        return out;
    }
    if (releases(policy, change, out.newBestand, answers)) {
        db::Query q(conn, step);
        q.prepare(QStringLiteral("DELETE FROM Lagerorte") + kWhere);
        bindKey(q, change.key).exec().expectOneRow();
        out.action = ChangeOutcome::Action::Deleted;
        // The row leaves the locked copy at once; `row` refers to it no longer, hence the
        // immediate return.
        lockedRows.removeAt(at);
        return out;
    }
    out.action = ChangeOutcome::Action::Updated;
    if (change.restore) {
        updateRestored(conn, change, row, out.newBestand);
        return out;
    }

    const QDate stored = row.*cols.stored;
    // dateModeOf compares the stored date with the movement's date. NichtErsetzen leaves the dates
    // alone; with writePreviousDate, Ersetzen moves the old date into the previous column and any
    // other mode writes an empty date there.
    out.dateMode = locations::dateModeOf(stored, change.datum);
    QString sql = QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4");
    // A count changes only the stock.
    const bool setDate = out.dateMode != DateMode::NichtErsetzen && !change.setTo;
    if (setDate) {
        sql += QStringLiteral(", ") + cols.date + QStringLiteral(" = :P5");
        if (change.writePreviousDate)
            sql += QStringLiteral(", ") + cols.previous + QStringLiteral(" = :P6");
    }
    db::Query q(conn, step);
    q.prepare(sql + kWhere);
    bindKey(q, change.key).bind(QStringLiteral("P4"), out.newBestand);
    if (setDate) {
        q.bind(QStringLiteral("P5"), dateValue(change.datum));
        if (change.writePreviousDate)
            q.bind(QStringLiteral("P6"),
                   out.dateMode == DateMode::Ersetzen ? dateValue(stored) : dateValue({}));
    }
    q.exec().expectOneRow();

    // Mirrors the written stock and dates into the locked copy.
    row.bestand = out.newBestand;
    if (setDate) {
        if (change.writePreviousDate)
            row.*cols.before = out.dateMode == DateMode::Ersetzen ? stored : QDate();
        row.*cols.stored = change.datum;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Locks the article (when it exists: rows without master are still cleaned up) and its rows.
QList<LocationRow> lockArticleAndRows(const db::Connection& conn, const QString& artikelnummer,
                                      const QString& step) {
    // NoRow from a missing article is ignored so that rows without a master can still be locked
    // and changed; any other error propagates.
    try {
        lockArticle(conn, artikelnummer, step);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::NoRow)
            throw;
    }
    return locations::lockArticleRows(conn, artikelnummer);
}

void announce(app::ChangeNotifier* notifier, const QString& artikelnummer) {
    // An empty article number announces only a location change with no article, as clearEmptyRows
    // does for a delete across articles.
    if (!notifier)
        return;
    app::ChangeSet change;
    if (!artikelnummer.isEmpty())
        change.articles.insert(artikelnummer);
    change.locations = true;
    notifier->announce(change);
}

const QString kStepList = QStringLiteral("Fehler beim Lesen der Lagerorte");

} // namespace

void setMainLocation(const db::Connection& conn, const LocationKey& key, bool main,
                     app::ChangeNotifier* notifier) {
    // With main set, every row of the article is cleared first, so at most one row holds "J";
    // unsetting writes a null string. Any DbError, including a missing row, is logged and turned
    // into Refused, and then nothing is announced.
    const QString step = cat().text(msg::HauptlagerortFehler);
    try {
        db::withRetry([&] {
            db::Transaction t(conn);
            const QList<LocationRow> rows = lockArticleAndRows(conn, key.artikelnummer, step);
            // The key must be among the locked rows; otherwise the update below would have no row
            // to mark.
            if (indexOf(rows, key) < 0)
                throw db::DbError(step, cat().text(msgkey::LagerortZeileFehlt), db::ErrorKind::NoRow);
            if (main) {
                db::Query clear(conn, step);
                clear
                    .prepare(
                        QStringLiteral("UPDATE Lagerorte SET HAUPTLAGERORT = NULL WHERE :P1 = Artikelnummer"))
                    .bind(QStringLiteral("P1"), key.artikelnummer)
                    .exec();
            }
            db::Query set(conn, step);
            set.prepare(QStringLiteral("UPDATE Lagerorte SET HAUPTLAGERORT = :P4") + kWhere);
            bindKey(set, key)
                .bind(QStringLiteral("P4"),
                      main ? QVariant(QStringLiteral("J")) : QVariant(QMetaType(QMetaType::QString)))
                .exec()
                .expectOneRow();
            t.commit();
        });
    } catch (const db::DbError& e) {
        db::logHandled(e, "the main location stays as it was; the user sees the refusal");
        throw locations::Refused(step, locations::Refused::Severity::Error);
    }
    announce(notifier, key.artikelnummer);
}

void setIssueBlock(const db::Connection& conn, const LocationKey& key, bool blocked,
                   app::ChangeNotifier* notifier) {
    // Unlike setMainLocation, a DbError propagates unchanged. The locked rows are not used; the
    // call only takes the locks. expectOneRow makes a missing row an error.
    db::withRetry([&] {
        db::Transaction t(conn);
        lockArticleAndRows(conn, key.artikelnummer, kStepList);
        db::Query q(conn, kStepList);
        q.prepare(QStringLiteral("UPDATE Lagerorte SET GESPERRT = :P4") + kWhere);
        bindKey(q, key)
            .bind(QStringLiteral("P4"),
                  blocked ? QVariant(QStringLiteral("J")) : QVariant(QMetaType(QMetaType::QString)))
            .exec()
            .expectOneRow();
        t.commit();
    });
    announce(notifier, key.artikelnummer);
}

int clearEmptyRows(const db::Connection& conn, ReleasePolicy policy, const locations::LocationRef& ref,
                   app::ChangeNotifier* notifier) {
    // Under the Keep policy zero rows are never removed, and the call returns 0 without opening a
    // transaction.
    if (policy == ReleasePolicy::Keep)
        return 0;
    // One statement: the condition on the stock is checked again on every row it deletes, so a row
    // that a booking has raised meanwhile stays (a conflict with an open booking is retried).
    const int n = db::withRetry([&] {
        db::Transaction t(conn);
        db::Query q(conn, kStepList);
        q.prepare(QStringLiteral("DELETE FROM Lagerorte WHERE  (LAGER = :P1) and (LAGERORT = :P2) and "
                                 "LAGERORTBESTAND = 0"))
            .bind(QStringLiteral("P1"), ref.lager)
            .bind(QStringLiteral("P2"), ref.ort)
            .exec();
        const int deleted = q.rowsAffected();
        t.commit();
        return deleted;
    });
    // Announces only when a row was deleted, without an article number.
    if (n > 0)
        announce(notifier, {});
    return n;
}

} // namespace tolvex::stock
