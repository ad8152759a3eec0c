// The money of an order: a position's discount amount and net sum from the texts as typed, and
// the totals in the three tax modes against cents computed by hand, including the halves that
// binary floating point gets wrong.
#include "customers/ordertotals.h"

#include <QTest>

using tolvex::app::Decimal;
using namespace tolvex::customers;

namespace {

// Parses German number text. A failed parse gives -999999, so a bad test input shows up as a wrong
// result instead of passing as zero.
Decimal d(const char* text) {
    return Decimal::parseGerman(QString::fromUtf8(text)).value_or(Decimal::fromInt(-999999));
}

// Builds a totals position from typed texts, as the form would. When positionAmounts yields
// nothing, nettoSumme and rabattBetrag keep their defaults.
TotalsPosition pos(const char* price, const char* qty, const char* discount, const char* rate) {
    const std::optional<PositionAmounts> a =
        positionAmounts(QString::fromUtf8(price), QString::fromUtf8(qty), QString::fromUtf8(discount));
    TotalsPosition p;
    if (a) {
        p.nettoSumme = a->nettoSumme;
        p.rabattBetrag = a->rabattBetrag;
    }
    // The raw discount text is kept beside the computed amount.
    p.rabatt = QString::fromUtf8(discount);
    p.mwstSatz = d(rate);
    return p;
}

} // namespace

// Lets QTest columns and QFETCH carry TotalsPosition and lists of it.
Q_DECLARE_METATYPE(TotalsPosition)

class TestOrderTotals : public QObject {
    Q_OBJECT
private slots:
    void position_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("rabattBetrag"); // empty: amounts not written
        QTest::addColumn<QString>("netto");
        // 10 x 3 = 30,00; 5 % of that is 1,50, leaving 28,50.
        QTest::newRow("10 x 3, 5 %") << "10"
                                     << "3"
                                     << "5"
                                     << "1,50"
                                     << "28,50";
        // A discount that is not a number counts as 0.
        QTest::newRow("discount no number") << "10"
                                            << "3"
                                            << "viel"
                                            << "0,00"
                                            << "30,00";
        // 2,01 x 0,5 = 1,005 rounds up to 1,01, a half that binary floating point would turn into
        // 1,00.
        QTest::newRow("2,01 x 0,5") << "2,01"
                                    << "0,5"
                                    << "0"
                                    << "0,00"
                                    << "1,01";
        // 0,575 rounds up to 0,58, and 11,50 - 0,58 = 10,92.
        QTest::newRow("5 % of 11,50") << "11,50"
                                      << "1"
                                      << "5"
                                      << "0,58"
                                      << "10,92";
        // 3,33 x 1,5 = 4,995. 10 % of that is 0,4995, shown as 0,50, and the net is 4,50.
        QTest::newRow("fractional quantity") << "3,33"
                                             << "1,5"
                                             << "10"
                                             << "0,50"
                                             << "4,50";
        // An unreadable price still yields amounts, both zero.
        QTest::newRow("price no number") << "gratis"
                                         << "2"
                                         << "5"
                                         << "0,00"
                                         << "0,00";
        // A negative price also gives zero amounts, not a negative net.
        QTest::newRow("negative price") << "-5"
                                        << "2"
                                        << "0"
                                        << "0,00"
                                        << "0,00";
        // Of all rows, only an unreadable quantity makes positionAmounts return nothing.
        QTest::newRow("quantity no number") << "10"
                                            << "drei"
                                            << "0"
                                            << ""
                                            << "";
        // A point as decimal separator, as stored values have it, is read too. toText writes no
        // thousands separator, unlike the status text below.
        QTest::newRow("stored point form") << "1234.50"
                                           << "2"
                                           << "0"
                                           << "0,00"
                                           << "2469,00";
    }
    void position() {
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(QString, discount);
        QFETCH(QString, rabattBetrag);
        QFETCH(QString, netto);
        const std::optional<PositionAmounts> a = positionAmounts(price, qty, discount);
        QCOMPARE(a ? a->rabattBetrag.toText() : QString(), rabattBetrag);
        QCOMPARE(a ? a->nettoSumme.toText() : QString(), netto);
    }

    void totals_data() {
        // Mode 0 is tax included, 1 is added and 2 is none, as the expected sums show.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<TotalsPosition>>("positions");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("label");
        const QList<TotalsPosition> single{pos("119", "1", "0", "19")};
        // Inclusive: the 119 already holds the tax, so 119 / 1,19 = 100,00 net.
        QTest::newRow("inkl. 119 at 19 %") << 0 << single << "100,00"
                                           << "119,00"
                                           << "19,00"
                                           << "0,00"
                                           << "19% Mwst.: ";
        // Added: 119 x 0,19 = 22,61 on top, giving 141,61 gross.
        QTest::newRow("zzgl. 119 at 19 %") << 1 << single << "119,00"
                                           << "141,61"
                                           << "22,61"
                                           << "0,00"
                                           << "19% Mwst.: ";
        // Without tax, net and gross are both the plain 119,00.
        QTest::newRow("ohne") << 2 << single << "119,00"
                              << "119,00"
                              << "0,00"
                              << "0,00"
                              << "ohne Mwst.: ";
        // 9,50 at 7 %: 0,665 -> 0,67; 2,01 x 0,5 = 1,005 -> 1,01; 5 % of 11,50 = 0,575 -> 0,58.
        const QList<TotalsPosition> mixed{pos("9,50", "1", "0", "7"), pos("2,01", "0,5", "0", "19"),
                                          pos("11,50", "1", "5", "19")};
        // Net is 9,50 + 1,01 + 10,92 = 21,43. The tax 2,93 equals the unrounded 0,665 + 2,2667
        // rounded once; rounding each rate first would give 0,67 + 2,27 = 2,94. The discount 0,58
        // comes from the third position alone, and mixed rates give the "ges." label.
        QTest::newRow("zzgl. mixed") << 1 << mixed << "21,43"
                                     << "24,36"
                                     << "2,93"
                                     << "0,58"
                                     << "ges. Mwst.: ";
        // Inclusive, the same 21,43 is the gross.
        QTest::newRow("inkl. mixed") << 0 << mixed << "18,91"
                                     << "21,43"
                                     << "2,52"
                                     << "0,58"
                                     << "ges. Mwst.: ";
        // A single reduced rate is named in the label: 0,665 rounds to 0,67.
        QTest::newRow("only reduced") << 1 << QList<TotalsPosition>{pos("9,50", "1", "0", "7")} << "9,50"
                                      << "10,17"
                                      << "0,67"
                                      << "0,00"
                                      << "7% Mwst.: ";
        // 16 is neither the full nor the reduced rate passed in, so the label flags it, yet the
        // tax is still computed at 16 %: 1,60.
        QTest::newRow("unknown rate") << 1 << QList<TotalsPosition>{pos("10", "1", "0", "16")} << "10,00"
                                      << "11,60"
                                      << "1,60"
                                      << "0,00"
                                      << "Fehlerhafter Mwst.Satz ";
    }
    void totals() {
        QFETCH(int, mode);
        QFETCH(QList<TotalsPosition>, positions);
        // Only the full and reduced rates are passed in; each position carries its own rate.
        const OrderTotals t = orderTotals(positions, TaxMode(mode), d("19"), d("7"));
        QTEST(t.net.toText(), "net");
        QTEST(t.gross.toText(), "gross");
        QTEST(t.vat.toText(), "vat");
        QTEST(t.discount.toText(), "discount");
        QTEST(t.vatLabel, "label");
        // Every row above has a price.
        QVERIFY(!t.missingPrice);
    }

    void missingPriceAndStatus() {
        // A zero price marks the order as missing a price, while the other position still counts
        // in the sums.
        const OrderTotals t = orderTotals({pos("0", "1", "0", "19"), pos("1234,5", "1", "0", "19")},
                                          TaxMode::Added, d("19"), d("7"));
        QVERIFY(t.missingPrice);
        // 1234,50 x 0,19 = 234,555 rounds to 234,56, and the gross is 1.469,06. The status text
        // groups thousands with a point and adds the euro sign.
        QCOMPARE(totalsStatusText(t), QStringLiteral("Summe: 1.234,50 €     19% Mwst.: 234,56 €      Gesamt: "
                                                     "1.469,06 €      Rabatt: 0,00 €"));
    }
};

// Pure computation, so no application object is created.
QTEST_APPLESS_MAIN(TestOrderTotals)
#include "tst_ordertotals.moc"
