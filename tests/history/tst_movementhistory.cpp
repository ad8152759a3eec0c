// The movement history's statements: scope, time filter and sort order on a small fixture, the
// lazily read grids, and the prints' data.
#include "analysis/movementhistory.h"
#include "histfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::analysis;
using test::JournalRow;

namespace {

// Both articles and the fixed "today" are passed to apply and HistoryState::initial, so the Heute,
// year and month cases never depend on the real date.
const QString kA = QStringLiteral("A-1");
const QString kB = QStringLiteral("B-1");
const QDate kToday(2024, 4, 1);

// Receipts; the time text names each row.
void fillReceipts(const db::Connection& c) {
    // Every row has quantity 1, so rows differ only in time text, date, storage, location, remark
    // and clerk. The sort cases below are traced through these fields.
    auto add = [&](const QString& art, const QDate& d, const QString& t, int lager, const QString& ort,
                   const QString& bem, const QString& sach) {
        JournalRow r;
        r.artikel = art;
        r.datum = d;
        r.uhrzeit = t;
        r.menge = 1;
        r.lager = lager;
        r.ort = ort;
        r.bemerkung = bem;
        r.sachbearbeiter = sach;
        test::addReceipt(c, r);
    };
    add(kA, QDate(2024, 3, 31), QStringLiteral("e1"), 1, QStringLiteral("R1"), QStringLiteral("x"),
        QStringLiteral("Meier"));
    add(kA, QDate(2024, 4, 1), QStringLiteral("e2"), 2, QStringLiteral("R9"), QStringLiteral("y"),
        QStringLiteral("Anna"));
    add(kA, QDate(2024, 3, 15), QStringLiteral("e3"), 1, QStringLiteral("R2"), QStringLiteral("x"),
        QStringLiteral("Zoe"));
    add(kB, QDate(2024, 3, 20), QStringLiteral("e4"), 1, QStringLiteral("R1"), QStringLiteral("y"), {});
    // e5 is the only row from 2023 and the only one without a remark, which places it last in
    // "remark 1" and excludes it from the 2024 year.
    add(kB, QDate(2023, 12, 31), QStringLiteral("e5"), 3, QStringLiteral("R5"), {}, {});
}

// fetchAll comes first so the count covers every row and not only the batches read so far (367
// sets batches of 2).
QStringList times(LazyQueryModel& m) {
    m.fetchAll();
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.value(r, QStringLiteral("UHRZEIT")).toString();
    return out;
}

} // namespace

class TestMovementHistory : public QObject {
    Q_OBJECT

    test::SharedInstallation m_db;
    const db::Connection& c() const { return m_db.lager(); }

private Q_SLOTS:
    // Runs once: all test functions share this fixture and database.
    void initTestCase() {
        TOLVEX_OPEN_SHARED(m_db);
        test::clearLocations(c());
        test::addArticle(c(), kA);
        test::addArticle(c(), kB);
        fillReceipts(c());
        test::addTransfer(c(), kA, QDate(2024, 3, 1), QStringLiteral("u1"), 1, QStringLiteral("R1"),
                          QStringLiteral("R9"));
        // u1 goes into storage 2 and u2 leaves storage 2. With descending sort terms, storage 2
        // comes first, so u2 leads by source and u1 leads by target.
        test::sql(c(), QStringLiteral("UPDATE Umbuch SET EINGANGSLAGER = 2 WHERE UHRZEIT = 'u1'"));
        test::addTransfer(c(), kA, QDate(2024, 3, 2), QStringLiteral("u2"), 1, QStringLiteral("R9"),
                          QStringLiteral("R1"));
        test::sql(c(), QStringLiteral("UPDATE Umbuch SET AUSGANGSLAGER = 2 WHERE UHRZEIT = 'u2'"));
    }

    void cleanupTestCase() { m_db.close(); }

    void statements_data() {
        QTest::addColumn<int>("journal");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QDate>("von");
        QTest::addColumn<QDate>("bis");
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("monat");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        // Enums travel through the data table as ints and are cast back in statements().
        const int E = int(Journal::Eingang), U = int(Journal::Umbuch);
        const int alle = int(Scope::Alle), art = int(Scope::AktuellerArtikel);
        const QDate none;
        auto add = [](const char* name, int j, int scope, TimeFilter f, QDate von, QDate bis, int jahr,
                      int monat, SortOrder s, QStringList expected) {
            QTest::newRow(name) << j << scope << int(f) << von << bis << jahr << monat << int(s) << expected;
        };
        // Only A-1 rows, newest date first: e2 (1 Apr), e1 (31 Mar), e3 (15 Mar).
        add("article, no filter", E, art, TimeFilter::Aus, none, none, 0, 1, SortOrder::ArtikelnummerDatum,
            {"e2", "e1", "e3"});
        // The last day of March is in, the first of April is not.
        add("article, month", E, art, TimeFilter::Monat, none, none, 2024, 3, SortOrder::ArtikelnummerDatum,
            {"e1", "e3"});
        // The 2024 year drops e5. The article number sorts descending, so B-1's e4 precedes A-1's
        // rows, which are newest first.
        add("all, year", E, alle, TimeFilter::Jahr, none, none, 2024, 1, SortOrder::ArtikelnummerDatum,
            {"e4", "e2", "e1", "e3"});
        // Year 0 selects no year, which gives no rows.
        add("all, year without choice", E, alle, TimeFilter::Jahr, none, none, 0, 1, SortOrder::Datum, {});
        add("all, day", E, alle, TimeFilter::Tag, QDate(2024, 3, 31), none, 0, 1, SortOrder::Datum, {"e1"});
        add("all, today", E, alle, TimeFilter::Heute, none, none, 0, 1, SortOrder::Datum, {"e2"});
        // Both ends are included: e1 on 31 Mar, e4 on 20 Mar, e3 on 15 Mar, newest first.
        add("all, period by date", E, alle, TimeFilter::Zeitraum, QDate(2024, 3, 15), QDate(2024, 3, 31), 0,
            1, SortOrder::Datum, {"e1", "e4", "e3"});
        // "Tag (bis)" before "Tag (von)" counts as "Tag (von)".
        add("all, period reversed", E, alle, TimeFilter::Zeitraum, QDate(2024, 3, 31), QDate(2024, 3, 1), 0,
            1, SortOrder::Datum, {"e1"});
        // Within one remark the newest first; rows without remark last.
        add("all, remark 1", E, alle, TimeFilter::Aus, none, none, 0, 1, SortOrder::Bemerkung1,
            {"e4", "e2", "e1", "e3", "e5"});
        // Storage descending: e5 (3), e2 (2), then storage 1 by location descending: e3 (R2), then
        // e4 and e1 (R1) by article descending.
        add("all, location", E, alle, TimeFilter::Aus, none, none, 0, 1, SortOrder::EingangsLagerort,
            {"e5", "e2", "e3", "e4", "e1"});
        // Clerk names descending: Zoe, Meier, Anna.
        add("article, clerk", E, art, TimeFilter::Aus, none, none, 0, 1, SortOrder::Sachbearbeiter,
            {"e3", "e1", "e2"});
        add("transfers by source", U, art, TimeFilter::Aus, none, none, 0, 1, SortOrder::AusgangsLagerort,
            {"u2", "u1"});
        add("transfers by target", U, art, TimeFilter::Aus, none, none, 0, 1, SortOrder::EingangsLagerort,
            {"u1", "u2"});
        add("transfers, month", U, alle, TimeFilter::Monat, none, none, 2024, 3, SortOrder::Datum,
            {"u2", "u1"});
    }
    void statements() {
        QFETCH(int, journal);
        QFETCH(int, scope);
        QFETCH(int, filter);
        QFETCH(QDate, von);
        QFETCH(QDate, bis);
        QFETCH(int, jahr);
        QFETCH(int, monat);
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        // The state starts from initial(kToday), and every field the row sets is overwritten.
        HistoryState s = HistoryState::initial(kToday);
        s.scope = Scope(scope);
        s.filter = TimeFilter(filter);
        s.von = von;
        s.bis = bis;
        s.jahr = jahr;
        s.monat = monat;
        s.sort = SortOrder(sort);
        // A fresh history for each row, so no earlier apply can affect this one.
        MovementHistory h(m_db.session());
        for (Journal j : kJournals)
            h.model(j)->setBatchSize(2); // the rows arrive in several steps
        h.apply(s, kA, kToday);
        LazyQueryModel* m = h.model(Journal(journal));
        QVERIFY2(m->lastError().isEmpty(), qPrintable(m->lastError()));
        QCOMPARE(times(*m), expected);
    }

    // Every sort order runs on every journal, for one article and for all.
    void allSortOrders() {
        MovementHistory h(m_db.session());
        for (int sort = 0; sort < kSortOrders; ++sort) {
            for (Scope scope : {Scope::Alle, Scope::AktuellerArtikel}) {
                HistoryState s = HistoryState::initial(kToday);
                s.scope = scope;
                s.sort = SortOrder(sort);
                h.apply(s, kA, kToday);
                for (Journal j : kJournals)
                    QVERIFY2(
                        h.model(j)->lastError().isEmpty(),
                        qPrintable(sortChoices().at(sort) + QStringLiteral(": ") + h.model(j)->lastError()));
                // The counts 5 and 3 show that the initial state's time filter lets every fixture
                // receipt through, including e5 from 2023.
                QCOMPARE(h.model(Journal::Eingang)->rowCount(), scope == Scope::Alle ? 5 : 3);
            }
        }
    }

    // The prints' statements run; the issues per customer ignore the time filter; the grouped
    // receipts are ordered by remark.
    void prints() {
        HistoryState s = HistoryState::initial(kToday);
        s.scope = Scope::Alle;
        // A day with no movement, so every print's statement returns nothing except report 7. That
        // report finds the issue a1 added below despite the filter.
        s.filter = TimeFilter::Tag;
        s.von = QDate(2020, 1, 1);
        test::addIssue(c(), JournalRow{kA, QDate(2024, 3, 3), QStringLiteral("a1"), 1});
        for (int report = 0; report < reportChoices().size(); ++report) {
            const HistoryPrint p = historyPrint(report, s, kA, kToday, c().dialect());
            QVERIFY(!p.project.isEmpty());
            // A single-table print is wrapped as a one-entry list, so both kinds run through the
            // same loop.
            const QList<QPair<QString, Statement>> tables =
                p.multiTable ? p.tables : QList<QPair<QString, Statement>>{{QString(), p.data}};
            for (const auto& t : tables) {
                LazyQueryModel m;
                QVERIFY2(m.setStatement(c(), t.second.sql, t.second.params), qPrintable(m.lastError()));
                m.fetchAll();
                const int expected = report == 7 ? 1 : 0; // no movement on 01.01.2020
                QCOMPARE(m.rowCount(), expected);
            }
        }
        // With the filter off, report 1 yields the same order as the "remark 1" sort traced at
        // 333.
        s.filter = TimeFilter::Aus;
        const HistoryPrint grouped = historyPrint(1, s, kA, kToday, c().dialect());
        LazyQueryModel m;
        QVERIFY(m.setStatement(c(), grouped.data.sql, grouped.data.params));
        QCOMPARE(times(m), (QStringList{"e4", "e2", "e1", "e3", "e5"}));
        // Removes the issue added at 399, since every test function shares this database.
        test::sql(c(), QStringLiteral("DELETE FROM Ausgang"));
    }

    void lists() {
        // The years run from 1990 up to the year of the given date.
        const QStringList years = yearChoices(QDate(2031, 5, 1));
        QCOMPARE(years.first(), QStringLiteral("1990"));
        QCOMPARE(years.last(), QStringLiteral("2031"));
        const HistoryState s = HistoryState::initial(QDate(2031, 5, 1));
        QCOMPARE(s.jahr, 2031);
        QCOMPARE(s.monat, 5);
        QCOMPARE(sortChoices().size(), kSortOrders);
        // Trace: the chosen column first, then the article number, then date and time, all
        // descending.
        QCOMPARE(sortTerms(Journal::Umbuch, SortOrder::Bemerkung7),
                 QStringLiteral("BEMERKUNG7 Desc,ARTIKELNUMMER Desc,UMBUCHDATUM Desc,UHRZEIT Desc"));
        QCOMPARE(sortTerms(Journal::Eingang, SortOrder::AusgangsLagerort),
                 QStringLiteral("LAGER Desc,LAGERORT Desc,ARTIKELNUMMER Desc,LIEFERDATUM Desc,UHRZEIT Desc"));
        QVERIFY(columnShown(Journal::Eingang, QStringLiteral("ARTIKELBEZEICHNUNG1"), Scope::Alle));
        QVERIFY(
            !columnShown(Journal::Eingang, QStringLiteral("ARTIKELBEZEICHNUNG1"), Scope::AktuellerArtikel));
        QVERIFY(!columnShown(Journal::Eingang, QStringLiteral("ARTIKELNUMMER"), Scope::AndererArtikel));
        QVERIFY(!columnShown(Journal::Eingang, QStringLiteral("EK_EURO"), Scope::Alle));
        QVERIFY(!columnShown(Journal::Eingang, QStringLiteral("ID"), Scope::Alle));
        QVERIFY(columnShown(Journal::Umbuch, QStringLiteral("EINGANGSLAGERORT"), Scope::AktuellerArtikel));
    }
};

// No widgets are used, so the GUI-less main suffices.
QTEST_GUILESS_MAIN(TestMovementHistory)
#include "tst_movementhistory.moc"
