// Suppliers and the article supplier pool on a real database: the number proposal and the
// counter, the save checks in their order, deleting a supplier, the pool (assign, change,
// delete, make current) and the fixed lists of the supplier list's sort and filter columns.
#include "previewcatcher.h"
#include "purchasing/supplierpool.h"
#include "purchasing/suppliers.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::purchasing;
using app::Answer;

namespace {

// Returns the raw catalogue text for a key, with no displayText step, because Refused::text() and
// the asker's records are compared with it directly.
QString text(std::string_view key) {
    return settings::MessageCatalogue::builtIn().text(key);
}
// Returns the same kind of text for a numbered message, the form used for the questions and notes
// the asker records.
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}

// Builds a supplier with only its number and NAME1; the number stays text, so the save checks can
// be given an empty or non-numeric value.
Supplier supplier(const QString& nummer, const QString& name1) {
    Supplier s;
    s.nummer = nummer;
    s.set(QStringLiteral("NAME1"), name1);
    return s;
}

} // namespace

class TestSuppliers : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // The session is opened from m_inst, and lager() reaches the database through it.
    std::unique_ptr<app::Session> m_session;

    const db::Connection& lager() { return m_session->lager(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return test::scalar(lager(), sql, params);
    }
    QVariant counter() { return value(QStringLiteral("SELECT LIEFERANTENNUMMER FROM ALSYSTEM")); }
    void setCounter(const QVariant& v) {
        test::sql(lager(), QStringLiteral("UPDATE ALSYSTEM SET LIEFERANTENNUMMER = :P1"), {v});
    }
    QVariant articleColumn(const QString& nr, const QString& column) {
        // The column name is spliced into the SQL and only the article number is bound, so callers
        // pass fixed column names.
        return value(QStringLiteral("SELECT %1 FROM Stammdaten WHERE ARTIKELNUMMER = :P1").arg(column), {nr});
    }
    int poolRows(const QString& nr) {
        return value(QStringLiteral("SELECT COUNT(*) FROM ZugLiefer WHERE ARTIKELNUMMER = :P1"), {nr})
            .toInt();
    }
    // Builds the pool key from the article, the supplier number and that supplier's NAME1 as read
    // now; the supplier must exist, since the optional result is dereferenced without a check.
    PoolKey key(const QString& nr, int number) {
        return {nr, number, readSupplier(lager(), number)->text(QStringLiteral("NAME1"))};
    }

private Q_SLOTS:
    // Suppliers 1 "Alpha" and 2 "Beta" (Beta with an address); articles A1, A2, A3.
    void init() {
        // init runs before each test function; the old session is dropped before the installation
        // that opened it is replaced, so every test starts on fresh tables and counter.
        m_session.reset();
        m_inst = std::make_unique<test::TestInstallation>(false);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        Supplier a = supplier(QStringLiteral("1"), QStringLiteral("Alpha"));
        insertSupplier(lager(), a);
        Supplier b = supplier(QStringLiteral("2"), QStringLiteral("Beta"));
        b.set(QStringLiteral("NAME2"), QStringLiteral("Beta GmbH"));
        b.set(QStringLiteral("STRASSE"), QStringLiteral("Hauptstr. 1"));
        b.set(QStringLiteral("PLZ"), QStringLiteral("12345"));
        b.set(QStringLiteral("ORT"), QStringLiteral("Musterstadt"));
        b.set(QStringLiteral("LAND"), QStringLiteral("D"));
        insertSupplier(lager(), b);
        // Articles A1 to A3 get their number as their first designation, and nothing else.
        for (const char* nr : {"A1", "A2", "A3"})
            test::sql(lager(),
                      QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1) VALUES "
                                     "(:P1, :P1)"),
                      {QString::fromLatin1(nr)});
    }
    void cleanup() {
        // The session is released before the installation, the same order as in init.
        m_session.reset();
        m_inst.reset();
    }

    // The proposal is the counter + 1, read fresh; "0" for an empty counter. Saving the proposed
    // number advances the counter, a number typed above or below leaves it; an empty counter is
    // set to 0 by any save, so the next proposal is 1.
    void numberProposalAndCounter() {
        // With the counter at 2 the proposal is 3; saving 3 moves the counter to 3, while 10 above
        // it and 0 below it leave it at 3, so the next proposal is 4.
        setCounter(2);
        QCOMPARE(proposeSupplierNumber(lager()), QStringLiteral("3"));
        insertSupplier(lager(), supplier(QStringLiteral("3"), QStringLiteral("Gamma")));
        QCOMPARE(counter().toInt(), 3);
        insertSupplier(lager(), supplier(QStringLiteral("10"), QStringLiteral("Delta")));
        insertSupplier(lager(), supplier(QStringLiteral("0"), QStringLiteral("Epsilon")));
        QCOMPARE(counter().toInt(), 3);
        QCOMPARE(proposeSupplierNumber(lager()), QStringLiteral("4"));

        // A null counter gives the proposal "0"; saving number 20 then stores 0 rather than null,
        // so the proposal after that is 1.
        setCounter(QVariant(QMetaType(QMetaType::Double)));
        QCOMPARE(proposeSupplierNumber(lager()), QStringLiteral("0"));
        insertSupplier(lager(), supplier(QStringLiteral("20"), QStringLiteral("Zeta")));
        QCOMPARE(counter().toInt(), 0);
        QVERIFY(!counter().isNull());
        QCOMPARE(proposeSupplierNumber(lager()), QStringLiteral("1"));
    }

    // The checks in their order, with their message and field; the counter step runs before the
    // duplicate checks, so a refused duplicate name leaves the counter advanced.
    void saveChecks_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Each row starts from a counter of 41, so 42 is the proposal. Only the last row takes it,
        // which moves the counter to 42 before the duplicate-name check refuses; "2" in the row
        // above is not the proposal, so the counter stays at 41 there.
        QTest::addColumn<int>("counterAfter"); // the counter starts at 41
        QTest::newRow("no number") << ""
                                   << "" << text(msgkey::LieferantNummerFehlt) << "LIEFERANTENNUMMER" << 41;
        QTest::newRow("no name") << "42"
                                 << "" << text(msgkey::LieferantNameFehlt) << "NAME1" << 41;
        QTest::newRow("number no integer")
            << "4x"
            << "Neu" << text(msgkey::LieferantNummerKeineZahl).arg("4x") << "LIEFERANTENNUMMER" << 41;
        // 31 characters exceed the limit of 30; the message is filled with the rejected text first
        // and the limit second.
        QTest::newRow("name too long")
            << "42" << QString(31, 'N') << text(msgkey::TextZuLang).arg(QString(31, 'N')).arg(30) << "NAME1"
            << 41;
        QTest::newRow("number exists")
            << "2"
            << "Neu" << text(msgkey::LieferantNummerVorhanden) << "LIEFERANTENNUMMER" << 41;
        QTest::newRow("name exists, proposal taken")
            << "42"
            << "Alpha" << text(msgkey::LieferantNameVorhanden) << "NAME1" << 42;
    }
    void saveChecks() {
        QFETCH(QString, nummer);
        QFETCH(QString, name1);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, counterAfter);
        // Sets the counter to 41 for each data row before the save is tried.
        setCounter(41);
        try {
            // The save must throw Refused; if it returns, QFAIL ends the row as a failure.
            insertSupplier(lager(), supplier(nummer, name1));
            QFAIL("saved");
        } catch (const Refused& r) {
            QCOMPARE(r.text(), message);
            QCOMPARE(r.field(), field);
        }
        // Two rows, Alpha and Beta from init, show that the refused save wrote no supplier.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Lieferanten")).toInt(), 2);
        QCOMPARE(counter().toInt(), counterAfter);
    }

    // A saved supplier's texts change; its NAME1 does not (the number identifies it).
    void update() {
        std::optional<Supplier> s = readSupplier(lager(), 2);
        QVERIFY(s);
        s->set(QStringLiteral("ORT"), QStringLiteral("Neustadt"));
        // The update keeps the columns that were not changed, which STRASSE shows below.
        updateSupplier(lager(), *s);
        QCOMPARE(readSupplier(lager(), 2)->text(QStringLiteral("ORT")), QStringLiteral("Neustadt"));
        QCOMPARE(readSupplier(lager(), 2)->text(QStringLiteral("STRASSE")), QStringLiteral("Hauptstr. 1"));

        // Changing NAME1 of a saved supplier is refused, and the stored name stays Beta.
        s->set(QStringLiteral("NAME1"), QStringLiteral("Gamma"));
        try {
            updateSupplier(lager(), *s);
            QFAIL("renamed");
        } catch (const Refused& r) {
            QCOMPARE(r.text(), text(msgkey::LieferantNameFest));
        }
        QCOMPARE(readSupplier(lager(), 2)->text(QStringLiteral("NAME1")), QStringLiteral("Beta"));
    }

    // Deleting asks 253 and deletes the supplier row only: its pool rows stay (and drop out of
    // the pool view), the article keeps its supplier columns.
    void deleteSupplierRow() {
        // The answers are used in order: Yes to assign, Yes to make Beta current, No to the first
        // delete (which returns false), and Yes to the second.
        test::ScriptedAsker yes({Answer::Yes, Answer::Yes, Answer::No, Answer::Yes});
        QCOMPARE(assignToPool(lager(), yes, QStringLiteral("A1"), 2, QStringLiteral("Beta")),
                 PoolOutcome::Done);
        QCOMPARE(makeCurrentSupplier(*m_session, yes, key(QStringLiteral("A1"), 2)), PoolOutcome::Done);
        QVERIFY(!deleteSupplier(lager(), yes, 2));
        QVERIFY(deleteSupplier(lager(), yes, 2));
        QCOMPARE(yes.asked.last(), text(msg::LieferantLoeschen));
        QVERIFY(!readSupplier(lager(), 2));
        // The pool row of the deleted supplier is still in ZugLiefer, but readPool no longer
        // returns it.
        QCOMPARE(poolRows(QStringLiteral("A1")), 1);
        QVERIFY(readPool(lager(), QStringLiteral("A1")).isEmpty());
        QCOMPARE(articleColumn(QStringLiteral("A1"), QStringLiteral("LIEFERANT_NAME1")).toString(),
                 QStringLiteral("Beta"));
    }

    // Assigning twice informs with the pool's message; No and a missing article write nothing.
    void assign() {
        // The scripted No answers only the first question; each later question gets the default
        // Yes.
        test::ScriptedAsker asker({Answer::No}, Answer::Yes);
        // Refusing the assignment question gives Cancelled, and that question is the pool-add
        // message.
        QCOMPARE(assignToPool(lager(), asker, QStringLiteral("A1"), 1, QStringLiteral("Alpha")),
                 PoolOutcome::Cancelled);
        QCOMPARE(asker.asked.first(), text(msgkey::LieferantPoolHinzufuegen));
        QCOMPARE(assignToPool(lager(), asker, QStringLiteral("A1"), 1, QStringLiteral("Alpha")),
                 PoolOutcome::Done);
        // The third assignment finds the row already there, informs exactly once with the pool
        // message, and asks nothing.
        QCOMPARE(assignToPool(lager(), asker, QStringLiteral("A1"), 1, QStringLiteral("Alpha")),
                 PoolOutcome::AlreadyThere);
        QCOMPARE(asker.informed, QStringList{text(msgkey::LieferantPoolVorhanden)});
        // An empty article number gives Failed, and A1 still has only its one row.
        QCOMPARE(assignToPool(lager(), asker, QString(), 1, QStringLiteral("Alpha")), PoolOutcome::Failed);
        QCOMPARE(poolRows(QStringLiteral("A1")), 1);
        const PoolRow r = readPool(lager(), QStringLiteral("A1")).value(0);
        // A plain assignment leaves the price empty and the minimum quantity null.
        QVERIFY(r.preis.isEmpty());
        QVERIFY(r.mindestbestellmenge.isNull());
    }

    // "&Ändern" by column: the price stored as text "#########0.00" with the decimal comma, the
    // delivery time rounded, the minimum quantity as a number; an empty input changes nothing, an
    // unreadable number is refused with 79, a column off the list is refused.
    void change_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        // "12,5" becomes "12,50"; "1234.5" is read with the dot as the decimal point; "1.234,567"
        // loses its thousands dot and is rounded to "1234,57".
        QTest::newRow("price comma") << "PREIS"
                                     << "12,5" << QVariant("12,50");
        QTest::newRow("price dot") << "PREIS"
                                   << "1234.5" << QVariant("1234,50");
        QTest::newRow("price thousands") << "PREIS"
                                         << "1.234,567" << QVariant("1234,57");
        // 4,6 days are rounded to 5.
        QTest::newRow("days rounded") << "LIEFERZEITTAGE"
                                      << "4,6" << QVariant(5);
        QTest::newRow("minimum") << "MINDESTBESTELLMENGE"
                                 << "2,5" << QVariant(2.5);
        QTest::newRow("supplier's number") << "LIEFERANTENARTIKELNUMMER"
                                           << "X-1" << QVariant("X-1");
        // "viel" is not a number, and NAME1 is not a pool column; both rows expect Refused.
        QTest::newRow("no number") << "MINDESTBESTELLMENGE"
                                   << "viel" << QVariant();
        QTest::newRow("other column") << "NAME1"
                                      << "X" << QVariant();
    }
    void change() {
        QFETCH(QString, column);
        QFETCH(QString, input);
        QFETCH(QVariant, stored);
        // The asker has no script, so every question gets Yes.
        test::ScriptedAsker yes({}, Answer::Yes);
        assignToPool(lager(), yes, QStringLiteral("A1"), 1, QStringLiteral("Alpha"));
        const PoolKey k = key(QStringLiteral("A1"), 1);
        // An empty input returns Cancelled before the column is even looked at, in every data row.
        QCOMPARE(changePoolEntry(lager(), k, QStringLiteral("PREIS"), QString()), PoolOutcome::Cancelled);
        if (!stored.isValid()) {
            QVERIFY_THROWS_EXCEPTION(Refused, changePoolEntry(lager(), k, column, input));
            return;
        }
        QCOMPARE(changePoolEntry(lager(), k, column, input), PoolOutcome::Done);
        const QVariant v =
            value(QStringLiteral("SELECT %1 FROM ZugLiefer WHERE ARTIKELNUMMER = 'A1'").arg(column));
        // Text columns are compared as strings, the others as doubles, so 5 and 2.5 match whatever
        // numeric type the database returns.
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(v.toString(), stored.toString());
        else
            QCOMPARE(v.toDouble(), stored.toDouble());
        // a row that is gone: nothing written, Failed
        const PoolKey gone{QStringLiteral("A2"), 1, QStringLiteral("Alpha")};
        QCOMPARE(changePoolEntry(lager(), gone, column, input), PoolOutcome::Failed);
    }

    // Making current writes name, address, number and purchase data; an empty price clears EK_EURO
    // and EK_2W, an empty minimum quantity writes 0; price 12,50 with the factor 1.95583 gives
    // EK_2W 24.45; RABATT_AUFSCHLAG stays. An empty pool only informs (74).
    void makeCurrent() {
        test::ScriptedAsker yes({}, Answer::Yes);
        // The session is reopened after the factor is written because settings are read when a
        // session starts; 12,50 × 1.95583 = 24.447875, which is expected as 24.45.
        test::sql(lager(), QStringLiteral("UPDATE ALSYSTEM SET EURO_UMRECHNUNGSFAKTOR = 1.95583"));
        m_session = m_inst->openSession(); // settings are read at start
        // Sets the article columns to 9, 7 and 3 first, so the test can show which ones making a
        // supplier current overwrites, clears or leaves.
        test::sql(lager(),
                  QStringLiteral("UPDATE Stammdaten SET EK_EURO = 9, EK_2W = 9, MINDESTBESTELLMENGE = 7, "
                                 "RABATT_AUFSCHLAG = 3 WHERE ARTIKELNUMMER IN ('A1', 'A2')"));
        assignToPool(lager(), yes, QStringLiteral("A1"), 2, QStringLiteral("Beta"));
        changePoolEntry(lager(), key(QStringLiteral("A1"), 2), QStringLiteral("PREIS"),
                        QStringLiteral("12,50"));
        changePoolEntry(lager(), key(QStringLiteral("A1"), 2), QStringLiteral("LIEFERZEITTAGE"),
                        QStringLiteral("5"));
        changePoolEntry(lager(), key(QStringLiteral("A1"), 2), QStringLiteral("LIEFERANTENARTIKELNUMMER"),
                        QStringLiteral("B-77"));
        QCOMPARE(makeCurrentSupplier(*m_session, yes, key(QStringLiteral("A1"), 2)), PoolOutcome::Done);
        QCOMPARE(yes.asked.last(), text(msg::AlsAktuellenLieferantenZuordnen));
        const QString a1 = QStringLiteral("A1");
        QCOMPARE(articleColumn(a1, "LIEFERANT_NAME1").toString(), QStringLiteral("Beta"));
        QCOMPARE(articleColumn(a1, "LIEFERANT_NAME2").toString(), QStringLiteral("Beta GmbH"));
        QCOMPARE(articleColumn(a1, "LIEFERANT_ORT").toString(), QStringLiteral("Musterstadt"));
        QCOMPARE(articleColumn(a1, "LIEFERANT_NR").toInt(), 2);
        QCOMPARE(articleColumn(a1, "ARTIKELNR_LIEFERANT").toString(), QStringLiteral("B-77"));
        QCOMPARE(articleColumn(a1, "EK_EURO").toDouble(), 12.5);
        QCOMPARE(articleColumn(a1, "EK_2W").toDouble(), 24.45);
        QCOMPARE(articleColumn(a1, "LIEFERZEIT").toInt(), 5);
        // The pool row has no minimum quantity, so the 7 set before is replaced by 0.
        QCOMPARE(articleColumn(a1, "MINDESTBESTELLMENGE").toDouble(), 0.0);
        QCOMPARE(articleColumn(a1, "RABATT_AUFSCHLAG").toInt(), 3);
        // Making a supplier current also stamps the article's change date with today.
        QCOMPARE(articleColumn(a1, "ARTIKEL_GEAENDERT").toDate(), QDate::currentDate());

        const QString a2 = QStringLiteral("A2");
        // A2's pool row has no price and no delivery time, so EK_EURO, EK_2W and LIEFERZEIT, which
        // were 9, become null.
        assignToPool(lager(), yes, a2, 1, QStringLiteral("Alpha"));
        QCOMPARE(makeCurrentSupplier(*m_session, yes, key(a2, 1)), PoolOutcome::Done);
        QVERIFY(articleColumn(a2, "EK_EURO").isNull());
        QVERIFY(articleColumn(a2, "EK_2W").isNull());
        QVERIFY(articleColumn(a2, "LIEFERZEIT").isNull());
        QCOMPARE(articleColumn(a2, "MINDESTBESTELLMENGE").toDouble(), 0.0);

        yes.informed.clear();
        // A3 has no pool rows; a key with number 0 and no name gives Empty and only informs.
        QCOMPARE(makeCurrentSupplier(*m_session, yes, {QStringLiteral("A3"), 0, {}}), PoolOutcome::Empty);
        QCOMPARE(yes.informed, QStringList{text(msg::LieferantenpoolLeer)});
    }

    // Deleting the current supplier's pool row asks 77 and clears the article's three names in
    // the same transaction (address and number stay); another row asks 78 and leaves the names.
    // When the row is already gone the delete fails, is reported, and the names stay.
    void deletePoolRow() {
        test::ScriptedAsker yes({}, Answer::Yes);
        const QString a1 = QStringLiteral("A1");
        assignToPool(lager(), yes, a1, 1, QStringLiteral("Alpha"));
        assignToPool(lager(), yes, a1, 2, QStringLiteral("Beta"));
        // Beta is made current for A1, while Alpha stays in the pool as a second row.
        makeCurrentSupplier(*m_session, yes, key(a1, 2));

        // Deleting Alpha's row, which is not the current supplier, asks the plain pool question
        // and leaves Beta's names on the article.
        QCOMPARE(deletePoolEntry(*m_session, yes, key(a1, 1)), PoolOutcome::Done);
        QCOMPARE(yes.asked.last(), text(msg::LieferantAusPoolLoeschen));
        QCOMPARE(articleColumn(a1, "LIEFERANT_NAME1").toString(), QStringLiteral("Beta"));

        const PoolKey current = key(a1, 2);
        // Replaces the pool with Alpha's row only, so the key for Beta points at a row that is no
        // longer there.
        test::sql(lager(), QStringLiteral("DELETE FROM ZugLiefer WHERE ARTIKELNUMMER = 'A1'"));
        test::sql(lager(),
                  QStringLiteral("INSERT INTO ZugLiefer (ARTIKELNUMMER, LIEFERANTENNUMMER, NAME1) VALUES "
                                 "('A1', 1, 'Alpha')"));
        // the view still shows Beta's row, another workstation removed it
        QCOMPARE(deletePoolEntry(*m_session, yes, current), PoolOutcome::Failed);
        QCOMPARE(yes.asked.last(), text(msg::AktuellenLieferantAusPoolLoeschen));
        QCOMPARE(yes.errors.last(), text(msgkey::LieferantPoolNichtGeloescht));
        QCOMPARE(articleColumn(a1, "LIEFERANT_NAME1").toString(), QStringLiteral("Beta"));

        test::sql(lager(),
                  QStringLiteral("INSERT INTO ZugLiefer (ARTIKELNUMMER, LIEFERANTENNUMMER, NAME1) VALUES "
                                 "('A1', 2, 'Beta')"));
        // With Beta's row back, the delete succeeds and clears the names, while ORT and the
        // supplier number stay and Alpha's row remains.
        QCOMPARE(deletePoolEntry(*m_session, yes, current), PoolOutcome::Done);
        QVERIFY(articleColumn(a1, "LIEFERANT_NAME1").isNull());
        QVERIFY(articleColumn(a1, "LIEFERANT_NAME2").isNull());
        QCOMPARE(articleColumn(a1, "LIEFERANT_ORT").toString(), QStringLiteral("Musterstadt"));
        QCOMPARE(articleColumn(a1, "LIEFERANT_NR").toInt(), 2);
        QCOMPARE(poolRows(a1), 1);

        yes.informed.clear();
        // A3 has no pool, so the delete only informs with its own empty-pool message.
        QCOMPARE(deletePoolEntry(*m_session, yes, {QStringLiteral("A3"), 0, {}}), PoolOutcome::Empty);
        QCOMPARE(yes.informed, QStringList{text(msg::LieferantenpoolLeerKeinLoeschen)});
    }

    // The four reports of the supplier window print the current supplier (Beta, with its article
    // A1 and one delivery), all suppliers of the list, or the deliveries.
    void printing_data() {
        // The choice selects one of the four reports, 0 to 3, and the expected text must appear on
        // the printed pages.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("expected"); // a text on the pages
        QTest::newRow("current with articles") << 0 << "A1";
        QTest::newRow("all with articles") << 1 << "Alpha";
        QTest::newRow("overview") << 2 << "Alpha";
        QTest::newRow("deliveries") << 3 << "A1";
    }
    void printing() {
        QFETCH(int, choice);
        QFETCH(QString, expected);
        // Makes Beta the supplier of A1 and records one delivery of 4 from supplier 2, so the
        // reports for the current supplier and for deliveries have rows to print.
        test::sql(lager(), QStringLiteral(
                               "UPDATE Stammdaten SET LIEFERANT_NAME1 = 'Beta' WHERE ARTIKELNUMMER = 'A1'"));
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Eingang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, "
                                 "LIEFERANTENNUMMER, LIEFERANTENNAME1) VALUES ('A1', :P1, '10:00:00', 4, 2, "
                                 "'Beta')"),
                  {QDateTime(QDate(2026, 3, 1), QTime(0, 0))});
        // The report data holds the list statement for the "all" reports, Beta's number and name
        // for the current supplier, and a deliveries statement.
        SupplierReportData data;
        data.list = supplierListStatement();
        data.number = 2;
        data.name1 = QStringLiteral("Beta");
        data.deliveries = deliveriesStatement(2, data.name1, {}, 1);
        // The catcher collects the page count, the printed texts and any messages in place of a
        // real preview.
        test::PreviewCatcher frontend;
        const reports::Outcome o =
            printSupplierReport(*m_session, frontend, choice, data, reports::Target::Preview);
        // A failure shows the outcome message together with the messages the frontend collected.
        QVERIFY2(o.ok(), qPrintable(o.message + frontend.messages.join(QLatin1Char('\n'))));
        QVERIFY(frontend.pages > 0);
        QVERIFY2(frontend.texts.join(QLatin1Char(' ')).contains(expected),
                 qPrintable(frontend.texts.join(' ')));
    }

    // Sort and filter columns come from fixed lists; sorting by number orders by its text.
    void sortAndFilterColumns() {
        // The statement builders take the database dialect of the lager connection.
        const db::Dialect d = lager().dialect();
        // A column that is not on the sort list is refused, and so is a name followed by a further
        // statement.
        for (const QString& bad :
             {QStringLiteral("TELEFON1"), QStringLiteral("NAME1; DROP TABLE Lieferanten")})
            QVERIFY_THROWS_EXCEPTION(Refused, sortedSupplierStatement(d, bad));
        // FREIFELD5 is not on the filter list, and "zwei" is not a number for LIEFERANTENNUMMER;
        // both are refused before any query runs.
        QVERIFY_THROWS_EXCEPTION(
            Refused, supplierFilterStatement(d, SearchMode::FilterExakt, QStringLiteral("FREIFELD5"),
                                             QStringLiteral("x"), QStringLiteral("NAME1")));
        QVERIFY_THROWS_EXCEPTION(
            Refused, supplierFilterStatement(d, SearchMode::FilterExakt, QStringLiteral("LIEFERANTENNUMMER"),
                                             QStringLiteral("zwei"), QStringLiteral("NAME1")));

        // Supplier 10 is added to 1 and 2; the lowercase column name is accepted, and the rows are
        // expected in the order 1, 2, 10.
        insertSupplier(lager(), supplier(QStringLiteral("10"), QStringLiteral("Kappa")));
        ResultModel list;
        list.load(lager(), sortedSupplierStatement(d, QStringLiteral("lieferantennummer")));
        QCOMPARE(list.value(0, QStringLiteral("LIEFERANTENNUMMER")).toInt(), 1);
        QCOMPARE(list.value(1, QStringLiteral("LIEFERANTENNUMMER")).toInt(), 2);
        QCOMPARE(list.value(2, QStringLiteral("LIEFERANTENNUMMER")).toInt(), 10);

        // Of Alpha, Beta and Kappa, only Kappa contains "pp".
        list.load(lager(), supplierFilterStatement(d, SearchMode::FilterTeilstring, QStringLiteral("NAME1"),
                                                   QStringLiteral("pp"), QStringLiteral("NAME1")));
        QCOMPARE(list.rowCount(), 1);
        // An exact filter on the number "2" gives Beta.
        list.load(lager(),
                  supplierFilterStatement(d, SearchMode::FilterExakt, QStringLiteral("LIEFERANTENNUMMER"),
                                          QStringLiteral("2"), QStringLiteral("NAME1")));
        QCOMPARE(list.value(0, QStringLiteral("NAME1")).toString(), QStringLiteral("Beta"));
    }
};

QTEST_GUILESS_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
