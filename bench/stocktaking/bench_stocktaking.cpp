// Benchmark of the stocktaking on the backend in TOLVEX_TEST_BACKEND, on a database of its own:
//   - "Neu einlesen": the count list built through the core (one INSERT ... SELECT from the
//     location rows and articles) against the same DELETE and INSERT ... SELECT issued directly;
//   - booking a full stocktaking (every tenth row counted one more, every 37th counted 0) through
//     the core (per article: the stock ledger's locks, savepoint, the changed rows, the total, the
//     journal row, the list's mark) against the same statements issued directly with QSqlQuery
//     (the list read, per article the locked reads, savepoint, the updates, the journal insert
//     and the mark, a commit per group of articles).
// Rounds alternate core and bare; each round builds the list again and counts alike, so every
// round books the same work. Prints medians (ms) and ratios; asserts nothing.
//
//   bench_stocktaking [--artikel N] [--lagerorte L] [--runden K]
//
// The size defaults to 2,000 articles (TOLVEX_BENCH_GROESSE=gross: 100,000 articles, the goal
// scale of about 490,000 location rows); the location rows follow from the generator.

#include "app/bulkdata.h"
#include "app/session.h"
#include "app/yesasker.h"
#include "db/dialect.h"
#include "db/query.h"
#include "stocktaking/stocktaking.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;

namespace {

// Sorts a copy and returns index size/2, the upper middle for an even count. An empty vector gives
// 0.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Parses the argument after the flag with toInt. A missing value falls back, and a non-number
// parses to 0.
int option(const QStringList& args, const char* name, int fallback) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// Prints the driver error and the statement, then exits with code 1 without ending an open
// transaction.
void must(QSqlQuery& q, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "bare: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(q.lastQuery()));
        std::exit(1);
    }
}

// Runs an unprepared statement through must, so any failure ends the process.
void exec(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    must(q, q.exec(sql));
}

// SOLLBESTAND and ISTBESTAND both start at the location's stock, so a row left uncounted books no
// change. The inner join drops location rows whose article has no Stammdaten row.
const QString kInsertSelect = QStringLiteral(
    "INSERT INTO Inventur (SOLLBESTAND, ISTBESTAND, ARTIKELNUMMER, LAGER, LAGERORT, ARTIKELBEZEICHNUNG1, "
    "ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3) SELECT La.LAGERORTBESTAND, La.LAGERORTBESTAND, "
    "La.ARTIKELNUMMER, "
    "La.LAGER, La.LAGERORT, S.ARTIKELBEZEICHNUNG1, S.ARTIKELBEZEICHNUNG2, S.ARTIKELBEZEICHNUNG3 FROM "
    "Lagerorte "
    "La INNER JOIN Stammdaten S ON (La.ARTIKELNUMMER = S.ARTIKELNUMMER)");

// The delete and the refill commit together, so the list is never seen half built on this
// connection.
void bareRebuild(const db::Connection& c) {
    QSqlDatabase db = c.database();
    db.transaction();
    exec(db, QStringLiteral("DELETE FROM Inventur"));
    exec(db, kInsertSelect);
    db.commit();
}

// The counts of a round: every tenth row one more, every 37th 0 (the same rows each round).
void count(const db::Connection& c) {
    // Both bookings in a round get their counts from this function on the bare connection. It only
    // edits the list the preceding rebuild wrote.
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery read(db);
    read.setForwardOnly(true);
    must(read,
         read.exec(QStringLiteral("SELECT ARTIKELNUMMER, LAGER, LAGERORT, SOLLBESTAND FROM Inventur ORDER BY "
                                  "ARTIKELNUMMER, LAGER, LAGERORT")));
    QSqlQuery up(db);
    up.prepare(
        QStringLiteral("UPDATE Inventur SET ISTBESTAND = :P4 WHERE ARTIKELNUMMER = :P1 AND LAGER = :P2 AND "
                       "LAGERORT = :P3"));
    struct Row {
        QString a;
        int l;
        QString o;
        double ist;
    };
    std::vector<Row> rows;
    // i is the row's position in sorted order. The check for 37 comes first, so rows hitting both
    // multiples count 0. For example, i = 0 gives 0, i = 10 gives SOLL + 1, i = 37 gives 0, i =
    // 370 gives 0, and other rows keep ISTBESTAND = SOLL.
    for (int i = 0; read.next(); ++i) {
        if (i % 37 == 0)
            rows.push_back({read.value(0).toString(), read.value(1).toInt(), read.value(2).toString(), 0});
        else if (i % 10 == 0)
            rows.push_back({read.value(0).toString(), read.value(1).toInt(), read.value(2).toString(),
                            read.value(3).toDouble() + 1});
    }
    // The rows are collected first and updated after the read loop ends. The key is article, store
    // and location.
    for (const Row& r : rows) {
        up.bindValue(QStringLiteral(":P1"), r.a);
        up.bindValue(QStringLiteral(":P2"), r.l);
        up.bindValue(QStringLiteral(":P3"), r.o);
        up.bindValue(QStringLiteral(":P4"), r.ist);
        must(up, up.exec());
    }
    db.commit();
}

// The booking's statements issued directly: the same reads, locks, writes and marks.
void bareBook(const db::Connection& c, int perTransaction) {
    QSqlDatabase db = c.database();
    const db::Dialect d = c.dialect();
    struct Row {
        QString a;
        int l;
        QString o;
        double ist;
    };
    // Groups rows per article. A new group starts whenever the article number changes, which
    // relies on ORDER BY ARTIKELNUMMER keeping each article's rows together.
    std::vector<std::vector<Row>> articles;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Only rows not yet booked are read. Right after a rebuild, GEBUCHT is NULL on every row.
        must(q, q.exec(QStringLiteral("SELECT ISTBESTAND, ARTIKELNUMMER, LAGER, LAGERORT FROM Inventur WHERE "
                                      "GEBUCHT IS NULL ORDER BY ARTIKELNUMMER, LAGER, LAGERORT")));
        while (q.next()) {
            const QString a = q.value(1).toString();
            if (articles.empty() || articles.back().front().a != a)
                articles.emplace_back();
            articles.back().push_back({a, q.value(2).toInt(), q.value(3).toString(), q.value(0).toDouble()});
        }
    }
    QSqlQuery art(db), rows(db), upRow(db), delRow(db), upArt(db), journalIn(db), journalOut(db), mark(db),
        sp(db);
    art.prepare(QStringLiteral(
                    "SELECT ARTIKELNUMMER, LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN FROM Stammdaten WHERE "
                    "ARTIKELNUMMER = :P1") +
                db::dialect::lockRows(d));
    rows.prepare(
        QStringLiteral("SELECT LAGER, LAGERORT, LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = :P1 "
                       "ORDER BY ARTIKELNUMMER, LAGER, LAGERORT") +
        db::dialect::lockRows(d));
    upRow.prepare(
        QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4 WHERE (ARTIKELNUMMER = :P1) and (LAGER = "
                       ":P2) and (LAGERORT = :P3)"));
    upArt.prepare(QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :T, LAGERBESTAND_PALETTEN = :PAL, "
                                 "ARTIKEL_GEAENDERT = :C0 WHERE Artikelnummer = :A"));
    // Eingang and Ausgang share one column list. The journal row is per article, so LAGER is NULL
    // and LAGERORT is empty.
    const QString journal =
        QStringLiteral(" (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, PALETTEN, LAGER, LAGERORT, "
                       "AKTGESAMTLAGERBESTAND, "
                       "SACHBEARBEITER, BEMERKUNG) VALUES (:P1, :P2, :P3, :P4, 0, NULL, '', :P8, :P9, :P10)");
    journalIn.prepare(QStringLiteral("INSERT INTO Eingang") + journal);
    journalOut.prepare(QStringLiteral("INSERT INTO Ausgang") + journal);
    mark.prepare(
        QStringLiteral("UPDATE Inventur SET GEBUCHT = 'J' WHERE ARTIKELNUMMER = :P1 AND GEBUCHT IS NULL"));
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // Articles are committed in groups of perTransaction. With 2,000 articles and 250 per group
    // that makes 8 transactions, and std::min shortens the last group.
    for (size_t from = 0; from < articles.size(); from += perTransaction) {
        db.transaction();
        for (size_t i = from; i < std::min(articles.size(), from + perTransaction); ++i) {
            const std::vector<Row>& list = articles[i];
            // Each article gets a savepoint that is released after its mark. Any failure exits
            // through must, so this code never rolls back to it.
            must(sp, sp.exec(db::dialect::savepoint(d, QStringLiteral("BUCHUNG"))));
            art.bindValue(QStringLiteral(":P1"), list.front().a);
            must(art, art.exec());
            art.next();
            const double former = art.value(1).toDouble();
            // The map is keyed by (LAGER, LAGERORT) and holds the locked current stock of each
            // location row.
            QMap<QPair<int, QString>, double> stock;
            rows.bindValue(QStringLiteral(":P1"), list.front().a);
            must(rows, rows.exec());
            while (rows.next())
                stock.insert({rows.value(0).toInt(), rows.value(1).toString()}, rows.value(2).toDouble());
            double total = 0;
            bool changed = false;
            // total sums every counted row, changed or not. A row is updated only if it exists in
            // Lagerorte and its count differs: stock 10 counted 11 is written, counted 10 is
            // skipped.
            for (const Row& r : list) {
                total += r.ist;
                const auto it = stock.constFind({r.l, r.o});
                if (it == stock.constEnd() || *it == r.ist)
                    continue;
                changed = true;
                upRow.bindValue(QStringLiteral(":P1"), r.a);
                upRow.bindValue(QStringLiteral(":P2"), r.l);
                upRow.bindValue(QStringLiteral(":P3"), r.o);
                upRow.bindValue(QStringLiteral(":P4"), r.ist);
                must(upRow, upRow.exec());
            }
            // The article is updated whenever the summed count differs from its stock. A journal
            // row is written only if some location row also changed: it goes to Ausgang when the
            // total fell and Eingang when it rose, with the absolute difference. For example, 100
            // → 95 books 5 in Ausgang.
            if (total != former) {
                upArt.bindValue(QStringLiteral(":T"), total);
                upArt.bindValue(QStringLiteral(":PAL"), 0);
                upArt.bindValue(QStringLiteral(":C0"), today);
                upArt.bindValue(QStringLiteral(":A"), list.front().a);
                must(upArt, upArt.exec());
                if (changed) {
                    QSqlQuery& j = total < former ? journalOut : journalIn;
                    j.bindValue(QStringLiteral(":P1"), list.front().a);
                    j.bindValue(QStringLiteral(":P2"), today);
                    j.bindValue(QStringLiteral(":P3"),
                                QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
                    j.bindValue(QStringLiteral(":P4"), std::abs(total - former));
                    j.bindValue(QStringLiteral(":P8"), total);
                    j.bindValue(QStringLiteral(":P9"), QStringLiteral("Bench"));
                    j.bindValue(QStringLiteral(":P10"), QStringLiteral("Inventur"));
                    must(j, j.exec());
                }
            }
            // Marks every still unbooked list row of the article in one statement.
            mark.bindValue(QStringLiteral(":P1"), list.front().a);
            must(mark, mark.exec());
            must(sp, sp.exec(db::dialect::releaseSavepoint(d, QStringLiteral("BUCHUNG"))));
        }
        db.commit();
    }
}

// Returns milliseconds: 8,000,000 ns gives 8.0.
template <class F> double timed(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool gross = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("gross");
    const int artikel = option(args, "--artikel", gross ? 100000 : 2000);
    // The default location count is max(50, artikel / 5): 2,000 articles give 400, and 100,000
    // give 20,000.
    const int lagerorte = option(args, "--lagerorte", std::max(50, artikel / 5));
    const int runden = option(args, "--runden", 3);
    const QString backend = test::backendName(test::backendUnderTest());
    std::printf("backend %s\n", qPrintable(backend));

    test::TestInstallation inst(false);
    if (!inst.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(inst.error()));
        return 1;
    }
    try {
        // The bulk data goes in through its own connection, which is closed before the session and
        // the bare connection open.
        db::Connection fill = inst.openLager(QStringLiteral("fill"));
        app::BulkOptions o;
        o.artikel = artikel;
        o.lagerorte = lagerorte;
        // Five movements per article and no customers, so 2,000 articles give 10,000 movements.
        o.bewegungen = qint64(artikel) * 5;
        o.kunden = 0;
        app::fillBulkData(fill, nullptr, o);
        fill.close();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.detail()));
        return 1;
    }
    std::unique_ptr<app::Session> s = inst.openSession();
    db::Connection bare = inst.openLager(QStringLiteral("bare"));
    // The count of location rows only labels the output lines.
    const qint64 rows =
        test::scalar(s->lager(), QStringLiteral("SELECT COUNT(*) FROM Lagerorte")).toLongLong();
    std::printf("%d articles, %lld location rows\n", artikel, rows);

    app::YesAsker yes;
    std::vector<double> buildCore, buildBare, bookCore, bookBare;
    try {
        // Each round runs core rebuild, count, core booking, bare rebuild, count, bare booking.
        // The bare rebuild deletes the list the core just booked, so each booking starts from a
        // fresh, uncounted list.
        for (int r = 0; r < runden; ++r) {
            buildCore.push_back(timed([&] {
                if (!stocktaking::rebuildList(*s, yes).ok())
                    std::exit(1);
            }));
            count(bare);
            bookCore.push_back(timed([&] {
                const stocktaking::Outcome o =
                    stocktaking::bookList(*s, yes,
                                          stocktaking::Header{QDate::currentDate(), QStringLiteral("Bench"),
                                                              QStringLiteral("Inventur")});
                // A round aborts if the core reports failure or any article failed to book.
                if (!o.ok() || o.failedArticles > 0)
                    std::exit(1);
            }));
            buildBare.push_back(timed([&] { bareRebuild(bare); }));
            count(bare);
            // The bare booking commits every 250 articles.
            bookBare.push_back(timed([&] { bareBook(bare, 250); }));
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.detail()));
        return 1;
    }
    // Prints one RESULT line per measurement: name, label with the row count, backend, core and
    // bare medians, and their ratio (0.0 when the bare median is 0).
    const auto result = [&](const char* what, const std::vector<double>& core, const std::vector<double>& b) {
        const double mc = medianOf(core), mb = medianOf(b);
        std::printf("RESULT;stocktaking;%s (%lld Zeilen);%s;%.1f;%.1f;%.2f\n", what, rows,
                    qPrintable(backend), mc, mb, mb > 0 ? mc / mb : 0.0);
    };
    result("Neu einlesen", buildCore, buildBare);
    result("Inventur buchen", bookCore, bookBare);
    return 0;
}
