// The statistics tab (calculation when shown, paging, clipboard) and the storage-locations overview
// of the chart choice, on the database.
#include "../history/histfixture.h"
#include "../support/boxanswerer.h"
#include "grafikformular.h"
#include "locations/locationoverview.h"
#include "statistikseite.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;

namespace {

// CurrentArticle whose number is set directly; change() replaces it and emits changed, the signal
// the page reacts to. list, select and focusList do nothing.
class FixedArticle : public ui::CurrentArticle {
public:
    QString nr;
    QString number() const override { return nr; }
    articles::ArticleListModel* list() const override { return nullptr; }
    void select(int) override {}
    void focusList() override {}
    void change(const QString& n) {
        nr = n;
        Q_EMIT changed();
    }
};

// A missing button counts as not shown.
bool shown(const QWidget& page, const char* name) {
    const auto* b = page.findChild<QPushButton*>(QLatin1String(name));
    return b && b->isVisible();
}

} // namespace

class TestStatistikSeite : public QObject {
    Q_OBJECT
private slots:
    // One installation is shared by all tests and opened once, so data written by one test stays
    // for the next: clipboardOnlyAfterACalculation uses the S1 issues, and
    // overviewHandsBackTheChosenLocation uses the locations from overviewByFilter.
    void initTestCase() { TOLVEX_OPEN_SHARED(m_shared); }
    void cleanupTestCase() { m_shared.close(); }
    void calculatesWhenShownAndPages();
    void clipboardOnlyAfterACalculation();
    void printsInLandscapeWhenAsked();
    void overviewByFilter_data();
    void overviewByFilter();
    void overviewHandsBackTheChosenLocation();

private:
    test::SharedInstallation m_shared;
};

// 30 months of issues: two pages of 24; another article while shown is calculated at once.
void TestStatistikSeite::calculatesWhenShownAndPages() {
    const db::Connection& c = m_shared.lager();
    QDate day(2021, 5, 10);
    // One issue a month for 30 months from May 2021, with the last value going 100, 99, … 71.
    for (int i = 0; i < 30; ++i, day = day.addMonths(1))
        test::addIssue(c, {QStringLiteral("S1"), day, QStringLiteral("10:00:00"), 2, 1, "R1", 100.0 - i});
    // S2 gets a single issue, used for the article switch at the end of the test.
    test::addIssue(c, {QStringLiteral("S2"), QDate(2024, 1, 2), QStringLiteral("10:00:00"), 1, 1, "R1", 4});

    FixedArticle article;
    article.nr = QStringLiteral("S1");
    ui::StatistikSeite page(m_shared.session(), article);
    // Building the page calculates nothing, and the print and paging buttons stay hidden until a
    // calculation runs.
    QVERIFY(!page.isCalculated());
    QVERIFY(!shown(page, "BtnStatistikDrucken"));
    // Showing the page is what triggers the calculation.
    page.show();
    QVERIFY(page.isCalculated());
    QCOMPARE(page.statistics().points.size(), 30);
    QCOMPARE(page.statistics().points.first().label(), QStringLiteral("5/2021"));
    QCOMPARE(page.chartTitle(), analysis::statisticsTitle(page.statistics().figures));
    QVERIFY(shown(page, "BtnStatistikDrucken") && shown(page, "BtnStatistikZwAblage") &&
            shown(page, "BtnStatistikSeiteRechts") && shown(page, "BtnStatistikSeiteLinks"));
    // With 30 points and 24 per page, the second page starts at 24; a further pageRight stays
    // there, and pageLeft stops at 0.
    page.pageRight();
    QCOMPARE(page.firstShown(), 24);
    page.pageRight(); // no third page
    QCOMPARE(page.firstShown(), 24);
    page.pageLeft();
    QCOMPARE(page.firstShown(), 0);
    page.pageLeft();
    QCOMPARE(page.firstShown(), 0);

    // The page is still shown, so the changed signal recalculates for S2 at once.
    article.change(QStringLiteral("S2"));
    QCOMPARE(page.statistics().points.size(), 1);
    QCOMPARE(page.statistics().figures.period, 0);
}

void TestStatistikSeite::clipboardOnlyAfterACalculation() {
    FixedArticle article;
    article.nr = QStringLiteral("S1");
    ui::StatistikSeite page(m_shared.session(), article);
    // Answers are used in order: Ok for the no-statistics notice, then No and Yes for the two copy
    // questions.
    test::BoxAnswerer boxes({QMessageBox::Ok, QMessageBox::No, QMessageBox::Yes});
    // The clipboard is cleared so that a null pixmap after No shows that nothing was copied.
    QGuiApplication::clipboard()->clear();
    // The page has never been shown or calculated, so only the notice appears.
    page.copyToClipboard();
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.first().startsWith(
        QStringLiteral("Für diesen Artikel wurde noch keine Statistik berechnet")));
    // calculate is called directly, without showing the page.
    page.calculate();
    page.copyToClipboard(); // "No"
    QVERIFY(QGuiApplication::clipboard()->pixmap().isNull());
    page.copyToClipboard(); // "Yes"
    // mid(1) skips the notice; both later calls ask the same copy question.
    QCOMPARE(
        boxes.texts.mid(1),
        QStringList(2, QStringLiteral("Möchten Sie die Statistik-Grafik in die Zwischenablage kopieren")));
    QVERIFY(!QGuiApplication::clipboard()->pixmap().isNull());
}

void TestStatistikSeite::printsInLandscapeWhenAsked() {
    FixedArticle article;
    article.nr = QStringLiteral("S1");
    ui::StatistikSeite page(m_shared.session(), article);
    page.resize(900, 500);
    page.show();
    test::BoxAnswerer boxes({QMessageBox::No});
    // Any window other than a message box fails the test, so a print dialog opened after No would
    // be caught.
    boxes.onOtherWindow = [](QWidget* w) {
        QFAIL(qPrintable(QStringLiteral("unexpected window ") + w->objectName()));
    };
    page.print(); // "No": no print dialog
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Möchten Sie die Statistik-Grafik drucken")});

    QTemporaryDir dir;
    // A PDF printer writing into a temporary directory lets paintChart run without a print dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("statistik.pdf")));
    page.paintChart(printer);
    // Landscape is set by paintChart itself, because the printer was created with default
    // settings.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // A file over 1000 bytes is taken as a sign that the chart was drawn.
    QVERIFY(QFileInfo(printer.outputFileName()).size() > 1000);
}

void TestStatistikSeite::overviewByFilter_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows"); // location;Anzahl;Bestand_Max
    // Each row is "lager | ort;count;max stock", in the format built by overviewByFilter; only A
    // is free, and only B, added with "J", is blocked.
    QTest::newRow("all") << int(locations::OverviewFilter::Alle)
                         << "Alle 3 Lagerorte (Blau=Gesamtlagerortbestand / Rot=max. Lagerortbestand)"
                         << QStringList{"1 | A;0;0", "1 | B;0;0", "2 | C;4;10"};
    QTest::newRow("free") << int(locations::OverviewFilter::Freie)
                          << "Alle 1 freien Lagerorte (Blau=Gesamtlagerortbestand / Rot=max. Lagerortbestand)"
                          << QStringList{"1 | A;0;0"};
    QTest::newRow("blocked")
        << int(locations::OverviewFilter::Gesperrte)
        << "Alle 1 gesperrten Lagerorte (Blau=Gesamtlagerortbestand / Rot=max. Lagerortbestand)"
        << QStringList{"1 | B;0;0"};
}

void TestStatistikSeite::overviewByFilter() {
    QFETCH(int, filter);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    const db::Connection& c = m_shared.lager();
    // The locations are cleared first, because each data row adds the same three again.
    test::clearLocations(c);
    // C is in lager 2 with "N" and a maximum of 10, B is in lager 1 with "J", and A is in lager 1
    // with defaults.
    test::addLocation(c, 2, QStringLiteral("C"), {}, QStringLiteral("N"), 10);
    test::addLocation(c, 1, QStringLiteral("B"), {}, QStringLiteral("J"));
    test::addLocation(c, 1, QStringLiteral("A"));
    test::addArticle(c, QStringLiteral("X1"));
    test::addArticle(c, QStringLiteral("X2"));
    test::addRow(c, QStringLiteral("X1"), 2, QStringLiteral("C"), 1.25);
    test::addRow(c, QStringLiteral("X2"), 2, QStringLiteral("C"), 2.5);
    const locations::LocationOverview o =
        locations::readLocationOverview(c, locations::OverviewFilter(filter));
    QCOMPARE(o.title, title);
    QStringList got;
    // Rows are collected in the order the overview returns them, so the comparison checks the
    // order as well.
    for (const locations::OverviewRow& r : o.rows)
        got << locations::formatEntry(r.ref.lager, r.ref.ort) + QLatin1Char(';') + QString::number(r.anzahl) +
                   QLatin1Char(';') + QString::number(r.bestandMax);
    QCOMPARE(got, rows);
}

// Relies on the locations left by overviewByFilter, where the only one with stock is C in lager 2.
void TestStatistikSeite::overviewHandsBackTheChosenLocation() {
    test::BoxAnswerer boxes;
    // The chart opens as another window; this hook checks it, clicks a bar and presses OK, so
    // chooseInOverview returns with that choice.
    boxes.onOtherWindow = [](QWidget* w) {
        auto* chart = qobject_cast<ui::TGrafikFormular*>(w);
        QVERIFY(chart);
        QCOMPARE(chart->windowTitle(), QStringLiteral("Lagerübersicht"));
        // The quantity field is not shown when the chart is used to choose a location.
        QVERIFY(!chart->findChild<QLineEdit*>(QStringLiteral("EditMenge"))->isVisible());
        chart->clickBar(1, 2);
        chart->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    };
    // The result is empty when no location is chosen; here it must hold lager 2, C.
    const auto ref = ui::chooseInOverview(nullptr, m_shared.lager(), locations::OverviewFilter::Alle);
    QVERIFY(ref);
    QCOMPARE(ref->lager, 2);
    QCOMPARE(ref->ort, QStringLiteral("C"));

    // No location: the information instead of the chart.
    test::clearLocations(m_shared.lager());
    // With no locations, no chart opens and only the information text is recorded.
    QVERIFY(!ui::chooseInOverview(nullptr, m_shared.lager(), locations::OverviewFilter::Alle));
    QCOMPARE(boxes.texts,
             QStringList{QStringLiteral("Dieser Artikel hat keinen Bestand und damit keine Lagerorte..")});
}

QTEST_MAIN(TestStatistikSeite)
#include "tst_statistikseite.moc"
