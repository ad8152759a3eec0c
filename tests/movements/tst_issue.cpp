// The goods issue: the effects of one booking on the article, its location row, the journal and
// the serial numbers; the stock questions before and inside the booking; refusals; the issue
// choice list; serial numbers chosen by hand or first in, first out.
#include "movements/choices.h"
#include "movements/issue.h"
#include "movfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;
using test::day;
using test::why;

namespace {
// The only article that issues are booked against; init creates it fresh before every test
// function and every data row.
const QString kArtikel = QStringLiteral("A1");
// The default booking date; tests compare the journal's LIEFERDATUM and the article's LETZTER_WA
// against it.
const QDate kDay(2024, 3, 10);

// Builds an issue with a fixed order number, clerk, first remark and customer number, which
// effects and batchInParts read back from the journal and the history. The default location text
// has the "warehouse | location [Bstd.: stock]" form of the choice list; warehouse 1 and R01 reach
// the journal's LAGER and LAGERORT.
IssueInput issue(const QString& menge, const QString& lagerort = QStringLiteral("1 | R01 [Bstd.: 10]")) {
    IssueInput in;
    in.artikelnummer = kArtikel;
    in.datum = kDay;
    in.menge = menge;
    in.lagerort = lagerort;
    in.nummer = QStringLiteral("WA-1");
    in.sachbearbeiter = QStringLiteral("Meier");
    // Only the first remark is filled; the journal's BEMERKUNG and the history's A_BEMERKUNG1 both
    // expect "raus".
    in.bemerkungen[0] = QStringLiteral("raus");
    in.kundennummer = QStringLiteral("K7");
    return in;
}

} // namespace

// Every slot books against the shared booking fixture, opened once in initTestCase and reset by
// init before each test function and each data row, so no test sees another's rows.
class TestIssue : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

    // Writes the row stock and the article's total separately so the two can differ; negativeStock
    // relies on this to push only one of them below zero.
    void stock(double row, double total) {
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), row);
        fx.setArticle(kArtikel, "LAGERBESTAND", total);
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }
    // Each test starts with R01 in warehouse 1, R09 in warehouse 2 and article A1 without any
    // stock row. A1 gets no row at R09 unless a test adds one, which the "keine Zeile" refusal
    // depends on.
    void init() {
        fx.reset();
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addLocation(2, QStringLiteral("R09"));
        fx.addArticle(kArtikel);
    }

    // freigeben is the LAGERORT_FREIGEBEN setting; answer is the scripted reply to the question
    // about the location reaching zero, empty where no question may come; journalMenge and
    // journalPreis are the values expected in Ausgang.
    void effects_data() {
        QTest::addColumn<QString>("freigeben");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QVariant>("rowNew"); // invalid: deleted
        QTest::addColumn<double>("journalMenge");
        QTest::addColumn<double>("journalPreis");
        // Row and total both hold 10, so issuing 4 leaves 6 whatever the setting.
        QTest::newRow("Rest bleibt") << "J"
                                     << ""
                                     << "4"
                                     << "" << QVariant(6.0) << 4.0 << 0.0;
        // "4/2" still journals 4; PALETTEN stays 0, as in every row.
        QTest::newRow("Paletten 4/2") << "J"
                                      << ""
                                      << "4/2"
                                      << "" << QVariant(6.0) << 4.0 << 0.0;
        // A price written with a decimal point is accepted and journalled as 1.86.
        QTest::newRow("Preis mit Punkt") << "N"
                                         << ""
                                         << "4"
                                         << "1.86" << QVariant(6.0) << 4.0 << 1.86;
        // Issuing all 10 empties the row: "J" deletes it without a question, "N" keeps it at 0,
        // "F" asks and deletes on Yes or keeps at 0 on No.
        QTest::newRow("auf 0, J") << "J"
                                  << ""
                                  << "10"
                                  << "" << QVariant() << 10.0 << 0.0;
        QTest::newRow("auf 0, N") << "N"
                                  << ""
                                  << "10"
                                  << "" << QVariant(0.0) << 10.0 << 0.0;
        QTest::newRow("auf 0, F Ja") << "F"
                                     << "J"
                                     << "10"
                                     << "" << QVariant() << 10.0 << 0.0;
        QTest::newRow("auf 0, F Nein") << "F"
                                       << "N"
                                       << "10"
                                       << "" << QVariant(0.0) << 10.0 << 0.0;
    }
    // Every row starts from 10 at R01, 10 in total and 4 units per pallet. For "Rest bleibt" the
    // total falls to 10 - 4 = 6 and LAGERBESTAND_PALETTEN must equal palletsOf(6, 4.0).
    void effects() {
        QFETCH(QString, freigeben);
        QFETCH(QString, answer);
        QFETCH(QString, menge);
        QFETCH(QString, preis);
        QFETCH(QVariant, rowNew);
        QFETCH(double, journalMenge);
        QFETCH(double, journalPreis);
        stock(10, 10);
        fx.setArticle(kArtikel, "VERPACKUNGSEINHEIT_PALETTEN", 4.0);
        fx.setSetting("LAGERORT_FREIGEBEN", freigeben);
        // A single answer is scripted only for the "F" rows, so the asked-question check below
        // fails if the zero question comes in any other row.
        test::ScriptedAsker asker(
            answer.isEmpty()
                ? QList<app::Answer>{}
                : QList<app::Answer>{answer == QLatin1String("J") ? app::Answer::Yes : app::Answer::No});
        IssueInput in = issue(menge);
        in.preis = preis;
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        // The expected total is whatever of 10 the journal quantity leaves.
        const double total = 10 - journalMenge;
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), total);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND_PALETTEN").toDouble(), palletsOf(total, 4.0));
        QCOMPARE(fx.article(kArtikel, "LETZTER_WA").toDateTime().date(), kDay);
        const std::optional<double> row = fx.rowStock(kArtikel, 1, QStringLiteral("R01"));
        // The row must still exist exactly when the data row gives a valid rowNew; an invalid
        // QVariant stands for deletion.
        QCOMPARE(row.has_value(), rowNew.isValid());
        if (row)
            QCOMPARE(*row, rowNew.toDouble());
        // The zero question for the location appears only in the rows that carry an answer.
        QCOMPARE(asker.asked.contains(catText(msgkey::LagerortbestandSinktAufNull)), !answer.isEmpty());
        // The total reaching zero is only reported, never asked, and only in the "auf 0" rows.
        QCOMPARE(asker.informed.contains(catText(msgkey::BestandSinktAufNull)), total == 0);

        // Exactly one Ausgang row must exist, and its UHRZEIT must match the time the result
        // reports.
        db::Query j(fx.lager(), QStringLiteral("test"));
        j.exec(QStringLiteral("SELECT * FROM Ausgang"));
        QVERIFY(j.next());
        QCOMPARE(j.date(QStringLiteral("LIEFERDATUM")), kDay);
        QCOMPARE(j.text(QStringLiteral("UHRZEIT")), r.uhrzeit);
        QCOMPARE(j.number(QStringLiteral("LIEFERMENGE")), journalMenge);
        QCOMPARE(j.integer(QStringLiteral("PALETTEN")), 0);
        QCOMPARE(j.integer(QStringLiteral("LAGER")), 1);
        QCOMPARE(j.text(QStringLiteral("LAGERORT")), QStringLiteral("R01"));
        // AKTGESAMTLAGERBESTAND holds the article's total after this booking, 6 or 0 here.
        QCOMPARE(j.number(QStringLiteral("AKTGESAMTLAGERBESTAND")), total);
        QCOMPARE(j.text(QStringLiteral("KUNDENNUMMER")), QStringLiteral("K7"));
        QCOMPARE(j.text(QStringLiteral("AUFTRAGSNUMMER")), QStringLiteral("WA-1"));
        QCOMPARE(j.text(QStringLiteral("BEMERKUNG")), QStringLiteral("raus"));
        QCOMPARE(j.number(QStringLiteral("PREIS")), journalPreis);
        QVERIFY(!j.next());
    }

    // stored is the row's AUSGANGSDATUM and the article's LETZTER_WA before the booking; booking
    // is the issue's date; date and previous are the row dates expected afterwards.
    void dates_data() {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QDate>("booking");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("previous");
        // A later booking moves the old issue date into the previous date and takes its place.
        QTest::newRow("später") << kDay << kDay.addDays(1) << kDay.addDays(1) << kDay;
        // An earlier booking changes neither row date.
        QTest::newRow("früher") << kDay << kDay.addDays(-1) << kDay << QDate(2020, 1, 1);
        // With no stored issue date, the booking date becomes the issue date and the empty date is
        // shifted into the previous date, replacing the one set below.
        QTest::newRow("ohne Datum") << QDate() << kDay << kDay << QDate();
    }
    void dates() {
        QFETCH(QDate, stored);
        QFETCH(QDate, booking);
        QFETCH(QDate, date);
        QFETCH(QDate, previous);
        stock(10, 10);
        // Both row dates are filled so the test can see whether the issue date was shifted into
        // VORLETZTES_AUSGANGSDATUM.
        fx.setRowDate(kArtikel, QStringLiteral("R01"), "AUSGANGSDATUM", stored);
        fx.setRowDate(kArtikel, QStringLiteral("R01"), "VORLETZTES_AUSGANGSDATUM", QDate(2020, 1, 1));
        fx.setArticle(kArtikel, "LETZTER_WA", day(stored));
        IssueInput in = issue(QStringLiteral("1"));
        in.datum = booking;
        test::ScriptedAsker asker;
        QVERIFY(bookIssue(*fx.session, asker, in, test::BookingFixture::flow()).ok());
        // Reads one date column from Lagerorte, which stock leaves with a single row.
        const auto read = [&](const char* column) {
            return test::scalar(fx.lager(),
                                QStringLiteral("SELECT %1 FROM Lagerorte").arg(QLatin1String(column)))
                .toDateTime()
                .date();
        };
        QCOMPARE(read("AUSGANGSDATUM"), date);
        QCOMPARE(read("VORLETZTES_AUSGANGSDATUM"), previous);
        // LETZTER_WA never moves backwards: the later row expects the booking date, the earlier
        // row keeps the stored date.
        QCOMPARE(fx.article(kArtikel, "LETZTER_WA").toDateTime().date(), std::max(stored, booking));
    }

    // Total below 0 is asked during the checks, the location below 0 before the transaction.
    void negativeStock_data() {
        // row and total are the starting stocks, yes is the single scripted answer, question is
        // the only question expected, and status is the expected outcome.
        QTest::addColumn<double>("row");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("status");
        // Total 3 with row 10: issuing 5 drives only the total below zero (3 - 5 = -2); this is
        // asked during the checks, and No stops with Status::Stopped.
        QTest::newRow("Gesamt, Nein")
            << 10.0 << 3.0 << false << catText(msgkey::BestandSinktUnterNull) << int(Status::Stopped);
        QTest::newRow("Gesamt, Ja") << 10.0 << 3.0 << true << catText(msgkey::BestandSinktUnterNull)
                                    << int(Status::Booked);
        // Row 3 with total 10: only the location goes below zero (3 - 5 = -2); No ends with
        // LocationStockRefused.
        QTest::newRow("Lagerort, Nein")
            << 3.0 << 10.0 << false << catText(msgkey::LagerortbestandUnterNullWarenausgang)
            << int(Status::LocationStockRefused);
        QTest::newRow("Lagerort, Ja")
            << 3.0 << 10.0 << true << catText(msgkey::LagerortbestandUnterNullWarenausgang)
            << int(Status::Booked);
    }
    void negativeStock() {
        QFETCH(double, row);
        QFETCH(double, total);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(int, status);
        stock(row, total);
        // Taken before the booking so a refusal can be shown to leave every table unchanged.
        const QStringList before = fx.snapshot();
        test::ScriptedAsker asker({yes ? app::Answer::Yes : app::Answer::No});
        IssueInput in = issue(QStringLiteral("5"));
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        QCOMPARE(int(r.status), status);
        // Exactly one question comes in each row, because the other stock stays at or above zero.
        QCOMPARE(asker.asked, QStringList{question});
        if (r.ok()) {
            // On Yes both stocks drop by 5, e.g. total 3 to -2 and row 10 to 5.
            QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), total - 5);
            QCOMPARE(*fx.rowStock(kArtikel, 1, QStringLiteral("R01")), row - 5);
            return;
        }
        QCOMPARE(fx.snapshot(), before);
        if (r.status == Status::Stopped) {
            QCOMPARE(r.message, catText(msgkey::WarenausgangNichtGebucht));
        } else {
            QCOMPARE(r.message, catText(msgkey::WarenausgangAbgebrochen));
            QCOMPARE(r.locationStock, 3.0);
            QCOMPARE(r.focus, Field::Menge);
        }
    }

    // The location's stock drops on another workstation after the questions were asked: the
    // question of a negative location stock comes after all, and "No" leaves everything as it was.
    void locationDroppedMeanwhile() {
        // Row 5 and total 10: issuing 5 takes the row to exactly zero, so under "F" the zero
        // question is asked first.
        stock(5, 10);
        fx.setSetting("LAGERORT_FREIGEBEN", QStringLiteral("F"));
        // A second connection stands for another workstation changing the data while a question is
        // open.
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        // Yes to the zero question, then No to the below-zero question that the drop brings on.
        test::ScriptedAsker asker({app::Answer::Yes, app::Answer::No});
        // While the zero question is open, the other connection lowers the row to 2, so the issue
        // of 5 now takes it to 2 - 5 = -3.
        asker.onQuestion = [&](const QString& q) {
            if (q == catText(msgkey::LagerortbestandSinktAufNull))
                test::sql(other, QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = 2"));
        };
        IssueInput in = issue(QStringLiteral("5"));
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        // The refusal reports the re-read stock 2, not the 5 seen during the checks.
        QCOMPARE(r.status, Status::LocationStockRefused);
        QCOMPARE(r.locationStock, 2.0);
        QCOMPARE(asker.asked, (QStringList{catText(msgkey::LagerortbestandSinktAufNull),
                                           catText(msgkey::LagerortbestandUnterNullWarenausgang)}));
        // No journal row is written, the total stays 10, and the row keeps the other workstation's
        // 2.
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), 0);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 10.0);
        QCOMPARE(*fx.rowStock(kArtikel, 1, QStringLiteral("R01")), 2.0);
    }

    void refused_data() {
        // rowBlocked blocks A1's row at R01, masterBlocked blocks R01 in the Lager master; each
        // case expects a message and the field to focus.
        QTest::addColumn<bool>("rowBlocked");
        QTest::addColumn<bool>("masterBlocked");
        QTest::addColumn<QString>("lagerort");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::newRow("Zeile gesperrt")
            << true << false << "1 | R01"
            << "" << catText(msg::LagerortFuerArtikelGesperrt) << int(Field::Lagerort);
        QTest::newRow("Lagerort gesperrt") << false << true << "1 | R01"
                                           << "" << catText(msg::LagerortGesperrt) << int(Field::Lagerort);
        // R09 exists in the master for warehouse 2, but A1 has no row there.
        QTest::newRow("keine Zeile") << false << false << "2 | R09"
                                     << "" << catText(msg::LagerortUngueltig) << int(Field::Lagerort);
        // "1,2,3" is not a valid price, so focus goes to the price field instead of the location.
        QTest::newRow("Preis keine Zahl") << false << false << "1 | R01"
                                          << "1,2,3" << catText(msg::PreisUngueltig) << int(Field::Preis);
        // An empty location text asks the user to choose one.
        QTest::newRow("kein Lagerort") << false << false << ""
                                       << "" << catText(msg::LagerortWaehlen) << int(Field::Lagerort);
    }
    // One unit is issued from a row of 10; the asker has no answers scripted, and every refusal
    // must leave the snapshot unchanged.
    void refused() {
        QFETCH(bool, rowBlocked);
        QFETCH(bool, masterBlocked);
        QFETCH(QString, lagerort);
        QFETCH(QString, preis);
        QFETCH(QString, message);
        QFETCH(int, focus);
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 10, rowBlocked);
        fx.setArticle(kArtikel, "LAGERBESTAND", 10.0);
        if (masterBlocked)
            test::sql(fx.lager(), QStringLiteral("UPDATE Lager SET GESPERRT = 'J' WHERE LAGERORT = 'R01'"));
        const QStringList before = fx.snapshot();
        IssueInput in = issue(QStringLiteral("1"), lagerort);
        in.preis = preis;
        test::ScriptedAsker asker;
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.focus), focus);
        QCOMPARE(fx.snapshot(), before);
    }

    // The row is blocked on another workstation after the checks: refused under the locks.
    void blockedMeanwhile() {
        // The scripted Yes answers the first question asked. The hook then blocks every Lagerorte
        // row through another connection, so the block lands after the checks and can only be
        // found under the locks.
        stock(10, 10);
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        test::ScriptedAsker asker({app::Answer::Yes});
        asker.onQuestion = [&](const QString&) {
            test::sql(other, QStringLiteral("UPDATE Lagerorte SET GESPERRT = 'J'"));
        };
        const QStringList before = fx.snapshot();
        IssueInput in = issue(QStringLiteral("1"));
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        // The late block is refused with the same message as a row blocked from the start, and no
        // journal row is written.
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, catText(msg::LagerortFuerArtikelGesperrt));
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), 0);
        Q_UNUSED(before);
    }

    // R03 is blocked in the master; R04 and the row at OHNE-STAMM are set up below.
    void choiceList() {
        fx.addLocation(1, QStringLiteral("R02"));
        fx.addLocation(1, QStringLiteral("R03"), {}, true);
        fx.addLocation(1, QStringLiteral("R04"));
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 12);
        fx.addRow(kArtikel, 1, QStringLiteral("R02"), 2.5);
        fx.addRow(kArtikel, 1, QStringLiteral("R03"), 1);        // master blocked
        fx.addRow(kArtikel, 1, QStringLiteral("R04"), 1, true);  // row blocked
        fx.addRow(kArtikel, 3, QStringLiteral("OHNE-STAMM"), 1); // not in the master
        fx.setRowDate(kArtikel, QStringLiteral("R01"), "EINGANGSDATUM", kDay);
        fx.setRowDate(kArtikel, QStringLiteral("R02"), "EINGANGSDATUM", kDay.addDays(-5));
        // Only R02 and R01 are offered: the master-blocked R03, the row-blocked R04 and the row
        // without a master entry are left out. R02, received five days earlier, comes first, and
        // its stock is shown with a decimal comma, 2.5 as "2,5".
        const SourceList list = issueLocations(fx.lager(), kArtikel);
        QCOMPARE(list.texts(), (QStringList{QStringLiteral("1 | R02 [Bstd.: 2,5]"),
                                            QStringLiteral("1 | R01 [Bstd.: 12]")}));
        // With more than one entry, nothing is preselected.
        QCOMPARE(list.selected, -1);
        test::sql(fx.lager(), QStringLiteral("DELETE FROM Lagerorte WHERE LAGERORT = 'R02'"));
        // With a single entry left, it is preselected at index 0.
        QCOMPARE(issueLocations(fx.lager(), kArtikel).selected, 0);
        // The transfer's source list: warehouse and location descending, stock 0 included.
        fx.addRow(kArtikel, 2, QStringLiteral("R09"), 0);
        // R03, R04 and OHNE-STAMM are left out of this list as well, while R09 at 0 is kept.
        QCOMPARE(transferSourceLocations(fx.lager(), kArtikel).texts(),
                 (QStringList{QStringLiteral("2 | R09 [Bstd.: 0]"), QStringLiteral("1 | R01 [Bstd.: 12]")}));
    }

    void batchInParts() {
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        stock(10, 10);
        // Batch C1 holds 10 at 1|R01, received three days before kDay at 09:15.
        fx.addSerial(kArtikel, QStringLiteral("C1"), 10, 1, QStringLiteral("R01"), kDay.addDays(-3),
                     QStringLiteral("09:15:00"));
        test::ScriptedAsker asker;
        QString firstTime;
        // Two issues of 3 and 7 each take their whole Menge from C1.
        for (const QString& part : {QStringLiteral("3"), QStringLiteral("7")}) {
            IssueInput in = issue(part);
            in.serien = {{QStringLiteral("C1"), part}};
            const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
            QVERIFY2(r.ok(), qPrintable(why(r)));
            // Keeps the first booking's time; the history row of 3 must carry it.
            if (firstTime.isEmpty())
                firstTime = r.uhrzeit;
            // After the first part C1 holds 10 - 3 = 7.
            if (part == QLatin1String("3"))
                QCOMPARE(
                    test::scalar(fx.lager(), QStringLiteral("SELECT MENGE FROM Seriennummern")).toDouble(),
                    7.0);
        }
        // After the second part C1 is gone from Seriennummern, and each part has left one history
        // row.
        QCOMPARE(fx.count(QStringLiteral("Seriennummern")), 0);
        QCOMPARE(fx.count(QStringLiteral("Seriennummern_alt")), 2);
        db::Query h(fx.lager(), QStringLiteral("test"));
        // Sorting by MENGE puts the first part, 3, first.
        h.exec(QStringLiteral("SELECT * FROM Seriennummern_alt ORDER BY MENGE"));
        QVERIFY(h.next());
        QCOMPARE(h.number(QStringLiteral("MENGE")), 3.0);
        QCOMPARE(h.text(QStringLiteral("SERIENCHARGENNUMMER")), QStringLiteral("C1"));
        // The history row keeps the batch's receipt date, time and remark together with the
        // issue's date, time, remark and customer.
        QCOMPARE(h.date(QStringLiteral("EINGANGSDATUM")), kDay.addDays(-3));
        QCOMPARE(h.text(QStringLiteral("E_UHRZEIT")), QStringLiteral("09:15:00"));
        QCOMPARE(h.text(QStringLiteral("E_BEMERKUNG1")), QStringLiteral("Eingang C1"));
        QCOMPARE(h.date(QStringLiteral("AUSGANGSDATUM")), kDay);
        QCOMPARE(h.text(QStringLiteral("A_UHRZEIT")), firstTime);
        QCOMPARE(h.text(QStringLiteral("A_BEMERKUNG1")), QStringLiteral("raus"));
        QCOMPARE(h.text(QStringLiteral("KUNDENNUMMER")), QStringLiteral("K7"));
        QVERIFY(h.next());
        QCOMPARE(h.number(QStringLiteral("MENGE")), 7.0);
    }

    void serialRefused_data() {
        // nummer and menge fill the second serial line; message is the refusal text expected.
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("message");
        // The unknown number leads its message.
        QTest::newRow("nicht vorhanden") << "X9"
                                         << "1"
                                         << "X9" + catText(msg::SeriennummerNichtVorhanden);
        // 11 against a batch of 10: the available quantity closes the message.
        QTest::newRow("zu viel") << "C1"
                                 << "11" << catText(msg::SerienMengeZuGross) + "10";
        QTest::newRow("keine Zahl") << "C1"
                                    << "x" << catText(msgkey::SerienMengeNichtNumerisch);
    }
    void serialRefused() {
        QFETCH(QString, nummer);
        QFETCH(QString, menge);
        QFETCH(QString, message);
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        stock(20, 20);
        fx.addSerial(kArtikel, QStringLiteral("C1"), 10, 1, QStringLiteral("R01"), kDay);
        const QStringList before = fx.snapshot();
        IssueInput in = issue(QStringLiteral("11"));
        in.serien = {{}, {nummer, menge}};
        test::ScriptedAsker asker;
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(r.focusIndex, 1);
        QCOMPARE(fx.snapshot(), before);
    }

    // Rows that cover less than "Menge": asked; the journal carries the whole quantity.
    void serialSumBelowQuantity() {
        // Menge 8 but only 5 from C1: the deviating sum is asked, Yes books, the journal carries 8
        // and C1 keeps 10 - 5 = 5.
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        stock(20, 20);
        fx.addSerial(kArtikel, QStringLiteral("C1"), 10, 1, QStringLiteral("R01"), kDay);
        IssueInput in = issue(QStringLiteral("8"));
        in.serien = {{QStringLiteral("C1"), QStringLiteral("5")}};
        test::ScriptedAsker asker({app::Answer::Yes});
        QVERIFY(bookIssue(*fx.session, asker, in, test::BookingFixture::flow()).ok());
        QCOMPARE(asker.asked, QStringList{catText(msgkey::SerienSummeAbweichend)});
        QCOMPARE(test::scalar(fx.lager(), QStringLiteral("SELECT LIEFERMENGE FROM Ausgang")).toDouble(), 8.0);
        QCOMPARE(test::scalar(fx.lager(), QStringLiteral("SELECT MENGE FROM Seriennummern")).toDouble(), 5.0);
    }

    // The number is issued on another workstation between the checks and the booking.
    void serialIssuedMeanwhile() {
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        stock(20, 20);
        fx.addSerial(kArtikel, QStringLiteral("C1"), 10, 1, QStringLiteral("R01"), kDay);
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        test::ScriptedAsker asker({app::Answer::Yes});
        // While the sum question is open, the other connection cuts C1 to 2, so taking 5 no longer
        // fits.
        asker.onQuestion = [&](const QString&) {
            test::sql(other, QStringLiteral("UPDATE Seriennummern SET MENGE = 2"));
        };
        IssueInput in = issue(QStringLiteral("8"));
        in.serien = {{QStringLiteral("C1"), QStringLiteral("5")}};
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        // The refusal names C1; no journal or history row is written and the total stays 20.
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, catText(msgkey::SerienInzwischenGeaendert).arg(QStringLiteral("C1")));
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), 0);
        QCOMPARE(fx.count(QStringLiteral("Seriennummern_alt")), 0);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 20.0);
    }

    // First in, first out across batches and locations.
    void fifo() {
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        // A1 has 15 at 1|R01 and 4 at 2|R09, 19 in total to match.
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 15);
        fx.addRow(kArtikel, 2, QStringLiteral("R09"), 4);
        fx.setArticle(kArtikel, "LAGERBESTAND", 19.0);
        // C-NEU is the newest; C-MITTE-A and C-MITTE-B share a receipt day and time; C-ALT, at
        // 2|R09, is the oldest.
        fx.addSerial(kArtikel, QStringLiteral("C-NEU"), 10, 1, QStringLiteral("R01"), kDay,
                     QStringLiteral("10:00:00"));
        fx.addSerial(kArtikel, QStringLiteral("C-MITTE-B"), 3, 1, QStringLiteral("R01"), kDay.addDays(-1),
                     QStringLiteral("08:00:00"));
        fx.addSerial(kArtikel, QStringLiteral("C-MITTE-A"), 2, 1, QStringLiteral("R01"), kDay.addDays(-1),
                     QStringLiteral("08:00:00"));
        fx.addSerial(kArtikel, QStringLiteral("C-ALT"), 4, 2, QStringLiteral("R09"), kDay.addDays(-9),
                     QStringLiteral("17:00:00"));

        // Filling 7 takes the oldest first: all 4 of C-ALT, then the two same-time batches with
        // C-MITTE-A first, all 2 of it, and 1 of C-MITTE-B's 3; 4 + 2 + 1 = 7, and C-NEU stays
        // untouched.
        const auto filled = serials::fifoFill(fx.lager(), kArtikel, QStringLiteral("7"));
        QVERIFY(std::holds_alternative<QList<serials::FifoRow>>(filled));
        const QList<serials::FifoRow> rows = std::get<QList<serials::FifoRow>>(filled);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).nummer, QStringLiteral("C-ALT"));
        QCOMPARE(rows.at(0).menge, 4.0);
        QCOMPARE(rows.at(0).lager, 2);
        QCOMPARE(rows.at(1).nummer, QStringLiteral("C-MITTE-A"));
        QCOMPARE(rows.at(1).menge, 2.0);
        QCOMPARE(rows.at(2).nummer, QStringLiteral("C-MITTE-B"));
        QCOMPARE(rows.at(2).menge, 1.0);
        // 20 exceeds the 19 the batches hold (10 + 3 + 2 + 4).
        QCOMPARE(std::get<serials::FifoError>(serials::fifoFill(fx.lager(), kArtikel, QStringLiteral("20"))),
                 serials::FifoError::NotEnough);
        QCOMPARE(
            std::get<serials::FifoError>(serials::fifoFill(fx.lager(), kArtikel, QStringLiteral("viel"))),
            serials::FifoError::QuantityNotNumber);

        // Booked from the location of the first number; the numbers keep their receipt location.
        IssueInput in = issue(QStringLiteral("7"), QStringLiteral("2 | R09 [Bstd.: 4]"));
        // Each FIFO row becomes a serial line with its quantity as text.
        for (const serials::FifoRow& r : rows)
            in.serien << serials::IssueRow{r.nummer, QString::number(r.menge)};
        test::ScriptedAsker asker({app::Answer::Yes});
        // 7 issued from 2|R09, where the row holds 4, drives it to -3, so the below-zero question
        // is asked and answered Yes.
        const Result r = bookIssue(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        QCOMPARE(asker.asked, QStringList{catText(msgkey::LagerortbestandUnterNullWarenausgang)});
        // C-ALT and C-MITTE-A are used up and removed; C-NEU and C-MITTE-B remain, the latter with
        // 3 - 1 = 2, and each of the three numbers left a history row.
        QCOMPARE(fx.count(QStringLiteral("Seriennummern")), 2);
        QCOMPARE(test::scalar(fx.lager(),
                              QStringLiteral("SELECT MENGE FROM Seriennummern WHERE SERIENCHARGENNUMMER = "
                                             "'C-MITTE-B'"))
                     .toDouble(),
                 2.0);
        QCOMPARE(fx.count(QStringLiteral("Seriennummern_alt")), 3);
    }

    // Form defaults: VORGABE_WA_MENGE 3 becomes "3", VK_EURO 1.5 is shown as "1,5", the next
    // number after WANUMMER 7 is "8", and the setting "F" selects FIFO with its mode text.
    void presets() {
        fx.setArticle(kArtikel, "VORGABE_WA_MENGE", 3.0);
        fx.setArticle(kArtikel, "VK_EURO", 1.5);
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WANUMMER = 7"));
        fx.setSetting("WARENAUSGANG_MANUELL_FIFO_LIFO", QStringLiteral("F"));
        const IssuePreset p = issuePreset(*fx.session, kArtikel);
        QCOMPARE(p.menge, QStringLiteral("3"));
        QCOMPARE(p.preis, QStringLiteral("1,5"));
        QCOMPARE(p.nummer, QStringLiteral("8"));
        QVERIFY(p.fifo);
        QCOMPARE(p.modusText, catText(msgkey::SerienModusFifo));
    }
};

QTEST_GUILESS_MAIN(TestIssue)
#include "tst_issue.moc"
