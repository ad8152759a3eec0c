// Benchmark of booking a sales order on the backend in TOLVEX_TEST_BACKEND, on a database of its
// own: an order of 50 positions (50 articles, one location row each) booked through the core
// (the working table read, the checks and the negative-stock reads before the transaction, the
// order row written, per position the stock ledger's locks, the article and location updates and
// the journal row, the marks in the working table after the commit) against the same statements
// issued directly with QSqlQuery. Rounds alternate core and bare, each with an order of its own
// number. Prints medians (ms) and the ratio; asserts nothing.
//
//   bench_sales_booking [--positionen N] [--runden K]

#include "app/session.h"
#include "app/yesasker.h"
#include "db/dialect.h"
#include "db/query.h"
#include "sales/orderbooking.h"
#include "sales/orders.h"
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

// Sorts a copy and returns the element at index size/2, so for an even count it takes the upper
// middle: [4, 1, 3, 2] sorts to [1, 2, 3, 4] and gives 3. An empty vector gives 0.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Returns the argument after the flag, parsed with toInt, so "--runden 7" gives 7. A flag given
// last falls back, and a value that is not a number parses to 0.
int option(const QStringList& args, const char* name, int fallback) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// On failure this prints the driver's error and the last statement, then ends the process with
// exit code 1. An open transaction is neither committed nor rolled back here.
void must(QSqlQuery& q, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "bare: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(q.lastQuery()));
        std::exit(1);
    }
}

// Zero-pads to at least four digits: 7 becomes "B0007" and 12345 becomes "B12345". The work table,
// the bare booking and the seeding in main all build keys with these two helpers, so their rows
// match.
QString article(int i) {
    return QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
}
QString location(int i) {
    return QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The order's positions in the working table (not timed).
void fillWorkTable(const app::Session& s, int positions) {
    // The table is emptied before each fill, so every booking sees only this round's positions and
    // never the rows an earlier booking marked.
    test::sql(s.kundePrivat(), QStringLiteral("DELETE FROM WB_AUFTRAG"));
    for (int i = 1; i <= positions; ++i)
        test::sql(s.kundePrivat(),
                  QStringLiteral(
                      "INSERT INTO WB_AUFTRAG (ZAEHLER, ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, MENGE, PREIS, "
                      "NETTOSUMME, RABATT, RABATT_BETRAG, MWST_SATZ, LAGER, LAGERORT, KUNDENNUMMER, "
                      "GEBUCHT) VALUES (:P1, :P2, 'Bench', 1, 2.5, 2.5, 0, 0, 19, 1, :P3, 'K1', 'N')"),
                  {i, article(i), location(i)});
}

// The booking's statements issued directly.
void bareBook(const app::Session& s, const QString& number) {
    // The booking runs on two connections: the stock database and the private one holding
    // WB_AUFTRAG. The transaction opened below covers only the stock database, so the marks after
    // the commit are outside it.
    QSqlDatabase db = s.kundeLager().database();
    QSqlDatabase prv = s.kundePrivat().database();
    const db::Dialect d = s.kundeLager().dialect();
    struct Pos {
        qint64 id;
        int zaehler;
        QString a;
        int l;
        QString o;
        double menge, preis;
    };
    std::vector<Pos> positions;
    {
        QSqlQuery q(prv);
        q.setForwardOnly(true);
        // This reads every row without a GEBUCHT filter. That works only because fillWorkTable
        // just replaced the table with the current order.
        must(q, q.exec(QStringLiteral("SELECT * FROM WB_AUFTRAG ORDER BY ZAEHLER")));
        while (q.next())
            positions.push_back(
                {q.value(QStringLiteral("ID")).toLongLong(), q.value(QStringLiteral("ZAEHLER")).toInt(),
                 q.value(QStringLiteral("ARTIKELNUMMER")).toString(),
                 q.value(QStringLiteral("LAGER")).toInt(), q.value(QStringLiteral("LAGERORT")).toString(),
                 q.value(QStringLiteral("MENGE")).toDouble(), q.value(QStringLiteral("PREIS")).toDouble()});
    }
    // Date columns get today at midnight, and UHRZEIT gets the time as text, for example
    // "14:03:59".
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    QSqlQuery order(db), pos(db), art(db), rows(db), upArt(db), upRow(db), journal(db), mark(prv);
    // The header totals are fixed literals. They equal the default order of 50 positions at 1 ×
    // 2.5: 125,00 net, 23,75 tax at 19 %, 148,75 gross.
    order.prepare(
        QStringLiteral("INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, DATUM, SACHBEARBEITER, GEBUCHT, "
                       "BUCHUNGSDATUM, STEUER, GESAMTNETTO, GESAMTBRUTTO, GESAMTMWST, GESAMTRABATT) VALUES "
                       "(:P1, 'K1', :P2, 'Bench', 'G', :P3, '1', '125,00', '148,75', '23,75', '0,00')"));
    pos.prepare(QStringLiteral(
        "INSERT INTO AuftragsPos (AUFTRAGSNUMMER, KUNDENNUMMER, ZAEHLER, ARTIKELNUMMER, "
        "ARTIKELBEZEICHNUNG1, MENGE, PREIS, NETTOSUMME, RABATT, RABATT_BETRAG, MWST_SATZ, LAGER, "
        "LAGERORT, GEBUCHT) VALUES (:P1, 'K1', :P2, :P3, 'Bench', :P4, :P5, :P6, 0, 0, 19, "
        ":P7, :P8, 'J')"));
    // The dialect's row-lock suffix locks the article row for the rest of the transaction. Of the
    // columns read, only LAGERBESTAND at index 1 is used.
    art.prepare(
        QStringLiteral("SELECT ARTIKELNUMMER, LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN, LETZTER_WA FROM "
                       "Stammdaten WHERE ARTIKELNUMMER = :P1") +
        db::dialect::lockRows(d));
    // This locks all location rows of the article. The loop below keeps the stock of the row whose
    // LAGER and LAGERORT equal the position's.
    rows.prepare(QStringLiteral("SELECT LAGER, LAGERORT, LAGERORTBESTAND, AUSGANGSDATUM FROM Lagerorte WHERE "
                                "ARTIKELNUMMER = :P1 ORDER BY ARTIKELNUMMER, LAGER, LAGERORT") +
                 db::dialect::lockRows(d));
    upArt.prepare(
        QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1, LAGERBESTAND_PALETTEN = :P5, LETZTER_WA = "
                       ":P2 WHERE Artikelnummer = :P3"));
    upRow.prepare(
        QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = :P4, AUSGANGSDATUM = :P5 WHERE (ARTIKELNUMMER "
                       "= :P1) and (LAGER = :P2) and (LAGERORT = :P3)"));
    journal.prepare(
        QStringLiteral("INSERT INTO Ausgang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, PALETTEN, "
                       "LAGER, LAGERORT, AKTGESAMTLAGERBESTAND, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, "
                       "BEMERKUNG3, BEMERKUNG4, AUFTRAGSNUMMER, KUNDENNUMMER, PREIS) VALUES (:P1, :P2, :P3, "
                       ":P4, 0, :P6, :P7, :P8, 'Bench', '', '', '', '', :P14, 'K1', :P16)"));
    mark.prepare(QStringLiteral("UPDATE WB_AUFTRAG SET GEBUCHT = 'J' WHERE ID = :P1"));

    db.transaction();
    order.bindValue(QStringLiteral(":P1"), number);
    order.bindValue(QStringLiteral(":P2"), today);
    order.bindValue(QStringLiteral(":P3"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    must(order, order.exec());
    // In a first pass every position row is written. The stock changes follow in a second pass,
    // all within the same transaction.
    for (const Pos& p : positions) {
        pos.bindValue(QStringLiteral(":P1"), number);
        pos.bindValue(QStringLiteral(":P2"), p.zaehler);
        pos.bindValue(QStringLiteral(":P3"), p.a);
        pos.bindValue(QStringLiteral(":P4"), p.menge);
        pos.bindValue(QStringLiteral(":P5"), p.preis);
        // NETTOSUMME is quantity times price, so 1 × 2.5 = 2.5 for every bench row.
        pos.bindValue(QStringLiteral(":P6"), p.menge * p.preis);
        pos.bindValue(QStringLiteral(":P7"), p.l);
        pos.bindValue(QStringLiteral(":P8"), p.o);
        must(pos, pos.exec());
    }
    for (const Pos& p : positions) {
        art.bindValue(QStringLiteral(":P1"), p.a);
        must(art, art.exec());
        // The seeding in main gives each article exactly one Stammdaten row, so one next() lands
        // on it. In the first booking the total becomes 1000000 − 1 = 999999.
        art.next();
        const double total = art.value(1).toDouble() - p.menge;
        // finish() closes art's result before the updates for the same article run on this
        // connection.
        art.finish();
        rows.bindValue(QStringLiteral(":P1"), p.a);
        must(rows, rows.exec());
        // If no location row matches, stock stays 0 and the row is set to minus the quantity.
        double stock = 0;
        while (rows.next())
            if (rows.value(0).toInt() == p.l && rows.value(1).toString() == p.o)
                stock = rows.value(2).toDouble();
        upArt.bindValue(QStringLiteral(":P1"), total);
        upArt.bindValue(QStringLiteral(":P5"), 0);
        upArt.bindValue(QStringLiteral(":P2"), today);
        upArt.bindValue(QStringLiteral(":P3"), p.a);
        must(upArt, upArt.exec());
        upRow.bindValue(QStringLiteral(":P1"), p.a);
        upRow.bindValue(QStringLiteral(":P2"), p.l);
        upRow.bindValue(QStringLiteral(":P3"), p.o);
        upRow.bindValue(QStringLiteral(":P4"), stock - p.menge);
        upRow.bindValue(QStringLiteral(":P5"), today);
        must(upRow, upRow.exec());
        journal.bindValue(QStringLiteral(":P1"), p.a);
        journal.bindValue(QStringLiteral(":P2"), today);
        journal.bindValue(QStringLiteral(":P3"), now);
        journal.bindValue(QStringLiteral(":P4"), p.menge);
        journal.bindValue(QStringLiteral(":P6"), p.l);
        journal.bindValue(QStringLiteral(":P7"), p.o);
        // AKTGESAMTLAGERBESTAND records the article's new total computed above, not the location's
        // stock.
        journal.bindValue(QStringLiteral(":P8"), total);
        journal.bindValue(QStringLiteral(":P14"), number);
        journal.bindValue(QStringLiteral(":P16"), p.preis);
        must(journal, journal.exec());
    }
    // After the commit, each position is marked by its ID with one UPDATE on the private
    // connection.
    db.commit();
    for (const Pos& p : positions) {
        mark.bindValue(QStringLiteral(":P1"), p.id);
        must(mark, mark.exec());
    }
}

// Converts nanoseconds to milliseconds: 12,500,000 ns gives 12.5.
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
    const int positions = option(args, "--positionen", 50);
    const int runden = option(args, "--runden", 5);
    const QString backend = test::backendName(test::backendUnderTest());
    std::printf("backend %s, %d positions, %d rounds\n", qPrintable(backend), positions, runden);

    // The installation is created without demo data (false), so the only articles are the ones
    // seeded below.
    test::TestInstallation inst(false);
    if (!inst.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(inst.error()));
        return 1;
    }
    std::unique_ptr<app::Session> s = inst.openCustomerSession();
    s->settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), QStringLiteral("N"));
    std::vector<double> core, bare;
    try {
        // Each article and its single location start at 1,000,000. With one unit booked per
        // position in each of 2 × runden bookings, stock stays far above zero.
        for (int i = 1; i <= positions; ++i) {
            test::sql(s->kundeLager(),
                      QStringLiteral(
                          "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND) VALUES "
                          "(:P1, 'Bench', 1000000)"),
                      {article(i)});
            test::sql(s->kundeLager(),
                      QStringLiteral(
                          "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES "
                          "(:P1, 1, :P2, 1000000)"),
                      {article(i), location(i)});
        }
        // YesAsker answers any question bookOrder raises, so the core run needs no user.
        app::YesAsker yes;
        for (int r = 0; r < runden; ++r) {
            // The table is refilled before each side because every booking marks its rows, core
            // and bare alike.
            fillWorkTable(*s, positions);
            sales::OrderHeader h;
            // Core orders are numbered C0, C1, … and bare ones D0, D1, …, so no order number
            // repeats within a run.
            h.number = QStringLiteral("C%1").arg(r);
            h.customer = QStringLiteral("K1");
            h.date = QDate::currentDate();
            h.clerk = QStringLiteral("Bench");
            // Filling the work table and building OrderWorkTable happen outside timed(), so only
            // bookOrder is measured.
            sales::OrderWorkTable work(*s);
            core.push_back(timed([&] {
                const sales::BookingResult b = sales::bookOrder(*s, yes, h, work);
                if (!b.ok()) {
                    std::fprintf(stderr, "core: %s %s\n", qPrintable(b.message), qPrintable(b.detail));
                    std::exit(1);
                }
            }));
            fillWorkTable(*s, positions);
            bare.push_back(timed([&] { bareBook(*s, QStringLiteral("D%1").arg(r)); }));
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.detail()));
        return 1;
    }
    // The ratio is core over bare: 30 ms against 20 ms gives 1.50. A bare median of 0 prints 0.0
    // instead of dividing.
    const double mc = medianOf(core), mb = medianOf(bare);
    std::printf("RESULT;sales_booking;Auftrag buchen (%d Positionen);%s;%.1f;%.1f;%.2f\n", positions,
                qPrintable(backend), mc, mb, mb > 0 ? mc / mb : 0.0);
    return 0;
}
