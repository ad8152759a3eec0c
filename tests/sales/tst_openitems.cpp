// Open items on a real database: one item per order however often it is created, payments
// (partial, settling, rounding, overpayment, negative, refused), two workstations paying the same
// item at once, dunning levels up and down, deleting, the list with its order and status line,
// and the reports: a dunning letter carries only its own item.
#include "app/session.h"
#include "previewcatcher.h"
#include "sales/openitems.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QDateTime>
#include <QSemaphore>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

using namespace tolvex;

namespace {

// Date handed to every payment; the payments test expects it back as the order's ZAHLDATUM
// whenever a payment reaches the order.
const QDate kPayDay(2026, 11, 20);

} // namespace

// All slots share one installation and one customer session, both opened in initTestCase. init
// empties OPOSTEN, AUFTRAG and Kunden before every slot and every data row, so no test sees
// another test's items.
class TestOpenItems : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Released in cleanupTestCase before m_inst, the installation it was opened from.
    std::unique_ptr<app::Session> m_s;

    // Connection holding AUFTRAG and OPOSTEN; customers live on kundeMain instead.
    const db::Connection& lager() const { return m_s->kundeLager(); }

    // Only the report test adds customers, because the dunning letter prints the customer's name.
    void addCustomer(const QString& kdnr, const QString& name) {
        test::sql(m_s->kundeMain(), "INSERT INTO Kunden (KDNR, NAME, ORT) VALUES (:P1, :P2, 'Trier')",
                  {kdnr, name});
    }
    // An invoiced order as the order window saves it.
    void addOrder(const QString& nr, const QString& kdnr, const QString& brutto,
                  const QDate& invoiced = QDate(2026, 10, 1)) {
        // Amounts are strings with a decimal comma. The due date ZAHLUNGSDATUM is the invoice date
        // plus 14 days, so the default 2026-10-01 gives 2026-10-15. GEBUCHT 'G' is the mark
        // tst_orderbooking finds on an order after booking.
        test::sql(
            lager(),
            "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, KUNDENNAME, GESAMTBRUTTO, RECHNUNGSDATUM, "
            "ZAHLUNGSDATUM, INTERNES_KENNZEICHEN, GEBUCHT) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, 'AUFTRAG', "
            "'G')",
            {nr, kdnr, QStringLiteral("Name ") + kdnr, brutto, QDateTime(invoiced, QTime(0, 0)),
             QDateTime(invoiced.addDays(14), QTime(0, 0))});
    }
    // The order row has to exist first, since createOpenItem fails for an order it cannot find, as
    // the 999 case shows. The asker here has no scripted answers.
    void addItem(const QString& nr, const QString& kdnr, const QString& brutto,
                 const QDate& invoiced = QDate(2026, 10, 1)) {
        addOrder(nr, kdnr, brutto, invoiced);
        test::ScriptedAsker asker;
        QVERIFY(sales::createOpenItem(*m_s, asker, nr, kdnr));
    }
    // The column name is spliced into the SQL text, so callers pass literal column names only; the
    // order number is bound as a parameter.
    QVariant item(const QString& nr, const QString& column) const {
        return test::scalar(
            lager(), QStringLiteral("SELECT %1 FROM OPOSTEN WHERE AUFTRAGSNUMMER = :P1").arg(column), {nr});
    }
    QVariant order(const QString& nr, const QString& column) const {
        return test::scalar(
            lager(), QStringLiteral("SELECT %1 FROM AUFTRAG WHERE AUFTRAGSNUMMER = :P1").arg(column), {nr});
    }
    // Dates are written as midnight timestamps, so the tests compare only the date part.
    static QDate dateOf(const QVariant& v) { return v.toDateTime().date(); }

private Q_SLOTS:
    // This session serves every slot; a second one is opened only where two workstations pay at
    // once.
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_s = m_inst->openCustomerSession();
    }
    void cleanupTestCase() {
        m_s.reset();
        m_inst.reset();
    }
    // Runs before every slot and every data row, so each payments row starts from a fresh order
    // and item.
    void init() {
        for (const char* t : {"OPOSTEN", "AUFTRAG"})
            test::sql(lager(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        test::sql(m_s->kundeMain(), "DELETE FROM Kunden");
    }

    // A settled order invoiced again gets one new item with its payment state cleared, however
    // often it is saved; an order that is not saved gets none.
    void createsOneItemPerOrder() {
        // The order is marked paid at level 2 before the item is created. This shows what the item
        // inherits: the level, the gross amount and the invoice date carry over, but the payment
        // state does not.
        addOrder("100", "K1", "100,00");
        // No WHERE is needed because this order is the only row.
        test::sql(lager(), "UPDATE AUFTRAG SET ZAHLBETRAG = '100,00', BEZAHLT = 'J', MAHNSTUFE = 2");
        test::ScriptedAsker asker;
        QVERIFY(sales::createOpenItem(*m_s, asker, "100", "K1"));
        // A second create for the same order adds no row, and across both calls the asker records
        // the information message once.
        QVERIFY(sales::createOpenItem(*m_s, asker, "100", "K1"));
        QCOMPARE(sales::openItemCount(*m_s, "100", "K1"), 1);
        QCOMPARE(asker.informed, QStringList{settings::message(msg::OffenerPostenAngelegt)});
        QVERIFY(item("100", "ZAHLBETRAG").isNull());
        QVERIFY(item("100", "BEZAHLT").isNull());
        QCOMPARE(item("100", "MAHNSTUFE").toInt(), 2);
        QCOMPARE(item("100", "GESAMTBRUTTO").toString(), QStringLiteral("100,00"));
        QCOMPARE(dateOf(item("100", "RECHNUNGSDATUM")), QDate(2026, 10, 1));

        // No order 999 exists, so creation fails with an error message and leaves no item.
        QVERIFY(!sales::createOpenItem(*m_s, asker, "999", "K1"));
        QCOMPARE(asker.errors, QStringList{settings::message(msg::OffenerPostenNichtAngelegt)});
        QCOMPARE(sales::openItemCount(*m_s, "999", "K1"), 0);
    }

    // Payments on an item of 100,00 at dunning level 2, one after the other.
    void payments_data() {
        // Each row pays its amounts in sequence on a fresh item of 100,00; only the last result is
        // compared.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<int>("outcome");       // of the last payment
        QTest::addColumn<QString>("itemPaid");  // "-": the item is gone
        QTest::addColumn<QString>("orderPaid"); // "": the order was not written
        QTest::addColumn<QString>("orderFlag");
        QTest::addColumn<QString>("proposal"); // for the next payment, while the item is open
        // 100,00 - 40 leaves 60,00, which is proposed for the next payment. The order gets the
        // paid amount but no BEZAHLT flag.
        QTest::newRow("partial") << QStringList{"40"} << int(sales::PaymentResult::Partial) << "40,00"
                                 << "40,00"
                                 << ""
                                 << "60,00";
        QTest::newRow("rest settles") << QStringList{"40", "60"} << int(sales::PaymentResult::Settled) << "-"
                                      << "100,00"
                                      << "J"
                                      << "";
        // 99,996 leaves 0,004 open, which is under half a cent, so the item counts as settled and
        // the order shows the full 100,00.
        QTest::newRow("less than half a cent open")
            << QStringList{"99,996"} << int(sales::PaymentResult::Settled) << "-"
            << "100,00"
            << "J"
            << "";
        // "1.000" is read with the dot as a thousands separator, giving 1000. The order records
        // the whole overpaid amount.
        QTest::newRow("overpayment") << QStringList{"1.000"} << int(sales::PaymentResult::Settled) << "-"
                                     << "1000,00"
                                     << "J"
                                     << "";
        // 40 and then -10,5 give 29,50 paid, and 100 - 29,50 = 70,50 is proposed.
        QTest::newRow("negative lowers the amount paid")
            << QStringList{"40", "-10,5"} << int(sales::PaymentResult::Partial) << "29,50"
            << "29,50"
            << ""
            << "70,50";
        // The letter O makes the amount unreadable. Nothing is written, so the item's and the
        // order's columns stay empty and the proposal is the full gross amount.
        QTest::newRow("not a number") << QStringList{"4O"} << int(sales::PaymentResult::Refused) << ""
                                      << ""
                                      << ""
                                      << "100,00";
    }
    void payments() {
        QFETCH(QStringList, amounts);
        QFETCH(int, outcome);
        QFETCH(QString, itemPaid);
        QFETCH(QString, orderPaid);
        QFETCH(QString, orderFlag);
        QFETCH(QString, proposal);
        addItem("100", "K1", "100,00");
        // The level is set on the item only. Where a payment writes the order, the order must end
        // at level 2, so the item's level is carried over.
        test::sql(lager(), "UPDATE OPOSTEN SET MAHNSTUFE = 2");
        // Holds the result of the last amount in the row only.
        sales::PaymentResult r;
        for (const QString& a : amounts)
            r = sales::pay(*m_s, "100", "K1", a, kPayDay);
        QCOMPARE(int(r.outcome), outcome);
        if (outcome == sales::PaymentResult::Refused)
            QCOMPARE(r.message, settings::message(msg::ZahlungsbetragNichtNumerisch));
        // A settling payment deletes the item, so there is no paid amount or proposal left to
        // read.
        if (itemPaid == QLatin1String("-")) {
            QCOMPARE(sales::openItemCount(*m_s, "100", "K1"), 0);
        } else {
            QCOMPARE(item("100", "ZAHLBETRAG").toString(), itemPaid);
            // proposedPayment works from the two strings alone, gross minus paid; for example,
            // 100,00 and 40,00 give 60,00.
            QCOMPARE(sales::proposedPayment(item("100", "GESAMTBRUTTO").toString(), itemPaid), proposal);
        }
        QCOMPARE(order("100", "ZAHLBETRAG").toString(), orderPaid);
        QCOMPARE(order("100", "BEZAHLT").toString(), orderFlag);
        // ZAHLDATUM and the level are checked only in rows whose payment reached the order.
        if (!orderPaid.isEmpty()) {
            QCOMPARE(dateOf(order("100", "ZAHLDATUM")), kPayDay);
            QCOMPARE(order("100", "MAHNSTUFE").toInt(), 2);
        }
    }

    // Two workstations pay 10,00 on the same item at the same moment: both payments count.
    void twoWorkstationsPayAtOnce() {
        addItem("200", "K1", "100,00");
        // ready tells this thread that the other session is open; go lets the other thread pay.
        QSemaphore ready, go;
        sales::PaymentResult second;
        // The second workstation opens its own session from the same installation inside its
        // thread and uses it only there.
        std::unique_ptr<QThread> other(QThread::create([&] {
            std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
            ready.release();
            go.acquire();
            second = sales::pay(*s, "200", "K1", "10", kPayDay);
        }));
        other->start();
        // Waiting here keeps the time spent opening that session out of the window in which both
        // payments overlap.
        ready.acquire();
        bool started = false;
        // pay invokes this callback while it holds the item. started makes only the first
        // invocation release the other thread and sleep.
        const sales::PaymentResult first = sales::pay(*m_s, "200", "K1", "10", kPayDay, [&] {
            if (started)
                return;
            // The other workstation pays while this one holds the item.
            started = true;
            go.release();
            // The 1,5 s pause gives the other payment time to reach the held item; it must then
            // add to this payment rather than overwrite it.
            QThread::msleep(1500);
        });
        // A hung payment fails the test after 60 s instead of blocking it.
        QVERIFY(other->wait(60000));
        QVERIFY2(first.ok(), qPrintable(first.message));
        QVERIFY2(second.ok(), qPrintable(second.message + second.detail));
        // 10 + 10 = 20,00 on both item and order; a lost update would leave 10,00.
        QCOMPARE(item("200", "ZAHLBETRAG").toString(), QStringLiteral("20,00"));
        QCOMPARE(order("200", "ZAHLBETRAG").toString(), QStringLiteral("20,00"));
    }

    // Printing a higher level raises the item to it with its own date only; a lower level changes
    // nothing; lowering clears the date of the level left, and stops at 0.
    void dunningLevels() {
        addItem("300", "K1", "100,00");
        const QDate first(2026, 10, 20), today(2026, 11, 25);
        // The item starts at level 1 with only its first dunning date set.
        test::sql(lager(), "UPDATE OPOSTEN SET MAHNSTUFE = 1, MAHNDATUM1 = :P1",
                  {QDateTime(first, QTime(0, 0))});

        // Jumping from 1 to 3 writes MAHNDATUM3 only; the skipped level 2 gets no date.
        sales::ItemResult r = sales::raiseDunningLevel(*m_s, "300", "K1", 3, today);
        QCOMPARE(r.outcome, sales::ItemResult::Changed);
        QCOMPARE(item("300", "MAHNSTUFE").toInt(), 3);
        QCOMPARE(dateOf(item("300", "MAHNDATUM3")), today);
        QVERIFY(item("300", "MAHNDATUM2").isNull());
        // A level below the current 3 gives Unchanged and writes no date.
        r = sales::raiseDunningLevel(*m_s, "300", "K1", 2, today.addDays(1));
        QCOMPARE(r.outcome, sales::ItemResult::Unchanged);
        QCOMPARE(item("300", "MAHNSTUFE").toInt(), 3);
        QVERIFY(item("300", "MAHNDATUM2").isNull());
        // Level 5 is refused with MahnstufeFehlerhaft; the CLI test refuses it in the same way.
        r = sales::raiseDunningLevel(*m_s, "300", "K1", 5, today);
        QCOMPARE(r.outcome, sales::ItemResult::Refused);
        QCOMPARE(r.message, settings::message(msg::MahnstufeFehlerhaft));

        // Answering No cancels the lowering after exactly one question.
        test::ScriptedAsker no({app::Answer::No});
        QCOMPARE(sales::lowerDunningLevel(*m_s, no, "300", "K1").outcome, sales::ItemResult::Cancelled);
        QCOMPARE(no.asked, QStringList{settings::message(msg::MahnstufeReduzieren)});
        // With no answer scripted, the question throws QuestionUnanswered. Neither this call nor
        // the No changed the level.
        test::ScriptedAsker unanswered;
        QVERIFY_THROWS_EXCEPTION(app::QuestionUnanswered,
                                 sales::lowerDunningLevel(*m_s, unanswered, "300", "K1"));
        QCOMPARE(item("300", "MAHNSTUFE").toInt(), 3);

        // Answers Yes to both lowering calls that follow.
        test::ScriptedAsker yes({}, app::Answer::Yes);
        // Lowering from 3 to 2 clears the date of level 3 and keeps earlier dates such as
        // MAHNDATUM1.
        r = sales::lowerDunningLevel(*m_s, yes, "300", "K1");
        QCOMPARE(r.outcome, sales::ItemResult::Changed);
        QCOMPARE(item("300", "MAHNSTUFE").toInt(), 2);
        QVERIFY(item("300", "MAHNDATUM3").isNull());
        QCOMPARE(dateOf(item("300", "MAHNDATUM1")), first);
        // A NULL level leaves nothing to lower: the result is Unchanged and the column stays NULL.
        test::sql(lager(), "UPDATE OPOSTEN SET MAHNSTUFE = NULL");
        QCOMPARE(sales::lowerDunningLevel(*m_s, yes, "300", "K1").outcome, sales::ItemResult::Unchanged);
        QVERIFY(item("300", "MAHNSTUFE").isNull());
    }

    // Deleting an item leaves its order's payment state as it was.
    void deletingKeepsTheOrder() {
        addItem("400", "K1", "100,00");
        // The partial payment writes 40,00 to the order before the item is deleted.
        QCOMPARE(sales::pay(*m_s, "400", "K1", "40", kPayDay).outcome, sales::PaymentResult::Partial);
        test::ScriptedAsker yes({}, app::Answer::Yes);
        QCOMPARE(sales::deleteOpenItem(*m_s, yes, "400", "K1").outcome, sales::ItemResult::Changed);
        QCOMPARE(yes.asked, QStringList{settings::message(msg::OffenenPostenLoeschen)});
        // Deleting asks once and removes the item while leaving the order's payment state alone.
        QCOMPARE(sales::openItemCount(*m_s, "400", "K1"), 0);
        QCOMPARE(order("400", "ZAHLBETRAG").toString(), QStringLiteral("40,00"));
        QVERIFY(order("400", "BEZAHLT").toString().isEmpty());
        // A payment on the deleted item is refused and writes nothing.
        const sales::PaymentResult r = sales::pay(*m_s, "400", "K1", "60", kPayDay);
        QCOMPARE(r.outcome, sales::PaymentResult::Refused);
        QCOMPARE(order("400", "ZAHLBETRAG").toString(), QStringLiteral("40,00"));
    }

    // The list: newest invoice first, a click sorts by a visible column (descending, then
    // reversed), the status line counts and adds up the invoices; an unreadable amount gives 0.
    void listAndStatus() {
        // 601 is invoiced in January and 602 in March, so 602 is the newer invoice.
        addItem("601", "K1", "100,00", QDate(2026, 1, 10));
        addItem("602", "K2", "50,50", QDate(2026, 3, 1));
        // The model reads OPOSTEN on the lager connection; refresh loads its rows.
        sales::OpenItemListModel list(lager());
        list.refresh();
        // The default order is newest invoice first, so row 0 holds 602.
        QCOMPARE(list.stored(0), QStringLiteral("602"));
        // Each column of openItemColumns is a visible model column at the same position, and its
        // field name matches in upper case.
        for (int c = 0; c < sales::openItemColumns().size(); ++c) {
            QCOMPARE(list.record().fieldName(c).toUpper(), sales::openItemColumns().at(c));
            QVERIFY(list.isVisibleColumn(c));
        }
        // ▼ marks the default descending sort on Rechnungsdatum.
        QCOMPARE(list.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("▼ Rechnungsdatum"));
        // BEZAHLT is in the record but not among the visible columns, so a click on it is refused.
        const int bezahlt = list.record().indexOf("BEZAHLT");
        QVERIFY(!list.isVisibleColumn(bezahlt));
        QVERIFY(!list.sortByClick(bezahlt));
        // 100,00 + 50,50 = 150,5; the status line prints the sum without trailing zeros.
        QCOMPARE(sales::statusText(sales::listTotals(list)),
                 QStringLiteral("Offene Posten: 2     Summe Rechnungsbeträge: 150,5"));

        // The first click on Auftragsnummer sorts descending, putting 602 first. The second click
        // reverses to 601 first, and the arrow moves to that column and leaves Rechnungsdatum.
        QVERIFY(list.sortByClick(1));
        QCOMPARE(list.stored(0), QStringLiteral("602"));
        QVERIFY(list.sortByClick(1));
        QCOMPARE(list.stored(0), QStringLiteral("601"));
        QCOMPARE(list.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("▲ Auftragsnummer"));
        QCOMPARE(list.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Rechnungsdatum"));
        // Sorting a hidden column by name throws DbError instead of returning false.
        QVERIFY_THROWS_EXCEPTION(db::DbError, list.sortBy("BEZAHLT", true));

        // One unreadable gross amount turns both the count and the sum to 0, not just that row's
        // share.
        test::sql(lager(), "UPDATE OPOSTEN SET GESAMTBRUTTO = 'offen' WHERE AUFTRAGSNUMMER = '601'");
        list.refresh();
        QCOMPARE(sales::statusText(sales::listTotals(list)),
                 QStringLiteral("Offene Posten: 0     Summe Rechnungsbeträge: 0"));
    }

    // A dunning letter prints its own item and customer and nothing of another; it raises the
    // item's level. The open-items list prints all items.
    void dunningLetterCarriesItsOwnItem() {
        // Two customers let the test see that the letter prints only the customer of its own item.
        addCustomer("K1", "Erste Gärtnerei");
        addCustomer("K2", "Zweite Baumschule");
        addItem("7001", "K1", "100,00");
        addItem("7002", "K2", "77,00");
        test::PreviewCatcher letter;
        // The letter is built for item 7001 of K1 and sent to preview, where the catcher records
        // its texts and titles; kPayDay is passed as the date argument.
        const sales::PrintResult r = sales::printOpenItemReport(*m_s, letter, 2, "7001", "K1", {},
                                                                reports::Target::Preview, {}, kPayDay);
        QVERIFY2(r.job.ok(), qPrintable(r.job.message + letter.messages.join('\n')));
        const QString text = letter.texts.join(QLatin1Char(' '));
        QVERIFY2(text.contains("7001") && text.contains("Erste Gärtnerei"), qPrintable(text));
        QVERIFY2(!text.contains("7002") && !text.contains("Zweite"), qPrintable(text));
        // Exactly one title is caught for the letter.
        QCOMPARE(letter.titles.size(), 1);
        QCOMPARE(r.raised.outcome, sales::ItemResult::Changed);
        // Printing raised the item from no level to 3 and left the other item untouched.
        QCOMPARE(item("7001", "MAHNSTUFE").toInt(), 3);
        QVERIFY(item("7002", "MAHNSTUFE").isNull());

        test::PreviewCatcher all;
        const sales::PrintResult l =
            sales::printOpenItemReport(*m_s, all, 4, "7001", "K1", "RECHNUNGSDATUM desc");
        QVERIFY2(l.job.ok(), qPrintable(l.job.message + all.messages.join('\n')));
        const QString listed = all.texts.join(QLatin1Char(' '));
        QVERIFY2(listed.contains("7001") && listed.contains("7002"), qPrintable(listed));
        QCOMPARE(l.raised.outcome, sales::ItemResult::Unchanged);
    }
};

// No GUI is needed because previews are captured, not shown.
QTEST_GUILESS_MAIN(TestOpenItems)
#include "tst_openitems.moc"
