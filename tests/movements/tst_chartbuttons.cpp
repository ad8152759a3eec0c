// The chart buttons of the booking tabs on the demo data, offscreen: each opens the chart choice
// in its mode with the tab's list as bars, and "&OK" hands the chosen location and quantity back.
#include "boxanswerer.h"
#include "grafikformular.h"
#include "hauptformular.h"
#include "movfixture.h"
#include "warenausgangseite.h"
#include "wareneingangseite.h"
#include "warenumbuchungseite.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tolvex;
using ui::TGrafikFormular;

// Built like the booking-tab tests, but with charts enabled in the settings, so the tabs' chart
// buttons can be used.
class TestChartButtons : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<ui::HauptFormular> window;

    template <class Page> Page* open(const QString& caption) {
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControlMain"));
        Page* page = window->findChild<Page*>();
        if (!pages || !page)
            return nullptr;
        // The detour over tab 0 makes the caption's tab be entered again; no asker is attached
        // here.
        pages->setCurrentIndex(0);
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
        return pages->currentWidget() == page ? page : nullptr;
    }
    // Clicks `button` and works the chart choice that comes up with `act`, then "&OK".
    static QString runChart(QPushButton* button, const std::function<void(TGrafikFormular&)>& act) {
        // Any window that comes up during the click is passed to the handler; windows other than
        // the chart are ignored.
        test::BoxAnswerer boxes;
        QString title;
        boxes.onOtherWindow = [&](QWidget* w) {
            auto* chart = qobject_cast<TGrafikFormular*>(w);
            if (!chart)
                return;
            title = chart->windowTitle();
            act(*chart);
            // Confirming is what hands the chosen location and quantity back to the tab.
            chart->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        };
        button->click();
        // The title stays empty when no chart came up, so the caller's title comparison fails.
        return title;
    }

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>(true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        session = inst->openSession();
        session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
        session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
        session->settings().setValue(QStringLiteral("LAGERORTVORSCHLAG"), QStringLiteral("A"));
        session->settings().setValue(QStringLiteral("WARENBEWEGUNGEN_GRAFISCH"), QStringLiteral("J"));
        window = std::make_unique<ui::HauptFormular>(*session);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    // The bar of a location takes its stock as the quantity; the issue entry beginning with it is chosen.
    void issue() {
        auto* page = open<ui::WarenausgangSeite>(QStringLiteral("Warenausgang"));
        QVERIFY(page);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("BtnWarenausgangGrafik"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenausgangLagerort"));
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWarenausgangMenge"));
        QVERIFY(button && lagerort && menge);
        QCOMPARE(button->toolTip(), QStringLiteral("Wählen Sie den Auslagerungsort grafisch"));
        // The last entry is used, so choosing it by chart differs from the index cleared below.
        const int target = int(lagerort->count()) - 1;
        QVERIFY(target >= 0);
        // "1 | R01-02 [Bstd.: 12]": the stock the bar shows.
        const QString entry = lagerort->itemText(target);
        // For "1 | R01-02 [Bstd.: 12]", the start of "[Bstd.: " plus its 8 characters points at
        // "12]", and chopping the "]" leaves "12".
        const QString stock = entry.mid(entry.indexOf(QStringLiteral("[Bstd.: ")) + 8).chopped(1);
        QVERIFY(stock.toInt() > 0);
        // Cleared so the chosen index can only come from the chart; the quantity 1 must be
        // replaced by the bar's stock.
        lagerort->setCurrentIndex(-1);
        menge->setText(QStringLiteral("1"));
        QCOMPARE(runChart(button, [&](TGrafikFormular& c) { c.clickBar(1, target); }),
                 QStringLiteral("Warenausgang"));
        QCOMPARE(lagerort->currentIndex(), target);
        QCOMPARE(menge->text(), stock);
    }

    // The receipt keeps the tab's quantity unless the wheel changes it; the equal entry is chosen.
    void receipt() {
        auto* page = open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"));
        QVERIFY(page);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangGrafik"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWareneingangLagerort"));
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWareneingangMenge"));
        QVERIFY(button && lagerort && menge);
        const int target = lagerort->findText(QStringLiteral("1 | R03-04"));
        // Greater than 0, so the chosen entry cannot be confused with the first entry.
        QVERIFY(target > 0);
        menge->setText(QStringLiteral("4"));
        QCOMPARE(runChart(button,
                          [&](TGrafikFormular& c) {
                              c.clickBar(1, target);
                              // One wheel step raises the tab's 4 to the 5 checked below.
                              c.wheelQuantity(1);
                          }),
                 QStringLiteral("Wareneingang"));
        QCOMPARE(lagerort->currentText(), QStringLiteral("1 | R03-04"));
        QCOMPARE(menge->text(), QStringLiteral("5"));
    }

    void transfer() {
        auto* page = open<ui::WarenumbuchungSeite>(QStringLiteral("Warenumbuchung"));
        QVERIFY(page);
        auto* von = page->findChild<QPushButton*>(QStringLiteral("BtnWarenumbuchungGrafikAusgang"));
        auto* nach = page->findChild<QPushButton*>(QStringLiteral("BtnWarenumbuchungGrafikEingang"));
        auto* source = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungAusgang"));
        auto* target = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungEingang"));
        QVERIFY(von && nach && source && target);
        QVERIFY(source->count() >= 1 && target->count() > 2);
        // Cleared so the source index can only come from the chart; each button opens its own
        // chart title.
        source->setCurrentIndex(-1);
        QCOMPARE(runChart(von, [&](TGrafikFormular& c) { c.clickBar(4, 0); }),
                 QStringLiteral("Warenumbuchung/Ausgangslagerort"));
        QCOMPARE(source->currentIndex(), 0);
        QCOMPARE(runChart(nach, [&](TGrafikFormular& c) { c.clickBar(3, 2); }),
                 QStringLiteral("Warenumbuchung/Eingangslagerort"));
        // target->count() > 2 was checked above, so row 2 exists.
        QCOMPARE(target->currentIndex(), 2);
    }
};

QTEST_MAIN(TestChartButtons)
#include "tst_chartbuttons.moc"
