// The small rules of the bookings that need no database: prices taken to two decimals, the
// quantity field with its pallet part, pallets of a total, shelf-life dates, the manual choice
// of serial numbers into the issue table.
#include "movements/booking.h"
#include "movements/money.h"
#include "serials/serialbooking.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;

// Only pure functions are tested here, so QTEST_GUILESS_MAIN runs them without any widgets.
class TestMovementRules : public QObject {
    Q_OBJECT

private slots:
    void round2_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Halves round away from zero, even for 1.005, which has no exact binary form. -2.345
        // gives -2.35.
        QTest::newRow("1,005") << 1.005 << 1.01;
        QTest::newRow("0,575") << 0.575 << 0.58;
        QTest::newRow("2,345") << 2.345 << 2.35;
        QTest::newRow("-2,345") << -2.345 << -2.35;
        QTest::newRow("2,344") << 2.344 << 2.34;
        QTest::newRow("ganz") << 7.0 << 7.0;
    }
    void round2() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(movements::round2(value), expected);
    }

    void mixedPrice_data() {
        QTest::addColumn<double>("menge");
        QTest::addColumn<double>("preis");
        QTest::addColumn<double>("bestand");
        QTest::addColumn<double>("ek");
        QTest::addColumn<double>("expected");
        // Weighted average: (10 × 2.00 + 30 × 3.00) / 40 = 110 / 40 = 2.75.
        QTest::newRow("10 zu 2,00 und 30 zu 3,00") << 30.0 << 3.0 << 10.0 << 2.0 << 2.75;
        // Negative old stock counts as zero: (0 × 2.00 + 30 × 3.00) / 30 = 3.00.
        QTest::newRow("alter Bestand negativ zählt nicht") << 30.0 << 3.0 << -5.0 << 2.0 << 3.0;
        // With no old stock the new price is taken, whatever the old purchase price is.
        QTest::newRow("ohne Bestand") << 4.0 << 1.86 << 0.0 << 9.99 << 1.86;
        // (1 × 0 + 1 × 1,005→1,01) / 2 = 0,505 -> 0,51: the old price counts with two decimals
        // (with 1,005 itself it would be 0,5025 -> 0,50).
        QTest::newRow("EK auf zwei Stellen") << 1.0 << 0.0 << 1.0 << 1.005 << 0.51;
        // (1 × 0,01 + 1 × 0,02) / 2 = 0,015 exactly -> 0,02 (binary arithmetic would give 0,01).
        QTest::newRow("genau halb") << 1.0 << 0.01 << 1.0 << 0.02 << 0.02;
        // (0.5 × 1.1 + 2.5 × 3.3) / 3 = 8.8 / 3 = 2.933… gives 2.93.
        QTest::newRow("Bruchteile") << 2.5 << 3.3 << 0.5 << 1.1 << 2.93;
    }
    void mixedPrice() {
        QFETCH(double, menge);
        QFETCH(double, preis);
        QFETCH(double, bestand);
        QFETCH(double, ek);
        QFETCH(double, expected);
        QCOMPARE(movements::mixedPrice(menge, preis, bestand, ek), expected);
    }

    void secondCurrency() {
        // 3 × 1.95583 = 5.86749 gives 5.87. 2.75 × 1.95583 = 5.3785… gives 5.38.
        QCOMPARE(productRound2(3.0, 1.95583), 5.87);
        QCOMPARE(productRound2(2.75, 1.95583), 5.38);
        // 0,5 × 0,01 = 0,005 exactly -> 0,01
        QCOMPARE(productRound2(0.5, 0.01), 0.01);
    }

    void quantity_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pallets");
        QTest::addColumn<double>("menge");
        QTest::addColumn<QString>("mengeText");
        QTest::addColumn<QString>("message");
        // The expected error texts come from the built-in catalogue, so they match what
        // readQuantity returns.
        const auto& c = settings::MessageCatalogue::builtIn();
        QTest::newRow("ganz") << "12" << true << 12.0 << "12" << QString();
        QTest::newRow("Komma") << "2,5" << true << 2.5 << "2,5" << QString();
        // The point separates thousands and the comma marks decimals. mengeText keeps the text as
        // it was entered.
        QTest::newRow("Tausender") << "1.234,5" << true << 1234.5 << "1.234,5" << QString();
        // The part after the slash is the number of pallets. It is checked but left out of menge
        // and mengeText.
        QTest::newRow("mit Paletten") << "5/2" << true << 5.0 << "5" << QString();
        QTest::newRow("Paletten 0") << "5/0" << true << 0.0 << QString()
                                    << c.text(msgkey::PalettenGroesserNull);
        QTest::newRow("Paletten keine Zahl")
            << "5/x" << true << 0.0 << QString() << c.text(msgkey::PalettenNichtNumerisch);
        QTest::newRow("keine Zahl") << "abc" << true << 0.0 << QString() << c.text(msg::MengeNichtNumerisch);
        QTest::newRow("leer") << "" << true << 0.0 << QString() << c.text(msg::MengeNichtNumerisch);
        QTest::newRow("null") << "0" << true << 0.0 << QString() << c.text(msg::MengeGroesserNull);
        QTest::newRow("negativ") << "-3" << true << 0.0 << QString() << c.text(msg::MengeGroesserNull);
        // With pallets switched off, the slash makes the whole text non-numeric.
        QTest::newRow("Umbuchung ohne Paletten")
            << "5/2" << false << 0.0 << QString() << c.text(msg::MengeNichtNumerisch);
    }
    void quantity() {
        QFETCH(QString, text);
        QFETCH(bool, pallets);
        QFETCH(double, menge);
        QFETCH(QString, mengeText);
        QFETCH(QString, message);
        // readQuantity returns either the read quantity or a Result, and every Result here puts
        // the focus on the quantity field.
        const auto r = readQuantity(text, pallets);
        if (message.isEmpty()) {
            QVERIFY(std::holds_alternative<QuantityText>(r));
            QCOMPARE(std::get<QuantityText>(r).menge, menge);
            QCOMPARE(std::get<QuantityText>(r).mengeText, mengeText);
        } else {
            QVERIFY(std::holds_alternative<Result>(r));
            QCOMPARE(std::get<Result>(r).message, message);
            QCOMPARE(std::get<Result>(r).focus, Field::Menge);
        }
    }

    void pallets_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<double>("expected");
        // 250 / 100 = 2.5, which gives 3 pallets, so a part pallet counts as a whole one.
        QTest::newRow("250 zu 100") << 250.0 << QVariant(100.0) << 3.0;
        QTest::newRow("genau") << 300.0 << QVariant(100.0) << 3.0;
        // A pallet unit of zero or null gives 0 pallets.
        QTest::newRow("Einheit 0") << 250.0 << QVariant(0.0) << 0.0;
        QTest::newRow("Einheit leer") << 250.0 << QVariant(QMetaType(QMetaType::Double)) << 0.0;
        // The binary quotient 1.1 / 0.1 lies just above 11, yet the result is 11 and not 12.
        QTest::newRow("1,1 zu 0,1") << 1.1 << QVariant(0.1) << 11.0;
        // -2.5 gives -2, so negative totals round upward, not away from zero.
        QTest::newRow("negativ") << -250.0 << QVariant(100.0) << -2.0;
    }
    void pallets() {
        QFETCH(double, total);
        QFETCH(QVariant, unit);
        QFETCH(double, expected);
        QCOMPARE(palletsOf(total, unit), expected);
    }

    // Hours, minutes and seconds are each padded to two digits.
    void timeText() { QCOMPARE(movements::timeText(QTime(7, 5, 9)), QStringLiteral("07:05:09")); }

    void shortDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The two-digit years 14 and 30 fall in different centuries, 2014 and 1930.
        QTest::newRow("kurz") << "1.2.14"
                              << "01.02.2014";
        QTest::newRow("lang") << "01.02.2014"
                              << "01.02.2014";
        QTest::newRow("1930") << "5.6.30"
                              << "05.06.1930";
        // A day that does not exist and plain text both give no date.
        QTest::newRow("kein Tag") << "31.2.2020" << QString();
        QTest::newRow("Text") << "morgen" << QString();
    }
    void shortDate() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(serials::shortDate(text).value_or(QString()), expected);
    }

    void manualChoice() {
        QList<serials::IssueRow> table;
        int row = -1;
        // An empty table is grown to kTableRows rows. The first number goes into row 0, with its
        // quantity as text.
        QCOMPARE(serials::takeNumber(table, QStringLiteral("C1"), 10, &row), serials::TakeResult::Taken);
        QCOMPARE(row, 0);
        QCOMPARE(table.size(), serials::kTableRows);
        QCOMPARE(table.at(0).menge, QStringLiteral("10"));
        // A number already in the table is refused. The row pointer is optional.
        QCOMPARE(serials::takeNumber(table, QStringLiteral("C1"), 10), serials::TakeResult::AlreadyInTable);
        QCOMPARE(serials::takeNumber(table, QStringLiteral("C2"), 2.5, &row), serials::TakeResult::Taken);
        QCOMPARE(row, 1);
        // Quantities are written with a decimal comma.
        QCOMPARE(table.at(1).menge, QStringLiteral("2,5"));
        // Filling every remaining row leaves no free row, so the third number is refused as
        // TableFull.
        for (int i = 2; i < serials::kTableRows; ++i)
            table[i].nummer = QStringLiteral("X%1").arg(i);
        QCOMPARE(serials::takeNumber(table, QStringLiteral("C3"), 1), serials::TakeResult::TableFull);
    }
};

QTEST_GUILESS_MAIN(TestMovementRules)
#include "tst_movementrules.moc"
