// The schema as each backend creates it: tables and column order, first rows, keys, identity.
#include "db/query.h"
#include "db/schema.h"
#include "testdb.h"

#include <QSqlRecord>
#include <QTest>

using namespace tolvex;
using db::DatabaseKind;

Q_DECLARE_METATYPE(tolvex::db::DatabaseKind)

class TestSchemaDb : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

    // Picks the connection parameters for the kind: Lager, LagerPrivat and Kunden map to their own
    // accessors, and any other kind falls through to kundenPrivat. The connection is opened under
    // a name built by test::uniqueName from the prefix "schema".
    db::Connection open(DatabaseKind kind) const {
        const db::ConnectionParams& p = kind == DatabaseKind::Lager         ? m_inst->lager()
                                        : kind == DatabaseKind::LagerPrivat ? m_inst->privat()
                                        : kind == DatabaseKind::Kunden      ? m_inst->kunden()
                                                                            : m_inst->kundenPrivat();
        return db::Connection::open(p, test::uniqueName(QStringLiteral("schema")));
    }
    // Runs one statement and drops its result; the tests that expect a refusal rely on failures
    // reaching them as db::DbError.
    static void exec(const db::Connection& c, const QString& sql) {
        db::Query(c, QStringLiteral("test")).exec(sql);
    }

private Q_SLOTS:
    // The installation is created once for all test functions, and TOLVEX_REQUIRE_INSTALLATION
    // checks it before any test opens a connection through m_inst.
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
    }
    // Releases the installation after the last test function, so its connections and parameters
    // are gone before the test binary exits.
    void cleanupTestCase() { m_inst.reset(); }

    // Every table answers with exactly the defined columns in the defined order.
    void tablesAsDefined() {
        // Every kind in db::allDatabaseKinds is checked against the tables the built-in schema
        // defines for that kind.
        for (DatabaseKind kind : db::allDatabaseKinds) {
            const db::Connection c = open(kind);
            for (const db::TableDef& t : db::Schema::builtIn().tables(kind)) {
                db::Query q(c, QStringLiteral("test"));
                // The condition 1 = 0 returns no rows but still yields the result's column
                // metadata, so the record describes the table without reading data.
                q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(t.name));
                const QSqlRecord r = q.record();
                QStringList names;
                // Names are upper-cased on both sides so backends that fold identifiers
                // differently compare equal; order still matters because QCOMPARE compares the
                // lists element by element.
                for (int i = 0; i < r.count(); ++i)
                    names << r.fieldName(i).toUpper();
                QStringList expected;
                for (const QString& n : t.columnNames())
                    expected << n.toUpper();
                QCOMPARE(names, expected);
            }
        }
    }

    // The settings and rights rows exist once each with the values of the definition.
    void firstRows() {
        for (DatabaseKind kind : db::allDatabaseKinds) {
            const db::Connection c = open(kind);
            // Each seed row names its table, its columns and the expected values at the same
            // index.
            for (const db::SeedRow& row : db::Schema::builtIn().rows(kind)) {
                db::Query count(c, QStringLiteral("test"));
                // The count must be exactly 1, so both a missing seed row and an extra row in the
                // table fail.
                QCOMPARE(
                    count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(row.table)).scalar().toInt(), 1);
                db::Query q(c, QStringLiteral("test"));
                // Selecting the seed's columns by name puts value i at result index i, which lines
                // it up with row.values[i].
                q.exec(QStringLiteral("SELECT %1 FROM %2")
                           .arg(row.columns.join(QStringLiteral(", ")), row.table));
                QVERIFY(q.next());
                for (int i = 0; i < row.columns.size(); ++i) {
                    const QVariant want = row.values[i];
                    const QVariant got = q.value(i);
                    const QByteArray what = (row.table + QLatin1Char('.') + row.columns[i]).toLatin1();
                    // The check depends on the expected value: null must read back as null,
                    // strings must match exactly, and anything else is compared as a number.
                    // Adding 1.0 to both sides lets qFuzzyCompare handle an expected 0, which it
                    // cannot compare against directly; 0 against 0 becomes 1.0 against 1.0 and
                    // passes.
                    if (want.isNull())
                        QVERIFY2(got.isNull(), what.constData());
                    else if (want.typeId() == QMetaType::QString)
                        QVERIFY2(got.toString() == want.toString(), what.constData());
                    else
                        QVERIFY2(qFuzzyCompare(got.toDouble() + 1.0, want.toDouble() + 1.0),
                                 what.constData());
                }
            }
        }
    }

    // A second row with the same key is refused as a duplicate.
    void duplicatesRefused_data() {
        // Each row gives the database kind, a first insert that must succeed and a second insert
        // that must be refused as a unique violation.
        QTest::addColumn<DatabaseKind>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const DatabaseKind lg = DatabaseKind::Lager;
        // Only LAGER differs, so LAGERORT must be unique on its own and not only within one
        // warehouse.
        QTest::newRow("location name in another warehouse")
            << lg << QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT) VALUES (1, 'DUP-1')")
            << QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT) VALUES (2, 'DUP-1')");
        QTest::newRow("stock row")
            << lg
            << QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT) VALUES ('D1', 1, 'X')")
            << QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT) VALUES ('D1', 1, 'X')");
        // The supplier numbers differ (901, 902), so the refusal must come from NAME1 being unique
        // by itself.
        QTest::newRow("supplier name")
            << lg
            << QStringLiteral("INSERT INTO Lieferanten (LIEFERANTENNUMMER, NAME1) VALUES (901, 'Dup GmbH')")
            << QStringLiteral("INSERT INTO Lieferanten (LIEFERANTENNUMMER, NAME1) VALUES (902, 'Dup GmbH')");
        QTest::newRow("serial number")
            << lg
            << QStringLiteral(
                   "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER) VALUES ('D1', 'S')")
            << QStringLiteral(
                   "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER) VALUES ('D1', 'S')");
        QTest::newRow("remembered remark")
            << lg
            << QStringLiteral("INSERT INTO WE_BEMERKUNGEN (WELCHES_FELD, BEMERKUNG) VALUES ('B1', 'eilig')")
            << QStringLiteral("INSERT INTO WE_BEMERKUNGEN (WELCHES_FELD, BEMERKUNG) VALUES ('B1', 'eilig')");
        QTest::newRow("customer") << DatabaseKind::Kunden
                                  << QStringLiteral("INSERT INTO Kunden (KDNR) VALUES ('K-DUP')")
                                  << QStringLiteral("INSERT INTO Kunden (KDNR) VALUES ('K-DUP')");
        // Feldpos differs (1, 2) while TabKz and Feldname match, so a second position for the same
        // field in the same tab must be refused.
        QTest::newRow("layout column")
            << DatabaseKind::LagerPrivat
            << QStringLiteral(
                   "INSERT INTO Feldpositionen (TabKz, Feldname, Feldpos) VALUES ('Main', 'GRUPPE', 1)")
            << QStringLiteral(
                   "INSERT INTO Feldpositionen (TabKz, Feldname, Feldpos) VALUES ('Main', 'GRUPPE', 2)");
    }
    void duplicatesRefused() {
        QFETCH(DatabaseKind, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const db::Connection c = open(kind);
        // The first insert runs outside the try, so a DbError here escapes and fails the test
        // instead of passing as the expected refusal.
        exec(c, first);
        // Only a UniqueViolation counts as success; any other DbError fails and shows the
        // backend's message.
        try {
            exec(c, second);
            QFAIL("duplicate accepted");
        } catch (const db::DbError& e) {
            QVERIFY2(e.kind() == db::ErrorKind::UniqueViolation, qPrintable(e.message()));
        }
    }

    // Rows that agree in every described column are told apart by the generated ID, and an open
    // item is copied from its order column by column.
    void identityAndCopiedOrder() {
        // Two inserts with identical values in every given column; only the generated ID can tell
        // them apart.
        const db::Connection c = open(DatabaseKind::Lager);
        for (int i = 0; i < 2; ++i)
            exec(c, QStringLiteral("INSERT INTO Eingang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE) "
                                   "VALUES ('ID1', CURRENT_DATE, '10:00:00', 1)"));
        db::Query ids(c, QStringLiteral("test"));
        // Ordered by ID, the second row's ID must be strictly greater than the first, so IDs are
        // distinct and increase in insert order.
        ids.exec(QStringLiteral("SELECT ID FROM Eingang WHERE ARTIKELNUMMER = 'ID1' ORDER BY ID"));
        QVERIFY(ids.next());
        const qlonglong firstId = ids.value(0).toLongLong();
        QVERIFY(ids.next());
        QVERIFY(ids.value(0).toLongLong() > firstId);

        // GESAMTBRUTTO is given as the text '119,00' with a decimal comma and is expected back
        // unchanged as text.
        exec(c, QStringLiteral("INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, GESAMTBRUTTO, MAHNSTUFE) "
                               "VALUES ('A-1', 'K1', '119,00', 0)"));
        // INSERT with SELECT * copies by position, so this needs OPOSTEN to have the same columns
        // in the same order as AUFTRAG; changing either table's column order breaks the copy.
        exec(c, QStringLiteral(
                    "INSERT INTO OPOSTEN SELECT * FROM AUFTRAG WHERE (AUFTRAG.Auftragsnummer = 'A-1') "
                    "and (AUFTRAG.Kundennummer = 'K1')"));
        db::Query op(c, QStringLiteral("test"));
        QCOMPARE(op.exec(QStringLiteral("SELECT GESAMTBRUTTO FROM OPOSTEN WHERE AUFTRAGSNUMMER = 'A-1'"))
                     .scalar()
                     .toString(),
                 QStringLiteral("119,00"));
        // Copying the same order a second time must hit OPOSTEN's unique key on the order number.
        try {
            exec(c, QStringLiteral("INSERT INTO OPOSTEN SELECT * FROM AUFTRAG WHERE AUFTRAGSNUMMER = 'A-1'"));
            QFAIL("second open item accepted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::ErrorKind::UniqueViolation);
        }
    }
};

// Runs the tests under a core application without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchemaDb)
#include "tst_schema_db.moc"
