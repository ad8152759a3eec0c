// The production booking: a receipt of a finished article issues its components in the same
// transaction (questions 1350, 1351, 1352 before it, the checks again under the locks); whatever
// fails leaves nothing written, not even the receipt.
#include "movements/receipt.h"
#include "movfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::answersOf;
using test::catText;
using test::why;

namespace {
// Booking date of every receipt built by finished(); LETZTER_WA is checked against today's date
// instead, not against this one.
const QDate kDay(2024, 3, 10);

// Ten units of F into location R01 of store 1 under order number N1; the two remarks reappear on
// the issue rows: the first on a component without a remark of its own, the second as BEMERKUNG2
// on every component.
ReceiptInput finished(const QString& menge = QStringLiteral("10")) {
    ReceiptInput in;
    in.artikelnummer = QStringLiteral("F");
    in.datum = kDay;
    in.menge = menge;
    in.lagerort = QStringLiteral("1 | R01");
    in.nummer = QStringLiteral("N1");
    in.sachbearbeiter = QStringLiteral("Meier");
    in.bemerkungen[0] = QStringLiteral("eilig");
    in.bemerkungen[1] = QStringLiteral("zwei");
    return in;
}
} // namespace

class TestProduction : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

    // Adds one bill-of-materials line under finished part F: menge is the quantity per unit of F,
    // the component always comes from store 1, and bemerkung fills the component's first remark,
    // which its issue row then uses instead of the receipt's.
    void addComponent(const QString& komp, double menge, const QString& ort, const QString& bemerkung = {}) {
        test::sql(fx.lager(),
                  QStringLiteral(
                      "INSERT INTO Stckliste (FERTIGTEIL_ARTNUMMER, KOMP_ARTNUMMER, KOMP_MENGE, KOMP_LAGER, "
                      "KOMP_LAGERORT, KOMP_BEMERKUNG1) VALUES ('F', :P1, :P2, 1, :P3, :P4)"),
                  {komp, menge, ort, bemerkung});
    }

private slots:
    // Opens the fixture's databases once for all test functions; init() resets their contents
    // before each one.
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }

    // F is made of A (2 per unit, at RA) and B (0,5 per unit, at RB, with a remark of its own);
    // 10 units of F are received.
    void init() {
        // Each test function starts from an emptied fixture, so A's row at RA is left to booking()
        // and changedUnderLock(), which create it with the stock they need.
        fx.reset();
        for (const char* ort : {"R01", "RA", "RB"})
            fx.addLocation(1, QLatin1String(ort));
        fx.addArticle(QStringLiteral("F"));
        fx.addArticle(QStringLiteral("A"), 50);
        fx.addArticle(QStringLiteral("B"), 50);
        // A's sales price, which its issue row carries as PREIS.
        fx.setArticle(QStringLiteral("A"), "VK_EURO", 2.5);
        // B's only row holds 50 at RB; 10 units of F need 0.5 × 10 = 5 of it, leaving 45.
        fx.addRow(QStringLiteral("B"), 1, QStringLiteral("RB"), 50);
        // 10 units of F need 2 × 10 = 20 of A.
        addComponent(QStringLiteral("A"), 2, QStringLiteral("RA"));
        addComponent(QStringLiteral("B"), 0.5, QStringLiteral("RB"), QStringLiteral("B-Bem"));
    }

    void booking_data() {
        QTest::addColumn<double>("aStock");     // A's stock at RA before
        QTest::addColumn<bool>("bBlocked");     // B's row blocked for issues
        QTest::addColumn<QString>("freigeben"); // LAGERORT_FREIGEBEN
        QTest::addColumn<QString>("answers");   // 1351, then 1352 when asked
        QTest::addColumn<int>("questions");     // questions asked
        QTest::addColumn<bool>("booked");       // the receipt (and the components) written
        QTest::addColumn<QVariant>("aAfter");   // A's row afterwards (invalid: no row)
        QTest::addColumn<int>("issues");        // Ausgang rows

        // 50 at RA covers the 20 needed: only 1351 is asked, and A keeps 50 − 20 = 30.
        QTest::newRow("genug Bestand") << 50.0 << false << "N"
                                       << "J" << 1 << true << QVariant(30.0) << 2;
        // 15 cannot cover 20, so 1352 follows 1351; its No fails the whole booking, the receipt
        // included, and A stays at 15.
        QTest::newRow("Unterdeckung Nein") << 15.0 << false << "N"
                                           << "JN" << 2 << false << QVariant(15.0) << 0;
        // Yes to 1352 books the overdraw: 15 − 20 = −5.
        QTest::newRow("Unterdeckung Ja") << 15.0 << false << "N"
                                         << "JJ" << 2 << true << QVariant(-5.0) << 2;
        // A blocked B row fails the booking before 1352 could be asked, so only the first of the
        // two scripted answers is used.
        QTest::newRow("Zeile gesperrt") << 50.0 << true << "N"
                                        << "JJ" << 1 << false << QVariant(50.0) << 0;
        // 20 − 20 = 0: with LAGERORT_FREIGEBEN F the emptied row is gone after the booking, with
        // still only question 1351 asked.
        QTest::newRow("auf 0 bei F") << 20.0 << false << "F"
                                     << "J" << 1 << true << QVariant() << 2;
        // Under N the same 0 leaves the row in place, holding 0.
        QTest::newRow("auf 0 bei N") << 20.0 << false << "N"
                                     << "J" << 1 << true << QVariant(0.0) << 2;
        // No to 1351 books the receipt alone: F is received, no component is issued and A keeps
        // its 50.
        QTest::newRow("1351 Nein") << 50.0 << false << "N"
                                   << "N" << 1 << true << QVariant(50.0) << 0;
    }
    void booking() {
        QFETCH(double, aStock);
        QFETCH(bool, bBlocked);
        QFETCH(QString, freigeben);
        QFETCH(QString, answers);
        QFETCH(bool, booked);
        QFETCH(QVariant, aAfter);
        // A's row and its article total start equal, so the total afterwards is aStock − 20
        // whenever components were issued.
        fx.addRow(QStringLiteral("A"), 1, QStringLiteral("RA"), aStock);
        fx.setArticle(QStringLiteral("A"), "LAGERBESTAND", aStock);
        // GESPERRT is set on every Lagerorte row of B, which here is its single row at RB.
        if (bBlocked)
            test::sql(fx.lager(),
                      QStringLiteral("UPDATE Lagerorte SET GESPERRT = 'j' WHERE ARTIKELNUMMER = 'B'"));
        fx.setSetting("LAGERORT_FREIGEBEN", freigeben);
        // Snapshot of the databases, compared after a failed booking to show that nothing was
        // written.
        const QStringList before = fx.snapshot();

        test::ScriptedAsker asker(answersOf(answers));
        ReceiptInput in = finished();
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        QTEST(int(asker.asked.size()), "questions");
        // Every row asks 1351 first; 1352 comes second only when A's stock falls short.
        QCOMPARE(asker.asked.value(0), catText(msg::StuecklisteBuchen));
        if (asker.asked.size() > 1)
            QCOMPARE(asker.asked.at(1), catText(msg::StuecklisteUeberbucht));
        // No error message may be shown in any row, failed bookings included: they fail through
        // the result alone.
        QVERIFY2(asker.errors.isEmpty(), qPrintable(asker.errors.join(QLatin1Char('\n'))));
        if (!booked) {
            QCOMPARE(r.status, Status::Failed);
            // A failure reports the receipt's general failure text, whichever component caused it.
            QCOMPARE(r.message, failureMessage(Kind::Receipt));
            QCOMPARE(fx.snapshot(), before);
            return;
        }
        QVERIFY2(r.ok(), qPrintable(why(r)));
        // F's row at R01 is created with the 10 received in every booked row.
        QCOMPARE(fx.rowStock(QStringLiteral("F"), 1, QStringLiteral("R01")), std::optional<double>(10));
        QCOMPARE(fx.rowStock(QStringLiteral("A"), 1, QStringLiteral("RA")),
                 aAfter.isValid() ? std::optional<double>(aAfter.toDouble()) : std::nullopt);
        QTEST(fx.count(QStringLiteral("Ausgang")), "issues");
        // Without issue rows B's row must still hold its 50: the components are issued either both
        // or not at all.
        if (fx.count(QStringLiteral("Ausgang")) == 0) {
            QCOMPARE(fx.rowStock(QStringLiteral("B"), 1, QStringLiteral("RB")), std::optional<double>(50));
            return;
        }
        QCOMPARE(fx.rowStock(QStringLiteral("B"), 1, QStringLiteral("RB")), std::optional<double>(45));
        // The article total moves with the row, e.g. 50 − 20 = 30.
        QCOMPARE(fx.article(QStringLiteral("A"), "LAGERBESTAND").toDouble(), aStock - 20);
        // LETZTER_WA takes the current date, not the receipt's booking date kDay.
        QCOMPARE(fx.article(QStringLiteral("A"), "LETZTER_WA").toDate(), QDate::currentDate());
        // The issue rows: the receipt number with "S", the component's remark or else the
        // receipt's, the sales price, the component's new total.
        const auto issue = [&](const char* komp, const char* column) {
            // Reads one column of the single issue row of the given component.
            return test::scalar(
                fx.lager(),
                QStringLiteral("SELECT %1 FROM Ausgang WHERE ARTIKELNUMMER = :P1").arg(QLatin1String(column)),
                {QLatin1String(komp)});
        };
        // Both issue rows carry the receipt number N1 with S appended.
        QCOMPARE(issue("A", "AUFTRAGSNUMMER").toString(), QStringLiteral("N1S"));
        QCOMPARE(issue("B", "AUFTRAGSNUMMER").toString(), QStringLiteral("N1S"));
        QCOMPARE(issue("A", "LIEFERMENGE").toDouble(), 20.0);
        QCOMPARE(issue("B", "LIEFERMENGE").toDouble(), 5.0);
        // A has no remark of its own, so its row takes the receipt's first remark.
        QCOMPARE(issue("A", "BEMERKUNG").toString(), QStringLiteral("eilig"));
        QCOMPARE(issue("B", "BEMERKUNG").toString(), QStringLiteral("B-Bem"));
        // B's own remark replaces only the first one; the receipt's second remark still reaches
        // BEMERKUNG2.
        QCOMPARE(issue("B", "BEMERKUNG2").toString(), QStringLiteral("zwei"));
        QCOMPARE(issue("A", "PREIS").toDouble(), 2.5);
        // AKTGESAMTLAGERBESTAND is A's total after the issue, the same aStock − 20 as the article.
        QCOMPARE(issue("A", "AKTGESAMTLAGERBESTAND").toDouble(), aStock - 20);
        // The issue rows carry the same time of day as the receipt row in Eingang.
        QCOMPARE(issue("B", "UHRZEIT").toString(),
                 test::scalar(fx.lager(), QStringLiteral("SELECT UHRZEIT FROM Eingang")).toString());
    }

    // Without components the receipt is an ordinary one after the information 1350.
    void withoutComponents() {
        // With the bill of materials emptied, F has no components at all.
        test::sql(fx.lager(), QStringLiteral("DELETE FROM Stckliste"));
        test::ScriptedAsker asker;
        ReceiptInput in = finished();
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        // 1350 is an information, not a question, so it lands in informed and leaves asked empty.
        QCOMPARE(asker.informed, QStringList{catText(msg::KeineStueckliste)});
        QVERIFY(asker.asked.isEmpty());
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), 0);
    }

    // Another workstation changes a component's row after the checks, while the receipt's
    // transaction has locked the articles but not yet their rows: the checks run again on the
    // locked rows. An overdraw not asked about asks 1352 then ("No": nothing written); a row
    // blocked meanwhile fails the booking.
    void changedUnderLock_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("questions");
        // A's row drops from 50 to 5, below the 20 needed, after it passed the first check; the
        // recheck asks 1352 and its No fails the booking.
        QTest::newRow("überbucht, Nein")
            << "UPDATE Lagerorte SET LAGERORTBESTAND = 5 WHERE ARTIKELNUMMER = 'A'"
            << "JN" << 2;
        // B's row is blocked after 1351 was answered; the recheck fails the booking without asking
        // anything more.
        QTest::newRow("gesperrt") << "UPDATE Lagerorte SET GESPERRT = 'J' WHERE ARTIKELNUMMER = 'B'"
                                  << "J" << 1;
    }
    void changedUnderLock() {
        QFETCH(QString, change);
        QFETCH(QString, answers);
        // 50 at RA passes the first check, so a 1352 can only come from the recheck.
        fx.addRow(QStringLiteral("A"), 1, QStringLiteral("RA"), 50);
        // A second connection, outside this booking's transaction, plays the other workstation.
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        bool changed = false;
        FlowOptions options = test::BookingFixture::flow([&](Step s) {
            // The changed flag runs the update only once, even if the step is reported for more
            // than one locked article.
            if (s == Step::ArticleLocked && !changed) {
                changed = true;
                test::sql(other, change);
            }
        });
        test::ScriptedAsker asker(answersOf(answers));
        ReceiptInput in = finished();
        const Result r = bookReceipt(*fx.session, asker, in, options);
        // Shows the hook reached ArticleLocked, so the failure comes from the recheck and not from
        // the first checks.
        QVERIFY(changed);
        QCOMPARE(r.status, Status::Failed);
        QTEST(int(asker.asked.size()), "questions");
        // With two scripted answers the last question is 1352, otherwise 1351.
        QCOMPARE(asker.asked.last(),
                 answers.size() > 1 ? catText(msg::StuecklisteUeberbucht) : catText(msg::StuecklisteBuchen));
        // Nothing survives: no receipt or issue row, no row for F, and F's total still 0.
        QCOMPARE(fx.count(QStringLiteral("Eingang")), 0);
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), 0);
        QCOMPARE(fx.rowStock(QStringLiteral("F"), 1, QStringLiteral("R01")), std::nullopt);
        QCOMPARE(fx.article(QStringLiteral("F"), "LAGERBESTAND").toDouble(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestProduction)
#include "tst_production.moc"
