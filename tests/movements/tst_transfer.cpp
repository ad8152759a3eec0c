// The stock transfer between two locations of an article and the transfer of a location's stock
// back to the articles' main locations.
#include "movements/transfer.h"
#include "movfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;
using test::day;
using test::why;

namespace {
const QString kArtikel = QStringLiteral("A1");
// The booking date of the transfers. The tests compare the row and article dates with it.
const QDate kDay(2024, 3, 10);

// Default transfer: from R01, given as the list text with its stock of 10, to R02. Order number,
// clerk and remark are checked again in the Umbuch journal row.
TransferInput transfer(const QString& menge, const QString& von = QStringLiteral("1 | R01 [Bstd.: 10]"),
                       const QString& nach = QStringLiteral("1 | R02")) {
    TransferInput in;
    in.artikelnummer = kArtikel;
    in.datum = kDay;
    in.menge = menge;
    in.von = von;
    in.nach = nach;
    in.nummer = QStringLiteral("U-1");
    in.sachbearbeiter = QStringLiteral("Meier");
    in.bemerkungen[0] = QStringLiteral("um");
    return in;
}

// Reads one date column of the article's Lagerorte row at a location. The column name is put in
// with arg because only values are bound. A NULL value gives an invalid QDate, which the tests
// compare with QDate().
QDate rowDate(const db::Connection& c, const QString& artikel, const QString& ort, const char* column) {
    return test::scalar(
               c,
               QStringLiteral("SELECT %1 FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND LAGERORT = :P2")
                   .arg(QLatin1String(column)),
               {artikel, ort})
        .toDateTime()
        .date();
}
} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }
    // Warehouse 1 gets R01 to R03. A1 has a stock of 10, all of it at R01.
    void init() {
        fx.reset();
        for (const char* ort : {"R01", "R02", "R03"})
            fx.addLocation(1, QLatin1String(ort));
        fx.addArticle(kArtikel, 10);
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 10);
    }

    // freigeben is the LAGERORT_FREIGEBEN setting. answer is the scripted reply (J yes, N no,
    // empty none). sourceNew and targetNew are the stocks expected afterwards at R01 and R02,
    // where invalid means the row is gone.
    void effects_data() {
        QTest::addColumn<QString>("freigeben");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QVariant>("target"); // existing target stock, invalid: none
        QTest::addColumn<QVariant>("sourceNew");
        QTest::addColumn<QVariant>("targetNew");
        QTest::addColumn<QString>("question");
        const QVariant none;
        // Moving 4 leaves 10 - 4 = 6 at R01 and creates R02 with 4.
        QTest::newRow("neue Zielzeile") << "N"
                                        << ""
                                        << "4" << none << QVariant(6.0) << QVariant(4.0) << "";
        // Moving 12 of the source's 10 is not refused. R01 goes to -2 and R02 gets 12.
        QTest::newRow("mehr als Quelle") << "N"
                                         << ""
                                         << "12" << none << QVariant(-2.0) << QVariant(12.0) << "";
        // R01 drops to 0 and R02 has 1 + 10 = 11. With N the emptied source row is kept.
        QTest::newRow("Quelle leer, N") << "N"
                                        << ""
                                        << "10" << QVariant(1.0) << QVariant(0.0) << QVariant(11.0) << "";
        // With J the source row that reached 0 is removed without a question.
        QTest::newRow("Quelle leer, J") << "J"
                                        << ""
                                        << "10" << QVariant(1.0) << none << QVariant(11.0) << "";
        // With F the user is asked LagerortbestandSinktAufNull; Yes removes the row and No keeps
        // it at 0.
        QTest::newRow("Quelle leer, F Ja") << "F"
                                           << "J"
                                           << "10" << QVariant(1.0) << none << QVariant(11.0)
                                           << catText(msgkey::LagerortbestandSinktAufNull);
        QTest::newRow("Quelle leer, F Nein") << "F"
                                             << "N"
                                             << "10" << QVariant(1.0) << QVariant(0.0) << QVariant(11.0)
                                             << catText(msgkey::LagerortbestandSinktAufNull);
        // R02 starts at -4, and adding 4 brings it to 0. With J that target row is removed.
        QTest::newRow("Ziel auf 0, J") << "J"
                                       << ""
                                       << "4" << QVariant(-4.0) << QVariant(6.0) << none << "";
        // With F, a target rising to 0 asks LagerortbestandSteigtAufNull, and Yes removes it.
        QTest::newRow("Ziel auf 0, F Ja") << "F"
                                          << "J"
                                          << "4" << QVariant(-4.0) << QVariant(6.0) << none
                                          << catText(msgkey::LagerortbestandSteigtAufNull);
    }
    void effects() {
        QFETCH(QString, freigeben);
        QFETCH(QString, answer);
        QFETCH(QString, menge);
        QFETCH(QVariant, target);
        QFETCH(QVariant, sourceNew);
        QFETCH(QVariant, targetNew);
        QFETCH(QString, question);
        // An R02 row exists beforehand only when the data row gives its stock.
        if (target.isValid())
            fx.addRow(kArtikel, 1, QStringLiteral("R02"), target.toDouble());
        fx.setSetting("LAGERORT_FREIGEBEN", freigeben);
        test::ScriptedAsker asker(
            answer.isEmpty()
                ? QList<app::Answer>{}
                : QList<app::Answer>{answer == QLatin1String("J") ? app::Answer::Yes : app::Answer::No});
        TransferInput in = transfer(menge);
        const Result r = bookTransfer(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        QCOMPARE(asker.asked, question.isEmpty() ? QStringList() : QStringList{question});
        // A row must exist exactly when a stock is expected, and then hold that stock.
        const auto check = [&](const QString& ort, const QVariant& expected) {
            const std::optional<double> s = fx.rowStock(kArtikel, 1, ort);
            QCOMPARE(s.has_value(), expected.isValid());
            if (s)
                QCOMPARE(*s, expected.toDouble());
        };
        check(QStringLiteral("R01"), sourceNew);
        check(QStringLiteral("R02"), targetNew);
        // A transfer only moves stock between locations. The article's total stays 10 even where
        // the source goes negative.
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 10.0);
        QCOMPARE(fx.article(kArtikel, "LETZTE_UMB").toDateTime().date(), kDay);
        // A target row created by the transfer gets the transfer date but no receipt date.
        if (!target.isValid()) {
            QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R02"), "UMBUCHUNGSDATUM"), kDay);
            QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R02"), "EINGANGSDATUM"), QDate());
        }

        // Exactly one journal row is written. Its time equals the result's, and its quantity is
        // the number parsed from the input text.
        db::Query j(fx.lager(), QStringLiteral("test"));
        j.exec(QStringLiteral("SELECT * FROM Umbuch"));
        QVERIFY(j.next());
        QCOMPARE(j.date(QStringLiteral("UMBUCHDATUM")), kDay);
        QCOMPARE(j.text(QStringLiteral("UHRZEIT")), r.uhrzeit);
        QCOMPARE(j.number(QStringLiteral("MENGE")), std::get<QuantityText>(readQuantity(menge, false)).menge);
        QCOMPARE(j.integer(QStringLiteral("AUSGANGSLAGER")), 1);
        QCOMPARE(j.text(QStringLiteral("AUSGANGSLAGERORT")), QStringLiteral("R01"));
        QCOMPARE(j.integer(QStringLiteral("EINGANGSLAGER")), 1);
        QCOMPARE(j.text(QStringLiteral("EINGANGSLAGERORT")), QStringLiteral("R02"));
        QCOMPARE(j.text(QStringLiteral("SACHBEARBEITER")), QStringLiteral("Meier"));
        QCOMPARE(j.text(QStringLiteral("BEMERKUNG")), QStringLiteral("um"));
        QCOMPARE(j.text(QStringLiteral("AUFTRAGSNUMMER")), QStringLiteral("U-1"));
        QVERIFY(!j.next());
    }

    // The transfer tab writes the transfer date but no previous transfer date.
    void dates() {
        // R02 already carries a transfer date of kDay, and the article's last transfer date is
        // kDay too.
        fx.addRow(kArtikel, 1, QStringLiteral("R02"), 1);
        fx.setRowDate(kArtikel, QStringLiteral("R02"), "UMBUCHUNGSDATUM", kDay);
        fx.setArticle(kArtikel, "LETZTE_UMB", day(kDay));
        // A transfer dated three days earlier leaves R02's and the article's later dates alone.
        // R01, which had no date, gets the earlier one.
        TransferInput earlier = transfer(QStringLiteral("1"));
        earlier.datum = kDay.addDays(-3);
        test::ScriptedAsker asker;
        QVERIFY(bookTransfer(*fx.session, asker, earlier, test::BookingFixture::flow()).ok());
        QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R02"), "UMBUCHUNGSDATUM"), kDay);
        QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R01"), "UMBUCHUNGSDATUM"), kDay.addDays(-3));
        QCOMPARE(fx.article(kArtikel, "LETZTE_UMB").toDateTime().date(), kDay);
        // A later transfer moves R02's and the article's date forward, yet the previous transfer
        // date of R02 stays empty.
        TransferInput later = transfer(QStringLiteral("1"));
        later.datum = kDay.addDays(2);
        QVERIFY(bookTransfer(*fx.session, asker, later, test::BookingFixture::flow()).ok());
        QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R02"), "UMBUCHUNGSDATUM"), kDay.addDays(2));
        QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R02"), "VORLETZTES_UMBUCHUNGSDATUM"), QDate());
        QCOMPARE(fx.article(kArtikel, "LETZTE_UMB").toDateTime().date(), kDay.addDays(2));
    }

    // vorschlag is the LAGERORTVORSCHLAG setting, and focus is the field the refusal points to.
    void refused_data() {
        QTest::addColumn<QString>("vorschlag");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        const int aus = int(Field::LagerortAusgang), ein = int(Field::LagerortEingang);
        QTest::newRow("Menge") << "A"
                               << "x"
                               << "1 | R01"
                               << "1 | R02" << catText(msg::MengeNichtNumerisch) << int(Field::Menge);
        // The transfer accepts no pallet part, and "4/2" is refused as non-numeric.
        QTest::newRow("keine Paletten")
            << "A"
            << "4/2"
            << "1 | R01"
            << "1 | R02" << catText(msg::MengeNichtNumerisch) << int(Field::Menge);
        QTest::newRow("ohne Quelle") << "A"
                                     << "1"
                                     << ""
                                     << "1 | R02" << catText(msgkey::AusgangslagerortWaehlen) << aus;
        QTest::newRow("ohne Ziel") << "A"
                                   << "1"
                                   << "1 | R01"
                                   << "" << catText(msgkey::EingangslagerortWaehlen) << ein;
        // Source and target name the same location, and the focus goes to the target.
        QTest::newRow("gleich") << "A"
                                << "1"
                                << "1 | R01 [Bstd.: 10]"
                                << "1 | R01" << catText(msg::ListeAusgangGleichEingang) << ein;
        // "R01" has no warehouse part, so the source is invalid.
        QTest::newRow("Quelle ungültig") << "A"
                                         << "1"
                                         << "R01"
                                         << "1 | R02" << catText(msgkey::AusgangslagerortUngueltig) << aus;
        QTest::newRow("Quelle Lagernummer")
            << "A"
            << "1"
            << "x | R01"
            << "1 | R02" << catText(msgkey::AusgangslagerNummerUngueltig) << aus;
        QTest::newRow("Ziel Lagernummer")
            << "A"
            << "1"
            << "1 | R01"
            << "y | R02" << catText(msgkey::EingangslagerNummerUngueltig) << ein;
        // The only row at R03 belongs to article B, so R03 is no source for A1.
        QTest::newRow("Quelle ohne Zeile") << "A"
                                           << "1"
                                           << "1 | R03"
                                           << "1 | R02" << catText(msgkey::AusgangslagerortUngueltig) << aus;
        // Under AF, R03 holds B's row and is refused as A1's target.
        QTest::newRow("Ziel nicht frei (AF)")
            << "AF"
            << "1"
            << "1 | R01"
            << "1 | R03" << catText(msgkey::EingangslagerortUngueltig) << ein;
        // Under AF1 only a quantity of 1 is accepted.
        QTest::newRow("AF1 Menge 2") << "AF1"
                                     << "2"
                                     << "1 | R01"
                                     << "1 | R02" << catText(msgkey::MengeNurEins) << int(Field::Menge);
    }
    void refused() {
        QFETCH(QString, vorschlag);
        QFETCH(QString, menge);
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(QString, message);
        QFETCH(int, focus);
        // Article B occupies R03 for the two rows above.
        fx.addArticle(QStringLiteral("B"), 1);
        fx.addRow(QStringLiteral("B"), 1, QStringLiteral("R03"), 1);
        fx.setSetting("LAGERORTVORSCHLAG", vorschlag);
        // The snapshot taken before must equal the one after, so a refusal writes nothing.
        const QStringList before = fx.snapshot();
        test::ScriptedAsker asker;
        TransferInput in = transfer(menge, von, nach);
        const Result r = bookTransfer(*fx.session, asker, in, test::BookingFixture::flow());
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.focus), focus);
        QCOMPARE(fx.snapshot(), before);
    }

    void presets() {
        // With the counter at 41, the preset offers the next number, 42. Booking with it stores 42
        // as the counter and writes one WU_BEMERKUNGEN row.
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WUNUMMER = 41"));
        TransferPreset p = transferPreset(*fx.session, kArtikel);
        QCOMPARE(p.nummer, QStringLiteral("42"));
        QVERIFY(p.listen);
        QCOMPARE(p.menge, QString());
        fx.setArticle(kArtikel, "LAGERBESTAND", 0.0);
        // With the article's stock at 0, the preset no longer sets listen.
        QVERIFY(!transferPreset(*fx.session, kArtikel).listen);
        test::ScriptedAsker asker;
        TransferInput in = transfer(QStringLiteral("1"));
        in.nummer = p.nummer;
        QVERIFY(bookTransfer(*fx.session, asker, in, test::BookingFixture::flow()).counterAdvanced);
        QCOMPARE(test::scalar(fx.lager(), QStringLiteral("SELECT WUNUMMER FROM ALSYSTEM")).toInt(), 42);
        QCOMPARE(fx.count(QStringLiteral("WU_BEMERKUNGEN")), 1);
    }

    // Three articles at R03: one with its main location elsewhere is moved, one without a main
    // location and one whose main location is R03 stay; the message names the two.
    void backToMainLocations_data() {
        QTest::addColumn<QString>("freigeben");
        QTest::addColumn<bool>("rowKept");
        // N keeps A1's emptied R03 row at 0, and J removes it.
        QTest::newRow("N") << "N" << true;
        QTest::newRow("J") << "J" << false;
    }
    void backToMainLocations() {
        QFETCH(QString, freigeben);
        QFETCH(bool, rowKept);
        fx.setSetting("LAGERORT_FREIGEBEN", freigeben);
        const QString b = QStringLiteral("B"), c = QStringLiteral("C");
        // A1 has a row at R02 flagged as its main location (stock 1, transfer date kDay) and 5 at
        // R03. Its total is 10 + 1 + 5 = 16.
        fx.addRow(kArtikel, 1, QStringLiteral("R02"), 1, false, true); // main location
        fx.setRowDate(kArtikel, QStringLiteral("R02"), "UMBUCHUNGSDATUM", kDay);
        fx.addRow(kArtikel, 1, QStringLiteral("R03"), 5);
        fx.setArticle(kArtikel, "LAGERBESTAND", 16.0);
        // B has no main location. C's main location is R03 itself, so both stay where they are.
        fx.addArticle(b, 2);
        fx.addRow(b, 1, QStringLiteral("R03"), 2);
        fx.addArticle(c, 3);
        fx.addRow(c, 1, QStringLiteral("R03"), 3, false, true);

        // The single Yes confirms BestaendeZumHauptlagerort.
        test::ScriptedAsker asker({app::Answer::Yes});
        const MainLocationReturn r =
            returnToMainLocations(*fx.session, asker, locations::LocationRef{1, QStringLiteral("R03")});
        QCOMPARE(r.status, MainLocationReturn::Status::Done);
        QCOMPARE(asker.asked, QStringList{catText(msg::BestaendeZumHauptlagerort)});
        QCOMPARE(r.booked, QStringList{kArtikel});
        QCOMPARE(r.skipped, (QStringList{b, c}));
        // The skipped articles are joined with ", " into the message.
        QCOMPARE(r.message, catText(msgkey::HauptlagerortUebersprungen).arg(QStringLiteral("B, C")));
        // R02 gets A1's 5 from R03, making 1 + 5 = 6. The total 16 is unchanged.
        QCOMPARE(*fx.rowStock(kArtikel, 1, QStringLiteral("R02")), 6.0);
        QCOMPARE(fx.rowStock(kArtikel, 1, QStringLiteral("R03")).has_value(), rowKept);
        QCOMPARE(*fx.rowStock(b, 1, QStringLiteral("R03")), 2.0);
        QCOMPARE(*fx.rowStock(c, 1, QStringLiteral("R03")), 3.0);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 16.0);
        // The main location keeps its previous transfer date.
        QCOMPARE(rowDate(fx.lager(), kArtikel, QStringLiteral("R02"), "VORLETZTES_UMBUCHUNGSDATUM"), kDay);
        // One journal row for A1's 5 from R03 to R02, with clerk "Unbekannt" and remark
        // "Autobuchung".
        db::Query j(fx.lager(), QStringLiteral("test"));
        j.exec(QStringLiteral("SELECT * FROM Umbuch"));
        QVERIFY(j.next());
        QCOMPARE(j.number(QStringLiteral("MENGE")), 5.0);
        QCOMPARE(j.text(QStringLiteral("AUSGANGSLAGERORT")), QStringLiteral("R03"));
        QCOMPARE(j.text(QStringLiteral("EINGANGSLAGERORT")), QStringLiteral("R02"));
        QCOMPARE(j.text(QStringLiteral("SACHBEARBEITER")), QStringLiteral("Unbekannt"));
        QCOMPARE(j.text(QStringLiteral("BEMERKUNG")), QStringLiteral("Autobuchung"));
        QVERIFY(!j.next());
    }

    // A failing article leaves nothing of its own behind; the others are booked.
    void backToMainLocationsArticleFails() {
        const QString b = QStringLiteral("B");
        // A1 and B both have their main location at R02 with 0 and stock at R03.
        fx.addRow(kArtikel, 1, QStringLiteral("R02"), 0, false, true);
        fx.addRow(kArtikel, 1, QStringLiteral("R03"), 5);
        fx.addArticle(b, 2);
        fx.addRow(b, 1, QStringLiteral("R02"), 0, false, true);
        fx.addRow(b, 1, QStringLiteral("R03"), 2);
        int calls = 0;
        test::ScriptedAsker asker({app::Answer::Yes});
        // The step hook throws on the first JournalWritten step, which belongs to A1.
        const MainLocationReturn r = returnToMainLocations(
            *fx.session, asker, locations::LocationRef{1, QStringLiteral("R03")}, [&](Step s) {
                if (s == Step::JournalWritten && ++calls == 1)
                    throw db::DbError(QStringLiteral("Test"), QStringLiteral("injected"));
            });
        // A1 is skipped and keeps 5 at R03 and 0 at R02. Only B's journal row remains, and A1's
        // last transfer date stays NULL, so none of A1's writes survive.
        QCOMPARE(r.booked, QStringList{b});
        QCOMPARE(r.skipped, QStringList{kArtikel});
        QCOMPARE(*fx.rowStock(kArtikel, 1, QStringLiteral("R03")), 5.0);
        QCOMPARE(*fx.rowStock(kArtikel, 1, QStringLiteral("R02")), 0.0);
        QCOMPARE(*fx.rowStock(b, 1, QStringLiteral("R02")), 2.0);
        QCOMPARE(fx.count(QStringLiteral("Umbuch")), 1);
        QVERIFY(fx.article(kArtikel, "LETZTE_UMB").isNull());
    }

    void backToMainLocationsNothingThere() {
        test::ScriptedAsker asker;
        // No article has stock at R03, so it returns NoArticles with LagerortOhneArtikel and asks
        // nothing.
        const MainLocationReturn r =
            returnToMainLocations(*fx.session, asker, locations::LocationRef{1, QStringLiteral("R03")});
        QCOMPARE(r.status, MainLocationReturn::Status::NoArticles);
        QCOMPARE(r.message, catText(msgkey::LagerortOhneArtikel));
        QVERIFY(asker.asked.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
