// Printing the order documents over the working table: each kind once with its job, its date
// filled when empty and kept when given, the header, totals and customer of the printed order
// in the report's variables (and nothing of a second order of another customer), and the
// informing text without positions.
#include "previewcatcher.h"
#include "sales/orderprint.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using sales::OrderDocument;

// Lets QTest::addColumn and QFETCH carry the document kind in the cells of the data table.
Q_DECLARE_METATYPE(tolvex::sales::OrderDocument)

class TestOrderPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Opened once in initTestCase and reset before the installation it came from in
    // cleanupTestCase.
    std::unique_ptr<app::Session> m_session;

    // The open document: order 4711 of customer K1, booked, VAT added.
    static sales::OrderHeader header4711() {
        sales::OrderHeader h;
        h.isNew = false;
        // Booked and not new, so the print works on a stored order; number and customer match the
        // AUFTRAG row written for K1 in initTestCase.
        h.booked = true;
        h.number = QStringLiteral("4711");
        h.customer = QStringLiteral("K1");
        h.customerName = QStringLiteral("Gärtnerei Sommer");
        h.date = QDate(2026, 3, 1);
        h.clerk = QStringLiteral("Meier");
        h.commission = QStringLiteral("Kom-A");
        h.paymentTerm = QStringLiteral("14");
        // Added tax makes the print show net plus VAT, which gives the totals checked in
        // documents.
        h.tax = customers::TaxMode::Added;
        return h;
    }

    // Called from init before every test function and data row, so each print starts from the same
    // two positions of customer K1; withoutPositions empties the table again.
    void fillWorkTable() {
        const db::Connection& prv = m_session->kundePrivat();
        // Clears what an earlier case left, so only the two positions below are printed.
        test::sql(prv, "DELETE FROM WB_AUFTRAG");
        const QString insert = QStringLiteral(
            "INSERT INTO WB_AUFTRAG (ZAEHLER, ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, MENGE, PREIS, NETTOSUMME, "
            "RABATT_BETRAG, RABATT, MWST_SATZ, LAGER, LAGERORT, KUNDENNUMMER) "
            "VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, 'K1')");
        // 10,00 × 3 less 5 % at 19 %, and 119,00 at 7 %: net 147,50, VAT 13,75, gross 161,25.
        test::sql(prv, insert, {1, "A-1", "Rosenschere", 3.0, 10.0, 28.5, 1.5, 5.0, 19, 2, "B-07"});
        // Lower warehouse and location than the first row but the higher counter: sorting by
        // location puts it first and sorting by position puts it second, which documents checks.
        test::sql(prv, insert, {2, "A-2", "Gartenbuch", 1.0, 119.0, 119.0, 0.0, 0.0, 7, 1, "A-01"});
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openCustomerSession();
        const QString customer =
            QStringLiteral("INSERT INTO Kunden (KDNR, NAME, ORT) VALUES (:P1, :P2, :P3)");
        // The other customer is written first as well, so a lookup not bound to the printed
        // customer would meet it before K1.
        test::sql(m_session->kundeMain(), customer, {"K2", "Bäckerei Winter", "Kassel"});
        test::sql(m_session->kundeMain(), customer, {"K1", "Gärtnerei Sommer", "Trier"});
        // A second order of another customer, written first.
        const QString order = QStringLiteral(
            "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, SACHBEARBEITER, KOMISSION, GEBUCHT, "
            "INTERNES_KENNZEICHEN, GESAMTBRUTTO) VALUES (:P1, :P2, :P3, :P4, 'G', 'AUFTRAG', :P5)");
        // The other order, with its own clerk, commission and gross, is written before 4711; any
        // of its values in the printed text shows the print read the wrong row.
        test::sql(m_session->kundeLager(), order, {"4712", "K2", "Schulz", "Kom-B", "999,99"});
        test::sql(m_session->kundeLager(), order, {"4711", "K1", "Meier", "Kom-A", "161,25"});
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }
    void init() { fillWorkTable(); }

    void documents_data() {
        QTest::addColumn<OrderDocument>("document");
        QTest::addColumn<QString>("title");   // the job's report name
        QTest::addColumn<QString>("heading"); // a text of the project printed
        QTest::addColumn<QString>("preset");  // the document's date before printing
        QTest::addColumn<bool>("prices");     // the project prints the totals
        // Only the delivery note row presets a date, to show it is kept; in the other rows the
        // date starts empty, so kinds with a date field get today's date.
        QTest::newRow("pick list") << OrderDocument::PickList << "Picklist"
                                   << "Auftrag 4711, Kunde K1"
                                   << "" << false;
        QTest::newRow("quote 2") << OrderDocument::Quote2 << "Angebot2"
                                 << "Angebot 4711"
                                 << "" << true;
        QTest::newRow("confirmation 3") << OrderDocument::Confirmation3 << "Auftragsbestaetigung3"
                                        << "Auftragsbestätigung 4711"
                                        << "" << true;
        QTest::newRow("delivery note keeps its date") << OrderDocument::DeliveryNote1 << "Lieferschein1"
                                                      << "Lieferschein 4711"
                                                      << "02.03.2026" << false;
        QTest::newRow("invoice 1") << OrderDocument::Invoice1 << "Rechnung1"
                                   << "Rechnung 4711"
                                   << "" << true;
        QTest::newRow("invoice 3") << OrderDocument::Invoice3 << "Rechnung3"
                                   << "Bezeichnung / Bemerkung"
                                   << "" << true;
    }
    void documents() {
        QFETCH(OrderDocument, document);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, preset);
        QFETCH(bool, prices);
        sales::OrderHeader header = header4711();
        // documentReport gives the job settings for the kind; date, when set, is a pointer to the
        // header field the print fills, so kinds without one skip every date check.
        const sales::DocumentReport report = sales::documentReport(document);
        if (report.date)
            header.*report.date = preset;
        test::PreviewCatcher preview;
        test::ScriptedAsker asker;
        sales::OrderWorkTable work(*m_session);
        // The asker collects questions and informations, the catcher the report titles, texts,
        // messages and pages, so the test reads what would have been shown.
        QVERIFY(sales::printOrderDocument(*m_session, asker, preview, header, work, document));
        QVERIFY2(asker.errors.isEmpty() && preview.messages.isEmpty(),
                 qPrintable((asker.errors + preview.messages).join('\n')));
        // Exactly one job, named for the kind: each document is printed once.
        QCOMPARE(preview.titles, QStringList{title});
        const QString printed = preview.texts.join(QLatin1Char('\n'));
        QVERIFY2(printed.contains(heading), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Gärtnerei Sommer")));
        QVERIFY(printed.contains(QStringLiteral("Rosenschere")) &&
                printed.contains(QStringLiteral("Gartenbuch")));
        // The pick list by warehouse and location, the others by position.
        const bool byLocation =
            printed.indexOf(QStringLiteral("Gartenbuch")) < printed.indexOf(QStringLiteral("Rosenschere"));
        // Gartenbuch lies in warehouse 1 at A-01 and Rosenschere in warehouse 2 at B-07, but
        // Rosenschere is position 1: only the pick list puts Gartenbuch first.
        QCOMPARE(byLocation, document == OrderDocument::PickList);
        if (report.date) {
            // An empty preset must come back as today's date in dd.MM.yyyy and a given one
            // unchanged, both in the header and in the printed date line.
            const QString date =
                preset.isEmpty() ? QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) : preset;
            QCOMPARE(header.*report.date, date);
            QVERIFY2(printed.contains(QStringLiteral("Datum: ") + date), qPrintable(printed));
        }
        if (prices) {
            // 1,50 is the discount of the first position; net, VAT and gross follow the working
            // table, and the label is the one for added tax.
            for (const char* amount : {"147,50", "13,75", "161,25", "1,50", "ges. Mwst.: "})
                QVERIFY2(printed.contains(QLatin1String(amount)), amount);
        }
        // Nothing of the other order or its customer.
        for (const char* other : {"4712", "Bäckerei Winter", "Kassel", "Kom-B", "Schulz", "999,99"})
            QVERIFY2(!printed.contains(QString::fromUtf8(other)), other);
    }

    void withoutPositions() {
        // Empties the table that init filled, so the order has nothing to print.
        test::sql(m_session->kundePrivat(), "DELETE FROM WB_AUFTRAG");
        sales::OrderHeader header = header4711();
        test::PreviewCatcher preview;
        test::ScriptedAsker asker;
        sales::OrderWorkTable work(*m_session);
        QVERIFY(
            !sales::printOrderDocument(*m_session, asker, preview, header, work, OrderDocument::Invoice1));
        // The refusal comes once, as an information and not as an error.
        QCOMPARE(asker.informed, QStringList{settings::message(msg::KeineAuftragspositionen)});
        // No page reaches the preview.
        QCOMPARE(preview.pages, 0);
        // The invoice date is filled only when something is printed, so the refused print leaves
        // it empty.
        QVERIFY(header.invoiceDate.isEmpty());
    }

    void choices() {
        // true lists all 13 kinds; false only the first four, the pick list and the three quotes.
        const QList<OrderDocument> all = sales::documentChoices(true);
        QCOMPARE(all.size(), 13);
        QCOMPARE(sales::documentChoices(false), all.mid(0, 4));
        QStringList captions;
        for (OrderDocument d : all)
            captions << sales::documentCaption(d);
        // Captions follow the list order: index 6 is the third confirmation and index 12, the
        // last, the third invoice.
        QCOMPARE(captions.mid(0, 4),
                 (QStringList{"Pickliste", "Angebot - Typ1", "Angebot - Typ2", "Angebot - Typ3"}));
        QCOMPARE(captions.at(6), QStringLiteral("Auftragsbestätigung - Typ3"));
        QCOMPARE(captions.at(12), QStringLiteral("Rechnung - Typ3"));
    }
};

QTEST_GUILESS_MAIN(TestOrderPrint)
#include "tst_orderprint.moc"
