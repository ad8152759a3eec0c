// The goods receipt: what one booking writes to the article, its location row, the journal and
// the serial numbers under the settings that steer it; the checks that refuse it before anything
// is written; the counter, remembered remarks, printing and the follow-up question; premises
// that change between a question and the booking's locks.
#include "movements/receipt.h"
#include "movfixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::answersOf;
using test::catText;
using test::day;
using test::why;

namespace {
// Article that receives in every test; init() creates it together with the location R01.
const QString kArtikel = QStringLiteral("A1");
const QDate kDay(2024, 3, 10);

// Receipt of menge into lagerort under order number N1; the remarks fill the first and the tenth
// slot, which the journal shows as BEMERKUNG and BEMERKUNG10 and the serial rows as E_BEMERKUNG1
// and E_BEMERKUNG10.
ReceiptInput receipt(const QString& menge, const QString& lagerort = QStringLiteral("1 | R01")) {
    ReceiptInput in;
    in.artikelnummer = kArtikel;
    in.datum = kDay;
    in.menge = menge;
    in.lagerort = lagerort;
    in.nummer = QStringLiteral("N1");
    in.sachbearbeiter = QStringLiteral("Meier");
    in.bemerkungen[0] = QStringLiteral("eilig");
    in.bemerkungen[9] = QStringLiteral("zehn");
    return in;
}

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

private slots:
    // Opens the fixture's databases once; init() resets their contents before each test function.
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }
    // Every test starts from a reset fixture with store 1's location R01 and article A1; the tests
    // add their own rows and settings on top.
    void init() {
        fx.reset();
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addArticle(kArtikel);
    }

    // Each row is one receipt under a WE_PREIS_MODUS, an old total and EK, an open order, a
    // second-currency factor and an existing row or none, followed by the expected article, row
    // and journal values after it.
    void effects_data() {
        QTest::addColumn<QString>("preisModus");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<double>("oldTotal");
        QTest::addColumn<QVariant>("ek");
        QTest::addColumn<QVariant>("bestellmenge");
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<QVariant>("row"); // stock of an existing row, invalid: none
        QTest::addColumn<QString>("freigeben");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("ekNew");
        QTest::addColumn<QVariant>("ek2w");
        QTest::addColumn<QVariant>("bestellNew");
        QTest::addColumn<QVariant>("rowNew"); // invalid: no row afterwards
        QTest::addColumn<double>("journalPreis");

        // An invalid QVariant marks an input that is not set, or a value expected to be null or
        // absent afterwards.
        const QVariant none;
        // No row at R01 before: the receipt creates it with the 5 received; under mode N with no
        // price the journal price is 0.
        QTest::newRow("neue Zeile") << "N"
                                    << "" << 0.0 << none << none << none << none << "N"
                                    << ""
                                    << "5" << 5.0 << none << none << none << QVariant(5.0) << 0.0;
        // 5/2 books 5 units; the part after the slash is cut off from in.menge and does not change
        // the quantity.
        QTest::newRow("Paletten 5/2") << "N"
                                      << "" << 0.0 << none << none << none << none << "N"
                                      << ""
                                      << "5/2" << 5.0 << none << none << none << QVariant(5.0) << 0.0;
        // An open order of 100 receiving 40 leaves 100 − 40 = 60 ordered.
        QTest::newRow("Bestellmenge Rest")
            << "N"
            << "" << 0.0 << none << QVariant(100.0) << none << none << "N"
            << ""
            << "40" << 40.0 << none << none << QVariant(60.0) << QVariant(40.0) << 0.0;
        // Receiving the full 100 closes the order: quantity, number and date are all cleared.
        QTest::newRow("Bestellung erledigt")
            << "N"
            << "" << 0.0 << none << QVariant(100.0) << none << none << "N"
            << ""
            << "100" << 100.0 << none << none << none << QVariant(100.0) << 0.0;
        // Mixed price: 10 at 2.00 and 30 at 3,00 give (10 × 2 + 30 × 3) / 40 = 110 / 40 = 2.75,
        // with the comma read as the decimal separator.
        QTest::newRow("Mischpreis") << "M"
                                    << "3,00" << 10.0 << QVariant(2.0) << none << none << QVariant(10.0)
                                    << "N"
                                    << ""
                                    << "30" << 40.0 << QVariant(2.75) << none << none << QVariant(40.0)
                                    << 3.0;
        // A negative old stock does not enter the mix: −5 + 30 = 25 units, and the EK becomes the
        // new price 3.0.
        QTest::newRow("Mischpreis alter Bestand negativ")
            << "M"
            << "3,00" << -5.0 << QVariant(2.0) << none << none << QVariant(-5.0) << "N"
            << ""
            << "30" << 25.0 << QVariant(3.0) << none << none << QVariant(25.0) << 3.0;
        // Mode J replaces the EK of 9.0 with the price typed, here with a point as the decimal
        // separator.
        QTest::newRow("Preis ersetzt, Punkt")
            << "J"
            << "1.86" << 0.0 << QVariant(9.0) << none << none << none << "N"
            << ""
            << "2" << 2.0 << QVariant(1.86) << none << none << QVariant(2.0) << 1.86;
        // The second currency is the price times the factor, 3 × 1.95583 = 5.86749, stored as
        // 5.87.
        QTest::newRow("Zweitwährung")
            << "J"
            << "3" << 0.0 << none << none << QVariant(1.95583) << none << "N"
            << ""
            << "1" << 1.0 << QVariant(3.0) << QVariant(5.87) << none << QVariant(1.0) << 3.0;
        // A factor of 0 leaves EK_2W null, while the EK is still replaced.
        QTest::newRow("Zweitwährung Faktor 0")
            << "J"
            << "3" << 0.0 << none << none << QVariant(0.0) << none << "N"
            << ""
            << "1" << 1.0 << QVariant(3.0) << none << none << QVariant(1.0) << 3.0;
        // −5 + 5 = 0 with LAGERORT_FREIGEBEN N: the row stays, holding 0, and nothing is asked.
        QTest::newRow("auf 0, N") << "N"
                                  << "" << -5.0 << none << none << none << QVariant(-5.0) << "N"
                                  << ""
                                  << "5" << 0.0 << none << none << none << QVariant(0.0) << 0.0;
        // Under J the emptied row is removed without a question.
        QTest::newRow("auf 0, J") << "N"
                                  << "" << -5.0 << none << none << none << QVariant(-5.0) << "J"
                                  << ""
                                  << "5" << 0.0 << none << none << none << none << 0.0;
        // Under F the question is asked, and Yes removes the row.
        QTest::newRow("auf 0, F Ja") << "N"
                                     << "" << -5.0 << none << none << none << QVariant(-5.0) << "F"
                                     << "J"
                                     << "5" << 0.0 << none << none << none << none << 0.0;
        // No keeps the row, holding 0.
        QTest::newRow("auf 0, F Nein") << "N"
                                       << "" << -5.0 << none << none << none << QVariant(-5.0) << "F"
                                       << "N"
                                       << "5" << 0.0 << none << none << none << QVariant(0.0) << 0.0;
    }
    void effects() {
        QFETCH(QString, preisModus);
        QFETCH(QString, preis);
        QFETCH(double, oldTotal);
        QFETCH(QVariant, ek);
        QFETCH(QVariant, bestellmenge);
        QFETCH(QVariant, factor);
        QFETCH(QVariant, row);
        QFETCH(QString, freigeben);
        QFETCH(QString, answers);
        QFETCH(QString, menge);
        QFETCH(double, total);
        QFETCH(QVariant, ekNew);
        QFETCH(QVariant, ek2w);
        QFETCH(QVariant, bestellNew);
        QFETCH(QVariant, rowNew);
        QFETCH(double, journalPreis);

        // Pallet unit 2 in every row, so LAGERBESTAND_PALETTEN is expected as palletsOf(total,
        // 2.0).
        fx.setArticle(kArtikel, "LAGERBESTAND", oldTotal);
        // A missing EK is stored as a null number, so the null check below can tell it apart from
        // 0.
        fx.setArticle(kArtikel, "EK_EURO", ek.isValid() ? ek : test::nullNumber());
        fx.setArticle(kArtikel, "VERPACKUNGSEINHEIT_PALETTEN", 2.0);
        if (bestellmenge.isValid()) {
            fx.setArticle(kArtikel, "BESTELLMENGE", bestellmenge);
            // An open order also gets a date and a number, so their clearing shows when the order
            // is fulfilled.
            fx.setArticle(kArtikel, "BESTELLDATUM", day(kDay.addDays(-9)));
            fx.setArticle(kArtikel, "BESTELLNUMMER", QStringLiteral("B-77"));
        }
        if (factor.isValid())
            test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET EURO_UMRECHNUNGSFAKTOR = :P1"),
                      {factor});
        // Only rows with an existing stock create the row; the others leave R01 empty for the
        // receipt to fill.
        if (row.isValid())
            fx.addRow(kArtikel, 1, QStringLiteral("R01"), row.toDouble());
        fx.setSetting("WE_PREIS_MODUS", preisModus);
        fx.setSetting("LAGERORT_FREIGEBEN", freigeben);

        ReceiptInput in = receipt(menge);
        in.preis = preis;
        test::ScriptedAsker asker(answersOf(answers));
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        // bookReceipt rewrites in.menge to the text before any slash: 5/2 becomes 5, a plain
        // number stays as it is.
        QCOMPARE(in.menge, menge.section(QLatin1Char('/'), 0, 0));

        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), total);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND_PALETTEN").toDouble(), palletsOf(total, 2.0));
        QCOMPARE(fx.article(kArtikel, "LETZTER_WE").toDateTime().date(), kDay);
        const QVariant ekStored = fx.article(kArtikel, "EK_EURO");
        // EK stays null only when there was none before and none was set, e.g. under mode N with
        // an empty price.
        QCOMPARE(ekStored.isNull(), !ekNew.isValid() && !ek.isValid());
        if (ekNew.isValid())
            QCOMPARE(ekStored.toDouble(), ekNew.toDouble());
        const QVariant ek2wStored = fx.article(kArtikel, "EK_2W");
        QCOMPARE(ek2wStored.isNull(), !ek2w.isValid());
        if (ek2w.isValid())
            QCOMPARE(ek2wStored.toDouble(), ek2w.toDouble());
        // The three order fields are either all null or all set: an order is closed as a whole.
        if (bestellmenge.isValid()) {
            const QVariant b = fx.article(kArtikel, "BESTELLMENGE");
            QCOMPARE(b.isNull(), !bestellNew.isValid());
            QCOMPARE(fx.article(kArtikel, "BESTELLNUMMER").isNull(), !bestellNew.isValid());
            QCOMPARE(fx.article(kArtikel, "BESTELLDATUM").isNull(), !bestellNew.isValid());
            if (bestellNew.isValid())
                QCOMPARE(b.toDouble(), bestellNew.toDouble());
        }

        const std::optional<double> stock = fx.rowStock(kArtikel, 1, QStringLiteral("R01"));
        QCOMPARE(stock.has_value(), rowNew.isValid());
        if (stock)
            QCOMPARE(*stock, rowNew.toDouble());
        // The zero question is asked in exactly those rows that script an answer for it.
        QCOMPARE(asker.asked.contains(catText(msgkey::LagerortbestandSteigtAufNull)), !answers.isEmpty());

        QCOMPARE(fx.count(QStringLiteral("Eingang")), 1);
        // Exactly one journal row, read whole so that each column can be checked.
        db::Query j(fx.lager(), QStringLiteral("test"));
        j.exec(QStringLiteral("SELECT * FROM Eingang"));
        QVERIFY(j.next());
        QCOMPARE(j.text(QStringLiteral("ARTIKELNUMMER")), kArtikel);
        QCOMPARE(j.date(QStringLiteral("LIEFERDATUM")), kDay);
        // The journal time equals the time the result reports, in the form hh:mm:ss.
        QCOMPARE(j.text(QStringLiteral("UHRZEIT")), r.uhrzeit);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(r.uhrzeit).hasMatch());
        // LIEFERMENGE is the quantity parsed from the trimmed in.menge.
        QCOMPARE(j.number(QStringLiteral("LIEFERMENGE")),
                 std::get<QuantityText>(readQuantity(in.menge, true)).menge);
        // PALETTEN is 0 in every row, the 5/2 case included.
        QCOMPARE(j.integer(QStringLiteral("PALETTEN")), 0);
        QCOMPARE(j.integer(QStringLiteral("LAGER")), 1);
        QCOMPARE(j.text(QStringLiteral("LAGERORT")), QStringLiteral("R01"));
        // The journal keeps the new article total, e.g. 40 after the mixed-price receipt.
        QCOMPARE(j.number(QStringLiteral("AKTGESAMTLAGERBESTAND")), total);
        QCOMPARE(j.text(QStringLiteral("SACHBEARBEITER")), QStringLiteral("Meier"));
        QCOMPARE(j.text(QStringLiteral("BEMERKUNG")), QStringLiteral("eilig"));
        QCOMPARE(j.text(QStringLiteral("BEMERKUNG10")), QStringLiteral("zehn"));
        QCOMPARE(j.text(QStringLiteral("AUFTRAGSNUMMER")), QStringLiteral("N1"));
        // The journal price is the price typed, not the mixed EK: 3.0 in both mixed rows, 0 when
        // nothing was typed.
        QCOMPARE(j.number(QStringLiteral("PREIS")), journalPreis);
        QCOMPARE(j.integer(QStringLiteral("LIEFERANTENNUMMER")), 7);
        QCOMPARE(j.text(QStringLiteral("LIEFERANTENNAME1")), QStringLiteral("Lieferant 7"));
    }

    // Dates of the location row and of the article: a later receipt moves the old date into the
    // previous date, an earlier one changes only the stock.
    void dates_data() {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QDate>("booking");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("previous");
        QTest::addColumn<QDate>("letzterWe");
        // A later booking: its date becomes EINGANGSDATUM, and the old date moves into
        // VORLETZTES_EINGANGSDATUM.
        QTest::newRow("später") << kDay << kDay.addDays(2) << kDay.addDays(2) << kDay << kDay.addDays(2);
        // An earlier booking leaves both row dates and LETZTER_WE as they were and changes only
        // the stock.
        QTest::newRow("früher") << kDay << kDay.addDays(-2) << kDay << QDate(2020, 1, 1) << kDay;
        // The same day does not count as later: the previous date keeps its marker value.
        QTest::newRow("gleicher Tag") << kDay << kDay << kDay << QDate(2020, 1, 1) << kDay;
        // With no stored date the booking's date is taken, and the missing date moves into the
        // previous one.
        QTest::newRow("ohne Datum") << QDate() << kDay << kDay << QDate() << kDay;
    }
    void dates() {
        QFETCH(QDate, stored);
        QFETCH(QDate, booking);
        QFETCH(QDate, date);
        QFETCH(QDate, previous);
        QFETCH(QDate, letzterWe);
        // Existing row of 3 whose dates are preset; the marker in VORLETZTES_EINGANGSDATUM shows
        // whether a shift happened.
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 3);
        fx.setRowDate(kArtikel, QStringLiteral("R01"), "EINGANGSDATUM", stored);
        fx.setRowDate(kArtikel, QStringLiteral("R01"), "VORLETZTES_EINGANGSDATUM", QDate(2020, 1, 1));
        fx.setArticle(kArtikel, "LETZTER_WE", day(stored));
        ReceiptInput in = receipt(QStringLiteral("1"));
        in.datum = booking;
        test::ScriptedAsker asker;
        QVERIFY(bookReceipt(*fx.session, asker, in, test::BookingFixture::flow()).ok());
        // Reads a date column of A1's only location row.
        const auto read = [&](const char* column) {
            return test::scalar(fx.lager(),
                                QStringLiteral("SELECT %1 FROM Lagerorte WHERE ARTIKELNUMMER = :P1")
                                    .arg(QLatin1String(column)),
                                {kArtikel})
                .toDateTime()
                .date();
        };
        QCOMPARE(read("EINGANGSDATUM"), date);
        QCOMPARE(read("VORLETZTES_EINGANGSDATUM"), previous);
        QCOMPARE(fx.article(kArtikel, "LETZTER_WE").toDateTime().date(), letzterWe);
    }

    void refused_data() {
        QTest::addColumn<QString>("vorschlag");
        QTest::addColumn<QString>("preisModus");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("lagerort");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("bemerkung");
        QTest::addColumn<bool>("recht");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // Fields as ints, the form in which the data table stores the expected focus.
        const int menge = int(Field::Menge), lagerort = int(Field::Lagerort), preis = int(Field::Preis),
                  bemerkung = int(Field::Bemerkung);
        // Without the WEWA_BUCHEN right the quantity field gets the focus.
        QTest::newRow("kein Recht") << "A"
                                    << "N"
                                    << ""
                                    << "1 | R01"
                                    << "5"
                                    << "" << false << catText(msgkey::KeineWeWaBuchungsrechte) << menge;
        // Mode J needs a price greater than 0; an empty one is refused.
        QTest::newRow("Preis fehlt") << "A"
                                     << "J"
                                     << ""
                                     << "1 | R01"
                                     << "5"
                                     << "" << true << catText(msg::PreisGroesserNull) << preis;
        // Mode M refuses a price of 0 as well.
        QTest::newRow("Preis 0 bei Mischpreis") << "A"
                                                << "M"
                                                << "0"
                                                << "1 | R01"
                                                << "5"
                                                << "" << true << catText(msg::PreisGroesserNull) << preis;
        // The location must be chosen; the text has the form store | location.
        QTest::newRow("kein Lagerort") << "A"
                                       << "N"
                                       << ""
                                       << ""
                                       << "5"
                                       << "" << true << catText(msg::LagerortWaehlen) << lagerort;
        // Text without the separator is refused as an invalid location.
        QTest::newRow("ohne Trenner") << "A"
                                      << "N"
                                      << ""
                                      << "R01"
                                      << "5"
                                      << "" << true << catText(msg::LagerortUngueltig) << lagerort;
        // The store part must be a number.
        QTest::newRow("Lager keine Zahl") << "A"
                                          << "N"
                                          << ""
                                          << "x | R01"
                                          << "5"
                                          << "" << true << catText(msg::LagernummerUngueltig) << lagerort;
        // A location missing from the location master is refused.
        QTest::newRow("nicht im Stamm") << "A"
                                        << "N"
                                        << ""
                                        << "1 | NIRGENDS"
                                        << "5"
                                        << "" << true << catText(msg::LagerortUngueltig) << lagerort;
        // 5/0: a pallet count of 0 is refused, with the focus on the quantity.
        QTest::newRow("Paletten 0") << "A"
                                    << "N"
                                    << ""
                                    << "1 | R01"
                                    << "5/0"
                                    << "" << true << catText(msgkey::PalettenGroesserNull) << menge;
        QTest::newRow("Menge keine Zahl") << "A"
                                          << "N"
                                          << ""
                                          << "1 | R01"
                                          << "abc"
                                          << "" << true << catText(msg::MengeNichtNumerisch) << menge;
        // R03 allows 10 and already holds B's 8: 8 + 3 = 11 exceeds the limit, so another
        // article's stock counts too.
        QTest::newRow("Kapazität") << "A"
                                   << "N"
                                   << ""
                                   << "1 | R03"
                                   << "3"
                                   << "" << true << catText(msgkey::WareneingangsmengeUeberschreitetMaximum)
                                   << lagerort;
        QTest::newRow("AST gesperrt") << "AST"
                                      << "N"
                                      << ""
                                      << "1 | R02"
                                      << "5"
                                      << "" << true << catText(msg::LagerortUngueltig) << lagerort;
        // Under AST, R04 in store 2 with type KALT is refused.
        QTest::newRow("AST anderer Typ") << "AST"
                                         << "N"
                                         << ""
                                         << "2 | R04"
                                         << "5"
                                         << "" << true << catText(msg::LagerortUngueltig) << lagerort;
        // Under AF the location must be empty, and R03 holds B.
        QTest::newRow("AF nicht frei") << "AF"
                                       << "N"
                                       << ""
                                       << "1 | R03"
                                       << "1"
                                       << "" << true << catText(msg::LagerortUngueltig) << lagerort;
        // Under AF1 only a quantity of 1 is accepted.
        QTest::newRow("AF1 Menge 2") << "AF1"
                                     << "N"
                                     << ""
                                     << "1 | R01"
                                     << "2"
                                     << "" << true << catText(msgkey::MengeNurEins) << menge;
        // 31 characters exceed the limit of 30; the message names both the text and the limit.
        QTest::newRow("Bemerkung zu lang")
            << "A"
            << "N"
            << ""
            << "1 | R01"
            << "5" << QString(31, QLatin1Char('x')) << true
            << catText(msgkey::TextZuLang).arg(QString(31, QLatin1Char('x'))).arg(30) << bemerkung;
        // The euro sign lies outside Latin-1.
        QTest::newRow("Bemerkung nicht Latin-1")
            << "A"
            << "N"
            << ""
            << "1 | R01"
            << "5" << QStringLiteral("5 €") << true
            << catText(msgkey::TextNichtLatin1).arg(QStringLiteral("5 €")) << bemerkung;
    }
    void refused() {
        QFETCH(QString, vorschlag);
        QFETCH(QString, preisModus);
        QFETCH(QString, preis);
        QFETCH(QString, lagerort);
        QFETCH(QString, menge);
        QFETCH(QString, bemerkung);
        QFETCH(bool, recht);
        QFETCH(QString, message);
        QFETCH(int, focus);
        // R02 with the flag true, R03 with a capacity of 10, R04 in store 2 of type KALT; B's 8
        // units partly fill R03.
        fx.addLocation(1, QStringLiteral("R02"), {}, true);
        fx.addLocation(1, QStringLiteral("R03"), {}, false, 10);
        fx.addLocation(2, QStringLiteral("R04"), QStringLiteral("KALT"));
        fx.addArticle(QStringLiteral("B"), 8);
        fx.addRow(QStringLiteral("B"), 1, QStringLiteral("R03"), 8);
        fx.setSetting("LAGERORTVORSCHLAG", vorschlag);
        fx.setSetting("WE_PREIS_MODUS", preisModus);
        fx.setRight("WEWA_BUCHEN", recht ? QStringLiteral("J") : QStringLiteral("N"));
        // Every refusal must leave the databases exactly as in this snapshot.
        const QStringList before = fx.snapshot();

        ReceiptInput in = receipt(menge, lagerort);
        in.preis = preis;
        // The remark under test replaces the first slot; it is empty in the rows that test other
        // fields.
        in.bemerkungen[0] = bemerkung;
        test::ScriptedAsker asker;
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        // Refused, not Failed: the checks stop the booking before anything is written.
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.focus), focus);
        QCOMPARE(fx.snapshot(), before);
    }

    // 8 of B + 2 of A1 = 10 reaches R03's limit exactly and is still accepted, so the maximum
    // itself is allowed.
    void capacityCountsAllArticles() {
        fx.addLocation(1, QStringLiteral("R03"), {}, false, 10);
        fx.addArticle(QStringLiteral("B"), 8);
        fx.addRow(QStringLiteral("B"), 1, QStringLiteral("R03"), 8);
        test::ScriptedAsker asker;
        ReceiptInput in = receipt(QStringLiteral("2"), QStringLiteral("1 | R03"));
        QVERIFY(bookReceipt(*fx.session, asker, in, test::BookingFixture::flow()).ok());
        // BESTAND_MAX 0: no limit.
        ReceiptInput more = receipt(QStringLiteral("1000"));
        QVERIFY(bookReceipt(*fx.session, asker, more, test::BookingFixture::flow()).ok());
    }

    void numberAndCounter() {
        // The counter holds the last number used; the preset proposes the next one.
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = 1042"));
        QCOMPARE(receiptPreset(*fx.session, kArtikel).nummer, QStringLiteral("1043"));
        test::ScriptedAsker asker;
        // Only the proposed number advances the counter; a variant with a suffix or another number
        // is booked as typed and leaves the counter alone.
        for (const QString& typed :
             {QStringLiteral("1043A"), QStringLiteral("2000"), QStringLiteral("1043")}) {
            ReceiptInput in = receipt(QStringLiteral("1"));
            in.nummer = typed;
            const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
            QVERIFY(r.ok());
            QCOMPARE(r.counterAdvanced, typed == QLatin1String("1043"));
        }
        // The counter ends at 1043, moved once from 1042.
        QCOMPARE(test::scalar(fx.lager(), QStringLiteral("SELECT WENUMMER FROM ALSYSTEM")).toInt(), 1043);
        QCOMPARE(fx.count(QStringLiteral("Eingang"), QStringLiteral("AUFTRAGSNUMMER = :P1"),
                          {QStringLiteral("1043A")}),
                 1);
        // An empty counter proposes nothing and is never advanced.
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = NULL"));
        QCOMPARE(receiptPreset(*fx.session, kArtikel).nummer, QString());
    }

    void presets() {
        // Without an open order the preset quantity comes from VORGABE_WE_MENGE.
        fx.setArticle(kArtikel, "VORGABE_WE_MENGE", 12.0);
        QCOMPARE(receiptPreset(*fx.session, kArtikel).menge, QStringLiteral("12"));
        // An open order's quantity takes precedence over the default.
        fx.setArticle(kArtikel, "BESTELLMENGE", 40.0);
        QCOMPARE(receiptPreset(*fx.session, kArtikel).menge, QStringLiteral("40"));
        // AF1 forces a quantity of 1 over both and marks it fixed.
        fx.setSetting("LAGERORTVORSCHLAG", QStringLiteral("AF1"));
        const ReceiptPreset p = receiptPreset(*fx.session, kArtikel);
        QCOMPARE(p.menge, QStringLiteral("1"));
        QVERIFY(p.mengeFixed);
    }

    void remarksRemembered() {
        test::ScriptedAsker asker;
        // Two identical bookings: the second adds nothing already kept.
        for (int i = 0; i < 2; ++i) {
            ReceiptInput in = receipt(QStringLiteral("1"));
            // The same text in the second field is kept separately, once per field.
            in.bemerkungen[1] = QStringLiteral("eilig");
            // Index 5 is the sixth remark.
            in.bemerkungen[5] = QStringLiteral("nie gemerkt");
            QVERIFY(bookReceipt(*fx.session, asker, in, test::BookingFixture::flow()).ok());
        }
        // B1 and B2 "eilig" once each; remarks 6 to 10 are never kept.
        QCOMPARE(fx.count(QStringLiteral("WE_BEMERKUNGEN")), 2);
        QCOMPARE(fx.count(QStringLiteral("WE_BEMERKUNGEN"), QStringLiteral("WELCHES_FELD = 'B2'")), 1);
    }

    void printAndFollowUp() {
        QList<PrintRequest> printed;
        // The print hook records each request and returns printWorks, so the second block can play
        // a failing printer.
        bool printWorks = true;
        FlowOptions o = test::BookingFixture::flow();
        // followUp enables the question about another receipt after the booking.
        o.followUp = true;
        o.print = [&](const PrintRequest& p) {
            printed << p;
            return printWorks;
        };
        // Ticked box: printed, no print question; the follow-up question is answered "Yes".
        {
            test::ScriptedAsker asker({app::Answer::Yes});
            ReceiptInput in = receipt(QStringLiteral("1"));
            in.drucken = true;
            const Result r = bookReceipt(*fx.session, asker, in, o);
            QVERIFY(r.ok());
            QVERIFY(r.followUp);
            QCOMPARE(printed.size(), 1);
            QCOMPARE(printed.at(0).kind, Kind::Receipt);
            // The print request identifies the booking by kind, time of day and date.
            QCOMPARE(printed.at(0).uhrzeit, r.uhrzeit);
            QCOMPARE(printed.at(0).datum, kDay);
            QCOMPARE(asker.asked, QStringList{catText(msgkey::WareneingangWeiterer)});
        }
        // "F": asked; a failing print is reported, the booking stays; the box switches MELDUNG1 off.
        fx.setSetting("AUSGANG_DRUCKEN", QStringLiteral("F"));
        printWorks = false;
        {
            test::ScriptedAsker asker({app::Answer::Yes, app::Answer::No});
            // tickSwitchOff ticks the switch-off box along with the answer, and afterwards
            // MELDUNG1 reads N.
            asker.tickSwitchOff = true;
            ReceiptInput in = receipt(QStringLiteral("1"));
            const Result r = bookReceipt(*fx.session, asker, in, o);
            QVERIFY(r.ok());
            QCOMPARE(asker.asked.first(), catText(msg::WareneingangsReportDrucken));
            // The failed print is shown as an error, yet the result stays ok.
            QCOMPARE(asker.errors, QStringList{catText(msg::WareneingangsbelegDruckFehler)});
            QCOMPARE(printed.size(), 2);
            QCOMPARE(fx.session->rights().text(QStringLiteral("MELDUNG1")), QStringLiteral("N"));
        }
        // Both receipts are in the journal despite the failed print.
        QCOMPARE(fx.count(QStringLiteral("Eingang")), 2);
        test::ScriptedAsker asker({app::Answer::No});
        ReceiptInput in = receipt(QStringLiteral("1"));
        QVERIFY(bookReceipt(*fx.session, asker, in, o).ok());
        QVERIFY(!asker.asked.contains(catText(msgkey::WareneingangWeiterer)));
    }

    void confirmationAndCustomer() {
        FlowOptions o = test::BookingFixture::flow();
        // confirm asks WareneingangBuchen before booking, and No stops it.
        o.confirm = true;
        const QStringList before = fx.snapshot();
        test::ScriptedAsker no({app::Answer::No});
        ReceiptInput in = receipt(QStringLiteral("1"));
        QCOMPARE(bookReceipt(*fx.session, no, in, o).status, Status::Stopped);
        QCOMPARE(no.asked, QStringList{catText(msg::WareneingangBuchen)});
        // Customers switched on: an unknown number is refused, an empty one asks (MELDUNG4).
        fx.setRight("KUNDEN_ZEIGEN", QStringLiteral("J"));
        in.kundennummer = QStringLiteral("K-1");
        // Yes passes the confirmation, and then the unknown number is refused.
        test::ScriptedAsker yes({app::Answer::Yes});
        const Result r = bookReceipt(*fx.session, yes, in, o);
        QCOMPARE(r.message, catText(msg::KundennummerUngueltig));
        QCOMPARE(r.focus, Field::Kundennummer);
        in.kundennummer.clear();
        // Yes confirms; No to the question about a receipt without a customer stops the booking.
        test::ScriptedAsker yesNo({app::Answer::Yes, app::Answer::No});
        QCOMPARE(bookReceipt(*fx.session, yesNo, in, o).status, Status::Stopped);
        QCOMPARE(yesNo.asked.last(), catText(msg::WareneingangOhneKunden));
        // Neither the stops nor the refusal wrote anything.
        QCOMPARE(fx.snapshot(), before);
    }

    void serialRows() {
        // SERCHARGE_ZEIGEN enables serial and batch entries.
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        fx.addArticle(QStringLiteral("B"));
        // S1 already exists for article B, and A1 may still use S1: duplicates are checked per
        // article.
        fx.addSerial(QStringLiteral("B"), QStringLiteral("S1"), 1, 1, QStringLiteral("R01"), kDay);
        ReceiptInput in = receipt(QStringLiteral("11"));
        // Three entries: the empty middle one is skipped, and 1 + 10 = 11 matches the quantity.
        in.serien = {{QStringLiteral("S1"), QStringLiteral("1"), QStringLiteral("1.2.14")},
                     {},
                     {QStringLiteral("C1"), QStringLiteral("10"), QString()}};
        test::ScriptedAsker asker;
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        QVERIFY(asker.asked.isEmpty()); // the sum matches: no question
        // The short shelf-life date is written back into the input with a two-digit day and month
        // and a four-digit year.
        QCOMPARE(in.serien.at(0).haltbarkeit, QStringLiteral("01.02.2014"));
        db::Query q(fx.lager(), QStringLiteral("test"));
        // Rows of A1 only, ordered by number, so C1 comes before S1.
        q.prepare(QStringLiteral(
                      "SELECT * FROM Seriennummern WHERE ARTIKELNUMMER = :P1 ORDER BY SERIENCHARGENNUMMER"))
            .bind(QStringLiteral("P1"), kArtikel)
            .exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(QStringLiteral("SERIENCHARGENNUMMER")), QStringLiteral("C1"));
        QCOMPARE(q.number(QStringLiteral("MENGE")), 10.0);
        // A missing shelf-life date is stored as an empty text.
        QCOMPARE(q.text(QStringLiteral("HALTBARKEITSDATUM")), QString());
        QVERIFY(q.next());
        QCOMPARE(q.text(QStringLiteral("SERIENCHARGENNUMMER")), QStringLiteral("S1"));
        QCOMPARE(q.text(QStringLiteral("HALTBARKEITSDATUM")), QStringLiteral("01.02.2014"));
        // Each serial row carries the receipt's date, time of day, store, location and remarks.
        QCOMPARE(q.date(QStringLiteral("EINGANGSDATUM")), kDay);
        QCOMPARE(q.text(QStringLiteral("E_UHRZEIT")), r.uhrzeit);
        QCOMPARE(q.integer(QStringLiteral("LAGER")), 1);
        QCOMPARE(q.text(QStringLiteral("LAGERORT")), QStringLiteral("R01"));
        QCOMPARE(q.text(QStringLiteral("E_BEMERKUNG1")), QStringLiteral("eilig"));
        QCOMPARE(q.text(QStringLiteral("E_BEMERKUNG10")), QStringLiteral("zehn"));
        QVERIFY(!q.next());
    }

    void serialRefused_data() {
        QTest::addColumn<QString>("nummer2");
        QTest::addColumn<QString>("menge2");
        QTest::addColumn<QString>("datum2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("row");
        // A serial number message is the start text, the number and a suffix.
        const QString anfang = catText(msgkey::SerienNummerAnfang);
        // S9 is already stored for A1 by serialRefused().
        QTest::newRow("schon vorhanden")
            << "S9"
            << "1"
            << "" << anfang + "S9" + catText(msgkey::SerienSchonVorhanden) << int(Field::SerieNummer) << 1;
        // S1 twice: the first occurrence, row 0, gets the focus.
        QTest::newRow("doppelt") << "S1"
                                 << "1"
                                 << "" << anfang + "S1" + catText(msgkey::SerienMehrfachVorhanden)
                                 << int(Field::SerieNummer)
                                 << 0; // the first of the two, walking from the top
        QTest::newRow("Menge keine Zahl")
            << "S2"
            << "x"
            << "" << catText(msgkey::SerienMengeNichtNumerisch) << int(Field::SerieMenge) << 1;
        QTest::newRow("Menge 0") << "S2"
                                 << "0"
                                 << "" << catText(msgkey::SerienMengeGroesserNull) << int(Field::SerieMenge)
                                 << 1;
        // A day that does not exist in that month.
        QTest::newRow("Datum") << "S2"
                               << "1"
                               << "31.2.20" << catText(msgkey::SerienHaltbarkeitUngueltig)
                               << int(Field::SerieHaltbarkeit) << 1;
    }
    void serialRefused() {
        QFETCH(QString, nummer2);
        QFETCH(QString, menge2);
        QFETCH(QString, datum2);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QFETCH(int, row);
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        fx.addSerial(kArtikel, QStringLiteral("S9"), 1, 1, QStringLiteral("R01"), kDay);
        const QStringList before = fx.snapshot();
        ReceiptInput in = receipt(QStringLiteral("2"));
        // The first entry, S1 with 1, is valid; the second varies, and in the valid cases 1 + 1
        // matches the quantity 2.
        in.serien = {{QStringLiteral("S1"), QStringLiteral("1"), QString()}, {nummer2, menge2, datum2}};
        test::ScriptedAsker asker;
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.focus), focus);
        // focusIndex names the serial entry, counted from 0.
        QCOMPARE(r.focusIndex, row);
        QCOMPARE(fx.snapshot(), before);
    }

    void serialSumQuestions() {
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        const QStringList before = fx.snapshot();
        test::ScriptedAsker no({app::Answer::No});
        // Quantity 5 without serial entries asks SerienKeineEingegeben; No stops the booking with
        // nothing written.
        ReceiptInput in = receipt(QStringLiteral("5"));
        QCOMPARE(bookReceipt(*fx.session, no, in, test::BookingFixture::flow()).status, Status::Stopped);
        QCOMPARE(no.asked, QStringList{catText(msgkey::SerienKeineEingegeben)});
        QCOMPARE(fx.snapshot(), before);
        test::ScriptedAsker yes({app::Answer::Yes});
        // A sum of 2 against 5 asks SerienSummeAbweichend; Yes books the one serial row while the
        // article still receives all 5.
        in.serien = {{QStringLiteral("S1"), QStringLiteral("2"), QString()}};
        QVERIFY(bookReceipt(*fx.session, yes, in, test::BookingFixture::flow()).ok());
        QCOMPARE(yes.asked, QStringList{catText(msgkey::SerienSummeAbweichend)});
        QCOMPARE(fx.count(QStringLiteral("Seriennummern")), 1);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 5.0);
    }

    // Another workstation books between the questions and this booking's locks.
    void premiseChangedAfterQuestion() {
        // F: a row reaching 0 is removed after a Yes.
        fx.setSetting("LAGERORT_FREIGEBEN", QStringLiteral("F"));
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), -3);
        fx.setArticle(kArtikel, "LAGERBESTAND", -3.0);
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        // No question before the transaction (-3 + 5 = 2); meanwhile the row drops to -5, so the
        // receipt brings it to exactly 0: the question is asked after all, then the row deleted.
        test::ScriptedAsker asker({app::Answer::Yes});
        // The first information shown runs the other workstation's updates and then removes the
        // hook, so they run only once.
        asker.onInform = [&](const QString&) {
            test::sql(other,
                      QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = -5 WHERE ARTIKELNUMMER = :P1"),
                      {kArtikel});
            test::sql(other,
                      QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = -5 WHERE ARTIKELNUMMER = :P1"),
                      {kArtikel});
            asker.onInform = nullptr;
        };
        ReceiptInput in = receipt(QStringLiteral("5"));
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        QVERIFY2(r.ok(), qPrintable(why(r)));
        QCOMPARE(asker.asked, QStringList{catText(msgkey::LagerortbestandSteigtAufNull)});
        QVERIFY(!fx.rowStock(kArtikel, 1, QStringLiteral("R01")));
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 0.0);
    }

    // The location is blocked or filled by another workstation after the checks.
    void locationChangedAfterChecks() {
        // AF requires R01 to be empty, which it is when the checks run.
        fx.setSetting("LAGERORTVORSCHLAG", QStringLiteral("AF"));
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        test::ScriptedAsker asker;
        // Each information shown lets the other workstation place B at R01, occupying it before
        // the locks.
        asker.onInform = [&](const QString&) {
            test::sql(other, QStringLiteral(
                                 "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                                 "VALUES ('B', 1, 'R01', 1)"));
        };
        const QStringList before = fx.snapshot();
        ReceiptInput in = receipt(QStringLiteral("1"));
        const Result r = bookReceipt(*fx.session, asker, in, test::BookingFixture::flow());
        // The recheck under the locks refuses the booking with the same message the first check
        // would give.
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.message, catText(msg::LagerortUngueltig));
        // No journal row, and A1's total is still 0.
        QCOMPARE(fx.count(QStringLiteral("Eingang")), 0);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 0.0);
        Q_UNUSED(before);
    }
};

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
