// The stocktaking window on the demo data, offscreen: a count typed into the grid, saved through
// the navigator and booked.
#include "boxanswerer.h"
#include "hauptformular.h"
#include "inventurformular.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace tolvex;

// Drives the stocktaking window on demo data through its widgets, then checks the booked figures
// in the warehouse database.
class TestInventurFormular : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<ui::HauptFormular> window;

private slots:
    void initTestCase() {
        // The first argument asks for the demo data, so the count list read in later is not empty.
        inst = std::make_unique<test::TestInstallation>(true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        session = inst->openSession();
        window = std::make_unique<ui::HauptFormular>(*session);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window holds a reference to the session, so it is destroyed while the session still
    // exists.
    void cleanupTestCase() { window.reset(); }

    void countAndBook() {
        QVERIFY(window->findChild<QAction*>(QStringLiteral("ActionInventur")));
        // Opened as a child of the main window, for the article that window currently shows.
        ui::InventurFormular w(*session, window->currentArticle(), window.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 -Inventur"));
        QCOMPARE(w.bemerkungField()->text(), QStringLiteral("Inventur"));

        // Every message box opened from here on is answered with Yes, including the confirmations
        // of reading in and of booking.
        test::BoxAnswerer boxes({}, QMessageBox::Yes);
        w.neuEinlesen();
        QVERIFY(w.model()->rowCount() > 0);
        const stocktaking::CountRow first = w.model()->rows().first();
        // Column 1 holds the book stock, which stays read-only; only column 0, the counted stock,
        // is edited.
        QVERIFY(!(w.model()->flags(w.model()->index(0, 1)) & Qt::ItemIsEditable));

        // Typed into the grid, saved with "Änderungen übernehmen".
        const double counted = first.soll + 7;
        const QModelIndex ist = w.model()->index(0, 0);
        w.grid()->setCurrentIndex(ist);
        w.grid()->edit(ist);
        auto* editor = w.grid()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        // The grid takes a decimal comma, so 12.5 would be typed as "12,5".
        QTest::keyClicks(editor, QString::number(counted).replace(QLatin1Char('.'), QLatin1Char(',')));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(w.model()->hasPending()); // the delegate commits after the key press
        w.findChild<QAction*>(QStringLiteral("ActionAenderungenUebernehmen"))->trigger();
        // Saving writes the typed count to the Inventur row with the same article, stock and
        // location.
        QCOMPARE(test::scalar(session->lager(),
                              QStringLiteral("SELECT ISTBESTAND FROM Inventur WHERE ARTIKELNUMMER = :P1 AND "
                                             "LAGER = :P2 AND LAGERORT = :P3"),
                              {first.artikelnummer, first.lager, first.lagerort})
                     .toDouble(),
                 counted);

        // The clerk and the remark field's "Inventur" are looked up again in the journal row
        // below.
        w.sachbearbeiterField()->setText(QStringLiteral("Meier"));
        const double before =
            test::scalar(session->lager(),
                         QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                         {first.artikelnummer})
                .toDouble();
        // Only the texts of boxes opened while booking are checked.
        boxes.texts.clear();
        w.buchen();
        QVERIFY2(boxes.texts.contains(settings::MessageCatalogue::builtIn().text(msg::InventurBuchen)),
                 qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QCOMPARE(
            test::scalar(session->lager(),
                         QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND "
                                        "LAGER = :P2 AND LAGERORT = :P3"),
                         {first.artikelnummer, first.lager, first.lagerort})
                .toDouble(),
            counted);
        // The surplus of 7 is journaled in Eingang under the clerk and the remark taken from the
        // form.
        QCOMPARE(test::scalar(session->lager(),
                              QStringLiteral("SELECT LIEFERMENGE FROM Eingang WHERE ARTIKELNUMMER = :P1 AND "
                                             "SACHBEARBEITER = 'Meier' AND BEMERKUNG = 'Inventur'"),
                              {first.artikelnummer})
                     .toDouble(),
                 7.0);
        QVERIFY(test::scalar(session->lager(),
                             QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                             {first.artikelnummer})
                    .toDouble() != before);
        // Booked rows are no longer editable.
        QVERIFY(!(w.model()->flags(w.model()->index(0, 0)) & Qt::ItemIsEditable));
    }
};

// A full application object is needed here because the test shows widgets.
QTEST_MAIN(TestInventurFormular)
#include "tst_inventurformular.moc"
