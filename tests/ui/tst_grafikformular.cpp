// The chart choice of a location: what a click, a press and the wheel choose, and what "&OK"
// hands back to the booking tab in each mode.
#include "../support/boxanswerer.h"
#include "grafikformular.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tolvex;
using ui::TGrafikFormular;
using Modus = TGrafikFormular::Modus;

// Lets QVariant hold a Modus, which QTest::addColumn<Modus> and QFETCH need.
Q_DECLARE_METATYPE(TGrafikFormular::Modus)

namespace {

// Shows the window in `modus`, lets `act` work on it once it is up and closes it with `button`.
bool runChoice(TGrafikFormular& f, Modus modus, const std::function<void()>& act, const QString& button,
               const QString& quantity = {}, const QString& location = {}) {
    // A zero-delay timer fires only once an event loop runs, here the one entered by choose(). By
    // then the window is up, and clicking the button found by its object name ends the choice.
    QTimer::singleShot(0, &f, [&] {
        act();
        f.findChild<QPushButton*>(button)->click();
    });
    // choose() returns true only for "&OK" with a location chosen. The tests below show false both
    // for "BtnAbbrechen" and for OK after the choice was emptied.
    return f.choose(modus, quantity, location);
}

// The entries as the booking tab lists them: "<n> | location [Bstd.: stock]". The first location,
// "1 | R01-0", is a prefix of the second, "1 | R01-02", and the third stock uses a decimal comma.
const QStringList kIssueEntries{"1 | R01-0 [Bstd.: 3]", "1 | R01-02 [Bstd.: 12]", "2 | A [Bstd.: 1,5]"};

} // namespace

class TestGrafikFormular : public QObject {
    Q_OBJECT
private slots:
    void labelsAndWheel_data();
    void labelsAndWheel();
    void entryForMode_data();
    void entryForMode();
    void issueBarChoosesLocationAndQuantity();
    void receiptKeepsTabQuantityAndTakesEqualEntry();
    void pressOutsideRowsEmptiesAndCancelHandsBackNothing();
    void sourceBarsFromEntryTexts();
    void mousePressTakesTheRowUnderThePointer();
    void emptyListInformsInstead();
};

void TestGrafikFormular::labelsAndWheel_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("quantity");
    // The date bracket is cut from the label. Starting from "1", one wheel step up gives "2".
    QTest::newRow("date cut off, wheel up") << "1 | R01-02 (12.03.2024)" << 1 << "1 | R01-02"
                                            << "2";
    // A wheel step down from 1 keeps 1, so the quantity never goes below 1.
    QTest::newRow("no bracket, wheel down on 1 keeps 1") << "3 | X" << -1 << "3 | X"
                                                         << "1";
    // The cut is made at the first " (", so both brackets go. A start that is not a number ("abc")
    // is returned unchanged.
    QTest::newRow("not a number stays") << "3 | X (a) (b)" << 1 << "3 | X"
                                        << "abc";
}

void TestGrafikFormular::labelsAndWheel() {
    QFETCH(QString, in);
    QFETCH(int, steps);
    QFETCH(QString, location);
    QFETCH(QString, quantity);
    QCOMPARE(TGrafikFormular::locationOfLabel(in), location);
    // Only the "abc" row starts from its own text; the others start from "1".
    const QString start = quantity == QLatin1String("abc") ? quantity : QStringLiteral("1");
    QCOMPARE(TGrafikFormular::steppedQuantity(start, steps), quantity);
}

void TestGrafikFormular::entryForMode_data() {
    QTest::addColumn<Modus>("modus");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("index");
    const QStringList receipt{"1 | R01-02", "1 | R01", "2 | A"};
    // Issue and transfer source take the first entry that begins with the chosen text. Entry 0, "1
    // | R01-0 [Bstd.: 3]", begins with "1 | R01-0", so it gives index 0.
    QTest::newRow("issue: first beginning with") << Modus::Warenausgang << kIssueEntries << "1 | R01-0" << 0;
    // Entry 0 has a space where "1 | R01-02" has "2", so it does not begin with it; entry 1 does,
    // giving index 1.
    QTest::newRow("issue: the example") << Modus::Warenausgang << kIssueEntries << "1 | R01-02" << 1;
    QTest::newRow("transfer source: beginning") << Modus::UmbuchungAusgang << kIssueEntries << "2 | A" << 2;
    // Receipt and transfer target need equality. "1 | R01" skips "1 | R01-02", which begins with
    // it, and gives index 1.
    QTest::newRow("receipt: equal only") << Modus::Wareneingang << receipt << "1 | R01" << 1;
    QTest::newRow("transfer target: not found") << Modus::UmbuchungEingang << receipt << "1 | R0" << -1;
    // An empty choice gives -1, even though every entry begins with the empty string.
    QTest::newRow("nothing chosen") << Modus::Warenausgang << kIssueEntries << "" << -1;
}

void TestGrafikFormular::entryForMode() {
    QFETCH(Modus, modus);
    QFETCH(QStringList, entries);
    QFETCH(QString, chosen);
    QFETCH(int, index);
    QCOMPARE(TGrafikFormular::entryFor(modus, entries, chosen), index);
}

// The example of the issue: the bar "1 | R01-02 (12.03.2024)" with stock 12.
void TestGrafikFormular::issueBarChoosesLocationAndQuantity() {
    TGrafikFormular f;
    // clickBar(1, 1) picks series 1, row 1: the dated R01-02 bar with value 12. The chosen
    // location drops the date, and the quantity becomes the bar's 12 in place of the tab's "5".
    f.setSeries(1, {{"1 | R01-0 (01.02.2024)", 3}, {"1 | R01-02 (12.03.2024)", 12}, {"2 | A", 1.5}});
    QVERIFY(runChoice(
        f, Modus::Warenausgang,
        [&] {
            QVERIFY(f.findChild<QLineEdit*>(QStringLiteral("EditMenge"))->isVisible());
            f.clickBar(1, 1);
        },
        QStringLiteral("BtnOK"), QStringLiteral("5")));
    QCOMPARE(f.chosenLocation(), QStringLiteral("1 | R01-02"));
    QCOMPARE(f.chosenQuantity(), QStringLiteral("12"));

    QComboBox list;
    list.addItems(kIssueEntries);
    list.setCurrentIndex(2);
    QLineEdit menge(QStringLiteral("5"));
    // handBack selects the entry that begins with "1 | R01-02", index 1 rather than the current 2,
    // and writes the quantity into menge.
    ui::handBack(Modus::Warenausgang, f.chosenLocation(), f.chosenQuantity(), &list, &menge);
    QCOMPARE(list.currentText(), QStringLiteral("1 | R01-02 [Bstd.: 12]"));
    QCOMPARE(menge.text(), QStringLiteral("12"));
    // Closing hides the quantity again.
    QVERIFY(!f.findChild<QLineEdit*>(QStringLiteral("EditMenge"))->isVisible());
}

// The receipt takes the tab's quantity and location on showing; a click does not change the
// quantity; the wheel does; "&OK" selects the equal entry.
void TestGrafikFormular::receiptKeepsTabQuantityAndTakesEqualEntry() {
    TGrafikFormular f;
    // Series 1 names the rows; series 2 has the value 50 on row 0.
    f.setSeries(1, {{"1 | R01", 4}, {"1 | R01-02", 0}});
    f.setSeries(2, {{"1 | R01", 50}});
    QVERIFY(runChoice(
        f, Modus::Wareneingang,
        [&] {
            // On showing, the location field takes the tab location passed to choose().
            QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("EditGewaehlterLagerort"))->text(),
                     QStringLiteral("1 | R01-02"));
            // The click takes row 0's location "1 | R01" but keeps the tab's quantity 7. The wheel
            // step then makes it 8.
            f.clickBar(2, 0);
            f.wheelQuantity(1);
        },
        QStringLiteral("BtnOK"), QStringLiteral("7"), QStringLiteral("1 | R01-02")));
    QCOMPARE(f.chosenLocation(), QStringLiteral("1 | R01"));
    QCOMPARE(f.chosenQuantity(), QStringLiteral("8"));

    QComboBox list;
    list.addItems({"1 | R01-02", "1 | R01"});
    QLineEdit menge(QStringLiteral("7"));
    // Receipt needs an equal entry: "1 | R01" is at index 1, and "1 | R01-02" at index 0 is passed
    // over.
    ui::handBack(Modus::Wareneingang, f.chosenLocation(), f.chosenQuantity(), &list, &menge);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(menge.text(), QStringLiteral("8"));

    // The transfer target hands back no quantity; an entry not found leaves no choice.
    QVERIFY(runChoice(
        f, Modus::UmbuchungEingang, [&] { f.clickBar(1, 0); }, QStringLiteral("BtnOK")));
    // After the transfer-target choice, the chosen location is "1 | R01".
    QVERIFY(f.chosenQuantity().isEmpty());
    list.clear();
    list.addItems({"2 | B"});
    // The list holds only "2 | B", so no entry equals "1 | R01": the index becomes -1, and menge
    // keeps the 8 from before.
    ui::handBack(Modus::UmbuchungEingang, f.chosenLocation(), f.chosenQuantity(), &list, &menge);
    QCOMPARE(list.currentIndex(), -1);
    QCOMPARE(menge.text(), QStringLiteral("8"));
}

void TestGrafikFormular::pressOutsideRowsEmptiesAndCancelHandsBackNothing() {
    TGrafikFormular f;
    // Series 1 inactive: the rows are named by series 4 (the transfer source).
    f.setSeries(4, {{"1 | R01", 4}, {"1 | R02", 6}});
    QVERIFY(!runChoice(
        f, Modus::UmbuchungAusgang,
        [&] {
            // Row 1 is named by series 4 even though series 1 has no data.
            f.pressRow(1);
            QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("EditGewaehlterLagerort"))->text(),
                     QStringLiteral("1 | R02"));
            // A press on row -1, outside every row, empties the location, so OK makes choose()
            // return false.
            f.pressRow(-1);
        },
        QStringLiteral("BtnOK")));
    // Cancel returns false even after a bar has been clicked.
    QVERIFY(!runChoice(
        f, Modus::UmbuchungAusgang, [&] { f.clickBar(4, 0); }, QStringLiteral("BtnAbbrechen")));
}

void TestGrafikFormular::sourceBarsFromEntryTexts() {
    TGrafikFormular f;
    // One bar is built per entry, three in all. The date map gives a date to "1 | R01-02" alone.
    ui::fillSourceBars(f, 1, kIssueEntries, {{QStringLiteral("1 | R01-02"), QDate(2024, 3, 12)}});
    QCOMPARE(f.rowCount(), 3);
    QVERIFY(runChoice(
        f, Modus::Warenausgang, [&] { f.clickBar(1, 2); }, QStringLiteral("BtnOK")));
    QCOMPARE(f.chosenLocation(), QStringLiteral("2 | A"));
    // Row 2 comes from "2 | A [Bstd.: 1,5]": its location is "2 | A" and its quantity is "2".
    QCOMPARE(f.chosenQuantity(), QStringLiteral("2")); // 1,5 taken as a whole number
    QVERIFY(runChoice(
        f, Modus::Warenausgang, [&] { f.clickBar(1, 1); }, QStringLiteral("BtnOK")));
    QCOMPARE(f.chosenQuantity(), QStringLiteral("12"));
}

// A real press on the chart: the row under the pointer, and outside the plot area nothing.
void TestGrafikFormular::mousePressTakesTheRowUnderThePointer() {
    TGrafikFormular f;
    f.setSeries(1, {{"1 | A", 4}, {"1 | B (01.01.2024)", 6}, {"1 | C", 2}});
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* view = f.findChild<QChartView*>(QStringLiteral("ChartLagerorte"));
    QVERIFY(view);
    QChart* chart = view->chart();
    auto* location = f.findChild<QLineEdit*>(QStringLiteral("EditGewaehlterLagerort"));
    // Maps a value/row point of the first series from chart coordinates to scene coordinates to
    // view coordinates, so each press lands where that bar is drawn whatever the window size.
    const auto at = [&](double value, double row) {
        const QPointF inChart = chart->mapToPosition(QPointF(value, row), chart->series().first());
        return view->mapFromScene(chart->mapToScene(inChart));
    };
    // Value 1 on row 1 lies inside bar B, whose value is 6; the date is stripped from the shown
    // location.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(1, 1));
    QCOMPARE(location->text(), QStringLiteral("1 | B"));
    // A press at row 2.2 still takes row 2, "1 | C".
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(0.5, 2.2));
    QCOMPARE(location->text(), QStringLiteral("1 | C"));
    // View point (2,2) is in the corner, outside the plot area, and clears the location.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(location->text().isEmpty());
}

void TestGrafikFormular::emptyListInformsInstead() {
    test::BoxAnswerer boxes;
    QComboBox list;
    bool filled = false;
    // With an empty combo box, the fill callback is never called and one information box is shown
    // instead.
    ui::openChartChoice(nullptr, Modus::Warenausgang, QString(), &list, nullptr,
                        [&](TGrafikFormular&) { filled = true; });
    QVERIFY(!filled);
    QCOMPARE(boxes.texts,
             QStringList{QStringLiteral("Dieser Artikel hat keinen Bestand und damit keine Lagerorte..")});
}

QTEST_MAIN(TestGrafikFormular)
#include "tst_grafikformular.moc"
