// Benchmark of the movement lists on the backend in TOLVEX_TEST_BACKEND:
//   - a mixed list of about 1,000 lines (transfers, receipts, issues, receipts with a batch number)
//     booked through the core (checks, one ledger posting per line, the line's record, the mark),
//     against the same statements issued directly with QSqlQuery: the list read, the checks'
//     reads per line, per line the article and location reads, the locked reads, the updates,
//     the journal and batch inserts, the line's record, the commit and the mark;
//   - the scanner import of a 10,000-record file through the core against the bare inserts of
//     the same lines in one transaction.
// Three rounds each, alternating core and bare; prints medians (ms) and ratios; asserts nothing.
//
//   bench_lists [--pairs N] [--records R] [--rounds K]
//
// Uses the installation in TOLVEX_BENCH_DATEN when set (filled by `tolvex-cli demo-gross`; the
// bookings stay in it, the lines of the scanner list are removed again), else a database of its
// own with 2,000 articles and 100,000 journal rows.

#include "app/bulkdata.h"
#include "app/session.h"
#include "app/yesasker.h"
#include "db/dialect.h"
#include "db/query.h"
#include "locations/locationtext.h"
#include "movements/listbooking.h"
#include "movements/movementlist.h"
#include "movements/scannerimport.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;
using namespace tolvex::movements;

namespace {

// Takes the vector by value so sorting leaves the caller's timings untouched; for an even count it
// picks the upper middle, e.g. {3,1,4,2} sorts to {1,2,3,4} and index 4/2 = 2 gives 3; an empty
// vector gives 0.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Returns the argument right after the flag, e.g. "--rounds 5" gives 5; a flag given as the last
// argument falls back, and a value that is not a number converts to 0 by QString::toInt.
int option(const QStringList& args, const char* name, int fallback) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// An article with a source row `a` and a second row `b`; trackedTargets fills only `a` and leaves
// `b` default.
struct Pair {
    QString artikel;
    locations::LocationRef a, b;
};

// Articles that carry no serial or batch numbers, each with two free rows at free locations
// outside warehouse 99, the first with stock.
QList<Pair> freePairs(const db::Connection& c, int wanted) {
    // Every article listed in either serial table goes here and is skipped below, so the mixed
    // list's plain lines never touch numbered stock.
    QSet<QString> tracked;
    {
        db::Query q(c, QStringLiteral("bench"));
        q.exec(QStringLiteral("SELECT DISTINCT ARTIKELNUMMER FROM Seriennummern UNION SELECT DISTINCT "
                              "ARTIKELNUMMER FROM Seriennummern_alt"));
        while (q.next())
            tracked.insert(q.value(0).toString());
    }
    db::Query q(c, QStringLiteral("bench"));
    // Ordered by article and then by stock descending, so the first row seen for each article is
    // its fullest location.
    q.exec(QStringLiteral(
        "SELECT O.ARTIKELNUMMER, O.LAGER, O.LAGERORT, O.LAGERORTBESTAND FROM Lagerorte O JOIN Lager L ON "
        "L.LAGER = O.LAGER AND L.LAGERORT = O.LAGERORT WHERE COALESCE(O.GESPERRT, '') <> 'J' AND "
        "COALESCE(L.GESPERRT, '') <> 'J' AND O.LAGER <> 99 ORDER BY O.ARTIKELNUMMER, O.LAGERORTBESTAND "
        "DESC"));
    QList<Pair> out;
    QString last;
    std::optional<locations::LocationRef> first;
    // Stops once `wanted` pairs are collected or the rows run out, so fewer pairs than asked for
    // is possible.
    while (q.next() && out.size() < wanted) {
        const QString a = q.text(QStringLiteral("ARTIKELNUMMER"));
        const locations::LocationRef r{q.integer(QStringLiteral("LAGER")),
                                       q.text(QStringLiteral("LAGERORT"))};
        if (tracked.contains(a))
            continue;
        // The first row of a new article only becomes the candidate source, and only when it holds
        // at least 1, since the transfer takes 1 from it before the receipt adds any; e.g. rows
        // with stock 5, 2 and 0 give the pair (5-row, 2-row), while a first row with 0.5 rules the
        // article out.
        if (a != last) {
            last = a;
            first = q.number(QStringLiteral("LAGERORTBESTAND")) >= 1 ? std::optional(r) : std::nullopt;
            continue;
        }
        // Resetting after pairing means the third and later rows of the same article are ignored,
        // so each article yields at most one pair.
        if (first) {
            out << Pair{a, *first, r};
            first.reset();
        }
    }
    return out;
}

// Articles that carry serial or batch numbers, each with a free row at a free location outside
// warehouse 99 (in `a`). A receipt there with a new batch number keeps their stock equal to their
// numbers, so the database check after the benchmarks stays clean.
QList<Pair> trackedTargets(const db::Connection& c, int wanted) {
    // Unlike freePairs this looks only at Seriennummern, through the IN subquery, and keeps the
    // first free location row per article.
    db::Query q(c, QStringLiteral("bench"));
    q.exec(QStringLiteral(
        "SELECT O.ARTIKELNUMMER, O.LAGER, O.LAGERORT FROM Lagerorte O JOIN Lager L ON L.LAGER = O.LAGER AND "
        "L.LAGERORT = O.LAGERORT WHERE COALESCE(O.GESPERRT, '') <> 'J' AND COALESCE(L.GESPERRT, '') <> 'J' "
        "AND "
        "O.LAGER <> 99 AND O.ARTIKELNUMMER IN (SELECT ARTIKELNUMMER FROM Seriennummern) ORDER BY "
        "O.ARTIKELNUMMER"));
    QList<Pair> out;
    QString last;
    while (q.next() && out.size() < wanted) {
        const QString a = q.text(QStringLiteral("ARTIKELNUMMER"));
        // Later rows of an article already taken are skipped, giving one target per article.
        if (a == last)
            continue;
        last = a;
        out << Pair{a, {q.integer(QStringLiteral("LAGER")), q.text(QStringLiteral("LAGERORT"))}, {}};
    }
    return out;
}

// The mixed list of `pairs`: per pair a transfer a→b, a receipt at a and an issue from a, and for
// every third pair a receipt with a new batch number of an article of `tracked`. Quantity 1 each.
QList<ListLine> mixedList(const QList<Pair>& pairs, const QList<Pair>& tracked, const QString& tag) {
    // For each pair the order is transfer, receipt, issue, all of quantity 1 at `a`, so `a` ends
    // one lower and `b` one higher; with 300 pairs that is 900 lines plus 100 batch receipts,
    // about 1,000.
    QList<ListLine> lines;
    int i = 0;
    for (const Pair& p : pairs) {
        ListLine l;
        l.datum = QDate::currentDate();
        l.artikelnummer = p.artikel;
        l.lager = p.a.lager;
        l.lagerort = p.a.ort;
        l.menge = 1.0;
        l.preis = 0.0;
        l.eauNummer = QStringLiteral("B");
        ListLine u = l;
        u.vorgang = QStringLiteral("U");
        u.lager2 = p.b.lager;
        u.lagerort2 = p.b.ort;
        ListLine e = l;
        e.vorgang = QStringLiteral("E");
        ListLine a = l;
        a.vorgang = QStringLiteral("A");
        lines << u << e << a;
        // The test uses `i` before the increment (0, 3, 6, ...), the index after it: the first
        // pair takes tracked[(1/3) % n] = tracked[0] with batch "L<tag>-1", the fourth pair
        // tracked[1] with "L<tag>-4"; with no tracked articles no batch lines are added.
        if (i++ % 3 == 0 && !tracked.isEmpty()) {
            const Pair& t = tracked.at((i / 3) % tracked.size());
            ListLine es = l;
            es.artikelnummer = t.artikel;
            es.lager = t.a.lager;
            es.lagerort = t.a.ort;
            es.vorgang = QStringLiteral("ES");
            // The tag carries the run and the round, so each round writes batch numbers not used
            // before.
            es.serienchargennummer = QStringLiteral("L%1-%2").arg(tag).arg(i);
            lines << es;
        }
    }
    // Counters run 1..n in the order the lines were built, batch lines included.
    for (int n = 0; n < lines.size(); ++n)
        lines[n].zaehler = n + 1;
    return lines;
}

// Calls clearList before writing and appends every line inside one transaction committed at the
// end.
void fillList(const db::Connection& privat, const QList<ListLine>& lines) {
    clearList(privat, ListMode::Scanner);
    db::Transaction t(privat);
    LineWriter w(privat, ListMode::Scanner);
    for (const ListLine& l : lines)
        w.append(l);
    t.commit();
}

// ------------------------------------------------------------------------- the bare statements

class Bare {
public:
    // The row-lock clause for the backend's dialect is fetched once and appended to the locked
    // SELECTs in bookLine.
    Bare(const db::Connection& lager, const db::Connection& privat)
        : m_db(lager.database()), m_privat(privat.database()),
          m_lock(db::dialect::lockRows(lager.dialect())) {}

    // Binds parameters by position; a failed exec prints the error and the statement to stderr but
    // the query is still returned, so the caller carries on.
    QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        if (!q.exec())
            std::fprintf(stderr, "bare: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
        return q;
    }
    QSqlQuery run(const QString& sql, const QVariantList& params = {}) { return run(m_db, sql, params); }
    // Every value of every row is fetched so the cost of reading the results is timed as well, not
    // just the exec.
    void read(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q = run(sql, params);
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                (void)q.value(i);
    }

    // An invalid date becomes a null value; a valid one is bound as midnight of that day.
    static QVariant day(const QDate& d) {
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    }

    // The reads depend on the line type: every non-transfer reads the article, every line reads
    // its location, transfers and issues read the article's row at that location, transfers also
    // read the destination location, and lines with a serial or batch number read that number's
    // row.
    void checkLine(const ListLine& l) {
        const bool transfer = l.vorgang == QLatin1String("U");
        if (!transfer)
            read(QStringLiteral("SELECT * FROM STAMMDATEN WHERE ARTIKELNUMMER = ?"), {l.artikelnummer});
        read(QStringLiteral("SELECT LAGER, LAGERORT, BESTAND_MAX, GESPERRT FROM LAGER WHERE (LAGER = ?) and "
                            "(LAGERORT = ?)"),
             {l.lager, l.lagerort});
        if (transfer || l.vorgang == QLatin1String("A"))
            read(QStringLiteral("SELECT ARTIKELNUMMER, LAGER, LAGERORT, GESPERRT FROM LAGERORTE WHERE "
                                "(ARTIKELNUMMER = ?) and (LAGER = ?) and (LAGERORT = ?)"),
                 {l.artikelnummer, l.lager, l.lagerort});
        if (transfer)
            read(QStringLiteral(
                     "SELECT LAGER, LAGERORT, BESTAND_MAX, GESPERRT FROM LAGER WHERE (LAGER = ?) and "
                     "(LAGERORT = ?)"),
                 {l.lager2, l.lagerort2});
        if (!l.serienchargennummer.isEmpty())
            read(QStringLiteral("SELECT Menge FROM Seriennummern WHERE (? = Artikelnummer) and (? = "
                                "Serienchargennummer)"),
                 {l.artikelnummer, l.serienchargennummer});
    }

    // One row: stock and date by the date rule with the previous date, or inserted.
    void row(const QString& a, int lager, const QString& ort, double delta, const char* date,
             const char* prev, QHash<QString, std::pair<double, QDate>>& rows) {
        // The key uses the same "lager|ort" form as the cache filled in bookLine, e.g. "3|A-01",
        // so lookups hit the rows read under lock.
        const QString key = QString::number(lager) + QLatin1Char('|') + ort;
        const QDate today = QDate::currentDate();
        // An unknown row is inserted with the delta as its stock and today in the kind's date
        // column, then cached so a second call on it within the same line updates instead of
        // inserting again.
        if (!rows.contains(key)) {
            run(QStringLiteral(
                    "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, %1) VALUES "
                    "(?, ?, ?, ?, ?)")
                    .arg(QLatin1String(date)),
                {a, lager, ort, delta, day(today)});
            rows.insert(key, {delta, today});
            return;
        }
        auto& [stock, stored] = rows[key];
        // The delta is applied to the cached stock read under lock, not to a fresh read, so two
        // calls on one row in one line add up.
        stock += delta;
        // When the stored date is today or later, only the stock changes; otherwise the date
        // column moves to today and the previous-date column gets the old date, e.g. stored
        // yesterday gives previous = yesterday and date = today, and an empty stored date binds
        // null.
        if (stored.isValid() && today <= stored) {
            run(QStringLiteral(
                    "UPDATE Lagerorte SET LAGERORTBESTAND = ? WHERE (ARTIKELNUMMER = ?) and (LAGER = ?) "
                    "and (LAGERORT = ?)"),
                {stock, a, lager, ort});
            return;
        }
        run(QStringLiteral(
                "UPDATE Lagerorte SET LAGERORTBESTAND = ?, %1 = ?, %2 = ? WHERE (ARTIKELNUMMER = ?) "
                "and (LAGER = ?) and (LAGERORT = ?)")
                .arg(QLatin1String(date), QLatin1String(prev)),
            {stock, day(today), day(stored), a, lager, ort});
        // Marks the row as dated today so a further call within the same line takes the stock-only
        // branch.
        stored = today;
    }

    // Any code starting with "E" counts as a receipt, so "ES" picks EINGANGSDATUM,
    // VORLETZTES_EINGANGSDATUM and LETZTER_WE; "U" is a transfer and anything else an issue.
    void bookLine(const ListLine& l) {
        const QString& a = l.artikelnummer;
        const bool receipt = l.vorgang.startsWith(QLatin1Char('E'));
        const bool transfer = l.vorgang == QLatin1String("U");
        const char* date = receipt ? "EINGANGSDATUM" : transfer ? "UMBUCHUNGSDATUM" : "AUSGANGSDATUM";
        const char* prev = receipt    ? "VORLETZTES_EINGANGSDATUM"
                           : transfer ? "VORLETZTES_UMBUCHUNGSDATUM"
                                      : "VORLETZTES_AUSGANGSDATUM";
        const char* stamp = receipt ? "LETZTER_WE" : transfer ? "LETZTE_UMB" : "LETZTER_WA";
        // These reads run before the transaction and without locks; the source stock is only read
        // for transfers and issues.
        read(QStringLiteral(
                 "SELECT ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3, "
                 "GRUPPE, VK_EURO, VERPACKUNGSEINHEIT, MENGENEINHEIT, VORGABE_WE_MENGE, "
                 "VORGABE_WA_MENGE, LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = ?"),
             {a});
        if (!receipt)
            read(QStringLiteral(
                     "SELECT LAGERORTBESTAND FROM Lagerorte WHERE (ARTIKELNUMMER = ?) and (LAGER = ?) and "
                     "(LAGERORT = ?)"),
                 {a, l.lager, l.lagerort});
        // Everything from the locked reads to the LISTENBUCHUNG insert runs in one transaction on
        // the warehouse connection.
        m_db.transaction();
        QSqlQuery art =
            run(QStringLiteral("SELECT ARTIKELNUMMER, LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN, "
                               "LETZTER_WE, LETZTER_WA, LETZTE_UMB, BESTELLMENGE, EK_EURO, LIEFERANT_NR, "
                               "LIEFERANT_NAME1, ERFORD_LAGER, ERFORD_LAGERORTTYP FROM Stammdaten WHERE "
                               "ARTIKELNUMMER = ?") +
                    m_lock,
                {a});
        art.next();
        const double total = art.value(QStringLiteral("LAGERBESTAND")).toDouble();
        const QDate stored = art.value(QLatin1String(stamp)).toDateTime().date();
        // Caches every location row of the article with its stock and the date column of this
        // line's kind, which row() then uses to choose insert or update and to fill the previous
        // date.
        QHash<QString, std::pair<double, QDate>> rows;
        QSqlQuery r =
            run(QStringLiteral("SELECT ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESCHREIBUNG, "
                               "LAGERORTBESTAND, EINGANGSDATUM, AUSGANGSDATUM, UMBUCHUNGSDATUM, "
                               "VORLETZTES_EINGANGSDATUM, VORLETZTES_AUSGANGSDATUM, "
                               "VORLETZTES_UMBUCHUNGSDATUM, HAUPTLAGERORT, GESPERRT FROM Lagerorte WHERE "
                               "ARTIKELNUMMER = ? ORDER BY ARTIKELNUMMER, LAGER, LAGERORT") +
                    m_lock,
                {a});
        while (r.next())
            rows.insert(r.value(QStringLiteral("LAGER")).toString() + QLatin1Char('|') +
                            r.value(QStringLiteral("LAGERORT")).toString(),
                        {r.value(QStringLiteral("LAGERORTBESTAND")).toDouble(),
                         r.value(QLatin1String(date)).toDateTime().date()});
        const QDate today = QDate::currentDate();
        // True when the article's stamp is empty or older than today; it decides whether the stamp
        // column is written.
        const bool later = !stored.isValid() || today > stored;
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        const double menge = l.menge.toDouble();
        // A transfer leaves the article total alone and only moves LETZTE_UMB; the destination is
        // credited before the source is debited, then the move goes into Umbuch with the line's
        // number as order number.
        if (transfer) {
            if (later)
                run(QStringLiteral("UPDATE Stammdaten SET LETZTE_UMB = ? WHERE Artikelnummer = ?"),
                    {day(today), a});
            row(a, l.lager2.toInt(), l.lagerort2, menge, date, prev, rows);
            row(a, l.lager.toInt(), l.lagerort, -menge, date, prev, rows);
            run(QStringLiteral(
                    "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
                    "AUSGANGSLAGERORT, EINGANGSLAGER, EINGANGSLAGERORT, SACHBEARBEITER, BEMERKUNG, "
                    "BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, AUFTRAGSNUMMER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?)"),
                {a, day(today), time, menge, l.lager, l.lagerort, l.lager2, l.lagerort2, QString(), QString(),
                 QString(), QString(), QString(), l.eauNummer});
        } else {
            // E.g. a total of 10 becomes 11 for a receipt of 1 and 9 for an issue of 1; the pallet
            // total is written as 0.
            const double newTotal = receipt ? total + menge : total - menge;
            // The parameter list has four values when the stamp column is added and three
            // otherwise, so it must follow the same `later` test as the statement text.
            run(QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = ?, LAGERBESTAND_PALETTEN = ?") +
                    (later ? QStringLiteral(", %1 = ?").arg(QLatin1String(stamp)) : QString()) +
                    QStringLiteral(" WHERE Artikelnummer = ?"),
                later ? QVariantList{newTotal, 0.0, day(today), a} : QVariantList{newTotal, 0.0, a});
            row(a, l.lager.toInt(), l.lagerort, receipt ? menge : -menge, date, prev, rows);
            // Sixteen values for the sixteen listed columns; receipts add the two supplier
            // columns, and the placeholders are generated from v.size() so text and values stay in
            // step (16 or 18).
            QVariantList v{a,          day(today),  time,      menge,     0,         l.lager,
                           l.lagerort, newTotal,    QString(), QString(), QString(), QString(),
                           QString(),  l.eauNummer, QString(), 0.0};
            QString sql = QStringLiteral("INSERT INTO %1 (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, "
                                         "PALETTEN, LAGER, LAGERORT, AKTGESAMTLAGERBESTAND, SACHBEARBEITER, "
                                         "BEMERKUNG, BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, AUFTRAGSNUMMER, "
                                         "KUNDENNUMMER, PREIS")
                              .arg(receipt ? QStringLiteral("Eingang") : QStringLiteral("Ausgang"));
            if (receipt) {
                sql += QStringLiteral(", LIEFERANTENNUMMER, LIEFERANTENNAME1");
                v << 0 << QString();
            }
            run(sql + QStringLiteral(") VALUES (") +
                    QStringList(v.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                v);
            // Only lines with a serial or batch number get their row in Seriennummern, with the
            // same quantity and location as the journal line.
            if (!l.serienchargennummer.isEmpty())
                run(QStringLiteral(
                        "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, EINGANGSDATUM, "
                        "E_UHRZEIT, MENGE, LAGER, LAGERORT, HALTBARKEITSDATUM, E_BEMERKUNG1, E_BEMERKUNG2, "
                        "E_BEMERKUNG3, E_BEMERKUNG4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {a, l.serienchargennummer, day(today), time, menge, l.lager, l.lagerort, QString(),
                     QString(), QString(), QString(), QString()});
        }
        // The line's record gets a fresh UUID and is written before the commit; the mark on the
        // private list runs after the commit, outside the transaction, keyed by the line's id.
        run(QStringLiteral("INSERT INTO LISTENBUCHUNG (KENNUNG, GEBUCHT_AM) VALUES (?, ?)"),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QDateTime::currentDateTime()});
        m_db.commit();
        run(m_privat, QStringLiteral("UPDATE WB_IMPORTPRV SET GEBUCHT = 'G' WHERE ID = ?"), {l.id});
    }

    // The list statement's rows are read in full first, then every line is checked, and only then
    // is any line booked.
    void bookList(const QList<ListLine>& lines) {
        QSqlQuery q = run(m_privat, listStatement(ListMode::Scanner));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                (void)q.value(i);
        for (const ListLine& l : lines)
            checkLine(l);
        for (const ListLine& l : lines)
            bookLine(l);
    }

    // The inserts of an import: one statement prepared once, one transaction.
    void insertLines(const QList<ListLine>& lines) {
        m_privat.transaction();
        QSqlQuery q(m_privat);
        q.prepare(QStringLiteral("INSERT INTO WB_IMPORTPRV (ARTIKELNUMMER, LAGER, LAGERORT, MENGE, "
                                 "ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, "
                                 "ARTIKELBEZEICHNUNG3,EINGANG_AUSGANG_UMBUCH, DATUM, ZAEHLER, "
                                 "SACHBEARBEITER, BEMERKUNG1, EAU_NUMMER, "
                                 "KUNDENNUMMER, SERIENCHARGENNUMMER, HALTBARKEITSDATUM, PREIS, KENNUNG) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const ListLine& l : lines) {
            const QVariantList v{l.artikelnummer,
                                 l.lager,
                                 l.lagerort,
                                 l.menge,
                                 l.bezeichnungen[0],
                                 l.bezeichnungen[1],
                                 l.bezeichnungen[2],
                                 l.vorgang,
                                 day(l.datum),
                                 l.zaehler,
                                 l.sachbearbeiter,
                                 l.bemerkungen[0],
                                 l.eauNummer,
                                 l.kundennummer,
                                 l.serienchargennummer,
                                 l.haltbarkeitsdatum,
                                 l.preis,
                                 QUuid::createUuid().toString(QUuid::WithoutBraces)};
            for (int i = 0; i < v.size(); ++i)
                q.bindValue(i, v.at(i));
            if (!q.exec())
                std::fprintf(stderr, "bare insert: %s\n", qPrintable(q.lastError().text()));
        }
        m_privat.commit();
    }

private:
    QSqlDatabase m_db;
    QSqlDatabase m_privat;
    QString m_lock;
};

// Prints an aligned row and a semicolon-separated RESULT line with the backend name; the ratio is
// core over bare, e.g. 1200 ms against 400 ms gives 3.00, and 0 when the bare median is 0.
void result(const char* operation, const std::vector<double>& core, const std::vector<double>& bare) {
    const double c = medianOf(core);
    const double b = medianOf(bare);
    std::printf("  %-40s %10.1f %10.1f %7.2f\n", operation, c, b, b > 0 ? c / b : 0);
    std::printf("RESULT;lists;%s;%s;%.3f;%.3f;%.2f\n", operation,
                qPrintable(test::backendName(test::backendUnderTest())), c, b, b > 0 ? c / b : 0);
    std::fflush(stdout);
}

// The settings and rights are set once before any list is built, so core and bare rounds run under
// the same values.
void measure(app::Session& s, int pairCount, int records, int rounds) {
    s.settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), QStringLiteral("N"));
    s.settings().setValue(QStringLiteral("WE_PREIS_MODUS"), QStringLiteral("N"));
    s.rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("J"));
    s.rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
    // Twice the asked number is fetched so the core and bare halves book disjoint articles; at
    // least two pairs are needed so each half gets one.
    const QList<Pair> pairs = freePairs(s.lager(), 2 * pairCount);
    if (pairs.size() < 2) {
        std::fprintf(stderr, "no articles with two location rows\n");
        std::exit(1);
    }
    const QList<Pair> tracked = trackedTargets(s.lager(), pairCount);
    // E.g. 600 pairs split into 0..299 for the core and 300..599 for the bare statements; with an
    // odd count the bare half gets the extra pair.
    const QList<Pair> corePairs = pairs.mid(0, pairs.size() / 2);
    const QList<Pair> barePairs = pairs.mid(pairs.size() / 2);
    // Seconds since the epoch in base 36 prefix the batch tags, keeping batch numbers apart
    // between separate runs.
    const QString run = QString::number(QDateTime::currentSecsSinceEpoch(), 36);
    app::YesAsker asker;
    Bare bare(s.lager(), s.privat());
    const db::Connection& privat = s.privat();

    std::vector<double> core, direct;
    QElapsedTimer t;
    int lines = 0;
    for (int round = 0; round < rounds; ++round) {
        // The number of lines comes from the core list; the bare list has the same shape but comes
        // from the other half of the pairs, so its count can differ.
        const QList<ListLine> c = mixedList(corePairs, tracked, run + QStringLiteral("c%1").arg(round));
        lines = int(c.size());
        fillList(privat, c);
        ListBookingOptions o;
        o.confirm = false;
        // Only the booking is timed; building and filling the list stay outside the measurement.
        t.start();
        const ListBookingResult r = bookList(s, asker, ListMode::Scanner, {}, o);
        core.push_back(t.nsecsElapsed() / 1e6);
        // A shortfall is reported but the benchmark goes on.
        if (r.booked != c.size())
            std::fprintf(stderr, "core: %d of %lld lines booked\n", r.booked,
                         static_cast<long long>(c.size()));

        // The bare list is read back with readList rather than used as built, so the lines are as
        // stored, including the id the mark uses.
        fillList(privat, mixedList(barePairs, tracked, run + QStringLiteral("b%1").arg(round)));
        const QList<ListLine> b = readList(privat, ListMode::Scanner);
        t.start();
        bare.bookList(b);
        direct.push_back(t.nsecsElapsed() / 1e6);
    }
    // Clears the list again so the scanner import starts without leftover lines.
    clearList(privat, ListMode::Scanner);
    std::printf("  %-40s %10s %10s %7s\n", "operation", "core ms", "bare ms", "ratio");
    result(qPrintable(QStringLiteral("Liste buchen (%1 Zeilen)").arg(lines)), core, direct);

    // The scanner file: records over the articles of the pairs, receipts, issues and transfers.
    QTemporaryDir dir;
    // A header record, then records cycling receipt of 2, issue of 1.5 and transfer of 1 over the
    // pairs; e.g. record 5 uses pairs[5 % size] and, as 5 % 3 = 2, is a transfer to that pair's
    // `b`.
    const QString path = dir.filePath(QStringLiteral("Warbew.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        f.write("x,x,Scanner,x,x,S\r\n");
        for (int i = 0; i < records; ++i) {
            const Pair& p = pairs.at(i % pairs.size());
            QString rec;
            switch (i % 3) {
            case 0:
                // The two-argument arg fills %2 with the location and %3 with the article.
                rec = QStringLiteral("%1,%2,%3,2,Import,E").arg(p.a.lager).arg(p.a.ort, p.artikel);
                break;
            case 1:
                rec = QStringLiteral("%1,%2,%3,1.5,Import,A").arg(p.a.lager).arg(p.a.ort, p.artikel);
                break;
            default:
                rec = QStringLiteral("%1,%2,%3,1,Import,U,%4,%5")
                          .arg(p.a.lager)
                          .arg(p.a.ort, p.artikel)
                          .arg(p.b.lager)
                          .arg(p.b.ort);
            }
            // Each record is written in Latin-1 with CRLF endings.
            f.write(rec.toLatin1() + "\r\n");
        }
    }
    std::vector<double> imports, inserts;
    // Each round clears the list, imports with a fresh ScannerMemory, reads the imported lines
    // back and clears again before timing the bare inserts of exactly those lines.
    for (int round = 0; round < rounds; ++round) {
        clearList(privat, ListMode::Scanner);
        ScannerMemory memory;
        ScannerImportOptions o;
        o.path = path;
        t.start();
        const ScannerImportResult r = importScannerFile(s, asker, memory, o);
        imports.push_back(t.nsecsElapsed() / 1e6);
        // A short import is reported but still timed and compared.
        if (r.lines != records)
            std::fprintf(stderr, "import: %d of %d records\n", r.lines, records);
        const QList<ListLine> imported = readList(privat, ListMode::Scanner);
        clearList(privat, ListMode::Scanner);
        t.start();
        bare.insertLines(imported);
        inserts.push_back(t.nsecsElapsed() / 1e6);
    }
    // Leaves the scanner list empty once both measurements are done.
    clearList(privat, ListMode::Scanner);
    result(qPrintable(QStringLiteral("Scanner-Import (%1 Datensätze)").arg(records)), imports, inserts);
}

} // namespace

// Defaults are 300 pairs, 10,000 records and 3 rounds when a flag is absent.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pairs = option(args, "--pairs", 300);
    const int records = option(args, "--records", 10000);
    const int rounds = option(args, "--rounds", 3);
    std::printf("backend %s\n", qPrintable(test::backendName(test::backendUnderTest())));
    const QString daten = qEnvironmentVariable("TOLVEX_BENCH_DATEN");
    std::unique_ptr<app::Session> s;
    std::unique_ptr<test::TestInstallation> own;
    // With TOLVEX_BENCH_DATEN set, a session is started on that folder and a StartError ends the
    // program with 1; otherwise a fresh test installation is created and filled.
    if (!daten.isEmpty()) {
        app::StartOptions o;
        o.folders.program = QDir(daten).absolutePath();
        o.folders.shared = app::sharedDataFolder();
        o.connectionPrefix = QStringLiteral("benchlisten");
        o.openCustomerModule = false;
        try {
            s = app::Session::start(o);
        } catch (const app::StartError& e) {
            std::fprintf(stderr, "%s: %s %s\n", qPrintable(daten), qPrintable(e.messageKey),
                         qPrintable(e.detail));
            return 1;
        }
        std::printf("installation %s\n", qPrintable(daten));
    } else {
        own = std::make_unique<test::TestInstallation>(false);
        if (!own->isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(own->error()));
            return 1;
        }
        // The bulk data is written through a separate connection before the session is opened:
        // 2,000 articles, 400 locations, 100,000 movements and no customers.
        db::Connection c = own->openLager(QStringLiteral("fill"));
        app::BulkOptions o;
        o.artikel = 2000;
        o.lagerorte = 400;
        o.bewegungen = 100000;
        o.kunden = 0;
        app::fillBulkData(c, nullptr, o);
        s = own->openSession();
        std::printf("own database, 2,000 articles, 100,000 journal rows\n");
    }
    measure(*s, pairs, records, rounds);
    return 0;
}
