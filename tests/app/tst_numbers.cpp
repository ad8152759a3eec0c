// The plausible ranges of what users and files give: numbers up to one billion either way (as
// quantity, price and date readers see them), dates from 1900 to 2199, each refused with the
// range message where the text is a number or date at all.
#include "app/numbers.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("price");    // read as a price (first "." is the decimal comma)
        QTest::addColumn<QString>("value"); // formatted as read; empty: refused
        QTest::addColumn<bool>("beyond");   // refused with the range message
        QTest::newRow("plain") << "12,5" << false << "12,5" << false;
        QTest::newRow("upper bound") << "1.000.000.000" << false << "1.000.000.000" << false;
        QTest::newRow("lower bound") << "-1000000000" << false << "-1.000.000.000" << false;
        QTest::newRow("just beyond") << "1000000000,000001" << false << "" << true;
        QTest::newRow("exponent") << "1e303" << false << "" << true;
        QTest::newRow("negative exponent") << "-1e15" << false << "" << true;
        QTest::newRow("twenty digits") << "99999999999999999999" << false << "" << true;
        QTest::newRow("price exponent") << "1e308" << true << "" << true;
        QTest::newRow("price with dot") << "12.50" << true << "12,5" << false;
        QTest::newRow("overflow is no number") << "1e400" << false << "" << false;
        QTest::newRow("no number") << "zwölf" << false << "" << false;
        QTest::newRow("inf is no number") << "inf" << false << "" << false;
        QTest::newRow("nan is no number") << "nan" << false << "" << false;
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(bool, price);
        QFETCH(QString, value);
        QFETCH(bool, beyond);
        const std::optional<double> v = price ? app::parseGermanPrice(text) : app::parseGermanNumber(text);
        QCOMPARE(v ? app::formatGermanNumber(*v) : QString(), value);
        const QString refusal = app::rangeRefusal(text, price);
        QCOMPARE(!refusal.isEmpty(), beyond);
        if (beyond)
            QVERIFY2(refusal.contains(text) && refusal.contains(QStringLiteral("1.000.000.000")),
                     qPrintable(refusal));
    }

    void quantityRounding() {
        QCOMPARE(app::roundQuantity(0.0000005), 0.000001);
        QCOMPARE(app::roundQuantity(-0.0000004), 0.0);
        // Within the range every sixth decimal survives a sum.
        QCOMPARE(app::roundQuantity(999999999.999999 - 999999999.0), 0.999999);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: refused
        QTest::addColumn<bool>("beyond");
        QTest::newRow("ordinary") << "31.12.2024" << QDate(2024, 12, 31) << false;
        QTest::newRow("first day") << "1.1.1900" << QDate(1900, 1, 1) << false;
        QTest::newRow("last day") << "31.12.2199" << QDate(2199, 12, 31) << false;
        QTest::newRow("year 9999") << "31.12.9999" << QDate() << true;
        QTest::newRow("year 1899") << "31.12.1899" << QDate() << true;
        QTest::newRow("year 0000") << "01.01.0000" << QDate() << false; // no calendar date at all
        QTest::newRow("no date") << "32.01.2024" << QDate() << false;
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(bool, beyond);
        QCOMPARE(app::parseGermanDate(text), date);
        QCOMPARE(app::plausibleDate(date), date.isValid());
        QCOMPARE(!app::dateRangeRefusal(text).isEmpty(), beyond);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
