/*
 * Manages an article's supplier pool: the ZugLiefer rows joined to Lieferanten, one row per
 * article, supplier number and NAME1. It reads the pool, adds a row after a yes to a question,
 * edits one of four columns from typed text, deletes a row, and copies one row's supplier, price
 * and terms into the article row in Stammdaten. Every write runs in a transaction inside
 * db::withRetry, and each write that touches Stammdaten first locks the article row by reading its
 * supplier name. Changes to an article row are announced to the session as a one-article
 * ChangeSet. Prices are stored as text in German form with two decimals.
 */
#include "supplierpool.h"

#include "app/changes.h"
#include "app/numbers.h"
#include "articles/deleterows.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/names.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tolvex::purchasing {

namespace {

// The step name given to every query, transaction and self-raised DbError of the pool changes,
// except the supplier assignment, which uses its own message text.
const QString kPoolStep = QStringLiteral("Fehler beim Ändern des Lieferanten-Pools");

// Built once on first use. It formats prices and reads prices that contain a comma.
const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// Turns an unanswered question into a thrown app::QuestionUnanswered that carries the question
// text. Callers then only test for Yes; every other answer counts as no.
app::Answer ask(app::Asker& asker, const QString& text) {
    const app::Answer a = asker.ask({text, {}});
    if (a == app::Answer::Unanswered)
        throw app::QuestionUnanswered{text};
    return a;
}

// A null that carries the double type, so the NULL bound for MINDESTBESTELLMENGE is typed as a
// number rather than left untyped.
QVariant nullDouble() {
    return QVariant(QMetaType(QMetaType::Double));
}

// Loads the whole pool only to test whether it has any row.
bool poolIsEmpty(const db::Connection& lager, const QString& artikelnummer) {
    return readPool(lager, artikelnummer).isEmpty();
}

// The article's current supplier name, read fresh (under a lock when `lock`).
QString currentSupplierName(const db::Connection& lager, const QString& artikelnummer, bool lock) {
    // With `lock`, the dialect's row-lock clause is appended, so the article row stays locked
    // until the surrounding transaction ends.
    db::Query q(lager, kPoolStep);
    q.prepare(QStringLiteral("SELECT LIEFERANT_NAME1 FROM Stammdaten WHERE ARTIKELNUMMER = :P1") +
              (lock ? db::dialect::lockRows(lager.dialect()) : QString()))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    // A missing article is an error of kind NoRow, not an empty name. This aborts whichever
    // transaction called it.
    if (!q.next())
        throw db::DbError(kPoolStep, settings::message(msgkey::ArtikelNichtVorhanden).arg(artikelnummer),
                          db::ErrorKind::NoRow);
    return q.text(QStringLiteral("LIEFERANT_NAME1"));
}

void announce(app::Session& session, const QString& artikelnummer) {
    app::ChangeSet change;
    change.articles.insert(artikelnummer);
    session.changes().announce(change);
}

} // namespace

// Both the supplier number and NAME1 must match for a join. Rows come in the order of the stored
// PREIS values.
Statement poolStatement(const QString& artikelnummer) {
    return {QStringLiteral(
                "SELECT Lieferanten.*, ZugLiefer.ARTIKELNUMMER, ZugLiefer.PREIS, ZugLiefer.LIEFERZEITTAGE, "
                "ZugLiefer.MINDESTBESTELLMENGE, ZugLiefer.LIEFERANTENARTIKELNUMMER FROM Lieferanten JOIN "
                "ZugLiefer "
                "ON ZugLiefer.Lieferantennummer = Lieferanten.Lieferantennummer and ZugLiefer.Name1 = "
                "Lieferanten.Name1 WHERE ZugLiefer.ARTIKELNUMMER = :P1 ORDER BY ZugLiefer.Preis"),
            {{QStringLiteral("P1"), artikelnummer}}};
}

// Loads the statement into a ResultModel and converts each row in result order.
QList<PoolRow> readPool(const db::Connection& lager, const QString& artikelnummer) {
    ResultModel pool;
    pool.load(lager, poolStatement(artikelnummer));
    QList<PoolRow> rows;
    for (int i = 0; i < pool.rowCount(); ++i)
        rows << poolRowAt(pool, i);
    return rows;
}

// PREIS is kept as the stored text. Delivery days and minimum quantity stay QVariants, so a NULL
// remains distinguishable from 0.
PoolRow poolRowAt(const ResultModel& pool, int row) {
    PoolRow r;
    r.key.artikelnummer = pool.value(row, QStringLiteral("ARTIKELNUMMER")).toString();
    r.key.lieferantennummer = pool.value(row, QStringLiteral("LIEFERANTENNUMMER")).toInt();
    r.key.name1 = pool.value(row, QStringLiteral("NAME1")).toString();
    r.preis = pool.value(row, QStringLiteral("PREIS")).toString();
    r.lieferzeitTage = pool.value(row, QStringLiteral("LIEFERZEITTAGE"));
    r.mindestbestellmenge = pool.value(row, QStringLiteral("MINDESTBESTELLMENGE"));
    r.lieferantenArtikelnummer = pool.value(row, QStringLiteral("LIEFERANTENARTIKELNUMMER")).toString();
    return r;
}

// Two decimals, comma as decimal point, no grouping. For example, 1234.5 gives "1234,50".
QString formatPoolPrice(double price) {
    QLocale plain = german();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(price, 'f', 2);
}

// A comma selects German reading, so "1.234,50" gives 1234.5. Without a comma the C locale is
// used, so "12.5" gives 12.5 and "1.234" gives 1.234, not 1234. Blank text, unreadable text and
// implausible values give nullopt.
std::optional<double> readPoolPrice(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = 0;
    if (t.contains(QLatin1Char(',')))
        v = german().toDouble(t, &ok); // "12,50", "1.234,50"
    else
        v = QLocale::c().toDouble(t, &ok); // "12.5" as other workstations may have written it
    if (!ok || !app::plausibleNumber(v))
        return std::nullopt;
    return v;
}

PoolOutcome assignToPool(const db::Connection& lager, app::Asker& asker, const QString& artikelnummer,
                         int lieferantennummer, const QString& name1, const PoolValues& values) {
    // The question comes before any check. An empty article number is reported as Failed only
    // after a yes.
    if (ask(asker, settings::message(msgkey::LieferantPoolHinzufuegen)) != app::Answer::Yes)
        return PoolOutcome::Cancelled;
    if (artikelnummer.isEmpty())
        return PoolOutcome::Failed;
    try {
        // A matching row of any count stops the insert with the "already in pool" message. A
        // failing count is treated the same way, so no insert is tried without a successful check.
        db::Query count(lager, kPoolStep);
        count
            .prepare(QStringLiteral(
                "SELECT Count(Artikelnummer) AS Anzahl FROM ZugLiefer WHERE :P1 = Artikelnummer "
                "AND :P2 = Lieferantennummer AND :P3 = Name1"))
            .bind(QStringLiteral("P1"), artikelnummer)
            .bind(QStringLiteral("P2"), lieferantennummer)
            .bind(QStringLiteral("P3"), name1);
        if (count.scalar(0).toInt() != 0) {
            asker.inform(settings::message(msgkey::LieferantPoolVorhanden));
            return PoolOutcome::AlreadyThere;
        }
    } catch (const db::DbError& e) {
        db::logHandled(e, "pool count failed; treated as present");
        asker.inform(settings::message(msgkey::LieferantPoolVorhanden));
        return PoolOutcome::AlreadyThere;
    }
    try {
        // The price is bound as reformatted German text. A missing price, an empty supplier
        // article number and a missing minimum quantity are stored as typed NULLs. A unique
        // violation, such as from a row that appeared after the count, is reported as already
        // present. Any other error gives Failed without a message.
        db::withRetry([&] {
            db::Transaction t(lager, kPoolStep);
            db::Query q(lager, kPoolStep);
            q.prepare(
                 QStringLiteral("INSERT INTO ZugLiefer (ARTIKELNUMMER, LIEFERANTENNUMMER, NAME1, PREIS, "
                                "LIEFERANTENARTIKELNUMMER, MINDESTBESTELLMENGE) VALUES (:P1, :P2, :P3, :P4, "
                                ":P5, :P6)"))
                .bind(QStringLiteral("P1"), artikelnummer)
                .bind(QStringLiteral("P2"), lieferantennummer)
                .bind(QStringLiteral("P3"), name1)
                .bind(QStringLiteral("P4"), values.preis ? QVariant(formatPoolPrice(*values.preis))
                                                         : QVariant(QMetaType(QMetaType::QString)))
                .bind(QStringLiteral("P5"), values.lieferantenArtikelnummer.isEmpty()
                                                ? QVariant(QMetaType(QMetaType::QString))
                                                : QVariant(values.lieferantenArtikelnummer))
                .bind(QStringLiteral("P6"),
                      values.mindestbestellmenge ? QVariant(*values.mindestbestellmenge) : nullDouble())
                .exec();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        db::logHandled(e, "pool row not inserted");
        if (e.kind() == db::ErrorKind::UniqueViolation) {
            asker.inform(settings::message(msgkey::LieferantPoolVorhanden));
            return PoolOutcome::AlreadyThere;
        }
        return PoolOutcome::Failed;
    }
    return PoolOutcome::Done;
}

// The position in this list is the column selector used by poolEditPrompt and changePoolEntry: 0
// price, 1 supplier article number, 2 delivery days, 3 minimum quantity. Reordering the list
// changes both.
const QStringList& poolEditColumns() {
    static const QStringList columns = {QStringLiteral("PREIS"), QStringLiteral("LIEFERANTENARTIKELNUMMER"),
                                        QStringLiteral("LIEFERZEITTAGE"),
                                        QStringLiteral("MINDESTBESTELLMENGE")};
    return columns;
}

QString poolEditPrompt(const QString& column) {
    // Matching ignores case. An unknown column gives an empty prompt.
    switch (poolEditColumns().indexOf(column.toUpper())) {
    case 0:
        return settings::message(msgkey::LieferantPromptPreis);
    case 1:
        return settings::message(msgkey::LieferantPromptArtikelnummer);
    case 2:
        return settings::message(msgkey::LieferantPromptLieferzeit);
    case 3:
        return settings::message(msgkey::LieferantPromptMindestmenge);
    }
    return {};
}

PoolOutcome changePoolEntry(const db::Connection& lager, const PoolKey& key, const QString& column,
                            const QString& input) {
    // An unknown column is refused as an error. Empty input cancels without writing, so clearing
    // the field never stores a NULL.
    const int which = int(poolEditColumns().indexOf(column.toUpper()));
    if (which < 0)
        throw Refused(settings::message(msgkey::NameNichtErlaubt).arg(column), {}, Refused::Severity::Error);
    if (input.isEmpty())
        return PoolOutcome::Cancelled;
    QVariant value;
    // The supplier article number is stored as text, limited to Latin-1 and 30 characters. Every
    // other column must read as a number. The price goes through readPoolPrice and is stored as
    // text again, so "12.5" becomes "12,50". Delivery days are rounded to a whole number, so "3,6"
    // becomes 4. The minimum quantity stays a double.
    if (which == 1) {
        if (!db::fitsLatin1(input))
            throw Refused(settings::message(msgkey::TextNichtLatin1).arg(input));
        if (input.size() > 30)
            throw Refused(settings::message(msgkey::TextZuLang).arg(input).arg(30));
        value = input;
    } else {
        const std::optional<double> n =
            which == 0 ? readPoolPrice(input) : app::parseGermanNumber(input); // see numbers.h
        if (!n)
            throw Refused(settings::message(msg::UngueltigerNumerischerWert), {}, Refused::Severity::Error);
        if (which == 0)
            value = formatPoolPrice(*n);
        else if (which == 2)
            value = qint64(std::round(*n));
        else
            value = *n;
    }
    // The column name put into the SQL comes from poolEditColumns, never from the caller's text,
    // so only these four names can appear there. expectOneRow makes an update that finds no row,
    // for example a row deleted meanwhile, end as Failed.
    const QString col = poolEditColumns().at(which);
    try {
        db::withRetry([&] {
            db::Transaction t(lager, kPoolStep);
            db::Query q(lager, kPoolStep);
            q.prepare(QStringLiteral("UPDATE ZugLiefer SET ") + col +
                      QStringLiteral(
                          " = :P1 WHERE (ARTIKELNUMMER = :P2) and (LIEFERANTENNUMMER = :P3) and (NAME1 = "
                          ":P4)"))
                .bind(QStringLiteral("P1"), value)
                .bind(QStringLiteral("P2"), key.artikelnummer)
                .bind(QStringLiteral("P3"), key.lieferantennummer)
                .bind(QStringLiteral("P4"), key.name1)
                .exec()
                .expectOneRow();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        db::logHandled(e, "pool row not changed");
        return PoolOutcome::Failed;
    }
    return PoolOutcome::Done;
}

PoolOutcome deletePoolEntry(app::Session& session, app::Asker& asker, const PoolKey& key) {
    const db::Connection& lager = session.lager();
    if (poolIsEmpty(lager, key.artikelnummer)) {
        asker.inform(settings::message(msg::LieferantenpoolLeerKeinLoeschen));
        return PoolOutcome::Empty;
    }
    // Read without a lock, only to choose between the two question texts.
    const bool current = currentSupplierName(lager, key.artikelnummer, false) == key.name1;
    const QString question =
        settings::message(current ? msg::AktuellenLieferantAusPoolLoeschen : msg::LieferantAusPoolLoeschen);
    if (ask(asker, question) != app::Answer::Yes)
        return PoolOutcome::Cancelled;
    // Reset inside the lambda as well, because withRetry may run it more than once.
    bool cleared = false;
    try {
        db::withRetry([&] {
            cleared = false;
            db::Transaction t(lager, kPoolStep);
            // the article row is locked first, as every change of it does
            const QString name = currentSupplierName(lager, key.artikelnummer, current);
            const int deleted = articles::deleteRows(
                lager, QLatin1String(db::tbl::ZugLiefer),
                {{QStringLiteral("ARTIKELNUMMER"), QLatin1Char('S'), key.artikelnummer},
                 {QStringLiteral("LIEFERANTENNUMMER"), QLatin1Char('I'), key.lieferantennummer},
                 {QStringLiteral("NAME1"), QLatin1Char('S'), key.name1}},
                kPoolStep);
            // Anything other than exactly one deleted row throws before the commit. This covers a
            // row already gone, so no change of this attempt is committed.
            if (deleted != 1)
                throw db::DbError(kPoolStep, settings::message(msgkey::LieferantPoolFehlt),
                                  db::ErrorKind::NoRow);
            // Only the three name fields are cleared. ARTIKEL_GEAENDERT is set to today at
            // midnight.
            if (current && name == key.name1) {
                db::Query q(lager, kPoolStep);
                q.prepare(QStringLiteral(
                              "UPDATE Stammdaten SET LIEFERANT_NAME1 = NULL, LIEFERANT_NAME2 = NULL, "
                              "LIEFERANT_NAME3 = NULL, ARTIKEL_GEAENDERT = :P2 WHERE ARTIKELNUMMER = :P1"))
                    .bind(QStringLiteral("P1"), key.artikelnummer)
                    .bind(QStringLiteral("P2"), QDateTime(QDate::currentDate(), QTime(0, 0)))
                    .exec()
                    .expectOneRow();
                cleared = true;
            }
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // Unlike the other failures in this file, a failed delete is shown to the user with the
        // error detail.
        asker.failure(settings::message(msgkey::LieferantPoolNichtGeloescht), e.detail());
        return PoolOutcome::Failed;
    }
    // Announced only when the article row itself was changed, not for a pool-only delete.
    if (cleared)
        announce(session, key.artikelnummer);
    return PoolOutcome::Done;
}

PoolOutcome makeCurrentSupplier(app::Session& session, app::Asker& asker, const PoolKey& key) {
    const db::Connection& lager = session.lager();
    if (poolIsEmpty(lager, key.artikelnummer)) {
        asker.inform(settings::message(msg::LieferantenpoolLeer));
        return PoolOutcome::Empty;
    }
    if (ask(asker, settings::message(msg::AlsAktuellenLieferantenZuordnen)) != app::Answer::Yes)
        return PoolOutcome::Cancelled;
    // the second currency: price x factor, 0 when the factor is empty or unreadable
    const app::SettingsRow& settings = session.settings();
    const QString factorColumn = QStringLiteral("EURO_UMRECHNUNGSFAKTOR");
    // An unset or unreadable factor leaves factorOk false, and EK_2W is then written as 0. For
    // example, price 10 and factor 1.95583 give 19.5583, rounded to cents: 19.56.
    bool factorOk = !settings.isNull(factorColumn);
    const double factor = factorOk ? settings.value(factorColumn).toDouble(&factorOk) : 0.0;
    const QString step = settings::message(msgkey::LieferantZuordnenFehler);
    try {
        db::withRetry([&] {
            db::Transaction t(lager, step);
            // Locks the article row before the pool row is read. A missing article throws NoRow
            // here.
            currentSupplierName(lager, key.artikelnummer, true); // locks the article row
            db::Query read(lager, step);
            read
                .prepare(QStringLiteral(
                    "SELECT L.NAME1, L.NAME2, L.NAME3, L.STRASSE, L.PLZ, L.ORT, L.LAND, L.LIEFERANTENNUMMER, "
                    "Z.PREIS, Z.LIEFERZEITTAGE, Z.MINDESTBESTELLMENGE, Z.LIEFERANTENARTIKELNUMMER FROM "
                    "Lieferanten L JOIN ZugLiefer Z ON Z.LIEFERANTENNUMMER = L.LIEFERANTENNUMMER AND Z.NAME1 "
                    "= L.NAME1 WHERE Z.ARTIKELNUMMER = :P1 AND Z.LIEFERANTENNUMMER = :P2 AND Z.NAME1 = :P3"))
                .bind(QStringLiteral("P1"), key.artikelnummer)
                .bind(QStringLiteral("P2"), key.lieferantennummer)
                .bind(QStringLiteral("P3"), key.name1)
                .exec();
            // The pool row or its supplier may have been removed after the question. That case
            // aborts with NoRow.
            if (!read.next())
                throw db::DbError(step, settings::message(msgkey::LieferantPoolFehlt), db::ErrorKind::NoRow);
            const QString preisText = read.text(QStringLiteral("PREIS"));
            const QVariant lieferzeit = read.value(QStringLiteral("LIEFERZEITTAGE"));
            const QVariant mindest = read.value(QStringLiteral("MINDESTBESTELLMENGE"));

            // The SQL is built to match the values found. An empty price sets EK_EURO and EK_2W to
            // NULL. A price that cannot be read aborts as Refused, with nothing written. A NULL
            // delivery time writes NULL, but a NULL minimum quantity writes 0. Parameters P5, P6,
            // P8 and P10 are bound only when their clause was added.
            QString sql = QStringLiteral(
                "UPDATE Stammdaten SET LIEFERANT_NAME1 = :P2, LIEFERANT_NAME2 = :P3, LIEFERANT_NAME3 = :P4, "
                "ARTIKELNR_LIEFERANT = :P7, ARTIKEL_GEAENDERT = :P9,LIEFERANT_STRASSE = :P11, LIEFERANT_PLZ "
                "= :P12, "
                "LIEFERANT_ORT = :P13, LIEFERANT_LAND = :P14, LIEFERANT_NR = :P15");
            std::optional<double> preis;
            if (!preisText.trimmed().isEmpty()) {
                preis = readPoolPrice(preisText);
                if (!preis)
                    throw db::DbError(step, settings::message(msg::UngueltigerNumerischerWert),
                                      db::ErrorKind::Refused);
                sql += QStringLiteral(", EK_EURO = :P5, EK_2W = :P10");
            } else {
                sql += QStringLiteral(", EK_EURO = NULL, EK_2W = NULL");
            }
            sql += lieferzeit.isNull() ? QStringLiteral(", LIEFERZEIT = NULL")
                                       : QStringLiteral(", LIEFERZEIT = :P6");
            sql += mindest.isNull() ? QStringLiteral(", MINDESTBESTELLMENGE = 0")
                                    : QStringLiteral(", MINDESTBESTELLMENGE = :P8");
            sql += QStringLiteral(" WHERE (ARTIKELNUMMER = :P1)");

            // Empty supplier fields are written as typed NULLs, not as empty strings.
            auto text = [&](const char* column) {
                const QString v = read.text(QLatin1String(column));
                return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
            };
            db::Query q(lager, step);
            q.prepare(sql)
                .bind(QStringLiteral("P1"), key.artikelnummer)
                .bind(QStringLiteral("P2"), text("NAME1"))
                .bind(QStringLiteral("P3"), text("NAME2"))
                .bind(QStringLiteral("P4"), text("NAME3"))
                .bind(QStringLiteral("P7"), text("LIEFERANTENARTIKELNUMMER"))
                .bind(QStringLiteral("P9"), QDateTime(QDate::currentDate(), QTime(0, 0)))
                .bind(QStringLiteral("P11"), text("STRASSE"))
                .bind(QStringLiteral("P12"), text("PLZ"))
                .bind(QStringLiteral("P13"), text("ORT"))
                .bind(QStringLiteral("P14"), text("LAND"))
                .bind(QStringLiteral("P15"), read.integer(QStringLiteral("LIEFERANTENNUMMER")));
            if (preis) {
                q.bind(QStringLiteral("P5"), *preis);
                q.bind(QStringLiteral("P10"), factorOk ? std::round(*preis * factor * 100.0) / 100.0 : 0.0);
            }
            if (!lieferzeit.isNull())
                q.bind(QStringLiteral("P6"), lieferzeit.toInt());
            if (!mindest.isNull())
                q.bind(QStringLiteral("P8"), mindest.toDouble());
            // The update must hit exactly the one locked article row before the commit.
            q.exec().expectOneRow();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // Every database failure of the assignment, the unreadable price included, is logged and
        // returned as Failed without a message to the user.
        db::logHandled(e, "supplier not made current");
        return PoolOutcome::Failed;
    }
    // Announced only after a successful commit.
    announce(session, key.artikelnummer);
    return PoolOutcome::Done;
}

} // namespace tolvex::purchasing
