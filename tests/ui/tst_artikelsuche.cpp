// The search panel of "Tabelle/Suchen" and the filter definition dialog, offscreen: a filter
// built in the dialog and applied to the main window, the step-through search's button, the
// sort menu, and the dialog's checks and filter files.
#include "articles/articlelist.h"
#include "artikelseite.h"
#include "artikelsuche.h"
#include "boxanswerer.h"
#include "filterformular.h"
#include "hauptformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "tabsuchformular.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tolvex;

class TestArtikelSuche : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        test::sql(m_session->lager(), QStringLiteral("DELETE FROM Stammdaten"));
        const QList<QVariantList> rows = {{"A100", "Holzschraube 4x40", "Schrauben", 9.0},
                                          {"B200", "Schraubendreher", "Werkzeug", 10.0},
                                          {"C300", "Dübel 6 mm", "Holz", 100.0}};
        for (const QVariantList& r : rows)
            test::sql(m_session->lager(),
                      QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, GRUPPE, "
                                     "LAGERBESTAND) VALUES (:P1, :P2, :P3, :P4)"),
                      r);
    }
    void cleanupTestCase() { m_session.reset(); }

    // A partial filter built in the dialog: the list shows its articles, the indication is on
    // (status text, red panel, "Filter ausschalten"); "F&ilter aus" brings all back. A search
    // switches the filter off first.
    void filterFromDialog() {
        ui::HauptFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* suche = w.findChild<ui::ArtikelSuche*>();
        QVERIFY(suche);
        auto* ausschalten = w.findChild<QAction*>(QStringLiteral("ActionFilterAusschalten"));
        auto* status = w.findChild<QLabel*>(QStringLiteral("StatusFilter"));
        QVERIFY(!ausschalten->isEnabled());

        ui::FilterFormular* dialog = suche->filterFormular();
        dialog->partialBox()->setChecked(true);
        dialog->termEdit(0)->setText(QStringLiteral("schraube"));
        test::BoxAnswerer boxes;
        // "&Filter" shows the dialog; "&Filter ein" is pressed as soon as it is up.
        auto filterEin = [&] {
            QTimer::singleShot(0, dialog->filterButton(), &QAbstractButton::click);
            suche->searchButton()->click();
        };
        suche->modeBox()->setCurrentIndex(1);
        QCOMPARE(suche->searchButton()->text(), QStringLiteral("&Filter"));
        QVERIFY(!suche->termBox()->isEnabled());
        filterEin();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(w.articleList()->rowCount(), 2);
        QVERIFY(w.articleList()->isFiltered());
        QCOMPARE(status->text(), QStringLiteral("Filter aktiv"));
        QVERIFY(ausschalten->isEnabled());
        QVERIFY(suche->filterOffPanel()->styleSheet().contains(QStringLiteral("red")));

        suche->filterOffButton()->click();
        QCOMPARE(w.articleList()->rowCount(), 3);
        QVERIFY(!ausschalten->isEnabled());
        QVERIFY(status->text().isEmpty());
        QVERIFY(suche->filterOffPanel()->styleSheet().isEmpty());

        // Nothing found: all articles again and the information; the dialog kept its controls.
        dialog->termEdit(0)->setText(QStringLiteral("gibtsnicht"));
        filterEin();
        QCOMPARE(boxes.texts.value(0), settings::displayText(settings::message(msgkey::FilterKeinErgebnis)));
        QVERIFY(!w.articleList()->isFiltered());
        QVERIFY(!ausschalten->isEnabled());
        QVERIFY(dialog->partialBox()->isChecked());

        // The search runs over all articles: a filter goes off first.
        dialog->termEdit(0)->setText(QStringLiteral("schraube"));
        filterEin();
        QVERIFY(w.articleList()->isFiltered());
        suche->modeBox()->setCurrentIndex(0);
        suche->termBox()->setCurrentText(QStringLiteral("Dübel"));
        suche->searchButton()->click();
        QVERIFY(!w.articleList()->isFiltered());
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("C300"));
    }

    // "&Suchen" -> (hit) "&Weiter" -> ... -> (no further hit) message 575, "&Suchen", and the
    // next press starts at the first row again; a second hit in a later column of the same row
    // comes before the next row. The term goes to the top of the history.
    void searchStateMachine() {
        ui::HauptFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* suche = w.findChild<ui::ArtikelSuche*>();
        QTableView* grid = w.articleGrid();
        QVERIFY(!suche->searchButton()->isEnabled());
        suche->termBox()->setCurrentText(QStringLiteral("schraube"));
        QVERIFY(suche->searchButton()->isEnabled());
        test::BoxAnswerer boxes;
        auto hit = [&] {
            const QModelIndex i = grid->currentIndex();
            return w.articleList()->articleNumber(i.row()) + QLatin1Char('/') +
                   w.articleList()->record().fieldName(i.column()).toUpper();
        };
        const QStringList expected = {"A100/ARTIKELBEZEICHNUNG1", "A100/GRUPPE", "B200/ARTIKELBEZEICHNUNG1"};
        for (const QString& e : expected) {
            suche->searchButton()->click();
            QCOMPARE(hit(), e);
            QCOMPARE(suche->searchButton()->text(), QStringLiteral("&Weiter"));
        }
        suche->searchButton()->click();
        QCOMPARE(boxes.texts, QStringList{settings::message(msg::SuchbegriffNichtGefunden)});
        QCOMPARE(suche->searchButton()->text(), QStringLiteral("&Suchen"));
        QCOMPARE(hit(), expected.last()); // back where that search started
        suche->searchButton()->click();
        QCOMPARE(hit(), expected.first());
        QCOMPARE(w.searchHistory().terms().value(0), QStringLiteral("schraube"));
        // A new field starts again; Enter in the term box presses the button.
        suche->fieldBox()->setCurrentText(QStringLiteral("GRUPPE"));
        QCOMPARE(suche->searchButton()->text(), QStringLiteral("&Suchen"));
        QTest::keyClick(suche->termBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(hit(), QStringLiteral("A100/GRUPPE"));
    }

    // The sort menu while filtered: all articles in the new order, the article kept, its entry
    // checked and its caption underlined on the article page.
    void sortMenu() {
        ui::HauptFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* suche = w.findChild<ui::ArtikelSuche*>();
        w.articleList()->openFiltered(
            {m_session->baseArticleQuery() +
                 QStringLiteral(" WHERE LAGERBESTAND >= :P1 ORDER BY ARTIKELNUMMER"),
             {10.0}});
        w.articleGrid()->selectRow(1); // C300
        QAction* lagerbestand = nullptr;
        for (QAction* a : suche->sortMenu()->actions())
            if (a->text() == QStringLiteral("Lagerbestand"))
                lagerbestand = a;
        QVERIFY(lagerbestand);
        lagerbestand->trigger();
        QVERIFY(!w.articleList()->isFiltered());
        QCOMPARE(w.articleList()->rowCount(), 3);
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("C300"));
        QCOMPARE(w.articleGrid()->currentIndex().row(), 2);
        QVERIFY(lagerbestand->isChecked());
        auto underlined = [&w](const QString& caption) {
            for (QLabel* l : w.artikelSeite()->findChildren<QLabel*>())
                if (l->text() == caption && l->font().underline())
                    return true;
            return false;
        };
        QVERIFY(underlined(QStringLiteral("Lagerbestand")));
        QVERIFY(!underlined(QStringLiteral("Artikelnummer")));
    }

    // A search in the table dialog switches the main window's filter off first; OK gives the
    // dialog's row.
    void tableDialogSwitchesFilterOff() {
        ui::HauptFormular w(*m_session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.articleList()->openFiltered({m_session->baseArticleQuery() + QStringLiteral(" WHERE GRUPPE = :P1"),
                                       {QStringLiteral("Holz")}});
        QTimer::singleShot(0, [&w] {
            auto* dialog = qobject_cast<ui::TabSuchFormular*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->termBox()->setCurrentText(QStringLiteral("Dübel"));
            dialog->searchButton()->click();
            QVERIFY(!w.articleList()->isFiltered());
            dialog->accept();
        });
        const std::optional<ui::ChosenArticle> chosen = w.chooseArticleFromTable();
        QVERIFY(chosen);
        QCOMPARE(chosen->number, QStringLiteral("C300"));
    }

    // The dialog's rules: the second row's box enables its controls and the third row's box,
    // the first link leads the second, "Teilstring-Filterung" fixes the operators; an active
    // row without a term is refused with its message (both messages when both).
    void dialogRules() {
        ui::FilterFormular d(*m_session);
        QCOMPARE(d.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Filterdefinition"));
        QCOMPARE(d.fieldBox(0)->currentText(), QStringLiteral("Artikelbezeichnung [ARTIKELBEZEICHNUNG1]"));
        QVERIFY(!d.filterButton()->isEnabled());
        QVERIFY(!d.fieldBox(1)->isEnabled() && !d.activeBox(2)->isEnabled() && !d.linkBox(0)->isEnabled());
        d.termEdit(0)->setText(QStringLiteral("x"));
        QVERIFY(d.filterButton()->isEnabled() && d.saveButton()->isEnabled());
        d.activeBox(1)->setChecked(true);
        QVERIFY(d.fieldBox(1)->isEnabled() && d.operatorBox(1)->isEnabled() && d.activeBox(2)->isEnabled());
        d.activeBox(2)->setChecked(true);
        d.linkBox(0)->setCurrentText(QStringLiteral("or"));
        QCOMPARE(d.linkBox(1)->currentText(), QStringLiteral("or"));
        d.operatorBox(0)->setCurrentText(QStringLiteral(">="));
        d.partialBox()->setChecked(true);
        QCOMPARE(d.operatorBox(0)->currentText(), QStringLiteral("="));
        QVERIFY(!d.operatorBox(0)->isEnabled() && !d.operatorBox(2)->isEnabled());

        test::BoxAnswerer boxes;
        QVERIFY(!d.filterEin());
        QCOMPARE(boxes.texts, QStringList({settings::message(msg::Filterfeld2OhneWert),
                                           settings::message(msg::Filterfeld3OhneWert)}));
        d.activeBox(1)->setChecked(false);
        QVERIFY(!d.activeBox(2)->isChecked() && !d.activeBox(2)->isEnabled());
        QVERIFY(d.filterEin());
        QCOMPARE(d.definition().rowCount(), 1);
        QVERIFY(d.definition().partial);
    }

    // Saved and loaded again in another dialog; a faulty file shows message 1603 and leaves
    // no definition; a changed caption loads with that field list unselected.
    void dialogFiles() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.tlf"));
        ui::FilterFormular a(*m_session);
        a.negateBox()->setChecked(true);
        a.termEdit(0)->setText(QStringLiteral("Dübel"));
        a.activeBox(1)->setChecked(true);
        a.fieldBox(1)->setCurrentText(QStringLiteral("Artikelgruppe [GRUPPE]"));
        a.operatorBox(1)->setCurrentText(QStringLiteral("<>"));
        a.termEdit(1)->setText(QStringLiteral("Holz"));
        QVERIFY(a.saveTo(file));
        ui::FilterFormular b(*m_session);
        QVERIFY(b.loadFrom(file));
        QVERIFY(b.controls() == a.controls());
        QVERIFY(b.fieldBox(1)->isEnabled());

        test::BoxAnswerer boxes;
        QFile broken(dir.filePath(QStringLiteral("x.tlf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("TVLG3_Filter\r\n");
        broken.close();
        QVERIFY(b.filterEin());
        QVERIFY(!b.loadFrom(broken.fileName()));
        QCOMPARE(boxes.texts, QStringList{settings::message(msg::FilterdateiFehlerhaft)});
        QVERIFY(b.definition() == articles::FilterDefinition{});

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        bytes.replace("Artikelgruppe [GRUPPE]", "Warengruppe [GRUPPE]");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QVERIFY(b.loadFrom(file));
        QCOMPARE(b.fieldBox(1)->currentIndex(), -1);
        QVERIFY(!b.filterEin());
        QCOMPARE(boxes.texts.value(1), settings::message(msgkey::FilterFeldFehlt).arg(2));
    }
};

QTEST_MAIN(TestArtikelSuche)
#include "tst_artikelsuche.moc"
