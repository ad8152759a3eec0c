// The slips of the bookings through the report engine: the journal row of a receipt, an issue
// and a transfer, and the serial numbers of a receipt and of an issue, laid out in a preview.
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/slips.h"
#include "movements/transfer.h"
#include "movfixture.h"
#include "previewcatcher.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;

Q_DECLARE_METATYPE(tolvex::movements::Kind)

class TestBookingSlips : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

    // Books a receipt of 3 x A1 (batch C1) and, for an issue or a transfer, 2 of them out or to
    // R02; the result of the last booking.
    Result book(Kind kind, bool serials) {
        fx.reset();
        fx.setRight("SERCHARGE_ZEIGEN", serials ? QStringLiteral("J") : QStringLiteral("N"));
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addLocation(1, QStringLiteral("R02"));
        fx.addArticle(QStringLiteral("A1"));
        test::ScriptedAsker asker({}, app::Answer::Yes);

        ReceiptInput in;
        in.artikelnummer = QStringLiteral("A1");
        in.menge = QStringLiteral("3");
        in.lagerort = QStringLiteral("1 | R01");
        in.serien = {{QStringLiteral("C1"), QStringLiteral("3"), QStringLiteral("1.1.30")}};
        Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        if (!r.ok())
            return r;
        if (kind == Kind::Issue) {
            IssueInput out;
            out.artikelnummer = QStringLiteral("A1");
            out.menge = QStringLiteral("2");
            out.lagerort = QStringLiteral("1 | R01");
            out.serien = {{QStringLiteral("C1"), QStringLiteral("2")}};
            r = bookIssue(*fx.session, asker, out, test::BookingFixture::flow());
        } else if (kind == Kind::Transfer) {
            TransferInput t;
            t.artikelnummer = QStringLiteral("A1");
            t.menge = QStringLiteral("2");
            t.von = QStringLiteral("1 | R01");
            t.nach = QStringLiteral("1 | R02");
            r = bookTransfer(*fx.session, asker, t, test::BookingFixture::flow());
        }
        return r;
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }

    void slip_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("serials");
        QTest::newRow("Wareneingang") << Kind::Receipt << false;
        QTest::newRow("Wareneingang mit Seriennummern") << Kind::Receipt << true;
        QTest::newRow("Warenausgang") << Kind::Issue << false;
        QTest::newRow("Warenausgang mit Seriennummern") << Kind::Issue << true;
        QTest::newRow("Warenumbuchung") << Kind::Transfer << false;
    }
    void slip() {
        QFETCH(Kind, kind);
        QFETCH(bool, serials);
        const Result r = book(kind, serials);
        QVERIFY(r.ok());

        test::PreviewCatcher frontend;
        const PrintRequest request{kind, QStringLiteral("A1"), r.datum, r.uhrzeit, serials};
        QVERIFY2(printSlip(*fx.session, frontend, request, reports::Target::Preview),
                 qPrintable(frontend.messages.join(QLatin1Char('\n'))));
        QCOMPARE(frontend.pages, 1);
        // The slip's data is exactly the booked journal row.
        const reports::QuerySpec q = slipQuery(request);
        db::Query check(fx.lager(), QStringLiteral("test"));
        check.prepare(q.statement);
        for (const auto& [name, value] : q.params)
            check.bind(name, value);
        check.exec();
        QVERIFY(check.next());
        QVERIFY(!check.next());
    }

    // Every slip written as PDF the way the booking tabs print it (the session's report control)
    // carries the letterhead of the settings row.
    void slipLetterhead_data() { slip_data(); }
    void slipLetterhead() {
        QFETCH(Kind, kind);
        QFETCH(bool, serials);
        const Result r = book(kind, serials);
        QVERIFY(r.ok());
        const QString firm = QStringLiteral("Briefkopf Lagerhaus GmbH");
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET FIRMA_NAME1 = :P1"), {firm});

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("beleg.pdf"));
        test::PreviewCatcher frontend;
        const PrintRequest request{kind, QStringLiteral("A1"), r.datum, r.uhrzeit, serials};
        QVERIFY2(printSlip(*fx.session, frontend, request, reports::Target::Pdf, pdf),
                 qPrintable(frontend.messages.join(QLatin1Char('\n'))));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished());
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(firm), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("A1")), qPrintable(text));
    }

    // "Stcklst.Prüf.": the bill of materials of the article being received, for the quantity
    // entered; a component whose article is gone drops out.
    void billOfMaterials() {
        fx.reset();
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addArticle(QStringLiteral("F1"));
        fx.addArticle(QStringLiteral("K1"));
        fx.addArticle(QStringLiteral("K2"));
        fx.addRow(QStringLiteral("K2"), 1, QStringLiteral("R01"), 7);
        for (const auto& [komp, menge] : {std::pair{"K1", 2.0}, {"K2", 3.0}, {"K9", 5.0}})
            test::sql(fx.lager(),
                      QStringLiteral("INSERT INTO Stckliste (FERTIGTEIL_ARTNUMMER, KOMP_ARTNUMMER, "
                                     "KOMP_ARTBEZEICHNUNG1, KOMP_LAGER, KOMP_LAGERORT, KOMP_MENGE) VALUES "
                                     "('F1', :P1, :P1, 1, 'R01', :P2)"),
                      {QLatin1String(komp), menge});
        test::PreviewCatcher frontend;
        QVERIFY2(printBillOfMaterials(*fx.session, frontend, QStringLiteral("F1"), QStringLiteral("4"),
                                      reports::Target::Preview),
                 qPrintable(frontend.messages.join(QLatin1Char('\n'))));
        QCOMPARE(frontend.titles, QStringList{QStringLiteral("Stueckliste")});
        const QString all = frontend.texts.join(QLatin1Char('|'));
        QVERIFY2(all.contains(QStringLiteral("Fertigteil F1")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("benötigte Menge 4")), qPrintable(all));
        QVERIFY(frontend.texts.contains(QStringLiteral("12,00"))); // 3 per piece of K2
        QVERIFY(frontend.texts.contains(QStringLiteral("8,00")));  // 2 per piece of K1
        QVERIFY(!frontend.texts.contains(QStringLiteral("K9")));
        QVERIFY2(all.contains(QStringLiteral("2 Komponenten")), qPrintable(all));
    }
};

QTEST_MAIN(TestBookingSlips)
#include "tst_bookingslips.moc"
