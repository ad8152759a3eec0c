// The database check: on generated data it finds nothing; each kind of fault, made on purpose
// in one row, is found, counted once and named with its article; within 1e-6 nothing counts.
#include "analysis/consistency.h"
#include "app/bulkdata.h"
#include "db/query.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using analysis::FindingKind;

using Expected = QMap<int, int>; // FindingKind -> count
// Registering the map type lets QTest::addColumn and QFETCH carry the expected counts. Kinds
// missing from the map are read as zero when compared.
Q_DECLARE_METATYPE(Expected)

class TestConsistency : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Holds the generated data that every statement below changes and that every check reads.
    db::Connection m_lager;
    // Handed to the check as its private connection in check(). listsUpToTheLimit runs without it.
    db::Connection m_privat;
    // Filled once in initTestCase. P1 is the article, P2/P3 the warehouse and location of its main
    // location, P4/P5 its other location, P6/P7 a stocked serial number and its article, and P8
    // today at midnight.
    QVariantMap m_params; // values for :P1 ... of the statements below

    // Binds only the names whose ":name" occurs in the statement, so a statement without
    // parameters, such as the ALSYSTEM insert, gets nothing bound.
    void run(const QString& statement) {
        db::Query q(m_lager, QStringLiteral("test"));
        q.prepare(statement);
        for (auto it = m_params.begin(); it != m_params.end(); ++it)
            if (statement.contains(QLatin1Char(':') + it.key()))
                q.bind(it.key(), it.value());
        q.exec();
    }

    // Every fault case and every after-repair check runs with these same options: location
    // movements enabled and the private connection set. The results are therefore comparable.
    analysis::ConsistencyReport check() {
        analysis::ConsistencyOptions o;
        o.lagerortBewegungen = true;
        o.privat = &m_privat;
        return analysis::checkConsistency(m_lager, {}, o);
    }

    // Returns the first column of the first row, or a null QVariant when the query yields no row.
    // In initTestCase that null becomes an empty string, which the QVERIFY after it rejects.
    QVariant first(const QString& sql) {
        db::Query q(m_lager, QStringLiteral("test"));
        q.exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }

private slots:
    // The generated 120 articles are the count listsUpToTheLimit expects when it breaks every
    // article's total.
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_lager = m_inst->openLager();
        m_privat = db::Connection::open(m_inst->privat(), test::uniqueName(QStringLiteral("privat")));
        app::BulkOptions o;
        o.artikel = 120;
        o.lagerorte = 30;
        o.bewegungen = 2500;
        o.jahre = 1;
        app::fillBulkData(m_lager, nullptr, o);

        // An untracked article with a main location and a second location, and one number in stock.
        const QString artikel =
            first(QStringLiteral("SELECT l.ARTIKELNUMMER FROM Lagerorte l JOIN Stammdaten s ON "
                                 "s.ARTIKELNUMMER = l.ARTIKELNUMMER WHERE s.FREIFELD1 IS NULL GROUP BY "
                                 "l.ARTIKELNUMMER HAVING COUNT(*) >= 2 ORDER BY l.ARTIKELNUMMER"))
                .toString();
        // Without an untracked article on two or more locations, the location cases below would
        // have nothing to work on.
        QVERIFY(!artikel.isEmpty());
        db::Query q(m_lager, QStringLiteral("test"));
        // The fixed ORDER BY makes the chosen rows the same on every run.
        q.prepare(
             QStringLiteral("SELECT LAGER, LAGERORT, HAUPTLAGERORT FROM Lagerorte WHERE ARTIKELNUMMER = :P1 "
                            "ORDER BY HAUPTLAGERORT, LAGER, LAGERORT"))
            .bind(QStringLiteral("P1"), artikel)
            .exec();
        QList<QPair<int, QString>> rows;
        QPair<int, QString> main;
        while (q.next()) {
            rows.append({q.value(0).toInt(), q.value(1).toString()});
            // The row marked 'J' becomes main. If no row is marked, main keeps an empty location
            // and the next check fails.
            if (q.value(2).toString() == QLatin1String("J"))
                main = rows.last();
        }
        QVERIFY(!main.second.isEmpty());
        // HAVING COUNT(*) >= 2 guarantees at least two rows. Whichever end of the list is not the
        // main location becomes the second location.
        const QPair<int, QString> other = rows.first() == main ? rows.last() : rows.first();
        m_params = {{QStringLiteral("P1"), artikel},
                    {QStringLiteral("P2"), main.first},
                    {QStringLiteral("P3"), main.second},
                    {QStringLiteral("P4"), other.first},
                    {QStringLiteral("P5"), other.second},
                    {QStringLiteral("P8"), QDateTime(QDate::currentDate(), QTime(0, 0))}};
        // The serial number is taken independently of the article above, so serial cases name P7
        // rather than P1.
        db::Query s(m_lager, QStringLiteral("test"));
        s.exec(QStringLiteral("SELECT ARTIKELNUMMER, SERIENCHARGENNUMMER FROM Seriennummern ORDER BY 1, 2"));
        QVERIFY2(s.next(), "no serial number in stock");
        m_params.insert(QStringLiteral("P7"), s.value(0));
        m_params.insert(QStringLiteral("P6"), s.value(1));
    }

    // On untouched generated data the report is clean and its text carries the built-in OK
    // message.
    void generatedDataIsConsistent() {
        const analysis::ConsistencyReport r = check();
        QVERIFY2(r.isConsistent(), qPrintable(analysis::reportText(r)));
        // The report carries one count for every finding kind, zeros included.
        QCOMPARE(r.counts.size(), int(std::size(analysis::allFindingKinds)));
        QVERIFY(analysis::reportText(r).contains(
            settings::MessageCatalogue::builtIn().text(msgkey::PruefenErgebnisOk)));
    }

    // Each row gives a fault, the statement that exactly undoes it, the expected count per kind,
    // and the parameter naming the article that every listed finding must carry. An empty
    // parameter skips that article check.
    void findsEachFault_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("repair");
        QTest::addColumn<Expected>("expected");
        QTest::addColumn<QString>("artikel"); // parameter naming the article of the findings

        const int lagerorte = int(FindingKind::BestandLagerorte);
        const int bewegungen = int(FindingKind::BestandBewegungen);
        const int ortBewegungen = int(FindingKind::LagerortBewegungen);
        // Raising the stored total by 2 makes it disagree both with the sum of its locations and
        // with its movements. That gives one finding of each kind.
        QTest::newRow("article total")
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 2 WHERE ARTIKELNUMMER = :P1"
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND - 2 WHERE ARTIKELNUMMER = :P1"
            << Expected{{lagerorte, 1}, {bewegungen, 1}} << "P1";
        // 0.0000004 is below the 1e-6 tolerance, so nothing is reported.
        QTest::newRow("within the tolerance")
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 0.0000004 WHERE ARTIKELNUMMER = :P1"
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND - 0.0000004 WHERE ARTIKELNUMMER = :P1"
            << Expected{} << "";
        // 0.000002 is twice the tolerance and is reported like any larger mismatch.
        QTest::newRow("just beyond the tolerance")
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 0.000002 WHERE ARTIKELNUMMER = :P1"
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND - 0.000002 WHERE ARTIKELNUMMER = :P1"
            << Expected{{lagerorte, 1}, {bewegungen, 1}} << "P1";
        // Beyond the plausible range of a quantity (4e9 is undone within the tolerance).
        const int unplausibel = int(FindingKind::Unplausibel);
        // The same two mismatches as "article total", plus one implausibility finding for the
        // absurd total.
        QTest::newRow("absurd article total")
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 4e9 WHERE ARTIKELNUMMER = :P1"
            << "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND - 4e9 WHERE ARTIKELNUMMER = :P1"
            << Expected{{lagerorte, 1}, {bewegungen, 1}, {unplausibel, 1}} << "P1";
        // The change applies to the main location only. The article total no longer matches the
        // location sum, the location no longer matches its own movements, and its stock is
        // implausible.
        QTest::newRow("absurd location stock")
            << "UPDATE Lagerorte SET LAGERORTBESTAND = LAGERORTBESTAND - 4e9 WHERE ARTIKELNUMMER = :P1 AND "
               "LAGER = :P2 AND LAGERORT = :P3"
            << "UPDATE Lagerorte SET LAGERORTBESTAND = LAGERORTBESTAND + 4e9 WHERE ARTIKELNUMMER = :P1 AND "
               "LAGER = :P2 AND LAGERORT = :P3"
            << Expected{{lagerorte, 1}, {ortBewegungen, 1}, {unplausibel, 1}} << "P1";
        // The article total still matches its movements, so only the location-side kinds count.
        QTest::newRow("location stock")
            << "UPDATE Lagerorte SET LAGERORTBESTAND = LAGERORTBESTAND + 1.5 WHERE ARTIKELNUMMER = :P1 AND "
               "LAGER = :P2 AND LAGERORT = :P3"
            << "UPDATE Lagerorte SET LAGERORTBESTAND = LAGERORTBESTAND - 1.5 WHERE ARTIKELNUMMER = :P1 AND "
               "LAGER = :P2 AND LAGERORT = :P3"
            << Expected{{lagerorte, 1}, {ortBewegungen, 1}} << "P1";
        // The main location gains 3 and the other loses 3 (3 − 6). The location sum is unchanged,
        // so BestandLagerorte stays at zero, but each of the two locations now disagrees with its
        // movements, giving 2.
        QTest::newRow("transfer booked on one side only")
            << "UPDATE Lagerorte SET LAGERORTBESTAND = LAGERORTBESTAND + 3 - 6 * CASE WHEN LAGERORT = :P5 "
               "THEN 1 "
               "ELSE 0 END WHERE ARTIKELNUMMER = :P1 AND LAGERORT IN (:P3, :P5)"
            << "UPDATE Lagerorte SET LAGERORTBESTAND = LAGERORTBESTAND - 3 + 6 * CASE WHEN LAGERORT = :P5 "
               "THEN 1 "
               "ELSE 0 END WHERE ARTIKELNUMMER = :P1 AND LAGERORT IN (:P3, :P5)"
            << Expected{{ortBewegungen, 2}} << "P1";
        // An issue of 1 with no stock change makes both the article total and the main location
        // disagree with the movements. The time '23:59:58' lets the repair delete only this row.
        QTest::newRow("issue without stock change")
            << "INSERT INTO Ausgang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, LAGER, LAGERORT) "
               "VALUES "
               "(:P1, :P8, '23:59:58', 1, :P2, :P3)"
            << "DELETE FROM Ausgang WHERE ARTIKELNUMMER = :P1 AND UHRZEIT = '23:59:58'"
            << Expected{{bewegungen, 1}, {ortBewegungen, 1}} << "P1";
        // The article 'ZZ-FEHLT' has no master row. Its stock is 0, so no total changes.
        QTest::newRow("stock of a missing article")
            << "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES ('ZZ-FEHLT', "
               ":P2, "
               ":P3, 0)"
            << "DELETE FROM Lagerorte WHERE ARTIKELNUMMER = 'ZZ-FEHLT'"
            << Expected{{int(FindingKind::BestandOhneArtikel), 1}} << "";
        // Warehouse 7 with location 'NICHT-DA' is not a known location. Stock 0 keeps every total
        // unchanged.
        QTest::newRow("stock on a missing location")
            << "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES (:P1, 7, "
               "'NICHT-DA', 0)"
            << "DELETE FROM Lagerorte WHERE LAGERORT = 'NICHT-DA'"
            << Expected{{int(FindingKind::LagerortOhneStamm), 1}} << "P1";
        // Marking every location of the article as main is one duplicate finding. The repair
        // clears the mark everywhere except the location recorded in P2/P3.
        QTest::newRow("two main locations")
            << "UPDATE Lagerorte SET HAUPTLAGERORT = 'J' WHERE ARTIKELNUMMER = :P1"
            << "UPDATE Lagerorte SET HAUPTLAGERORT = NULL WHERE ARTIKELNUMMER = :P1 AND NOT (LAGER = :P2 AND "
               "LAGERORT = :P3)"
            << Expected{{int(FindingKind::DoppelteSchluessel), 1}} << "P1";
        // A second ALSYSTEM row counts as a duplicate key. WENUMMER -1 marks it for the repair.
        QTest::newRow("second settings row") << "INSERT INTO ALSYSTEM (WENUMMER) VALUES (-1)"
                                             << "DELETE FROM ALSYSTEM WHERE WENUMMER = -1"
                                             << Expected{{int(FindingKind::DoppelteSchluessel), 1}} << "";
        // The serial quantity no longer matches, counted under the serial-number kind for article
        // P7.
        QTest::newRow("serial quantity") << "UPDATE Seriennummern SET MENGE = MENGE + 1 WHERE ARTIKELNUMMER "
                                            "= :P7 AND SERIENCHARGENNUMMER = :P6"
                                         << "UPDATE Seriennummern SET MENGE = MENGE - 1 WHERE ARTIKELNUMMER "
                                            "= :P7 AND SERIENCHARGENNUMMER = :P6"
                                         << Expected{{int(FindingKind::Seriennummern), 1}} << "P7";
        // The receipt date and time given here belong to no receipt, so the serial row has no
        // receipt behind it.
        QTest::newRow("serial number without its receipt")
            << "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, MENGE, EINGANGSDATUM, "
               "E_UHRZEIT) "
               "VALUES (:P7, 'ZZ-OHNE', 2, :P8, '23:59:59')"
            << "DELETE FROM Seriennummern WHERE SERIENCHARGENNUMMER = 'ZZ-OHNE'"
            << Expected{{int(FindingKind::Seriennummern), 1}} << "P7";
        // A serial row with quantity 0 is reported as left with nothing.
        QTest::newRow("serial number left with nothing")
            << "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, MENGE) VALUES (:P7, "
               "'ZZ-LEER', 0)"
            << "DELETE FROM Seriennummern WHERE SERIENCHARGENNUMMER = 'ZZ-LEER'"
            << Expected{{int(FindingKind::Seriennummern), 1}} << "P7";
    }

    // The repair runs right after the check and before any assertion. An assertion that returns
    // early therefore still leaves the database restored for the next row.
    void findsEachFault() {
        QFETCH(QString, fault);
        QFETCH(QString, repair);
        QFETCH(Expected, expected);
        QFETCH(QString, artikel);

        run(fault);
        const analysis::ConsistencyReport r = check();
        run(repair);
        // Every kind is compared, not only the expected ones, so an extra finding of another kind
        // also fails.
        for (FindingKind kind : analysis::allFindingKinds)
            QVERIFY2(r.count(kind) == expected.value(int(kind), 0),
                     qPrintable(analysis::kindTitle(kind) + QStringLiteral("\n") + analysis::reportText(r)));
        // The report is consistent exactly when the row expects no finding.
        QCOMPARE(r.isConsistent(), expected.isEmpty());
        // Every listed finding has to name the broken article, and its text has to mention it.
        if (!artikel.isEmpty())
            for (const analysis::Finding& f : r.listed) {
                QCOMPARE(f.artikel, m_params.value(artikel).toString());
                QVERIFY(f.text.contains(f.artikel));
            }
        // A clean check after the repair proves the repair really undid the fault.
        const analysis::ConsistencyReport after = check();
        QVERIFY2(after.isConsistent(), qPrintable(analysis::reportText(after)));
    }

    // The listing stops at the limit; the count does not.
    void listsUpToTheLimit() {
        // Every article's total is raised by 1, so all 120 articles disagree with their locations.
        run(QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 1"));
        analysis::ConsistencyOptions o;
        o.maxListed = 5;
        // These are default options apart from the limit, unlike check(): no location movements
        // and no private connection.
        const analysis::ConsistencyReport r = analysis::checkConsistency(m_lager, {}, o);
        run(QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND - 1"));
        // The count covers all 120 articles even though the listing is cut.
        QCOMPARE(r.count(FindingKind::BestandLagerorte), 120);
        // With a limit of five the test expects ten listed findings. The "more" line then names
        // 115 = 120 − 5 for this kind.
        QCOMPARE(r.listed.size(), 10);
        QVERIFY(analysis::reportText(r).contains(
            settings::MessageCatalogue::builtIn().text(msgkey::PruefenWeitere).arg(QStringLiteral("115"))));
    }
};

QTEST_GUILESS_MAIN(TestConsistency)
#include "tst_consistency.moc"
