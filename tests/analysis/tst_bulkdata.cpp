// The generator of large warehouses (demo-gross) on a small size: what it writes agrees with
// itself and with the database check, the indexes come back, a filled database is refused.
#include "analysis/consistency.h"
#include "app/bulkdata.h"
#include "db/query.h"
#include "testdb.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace tolvex;

namespace {

// Names of the indexes of the warehouse database that are switched on.
QStringList activeIndexes(const db::Connection& c) {
    db::Query q(c, QStringLiteral("test"));
    if (c.dialect() == db::Dialect::Firebird)
        q.exec(QStringLiteral(
            "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
            "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"));
    else
        q.exec(QStringLiteral(
            "SELECT DISTINCT CONCAT(TABLE_NAME, '.', INDEX_NAME) FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA = DATABASE()"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().toUpper();
    names.sort();
    return names;
}

} // namespace

class TestBulkData : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    db::Connection m_lager;
    db::Connection m_kunden;
    app::BulkResult m_result;
    QStringList m_indexesBefore;

private slots:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_lager = m_inst->openLager();
        m_kunden = db::Connection::open(m_inst->kunden(), test::uniqueName(QStringLiteral("kunden")));
        m_indexesBefore = activeIndexes(m_lager);
        app::BulkOptions o;
        o.artikel = 200;
        o.lagerorte = 40;
        o.bewegungen = 4000;
        o.kunden = 15;
        o.offeneAuftraege = 90;
        o.jahre = 1;
        o.rowsPerCommit = 700; // several transactions even on this size
        m_result = app::fillBulkData(m_lager, &m_kunden, o);
    }

    // What the check looks at holds, including every location row against its movements.
    void checkFindsNothing() {
        analysis::ConsistencyOptions o;
        o.lagerortBewegungen = true;
        o.kunden = &m_kunden;
        const analysis::ConsistencyReport r = analysis::checkConsistency(m_lager, {}, o);
        QVERIFY2(r.isConsistent(), qPrintable(analysis::reportText(r)));
        QCOMPARE(r.artikel, 200);
        QCOMPARE(r.eingaenge, m_result.eingaenge);
        QCOMPARE(r.ausgaenge, m_result.ausgaenge);
        QCOMPARE(r.seriennummern, m_result.seriennummern);
        QCOMPARE(m_result.eingaenge + m_result.ausgaenge + m_result.umbuchungen, 4000);
        QVERIFY(m_result.umbuchungen > 0);
        QVERIFY2(m_result.seriennummern > 0 && m_result.seriennummernAlt > 0,
                 "no serial-tracked article moved");
        QCOMPARE(test::scalar(m_kunden, QStringLiteral("SELECT COUNT(*) FROM Kunden")).toInt(), 15);
    }

    // Each receipt and issue carries the running total of its article in the order of date and
    // time; times are "HH:mm:ss"; no two journal rows of one article share date and time; the
    // database numbered every row.
    void journalsCarryRunningTotals() {
        struct Row {
            QString artikel;
            QDateTime datum;
            QString zeit;
            double menge;
            double akt;
        };
        std::vector<Row> rows;
        for (const auto& [table, sign] :
             {std::pair{QStringLiteral("Eingang"), 1.0}, {QStringLiteral("Ausgang"), -1.0}}) {
            db::Query q(m_lager, QStringLiteral("test"));
            q.exec(
                QStringLiteral(
                    "SELECT ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, AKTGESAMTLAGERBESTAND FROM ") +
                table);
            while (q.next())
                rows.push_back({q.value(0).toString(), q.value(1).toDateTime(), q.value(2).toString(),
                                sign * q.value(3).toDouble(), q.value(4).toDouble()});
            QCOMPARE(
                test::scalar(m_lager, QStringLiteral("SELECT COUNT(DISTINCT ID) FROM ") + table).toLongLong(),
                test::scalar(m_lager, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong());
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::tie(a.artikel, a.datum, a.zeit) < std::tie(b.artikel, b.datum, b.zeit);
        });
        const QRegularExpression hhmmss(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
        double running = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const bool first = i == 0 || rows[i - 1].artikel != r.artikel;
            if (!first)
                QVERIFY2(rows[i - 1].datum != r.datum || rows[i - 1].zeit != r.zeit,
                         qPrintable(r.artikel + QLatin1Char(' ') + r.zeit));
            running = (first ? 0 : running) + r.menge;
            QVERIFY2(hhmmss.match(r.zeit).hasMatch(), qPrintable(r.zeit));
            QVERIFY2(std::fabs(running - r.akt) < 1e-6,
                     qPrintable(QStringLiteral("%1 %2 %3: %4 / %5")
                                    .arg(r.artikel, r.datum.toString(), r.zeit)
                                    .arg(running)
                                    .arg(r.akt)));
            QVERIFY(r.akt > -1e-6); // issues never take more than is there
        }
    }

    // The running numbers continue after the generated ones; each booked order position is one
    // issue of its customer under the order's number.
    void countersAndOrders() {
        QCOMPARE(test::scalar(m_lager, QStringLiteral("SELECT WENUMMER FROM ALSYSTEM")).toLongLong(),
                 m_result.eingaenge);
        QCOMPARE(test::scalar(m_lager, QStringLiteral("SELECT WUNUMMER FROM ALSYSTEM")).toLongLong(),
                 m_result.umbuchungen);
        QCOMPARE(
            test::scalar(m_lager, QStringLiteral("SELECT WANUMMER FROM ALSYSTEM")).toLongLong(),
            test::scalar(m_lager, QStringLiteral("SELECT COUNT(*) FROM Ausgang WHERE KUNDENNUMMER IS NULL"))
                .toLongLong());
        QVERIFY(m_result.auftraege > 0);
        QCOMPARE(
            test::scalar(m_lager,
                         QStringLiteral("SELECT COUNT(*) FROM Ausgang a WHERE a.KUNDENNUMMER IS NOT NULL"))
                .toLongLong(),
            test::scalar(m_lager, QStringLiteral("SELECT COUNT(*) FROM AuftragsPos p JOIN AUFTRAG o ON "
                                                 "o.AUFTRAGSNUMMER = p.AUFTRAGSNUMMER AND o.KUNDENNUMMER = "
                                                 "p.KUNDENNUMMER WHERE o.GEBUCHT = 'G'"))
                .toLongLong());
        QCOMPARE(test::scalar(m_kunden, QStringLiteral("SELECT LETZTE_KDNUMMER FROM AKSystem")).toInt(),
                 10015);
        // The orders entered but not booked: none of their positions is booked, every third has its
        // invoice and its one open item.
        QCOMPARE(
            test::scalar(m_lager, QStringLiteral("SELECT COUNT(*) FROM AUFTRAG WHERE GEBUCHT IS NULL AND "
                                                 "INTERNES_KENNZEICHEN = 'AUFTRAG'"))
                .toInt(),
            90);
        QCOMPARE(test::scalar(m_lager,
                              QStringLiteral("SELECT COUNT(*) FROM AuftragsPos p JOIN AUFTRAG o ON "
                                             "o.AUFTRAGSNUMMER = p.AUFTRAGSNUMMER WHERE o.GEBUCHT IS NULL "
                                             "AND p.GEBUCHT IS NOT NULL"))
                     .toInt(),
                 0);
        QCOMPARE(test::scalar(m_lager,
                              QStringLiteral("SELECT COUNT(*) FROM OPOSTEN p JOIN AUFTRAG o ON "
                                             "o.AUFTRAGSNUMMER = p.AUFTRAGSNUMMER WHERE o.GEBUCHT IS NULL "
                                             "AND o.RECHNUNGSDATUM IS NOT NULL"))
                     .toInt(),
                 30);
    }

    // The indexes switched off for the load are all on again.
    // Up to the largest supplier count: names stay unique within the column's 30 characters, as
    // the databases compare them (trailing blanks ignored; MariaDB ignores case as well).
    void supplierNamesStayUnique() {
        QSet<QString> seen;
        for (int i = 0; i < 3000; ++i) {
            const QString name = app::bulkSupplierName(i);
            QVERIFY2(name.size() <= 30, qPrintable(name));
            const QString key = name.trimmed().toLower();
            QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("%1: %2").arg(i).arg(name)));
            seen.insert(key);
        }
    }

    void indexesAreBack() { QCOMPARE(activeIndexes(m_lager), m_indexesBefore); }

    // A second run on the filled database writes nothing.
    void refusesFilledDatabase() {
        const qint64 before =
            test::scalar(m_lager, QStringLiteral("SELECT COUNT(*) FROM Stammdaten")).toLongLong();
        app::BulkOptions o;
        o.artikel = 10;
        o.bewegungen = 10;
        try {
            app::fillBulkData(m_lager, &m_kunden, o);
            QFAIL("a filled database was accepted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::ErrorKind::Refused);
        }
        QCOMPARE(test::scalar(m_lager, QStringLiteral("SELECT COUNT(*) FROM Stammdaten")).toLongLong(),
                 before);
        QCOMPARE(activeIndexes(m_lager), m_indexesBefore);
    }
};

QTEST_GUILESS_MAIN(TestBulkData)
#include "tst_bulkdata.moc"
