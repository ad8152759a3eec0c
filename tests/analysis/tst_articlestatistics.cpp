// The article statistics: months walked from the issues, the figures, the title, the reading of
// the issue journal and the command statistik.
#include "../history/histfixture.h"
#include "../support/clitool.h"
#include "analysis/articlestatistics.h"

#include <QTest>

using namespace tolvex;
using analysis::MonthWalker;

namespace {

// One issue row as handed to MonthWalker::add: its date, the quantity issued and the stock after
// it.
struct Issue {
    QDate date;
    double quantity;
    double stock;
};

// "label;q;s" per point, as the table writes them.
QStringList pointTexts(const analysis::ArticleStatistics& s) {
    // QString::number drops trailing zeros, so a quantity of 10.0 is written as "10".
    QStringList out;
    for (const analysis::MonthPoint& p : s.points)
        out << p.label() + QLatin1Char(';') + QString::number(p.quantity) + QLatin1Char(';') +
                   QString::number(p.stock);
    return out;
}

// Period and storage days are whole numbers, average stock and turnover get two decimals with a
// comma, for example "3 88,33 0,17 529".
QString figureText(const analysis::StatisticsFigures& f) {
    return QString::number(f.period) + QLatin1Char(' ') + f.averageStock.toText(2) + QLatin1Char(' ') +
           f.turnover.toText(2) + QLatin1Char(' ') + QString::number(f.storageDays);
}

// Days default to the 15th so a date sits well inside its month; rows about month edges pass the
// day explicitly.
QDate d(int y, int m, int day = 15) {
    return QDate(y, m, day);
}

} // namespace

// Lets a list of Issue be a QTest data column.
Q_DECLARE_METATYPE(QList<Issue>)

class TestArticleStatistics : public QObject {
    Q_OBJECT
private slots:
    void months_data();
    void months();
    void figures_data();
    void figures();
    void title();
    void readsIssuesOfTheArticleInBookingOrder();
    void commandPrintsMonthsAndTitle();
};

void TestArticleStatistics::months_data() {
    QTest::addColumn<QList<Issue>>("issues");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QString>("figures"); // period, average stock, turnover, days

    // (90+90+85)/3 = 88,33; 15/88,33 = 0,17; 90/0,17 = 529,4
    QTest::newRow("gap of one month")
        << QList<Issue>{{d(2024, 1), 10, 90}, {d(2024, 3), 5, 85}}
        << QStringList{"1/2024;10;90", "2/2024;0;90", "3/2024;5;85"} << "3 88,33 0,17 529";
    // (6+4)/2 = 5; 6/5 = 1,2; 60/1,2 = 50
    QTest::newRow("December then January") << QList<Issue>{{d(2023, 12, 31), 4, 6}, {d(2024, 1, 1), 2, 4}}
                                           << QStringList{"12/2023;4;6", "1/2024;2;4"} << "2 5,00 1,20 50";
    // January 2023 and the thirteen months up to February 2024 carry stock 30, only the first with
    // an issue; March 2024 closes at 24, fifteen points in all.
    QStringList fifteen{"1/2023;3;30"};
    for (int m = 2; m <= 12; ++m)
        fifteen << QStringLiteral("%1/2023;0;30").arg(m);
    fifteen << "1/2024;0;30"
            << "2/2024;0;30"
            << "3/2024;6;24";
    // (14*30+24)/15 = 29,6; 9/29,6 = 0,30; 450/0,3 = 1500
    QTest::newRow("January to March of the next year")
        << QList<Issue>{{d(2023, 1), 3, 30}, {d(2024, 3), 6, 24}} << fifteen << "15 29,60 0,30 1500";
    // Both May issues add up to 5 and the later stock 5 closes the month; a single month yields
    // period 0 and all figures 0.
    QTest::newRow("one month only") << QList<Issue>{{d(2024, 5, 2), 2, 8}, {d(2024, 5, 30), 3, 5}}
                                    << QStringList{"5/2024;5;5"} << "0 0,00 0,00 0";
    // With an average stock of 0 every figure, the period included, is reported as 0.
    QTest::newRow("stock always 0") << QList<Issue>{{d(2024, 1), 4, 0}, {d(2024, 2), 1, 0}}
                                    << QStringList{"1/2024;4;0", "2/2024;1;0"} << "0 0,00 0,00 0";
    QTest::newRow("no issues") << QList<Issue>{} << QStringList{} << "0 0,00 0,00 0";
    // The last month is closed only when something was issued in it.
    QTest::newRow("last month without quantity") << QList<Issue>{{d(2024, 1), 4, 6}, {d(2024, 2), 0, 6}}
                                                 << QStringList{"1/2024;4;6"} << "0 0,00 0,00 0";
}

// Issues are added in the row's order; finish returns the points and the figures together.
void TestArticleStatistics::months() {
    QFETCH(QList<Issue>, issues);
    MonthWalker walker;
    for (const Issue& i : issues)
        walker.add(i.date, i.quantity, i.stock);
    QFETCH(QStringList, points);
    QFETCH(QString, figures);
    const analysis::ArticleStatistics s = walker.finish();
    QCOMPARE(pointTexts(s), points);
    QCOMPARE(figureText(s.figures), figures);
}

// The rows imply a storage time of 30 days per month divided by the turnover. First row: 2,01 over
// 2 months is 1,005, rounded to 1,01; turnover 1,01 / 1,01 = 1,00; 60 / 1 = 60.
void TestArticleStatistics::figures_data() {
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("stockTotal");
    QTest::addColumn<QString>("issueTotal");
    QTest::addColumn<QString>("figures");
    // Halves away from zero where binary floating point would round down.
    QTest::newRow("average 1,005") << 2 << "2,01"
                                   << "1,01"
                                   << "2 1,01 1,00 60";
    // Each figure is computed from the rounded one before it: 0,015 -> 0,02; 1/0,02 = 50
    // (not 66,67); 60/50 = 1,2 -> 1.
    QTest::newRow("rounded values carry on") << 2 << "0,03"
                                             << "1"
                                             << "2 0,02 50,00 1";
    // Turnover 0,004 is taken as 0,00: the storage time cannot be divided.
    QTest::newRow("turnover rounds to 0") << 2 << "1000"
                                          << "2"
                                          << "0 0,00 0,00 0";
}

void TestArticleStatistics::figures() {
    QFETCH(int, months);
    QFETCH(QString, stockTotal);
    QFETCH(QString, issueTotal);
    QFETCH(QString, figures);
    const auto stock = app::Decimal::parseGerman(stockTotal);
    const auto issued = app::Decimal::parseGerman(issueTotal);
    // Stops the row before either optional is dereferenced when a text does not parse.
    QVERIFY(stock && issued);
    QCOMPARE(figureText(analysis::figuresOf(months, *stock, *issued)), figures);
}

void TestArticleStatistics::title() {
    const analysis::StatisticsFigures f{15, *app::Decimal::parseGerman("1234,5"),
                                        *app::Decimal::parseGerman("0,3"), 1500};
    // The title writes thousands with a dot and a decimal comma without trailing zeros ("1.234,5",
    // "0,3"); the texts are compared character for character.
    QCOMPARE(
        analysis::statisticsTitle(f),
        QStringLiteral("Warenausgänge (Rot) und Lagerbstände (Gelb) / Monat (Periode: 15 Mon. / Durschn. "
                       "Lagerbestand: 1.234,5 / Lagerumschlagshäufigkeit: 0,3 / Durchn. Lagerdauer: "
                       "1.500 Tage)"));
    // Default figures print every value as a plain 0.
    QCOMPARE(analysis::statisticsTitle({}),
             QStringLiteral("Warenausgänge (Rot) und Lagerbstände (Gelb) / Monat (Periode: 0 Mon. / Durschn. "
                            "Lagerbestand: 0 / Lagerumschlagshäufigkeit: 0 / Durchn. Lagerdauer: 0 Tage)"));
}

// Receipts and other articles' issues do not count; within a day the time orders the issues,
// so the later one's stock closes the month.
void TestArticleStatistics::readsIssuesOfTheArticleInBookingOrder() {
    test::TestInstallation inst;
    TOLVEX_REQUIRE_INSTALLATION(inst);
    const auto session = inst.openSession();
    const db::Connection& c = session->lager();
    // The 14:00 issue is inserted before the 09:30 one; reading must sort by time, so January
    // totals 1 + 2 = 3 and closes at the later stock 7, not 9.
    test::addIssue(c, {QStringLiteral("A1"), d(2024, 1, 20), QStringLiteral("14:00:00"), 2, 1, "R1", 7});
    test::addIssue(c, {QStringLiteral("A1"), d(2024, 1, 20), QStringLiteral("09:30:00"), 1, 1, "R1", 9});
    test::addIssue(c, {QStringLiteral("A1"), d(2024, 3, 2), QStringLiteral("08:00:00"), 4, 1, "R1", 3});
    // Receipts fall outside the issue months and B1's February issue is another article, so
    // February shows 0 issued at the carried stock 7.
    test::addReceipt(c, {QStringLiteral("A1"), d(2023, 11, 2), QStringLiteral("08:00:00"), 50, 1, "R1", 50});
    test::addReceipt(c, {QStringLiteral("A1"), d(2024, 5, 2), QStringLiteral("08:00:00"), 50, 1, "R1", 53});
    test::addIssue(c, {QStringLiteral("B1"), d(2024, 2, 2), QStringLiteral("08:00:00"), 6, 1, "R1", 1});
    const analysis::ArticleStatistics s = analysis::readArticleStatistics(c, QStringLiteral("A1"));
    QCOMPARE(pointTexts(s), (QStringList{"1/2024;3;7", "2/2024;0;7", "3/2024;4;3"}));
    // (7 + 7 + 3) / 3 = 5,67; issued 7 / 5,67 = 1,23; 90 / 1,23 = 73.
    QCOMPARE(figureText(s.figures), QStringLiteral("3 5,67 1,23 73"));
    // An article without issues yields no points at all.
    QVERIFY(analysis::readArticleStatistics(c, QStringLiteral("NIEMAND")).points.isEmpty());
}

void TestArticleStatistics::commandPrintsMonthsAndTitle() {
    test::CliInstallation inst(QStringLiteral(TOLVEX_CLI), false);
    if (!inst.isValid())
        QFAIL(qPrintable(inst.error()));
    test::addArticle(inst.lager(), QStringLiteral("A1"));
    test::addIssue(inst.lager(),
                   {QStringLiteral("A1"), d(2024, 11, 3), QStringLiteral("10:00:00"), 1500, 1, "R1", 2500.5});
    test::addIssue(inst.lager(),
                   {QStringLiteral("A1"), d(2025, 1, 3), QStringLiteral("10:00:00"), 0.5, 1, "R1", 2500});

    test::CliRun r =
        inst.run({QStringLiteral("statistik"), QStringLiteral("--artikel"), QStringLiteral("A1")});
    QCOMPARE(r.code, 0);
    // The command pads the month to two digits ("01/2025"). Average (2500,5 + 2500,5 + 2500) / 3 =
    // 2500,33; turnover 1500,5 / 2500,33 = 0,60, printed "0,6"; 90 / 0,6 = 150 days.
    QCOMPARE(r.out,
             QStringLiteral("Monat;Menge;Bestand\n"
                            "11/2024;1.500;2.500,5\n"
                            "12/2024;0;2.500,5\n"
                            "01/2025;0,5;2.500\n"
                            "Warenausgänge (Rot) und Lagerbstände (Gelb) / Monat (Periode: 3 Mon. / "
                            "Durschn. Lagerbestand: 2.500,33 / Lagerumschlagshäufigkeit: 0,6 / Durchn. "
                            "Lagerdauer: 150 Tage)\n"));

    // An unknown article must end with exit code 1, name it on stderr and print nothing to stdout.
    r = inst.run({QStringLiteral("statistik"), QStringLiteral("--artikel"), QStringLiteral("FEHLT")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("FEHLT")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestArticleStatistics)
#include "tst_articlestatistics.moc"
