// The decimal type money is computed in: German input, the stored text form, and rounding to
// the cent halves away from zero from exact products and quotients, including the halves that
// binary floating point gets wrong.
#include "app/decimal.h"

#include <QTest>
#include <stdexcept>

using tolvex::app::Decimal;

namespace {

// Throws with the offending text when a table literal is refused, so a typo fails loudly instead
// of comparing an empty value.
Decimal d(const char* text) {
    const std::optional<Decimal> v = Decimal::parseGerman(QString::fromUtf8(text));
    if (!v)
        throw std::invalid_argument(text);
    return *v;
}

} // namespace

class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    // The accepted range runs to ±1,000,000,000 with at most six decimals. German input requires
    // groups of three and a comma as the decimal sign. The stored form also takes a point before
    // two digits as a decimal sign, but reads "1.234" as 1234.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");      // parseStored instead of parseGerman
        QTest::addColumn<QString>("expected"); // toText(6), empty: refused
        QTest::newRow("plain") << "1234,5" << false << "1234,500000";
        QTest::newRow("grouped") << "1.234.567,89" << false << "1234567,890000";
        QTest::newRow("negative") << " -2,345 " << false << "-2,345000";
        QTest::newRow("no whole part") << ",5" << false << "0,500000";
        QTest::newRow("whole") << "+12" << false << "12,000000";
        QTest::newRow("bad grouping") << "1.23,4" << false << "";
        QTest::newRow("point as decimal") << "1234.50" << false << "";
        QTest::newRow("seven decimals") << "0,1234567" << false << "";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("beyond range") << "10000000000" << false << "";
        QTest::newRow("at the bound") << "-1.000.000.000,000000" << false << "-1000000000,000000";
        QTest::newRow("a millionth beyond the bound") << "1.000.000.000,000001" << false << "";
        QTest::newRow("stored fixed") << "1234,50" << true << "1234,500000";
        QTest::newRow("stored grouped") << "1.234,50" << true << "1234,500000";
        QTest::newRow("stored with point") << "1234.50" << true << "1234,500000";
        QTest::newRow("stored thousands point") << "1.234" << true << "1234,000000";
        QTest::newRow("stored garbage") << "zwölf" << true << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QString, expected);
        const std::optional<Decimal> v = stored ? Decimal::parseStored(text) : Decimal::parseGerman(text);
        // A refused text compares as an empty string, matching the empty expected column.
        QCOMPARE(v ? v->toText(6) : QString(), expected);
    }

    // Two-decimal rounding as a human computes it.
    void cents_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // 2.01 × 0.5 = 1.005, which rounds up to 1,01.
        QTest::newRow("2,01 x 0,5") << Decimal::product({d("2,01"), d("0,5")}, 2).toText() << "1,01";
        // The last argument divides the product: 11.50 × 5 / 100 = 0.575, giving 0,58.
        QTest::newRow("5 % of 11,50") << Decimal::product({d("11,50"), d("5")}, 2, 100).toText() << "0,58";
        // 9.50 × 7 / 100 = 0.665, giving 0,67.
        QTest::newRow("7 % of 9,50") << Decimal::product({d("9,50"), d("7")}, 2, 100).toText() << "0,67";
        // toText() without an argument shows two places, so 1,005 rounds to 1,01.
        QTest::newRow("1,005") << d("1,005").toText() << "1,01";
        // Away from zero: -2.345 gives -2,35.
        QTest::newRow("-2,345") << d("-2,345").toText() << "-2,35";
        QTest::newRow("0,575") << d("0,575").rounded(2).toText(2) << "0,58";
        QTest::newRow("price x qty x discount")
            << Decimal::product({d("10"), d("3"), d("5")}, 2, 100).toText() << "1,50";
        // Rounded once from 1.004999 to 1,00. Rounding first to three places would give 1.005 and
        // then 1,01.
        QTest::newRow("no double rounding")
            << Decimal::product({d("1,004999"), d("1")}, 2).toText() << "1,00";
        // quotient returns an optional, dereferenced here because the divisor is not refused.
        QTest::newRow("119 incl. 19 %") << Decimal::quotient(d("119"), d("1,19"), 2)->toText() << "100,00";
        QTest::newRow("119 plus 19 %") << Decimal::product({d("119"), d("1,19")}, 2).toText() << "141,61";
        QTest::newRow("third") << Decimal::quotient(d("10"), d("3"), 2)->toText() << "3,33";
        // -1 / 8 = -0.125, whose half rounds away from zero to -0,13.
        QTest::newRow("negative half") << Decimal::quotient(d("-1"), d("8"), 2)->toText() << "-0,13";
        QTest::newRow("sum") << (d("0,1") + d("0,2")).toText(6) << "0,300000";
        // toText(0) rounds 2.5 to the whole number 3.
        QTest::newRow("whole places") << d("2,5").toText(0) << "3";
    }
    void cents() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void fromDouble() {
        // Although the binary value lies just below 2.345, the result is 2,35.
        QCOMPARE(Decimal::fromDouble(2.345)->toText(), QStringLiteral("2,35")); // 2.34499999... as double
        QCOMPARE(Decimal::fromDouble(0.1 + 0.2)->toText(6), QStringLiteral("0,300000"));
        QCOMPARE(Decimal::fromDouble(-1234.5)->toText(), QStringLiteral("-1234,50"));
        // Infinity, NaN and 1e303, which lies beyond the range, yield no value.
        QVERIFY(!Decimal::fromDouble(qInf()));
        QVERIFY(!Decimal::fromDouble(qQNaN()));
        QVERIFY(!Decimal::fromDouble(1e303));
    }

    void refusals() {
        // A default-constructed Decimal as divisor yields no value rather than an exception.
        QVERIFY(!Decimal::quotient(d("1"), Decimal(), 2));
        // An empty factor list and rounding to seven places throw invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Decimal::product({}, 2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, d("1").rounded(7));
        const Decimal big = Decimal::fromInt(Decimal::MaxWhole);
        // MaxWhole cubed exceeds the range, and product reports this as overflow_error.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::product({big, big, big}, 2));
    }
};

// Decimal needs no application object, so no QApplication is created.
QTEST_APPLESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
