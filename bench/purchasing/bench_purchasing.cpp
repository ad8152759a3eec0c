// Benchmark of purchasing on a fresh database of the backend in TOLVEX_TEST_BACKEND (embedded when
// unset), with N articles of which every second is below its reorder level:
//  1. the proposal list of all articles below their reorder level (the model as the purchasing
//     window opens it, every row read and its quantity computed), against executing the proposal
//     statement directly and reading the same columns;
//  2. booking the order list (every proposal copied into it; each line locked, written, recorded
//     and marked), against the same statements issued directly per line.
// Prints medians and ratios; asserts nothing.
//
//   bench_purchasing [--articles N] [--runs N]   (N from TOLVEX_BENCH_GROESSE: klein 2,000, gross 100,000)

#include "app/yesasker.h"
#include "db/dialect.h"
#include "db/query.h"
#include "purchasing/orderproposals.h"
#include "purchasing/orders.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;

namespace {

// Sorts a copy and takes the element at index size/2, so an even count gives the upper middle
// value: {4,1,3,2} sorts to {1,2,3,4} and yields 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Returns the integer after the named flag, or the fallback when the flag is absent or is the last
// argument. For ["bench","--runs","7"] and "--runs" it gives 7. A non-numeric value gives 0
// through toInt.
int argValue(const QStringList& args, const QString& name, int fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// Inserts all articles in one transaction, committed only after the loop. Odd i get stock 3 and
// even i get 30. Every article has 10 on order, maximum 40, minimum order 5 and lead time 7, and
// suppliers cycle through 20 names.
void fill(const db::Connection& c, int articles) {
    db::Transaction tx(c);
    db::Query a(c, QStringLiteral("bench"));
    a.prepare(
        QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND, "
                       "BESTELLBESTAND, MAXIMALBESTAND, MINDESTBESTELLMENGE, LIEFERANT_NAME1, LIEFERZEIT) "
                       "VALUES (:P1, :P2, :P3, 10, 40, 5, :P4, 7)"));
    // One prepared statement is rebound for each row. Article numbers are zero-padded to seven
    // digits, so i = 42 becomes "A0000042".
    for (int i = 0; i < articles; ++i)
        a.bind(QStringLiteral("P1"), QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0')))
            .bind(QStringLiteral("P2"), QStringLiteral("Artikel %1").arg(i))
            .bind(QStringLiteral("P3"), double(i % 2 ? 3 : 30))
            .bind(QStringLiteral("P4"), QStringLiteral("Lieferant %1").arg(i % 20))
            .exec();
    tx.commit();
}

// Prints a readable block and a semicolon-separated RESULT line. The ratio is program over bare,
// and 0 when the bare median is 0, so there is never a division by zero.
void report(const char* what, const std::vector<double>& program, const std::vector<double>& bare) {
    const double p = median(program), b = median(bare);
    std::printf("\n%s\n  program  median %8.2f ms\n  bare     median %8.2f ms\n  ratio    %8.2f\n", what, p,
                b, b > 0 ? p / b : 0);
    std::printf("RESULT;purchasing;%s;%s;%.3f;%.3f;%.2f\n", what,
                qPrintable(test::backendName(test::backendUnderTest())), p, b, b > 0 ? p / b : 0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only the exact value "gross" selects 100,000 articles by default. Any other value selects
    // 2,000, and --articles overrides both.
    const bool gross = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("gross");
    const int articles = argValue(args, QStringLiteral("--articles"), gross ? 100000 : 2000);
    // Clamped to at least 1, so --runs 0 still yields one sample and the medians have a value.
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), 5));

    test::TestInstallation inst;
    // Without a usable installation the program exits with 1 before anything is filled or timed.
    if (!inst.isValid()) {
        std::fprintf(stderr, "bench_purchasing: %s\n", qPrintable(inst.error()));
        return 1;
    }
    auto session = inst.openSession();
    // Filling happens before any timer starts, so insertion time is in neither measurement.
    fill(session->lager(), articles);
    std::printf("Backend: %s, %d articles, %d runs\n",
                qPrintable(test::backendName(test::backendUnderTest())), articles, runs);

    // 1. The proposal list.
    const QString statement = purchasing::proposalStatement(purchasing::ProposalMode::Proposals,
                                                            purchasing::ProposalSort::Lieferant);
    std::vector<double> program, bare;
    // Every value read is added here and checked in the return value, so the reads in both loops
    // have an observable effect.
    double sink = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The model is built inside the timed region, so its construction and open count toward
        // the program time.
        purchasing::ProposalListModel model(*session);
        model.open(purchasing::ProposalMode::Proposals, purchasing::ProposalSort::Lieferant);
        // All batches are fetched so that rowCount covers every proposal, not just the first
        // batch.
        while (model.canFetchMore())
            model.fetchMore();
        for (int r = 0; r < model.rowCount(); ++r)
            sink += model.quantity(r) + model.articleNumber(r).size();
        program.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        // A forward-only query lets the driver drop rows once they are read, instead of keeping
        // them for backward navigation.
        QSqlQuery q(session->lager().database());
        q.setForwardOnly(true);
        // This is the same statement text the model opens, because it comes from proposalStatement
        // with the same mode and sort.
        q.exec(statement);
        while (q.next())
            sink += q.value(QStringLiteral("LAGERBESTAND")).toDouble() +
                    q.value(QStringLiteral("BESTELLBESTAND")).toDouble() +
                    q.value(QStringLiteral("MAXIMALBESTAND")).toDouble() +
                    q.value(QStringLiteral("BESTELLMENGE")).toDouble() +
                    q.value(QStringLiteral("MINDESTBESTELLMENGE")).toDouble() +
                    q.value(QStringLiteral("ARTIKELNUMMER")).toString().size();
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    report("Bestellvorschläge", program, bare);

    // 2. Booking the order list: every proposal copied once; each run books the whole list.
    app::YesAsker yes;
    // Copying happens once, outside the timing. Every run then books the same order list.
    purchasing::copyAllProposals(*session, yes, purchasing::ProposalMode::Proposals,
                                 purchasing::ProposalSort::Lieferant);
    // Read once, before any booking. The bare loop reuses these records in every run.
    const QList<QSqlRecord> lines = purchasing::readOrders(session->privat());
    program.clear();
    bare.clear();
    const db::Connection& lager = session->lager();
    const db::Connection& privat = session->privat();
    for (int run = 0; run < runs; ++run) {
        purchasing::OrderBookingOptions options;
        options.confirm = false;
        QElapsedTimer t;
        t.start();
        purchasing::bookOrders(*session, yes, options);
        program.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        // Each line takes two transactions on two connections. The lager one locks the article
        // row, raises its quantity on order, sets the dates and inserts a booking record. The
        // privat one marks the order line as ordered.
        for (const QSqlRecord& line : lines) {
            const QString nr = line.value(QStringLiteral("ARTIKELNUMMER")).toString();
            db::Transaction tx(lager);
            db::Query lock(lager, QStringLiteral("bench"));
            // lockRows appends the row-locking clause of the connection's dialect to the select.
            lock.prepare(
                    QStringLiteral("SELECT BESTELLMENGE, LIEFERZEIT, BESTELLNUMMER FROM Stammdaten WHERE "
                                   "ARTIKELNUMMER = :P1") +
                    db::dialect::lockRows(lager.dialect()))
                .bind(QStringLiteral("P1"), nr)
                .exec();
            lock.next();
            // The first column is BESTELLMENGE. The new value is this plus the line's MENGE, for
            // example 10 + 25 = 35.
            const double onOrder = lock.value(0).toDouble();
            // The delivery date is fixed at today plus 7 days, the lead time fill gives every
            // article. It is not taken from the LIEFERZEIT just read.
            db::Query u(lager, QStringLiteral("bench"));
            u.prepare(QStringLiteral(
                          "UPDATE Stammdaten SET Bestelldatum = :P2, BestellMenge = :P3, Liefertermin = "
                          ":P4 WHERE Artikelnummer = :P1"))
                .bind(QStringLiteral("P1"), nr)
                .bind(QStringLiteral("P2"), QDateTime(QDate::currentDate(), QTime(0, 0)))
                .bind(QStringLiteral("P3"), onOrder + line.value(QStringLiteral("MENGE")).toDouble())
                .bind(QStringLiteral("P4"), QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)))
                .exec();
            // Each booking record is keyed by a fresh UUID without braces.
            db::Query i(lager, QStringLiteral("bench"));
            i.prepare(QStringLiteral(
                          "INSERT INTO BESTELLBUCHUNG (KENNUNG, ARTIKELNUMMER, MENGE, GEBUCHT_AM) VALUES "
                          "(:P1, :P2, :P3, :P4)"))
                .bind(QStringLiteral("P1"), QUuid::createUuid().toString(QUuid::WithoutBraces))
                .bind(QStringLiteral("P2"), nr)
                .bind(QStringLiteral("P3"), line.value(QStringLiteral("MENGE")))
                .bind(QStringLiteral("P4"), QDateTime::currentDateTime())
                .exec();
            // The lager transaction is committed before the privat one opens, so the two are never
            // open at once.
            tx.commit();
            // The marking gets its own new UUID, separate from the one on the booking record.
            db::Transaction mt(privat);
            db::Query m(privat, QStringLiteral("bench"));
            m.prepare(QStringLiteral("UPDATE Bestell SET BESTELLT = 'J', KENNUNG = :P1 WHERE ID = :P2"))
                .bind(QStringLiteral("P1"), QUuid::createUuid().toString(QUuid::WithoutBraces))
                .bind(QStringLiteral("P2"), line.value(QStringLiteral("ID")))
                .exec();
            mt.commit();
        }
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    // The label carries the number of order lines booked per run.
    report(qPrintable(QStringLiteral("Bestellungen buchen (%1 Zeilen)").arg(lines.size())), program, bare);
    // Returns 2 only if sink is negative, which makes the accumulated value part of the program's
    // result. Otherwise it returns 0.
    return sink < 0 ? 2 : 0;
}
