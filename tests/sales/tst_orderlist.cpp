// The order list of the tab "Aufträge": header clicks toggle the order (descending first), the
// customer filter is a bound parameter, unknown sort columns are refused before any statement,
// and the printed lists refuse an empty list with their text.
#include "previewcatcher.h"
#include "sales/orderlist.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;

namespace {

// Collects the stored number of each row in the model's current row order.
QStringList numbers(const sales::OrderListModel& list) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.storedNumber(r);
    return out;
}

} // namespace

class TestOrderList : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Opened from m_inst and released before it in cleanupTestCase.
    std::unique_ptr<app::Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openCustomerSession();
        // Three documents: '10' (K1, Berta), '9' (O'Neil, Anton) and quote 'ANG11' (K1, Carla);
        // the doubled quote in the literal stores O'Neil.
        const db::Connection& lager = m_session->kundeLager();
        // Numbers compare as text: "9" sorts above "10" descending.
        test::sql(lager,
                  "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, SACHBEARBEITER, INTERNES_KENNZEICHEN) "
                  "VALUES ('10', 'K1', 'Berta', 'AUFTRAG')");
        test::sql(lager,
                  "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, SACHBEARBEITER, INTERNES_KENNZEICHEN) "
                  "VALUES ('9', 'O''Neil', 'Anton', 'AUFTRAG')");
        test::sql(lager,
                  "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, SACHBEARBEITER, INTERNES_KENNZEICHEN) "
                  "VALUES ('ANG11', 'K1', 'Carla', 'ANGEBOT')");
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    void sortToggling_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("order");
        // Descending as text gives ANG11, 9, 10, because 'A' sorts after '9' and '9' after '1'.
        QTest::newRow("opened") << QStringList{} << QStringLiteral("▼ AUFTRAGSNUMMER")
                                << QStringList{"ANG11", "9", "10"};
        QTest::newRow("same column reverses")
            << QStringList{"AUFTRAGSNUMMER"} << QStringLiteral("▲ AUFTRAGSNUMMER")
            << QStringList{"10", "9", "ANG11"};
        QTest::newRow("twice back to descending")
            << QStringList{"AUFTRAGSNUMMER", "AUFTRAGSNUMMER"} << QStringLiteral("▼ AUFTRAGSNUMMER")
            << QStringList{"ANG11", "9", "10"};
        // The lower-case name is accepted and shown upper-case; descending by clerk gives Carla,
        // Berta, Anton, that is ANG11, 10, 9.
        QTest::newRow("another column starts descending")
            << QStringList{"AUFTRAGSNUMMER", "sachbearbeiter"} << QStringLiteral("▼ SACHBEARBEITER")
            << QStringList{"ANG11", "10", "9"};
        // Each row builds a fresh model, so the first click on SACHBEARBEITER starts descending
        // and the second turns it ascending: Anton, Berta, Carla.
        QTest::newRow("then ascending")
            << QStringList{"SACHBEARBEITER", "SACHBEARBEITER"} << QStringLiteral("▲ SACHBEARBEITER")
            << QStringList{"9", "10", "ANG11"};
    }
    void sortToggling() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, header);
        QFETCH(QStringList, order);
        // A new model per row keeps one row's clicks from carrying into the next.
        sales::OrderListModel list(m_session->kundeLager());
        list.refresh();
        for (const QString& c : clicks)
            list.sortBy(c);
        QCOMPARE(numbers(list), order);
        const int section = list.record().indexOf(list.sortColumn());
        QCOMPARE(list.headerData(section, Qt::Horizontal).toString(), header);
        // Only the sorted column carries a mark.
        const int other = list.record().indexOf(QStringLiteral("KUNDENNUMMER"));
        QCOMPARE(list.headerData(other, Qt::Horizontal).toString(), QStringLiteral("KUNDENNUMMER"));
    }

    void unknownSortColumnRefused_data() {
        QTest::addColumn<QString>("column");
        QTest::newRow("not a column") << QStringLiteral("NOPE");
        QTest::newRow("injection") << QStringLiteral("DATUM; DELETE FROM AUFTRAG");
    }
    void unknownSortColumnRefused() {
        QFETCH(QString, column);
        sales::OrderListModel list(m_session->kundeLager());
        // The sort is set to SACHBEARBEITER ascending first, so the checks below can show that the
        // refused click changed neither the column nor the direction.
        list.setSort(QStringLiteral("SACHBEARBEITER"), false);
        try {
            list.sortBy(column);
            QFAIL("refused column accepted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::ErrorKind::Refused);
        }
        QCOMPARE(list.sortColumn(), QStringLiteral("SACHBEARBEITER"));
        QVERIFY(!list.isDescending());
        // All three rows are still there, so the DELETE in the injected column name never ran.
        QCOMPARE(test::scalar(m_session->kundeLager(), "SELECT COUNT(*) FROM AUFTRAG").toInt(), 3);
    }

    void customerFilterBound_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("order");
        // Both K1 documents come in the default order, descending by number.
        QTest::newRow("two documents") << QStringLiteral("K1") << QStringList{"ANG11", "10"};
        QTest::newRow("quote in the number") << QStringLiteral("O'Neil") << QStringList{"9"};
        QTest::newRow("none") << QStringLiteral("K2") << QStringList{};
    }
    void customerFilterBound() {
        QFETCH(QString, customer);
        QFETCH(QStringList, order);
        sales::OrderListModel list(m_session->kundeLager());
        list.setCustomerFilter(customer);
        QCOMPARE(numbers(list), order);
        QCOMPARE(list.statement(), QStringLiteral("SELECT * FROM AUFTRAG WHERE KUNDENNUMMER = :P1"));
        // The customer goes in as a bound value and not as statement text, so the quote in O'Neil
        // needs no escaping.
        QCOMPARE(list.boundValues(), QVariantList{customer});
        // The order survives the filter and the filter a new order.
        list.sortBy(QStringLiteral("AUFTRAGSNUMMER"));
        // Clicking the current column turns descending into ascending, hence the reversed list; an
        // empty list stays empty.
        std::reverse(order.begin(), order.end());
        QCOMPARE(numbers(list), order);
        // Off: the statement is cut before its WHERE again.
        list.setCustomerFilter(std::nullopt);
        QCOMPARE(list.statement(), QStringLiteral("SELECT * FROM AUFTRAG"));
        QCOMPARE(list.rowCount(), 3);
    }

    void printedLists() {
        sales::OrderListModel list(m_session->kundeLager());
        list.setCustomerFilter(QStringLiteral("K2"));
        test::PreviewCatcher empty;
        // K2 has no documents, so printing fails with the KeineAuftraege text and produces no
        // page.
        QVERIFY(!sales::printOrderList(*m_session, empty, list, sales::OrderListPrint::List1).ok());
        QCOMPARE(empty.messages, QStringList{settings::message(msg::KeineAuftraege)});
        QCOMPARE(empty.pages, 0);

        list.setCustomerFilter(QStringLiteral("K1"));
        test::PreviewCatcher shown;
        // With the K1 filter, the printout comes to one page.
        const reports::Outcome out =
            sales::printOrderList(*m_session, shown, list, sales::OrderListPrint::Sales);
        QVERIFY2(out.ok(), qPrintable(out.message));
        QCOMPARE(shown.pages, 1);
        // Only the filtered customer's documents are printed.
        QVERIFY(shown.texts.join(QLatin1Char(' ')).contains(QLatin1String("ANG11")));
        QVERIFY(!shown.texts.join(QLatin1Char(' ')).contains(QLatin1String("O'Neil")));
    }
};

QTEST_GUILESS_MAIN(TestOrderList)
#include "tst_orderlist.moc"
