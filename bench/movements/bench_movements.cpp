// Benchmark of the three bookings on the backend in TOLVEX_TEST_BACKEND (embedded when unset;
// the server backends read the same variables as the tests), once with a small journal and once
// with a large one:
//   a goods receipt, a goods issue and a transfer booked through the core (checks, questions
//   answered "Yes", one transaction with row locks, counter look-up), each against the same
//   statements issued directly with QSqlQuery: the checks' reads, the locked reads, the
//   updates, the journal insert, the commit and the counter read.
// The cost must not grow with the journal. Prints medians (ms) and ratios; asserts nothing.
//
//   bench_movements [--articles N] [--small J] [--large J] [--bookings K]
//
// The small journal is a fresh database of its own, filled by the bulk generator with N
// articles and J rows. The large one is the installation in TOLVEX_BENCH_DATEN when that is set
// (filled by `tolvex-cli demo-gross`, opened as the program opens it; the bookings stay in it),
// else a second database of its own. TOLVEX_BENCH_GROESSE sizes the own databases: "klein"
// 2,000 articles and 100,000 rows for the large journal, "gross" 100,000 articles and
// 10,000,000 rows; unset 20,000 articles and 200,000 rows. The small journal has 10,000 rows,
// 150 bookings of each kind by default.

#include "app/bulkdata.h"
#include "app/session.h"
#include "app/yesasker.h"
#include "db/dialect.h"
#include "db/query.h"
#include "locations/locationtext.h"
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/reversal.h"
#include "movements/transfer.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tolvex;
using namespace tolvex::movements;

namespace {

// Sorts a copy and takes the element at index size/2, so an even count yields the upper of the two
// middle values: {3, 1, 4, 2} sorts to 1, 2, 3, 4 and gives 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The value is the argument right after the flag: "--bookings 50" gives 50. A missing flag, or a
// flag that is the last argument, gives the fallback. A non-numeric value converts to 0.
qint64 argValue(const QStringList& args, const QString& name, qint64 fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toLongLong() : fallback;
}

// An article with two unblocked rows whose locations are in the master and unblocked.
struct Pair {
    QString artikel;
    // a and b are two rows of the same article in ascending (LAGER, LAGERORT) order. Receipts,
    // issues and reversals book on a, and the transfer moves from a to b.
    locations::LocationRef a, b;
};

// Pairs consecutive rows of one article from the unblocked rows whose master location is also
// unblocked, leaving out LAGER 99. Because the query is ordered by article, an article's rows
// arrive together. At most `wanted` pairs are returned, and at most one per article.
QList<Pair> pairs(const db::Connection& c, int wanted) {
    db::Query q(c, QStringLiteral("bench"));
    q.exec(QStringLiteral(
        "SELECT O.ARTIKELNUMMER, O.LAGER, O.LAGERORT FROM Lagerorte O JOIN Lager L ON L.LAGER = "
        "O.LAGER AND L.LAGERORT = O.LAGERORT WHERE COALESCE(O.GESPERRT, '') <> 'J' AND "
        "COALESCE(L.GESPERRT, '') <> 'J' AND O.LAGER <> 99 ORDER BY O.ARTIKELNUMMER, O.LAGER, "
        "O.LAGERORT"));
    QList<Pair> out;
    QString last;
    locations::LocationRef first;
    // The query itself has no limit, so the loop stops reading as soon as `wanted` pairs are
    // collected.
    while (q.next() && out.size() < wanted) {
        const QString a = q.text(QStringLiteral("ARTIKELNUMMER"));
        const locations::LocationRef r{q.integer(QStringLiteral("LAGER")),
                                       q.text(QStringLiteral("LAGERORT"))};
        if (a == last) {
            // one pair per article: core and bare book on different articles, so that neither
            // finds the article's journal rows in the buffer pool because the other just read them
            if (!first.ort.isEmpty())
                out << Pair{a, first, r};
            // Clearing the candidate means a third or later row of the same article finds
            // first.ort empty and adds no second pair. For rows R1, R2, R3 of one article, only
            // (R1, R2) is taken.
            first = {};
            continue;
        }
        // A new article: its first row becomes the candidate for a's place.
        last = a;
        first = r;
    }
    return out;
}

// ------------------------------------------------------------------------- the bare statements

class Bare {
public:
    // m_lock is the dialect's row-locking clause. It is appended to the SELECTs that run inside a
    // transaction, so the bare path takes the same locks as the locked reads it copies.
    explicit Bare(const db::Connection& c)
        : m_c(c), m_db(c.database()), m_lock(db::dialect::lockRows(c.dialect())) {}

    // Each call prepares the statement afresh and binds its parameters by position, so the order
    // of `params` must match the '?' marks. A failed exec only prints to stderr and does not stop
    // the booking. The forward-only query is returned so the caller can read its rows.
    QSqlQuery run(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        if (!q.exec())
            std::fprintf(stderr, "bare: %s\n", qPrintable(q.lastError().text()));
        return q;
    }
    // Fetches every column of every row, so the bare side pays the full transfer cost of a read
    // even when it uses none of the values.
    static void drain(QSqlQuery& q) {
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                (void)q.value(i);
    }
    void read(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q = run(sql, params);
        drain(q);
    }

    // One column list shared by the plain article read and the locked one, so both fetch the same
    // width of row.
    static QString articleColumns() {
        return QStringLiteral(
            "ARTIKELNUMMER, LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN, LETZTER_WE, LETZTER_WA, "
            "LETZTE_UMB, BESTELLMENGE, EK_EURO, LIEFERANT_NR, LIEFERANT_NAME1, ERFORD_LAGER, "
            "ERFORD_LAGERORTTYP");
    }
    static QString rowColumns() {
        return QStringLiteral(
            "ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESCHREIBUNG, LAGERORTBESTAND, EINGANGSDATUM, "
            "AUSGANGSDATUM, UMBUCHUNGSDATUM, VORLETZTES_EINGANGSDATUM, VORLETZTES_AUSGANGSDATUM, "
            "VORLETZTES_UMBUCHUNGSDATUM, HAUPTLAGERORT, GESPERRT");
    }
    void readArticle(const QString& a) {
        read(QStringLiteral("SELECT ") + articleColumns() +
                 QStringLiteral(" FROM Stammdaten WHERE ARTIKELNUMMER = ?"),
             {a});
    }
    // Reads the article's location rows in descending key order, without a lock.
    void readRows(const QString& a) {
        read(QStringLiteral("SELECT ") + rowColumns() +
                 QStringLiteral(" FROM Lagerorte WHERE ARTIKELNUMMER = ? ORDER BY LAGER DESC, LAGERORT DESC"),
             {a});
    }
    // With lock set, the master row is read with the dialect's locking clause; without it, it is a
    // plain read.
    void readMaster(const locations::LocationRef& r, bool lock) {
        read(QStringLiteral(
                 "SELECT LAGER, LAGERORT, LAGERORTTYP, GESPERRT, BESTAND_MAX FROM Lager WHERE (LAGER = ?) "
                 "and (LAGERORT = ?)") +
                 (lock ? m_lock : QString()),
             {r.lager, r.ort});
    }
    // The locked article: total and the stored date of the kind.
    std::pair<double, QDate> lockArticle(const QString& a, const char* dateColumn) {
        // The same SELECT as readArticle plus the lock clause. Only the first row is inspected,
        // which is enough because the query filters on one ARTIKELNUMMER.
        QSqlQuery q = run(QStringLiteral("SELECT ") + articleColumns() +
                              QStringLiteral(" FROM Stammdaten WHERE ARTIKELNUMMER = ?") + m_lock,
                          {a});
        q.next();
        const double total = q.value(QStringLiteral("LAGERBESTAND")).toDouble();
        const QDate d = q.value(QLatin1String(dateColumn)).toDateTime().date();
        // Reads out the rest of the result, so the locked statement is consumed completely, as in
        // the other reads.
        drain(q);
        return {total, d};
    }
    // The locked rows: stock and the kind's date of each.
    QHash<QString, std::pair<double, QDate>> lockRows(const QString& a, const char* dateColumn) {
        QSqlQuery q =
            run(QStringLiteral("SELECT ") + rowColumns() +
                    QStringLiteral(" FROM Lagerorte WHERE ARTIKELNUMMER = ? ORDER BY ARTIKELNUMMER, LAGER, "
                                   "LAGERORT") +
                    m_lock,
                {a});
        QHash<QString, std::pair<double, QDate>> rows;
        while (q.next())
            rows.insert(q.value(QStringLiteral("LAGERORT")).toString(),
                        {q.value(QStringLiteral("LAGERORTBESTAND")).toDouble(),
                         q.value(QLatin1String(dateColumn)).toDateTime().date()});
        return rows;
    }
    // Picks one of three UPDATEs by the stored date of the kind. If that date is today or later,
    // only the stock changes. Otherwise the date column is set to today, and when previousColumn
    // is given, the old date moves into it (NULL if none was stored). Example: stored yesterday on
    // a receipt gives EINGANGSDATUM = today and VORLETZTES_EINGANGSDATUM = yesterday.
    void updateRow(const QString& a, const locations::LocationRef& r, double stock, const QDate& stored,
                   const char* dateColumn, const char* previousColumn) {
        const QDate today = QDate::currentDate();
        // Dates are written as datetimes at midnight, matching what the journal inserts write.
        const QVariant now(QDateTime(today, QTime(0, 0)));
        // A date stored today, or in the future, is not moved, so several bookings on one day
        // shift the previous date only once.
        if (stored.isValid() && today <= stored) {
            run(QStringLiteral(
                    "UPDATE Lagerorte SET LAGERORTBESTAND = ? WHERE (ARTIKELNUMMER = ?) and (LAGER = ?) and "
                    "(LAGERORT = ?)"),
                {stock, a, r.lager, r.ort});
        } else if (previousColumn) {
            run(QStringLiteral(
                    "UPDATE Lagerorte SET LAGERORTBESTAND = ?, %1 = ?, %2 = ? WHERE (ARTIKELNUMMER = ?) and "
                    "(LAGER = ?) and (LAGERORT = ?)")
                    .arg(QLatin1String(dateColumn), QLatin1String(previousColumn)),
                {stock, now, stored.isValid() ? QVariant(QDateTime(stored, QTime(0, 0))) : QVariant(), a,
                 r.lager, r.ort});
        } else {
            // The branch taken when previousColumn is nullptr, which is how the transfer calls it:
            // the date is set and no previous-date column is touched.
            run(QStringLiteral(
                    "UPDATE Lagerorte SET LAGERORTBESTAND = ?, %1 = ? WHERE (ARTIKELNUMMER = ?) and (LAGER = "
                    "?) and (LAGERORT = ?)")
                    .arg(QLatin1String(dateColumn)),
                {stock, now, a, r.lager, r.ort});
        }
    }
    // LAGERBESTAND_PALETTEN is always written as 0. The kind's date column is moved to today only
    // when it is empty or older than today, following the same rule as updateRow.
    void updateArticle(const QString& a, double total, const QDate& stored, const char* dateColumn) {
        const QDate today = QDate::currentDate();
        if (!stored.isValid() || today > stored)
            run(QStringLiteral(
                    "UPDATE Stammdaten SET LAGERBESTAND = ?, LAGERBESTAND_PALETTEN = ?, %1 = ? WHERE "
                    "Artikelnummer = ?")
                    .arg(QLatin1String(dateColumn)),
                {total, 0.0, QDateTime(today, QTime(0, 0)), a});
        else
            run(QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = ?, LAGERBESTAND_PALETTEN = ? WHERE "
                               "Artikelnummer = ?"),
                {total, 0.0, a});
    }
    // Builds the journal INSERT for `table` with positional placeholders. The base list has 22
    // columns and 22 values: 9 leading values, 10 empty remarks, then customer number, order
    // number "B" and price 0. Any nonzero `extra` adds the two supplier columns and their two
    // values, making 24.
    void journal(const char* table, const QString& a, double menge, const locations::LocationRef& r,
                 double total, int extra) {
        QString sql =
            QStringLiteral(
                "INSERT INTO %1 (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, PALETTEN, LAGER, "
                "LAGERORT, AKTGESAMTLAGERBESTAND, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, "
                "BEMERKUNG3, BEMERKUNG4, BEMERKUNG5, BEMERKUNG6, BEMERKUNG7, BEMERKUNG8, "
                "BEMERKUNG9, BEMERKUNG10, KUNDENNUMMER, AUFTRAGSNUMMER, PREIS")
                .arg(QLatin1String(table));
        QVariantList v{a,
                       QDateTime(QDate::currentDate(), QTime(0, 0)),
                       QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                       menge,
                       0,
                       r.lager,
                       r.ort,
                       total,
                       QString()};
        for (int i = 0; i < 10; ++i)
            v << QString();
        v << QString() << QStringLiteral("B") << 0.0;
        if (extra) {
            sql += QStringLiteral(", LIEFERANTENNUMMER, LIEFERANTENNAME1");
            v << 0 << QString();
        }
        // The number of '?' marks comes from v.size(), so the columns and values stay in step as
        // long as each appended column gets exactly one value.
        sql += QStringLiteral(") VALUES (") +
               QStringList(v.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        run(sql, v);
    }
    void counter(const char* column) {
        // Reads the whole column of the counter table, as the counter look-up after commit does.
        read(QStringLiteral("SELECT %1 FROM ALSYSTEM").arg(QLatin1String(column)));
    }

    // Order of a bare receipt of quantity 1. First, unlocked checks: article, master, rows and the
    // parts-list count. Then, in one transaction: the locked article, the locked rows and the
    // locked master, followed by the article update, the row update and the journal insert. After
    // commit, the receipt counter is read.
    void receipt(const Pair& p) {
        readArticle(p.artikel);
        readMaster(p.a, false);
        readRows(p.artikel);
        read(QStringLiteral(
                 "SELECT COUNT(*) FROM Stckliste S JOIN Stammdaten A ON S.KOMP_ARTNUMMER = A.ARTIKELNUMMER "
                 "WHERE S.FERTIGTEIL_ARTNUMMER = ?"),
             {p.artikel});
        m_db.transaction();
        const auto [total, stored] = lockArticle(p.artikel, "LETZTER_WE");
        const auto rows = lockRows(p.artikel, "EINGANGSDATUM");
        readMaster(p.a, true);
        updateArticle(p.artikel, total + 1, stored, "LETZTER_WE");
        // A location missing from the locked rows yields a default pair, stock 0 with an invalid
        // date, so the row update then takes the branch that sets the dates.
        const auto row = rows.value(p.a.ort);
        updateRow(p.artikel, p.a, row.first + 1, row.second, "EINGANGSDATUM", "VORLETZTES_EINGANGSDATUM");
        journal("Eingang", p.artikel, 1, p.a, total + 1, 2);
        m_db.commit();
        counter("WENUMMER");
    }
    // The bare issue reads the rows both before and after the master and article checks. Inside
    // the transaction it reads the master without a lock. Stock and total go down by 1, and the
    // issue journal gets no supplier columns.
    void issue(const Pair& p) {
        readRows(p.artikel);
        readMaster(p.a, false);
        readArticle(p.artikel);
        readRows(p.artikel);
        m_db.transaction();
        const auto [total, stored] = lockArticle(p.artikel, "LETZTER_WA");
        const auto rows = lockRows(p.artikel, "AUSGANGSDATUM");
        readMaster(p.a, false);
        updateArticle(p.artikel, total - 1, stored, "LETZTER_WA");
        const auto row = rows.value(p.a.ort);
        updateRow(p.artikel, p.a, row.first - 1, row.second, "AUSGANGSDATUM", "VORLETZTES_AUSGANGSDATUM");
        journal("Ausgang", p.artikel, 1, p.a, total - 1, 0);
        m_db.commit();
        counter("WANUMMER");
    }
    // A transfer leaves the article total unchanged: only LETZTE_UMB may move to today. The target
    // row gains 1 before the source row loses 1. Of the two master rows, only the target's is read
    // under lock.
    void transfer(const Pair& p) {
        readArticle(p.artikel);
        readRows(p.artikel);
        readMaster(p.a, false);
        readMaster(p.b, false);
        m_db.transaction();
        const auto [total, stored] = lockArticle(p.artikel, "LETZTE_UMB");
        const auto rows = lockRows(p.artikel, "UMBUCHUNGSDATUM");
        readMaster(p.a, false);
        readMaster(p.b, true);
        const QDate today = QDate::currentDate();
        if (!stored.isValid() || today > stored)
            run(QStringLiteral("UPDATE Stammdaten SET LETZTE_UMB = ? WHERE Artikelnummer = ?"),
                {QDateTime(today, QTime(0, 0)), p.artikel});
        const auto target = rows.value(p.b.ort);
        updateRow(p.artikel, p.b, target.first + 1, target.second, "UMBUCHUNGSDATUM", nullptr);
        const auto source = rows.value(p.a.ort);
        updateRow(p.artikel, p.a, source.first - 1, source.second, "UMBUCHUNGSDATUM", nullptr);
        // 9 leading values, 10 empty remarks and the order number "B" make 20 values, one for each
        // column named in the Umbuch INSERT.
        QVariantList v{p.artikel,
                       QDateTime(today, QTime(0, 0)),
                       QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                       1.0,
                       p.a.lager,
                       p.a.ort,
                       p.b.lager,
                       p.b.ort,
                       QString()};
        for (int i = 0; i < 10; ++i)
            v << QString();
        v << QStringLiteral("B");
        run(QStringLiteral(
                "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
                "AUSGANGSLAGERORT, EINGANGSLAGER, EINGANGSLAGERORT, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, "
                "BEMERKUNG3, BEMERKUNG4, BEMERKUNG5, BEMERKUNG6, BEMERKUNG7, BEMERKUNG8, BEMERKUNG9, "
                "BEMERKUNG10, AUFTRAGSNUMMER) VALUES (") +
                QStringList(v.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')'),
            v);
        m_db.commit();
        counter("WUNUMMER");
        (void)total;
    }

    // The newest row of one journal for the article as the reversal reads it: the first rows in
    // the order of the journal's descending index, up to the first change of date and time.
    struct Newest {
        // The row's ID. Within one date-and-time group, the row with the highest ID wins.
        qint64 id = 0;
        QDateTime datum;
        QString uhrzeit;
        int lager = 0;
        QString ort;
        double menge = 0;
        // The date of the first row after the newest group. The reversal writes it back as the
        // article's last receipt date. It stays invalid when the window ends inside the group.
        QDateTime vorher;
        bool found = false;
    };
    // The first 8 rows, all 1,000 only when the 8 are one group.
    Newest newest(const char* table, const QString& a) {
        // Reads a window of 8 rows first. Only when all 8 came back and no change of date or time
        // was seen does it read again with 1,000. If the 8th row itself starts a new group, vorher
        // is valid and no second read happens.
        int rows = 0;
        Newest n = newest(table, a, 8, &rows);
        return rows == 8 && !n.vorher.isValid() ? newest(table, a, 1000, &rows) : n;
    }
    // firstRows wraps the statement in the dialect's row limit of `window`. *rows counts the rows
    // actually read, up to and including the one that ends the group.
    Newest newest(const char* table, const QString& a, int window, int* rows) {
        QSqlQuery q =
            run(db::dialect::firstRows(
                    m_c.dialect(),
                    QStringLiteral(
                        "SELECT ID, ARTIKELNUMMER, LAGER, LAGERORT, LIEFERMENGE, LIEFERDATUM, UHRZEIT, "
                        "AKTGESAMTLAGERBESTAND FROM %1 WHERE ARTIKELNUMMER = ? ORDER BY "
                        "ARTIKELNUMMER DESC, LIEFERDATUM DESC, UHRZEIT DESC")
                        .arg(QLatin1String(table)),
                    window),
                {a});
        Newest n;
        *rows = 0;
        while (q.next()) {
            ++*rows;
            const QDateTime d = q.value(QStringLiteral("LIEFERDATUM")).toDateTime();
            const QString t = q.value(QStringLiteral("UHRZEIT")).toString();
            // The first row whose date or time differs from the group ends the scan. Its date
            // becomes vorher.
            if (n.found && (d != n.datum || t != n.uhrzeit)) {
                n.vorher = d;
                break;
            }
            const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
            // Inside the group, a lower ID never replaces the one held. With IDs 5, 9, 7 at the
            // same date and time, 5 is taken, 9 replaces it and 7 is skipped.
            if (n.found && id < n.id)
                continue;
            n = {id,
                 d,
                 t,
                 q.value(QStringLiteral("LAGER")).toInt(),
                 q.value(QStringLiteral("LAGERORT")).toString(),
                 q.value(QStringLiteral("LIEFERMENGE")).toDouble(),
                 {},
                 true};
        }
        return n;
    }
    // The reversal of the article's newest movement, a receipt booked just before: the row read
    // before the question, then under the locks again, article and location row put back, the
    // journal row deleted by its ID.
    void storno(const Pair& p) {
        // The reads made before the question, unlocked. They are repeated under the locks once the
        // transaction has begun.
        newest("Eingang", p.artikel);
        newest("Ausgang", p.artikel);
        m_db.transaction();
        const auto [total, stored] = lockArticle(p.artikel, "LETZTER_WE");
        const auto rows = lockRows(p.artikel, "EINGANGSDATUM");
        const Newest n = newest("Eingang", p.artikel);
        newest("Ausgang", p.artikel);
        // Without a receipt to reverse, the transaction is rolled back and nothing is changed.
        if (!n.found) {
            m_db.rollback();
            std::fprintf(stderr, "bare storno: no receipt of %s\n", qPrintable(p.artikel));
            return;
        }
        // The article total goes down by the receipt's quantity, and LETZTER_WE is set back to the
        // date of the preceding group.
        run(QStringLiteral(
                "UPDATE Stammdaten SET LAGERBESTAND = ?, LAGERBESTAND_PALETTEN = ?, LETZTER_WE = ? "
                "WHERE Artikelnummer = ?"),
            {total - n.menge, 0.0, n.vorher, p.artikel});
        // Counts the article's other receipts at the same date and location. The count is read but
        // not used further.
        read(
            QStringLiteral("SELECT COUNT(*) FROM Eingang WHERE (ARTIKELNUMMER = ?) and (LIEFERDATUM = ?) and "
                           "(LAGER = ?) and (LAGERORT = ?) and (ID <> ?)"),
            {p.artikel, n.datum, n.lager, n.ort, n.id});
        // The location row's stock comes from the locked read, less the reversed quantity.
        run(QStringLiteral(
                "UPDATE Lagerorte SET LAGERORTBESTAND = ? WHERE (ARTIKELNUMMER = ?) and (LAGER = ?) "
                "and (LAGERORT = ?)"),
            {rows.value(n.ort).first - n.menge, p.artikel, n.lager, n.ort});
        // The journal row is removed by its ID, so other rows with the same date and time stay.
        run(QStringLiteral("DELETE FROM Eingang WHERE (ID = ?) and (ARTIKELNUMMER = ?)"), {n.id, p.artikel});
        m_db.commit();
        (void)stored;
    }

private:
    // A reference only: the Connection passed in must outlive this Bare.
    const db::Connection& m_c;
    // transaction(), commit() and rollback() are called directly on this handle, around statements
    // that all run through it.
    QSqlDatabase m_db;
    QString m_lock;
};

// ------------------------------------------------------------------------- the core

struct Measured {
    // Median milliseconds of the core bookings.
    double core = 0;
    double bare = 0;
};

// Booking i times the core on list[2i mod n] and the bare statements on list[2i+1 mod n]. With n =
// 300 and 150 bookings, each article is used once per call. Every call uses the same indices, so
// the core reversal meets the article the core receipt booked on, and the bare reversal meets the
// bare receipt's article.
Measured measure(int bookings, const QList<Pair>& list, const std::function<void(const Pair&)>& core,
                 const std::function<void(const Pair&)>& bare) {
    std::vector<double> c, b;
    QElapsedTimer t;
    // Alternating, on different articles, so that both see the same state of the database.
    for (int i = 0; i < bookings; ++i) {
        const Pair& p1 = list.at((2 * i) % list.size());
        const Pair& p2 = list.at((2 * i + 1) % list.size());
        // The timer is restarted before each booking, so each sample covers exactly one booking.
        t.start();
        core(p1);
        c.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        bare(p2);
        b.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(c), median(b)};
}

// The program's booking settings for the measurements, in the session's copy only.
void prepare(app::Session& s) {
    // measureBookings applies these settings and rights first, so every booking it times runs with
    // them.
    s.settings().setValue(QStringLiteral("LAGERORTVORSCHLAG"), QStringLiteral("A"));
    s.settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), QStringLiteral("N"));
    s.settings().setValue(QStringLiteral("WE_PREIS_MODUS"), QStringLiteral("N"));
    s.rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
    s.rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
    s.rights().setValue(QStringLiteral("WEWA_BUCHEN"), QStringLiteral("J"));
}

// Rows of the three journals.
qint64 journalRows(const db::Connection& c) {
    // A table whose COUNT fails or returns no row adds nothing to the total.
    qint64 n = 0;
    for (const char* table : {"Eingang", "Ausgang", "Umbuch"}) {
        QSqlQuery q(c.database());
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) && q.next())
            n += q.value(0).toLongLong();
    }
    return n;
}

// Books `bookings` receipts, issues and transfers through the core and as bare statements on
// the session's database, on articles that are not serial- or batch-tracked; prints the table
// and the RESULT lines.
void measureBookings(app::Session& s, qint64 journal, int bookings) {
    prepare(s);
    // Asks for twice the pairs that are needed, leaving room for the tracked articles removed
    // below.
    QList<Pair> list = pairs(s.lager(), 4 * bookings);
    {
        // Tracked articles would book without numbers here (the workstation has them off).
        QSet<QString> tracked;
        QSqlQuery q(s.lager().database());
        q.exec(QStringLiteral("SELECT DISTINCT ARTIKELNUMMER FROM Seriennummern"));
        while (q.next())
            tracked.insert(q.value(0).toString());
        q.exec(QStringLiteral("SELECT DISTINCT ARTIKELNUMMER FROM Seriennummern_alt"));
        while (q.next())
            tracked.insert(q.value(0).toString());
        // Drops every article that appears in either serial-number table.
        list.removeIf([&](const Pair& p) { return tracked.contains(p.artikel); });
        // Keeps exactly two pairs per booking when more remain, so each side gets its own articles
        // without wrapping.
        if (list.size() > 2 * bookings)
            list.resize(2 * bookings);
    }
    // With a single pair, both indices in measure would map to the same article, and with none
    // they would divide by zero.
    if (list.size() < 2) {
        std::fprintf(stderr, "no articles with two location rows\n");
        std::exit(1);
    }
    FlowOptions flow;
    flow.confirm = false;
    flow.followUp = false;
    app::YesAsker asker;
    Bare bare(s.lager());
    // A failed core booking is reported but still timed, so its sample stays in the median.
    auto failed = [](const Result& r) {
        if (!r.ok())
            std::fprintf(stderr, "core: %s %s\n", qPrintable(r.message), qPrintable(r.detail));
    };
    const Measured receipt = measure(
        bookings, list,
        [&](const Pair& p) {
            ReceiptInput in;
            in.artikelnummer = p.artikel;
            in.menge = QStringLiteral("1");
            in.lagerort = locations::formatEntry(p.a.lager, p.a.ort);
            // The same number "B" that the bare journal insert writes as its order number.
            in.nummer = QStringLiteral("B");
            failed(bookReceipt(s, asker, in, flow));
        },
        [&](const Pair& p) { bare.receipt(p); });
    // Reversal right after the receipts: each article's newest movement is the receipt just booked.
    const Measured storno = measure(
        bookings, list,
        [&](const Pair& p) {
            const StornoResult r =
                stornieren(s.lager(), locations::releasePolicy(s.settings()), asker, p.artikel);
            // Any outcome other than Reversed is printed with the article and the detail, and
            // timing continues.
            if (r.outcome != StornoOutcome::Reversed)
                std::fprintf(stderr, "core storno: %s %s\n", qPrintable(p.artikel), qPrintable(r.detail));
        },
        [&](const Pair& p) { bare.storno(p); });
    const Measured issue = measure(
        bookings, list,
        [&](const Pair& p) {
            IssueInput in;
            in.artikelnummer = p.artikel;
            in.menge = QStringLiteral("1");
            in.lagerort = locations::formatEntry(p.a.lager, p.a.ort);
            in.nummer = QStringLiteral("B");
            failed(bookIssue(s, asker, in, flow));
        },
        [&](const Pair& p) { bare.issue(p); });
    const Measured transfer = measure(
        bookings, list,
        [&](const Pair& p) {
            TransferInput in;
            in.artikelnummer = p.artikel;
            in.menge = QStringLiteral("1");
            in.von = locations::formatEntry(p.a.lager, p.a.ort);
            in.nach = locations::formatEntry(p.b.lager, p.b.ort);
            in.nummer = QStringLiteral("B");
            failed(bookTransfer(s, asker, in, flow));
        },
        [&](const Pair& p) { bare.transfer(p); });
    std::printf("  %-14s %10s %10s %7s\n", "booking", "core ms", "bare ms", "ratio");
    for (const auto& [name, m] :
         {std::pair{"receipt", receipt}, {"reversal", storno}, {"issue", issue}, {"transfer", transfer}}) {
        // A bare median of 0 prints a ratio of 0 instead of dividing by zero.
        std::printf("  %-14s %10.3f %10.3f %7.2f\n", name, m.core, m.bare, m.bare > 0 ? m.core / m.bare : 0);
        // Semicolon-separated fields: section, booking and journal size, backend, core ms, bare ms
        // and ratio.
        std::printf("RESULT;movements;%s (%lld journal rows);%s;%.3f;%.3f;%.2f\n", name,
                    static_cast<long long>(journal), qPrintable(test::backendName(test::backendUnderTest())),
                    m.core, m.bare, m.bare > 0 ? m.core / m.bare : 0);
    }
    // Flushes the table before the next database is filled, which can take long.
    std::fflush(stdout);
}

// A fresh database of its own, filled by the bulk generator with `articles` articles and a
// journal of `journal` rows.
void runOwn(qint64 articles, qint64 journal, int bookings) {
    std::printf("own database, %lld articles, journal of %lld rows:\n", static_cast<long long>(articles),
                static_cast<long long>(journal));
    test::TestInstallation inst(false);
    if (!inst.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(inst.error()));
        std::exit(1);
    }
    {
        // The filling connection lives only in this block, so it is closed before the session is
        // opened.
        db::Connection c = inst.openLager(QStringLiteral("fill"));
        app::BulkOptions o;
        o.artikel = int(articles);
        // One location per five articles, at least 200: 20,000 articles give 4,000 locations, and
        // 500 articles give 200.
        o.lagerorte = int(std::max<qint64>(200, articles / 5));
        o.bewegungen = journal;
        o.kunden = 0;
        QElapsedTimer t;
        t.start();
        const app::BulkResult r = app::fillBulkData(c, nullptr, o);
        // t.elapsed() is in milliseconds, so dividing by 1000 prints seconds.
        std::printf("  filled: %lld articles, %lld receipts, %lld issues, %lld transfers in %.0f s\n",
                    r.artikel, r.eingaenge, r.ausgaenge, r.umbuchungen, t.elapsed() / 1000.0);
    }
    std::unique_ptr<app::Session> s = inst.openSession();
    measureBookings(*s, journal, bookings);
}

// The installation in `folder` (program folder with Tollgini.txt), opened as the program opens
// it; bookings go into its journals, nothing is deleted.
void runInstallation(const QString& folder, int bookings) {
    app::StartOptions o;
    o.folders.program = QDir(folder).absolutePath();
    o.folders.shared = app::sharedDataFolder();
    o.connectionPrefix = QStringLiteral("benchdaten");
    o.openCustomerModule = false;
    std::unique_ptr<app::Session> s;
    try {
        // A failed start prints the folder, message key and detail, and ends the process with exit
        // code 1.
        s = app::Session::start(o);
    } catch (const app::StartError& e) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(folder), qPrintable(e.messageKey),
                     qPrintable(e.detail));
        std::exit(1);
    }
    // The rows are counted before anything is booked, so the label gives the journal size at the
    // start of this run.
    const qint64 journal = journalRows(s->lager());
    std::printf("installation %s, journal of %lld rows:\n", qPrintable(folder),
                static_cast<long long>(journal));
    measureBookings(*s, journal, bookings);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString daten = qEnvironmentVariable("TOLVEX_BENCH_DATEN");
    const QString groesse = qEnvironmentVariable("TOLVEX_BENCH_GROESSE");
    const bool gross = groesse == QLatin1String("gross");
    const bool klein = groesse == QLatin1String("klein");
    // An unset TOLVEX_BENCH_GROESSE gives 20,000 articles; "klein" gives 2,000 and "gross"
    // 100,000. A --articles value always overrides these defaults.
    const qint64 articles = argValue(args, QStringLiteral("--articles"),
                                     gross   ? 100000
                                     : klein ? 2000
                                             : 20000);
    const qint64 small = argValue(args, QStringLiteral("--small"), 10000);
    const qint64 large = argValue(args, QStringLiteral("--large"),
                                  gross   ? 10000000
                                  : klein ? 100000
                                          : 200000);
    // The value is read as a 64-bit number and then narrowed to int.
    const int bookings = int(argValue(args, QStringLiteral("--bookings"), 150));
    std::printf("backend %s, %d bookings of each kind (medians)\n",
                qPrintable(test::backendName(test::backendUnderTest())), bookings);
    // The small journal is always measured first. Then either the given installation or a second
    // own database with the large journal is measured.
    runOwn(articles, small, bookings);
    if (!daten.isEmpty())
        runInstallation(daten, bookings);
    else
        runOwn(articles, large, bookings);
    return 0;
}
