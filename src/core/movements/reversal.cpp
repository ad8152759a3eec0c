#include "reversal.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/names.h"
#include "db/query.h"
#include "settings/messages.h"
#include "settings/msgids.h"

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

// The newest row of one journal (see newestMovement), with the date of the row after it.
std::optional<ReversalCandidate> newestOf(const db::Connection& conn, ReversalKind kind,
                                          const QString& artikelnummer, const QString& step) {
    const QString select =
        QStringLiteral("SELECT ID, ARTIKELNUMMER, LAGER, LAGERORT, LIEFERMENGE, LIEFERDATUM, UHRZEIT, "
                       "AKTGESAMTLAGERBESTAND FROM ") +
        journalOf(kind) +
        QStringLiteral(
            " WHERE ARTIKELNUMMER = :P1 ORDER BY ARTIKELNUMMER DESC, LIEFERDATUM DESC, UHRZEIT DESC");
    db::Query q(conn, step);
    q.setForwardOnly(true);
    q.prepare(db::dialect::firstRows(conn.dialect(), select, kNewestWindow))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    std::optional<ReversalCandidate> best;
    int groupSize = 0;
    while (q.next()) {
        const QDate datum = q.date(QStringLiteral("LIEFERDATUM"));
        const QString uhrzeit = q.text(QStringLiteral("UHRZEIT"));
        if (best && (datum != best->lieferdatum || uhrzeit != best->uhrzeit)) {
            best->previousDate = datum; // the next-newest row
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
    // Another row with the same date and time remains: the next-newest date is that date.
    if (best && groupSize > 1)
        best->previousDate = best->lieferdatum;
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

// LAGERBESTAND_PALETTEN: the stock divided by the quantity per pallet, rounded up; 0 when the
// quantity per pallet is empty or the division fails.
double palletsOf(double bestand, const QVariant& proPalette) {
    if (proPalette.isNull())
        return 0;
    const double ve = proPalette.toDouble();
    if (ve == 0)
        return 0;
    const double p = std::ceil(app::roundQuantity(bestand / ve));
    return std::isfinite(p) ? p + 0.0 : 0;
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

ReversalResult reverse(const db::Connection& conn, locations::ReleasePolicy policy,
                       const ReversalCandidate& confirmed, const locations::ReleaseAnswers& answers,
                       ReversalKind kind) {
    const Steps steps = stepsOf(kind);
    const bool receipt = kind == ReversalKind::Receipt;
    db::Transaction t(conn);

    // 1. The article row, locked first.
    db::Query art(conn, steps.stammdaten);
    art.setForwardOnly(true);
    art.prepare(QStringLiteral("SELECT LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN FROM Stammdaten WHERE "
                               "ARTIKELNUMMER = :P1") +
                db::dialect::lockRows(conn.dialect()))
        .bind(QStringLiteral("P1"), confirmed.artikelnummer)
        .exec();
    if (!art.next())
        throw db::DbError(steps.stammdaten,
                          cat().text(msgkey::ArtikelNichtVorhanden).arg(confirmed.artikelnummer),
                          db::ErrorKind::NoRow);
    const double bestand = art.number(QStringLiteral("LAGERBESTAND"));
    const QVariant proPalette = art.value(QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"));

    // 2. Its location rows, locked.
    QList<locations::LocationRow> rows;
    try {
        rows = locations::lockArticleRows(conn, confirmed.artikelnummer);
    } catch (const db::DbError& e) {
        throw db::DbError(steps.lagerorte, e.databaseText(), e.kind(), e.nativeCode());
    }

    // 3. The newest movement, now that no booking of the article can come between.
    const std::optional<ReversalCandidate> now =
        chooseNewest(conn, confirmed.artikelnummer, steps.warenbewegung);
    if (!now || !sameRow(*now, confirmed) || now->kind != kind)
        return ReversalResult::Changed;
    const ReversalCandidate& row = *now;

    // 4. Article: stock, pallets, the last date of the kind from the journal's next-newest row.
    const double neuerBestand =
        app::roundQuantity(receipt ? bestand - row.liefermenge : bestand + row.liefermenge);
    db::Query upd(conn, steps.stammdaten);
    upd.prepare(QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1, LAGERBESTAND_PALETTEN = :P5, ") +
                (receipt ? QStringLiteral("LETZTER_WE") : QStringLiteral("LETZTER_WA")) +
                QStringLiteral(" = :P2 WHERE Artikelnummer = :P3"))
        .bind(QStringLiteral("P1"), neuerBestand)
        .bind(QStringLiteral("P5"), palletsOf(neuerBestand, proPalette))
        .bind(QStringLiteral("P2"), timestamp(row.previousDate))
        .bind(QStringLiteral("P3"), row.artikelnummer)
        .exec()
        .expectOneRow();

    // 5. Location row.
    const locations::LocationKey key{row.artikelnummer, row.lager, row.lagerort};
    const QString where =
        QStringLiteral(" WHERE (ARTIKELNUMMER = :P1) and (LAGER = :P2) and (LAGERORT = :P3)");
    auto bindKey = [&](db::Query& q) -> db::Query& {
        return q.bind(QStringLiteral("P1"), key.artikelnummer)
            .bind(QStringLiteral("P2"), key.lager)
            .bind(QStringLiteral("P3"), key.ort);
    };
    const locations::LocationRow* found = nullptr;
    for (const locations::LocationRow& r : rows)
        if (r.key == key)
            found = &r;
    if (!found) {
        if (receipt)
            throw db::DbError(steps.lagerorte, cat().text(msgkey::LagerortZeileFehlt), db::ErrorKind::NoRow);
        // The issue had emptied the row and it was deleted: it comes back without dates.
        db::Query ins(conn, steps.lagerorte);
        ins.prepare(QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                                   "VALUES (:P1, :P2, :P3, :P4)"));
        bindKey(ins).bind(QStringLiteral("P4"), app::roundQuantity(row.liefermenge)).exec();
    } else {
        const double ortBestand =
            app::roundQuantity(receipt ? found->bestand - row.liefermenge : found->bestand + row.liefermenge);
        bool release = false;
        if (ortBestand == 0) {
            switch (policy) {
            case locations::ReleasePolicy::Keep:
                break;
            case locations::ReleasePolicy::Delete:
                release = true;
                break;
            case locations::ReleasePolicy::Ask: {
                const std::optional<bool> answer = answers.get(key);
                if (!answer)
                    throw locations::AnswerNeeded{{key, locations::releaseQuestion(changeOf(row))}};
                release = *answer;
                break;
            }
            }
        }
        db::Query q(conn, steps.lagerorte);
        if (release) {
            q.prepare(QStringLiteral("DELETE FROM Lagerorte") + where);
            bindKey(q);
        } else {
            const QString date = receipt ? QStringLiteral("EINGANGSDATUM") : QStringLiteral("AUSGANGSDATUM");
            const QString previous = receipt ? QStringLiteral("VORLETZTES_EINGANGSDATUM")
                                             : QStringLiteral("VORLETZTES_AUSGANGSDATUM");
            const QDate stored = receipt ? found->eingangsdatum : found->ausgangsdatum;
            const QDate before = receipt ? found->vorletztesEingangsdatum : found->vorletztesAusgangsdatum;
            if (stored == row.lieferdatum && sameDayRemains(conn, row, steps.lagerorte)) {
                // A movement of the same day at this location remains: its date stays.
                q.prepare(QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4") + where);
                bindKey(q);
            } else if (before.isValid()) {
                q.prepare(QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4, ") + date +
                          QStringLiteral(" = :P5, ") + previous + QStringLiteral(" = NULL") + where);
                bindKey(q).bind(QStringLiteral("P5"), timestamp(before));
            } else {
                q.prepare(QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4, ") + date +
                          QStringLiteral(" = NULL") + where);
                bindKey(q);
            }
            q.bind(QStringLiteral("P4"), ortBestand);
        }
        q.exec().expectOneRow();
    }

    // 6. The journal row, exactly the one confirmed.
    db::Query del(conn, steps.warenbewegung);
    del.prepare(QStringLiteral("DELETE FROM ") + journalOf(kind) +
                QStringLiteral(" WHERE (ID = :P1) and (ARTIKELNUMMER = :P2)"))
        .bind(QStringLiteral("P1"), row.id)
        .bind(QStringLiteral("P2"), row.artikelnummer)
        .exec()
        .expectOneRow();

    t.commit();
    return ReversalResult::Reversed;
}

// The release question the reversal needs before its transaction, read without locks.
QList<locations::ReleaseQuestion> questionsFor(const db::Connection& conn, locations::ReleasePolicy policy,
                                               const ReversalCandidate& row) {
    if (policy != locations::ReleasePolicy::Ask)
        return {};
    const locations::StockChange change = changeOf(row);
    for (const locations::LocationRow& r : locations::articleLocations(conn, row.artikelnummer)) {
        if (r.key == change.key && app::roundQuantity(r.bestand + change.delta) == 0)
            return {locations::ReleaseQuestion{change.key, locations::releaseQuestion(change)}};
    }
    return {};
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
                                         const ReversalCandidate& confirmed,
                                         const locations::ReleaseAnswers& answers) {
    return reverse(lager, policy, confirmed, answers, ReversalKind::Receipt);
}

ReversalResult U_Warenausgang_Stornieren(const db::Connection& lager, locations::ReleasePolicy policy,
                                         const ReversalCandidate& confirmed,
                                         const locations::ReleaseAnswers& answers) {
    return reverse(lager, policy, confirmed, answers, ReversalKind::Issue);
}

StornoResult stornieren(const db::Connection& lager, locations::ReleasePolicy policy, app::Asker& asker,
                        const QString& artikelnummer) {
    StornoResult result;
    try {
        result.movement = newestMovement(lager, artikelnummer);
    } catch (const db::DbError& e) {
        result.outcome = StornoOutcome::Failed;
        result.detail = e.message();
        asker.error(cat().text(msg::StornoFehler));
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
        const QList<locations::ReleaseQuestion> questions = questionsFor(lager, policy, row);
        const ReversalResult r = locations::runBookingWithReleaseQuestions(
            asker, questions, [&](const locations::ReleaseAnswers& answers) {
                return row.kind == ReversalKind::Receipt
                           ? U_Wareneingang_Stornieren(lager, policy, row, answers)
                           : U_Warenausgang_Stornieren(lager, policy, row, answers);
            });
        if (r == ReversalResult::Changed) {
            result.outcome = StornoOutcome::Changed;
            asker.inform(cat().text(msgkey::StornoGeaendert));
            return result;
        }
    } catch (const db::DbError& e) {
        result.outcome = StornoOutcome::Failed;
        result.detail = e.message();
        asker.error(cat().text(msg::StornoFehler));
        return result;
    }
    result.outcome = StornoOutcome::Reversed;
    asker.inform(cat().text(msgkey::StornoErledigt).arg(kind, datum, menge));
    return result;
}

} // namespace tolvex::movements
