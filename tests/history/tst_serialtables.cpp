// The serial and batch number window's data: views, filters, search and editing.
#include "articles/gridsearch.h"
#include "db/query.h"
#include "histfixture.h"
#include "serials/serialtables.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::serials;
using test::day;
using test::sql;

namespace {

// Two article numbers. kA is the current article passed to every open, so CurrentArticle views
// keep only its rows.
const QString kA = QStringLiteral("A-1");
const QString kB = QStringLiteral("B-1");

// Adds one in-stock row to Seriennummern. The storage location is always 'R1', and the remark goes
// into E_BEMERKUNG1, which the remark filter and the grid search look at.
void addNumber(const db::Connection& c, const QString& art, const QString& nr, const QDate& d,
               const QString& t, double menge, int lager, const QString& bem) {
    sql(c,
        QStringLiteral(
            "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, EINGANGSDATUM, E_UHRZEIT, "
            "MENGE, LAGER, LAGERORT, E_BEMERKUNG1) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, 'R1', :P7)"),
        {art, nr, day(d), t, menge, lager, bem});
}

// Adds one issued row to Seriennummern_alt with quantity 1. Its issue date and time decide where
// the row sorts in the Issued view.
void addIssued(const db::Connection& c, const QString& art, const QString& nr, const QDate& d,
               const QString& t) {
    sql(c,
        QStringLiteral(
            "INSERT INTO Seriennummern_alt (ARTIKELNUMMER, SERIENCHARGENNUMMER, AUSGANGSDATUM, A_UHRZEIT, "
            "MENGE) VALUES (:P1, :P2, :P3, :P4, 1)"),
        {art, nr, day(d), t});
}

// "article/number" of every row, in order.
QStringList numbers(SerialTableModel& m) {
    // Called before counting, so the list covers every row the model holds rather than only those
    // loaded so far.
    m.fetchAll();
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.value(r, QStringLiteral("ARTIKELNUMMER")).toString() + QLatin1Char('/') +
                   m.value(r, QStringLiteral("SERIENCHARGENNUMMER")).toString();
    return out;
}

} // namespace

// Uses one shared installation for all test functions. Because editing writes to the real tables,
// init rebuilds the rows before each function.
class TestSerialTables : public QObject {
    Q_OBJECT

    test::SharedInstallation m_db;
    const db::Connection& c() const { return m_db.lager(); }

private Q_SLOTS:
    void initTestCase() { TOLVEX_OPEN_SHARED(m_db); }

    // Runs before every test function. It empties both tables and inserts the same three in-stock
    // and two issued rows, so earlier edits and deletions never leak into the next test.
    void init() {
        sql(c(), QStringLiteral("DELETE FROM Seriennummern"));
        sql(c(), QStringLiteral("DELETE FROM Seriennummern_alt"));
        addNumber(c(), kA, QStringLiteral("SN-001"), QDate(2024, 3, 1), QStringLiteral("10:00:00"), 1, 1,
                  QStringLiteral("rot"));
        addNumber(c(), kA, QStringLiteral("CH-7"), QDate(2024, 3, 5), QStringLiteral("09:00:00"), 7.5, 2,
                  QStringLiteral("blau"));
        addNumber(c(), kB, QStringLiteral("SN-001"), QDate(2024, 3, 3), QStringLiteral("11:00:00"), 1, 1,
                  QStringLiteral("grün"));
        addIssued(c(), kA, QStringLiteral("SN-000"), QDate(2024, 3, 4), QStringLiteral("12:00:00"));
        addIssued(c(), kB, QStringLiteral("X"), QDate(2024, 3, 6), QStringLiteral("08:00:00"));
    }

    void cleanupTestCase() { m_db.close(); }

    void views() {
        SerialTableModel m;
        QVERIFY(m.open(c(), SerialView::InStock, ArticleMode::All, kA));
        // In-stock rows come newest entry date first: CH-7 (5 March), then B-1/SN-001 (3 March),
        // then A-1/SN-001 (1 March).
        QCOMPARE(numbers(m), (QStringList{"A-1/CH-7", "B-1/SN-001", "A-1/SN-001"}));
        // Reopening the same model switches view and mode. CurrentArticle drops B-1/SN-001 and
        // keeps the order.
        QVERIFY(m.open(c(), SerialView::InStock, ArticleMode::CurrentArticle, kA));
        QCOMPARE(numbers(m), (QStringList{"A-1/CH-7", "A-1/SN-001"}));
        QVERIFY(m.open(c(), SerialView::Issued, ArticleMode::All, kA));
        // Issued rows sort by issue date, newest first: X (6 March) before SN-000 (4 March).
        QCOMPARE(numbers(m), (QStringList{"B-1/X", "A-1/SN-000"}));
        QVERIFY(m.open(c(), SerialView::Issued, ArticleMode::CurrentArticle, kA));
        QCOMPARE(numbers(m), (QStringList{"A-1/SN-000"}));
        QCOMPARE(headingOf(SerialView::Issued, ArticleMode::CurrentArticle),
                 QStringLiteral("Ausgebuchte Serien/Chargennummern (aktueller Artikel)"));
        // The article column is hidden when every row belongs to the current article. It is shown
        // in the All mode, and ID is not among the visible columns.
        QVERIFY(!visibleColumns(SerialView::InStock, ArticleMode::CurrentArticle)
                     .contains(QStringLiteral("ARTIKELNUMMER")));
        QVERIFY(
            visibleColumns(SerialView::Issued, ArticleMode::All).contains(QStringLiteral("ARTIKELNUMMER")));
        QVERIFY(!visibleColumns(SerialView::Issued, ArticleMode::All).contains(QStringLiteral("ID")));
    }

    // The mode is stored as an int and cast back to ArticleMode. An empty refusal means the filter
    // must be accepted.
    void filters_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("refusal");
        const int all = int(ArticleMode::All), cur = int(ArticleMode::CurrentArticle);
        // The refusal text for a term that cannot be converted to the field's type. %1 receives
        // the term as typed.
        const QString noValue =
            QStringLiteral("Der Wert \"%1\" konnte nicht entsprechend dem zu durchsuchenden Feld "
                           "(z. B. Datum, numerisch) konvertiert werden. Bitte überprüfen und "
                           "ändern Sie Ihren Suchbegriff..");
        QTest::newRow("text =") << all << "SERIENCHARGENNUMMER"
                                << "="
                                << "SN-001" << false << QStringList{"B-1/SN-001", "A-1/SN-001"} << QString();
        // Only CH-7 has MENGE above 1 (7.5). The other two rows hold exactly 1.
        QTest::newRow("number >") << all << "MENGE"
                                  << ">"
                                  << "1" << false << QStringList{"A-1/CH-7"} << QString();
        // The field name in lower case is accepted, and the decimal comma turns "7,5" into 7.5.
        // The equal value passes >=.
        QTest::newRow("number >= decimal comma") << all << "menge"
                                                 << ">="
                                                 << "7,5" << false << QStringList{"A-1/CH-7"} << QString();
        // Dates are typed as dd.MM.yyyy. The cutoff of 3 March keeps the 1 and 3 March rows and
        // drops CH-7 from 5 March.
        QTest::newRow("date <=") << all << "EINGANGSDATUM"
                                 << "<="
                                 << "03.03.2024" << false << QStringList{"B-1/SN-001", "A-1/SN-001"}
                                 << QString();
        // CH-7 is the only row in warehouse 2, so it is the only row not equal to 1.
        QTest::newRow("integer <>") << all << "LAGER"
                                    << "<>"
                                    << "1" << false << QStringList{"A-1/CH-7"} << QString();
        // Both conditions apply. LAGER = 1 matches both SN-001 rows, and the current-article mode
        // removes the B-1 one.
        QTest::newRow("current article") << cur << "LAGER"
                                         << "="
                                         << "1" << false << QStringList{"A-1/SN-001"} << QString();
        // A partial search with an empty operator. "sn" matches "SN-001" regardless of case, while
        // CH-7 contains no "sn".
        QTest::newRow("part of text") << all << "SERIENCHARGENNUMMER"
                                      << ""
                                      << "sn" << true << QStringList{"B-1/SN-001", "A-1/SN-001"} << QString();
        // "LA" is found only inside "blau", not in "rot" or "grün".
        QTest::newRow("part of remark") << all << "E_BEMERKUNG1"
                                        << ""
                                        << "LA" << true << QStringList{"A-1/CH-7"} << QString();
        // A filter with no matching row is accepted and yields an empty list, not a refusal.
        QTest::newRow("no result") << all << "MENGE"
                                   << ">"
                                   << "100" << false << QStringList{} << QString();
        // "abc" cannot become a number for MENGE, so the filter is refused with the conversion
        // message.
        QTest::newRow("not a number")
            << all << "MENGE"
            << "="
            << "abc" << false << QStringList{} << noValue.arg(QStringLiteral("abc"));
        // 31 February is no valid date, so it is refused like a non-number.
        QTest::newRow("not a date") << all << "EINGANGSDATUM"
                                    << "="
                                    << "31.02.2024" << false << QStringList{}
                                    << noValue.arg(QStringLiteral("31.02.2024"));
        // A field name that is not one of the table's columns is refused with its text quoted,
        // instead of being run as part of the query.
        QTest::newRow("unknown field")
            << all << "MENGE) OR (1=1"
            << "="
            << "1" << false << QStringList{} << QStringLiteral("„MENGE) OR (1=1“ ist hier nicht erlaubt.");
        // Operators are matched exactly; " LIKE " with its spaces is not an allowed one.
        QTest::newRow("unknown operator")
            << all << "MENGE"
            << " LIKE "
            << "1" << false << QStringList{} << QStringLiteral("„ LIKE “ ist hier nicht erlaubt.");
    }
    // Opening either succeeds or throws FilterRefused. On a throw, only the refusal text is
    // checked and the row ends.
    void filters() {
        QFETCH(int, mode);
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, term);
        QFETCH(bool, partial);
        QFETCH(QStringList, expected);
        QFETCH(QString, refusal);
        SerialTableModel m;
        try {
            QVERIFY(m.open(c(), SerialView::InStock, ArticleMode(mode), kA,
                           SerialFilter{field, op, term, partial}));
        } catch (const FilterRefused& e) {
            QCOMPARE(e.text(), refusal);
            return;
        }
        // Reached only when open did not throw, so a row that expects a refusal fails here.
        QVERIFY2(refusal.isEmpty(), "the filter should have been refused");
        QVERIFY(m.filtered());
        QCOMPARE(numbers(m), expected);
    }

    // "Suchen" over all visible fields: the grid search on the shown rows.
    void search() {
        // The search covers the column indices of the visible columns only, and searchGrid reports
        // the first hit as a row and column.
        SerialTableModel m;
        QVERIFY(m.open(c(), SerialView::InStock, ArticleMode::All, kA));
        QList<int> fields;
        for (const QString& col : visibleColumns(SerialView::InStock, ArticleMode::All))
            fields << m.columnIndex(col);
        articles::GridSearch s;
        // "grün" appears only in B-1's remark, so the hit lies in the E_BEMERKUNG1 column of B-1's
        // row.
        s.term = QStringLiteral("grün");
        s.fields = fields;
        const std::optional<articles::GridHit> hit = articles::searchGrid(m, s);
        QVERIFY(hit);
        QCOMPARE(m.value(hit->row, QStringLiteral("ARTIKELNUMMER")).toString(), kB);
        QCOMPARE(hit->column, m.columnIndex(QStringLiteral("E_BEMERKUNG1")));
        // A whole-value search. "7,5" finds CH-7, whose quantity is 7.5.
        s.term = QStringLiteral("7,5");
        s.partial = false;
        const std::optional<articles::GridHit> byNumber = articles::searchGrid(m, s);
        QVERIFY(byNumber);
        QCOMPARE(m.value(byNumber->row, QStringLiteral("SERIENCHARGENNUMMER")).toString(),
                 QStringLiteral("CH-7"));
    }

    // Editing mode: a row's changes are written together by its key; a duplicate number is
    // refused by the database and stays pending until cancelled; rows can be deleted.
    void editing() {
        // Models start read-only: no cell is flagged editable, and setData refuses the MENGE
        // change.
        SerialTableModel m;
        QVERIFY(m.open(c(), SerialView::InStock, ArticleMode::CurrentArticle, kA));
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!m.setData(m.index(0, m.columnIndex(QStringLiteral("MENGE"))), QStringLiteral("3,5")));
        m.setEditable(true);
        // Locates the row by article and number. The result must be non-negative before the index
        // is used.
        const int sn = m.rowOfNumber(kA, QStringLiteral("SN-001"));
        QVERIFY(sn >= 0);
        const QModelIndex menge = m.index(sn, m.columnIndex(QStringLiteral("MENGE")));
        // "viel" is not a number, so the edit is refused and lastRefusal holds the reason.
        QVERIFY(!m.setData(menge, QStringLiteral("viel")));
        QVERIFY(!m.lastRefusal().isEmpty());
        // Both edits stay pending on the same row. data already shows "3,5" before anything is
        // written.
        QVERIFY(m.setData(menge, QStringLiteral("3,5")));
        QVERIFY(m.setData(m.index(sn, m.columnIndex(QStringLiteral("HALTBARKEITSDATUM"))),
                          QStringLiteral("01.02.2025")));
        QCOMPARE(m.data(menge).toString(), QStringLiteral("3,5"));
        // Writes the pending row's changes together; the database then holds 3.5 for A-1/SN-001.
        m.submitRow();
        QCOMPARE(test::scalar(
                     c(), QStringLiteral("SELECT MENGE FROM Seriennummern WHERE ARTIKELNUMMER = 'A-1' AND "
                                         "SERIENCHARGENNUMMER = 'SN-001'"))
                     .toDouble(),
                 3.5);

        // Renaming SN-001 to CH-7 repeats the existing pair A-1/CH-7. The database raises a unique
        // violation on submit.
        QVERIFY(m.setData(m.index(sn, m.columnIndex(QStringLiteral("SERIENCHARGENNUMMER"))),
                          QStringLiteral("CH-7")));
        bool refused = false;
        try {
            m.submitRow();
        } catch (const db::DbError& e) {
            refused = e.kind() == db::ErrorKind::UniqueViolation;
        }
        QVERIFY(refused);
        // After the failed write the row stays pending. cancelRow drops the edit and restores
        // SN-001.
        QCOMPARE(m.pendingRow(), sn);
        m.cancelRow();
        QCOMPARE(m.value(sn, QStringLiteral("SERIENCHARGENNUMMER")).toString(), QStringLiteral("SN-001"));

        // Deleting removes the row from both the model and the table: three rows become two.
        m.deleteRow(sn);
        QCOMPARE(numbers(m), QStringList{QStringLiteral("A-1/CH-7")});
        QCOMPARE(test::scalar(c(), QStringLiteral("SELECT COUNT(*) FROM Seriennummern")).toInt(), 2);

        // Issued numbers are identified by their row.
        QVERIFY(m.open(c(), SerialView::Issued, ArticleMode::All, kA));
        m.setEditable(true);
        // Row 1 is A-1/SN-000, because B-1/X (issued 6 March) comes first. The query then finds
        // the new remark by that number.
        QVERIFY(
            m.setData(m.index(1, m.columnIndex(QStringLiteral("A_BEMERKUNG1"))), QStringLiteral("zurück")));
        m.submitRow();
        QCOMPARE(test::scalar(c(), QStringLiteral("SELECT A_BEMERKUNG1 FROM Seriennummern_alt WHERE "
                                                  "SERIENCHARGENNUMMER = 'SN-000'"))
                     .toString(),
                 QStringLiteral("zurück"));
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestSerialTables)
#include "tst_serialtables.moc"
