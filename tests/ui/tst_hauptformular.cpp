// The main window on the demo data, offscreen.
#include "analysis/lazyquerymodel.h"
#include "articles/articlelist.h"
#include "boxanswerer.h"
#include "db/query.h"
#include "hauptformular.h"
#include "journalgrid.h"
#include "seriennummernformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolvex;

// Qt Test class in which each private slot is one test; each test builds its own TestInstallation,
// so no data carries over from one test to the next.
class TestHauptFormular : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheDemoArticles() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        // The window takes the session by reference, so s must outlive w; because s is declared
        // first, it is destroyed after w.
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 (Lokal)"));
        QTableView* grid = w.findChild<QTableView*>(QStringLiteral("DBGridStammdaten"));
        QVERIFY(grid);
        // Only a lower bound on the rows is checked, so extra demo articles do not fail the test.
        QVERIFY(grid->model()->rowCount() >= 20);
        // After opening, the current article is the first row of the list, 1001.
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1001"));
        // The list is ordered by article number and has no memo column.
        QCOMPARE(w.articleList()->articleNumber(1), QStringLiteral("1002"));
        // Every header is checked, so a memo column at any position would fail the test.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            QVERIFY(grid->model()->headerData(c, Qt::Horizontal).toString() != QStringLiteral("Memo"));
    }

    // "Nein" to "Möchten Sie das Programm beenden" leaves the window open.
    void quitQuestion() {
        // No demo data is needed here, because only the quit question is exercised.
        test::TestInstallation inst(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The BoxAnswerer answers the coming message box with No and records its text in texts,
        // which is compared on the next lines.
        test::BoxAnswerer boxes({QMessageBox::No});
        w.programmBeenden();
        QCOMPARE(boxes.texts.value(0), QStringLiteral("Möchten Sie das Programm beenden"));
        // After No the window stays shown; answer then queues Yes for the second call, which hides
        // the window.
        QVERIFY(w.isVisible());
        boxes.answer({QMessageBox::Yes});
        w.programmBeenden();
        QVERIFY(!w.isVisible());
    }

    // "Art.&Haltbarkeit" under the article list: with articles due the list shows only them and
    // "Filter aktiv"; "&Filter aus" brings all back; without any the message and the full list.
    void shelfLifeButton() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        QSqlQuery q(s->lager().database());
        // Every due date is cleared first, so only article 1002 can match the filter.
        QVERIFY(q.exec(QStringLiteral("UPDATE Stammdaten SET VORLAGE_TERMIN = NULL")));
        // Article 1002 gets a due date ten days from today and a stock of 3.
        q.prepare(QStringLiteral("UPDATE Stammdaten SET VORLAGE_TERMIN = :P1, LAGERBESTAND = 3 WHERE "
                                 "ARTIKELNUMMER = '1002'"));
        q.bindValue(QStringLiteral(":P1"), QDateTime(QDate::currentDate().addDays(10), QTime(0, 0)));
        QVERIFY(q.exec());
        // The lead of 10 days is written before the window is built, so the window sees it from
        // the start.
        s->settings().setValue(QStringLiteral("ARTIKELHALTBARKEIT_VORLAUF_TAGE"), 10);
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* button = w.findChild<QPushButton*>(QStringLiteral("BtnArtHaltbarkeit"));
        auto* datum = w.findChild<QDateEdit*>(QStringLiteral("DatePickerArtHaltbarkeit"));
        auto* aktiv = w.findChild<QLabel*>(QStringLiteral("LabelArtHaltbarkeitFilter"));
        auto* aus = w.findChild<QPushButton*>(QStringLiteral("BtnArtHaltbarkeitFilterAus"));
        QVERIFY(button && datum && aktiv && aus);
        QCOMPARE(button->text(), QStringLiteral("Art.&Haltbarkeit"));
        QCOMPARE(datum->date(), QDate::currentDate());
        // Row count with no filter, kept for comparison after the filter is switched off.
        const int all = w.articleList()->rowCount();

        w.stammdatenTabs()->setCurrentIndex(1); // "Tabelle/Suchen"
        button->click();
        // With the picker on today and a lead of 10 days, 1002's date of today+10 falls in range,
        // and it is the only article with a due date.
        QCOMPARE(w.articleList()->rowCount(), 1);
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1002"));
        QVERIFY(aktiv->isVisible());
        QCOMPARE(aktiv->text(), QStringLiteral("Filter aktiv"));
        // Filter aus restores the full count and hides the label again.
        aus->click();
        QCOMPARE(w.articleList()->rowCount(), all);
        QVERIFY(!aktiv->isVisible());

        // With yesterday as the reference date and the same lead of 10 days, 1002's date lies one
        // day further out, so the test expects no match.
        datum->setDate(QDate::currentDate().addDays(-1));
        // No answers are queued here; only the recorded text of the box is checked.
        test::BoxAnswerer boxes;
        button->click();
        // The expected text is taken from the built-in catalogue through displayText rather than
        // written out.
        QCOMPARE(boxes.texts.value(0), settings::displayText(settings::MessageCatalogue::builtIn().text(
                                           msgkey::ArtikelHaltbarkeitKeinErgebnis)));
        // When nothing matches, the list keeps all rows and no filter label is shown.
        QCOMPARE(w.articleList()->rowCount(), all);
        QVERIFY(!aktiv->isVisible());
    }

    // The serial/batch window keeps a layout per view: a right click asks 807 ("AktSerChar") or
    // 808 ("AltSerChar") and saves that view's layout; switching back to a view applies its own.
    void serialGridLayouts() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::HauptFormular main(*s);
        // The serial window opens on the main window's current article; main is declared first, so
        // it outlives w.
        ui::SerienChargenFormular w(*s, main.currentArticle());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        test::BoxAnswerer boxes;
        // asked refers to the recorded list itself, so it always reflects the questions asked so
        // far.
        const QStringList& asked = boxes.texts;
        auto answer = [&boxes](QMessageBox::StandardButton b) { boxes.answer({b}); };
        // The context-menu event is sent straight to the grid's viewport at (5,5), so no real
        // mouse input is needed.
        auto rightClick = [&w] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
            QApplication::sendEvent(w.grid()->viewport(), &click);
        };
        // Reads the saved column at position 0 for a layout key as "name/width", or an empty
        // string when no row exists.
        const auto savedFront = [&s](const char* key) {
            db::Query q(s->privat(), QStringLiteral("test"));
            q.prepare(QStringLiteral("SELECT Feldname, Feldbreite FROM Feldpositionen WHERE TabKz = :P1 AND "
                                     "Feldpos = 0"))
                .bind(QStringLiteral("P1"), QString::fromLatin1(key))
                .exec();
            return q.next() ? q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() : QString();
        };

        QCOMPARE(w.grid()->layoutKey(), QStringLiteral("AktSerChar"));
        QHeaderView* h = w.grid()->horizontalHeader();
        // Column names by logical index are read before the move, so the moved column can be found
        // by name after the view switch.
        const QStringList columns = w.grid()->lazyModel()->columnNames();
        int moved = -1;
        // Scans from the rightmost visual position down to 1 for the first column that is not
        // hidden; position 0 is skipped so that the move below really changes the order.
        for (int v = h->count() - 1; v > 0 && moved < 0; --v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                moved = h->logicalIndex(v);
        QVERIFY(moved > 0);
        // The chosen column is moved to the front and given width 177, the value savedFront reads
        // back.
        h->moveSection(h->visualIndex(moved), 0);
        h->resizeSection(moved, 177);
        // Yes is queued before the click because sendEvent delivers the event at once, and the
        // question comes up inside that call.
        answer(QMessageBox::Yes);
        rightClick();
        QCOMPARE(asked, QStringList{settings::message(msg::SerienAktuellReihenfolgeSpeichern)});
        QCOMPARE(savedFront("AktSerChar"), columns.at(moved) + QStringLiteral("/177"));

        // The issued numbers: their own question, "Nein" saves nothing.
        w.setView(serials::SerialView::Issued);
        // The issued view uses its own key, so its saved layout is kept apart from AktSerChar.
        QCOMPARE(w.grid()->layoutKey(), QStringLiteral("AltSerChar"));
        answer(QMessageBox::No);
        rightClick();
        // A second question was asked, and No leaves no saved front column for AltSerChar.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1), settings::message(msg::SerienAusgebuchtReihenfolgeSpeichern));
        QVERIFY(savedFront("AltSerChar").isEmpty());

        // Back to the numbers in stock: their layout again.
        w.setView(serials::SerialView::InStock);
        // The column is looked up again by name, so the check holds whatever logical index it has
        // after the switch.
        const int logical = w.grid()->lazyModel()->columnIndex(columns.at(moved));
        QCOMPARE(h->visualIndex(logical), 0);
        QCOMPARE(h->sectionSize(logical), 177);
    }
};

// QTEST_MAIN provides main and the application object; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestHauptFormular)
#include "tst_hauptformular.moc"
