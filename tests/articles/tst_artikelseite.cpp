// The page "Artikel" of the main window, the article table dialog and the grid layouts, driven
// offscreen on the demo data.
#include "articles/articlelist.h"
#include "articles/layouts.h"
#include "artikellagerortewidget.h"
#include "artikelseite.h"
#include "boxanswerer.h"
#include "db/query.h"
#include "hauptformular.h"
#include "settings/messages.h"
#include "tabsuchformular.h"
#include "testdb.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tolvex;

namespace {

// Finds a navigator button by its object name, such as NavPost or NavNext; findChild returns null
// when no button has that name.
QToolButton* navButton(ui::ArtikelSeite* page, const char* name) {
    return page->navigator()->findChild<QToolButton*>(QLatin1String(name));
}

// Types into a line edit, or into the line edit of an editable combo box. Selecting all first
// makes the typed text replace the old content. Given empty text, the content is only left
// selected, which newArticle uses before pressing Backspace.
void type(QWidget* field, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        edit = qobject_cast<QComboBox*>(field)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

// One installation with the demo data on embedded Firebird serves every slot, and each slot opens
// its own session. Changes made by one slot are seen by the later ones, so slots restore or delete
// what would disturb them.
class TestArtikelSeite : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
    }
    // Drops the installation after the last slot.
    void cleanupTestCase() { m_inst.reset(); }

    // An edited field is saved when "Artikel/Änderung speichern" is pressed; the stock written
    // by a booking meanwhile stays.
    void savesAnEditedField() {
        auto s = m_inst->openSession();
        ui::HauptFormular w(*s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ui::ArtikelSeite* page = w.artikelSeite();
        QCOMPARE(w.stammdatenTabs()->tabText(0), QStringLiteral("Artikel"));
        QCOMPARE(page->currentArticleNumber(), QStringLiteral("1001"));
        QCOMPARE(w.artikelSubTabs()->tabText(w.artikelSubTabs()->indexOf(
                     w.artikelSubTabs()->findChild<QWidget*>(QStringLiteral("TabSheetVorgabewerte")))),
                 QStringLiteral("Vorgabewerte"));
        // The original stock is kept so it can be written back once the test is done, because the
        // later slots use the same database.
        const double stock =
            test::scalar(s->lager(), "SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = '1001'")
                .toDouble();
        // Stands for a booking that writes the stock behind the page's back. Since 99 must still
        // be there after saving, the save may write only the edited columns.
        test::sql(s->lager(), "UPDATE Stammdaten SET LAGERBESTAND = 99 WHERE ARTIKELNUMMER = '1001'");

        type(page->field("ARTIKELBEZEICHNUNG2"), QStringLiteral("DIN 933, feuerverzinkt"));
        // Typing alone switches the page from Browsing to Editing.
        QCOMPARE(page->state(), ui::ArtikelSeite::State::Editing);
        QCOMPARE(page->field("ARTIKELBEZEICHNUNG2")->toolTip(), QStringLiteral("DIN 933, feuerverzinkt"));
        type(page->field("MINDESTBESTAND"), QStringLiteral("25,5"));
        // NavPost saves the edit and returns the page to Browsing.
        navButton(page, "NavPost")->click();
        QCOMPARE(page->state(), ui::ArtikelSeite::State::Browsing);
        QCOMPARE(test::scalar(s->lager(),
                              "SELECT ARTIKELBEZEICHNUNG2 FROM Stammdaten WHERE ARTIKELNUMMER = '1001'")
                     .toString(),
                 QStringLiteral("DIN 933, feuerverzinkt"));
        QCOMPARE(
            test::scalar(s->lager(), "SELECT MINDESTBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = '1001'")
                .toDouble(),
            25.5);
        QCOMPARE(test::scalar(s->lager(), "SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = '1001'")
                     .toDouble(),
                 99.0);
        QCOMPARE(page->currentArticleNumber(), QStringLiteral("1001"));
        // After saving, the page shows the stock from the database, 99, and not the value it had
        // read before.
        QCOMPARE(qobject_cast<QLineEdit*>(page->field("LAGERBESTAND"))->text(), QStringLiteral("99"));
        test::sql(s->lager(),
                  QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = %1 WHERE ARTIKELNUMMER = '1001'")
                      .arg(stock));

        // Moving on while editing saves first, as the navigator does.
        type(page->field("ARTIKELBEZEICHNUNG3"), QStringLiteral("Karton"));
        // NavNext while editing saves first and only then moves on to 1002.
        navButton(page, "NavNext")->click();
        QCOMPARE(page->currentArticleNumber(), QStringLiteral("1002"));
        QCOMPARE(test::scalar(s->lager(),
                              "SELECT ARTIKELBEZEICHNUNG3 FROM Stammdaten WHERE ARTIKELNUMMER = '1001'")
                     .toString(),
                 QStringLiteral("Karton"));
    }

    // A new article: the number is proposed on leaving the empty field, a price is converted on
    // leaving it, an umlaut in the number is refused and the entry stays.
    void newArticle() {
        auto s = m_inst->openSession();
        // With the counter at 7000, the number proposed for a new article is 7001.
        test::sql(s->lager(), "UPDATE ALSYSTEM SET ARTIKELNUMMER = 7000");
        // The second currency is shown only with this setting, so EK_2W is filled by the
        // conversion.
        s->settings().setValue("ZWEITEWAEHRUNGZEIGEN", QStringLiteral("J"));
        ui::HauptFormular w(*s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ui::ArtikelSeite* page = w.artikelSeite();
        navButton(page, "NavInsert")->click();
        QCOMPARE(page->state(), ui::ArtikelSeite::State::Inserting);
        auto* nr = qobject_cast<QLineEdit*>(page->field("ARTIKELNUMMER"));
        QVERIFY(!nr->isReadOnly());
        QVERIFY(nr->toolTip().isEmpty());
        // Copying is disabled while a new article is being entered.
        QVERIFY(!page->copyAction()->isEnabled());

        // "Maß-1" contains an ß, which the save refuses with the umlaut message.
        type(nr, QStringLiteral("Maß-1"));
        type(page->field("EK_EURO"), QStringLiteral("10"));
        page->field("ARTIKELBEZEICHNUNG1")->setFocus(); // leaves the price field
        QCOMPARE(qobject_cast<QLineEdit*>(page->field("EK_2W"))->text(), QStringLiteral("19,56"));
        {
            // BoxAnswerer answers each message box with Ok and collects its texts until the scope
            // ends.
            test::BoxAnswerer ok({}, QMessageBox::Ok);
            QVERIFY(!page->saveArticle());
            QCOMPARE(ok.texts, QStringList{settings::displayText(
                                   settings::message(msg::ArtikelnummerUmlauteNichtErlaubt))});
        }
        // After the refusal the entry stays in Inserting with everything typed so far.
        QCOMPARE(page->state(), ui::ArtikelSeite::State::Inserting);
        w.activateWindow(); // the offscreen platform does not give it back after the box
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), nr); // the refused field has the focus

        // type with empty text only selects the number, and Backspace then deletes it, leaving the
        // field empty.
        type(nr, QString());
        QTest::keyClick(nr, Qt::Key_Backspace);
        page->field("ARTIKELBEZEICHNUNG1")->setFocus(); // leaves the empty number field
        // Leaving the empty number field proposes the counter plus one: 7000 + 1 = 7001.
        QCOMPARE(nr->text(), QStringLiteral("7001"));
        type(page->field("ARTIKELBEZEICHNUNG1"), QStringLiteral("Neuer Artikel"));
        type(page->field("GRUPPE"), QStringLiteral("Neuheiten"));
        // After saving, the number is read-only with an explaining tooltip. ALSYSTEM holds 7001,
        // and the new group exists exactly once in ARTIKELGRUPPEN.
        QVERIFY(page->saveArticle());
        QCOMPARE(page->currentArticleNumber(), QStringLiteral("7001"));
        QVERIFY(nr->isReadOnly());
        QCOMPARE(
            nr->toolTip(),
            QStringLiteral("Sie können die Artikelnummer eines gespeicherten Artikels nicht mehr ändern"));
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("7001"));
        QCOMPARE(test::scalar(s->lager(), "SELECT ARTIKELNUMMER FROM ALSYSTEM").toDouble(), 7001.0);
        QCOMPARE(test::scalar(s->lager(), "SELECT COUNT(*) FROM ARTIKELGRUPPEN WHERE GRUPPE = 'Neuheiten'")
                     .toInt(),
                 1);

        // The copy starts a new article with the copied fields and no number.
        page->copyAction()->trigger();
        // Triggering the copy has started a new article with the description copied but the number
        // left empty.
        QCOMPARE(page->state(), ui::ArtikelSeite::State::Inserting);
        QCOMPARE(qobject_cast<QLineEdit*>(page->field("ARTIKELBEZEICHNUNG1"))->text(),
                 QStringLiteral("Neuer Artikel"));
        QVERIFY(nr->text().isEmpty());
        // Cancelling drops the copy and returns to the saved article 7001.
        navButton(page, "NavCancel")->click();
        QCOMPARE(page->currentArticleNumber(), QStringLiteral("7001"));

        // Deleting asks and removes the article.
        {
            test::BoxAnswerer yes({}, QMessageBox::Yes);
            // NavDelete asks first, and only the Yes answer removes the row.
            navButton(page, "NavDelete")->click();
            QCOMPARE(yes.texts, QStringList{settings::message(msg::ArtikelWirklichLoeschen)});
        }
        QCOMPARE(
            test::scalar(s->lager(), "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '7001'").toInt(),
            0);
        // After deleting, another article becomes current.
        QVERIFY(page->currentArticleNumber() != QStringLiteral("7001"));
    }

    // Without the right the page stays in read mode and says so.
    void readModeWithoutRight() {
        auto s = m_inst->openSession();
        // RIGHTS set to "N" takes away the right to change master data for this session.
        s->rights().setValue("RIGHTS", QStringLiteral("N"));
        ui::HauptFormular w(*s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ui::ArtikelSeite* page = w.artikelSeite();
        QVERIFY(page->isReadOnly());
        QCOMPARE(page->modePanel()->text(), QStringLiteral("Lesen"));
        QVERIFY(qobject_cast<QLineEdit*>(page->field("ARTIKELBEZEICHNUNG1"))->isReadOnly());
        QVERIFY(!navButton(page, "NavInsert")->isEnabled());
        // The article's locations: the main-location and lock buttons are off and do nothing.
        ui::ArtikelLagerorteWidget* orte = w.artikelLagerorte();
        QVERIFY(orte->isReadOnly());
        QVERIFY(!orte->findChild<QPushButton*>(QStringLiteral("BtnHauptlagerort"))->isEnabled());
        QVERIFY(!orte->findChild<QPushButton*>(QStringLiteral("BtnLagerortSperren"))->isEnabled());
        // Showing a location stays possible in read mode; only the changing buttons are off.
        QVERIFY(orte->findChild<QPushButton*>(QStringLiteral("BtnLagerortZeigen"))->isEnabled());
        test::BoxAnswerer ok({}, QMessageBox::Ok);
        // Even called directly, locking or unlocking does nothing and shows no message in read
        // mode.
        orte->sperrenEntsperren();
        QVERIFY(ok.texts.isEmpty());
        // Asking to leave read mode without the right shows the refusal, and the page stays
        // read-only.
        page->readModeAction()->trigger();
        QCOMPARE(ok.texts,
                 QStringList{QStringLiteral("Sie haben nicht das Recht, die Stammdaten zu ändern")});
        QVERIFY(page->isReadOnly());
        QVERIFY(!orte->findChild<QPushButton*>(QStringLiteral("BtnLagerortSperren"))->isEnabled());
    }

    // Switching modes by hand switches the article's location buttons with the page.
    void readModeSwitchesLocationButtons() {
        auto s = m_inst->openSession();
        ui::HauptFormular w(*s);
        // The window is not shown: the enabled state follows setReadOnly without any painting.
        ui::ArtikelSeite* page = w.artikelSeite();
        auto* sperren = w.artikelLagerorte()->findChild<QPushButton*>(QStringLiteral("BtnLagerortSperren"));
        auto* haupt = w.artikelLagerorte()->findChild<QPushButton*>(QStringLiteral("BtnHauptlagerort"));
        QVERIFY(!page->isReadOnly());
        QVERIFY(sperren->isEnabled() && haupt->isEnabled());
        // setReadOnly returns true when the switch took place.
        QVERIFY(page->setReadOnly(true));
        QVERIFY(!sperren->isEnabled() && !haupt->isEnabled());
        page->setReadOnly(false);
        QVERIFY(sperren->isEnabled() && haupt->isEnabled());
    }

    // The sub-tab of the article's locations is titled with the free stock (warehouse 99 apart)
    // and follows the current article.
    void locationTabShowsFreeStock() {
        auto s = m_inst->openSession();
        // The locations of 1001 and 1002 are replaced by known rows. 1001 has 12.5 in warehouse 1
        // and 40 in warehouse 99, which gives a free stock of 12,5. 1002 has only 3 in warehouse
        // 99, which gives 0.
        test::sql(s->lager(), "DELETE FROM Lagerorte WHERE ARTIKELNUMMER IN ('1001', '1002')");
        test::sql(s->lager(), "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                              "VALUES ('1001', 1, 'T-FREI-1', 12.5)");
        test::sql(s->lager(), "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                              "VALUES ('1001', 99, 'T-SPERR-99', 40)");
        test::sql(s->lager(), "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                              "VALUES ('1002', 99, 'T-SPERR-99', 3)");
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabWidget* tabs = w.artikelSubTabs();
        const int at = tabs->indexOf(w.artikelLagerorte());
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1001"));
        // The title uses the decimal comma, as the other displayed numbers do.
        QCOMPARE(tabs->tabText(at), QStringLiteral("Artikel-Lagerorte (Freier Lagerbestand: 12,5)"));
        navButton(w.artikelSeite(), "NavNext")->click();
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1002"));
        QCOMPARE(tabs->tabText(at), QStringLiteral("Artikel-Lagerorte (Freier Lagerbestand: 0)"));
    }

    // A right click on the article grid asks message 850 and saves the layout; the next window
    // shows the column moved to the front. The search history is saved on closing.
    void gridLayoutAndHistory() {
        auto s = m_inst->openSession();
        {
            ui::HauptFormular w(*s);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTableView* grid = w.articleGrid();
            QHeaderView* h = grid->horizontalHeader();
            // The header works with the list's column indexes, which are looked up by name in its
            // record.
            const int gruppe = w.articleList()->record().indexOf("GRUPPE");
            h->moveSection(h->visualIndex(gruppe), 0);
            h->resizeSection(gruppe, 222);
            // The list is read again, and the moved column must stay at visual place 0.
            w.artikelSeite()->refresh(); // re-reading the list keeps the arrangement
            QCOMPARE(h->visualIndex(gruppe), 0);
            // HALTBARKEIT_TAGE is hidden in the grid from the start.
            QVERIFY(grid->isColumnHidden(w.articleList()->record().indexOf("HALTBARKEIT_TAGE")));
            test::BoxAnswerer yes({}, QMessageBox::Yes);
            // The right click is sent straight to the viewport, which asks message 850. The Yes
            // answer saves the layout.
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
            QApplication::sendEvent(grid->viewport(), &click);
            QCOMPARE(yes.texts, QStringList{settings::message(msg::StammdatenReihenfolgeSpeichern)});
            // The term is put into the history, which is written when the window closes.
            w.searchHistory().moveToTop("Schraube");
            w.close();
        }
        // The saved layout stores GRUPPE at position 0 of the Main grid with width 222.
        QCOMPARE(test::scalar(s->privat(),
                              "SELECT Feldbreite FROM Feldpositionen WHERE TabKz = 'Main' AND Feldpos = 0")
                     .toInt(),
                 222);
        QCOMPARE(test::scalar(s->privat(), "SELECT SUCHBEGRIFF FROM Suchbegriffe WHERE SUCHFELD = 'Main'")
                     .toString(),
                 QStringLiteral("Schraube"));

        ui::HauptFormular again(*s);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // A new window applies the saved layout only when "Tabelle/Suchen" becomes the current
        // tab.
        again.stammdatenTabs()->setCurrentIndex(1); // "Tabelle/Suchen" applies the layout
        QHeaderView* h = again.articleGrid()->horizontalHeader();
        const int gruppe = again.articleList()->record().indexOf("GRUPPE");
        QCOMPARE(h->visualIndex(gruppe), 0);
        QCOMPARE(h->sectionSize(gruppe), 222);
        // The saved layout is deleted so that later slots start with the default arrangement.
        test::sql(s->privat(), "DELETE FROM Feldpositionen");
    }

    // The table dialog: the search steps through the copy; OK gives the row chosen in the dialog.
    void tableDialog() {
        auto s = m_inst->openSession();
        ui::HauptFormular w(*s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The dialog works on its own copy of the article grid. Choosing in it does not move the
        // main window, which still shows 1001 afterwards.
        ui::TabSuchFormular dialog(*s, w.articleGrid(), &w);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Tabellarische Artikelwahl"));
        QCOMPARE(dialog.fieldBox()->itemText(0), QStringLiteral("< Alle Datenfelder >"));
        std::optional<ui::ChosenArticle> chosen;
        // choose() runs the dialog modally and blocks until it closes. The zero timer runs inside
        // that loop to drive the dialog.
        QTimer::singleShot(0, [&] {
            dialog.fieldBox()->setCurrentText("ARTIKELBEZEICHNUNG1");
            dialog.termBox()->setCurrentText("leuchtmittel");
            dialog.searchButton()->click();
            // After a hit, the search button reads "&Weiter" and searches on from that hit.
            QCOMPARE(dialog.searchButton()->text(), QStringLiteral("&Weiter"));
            dialog.accept();
        });
        // accept makes choose() return the number and description of the row the search reached.
        chosen = dialog.choose();
        QVERIFY(chosen);
        QCOMPARE(chosen->number, QStringLiteral("3003"));
        QCOMPARE(chosen->bezeichnung1, QStringLiteral("LED-Leuchtmittel E27 9 W"));
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1001"));

        // The answerer is created inside the lambda so it is active when the not-found message
        // opens, and reject makes choose() return nothing.
        QTimer::singleShot(0, [&] {
            dialog.termBox()->setCurrentText("gibt es nicht");
            test::BoxAnswerer ok({}, QMessageBox::Ok);
            dialog.searchButton()->click();
            QCOMPARE(ok.texts, QStringList{settings::message(msg::SuchbegriffNichtGefunden)});
            dialog.reject();
        });
        QVERIFY(!dialog.choose());
    }

    // The menu entry "Tabellarische Artikelwahl..." opens the dialog; the article chosen with OK
    // becomes the current article of the main window, Cancel leaves it.
    void tableDialogFromTheMenu() {
        auto s = m_inst->openSession();
        ui::HauptFormular w(*s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* action = w.findChild<QAction*>(QStringLiteral("ActionTabellarischeArtikelwahl"));
        QVERIFY(action);
        QString title;
        // The lambda runs after pick has returned, so ok is copied while title is captured by
        // reference and lives until the slot ends. The dialog is found as the active modal widget
        // that the action opened.
        auto pick = [&](bool ok) {
            QTimer::singleShot(0, [&, ok] {
                auto* dialog = qobject_cast<ui::TabSuchFormular*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                title = dialog->windowTitle();
                dialog->fieldBox()->setCurrentText("ARTIKELBEZEICHNUNG1");
                dialog->termBox()->setCurrentText("leuchtmittel");
                dialog->searchButton()->click();
                ok ? dialog->accept() : dialog->reject();
            });
        };
        pick(false);
        // trigger blocks until the scheduled lambda closes the dialog; after Cancel the current
        // article stays 1001.
        action->trigger();
        QCOMPARE(title, QStringLiteral("TOLVEX Lager 2 - Tabellarische Artikelwahl"));
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1001"));
        pick(true);
        action->trigger();
        // OK makes 3003 the current article of both the main window and the page.
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("3003"));
        QCOMPARE(w.artikelSeite()->currentArticleNumber(), QStringLiteral("3003"));
    }
};

// Creates a QApplication, because the slots show windows.
QTEST_MAIN(TestArtikelSeite)
#include "tst_artikelseite.moc"
