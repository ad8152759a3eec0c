#include "locationrows.h"

#include "db/query.h"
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
    return {QStringLiteral("UMBUCHUNGSDATUM"), QStringLiteral("VORLETZTES_UMBUCHUNGSDATUM"),
            &LocationRow::umbuchungsdatum, &LocationRow::vorletztesUmbuchungsdatum};
}

QDate& storedDate(LocationRow& r, Movement m) {
    return r.*dateColumns(m).stored;
}

QDate& previousDate(LocationRow& r, Movement m) {
    return r.*dateColumns(m).before;
}

qsizetype indexOf(const QList<LocationRow>& rows, const LocationKey& key) {
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).key == key)
            return i;
    return -1;
}

// Whether a row reaching 0 is deleted; throws AnswerNeeded under "F" without an answer.
bool releases(ReleasePolicy policy, const StockChange& change, double newBestand,
              const ReleaseAnswers& answers) {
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

// A reversal (StockChange::restore): the stock goes back and the date of the kind with it.
ChangeOutcome applyRestore(const db::Connection& conn, ReleasePolicy policy, const StockChange& change,
                           QList<LocationRow>& lockedRows, const ReleaseAnswers& answers) {
    const QString step = change.stepText();
    ChangeOutcome out;
    const qsizetype at = indexOf(lockedRows, change.key);
    if (at < 0) {
        if (!change.insertsWhenMissing())
            throw db::DbError(step, cat().text(msgkey::LagerortZeileFehlt), db::ErrorKind::NoRow);
        // The reversed issue had emptied the row and it was deleted: it comes back without dates.
        out.action = ChangeOutcome::Action::Inserted;
        out.newBestand = locations::roundQuantity(change.delta);
        db::Query ins(conn, step);
        ins.prepare(QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                                   "VALUES (:P1, :P2, :P3, :P4)"));
        bindKey(ins, change.key).bind(QStringLiteral("P4"), out.newBestand).exec();
        LocationRow r;
        r.key = change.key;
        r.bestand = out.newBestand;
        lockedRows << r;
        return out;
    }

    LocationRow& row = lockedRows[at];
    out.oldBestand = row.bestand;
    out.newBestand = locations::roundQuantity(row.bestand + change.delta);
    if (releases(policy, change, out.newBestand, answers)) {
        db::Query q(conn, step);
        q.prepare(QStringLiteral("DELETE FROM Lagerorte") + kWhere);
        bindKey(q, change.key).exec().expectOneRow();
        out.action = ChangeOutcome::Action::Deleted;
        lockedRows.removeAt(at);
        return out;
    }

    const DateColumns cols = dateColumns(change.movement);
    QDate& stored = storedDate(row, change.movement);
    QDate& before = previousDate(row, change.movement);
    db::Query q(conn, step);
    if (stored == change.restore->reversedDate && change.restore->sameDayRemains) {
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
    q.bind(QStringLiteral("P4"), out.newBestand).exec().expectOneRow();
    row.bestand = out.newBestand;
    out.action = ChangeOutcome::Action::Updated;
    return out;
}

} // namespace

ChangeOutcome applyStockChange(const db::Connection& conn, ReleasePolicy policy, const StockChange& change,
                               QList<LocationRow>& lockedRows, const ReleaseAnswers& answers) {
    if (change.restore)
        return applyRestore(conn, policy, change, lockedRows, answers);
    const QString step = change.stepText();
    const DateColumns cols = dateColumns(change.movement);

    ChangeOutcome out;
    const qsizetype at = indexOf(lockedRows, change.key);
    if (at < 0) {
        if (!change.insertsWhenMissing())
            throw db::DbError(step, cat().text(msgkey::LagerortZeileFehlt), db::ErrorKind::NoRow);
        out.action = ChangeOutcome::Action::Inserted;
        out.newBestand = locations::roundQuantity(change.delta);
        db::Query q(conn, step);
        q.prepare(QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, ") +
                  cols.date + QStringLiteral(") VALUES (:P1, :P2, :P3, :P4, :P5)"));
        bindKey(q, change.key)
            .bind(QStringLiteral("P4"), out.newBestand)
            .bind(QStringLiteral("P5"), dateValue(change.datum));
        q.exec();
        LocationRow r;
        r.key = change.key;
        r.bestand = out.newBestand;
        storedDate(r, change.movement) = change.datum;
        lockedRows << r;
        return out;
    }

    LocationRow& row = lockedRows[at];
    if (change.refusesBlockedRow() && row.gesperrt)
        throw db::DbError(step, cat().text(msg::LagerortFuerArtikelGesperrt), db::ErrorKind::Refused);
    out.oldBestand = row.bestand;
    out.newBestand = locations::roundQuantity(row.bestand + change.delta);
    const QDate stored = storedDate(row, change.movement);
    out.dateMode = locations::dateModeOf(stored, change.datum);

    const bool remove = releases(policy, change, out.newBestand, answers);
    if (remove) {
        db::Query q(conn, step);
        q.prepare(QStringLiteral("DELETE FROM Lagerorte") + kWhere);
        bindKey(q, change.key).exec().expectOneRow();
        out.action = ChangeOutcome::Action::Deleted;
        lockedRows.removeAt(at);
        return out;
    }

    QString sql = QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4");
    const bool setDate = out.dateMode != DateMode::NichtErsetzen;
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

    row.bestand = out.newBestand;
    if (setDate) {
        if (change.writePreviousDate)
            previousDate(row, change.movement) = out.dateMode == DateMode::Ersetzen ? stored : QDate();
        storedDate(row, change.movement) = change.datum;
    }
    out.action = ChangeOutcome::Action::Updated;
    return out;
}

} // namespace tolvex::stock
