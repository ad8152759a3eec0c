// The purchasing window offscreen: reached from the main window with the right; a proposal
// ordered with "B&estellen" and booked with "&Buchen" (the line drawn lime afterwards); a line
// cannot be added by hand; the order monitoring menu filters the main window's list.
#include "articles/articlelist.h"
#include "bestellwesenformular.h"
#include "boxanswerer.h"
#include "hauptformular.h"
#include "purchfixture.h"
#include "settings/messages.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace tolvex;

namespace {
// Expected box texts come from the built-in message catalogue, so the checks follow the
// catalogue's wording.
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}
} // namespace

// The installation, session and main window are built once in initTestCase and shared by the
// slots, which QtTest runs in declaration order. orderMonitoringMenu therefore depends on the
// booking made in orderAndBook.
class TestBestellwesenFormular : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<ui::HauptFormular> window;

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        session = inst->openSession();
        // A has stock 8 at or below reorder level 10 with maximum 50, so it is proposed with 50 -
        // 8 = 42. B has stock 30, above 10, so it is not.
        test::addOrderArticle(session->lager(), QStringLiteral("A"), 8, 10, 50);
        test::addOrderArticle(session->lager(), QStringLiteral("B"), 30, 10);
        window = std::make_unique<ui::HauptFormular>(*session);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    void entriesFollowTheRight() {
        QVERIFY(window->findChild<QAction*>(QStringLiteral("SpeedBtnBestellwesen")));
        // The second window is built after the right is set to "N", and its action is checked
        // there. The right is set back to "J" because the later slots share this session.
        session->rights().setValue(QStringLiteral("BESTELLWESEN_ZEIGEN"), QStringLiteral("N"));
        ui::HauptFormular without(*session);
        QVERIFY(!without.findChild<QAction*>(QStringLiteral("SpeedBtnBestellwesen")));
        session->rights().setValue(QStringLiteral("BESTELLWESEN_ZEIGEN"), QStringLiteral("J"));
    }

    void orderAndBook() {
        ui::BestellwesenFormular w(*session, window->currentArticle(), window.get());
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Bestellwesen"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.proposals()->rowCount(), 1); // B is above its reorder level
        w.proposalGrid()->selectRow(0);
        test::BoxAnswerer boxes({}, QMessageBox::Ok);
        // The single selected proposal is A, which has no supplier. The BoxAnswerer presses Ok on
        // the warning, and the copied line shows quantity 42 in column 4 and "Kein Lieferant" in
        // column 14.
        w.bestellen(); // A has no supplier: the warning
        QVERIFY(boxes.texts.value(0).startsWith(QStringLiteral("Artikelnr.: A\n")));
        QCOMPARE(w.orders()->rowCount(), 1);
        QCOMPARE(w.orders()->index(0, 4).data().toString(), QStringLiteral("42"));
        QCOMPARE(w.orders()->index(0, 14).data().toString(), QStringLiteral("Kein Lieferant"));

        boxes.texts.clear();
        // The refusal must show its catalogue message, and no line may be added to the orders
        // model.
        w.refuseInsert();
        QCOMPARE(boxes.texts.value(0),
                 settings::MessageCatalogue::builtIn().text(msgkey::BestellungEinfuegenNichtMoeglich));

        // 157 yes, the count, 163 no (nothing printed).
        boxes.answer({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No});
        boxes.texts.clear();
        // The expected texts are the question, the booked count "1" before its message, and the
        // print question.
        w.buchen();
        QCOMPARE(boxes.texts, QStringList({text(msg::BestellungenBuchen),
                                           QStringLiteral("1") + text(msg::BestellungenGebucht),
                                           text(msg::BestellungenDrucken)}));
        // Booking wrote the line's 42 into A's BESTELLMENGE in the article database.
        QCOMPARE(test::scalar(session->lager(),
                              QStringLiteral("SELECT BESTELLMENGE FROM Stammdaten WHERE ARTIKELNUMMER = 'A'"))
                     .toDouble(),
                 42.0);
        // A booked line is drawn in pure green (0x00FF00).
        QCOMPARE(w.orders()->item(0, 0)->background().color(), QColor(0x00, 0xFF, 0x00));
        // Now on order: no longer proposed.
        QCOMPARE(w.proposals()->rowCount(), 0);

        // Closing asks whether to delete the list.
        boxes.answer({QMessageBox::Yes});
        // "Yes" to the delete question empties the Bestell table, which lives in the private
        // database, not in the article database.
        w.schliessen();
        QCOMPARE(test::scalar(session->privat(), QStringLiteral("SELECT COUNT(*) FROM Bestell")).toInt(), 0);
    }

    void orderMonitoringMenu() {
        QAction* all = nullptr;
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Alle Bestellungen"))
                all = a;
        QVERIFY(all);
        test::BoxAnswerer boxes({}, QMessageBox::Ok);
        // Only A was booked in orderAndBook, so the filter on all orders leaves one row in the
        // main window's list.
        all->trigger();
        QCOMPARE(boxes.texts, QStringList{text(msg::BestellfilterEingeschaltet)});
        QVERIFY(window->articleList()->isFiltered());
        QCOMPARE(window->articleList()->rowCount(), 1);
        // Switching the filter off leaves the shared main window unfiltered.
        window->switchFilterOff();
    }
};

// QTEST_MAIN is used because the test builds widgets and needs a full QApplication.
QTEST_MAIN(TestBestellwesenFormular)
#include "tst_bestellwesenformular.moc"
