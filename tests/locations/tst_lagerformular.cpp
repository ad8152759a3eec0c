// The storage-locations window and the generator window, offscreen.
#include "analysis/lazyquerymodel.h"
#include "articles/articlelist.h"
#include "artikellagerortewidget.h"
#include "artikelseite.h"
#include "boxanswerer.h"
#include "hauptformular.h"
#include "lagerdefinitionformular.h"
#include "lagerformular.h"
#include "locations/stockrule.h"
#include "locfixture.h"
#include "settings/messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolvex;
using namespace tolvex::locations;

namespace {
// Looks up the built-in message catalogue by key, so the expected texts follow the catalogue
// instead of repeating its wording here.
QString text(std::string_view key) {
    return settings::MessageCatalogue::builtIn().text(key);
}
// Same lookup for numbered messages; both overloads read only the built-in catalogue.
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}
} // namespace

// One installation and one session serve all test functions, and each function builds its own
// window on that session. Before every function, init rebuilds the locations, so a function sees
// the four fixture locations plus whatever articles earlier functions added.
class TestLagerFormular : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Opened once in initTestCase and reset before m_inst in cleanupTestCase, so the session never
    // outlives its installation.
    std::unique_ptr<app::Session> m_session;

    // qFatal ends the whole test run when the name is not found, not just the current check, so a
    // renamed widget stops every test.
    template <class T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    // Location names of the master model in row order, so a check compares both which rows a
    // filter left and their order.
    static QStringList shown(ui::LagerFormular& w) {
        QStringList names;
        for (int i = 0; i < w.masterModel()->rowCount(); ++i)
            names << w.masterModel()->ref(i).ort;
        return names;
    }
    // Chooses a search mode and field, types the term and presses the search button.
    static void search(ui::LagerFormular& w, int mode, const QString& field, const QString& term) {
        // The mode indexes used here are 0 step-through search, 1 exact filter, 2 substring
        // filter, 3 free locations and 4 blocked locations, as the checks in filters show.
        child<QComboBox>(w, "CmbBoxLagerSuchmodus")->setCurrentIndex(mode);
        // An empty field leaves the current field choice alone; modes 3 and 4 need no field.
        if (!field.isEmpty())
            child<QComboBox>(w, "CmbBoxLagerSuchfeld")->setCurrentText(field);
        auto* edit = child<QLineEdit>(w, "EditLagerSuchen");
        // The term edit is disabled for modes without a term, and typing is then skipped;
        // keyClicks types key by key so the window's text-change handling runs as it would for a
        // user.
        if (edit->isEnabled()) {
            edit->clear();
            QTest::keyClicks(edit, term);
        }
        auto* button = child<QPushButton>(w, "BtnLagerSuchen");
        // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
        // test goes on and clicks nothing.
        QVERIFY(button->isEnabled());
        button->click();
    }

private Q_SLOTS:
    // Runs once for the whole class; the session opened here is shared by every window below.
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }
    // Runs before each test function. A's four units at 2 | P01 make P01 occupied, and the extra
    // "J" marks R02 blocked, so later the free filter leaves R01 and P02. A's prices 2.0 and 3.0
    // give the sums 4 × 2.0 = 8,00 € and 4 × 3.0 = 12,00 € checked in editAndArticles.
    void init() {
        const db::Connection& c = m_session->lager();
        test::clearLocations(c);
        test::addLocation(c, 1, QStringLiteral("R01"), QStringLiteral("Regal"));
        test::addLocation(c, 1, QStringLiteral("R02"), QStringLiteral("Regal"), QStringLiteral("J"));
        test::addLocation(c, 2, QStringLiteral("P01"), QStringLiteral("Palette"));
        test::addLocation(c, 2, QStringLiteral("P02"), QStringLiteral("Palette"));
        test::addArticle(c, QStringLiteral("A"), {}, {}, 2.0, 3.0);
        test::addRow(c, QStringLiteral("A"), 2, QStringLiteral("P01"), 4);
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    void filters() {
        ui::LagerFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Lagerorte"));
        QCOMPARE(shown(w), (QStringList{"R01", "R02", "P01", "P02"}));
        // P01 is made current before filtering, so the test can check that switching the filter
        // off returns to it.
        w.showLocation({2, QStringLiteral("P01")});
        QCOMPARE(w.currentLocation().ort, QStringLiteral("P01"));

        // Filter/Teilstring on the name, any case; "&Filter aus" goes back to the row before.
        search(w, 2, QStringLiteral("LAGERORT"), QStringLiteral("r0"));
        QCOMPARE(shown(w), (QStringList{"R01", "R02"}));
        QVERIFY(w.isFilterActive());
        QCOMPARE(child<QLabel>(w, "PanelLagerFilter")->text(), text(msgkey::LagerFilterAktiv));
        child<QPushButton>(w, "BtnLagerFilterAus")->click();
        QVERIFY(!w.isFilterActive());
        QCOMPARE(shown(w).size(), 4);
        QCOMPARE(w.currentLocation().ort, QStringLiteral("P01"));
        QVERIFY(child<QLineEdit>(w, "EditLagerSuchen")->text().isEmpty());

        // Free and blocked locations: no term, the button is enabled, a notice line.
        search(w, 3, {}, {});
        QVERIFY(!child<QLineEdit>(w, "EditLagerSuchen")->isEnabled());
        QCOMPARE(shown(w), (QStringList{"R01", "P02"}));
        QCOMPARE(child<QLabel>(w, "LabelLagerMeldung")->text(), text(msgkey::LagerFilterFreie));
        search(w, 4, {}, {});
        QCOMPARE(shown(w), QStringList{"R02"});
        child<QPushButton>(w, "BtnLagerFilterAus")->click();

        // Filter/Exakt without result, and a term that does not fit the field: message, filter off.
        {
            // The answerer records the text of each message box shown while it exists.
            // QTRY_COMPARE waits because the box may only appear once events are processed. The
            // scope ends this answerer before the next one is made.
            test::BoxAnswerer boxes;
            // No location lives in warehouse 7, so the exact filter finds nothing, shows the
            // message and stays off with all four rows.
            search(w, 1, QStringLiteral("LAGER"), QStringLiteral("7"));
            QTRY_COMPARE(boxes.texts.size(), 1);
            QCOMPARE(boxes.texts[0], QStringLiteral("Der Wert \"7\" wurde in dem Feld LAGER nicht gefunden"));
            QVERIFY(!w.isFilterActive());
            QCOMPARE(shown(w).size(), 4);
            // "gestern" cannot be converted for the DATUM field, and the refusal message carries
            // the term itself.
            search(w, 1, QStringLiteral("DATUM"), QStringLiteral("gestern"));
            QTRY_COMPARE(boxes.texts.size(), 2);
            QCOMPARE(boxes.texts[1],
                     text(msgkey::LagerWertNichtKonvertierbar).arg(QStringLiteral("gestern")));
            QVERIFY(!w.isFilterActive());
        }

        // Suchen steps through the rows: "Weiter", then not found and "Suchen" again.
        test::BoxAnswerer boxes;
        // The step search starts after the current row, so from R01 the first "palette" match
        // (case ignored) is P01, then P02, and a third press finds nothing and turns the button
        // back to "Suchen".
        w.showLocation({1, QStringLiteral("R01")});
        search(w, 0, QStringLiteral("LAGERORTTYP"), QStringLiteral("palette"));
        QCOMPARE(w.currentLocation().ort, QStringLiteral("P01"));
        auto* button = child<QPushButton>(w, "BtnLagerSuchen");
        QCOMPARE(button->text(), QStringLiteral("Weiter"));
        button->click();
        QCOMPARE(w.currentLocation().ort, QStringLiteral("P02"));
        button->click();
        QTRY_COMPARE(boxes.texts, QStringList{text(msg::SuchbegriffNichtGefunden)});
        QCOMPARE(button->text(), QStringLiteral("Suchen"));
    }

    void editAndArticles() {
        ui::LagerFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        test::BoxAnswerer boxes;

        // A new row: warehouse and name are editable only now; a name of another warehouse is refused.
        w.findChild<QAction*>(QStringLiteral("NavEinfuegen"))->trigger();
        auto* lager = child<QSpinBox>(w, "DBEditLager");
        auto* ort = child<QLineEdit>(w, "DBEditLagerort");
        QCOMPARE(lager->value(), 0);
        QVERIFY(!ort->isReadOnly());
        lager->setValue(3);
        QTest::keyClicks(ort, QStringLiteral("P01"));
        w.findChild<QAction*>(QStringLiteral("NavSpeichern"))->trigger();
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.texts[0], text(msgkey::LagerortBezeichnungVorhanden));
        ort->clear();
        QTest::keyClicks(ort, QStringLiteral("K01"));
        // The comma decimal "2,5" is read as 2.5, which the database check below confirms.
        QTest::keyClicks(child<QLineEdit>(w, "DBEditBestandMax"), QStringLiteral("2,5"));
        // The spy is made only after the refused save, so exactly the one successful save is
        // counted.
        QSignalSpy changed(&w, &ui::LagerFormular::locationsChanged);
        w.findChild<QAction*>(QStringLiteral("NavSpeichern"))->trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(w.currentLocation(), (LocationRef{3, QStringLiteral("K01")}));
        // Once saved, the name is read-only again, as for any existing location.
        QVERIFY(ort->isReadOnly());
        QCOMPARE(readLocation(m_session->lager(), {3, QStringLiteral("K01")})->bestandMax, 2.5);

        // The articles at P01 and their sums; P01 cannot be deleted, K01 can.
        w.showLocation({2, QStringLiteral("P01")});
        // Tab 2 lists the articles at the current location; at P01 that is A alone, and the sums
        // are 4 units, 4 × 2.0 and 4 × 3.0. The double space after each slash is part of the
        // expected text.
        child<QTabWidget>(w, "PageControlLager")->setCurrentIndex(2);
        QCOMPARE(child<QTableView>(w, "DBGridLagerArtikel")->model()->rowCount(), 1);
        QCOMPARE(child<QLabel>(w, "LabelLagerSummen")->text(),
                 QStringLiteral("Summen: Lagerortbestände: 4 /  EK/Euro: 8,00 € /  VK/Euro: 12,00 €"));
        boxes.texts.clear();
        // The sum button shows the stock-sum message with the total, 4, appended.
        child<QPushButton>(w, "BtnLagerSumme")->click();
        QTRY_COMPARE(boxes.texts, QStringList{text(msgkey::LagerortSummeBestaende) + QStringLiteral("4")});

        boxes.texts.clear();
        // Deleting P01 asks first (answered Yes) and is then refused in a second box (answered Ok)
        // because A still lies there. K01 needs only the Yes, is removed from the database, and
        // the list is back to the four fixture rows.
        boxes.answer({QMessageBox::Yes, QMessageBox::Ok});
        w.findChild<QAction*>(QStringLiteral("NavLoeschen"))->trigger();
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts[1], text(msgkey::LagerortLoeschenArtikelVorhanden));
        w.showLocation({3, QStringLiteral("K01")});
        boxes.texts.clear();
        boxes.answer({QMessageBox::Yes});
        w.findChild<QAction*>(QStringLiteral("NavLoeschen"))->trigger();
        QTRY_COMPARE(boxes.texts, QStringList{text(msg::LagerortLoeschen)});
        QVERIFY(!readLocation(m_session->lager(), {3, QStringLiteral("K01")}));
        QCOMPARE(shown(w).size(), 4);
    }

    // The page "Warenbewegungen": the movements of the chosen kind at the current location,
    // re-read when the location changes.
    void movementsPage() {
        const db::Connection& c = m_session->lager();
        // Both movement tables are emptied first, so only the rows inserted below are counted.
        test::sql(c, QStringLiteral("DELETE FROM Eingang"));
        test::sql(c, QStringLiteral("DELETE FROM Umbuch"));
        const QVariant day = test::day(QDate(2026, 3, 2));
        const QString eingang = QStringLiteral(
            "INSERT INTO Eingang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, LAGER, LAGERORT) "
            "VALUES (:P1, :P2, :P3, :P4, :P5, :P6)");
        // Two receipts at 2 | P01 (4 and 6 units, at 10:00 and 11:00) and one at 1 | R01 (9
        // units); the transfer below moves 1 unit from P01 to R01.
        test::sql(c, eingang,
                  {QStringLiteral("A"), day, QStringLiteral("10:00:00"), 4.0, 2, QStringLiteral("P01")});
        test::sql(c, eingang,
                  {QStringLiteral("A"), day, QStringLiteral("11:00:00"), 6.0, 2, QStringLiteral("P01")});
        test::sql(c, eingang,
                  {QStringLiteral("A"), day, QStringLiteral("12:00:00"), 9.0, 1, QStringLiteral("R01")});
        test::sql(
            c,
            QStringLiteral("INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
                           "AUSGANGSLAGERORT, EINGANGSLAGER, EINGANGSLAGERORT) VALUES (:P1, :P2, :P3, :P4, "
                           ":P5, :P6, :P7, :P8)"),
            {QStringLiteral("A"), day, QStringLiteral("13:00:00"), 1.0, 2, QStringLiteral("P01"), 1,
             QStringLiteral("R01")});

        ui::LagerFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // P01 is current before page 3 is opened, so the first read shows P01's two receipts.
        w.showLocation({2, QStringLiteral("P01")});
        auto* pages = child<QTabWidget>(w, "PageControlLager");
        QCOMPARE(pages->tabText(3), QStringLiteral("Warenbewegungen"));
        pages->setCurrentIndex(3);
        analysis::LazyQueryModel* m = w.movementModel();
        QCOMPARE(m->rowCount(), 2); // the receipts at P01, newest first
        QCOMPARE(m->value(0, QStringLiteral("LIEFERMENGE")).toDouble(), 6.0);
        QCOMPARE(m->value(1, QStringLiteral("LIEFERMENGE")).toDouble(), 4.0);
        auto* grid = child<QTableView>(w, "DBGridLagerWarenbewegungen");
        // The movement columns are shown, but the ID column is hidden in the grid.
        QVERIFY(!grid->isColumnHidden(m->columnIndex(QStringLiteral("ARTIKELNUMMER"))));
        QVERIFY(grid->isColumnHidden(m->columnIndex(QStringLiteral("ID"))));

        // Index 0 lists receipts, as the page shows when opened; 2 lists transfers into the
        // location and 3 transfers out of it.
        auto* kind = child<QComboBox>(w, "CmbBoxLagerBewegungsart");
        kind->setCurrentIndex(3); // transfers out of P01
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->value(0, QStringLiteral("MENGE")).toDouble(), 1.0);
        kind->setCurrentIndex(2); // none into P01
        QCOMPARE(m->rowCount(), 0);

        // Another location: the page follows it.
        w.findChild<QAction*>(QStringLiteral("NavErster"))->trigger();
        QCOMPARE(w.currentLocation(), (LocationRef{1, QStringLiteral("R01")}));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->value(0, QStringLiteral("EINGANGSLAGERORT")).toString(), QStringLiteral("R01"));
        kind->setCurrentIndex(0);
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->value(0, QStringLiteral("LIEFERMENGE")).toDouble(), 9.0);
        // Closing the window empties the movement model; m stays valid because w lives until the
        // function ends.
        w.close();
        QCOMPARE(m->rowCount(), 0); // closed with the window
    }

    // Saving a location re-reads the main window's article list, the current article stays.
    void saveRereadsArticleList() {
        const db::Connection& c = m_session->lager();
        test::addArticle(c, QStringLiteral("B"));
        ui::HauptFormular main(*m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        articles::ArticleListModel* list = main.articleList();
        // B is made the current article so the check after saving can show that the re-read keeps
        // it.
        main.articleGrid()->selectRow(list->rowOf(QStringLiteral("B")));
        QCOMPARE(main.currentArticleNumber(), QStringLiteral("B"));
        const int column = list->record().indexOf(QStringLiteral("ARTIKELBEZEICHNUNG1"));
        // The description is changed straight in the database, so only a re-read of the list can
        // show "Neu gelesen".
        test::sql(c,
                  QStringLiteral(
                      "UPDATE Stammdaten SET ARTIKELBEZEICHNUNG1 = 'Neu gelesen' WHERE ARTIKELNUMMER = 'B'"));

        // The window is taken from the main window, so saving there reaches this main window's
        // article list.
        ui::LagerFormular* w = main.lagerFormular();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->findChild<QAction*>(QStringLiteral("NavEinfuegen"))->trigger();
        // 4 | N01 is new, so the save succeeds and triggers the re-read.
        child<QSpinBox>(*w, "DBEditLager")->setValue(4);
        QTest::keyClicks(child<QLineEdit>(*w, "DBEditLagerort"), QStringLiteral("N01"));
        w->findChild<QAction*>(QStringLiteral("NavSpeichern"))->trigger();
        QCOMPARE(w->currentLocation(), (LocationRef{4, QStringLiteral("N01")}));
        QCOMPARE(list->data(list->index(list->rowOf(QStringLiteral("B")), column)).toString(),
                 QStringLiteral("Neu gelesen"));
        QCOMPARE(main.currentArticleNumber(), QStringLiteral("B"));
        w->close();
    }

    // The article's location list: order, colours, free stock, main location, issue block.
    void articleLocationList() {
        const db::Connection& c = m_session->lager();
        // From the checks below, the last "J" on R01 makes it B's main location, and the "J" on
        // P02 blocks it. Q9 lies in warehouse 99.
        test::addRow(c, QStringLiteral("B"), 1, QStringLiteral("R01"), 5, {}, QStringLiteral("J"));
        test::addRow(c, QStringLiteral("B"), 2, QStringLiteral("P02"), 0, QStringLiteral("J"));
        test::addRow(c, QStringLiteral("B"), 99, QStringLiteral("Q9"), 7);
        ui::ArtikelLagerorteWidget w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // This spy's name hides the static helper shown inside this function.
        QSignalSpy shown(&w, &ui::ArtikelLagerorteWidget::showLocation);
        w.setArticle(QStringLiteral("B"));
        // The title ends in 5, not 5 + 0 + 7 = 12: only R01's stock counts, not blocked P02 or Q9
        // in warehouse 99.
        QCOMPARE(w.title(), text(msgkey::ArtikelLagerorteTitelAnfang) + QStringLiteral("5)"));
        const ArticleLocationsModel* m = w.model();
        QCOMPARE(m->rowCount(), 3);
        // Rows run by warehouse and location descending: Q9 (99), P02 (2), R01 (1). So row 0 has
        // the warehouse-99 colour, row 1 the blocked colour and row 2 no background.
        QCOMPARE(m->rows()[0].key.ort, QStringLiteral("Q9")); // warehouse and location descending
        QCOMPARE(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), warehouse99Colour());
        QCOMPARE(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), blockedRowColour());
        QVERIFY(!m->data(m->index(2, 0), Qt::BackgroundRole).isValid());

        // One Yes for each of the three questions below; the texts are checked in order
        // afterwards.
        test::BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
        w.grid()->selectRow(2); // R01, the main location: the mark goes
        // On the current main location, R01, the action removes the mark; on P02 it sets it, so
        // the action toggles per row.
        w.hauptlagerort();
        QVERIFY(!mainLocation(c, QStringLiteral("B")));
        w.grid()->selectRow(1); // P02 becomes the main location
        w.hauptlagerort();
        QVERIFY(mainLocation(c, QStringLiteral("B")) == (LocationRef{2, QStringLiteral("P02")}));
        // It acts on the still-selected row 1, P02, and toggles its block off.
        w.sperrenEntsperren(); // P02 unblocked
        QVERIFY(!w.model()->rows()[1].gesperrt);
        QCOMPARE(boxes.texts, (QStringList{text(msg::HauptlagerortEntfernen), text(msg::HauptlagerortSetzen),
                                           text(msg::LagerortSperrenEntsperren)}));
        // Emits the selected row's location once, so the window for that location can be shown.
        w.lagerortZeigen();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<LocationRef>(), (LocationRef{2, QStringLiteral("P02")}));

        // No rows: the message, nothing else.
        w.setArticle(QStringLiteral("A-none"));
        boxes.texts.clear();
        w.lagerortZeigen();
        QCOMPARE(boxes.texts, QStringList{settings::displayText(text(msg::ArtikelOhneLagerorte))});
        QCOMPARE(shown.size(), 1);
    }

    void generatorPreviewsAndCreates() {
        ui::LagerDefinitionFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Lager Definition"));
        auto* preview = child<QLineEdit>(w, "EditErsterLagerort");
        auto* create = child<QPushButton>(w, "BtnLagerorteErstellen");
        // The preview stays empty and creating stays disabled until the first level has a count.
        QCOMPARE(preview->text(), QString());
        QVERIFY(!create->isEnabled());

        // Warehouse 7 with two on level 1 gives "Regal0", numbered from the default start 0. Level
        // 2 with three from 5 and "/" as separator gives "Regal0/Boden5".
        child<QSpinBox>(w, "SpinLager")->setValue(7);
        child<QSpinBox>(w, "SpinAnzahl1")->setValue(2);
        QCOMPARE(preview->text(), QStringLiteral("Regal0"));
        QVERIFY(create->isEnabled());
        child<QSpinBox>(w, "SpinAnzahl2")->setValue(3);
        child<QSpinBox>(w, "SpinStartwert2")->setValue(5);
        child<QComboBox>(w, "CmbBoxTrenner1")->setCurrentText(QStringLiteral("/"));
        QCOMPARE(preview->text(), QStringLiteral("Regal0/Boden5"));

        // Another kind: its names, the levels it does not use are off.
        child<QRadioButton>(w, "RadioBtnLagerArt3")->click();
        QCOMPARE(preview->text(), QStringLiteral("Stellplatz0"));
        QVERIFY(!child<QSpinBox>(w, "SpinAnzahl2")->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "EditBezeichnung2")->text(), QStringLiteral("Deaktivert"));
        QVERIFY(!child<QComboBox>(w, "CmbBoxTrenner1")->isEnabled());
        // Back to kind 1 the names become Reihe and Regal, the "/" chosen earlier is kept, and 2 ×
        // 2 levels make the 4 locations the question names.
        child<QRadioButton>(w, "RadioBtnLagerArt1")->click();
        child<QSpinBox>(w, "SpinAnzahl2")->setValue(2);
        QCOMPARE(preview->text(), QStringLiteral("Reihe0/Regal0")); // the separator stays

        // "Nein" creates nothing; "Ja" the whole block.
        QSignalSpy created(&w, &ui::LagerDefinitionFormular::locationsCreated);
        // The answerer is named yes but answers the first question with No. Its texts are compared
        // right after the click without waiting, so the box is shown and answered within the
        // click.
        test::BoxAnswerer yes({QMessageBox::No});
        {
            create->click();
            QCOMPARE(yes.texts.size(), 1);
            QCOMPARE(
                test::scalar(m_session->lager(), QStringLiteral("SELECT COUNT(*) FROM Lager WHERE LAGER = 7"))
                    .toInt(),
                0);
        }
        // With Yes, two texts follow: the question with the first name and the count, then the
        // done message. Four rows in warehouse 7 and one locationsCreated confirm it.
        yes.texts.clear();
        yes.answer({QMessageBox::Yes});
        create->click();
        QCOMPARE(yes.texts.size(), 2);
        QCOMPARE(yes.texts[0],
                 QStringLiteral("Der erste Lagerort lautet: Reihe0/Regal0\n\nMöchten Sie jetzt insgesamt "
                                "4 Lagerorte nach diesem Schema erstellen"));
        QCOMPARE(yes.texts[1], text(msg::LagerorteAngelegt));
        QCOMPARE(created.size(), 1);
        QCOMPARE(
            test::scalar(m_session->lager(), QStringLiteral("SELECT COUNT(*) FROM Lager WHERE LAGER = 7"))
                .toInt(),
            4);

        // The same block again: one name exists, nothing is created.
        create->click();
        QCOMPARE(yes.texts.size(), 3);
        QCOMPARE(yes.texts[2], text(msg::LagerortSchonVorhanden));
        QCOMPARE(created.size(), 1);
    }

    // The count question stays answerable however long it is open: no progress window exists
    // while it is asked (a window-modal one would cover it); the block is created after "Ja".
    void generatorQuestionBeforeProgress() {
        ui::LagerDefinitionFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Three locations in warehouse 8, so the question is followed by one done message.
        child<QSpinBox>(w, "SpinLager")->setValue(8);
        child<QSpinBox>(w, "SpinAnzahl1")->setValue(3);
        QStringList texts;
        int progressWhileAsked = 0;
        QPointer<QMessageBox> answered;
        QElapsedTimer open;
        // Every 50 ms the poll takes a visible box not yet answered. It records the box's text
        // when new, counts the progress windows that exist while the box is up, and answers the
        // first box with Yes only after 1.5 s and the second with Ok right away.
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, &w, [&] {
            QMessageBox* box = nullptr;
            // The last matching box wins; answered becomes null once that box is deleted, so it
            // stops excluding anything.
            for (QMessageBox* b : w.findChildren<QMessageBox*>())
                if (b->isVisible() && b != answered)
                    box = b;
            if (!box)
                return;
            // A text differing from the last one marks a new box and restarts the open-time clock.
            if (texts.size() == 0 || texts.last() != box->text()) {
                texts << box->text();
                open.start();
            }
            progressWhileAsked += int(w.findChildren<QProgressDialog*>().size());
            // The question waits longer than a progress window's delay before it is answered.
            if (texts.size() == 1 && open.elapsed() < 1500)
                return;
            answered = box;
            QAbstractButton* b = box->button(texts.size() == 1 ? QMessageBox::Yes : QMessageBox::Ok);
            // The click is queued so it runs after this slot returns, inside the box's own event
            // loop.
            QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
        });
        poll.start();
        // The click blocks while the boxes run their own event loops, during which the poll keeps
        // firing; it returns after both boxes are answered.
        child<QPushButton>(w, "BtnLagerorteErstellen")->click();
        poll.stop();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], text(msg::LagerorteAngelegt));
        // Zero means no progress window existed while any box was visible, even during the 1.5 s
        // wait.
        QCOMPARE(progressWhileAsked, 0);
        QCOMPARE(
            test::scalar(m_session->lager(), QStringLiteral("SELECT COUNT(*) FROM Lager WHERE LAGER = 8"))
                .toInt(),
            3);
        QVERIFY(w.findChildren<QProgressDialog*>().isEmpty());
    }
};

// QTEST_MAIN provides the application object the windows need.
QTEST_MAIN(TestLagerFormular)
#include "tst_lagerformular.moc"
