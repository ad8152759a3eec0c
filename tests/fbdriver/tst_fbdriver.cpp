// The TVFB driver on an embedded database file: types, parameters, fetching, errors and
// transactions.

#include "db/firebird/fbdriver.h"
#include "fbtestenv.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

using namespace fbtest;

namespace {

// kMain stays open for the whole run; kOther is reopened by each slot that needs a second
// attachment, and open() replaces it each time.
const QString kMain = QStringLiteral("fbt_main");
const QString kOther = QStringLiteral("fbt_other");

// nativeErrorCode holds the engine's codes separated by blanks, so only whole codes match:
// "335544336 335544451 335544878" contains "335544451" but not "33554".
bool hasCode(const QSqlError& e, const char* code) {
    return e.nativeErrorCode().split(QLatin1Char(' ')).contains(QLatin1String(code));
}

// Firebird 3 reports a row lock that could not be had in time as deadlock + update conflict
// (335544336 335544451 335544878); 335544510 "lock time-out on wait transaction" is accepted too.
bool isLockConflict(const QSqlError& e) {
    return hasCode(e, "335544336") || hasCode(e, "335544510");
}

} // namespace

// All slots share one database file created in initTestCase and run in declaration order. Later
// slots depend on rows that earlier ones leave, such as T_MANY holding IDs 1 to 490 and 1000 after
// rowsAffected, and T_TYPES holding rows for recordMetadata.
class TestFbDriver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void createDatabaseRefusesExistingFile();
    void databaseCharsetIsLatin1();
    void createdDatabaseSettings();

    void roundTrip_data();
    void roundTrip();
    void nulls_data();
    void nulls();
    void textLatin1Refused_data();
    void textLatin1Refused();

    void highPrecisionNumeric();
    void recordMetadata();
    void driverCatalogue();

    void repeatedNamedParameter();
    void manyParameters();
    // preparedOnceExecutedMany fills T_MANY with IDs 1 to 500 and rowsAffected then trims it;
    // every later count of 490 or 491 rows relies on these two running first.
    void preparedOnceExecutedMany();
    void rowsAffected();
    void scrollableModelFetchesLazily();
    void forwardOnly();

    void errorUniqueViolation();
    void errorSyntaxCarriesFirebirdText();
    void errorLockTimeoutBetweenConnections();
    void errorUpdateConflictBetweenConnections();
    void errorLostConnection();

    void transactionSettings_data();
    void transactionSettings();
    void selectsShareOneReadTransaction();
    void rollbackLeavesNothing();
    void preparedUpdateFollowsTransaction();
    void preparedSelectSeesCommittedData();
    void cursorSurvivesCommit();
    void selectWithLock();
    void closeWithLiveQueries();

private:
    // Each roundTrip, nulls and textLatin1Refused row inserts into T_TYPES, whose ID is the
    // primary key, so each row takes a fresh id; the first call returns 1.
    int nextId() { return ++m_id; }
    // Looks the connection up by name on each call, so it returns the one initTestCase opened
    // until cleanupTestCase removes it.
    QSqlDatabase db() const { return QSqlDatabase::database(kMain); }
    // Returns -1 when the count query fails, so a failure can be told apart from an empty table.
    int count(const QString& table, QSqlDatabase conn = {}) const;

    QTemporaryDir m_dir;
    Target m_target;
    int m_id = 0;
};

int TestFbDriver::count(const QString& table, QSqlDatabase conn) const {
    // A default-constructed QSqlDatabase is invalid, so leaving conn out selects the main
    // connection.
    QSqlQuery q(conn.isValid() ? conn : db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Order matters: prepareEmbeddedRoot sets the engine's environment, which has to happen before the
// first connection; only then is test.fdb created in the temporary directory and given the four
// tables all slots use.
void TestFbDriver::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString rootError = prepareEmbeddedRoot(m_dir.path());
    QVERIFY2(rootError.isEmpty(), qPrintable(rootError));
    // host stays empty, so the target is a local file for the embedded engine.
    m_target.path = m_dir.filePath(QStringLiteral("test.fdb"));
    // createdDatabaseSettings expects forced writes off, which MON$DATABASE reports as 0.
    m_target.forcedWrites = false;
    QString error;
    // createDatabase refuses an existing file; the temporary directory is new on each run, so
    // test.fdb does not exist yet.
    QVERIFY2(tolvex::db::firebird::createDatabase(m_target, &error), qPrintable(error));
    QSqlDatabase main = open(m_target, kMain);
    QVERIFY2(main.isOpen(), qPrintable(main.lastError().text()));
    // The DDL runs through execAll outside any transaction, so the tables exist before any slot
    // opens one.
    const QString ddl = execAll(
        main,
        {QStringLiteral("CREATE TABLE T_TYPES (ID INTEGER NOT NULL PRIMARY KEY, C_VARCHAR VARCHAR(40), "
                        "C_CHAR CHAR(10), C_SMALLINT SMALLINT, C_INTEGER INTEGER, C_BIGINT BIGINT, "
                        "C_DOUBLE DOUBLE PRECISION, C_FLOAT FLOAT, C_NUMERIC NUMERIC(15,2), "
                        "C_DECIMAL DECIMAL(18,4), C_DATE DATE, C_TIME TIME, C_TIMESTAMP TIMESTAMP, "
                        "C_BOOLEAN BOOLEAN, C_TEXTBLOB BLOB SUB_TYPE TEXT, C_BLOB BLOB SUB_TYPE BINARY, "
                        "C_NOTNULL VARCHAR(5) DEFAULT 'x' NOT NULL)"),
         QStringLiteral("CREATE TABLE T_ART (NR INTEGER NOT NULL PRIMARY KEY, BESTAND DOUBLE PRECISION, "
                        "BEZ VARCHAR(40))"),
         QStringLiteral("CREATE TABLE T_JOURNAL (ID INTEGER NOT NULL, NR INTEGER, MENGE DOUBLE PRECISION, "
                        "CONSTRAINT PK_T_JOURNAL PRIMARY KEY (ID))"),
         QStringLiteral("CREATE TABLE T_MANY (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(20))")});
    QVERIFY2(ddl.isEmpty(), qPrintable(ddl));
}

// Each handle from database() is a temporary that dies at the end of its statement, so
// removeDatabase finds no copy of the connection still in use; kOther exists only if some slot
// opened it.
void TestFbDriver::cleanupTestCase() {
    for (const QString& name : {kMain, kOther}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

void TestFbDriver::cleanup() {
    // a failed test must not leave its transaction open for the next one
    auto* drv = qobject_cast<tolvex::db::firebird::FbDriver*>(db().driver());
    if (drv && drv->inExplicitTransaction())
        db().rollback();
}

void TestFbDriver::createDatabaseRefusesExistingFile() {
    QString error;
    // m_target still names the test.fdb that initTestCase created, so creating it again has to
    // fail.
    QVERIFY(!tolvex::db::firebird::createDatabase(m_target, &error));
    QVERIFY2(error.contains(QLatin1String("existiert bereits")), qPrintable(error));
    // the existing database is untouched
    QVERIFY(count(QStringLiteral("T_TYPES")) >= 0);
}

// Checks both the database's default character set and the set of the current attachment, found
// through MON$ATTACHMENTS and CURRENT_CONNECTION.
void TestFbDriver::databaseCharsetIsLatin1() {
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ISO8859_1"));
    QVERIFY(q.exec(
        QStringLiteral("SELECT c.RDB$CHARACTER_SET_NAME FROM MON$ATTACHMENTS a JOIN RDB$CHARACTER_SETS c "
                       "ON c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID "
                       "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ISO8859_1")); // of the connection
}

void TestFbDriver::createdDatabaseSettings() {
    // Yields "page size/forced writes/dialect", or an empty string when the monitoring query
    // fails, so a failure shows up as a mismatch.
    auto settings = [](QSqlDatabase conn) {
        QSqlQuery q(conn);
        if (!q.exec(QStringLiteral(
                "SELECT MON$PAGE_SIZE, MON$FORCED_WRITES, MON$SQL_DIALECT FROM MON$DATABASE")) ||
            !q.next())
            return QString();
        return QStringLiteral("%1/%2/%3")
            .arg(q.value(0).toInt())
            .arg(q.value(1).toInt())
            .arg(q.value(2).toInt());
    };
    // m_target leaves pageSize as CreateParams sets it, which has to give 8192, and forcedWrites
    // false gives 0; both files have dialect 3.
    QCOMPARE(settings(db()), QStringLiteral("8192/0/3"));
    // A second file with both settings changed shows that createDatabase passes them on: 16384 and
    // forced writes on give "16384/1/3".
    Target other = m_target;
    other.path = m_dir.filePath(QStringLiteral("defaults.fdb"));
    other.forcedWrites = true;
    other.pageSize = 16384;
    QString error;
    QVERIFY2(tolvex::db::firebird::createDatabase(other, &error), qPrintable(error));
    QSqlDatabase conn = open(other, kOther);
    QVERIFY(conn.isOpen());
    QCOMPARE(settings(conn), QStringLiteral("16384/1/3"));
    // The connection is closed but stays registered under kOther; the next open() replaces it.
    conn.close();
}

void TestFbDriver::roundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // Every character here lies in Latin-1, unlike the texts textLatin1Refused uses, so it must
    // pass the driver's character check.
    const QString umlauts = QStringLiteral("Grüße aus Köln: ÄÖÜ äöü ß ½ ©");
    QString longText;
    // Each line is 30 characters, so the loop stops after 3334 lines at 100020 characters, past
    // the 64 KiB the row name requires.
    while (longText.size() < 100000)
        longText += umlauts + QLatin1Char('\n');
    QByteArray allBytes;
    // Each byte value from 0 to 255 appears once, zero bytes included; 400 repeats give 102400
    // bytes.
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    QByteArray longBytes = allBytes.repeated(400); // 100 KiB
    const QDate d(2024, 1, 31);
    // The time carries milliseconds, and the time and timestamp rows expect 678 ms back unchanged.
    const QTime t(13, 14, 15, 678);
    const QDateTime dt(d, t);

    QTest::newRow("varchar umlauts") << "C_VARCHAR" << QVariant(umlauts) << QVariant(umlauts);
    QTest::newRow("varchar empty") << "C_VARCHAR" << QVariant(QStringLiteral(""))
                                   << QVariant(QStringLiteral(""));
    // Expected values carry their type too: an int bound to VARCHAR must come back as the QString
    // "42".
    QTest::newRow("varchar from int") << "C_VARCHAR" << QVariant(42) << QVariant(QStringLiteral("42"));
    // CHAR(10) pads to ten characters; fetched values lose their trailing blanks but keep leading
    // ones.
    QTest::newRow("char trimmed") << "C_CHAR" << QVariant(QStringLiteral("ab  "))
                                  << QVariant(QStringLiteral("ab"));
    QTest::newRow("char leading blanks kept")
        << "C_CHAR" << QVariant(QStringLiteral("  ö")) << QVariant(QStringLiteral("  ö"));
    QTest::newRow("smallint") << "C_SMALLINT" << QVariant(-123) << QVariant(-123);
    QTest::newRow("integer") << "C_INTEGER" << QVariant(2147483647) << QVariant(2147483647);
    QTest::newRow("integer from text") << "C_INTEGER" << QVariant(QStringLiteral("17")) << QVariant(17);
    QTest::newRow("integer from bool") << "C_INTEGER" << QVariant(true) << QVariant(1);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so any path through double would
    // return 9007199254740992.
    QTest::newRow("bigint") << "C_BIGINT" << QVariant(qlonglong(9007199254740993LL))
                            << QVariant(qlonglong(9007199254740993LL));
    QTest::newRow("double") << "C_DOUBLE" << QVariant(3.25) << QVariant(3.25);
    QTest::newRow("double from int") << "C_DOUBLE" << QVariant(7) << QVariant(7.0);
    QTest::newRow("float") << "C_FLOAT" << QVariant(1.5) << QVariant(1.5);
    // NUMERIC(15,2) is fetched as double. As a double, 1.005 lies just below the half, so scaling
    // by 100 and rounding the binary value would give 1.00; expecting 1.01 means the bound value
    // is rounded half up on its decimal form, and -2.345 must give -2.35.
    QTest::newRow("numeric") << "C_NUMERIC" << QVariant(1234.56) << QVariant(1234.56);
    QTest::newRow("numeric half up") << "C_NUMERIC" << QVariant(1.005) << QVariant(1.01);
    QTest::newRow("numeric half up 2") << "C_NUMERIC" << QVariant(0.575) << QVariant(0.58);
    QTest::newRow("numeric negative") << "C_NUMERIC" << QVariant(-2.345) << QVariant(-2.35);
    QTest::newRow("numeric from text") << "C_NUMERIC" << QVariant(QStringLiteral("12.34")) << QVariant(12.34);
    // DECIMAL(18,4) is fetched as double as well, so a qlonglong 7 comes back as 7.0.
    QTest::newRow("decimal from qlonglong") << "C_DECIMAL" << QVariant(qlonglong(7)) << QVariant(7.0);
    QTest::newRow("decimal small") << "C_DECIMAL" << QVariant(0.0001) << QVariant(0.0001);
    QTest::newRow("date") << "C_DATE" << QVariant(d) << QVariant(d);
    // Text in day.month.year form is accepted for a DATE column.
    QTest::newRow("date from German text")
        << "C_DATE" << QVariant(QStringLiteral("31.01.2024")) << QVariant(d);
    // A QDateTime bound to DATE loses its time, and a QDate bound to TIMESTAMP gives midnight.
    QTest::newRow("date from datetime") << "C_DATE" << QVariant(dt) << QVariant(d);
    QTest::newRow("date old") << "C_DATE" << QVariant(QDate(1800, 2, 28)) << QVariant(QDate(1800, 2, 28));
    QTest::newRow("time") << "C_TIME" << QVariant(t) << QVariant(t);
    QTest::newRow("timestamp") << "C_TIMESTAMP" << QVariant(dt) << QVariant(dt);
    QTest::newRow("timestamp from date")
        << "C_TIMESTAMP" << QVariant(d) << QVariant(QDateTime(d, QTime(0, 0)));
    QTest::newRow("boolean true") << "C_BOOLEAN" << QVariant(true) << QVariant(true);
    QTest::newRow("boolean false") << "C_BOOLEAN" << QVariant(false) << QVariant(false);
    QTest::newRow("text blob") << "C_TEXTBLOB" << QVariant(umlauts) << QVariant(umlauts);
    QTest::newRow("text blob > 64 KiB") << "C_TEXTBLOB" << QVariant(longText) << QVariant(longText);
    QTest::newRow("text blob empty") << "C_TEXTBLOB" << QVariant(QStringLiteral(""))
                                     << QVariant(QStringLiteral(""));
    QTest::newRow("binary blob") << "C_BLOB" << QVariant(allBytes) << QVariant(allBytes);
    QTest::newRow("binary blob > 64 KiB") << "C_BLOB" << QVariant(longBytes) << QVariant(longBytes);
}

void TestFbDriver::roundTrip() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const int id = nextId();
    QSqlQuery q(db());
    // column names come from the fixed table above
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T_TYPES (ID, %1) VALUES (:P1, :P2)").arg(column)));
    q.bindValue(QStringLiteral(":P1"), id);
    q.bindValue(QStringLiteral(":P2"), value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // An insert reports exactly one affected row.
    QCOMPARE(q.numRowsAffected(), 1);

    QVERIFY(q.prepare(QStringLiteral("SELECT %1, C_NOTNULL FROM T_TYPES WHERE ID = :P1").arg(column)));
    q.bindValue(QStringLiteral(":P1"), id);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    const QVariant got = q.value(0);
    // The type is compared on its own because QVariant equality alone would accept an int 7
    // against a double 7.0.
    QCOMPARE(got.metaType(), expected.metaType());
    QCOMPARE(got, expected);
    QCOMPARE(q.value(1).toString(), QStringLiteral("x")); // default of the NOT NULL column
    QVERIFY(!q.next());
}

// Null is bound in several forms: an empty QVariant, a typed null QVariant, and null QString,
// QDate, QDateTime and QByteArray values; the fetched null must carry the column's type, not the
// bound one.
void TestFbDriver::nulls_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<int>("type");
    QTest::newRow("varchar") << "C_VARCHAR" << QVariant(QString()) << int(QMetaType::QString);
    QTest::newRow("char") << "C_CHAR" << QVariant() << int(QMetaType::QString);
    QTest::newRow("smallint") << "C_SMALLINT" << QVariant() << int(QMetaType::Int);
    QTest::newRow("integer") << "C_INTEGER" << QVariant(QMetaType(QMetaType::Int)) << int(QMetaType::Int);
    QTest::newRow("bigint") << "C_BIGINT" << QVariant() << int(QMetaType::LongLong);
    QTest::newRow("double") << "C_DOUBLE" << QVariant() << int(QMetaType::Double);
    QTest::newRow("numeric") << "C_NUMERIC" << QVariant() << int(QMetaType::Double);
    QTest::newRow("date") << "C_DATE" << QVariant(QDate()) << int(QMetaType::QDate);
    QTest::newRow("time") << "C_TIME" << QVariant() << int(QMetaType::QTime);
    QTest::newRow("timestamp") << "C_TIMESTAMP" << QVariant(QDateTime()) << int(QMetaType::QDateTime);
    QTest::newRow("boolean") << "C_BOOLEAN" << QVariant() << int(QMetaType::Bool);
    QTest::newRow("text blob") << "C_TEXTBLOB" << QVariant(QString()) << int(QMetaType::QString);
    QTest::newRow("binary blob") << "C_BLOB" << QVariant(QByteArray()) << int(QMetaType::QByteArray);
}

void TestFbDriver::nulls() {
    QFETCH(QString, column);
    QFETCH(QVariant, bound);
    QFETCH(int, type);
    const int id = nextId();
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T_TYPES (ID, %1) VALUES (:P1, :P2)").arg(column)));
    q.bindValue(QStringLiteral(":P1"), id);
    q.bindValue(QStringLiteral(":P2"), bound);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // The IS NULL condition lets the row match only if the stored value is SQL NULL, so an empty
    // string or a zero value would leave no row and fail the next check.
    QVERIFY(q.prepare(QStringLiteral("SELECT %1 FROM T_TYPES WHERE ID = :P1 AND %1 IS NULL").arg(column)));
    q.bindValue(QStringLiteral(":P1"), id);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QVERIFY(q.isNull(0));
    QVERIFY(q.value(0).isNull());
    // The null keeps its column type both in the value and in the record's field, for example
    // QMetaType::Double for NUMERIC.
    QCOMPARE(q.value(0).typeId(), type);
    QCOMPARE(q.record().field(0).metaType().id(), type);
}

// Each text holds a character outside Latin-1: the euro sign, an en dash, or an emoji that QString
// stores as a surrogate pair.
void TestFbDriver::textLatin1Refused_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("varchar") << "C_VARCHAR" << QStringLiteral("Preis 5 €");
    QTest::newRow("text blob") << "C_TEXTBLOB" << QStringLiteral("Summe: 10 € – netto");
    QTest::newRow("emoji") << "C_VARCHAR" << QStringLiteral("ok \U0001F600");
}

void TestFbDriver::textLatin1Refused() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    const int id = nextId();
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T_TYPES (ID, %1) VALUES (:P1, :P2)").arg(column)));
    q.bindValue(QStringLiteral(":P1"), id);
    q.bindValue(QStringLiteral(":P2"), text);
    // The refusal carries the driver's own code kLatin1ErrorCode and a German message text.
    QVERIFY(!q.exec());
    QCOMPARE(q.lastError().nativeErrorCode(), QString::fromLatin1(tolvex::db::firebird::kLatin1ErrorCode));
    QVERIFY2(q.lastError().databaseText().startsWith(u"Der Text enthält Zeichen"),
             qPrintable(q.lastError().text()));
    QVERIFY(!q.lastError().databaseText().contains(QLatin1String("Preis"))); // lists the characters only
    // A separate query confirms that no row with this id was written.
    QSqlQuery c(db());
    QVERIFY(c.prepare(QStringLiteral("SELECT COUNT(*) FROM T_TYPES WHERE ID = :P1")));
    c.bindValue(QStringLiteral(":P1"), id);
    QVERIFY(c.exec() && c.next());
    QCOMPARE(c.value(0).toInt(), 0);

    // the same in the statement text itself
    QSqlQuery lit(db());
    // A character in the statement text itself is checked as well, and exec fails with the same
    // code.
    QVERIFY(!lit.exec(QStringLiteral("SELECT '%1' FROM RDB$DATABASE").arg(QStringLiteral("€"))));
    QCOMPARE(lit.lastError().nativeErrorCode(), QString::fromLatin1(tolvex::db::firebird::kLatin1ErrorCode));
}

void TestFbDriver::highPrecisionNumeric() {
    const int id = nextId();
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T_TYPES (ID, C_DECIMAL) VALUES (:P1, :P2)")));
    q.bindValue(QStringLiteral(":P1"), id);
    // The value has 18 significant digits, more than a double keeps, so it is bound as text.
    q.bindValue(QStringLiteral(":P2"), QStringLiteral("-12345678901234.5678"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Set before prepare, because the policy takes effect with the next prepare or exec; with
    // HighPrecision the decimal comes back as the exact string.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QVERIFY(q.prepare(QStringLiteral("SELECT C_DECIMAL FROM T_TYPES WHERE ID = :P1")));
    q.bindValue(QStringLiteral(":P1"), id);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0), QVariant(QStringLiteral("-12345678901234.5678")));
}

void TestFbDriver::recordMetadata() {
    // The model takes its record from the driver's column description, so these checks cover
    // types, lengths, scale, nullability and source table.
    QSqlQueryModel model;
    model.setQuery(
        QStringLiteral("SELECT ID, C_VARCHAR, C_CHAR, C_NUMERIC, C_DATE, C_TEXTBLOB, C_BLOB, C_NOTNULL, "
                       "C_INTEGER + 1 AS EXPR FROM T_TYPES"),
        db());
    QVERIFY2(!model.lastError().isValid(), qPrintable(model.lastError().text()));
    const QSqlRecord rec = model.record();
    QCOMPARE(rec.count(), 9);
    QCOMPARE(rec.fieldName(1), QStringLiteral("C_VARCHAR"));
    QCOMPARE(rec.field(QStringLiteral("ID")).metaType().id(), int(QMetaType::Int));
    QCOMPARE(rec.field(QStringLiteral("ID")).requiredStatus(), QSqlField::Required);
    QCOMPARE(rec.field(QStringLiteral("C_VARCHAR")).length(), 40);
    QCOMPARE(rec.field(QStringLiteral("C_VARCHAR")).requiredStatus(), QSqlField::Optional);
    QCOMPARE(rec.field(QStringLiteral("C_VARCHAR")).tableName(), QStringLiteral("T_TYPES"));
    QCOMPARE(rec.field(QStringLiteral("C_CHAR")).length(), 10);
    QCOMPARE(rec.field(QStringLiteral("C_NUMERIC")).metaType().id(), int(QMetaType::Double));
    // For NUMERIC(15,2), precision() reports the scale, 2.
    QCOMPARE(rec.field(QStringLiteral("C_NUMERIC")).precision(), 2);
    QCOMPARE(rec.field(QStringLiteral("C_DATE")).metaType().id(), int(QMetaType::QDate));
    QCOMPARE(rec.field(QStringLiteral("C_TEXTBLOB")).metaType().id(), int(QMetaType::QString));
    QCOMPARE(rec.field(QStringLiteral("C_BLOB")).metaType().id(), int(QMetaType::QByteArray));
    QCOMPARE(rec.field(QStringLiteral("C_NOTNULL")).requiredStatus(), QSqlField::Required);
    // Adding 1 to an INTEGER column yields a 64-bit value in dialect 3, so the computed column is
    // LongLong.
    QCOMPARE(rec.field(QStringLiteral("EXPR")).metaType().id(), int(QMetaType::LongLong));
    // the model reads values by column name without regard to case
    QVERIFY(model.rowCount() > 0);
    QVERIFY(model.record(0).indexOf(QStringLiteral("c_notnull")) == 7);
}

void TestFbDriver::driverCatalogue() {
    QSqlDriver* drv = db().driver();
    // tables() lists user tables only; RDB$ tables appear only with QSql::SystemTables.
    const QStringList tables = db().tables();
    QVERIFY(tables.contains(QStringLiteral("T_TYPES")));
    QVERIFY(!tables.contains(QStringLiteral("RDB$DATABASE")));
    QVERIFY(db().tables(QSql::SystemTables).contains(QStringLiteral("RDB$DATABASE")));

    const QSqlRecord rec = db().record(QStringLiteral("t_types")); // unquoted: upper-cased like Firebird
    // 17 is the number of columns in the T_TYPES DDL in initTestCase.
    QCOMPARE(rec.count(), 17);
    QCOMPARE(rec.field(QStringLiteral("C_NOTNULL")).requiredStatus(), QSqlField::Required);
    QCOMPARE(rec.field(QStringLiteral("C_VARCHAR")).length(), 40);

    // T_JOURNAL names its primary key constraint, so the index name is known in advance; the other
    // tables leave that name to the engine.
    const QSqlIndex pk = db().primaryIndex(QStringLiteral("T_JOURNAL"));
    QCOMPARE(pk.name(), QStringLiteral("PK_T_JOURNAL"));
    QCOMPARE(pk.count(), 1);
    QCOMPARE(pk.fieldName(0), QStringLiteral("ID"));

    // An embedded double quote is doubled and the whole name quoted: A"B becomes "A""B".
    QCOMPARE(drv->escapeIdentifier(QStringLiteral("A\"B"), QSqlDriver::FieldName),
             QStringLiteral("\"A\"\"B\""));
    QSqlField f(QStringLiteral("x"), QMetaType(QMetaType::QString));
    f.setValue(QStringLiteral("O'Neil"));
    // A single quote in a string value is doubled, a date becomes an ISO literal, and a cleared
    // field, which keeps its type, formats as NULL.
    QCOMPARE(drv->formatValue(f), QStringLiteral("'O''Neil'"));
    f = QSqlField(QStringLiteral("d"), QMetaType(QMetaType::QDate));
    f.setValue(QDate(2024, 2, 29));
    QCOMPARE(drv->formatValue(f), QStringLiteral("'2024-02-29'"));
    f.clear();
    QCOMPARE(drv->formatValue(f), QStringLiteral("NULL"));
    QVERIFY(drv->hasFeature(QSqlDriver::Transactions));
    QVERIFY(drv->hasFeature(QSqlDriver::PreparedQueries));
    QVERIFY(drv->hasFeature(QSqlDriver::BLOB));
}

void TestFbDriver::repeatedNamedParameter() {
    QSqlQuery ins(db());
    // :P2 appears twice, so one bound value has to reach both places.
    QVERIFY(
        ins.prepare(QStringLiteral("INSERT INTO T_TYPES (ID, C_VARCHAR, C_CHAR) VALUES (:P1, :P2, :P2)")));
    const int id = nextId();
    ins.bindValue(QStringLiteral(":P1"), id);
    ins.bindValue(QStringLiteral(":P2"), QStringLiteral("zweimal"));
    QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));

    QSqlQuery q(db());
    // the name appears three times, once inside a literal that must stay untouched
    QVERIFY(q.prepare(QStringLiteral("SELECT ID, ':P1' FROM T_TYPES WHERE ID = :P1 AND C_VARCHAR = :P2 AND "
                                     "C_CHAR = :P2 AND :P1 > 0")));
    q.bindValue(QStringLiteral(":P1"), id);
    q.bindValue(QStringLiteral(":P2"), QStringLiteral("zweimal"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), id);
    // The literal ':P1' comes back as written, so the substitution left quoted text alone.
    QCOMPARE(q.value(1).toString(), QStringLiteral(":P1"));
    QVERIFY(!q.next());
}

void TestFbDriver::manyParameters() {
    // 40 parameters in one statement, bound out of order
    QStringList terms;
    // The CAST fixes each parameter's type, and the terms are joined with || ',' || into one
    // string.
    for (int i = 1; i <= 40; ++i)
        terms << QStringLiteral("CAST(:P%1 AS VARCHAR(5))").arg(i);
    QSqlQuery q(db());
    QVERIFY2(q.prepare(
                 QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(terms.join(QLatin1String(" || ',' || ")))),
             qPrintable(q.lastError().text()));
    // Binding from 40 down to 1 shows that values follow their names, not the order of bindValue
    // calls; the result must read "1,2,...,40".
    for (int i = 40; i >= 1; --i)
        q.bindValue(QStringLiteral(":P%1").arg(i), QString::number(i));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QString::number(i);
    QCOMPARE(q.value(0).toString(), expected.join(QLatin1Char(',')));

    // positional binding works too
    QSqlQuery p(db());
    QVERIFY(p.prepare(QStringLiteral("SELECT CAST(? AS INTEGER) + CAST(? AS INTEGER) FROM RDB$DATABASE")));
    p.addBindValue(2);
    p.addBindValue(3);
    QVERIFY2(p.exec() && p.next(), qPrintable(p.lastError().text()));
    // The sum of two INTEGERs comes back as 64-bit, so it is read with toLongLong.
    QCOMPARE(p.value(0).toLongLong(), 5);
}

void TestFbDriver::preparedOnceExecutedMany() {
    QSqlQuery ins(db());
    QVERIFY(ins.prepare(QStringLiteral("INSERT INTO T_MANY (ID, TXT) VALUES (:P1, :P2)")));
    // One prepared statement is executed 500 times, which leaves T_MANY with IDs 1 to 500 for the
    // later slots.
    for (int i = 1; i <= 500; ++i) {
        ins.bindValue(QStringLiteral(":P1"), i);
        // text lengths and NULLs vary between executions
        ins.bindValue(QStringLiteral(":P2"),
                      i % 7 == 0 ? QVariant() : QVariant(QString(i % 20, QChar(u'ä'))));
        QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));
        QCOMPARE(ins.numRowsAffected(), 1);
    }
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), COUNT(TXT), SUM(CHAR_LENGTH(TXT)) FROM T_MANY")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 500);
    // 500 / 7 is 71 in integer division, so 429 non-null values are expected; empty strings count
    // here, since COUNT(TXT) skips only NULLs.
    QCOMPARE(q.value(1).toInt(), 500 - 500 / 7);
    int sum = 0;
    for (int i = 1; i <= 500; ++i)
        sum += i % 7 == 0 ? 0 : i % 20;
    QCOMPARE(q.value(2).toInt(), sum);
}

void TestFbDriver::rowsAffected() {
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral("UPDATE T_MANY SET TXT = :P1 WHERE ID <= :P2")));
    q.bindValue(QStringLiteral(":P1"), QStringLiteral("neu"));
    q.bindValue(QStringLiteral(":P2"), 30);
    QVERIFY(q.exec());
    // IDs 1 to 30 exist, so 30 rows change.
    QCOMPARE(q.numRowsAffected(), 30);
    QVERIFY(!q.isSelect());
    // Rebinding only :P2 keeps :P1, and -1 matches no ID, so no row changes.
    q.bindValue(QStringLiteral(":P2"), -1);
    QVERIFY(q.exec());
    QCOMPARE(q.numRowsAffected(), 0);
    // Removes IDs 491 to 500 and leaves 1 to 490.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM T_MANY WHERE ID > 490")));
    QCOMPARE(q.numRowsAffected(), 10);
    // An INSERT with RETURNING yields a row to read and still reports one affected row; ID 1000
    // joins 1 to 490, giving the 491 rows that later slots expect.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO T_MANY (ID, TXT) VALUES (1000, 'r') RETURNING ID, TXT")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1000);
    QCOMPARE(q.value(1).toString(), QStringLiteral("r"));
    QCOMPARE(q.numRowsAffected(), 1);
    QVERIFY(q.exec(QStringLiteral("SELECT ID FROM T_MANY")));
    // A SELECT reports -1, not a count.
    QCOMPARE(q.numRowsAffected(), -1);
}

void TestFbDriver::scrollableModelFetchesLazily() {
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT ID, TXT FROM T_MANY ORDER BY ID"), db());
    QVERIFY2(!model.lastError().isValid(), qPrintable(model.lastError().text()));
    // The model fetches in batches, so before fetchMore it holds fewer than all 491 rows.
    QVERIFY(model.rowCount() < 490); // fetched in pieces
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(model.rowCount(), 491); // 1..490 and 1000
    // Index 489 is ID 490 and index 490 the added ID 1000; reading index 0 after the end needs the
    // result to move backward, since the model seeks to each row it reads.
    QCOMPARE(model.data(model.index(489, 0)).toInt(), 490);
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 1); // back to the start
    QCOMPARE(model.data(model.index(250, 0)).toInt(), 251);
    QCOMPARE(model.data(model.index(490, 0)).toInt(), 1000);

    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT ID FROM T_MANY ORDER BY ID")));
    QVERIFY(q.last());
    QCOMPARE(q.value(0).toInt(), 1000);
    // On a scrollable query, last, seek, previous and first move freely; seek(9) is the tenth row,
    // ID 10.
    QVERIFY(q.seek(9));
    QCOMPARE(q.value(0).toInt(), 10);
    QVERIFY(q.previous());
    QCOMPARE(q.value(0).toInt(), 9);
    QVERIFY(q.first());
    QCOMPARE(q.value(0).toInt(), 1);
    // Seeking past the 491 rows fails.
    QVERIFY(!q.seek(5000));
}

void TestFbDriver::forwardOnly() {
    QSqlQuery q(db());
    // A forward-only result must still yield every row once, in ascending order, ending at 1000.
    q.setForwardOnly(true);
    QVERIFY(q.exec(QStringLiteral("SELECT ID FROM T_MANY ORDER BY ID")));
    int n = 0, last = 0;
    while (q.next()) {
        QVERIFY(q.value(0).toInt() > last);
        last = q.value(0).toInt();
        ++n;
    }
    QCOMPARE(n, 491);
    QCOMPARE(last, 1000);
    // an empty result
    QVERIFY(q.exec(QStringLiteral("SELECT ID FROM T_MANY WHERE ID < 0")));
    QVERIFY(!q.next());
}

void TestFbDriver::errorUniqueViolation() {
    QSqlQuery q(db());
    // ID 1 already exists from preparedOnceExecutedMany; either of two native codes is accepted,
    // and the engine's own message text is passed through.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO T_MANY (ID, TXT) VALUES (1, 'doppelt')")));
    const QSqlError e = q.lastError();
    QVERIFY2(hasCode(e, "335544665") || hasCode(e, "335544349"), qPrintable(e.nativeErrorCode()));
    QVERIFY2(e.databaseText().contains(QLatin1String("PRIMARY or UNIQUE KEY")), qPrintable(e.databaseText()));
    // A failed statement is classified as StatementError.
    QCOMPARE(e.type(), QSqlError::StatementError);
}

void TestFbDriver::errorSyntaxCarriesFirebirdText() {
    QSqlQuery q(db());
    // The misspelled keyword fails, and the engine's "Token unknown" text reaches databaseText
    // unchanged.
    QVERIFY(!q.exec(QStringLiteral("SELEKT 1 FROM RDB$DATABASE")));
    QVERIFY2(q.lastError().databaseText().contains(QLatin1String("Token unknown")),
             qPrintable(q.lastError().text()));
    QVERIFY(!q.lastError().nativeErrorCode().isEmpty());
    QVERIFY(!q.exec(QStringLiteral("SELECT * FROM GIBT_ES_NICHT")));
    QVERIFY(hasCode(q.lastError(), "335544580")); // table unknown
}

void TestFbDriver::errorLockTimeoutBetweenConnections() {
    QSqlQuery setup(db());
    // UPDATE OR INSERT sets row 1 to 10 whether or not it exists, so the slot does not depend on
    // earlier data.
    QVERIFY(
        setup.exec(QStringLiteral("UPDATE OR INSERT INTO T_ART (NR, BESTAND) VALUES (1, 10) MATCHING (NR)")));
    // the lock manager counts in whole seconds: 2 s wait between 1 and 2 s
    QSqlDatabase other = open(m_target, kOther, QStringLiteral("LockTimeout=2"));
    QVERIFY(other.isOpen());

    // The main connection's explicit transaction updates row 1 and holds its lock until it rolls
    // back.
    QVERIFY(db().transaction());
    QSqlQuery a(db());
    QVERIFY(a.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 11 WHERE NR = 1")));

    QVERIFY(other.transaction());
    QSqlQuery b(other);
    QElapsedTimer timer;
    timer.start();
    // The second connection's update has to wait for that lock and then fail.
    QVERIFY(!b.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 12 WHERE NR = 1")));
    const qint64 waited = timer.elapsed();
    const QSqlError e = b.lastError();
    QVERIFY2(isLockConflict(e), qPrintable(e.nativeErrorCode() + QLatin1Char(' ') + e.databaseText()));
    QVERIFY2(waited >= 900 && waited < 10000, qPrintable(QString::number(waited))); // it waited, not forever
    // The waiting side rolls back first, then the holder, which leaves row 1 at 10.
    QVERIFY(other.rollback());
    QVERIFY(db().rollback());
    other.close();
}

void TestFbDriver::errorUpdateConflictBetweenConnections() {
    QSqlQuery setup(db());
    QVERIFY(
        setup.exec(QStringLiteral("UPDATE OR INSERT INTO T_ART (NR, BESTAND) VALUES (2, 10) MATCHING (NR)")));
    // Main updates row 2 inside a transaction and so holds its lock.
    QVERIFY(db().transaction());
    QSqlQuery a(db());
    QVERIFY(a.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 11 WHERE NR = 2")));

    // the other connection waits for the lock; when the first commits it sees the conflict
    QSqlError otherError;
    bool otherOk = true;
    const Target target = m_target;
    // The second connection is made inside the thread, because a QSqlDatabase connection may only
    // be used by the thread that created it; the inner block destroys every handle before
    // removeDatabase.
    std::thread t([&] {
        {
            // LockTimeout=10 lets the update wait long enough for the commit instead of timing out
            // first.
            QSqlDatabase other = open(target, QStringLiteral("fbt_thread"), QStringLiteral("LockTimeout=10"));
            other.transaction();
            QSqlQuery b(other);
            // otherOk and otherError are written here and read only after join.
            otherOk = b.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 12 WHERE NR = 2"));
            otherError = b.lastError();
            other.rollback();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fbt_thread"));
    });
    // The pause gives the thread time to reach its waiting update; the slot relies on the thread
    // waiting on the lock when main commits.
    QThread::msleep(700);
    QVERIFY(db().commit());
    t.join();
    // After the commit, the waiting update finds the row changed by a committed concurrent
    // transaction, and it must fail with an update conflict code.
    QVERIFY(!otherOk);
    QVERIFY2(hasCode(otherError, "335544451") || hasCode(otherError, "335544878"),
             qPrintable(otherError.nativeErrorCode() + QLatin1Char(' ') + otherError.databaseText()));
}

void TestFbDriver::errorLostConnection() {
    // A second attachment whose id, read through CURRENT_CONNECTION, lets the main connection end
    // it.
    QSqlDatabase victim = open(m_target, kOther);
    QVERIFY(victim.isOpen());
    QSqlQuery v(victim);
    QVERIFY(v.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) && v.next());
    const qlonglong attachment = v.value(0).toLongLong();

    QSqlQuery kill(db());
    // Deleting the attachment's row from MON$ATTACHMENTS ends that attachment in the engine.
    QVERIFY(kill.prepare(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :P1")));
    kill.bindValue(QStringLiteral(":P1"), attachment);
    QVERIFY2(kill.exec(), qPrintable(kill.lastError().text()));

    // The next statement on the ended attachment fails; any of four native codes is accepted.
    QVERIFY(!v.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 1 WHERE NR = -1")));
    const QSqlError e = v.lastError();
    QVERIFY2(hasCode(e, "335544856") || hasCode(e, "335544741") || hasCode(e, "335544726") ||
                 hasCode(e, "335544721"),
             qPrintable(e.nativeErrorCode() + QLatin1Char(' ') + e.databaseText()));
    // closing and opening again works
    victim.close();
    // The same QSqlDatabase handle opens a new attachment after close.
    QVERIFY(victim.open());
    QSqlQuery again(victim);
    QVERIFY(again.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && again.next());
    victim.close();
}

void TestFbDriver::transactionSettings_data() {
    QTest::addColumn<bool>("explicitTransaction");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("readOnly");
    QTest::addColumn<int>("lockTimeout");
    // MON$ISOLATION_MODE 2: read committed, record version
    QTest::newRow("select outside transaction") << false << false << 1 << 0;
    // readOnly 1 marks the shared read-only transaction, whose lock timeout is not compared;
    // writes, auto-committed or not, expect read-write with lock timeout 5.
    QTest::newRow("insert outside transaction (auto-commit)") << false << true << 0 << 5;
    QTest::newRow("select in transaction") << true << false << 0 << 5;
    QTest::newRow("insert in transaction") << true << true << 0 << 5;
}

void TestFbDriver::transactionSettings() {
    QFETCH(bool, explicitTransaction);
    QFETCH(bool, write);
    QFETCH(int, readOnly);
    QFETCH(int, lockTimeout);
    // Row 5000 may be left from the auto-commit row, so it is removed before each row, outside any
    // explicit transaction.
    QVERIFY(QSqlQuery(db()).exec(QStringLiteral("DELETE FROM T_MANY WHERE ID >= 5000")));
    if (explicitTransaction)
        QVERIFY(db().transaction());
    QSqlQuery q(db());
    const QString select =
        QStringLiteral("SELECT MON$ISOLATION_MODE, MON$READ_ONLY, MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                       "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION");
    int iso = -1, ro = -1, lt = -1;
    // A plain SELECT outside a transaction runs in the shared read-only transaction, so the write
    // rows read the settings inside an INSERT and fetch them back from TXT as "iso;ro;lt".
    if (write) {
        // the transaction writes its own settings into a row
        QVERIFY2(
            q.exec(QStringLiteral("INSERT INTO T_MANY (ID, TXT) SELECT 5000, MON$ISOLATION_MODE || ';' || "
                                  "MON$READ_ONLY || ';' || MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS WHERE "
                                  "MON$TRANSACTION_ID = CURRENT_TRANSACTION")),
            qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("SELECT TXT FROM T_MANY WHERE ID = 5000")) && q.next());
        const QStringList parts = q.value(0).toString().split(QLatin1Char(';'));
        QCOMPARE(parts.size(), 3);
        iso = parts[0].toInt();
        ro = parts[1].toInt();
        lt = parts[2].toInt();
    } else {
        QVERIFY2(q.exec(select) && q.next(), qPrintable(q.lastError().text()));
        iso = q.value(0).toInt();
        ro = q.value(1).toInt();
        lt = q.value(2).toInt();
    }
    // The rollback comes before the comparisons and removes row 5000 in the explicit rows; in the
    // auto-commit row the row stays, which the visibility check below relies on.
    if (explicitTransaction)
        QVERIFY(db().rollback());
    QCOMPARE(iso, 2);
    QCOMPARE(ro, readOnly);
    // The lock timeout is compared only for read-write transactions.
    if (!readOnly)
        QCOMPARE(lt, lockTimeout);
    // an auto-committed insert is visible to another connection at once
    if (write && !explicitTransaction) {
        QSqlDatabase other = open(m_target, kOther);
        QSqlQuery o(other);
        QVERIFY(o.exec(QStringLiteral("SELECT COUNT(*) FROM T_MANY WHERE ID = 5000")) && o.next());
        QCOMPARE(o.value(0).toInt(), 1);
        other.close();
    }
}

void TestFbDriver::selectsShareOneReadTransaction() {
    // outside an explicit transaction all SELECTs use the connection's one read-only transaction,
    // also while another cursor is open; each write gets a transaction of its own
    QSqlQuery open(db());
    // A cursor stays open through all reads below, so the shared read transaction must be reused
    // while a cursor is live.
    QVERIFY(open.exec(QStringLiteral("SELECT ID FROM T_MANY")) && open.next());
    auto current = [&](const QString& sql) {
        QSqlQuery q(db());
        // Returns the first column as a number, or -1 on failure.
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    };
    const QString select = QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
    const qlonglong first = current(select);
    QVERIFY(first > 0);
    QCOMPARE(current(select), first);
    QSqlQuery w(db());
    // Stores the writing transaction's id as text in row 6000, which is read back below as a
    // number.
    QVERIFY(w.exec(QStringLiteral("UPDATE OR INSERT INTO T_MANY (ID, TXT) VALUES (6000, CURRENT_TRANSACTION) "
                                  "MATCHING (ID)")));
    const qlonglong writer = current(QStringLiteral("SELECT TXT FROM T_MANY WHERE ID = 6000"));
    // Transaction ids rise, so the writer started after the read transaction and the explicit one
    // started after both, while plain SELECTs keep the first id.
    QVERIFY(writer > first);
    QCOMPARE(current(select), first);
    QVERIFY(db().transaction());
    const qlonglong inTransaction = current(select);
    QVERIFY(db().rollback());
    QVERIFY(inTransaction > writer);
}

void TestFbDriver::rollbackLeavesNothing() {
    const int before = count(QStringLiteral("T_JOURNAL"));
    QVERIFY(db().transaction());
    // transaction() returns false while one is already open, rather than nesting.
    QVERIFY(!db().transaction()); // no nesting
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T_JOURNAL (ID, NR, MENGE) VALUES (:P1, 1, :P2)")));
    for (int i = 0; i < 3; ++i) {
        q.bindValue(QStringLiteral(":P1"), 9000 + i);
        q.bindValue(QStringLiteral(":P2"), 1.5);
        QVERIFY(q.exec());
    }
    // count runs on the same connection, so it sees the three uncommitted rows.
    QCOMPARE(count(QStringLiteral("T_JOURNAL")), before + 3); // seen inside the transaction
    QVERIFY(db().rollback());
    QCOMPARE(count(QStringLiteral("T_JOURNAL")), before);
    // With no transaction open, rollback and commit both return false.
    QVERIFY(!db().rollback());
    QVERIFY(!db().commit());

    QVERIFY(db().transaction());
    // The statement prepared for the rolled-back transaction is reused in a new one; 9000 to 9002
    // were rolled back, so only 9100 stays, one row more than before.
    q.bindValue(QStringLiteral(":P1"), 9100);
    q.bindValue(QStringLiteral(":P2"), 2.0);
    QVERIFY(q.exec());
    QVERIFY(db().commit());
    QCOMPARE(count(QStringLiteral("T_JOURNAL")), before + 1);
}

void TestFbDriver::preparedUpdateFollowsTransaction() {
    QSqlQuery setup(db());
    QVERIFY(
        setup.exec(QStringLiteral("UPDATE OR INSERT INTO T_ART (NR, BESTAND) VALUES (3, 10) MATCHING (NR)")));
    QSqlQuery upd(db());
    // The statement is prepared while no transaction is open, yet an exec after transaction() must
    // run inside it, as the rollback below shows.
    QVERIFY(
        upd.prepare(QStringLiteral("UPDATE T_ART SET BESTAND = :P1 WHERE NR = :P2"))); // before transaction()
    QVERIFY(db().transaction());
    upd.bindValue(QStringLiteral(":P1"), 99.0);
    upd.bindValue(QStringLiteral(":P2"), 3);
    QVERIFY(upd.exec());
    QCOMPARE(upd.numRowsAffected(), 1);
    QVERIFY(db().rollback());
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT BESTAND FROM T_ART WHERE NR = 3")) && q.next());
    QCOMPARE(q.value(0).toDouble(), 10.0);
    // and executed outside the transaction it commits at once
    QVERIFY(upd.exec());
    QSqlDatabase other = open(m_target, kOther);
    QSqlQuery o(other);
    QVERIFY(o.exec(QStringLiteral("SELECT BESTAND FROM T_ART WHERE NR = 3")) && o.next());
    QCOMPARE(o.value(0).toDouble(), 99.0);
    other.close();
}

void TestFbDriver::preparedSelectSeesCommittedData() {
    QSqlQuery setup(db());
    QVERIFY(
        setup.exec(QStringLiteral("UPDATE OR INSERT INTO T_ART (NR, BESTAND) VALUES (4, 1) MATCHING (NR)")));
    QSqlQuery sel(db());
    QVERIFY(sel.prepare(QStringLiteral("SELECT BESTAND FROM T_ART WHERE NR = :P1")));
    sel.bindValue(QStringLiteral(":P1"), 4);
    QVERIFY(sel.exec() && sel.next());
    QCOMPARE(sel.value(0).toDouble(), 1.0);

    QSqlDatabase other = open(m_target, kOther);
    // The other connection's update commits at once, and the next exec of the same prepared SELECT
    // must see 2, so reads do not stay on an older snapshot.
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("UPDATE T_ART SET BESTAND = 2 WHERE NR = 4")));
    QVERIFY(sel.exec() && sel.next());
    QCOMPARE(sel.value(0).toDouble(), 2.0);
    other.close();
}

void TestFbDriver::cursorSurvivesCommit() {
    QVERIFY(db().transaction());
    QSqlQuery q(db());
    // Rows with an ID below 1000 are IDs 1 to 490.
    QVERIFY(q.exec(QStringLiteral("SELECT ID FROM T_MANY WHERE ID < 1000 ORDER BY ID")));
    for (int i = 0; i < 10; ++i)
        QVERIFY(q.next());
    // The commit ends the transaction the cursor was opened in; the remaining 480 rows must still
    // come, with no error.
    QVERIFY(db().commit());
    int n = 10;
    while (q.next())
        ++n;
    QCOMPARE(n, 490);
    QVERIFY(!q.lastError().isValid());
}

void TestFbDriver::selectWithLock() {
    QSqlQuery setup(db());
    QVERIFY(
        setup.exec(QStringLiteral("UPDATE OR INSERT INTO T_ART (NR, BESTAND) VALUES (5, 7) MATCHING (NR)")));
    // outside a transaction it runs and commits at once
    QSqlQuery q(db());
    // Outside a transaction, the WITH LOCK select still runs and returns 7.
    QVERIFY(q.prepare(QStringLiteral("SELECT BESTAND FROM T_ART WHERE NR = :P1 WITH LOCK")));
    q.bindValue(QStringLiteral(":P1"), 5);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 7.0);

    // inside a transaction it holds the row
    QVERIFY(db().transaction());
    // Run again inside the transaction, the select keeps the row locked until commit.
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QSqlDatabase other = open(m_target, kOther, QStringLiteral("LockTimeout=1"));
    QSqlQuery o(other);
    // The other connection waits up to one second and then fails with a lock conflict.
    QVERIFY(!o.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 8 WHERE NR = 5")));
    QVERIFY2(isLockConflict(o.lastError()), qPrintable(o.lastError().nativeErrorCode()));
    QSqlQuery upd(db());
    // The holder can still update its own locked row, and after the commit the other connection
    // sees 6.
    QVERIFY(upd.exec(QStringLiteral("UPDATE T_ART SET BESTAND = 6 WHERE NR = 5")));
    QVERIFY(db().commit());
    QVERIFY(o.exec(QStringLiteral("SELECT BESTAND FROM T_ART WHERE NR = 5")) && o.next());
    QCOMPARE(o.value(0).toDouble(), 6.0);
    other.close();
}

void TestFbDriver::closeWithLiveQueries() {
    QSqlDatabase conn = open(m_target, kOther);
    // The queries live on the heap so they can outlive close() and be deleted only afterwards, one
    // holding an open cursor and the other a prepared statement inside an open transaction.
    auto* q = new QSqlQuery(conn);
    QVERIFY(q->exec(QStringLiteral("SELECT ID FROM T_MANY")));
    QVERIFY(q->next());
    auto* p = new QSqlQuery(conn);
    QVERIFY(p->prepare(QStringLiteral("UPDATE T_ART SET BESTAND = 1 WHERE NR = :P1")));
    QVERIFY(conn.transaction());
    conn.close();
    // After close, the cursor yields no row and the prepared statement fails to run.
    QVERIFY(!q->next());
    p->bindValue(QStringLiteral(":P1"), 1);
    QVERIFY(!p->exec());
    delete q;
    delete p;
    // Deleting the queries after close must still leave the connection able to reopen and query
    // again.
    QVERIFY(conn.open());
    QSqlQuery again(conn);
    QVERIFY(again.exec(QStringLiteral("SELECT COUNT(*) FROM T_MANY")) && again.next());
    conn.close();
}

QTEST_GUILESS_MAIN(TestFbDriver)
#include "tst_fbdriver.moc"
