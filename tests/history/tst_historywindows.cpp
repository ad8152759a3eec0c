// The movement window and the serial number window through their widgets, offscreen.
#include "analysis/lazyquerymodel.h"
#include "articles/articlelist.h"
#include "boxanswerer.h"
#include "hauptformular.h"
#include "histfixture.h"
#include "journalgrid.h"
#include "seriennummernformular.h"
#include "settings/password.h"
#include "warenbewegungenformular.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolvex;
using analysis::Journal;
using test::JournalRow;

namespace {

// Answers every message box and password dialog that comes up while it lives: message boxes
// with Yes (or OK), the password dialog with `password`; records the texts.
class Answerer : public test::BoxAnswerer {
public:
    // The lambda acts only on a widget whose object name is PasswortDialog and leaves any other
    // window alone. It captures `password` by value, so the text it types stays valid after this
    // constructor has returned.
    explicit Answerer(const QString& password = {}) : BoxAnswerer({}, QMessageBox::Yes) {
        onOtherWindow = [password](QWidget* w) {
            if (w->objectName() == QLatin1String("PasswortDialog")) {
                w->findChild<QLineEdit*>(QStringLiteral("EditPasswort"))->setText(password);
                static_cast<QDialog*>(w)->accept();
            }
        };
    }
};

// Lists the model's column names for the columns the view does not hide, in model order. The tests
// use it to see which columns the window hides for the chosen scope.
QStringList shownColumns(QTableView* grid) {
    auto* m = qobject_cast<analysis::LazyQueryModel*>(grid->model());
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            out << m->columnNames().at(c);
    return out;
}

} // namespace

class TestHistoryWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. Both forms keep their choices for the rest of the run (see
    // 143 and 216), so without this reset one test's scope or article mode would carry into the
    // next.
    void init() {
        ui::WarenbewegungenFormular::resetRunState();
        ui::SerienChargenFormular::resetRunState();
    }

    // Opens on the current article with its rows, article columns hidden; "Alle" shows every
    // article's rows with the article columns; "St&ornieren" reverses the newest receipt.
    void movementWindow() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        const db::Connection& c = s->lager();
        ui::HauptFormular main(*s);
        const QString art = main.currentArticleNumber();
        QVERIFY(!art.isEmpty());
        // Empties receipts and issues for all articles, and the current article's location rows,
        // so the row counts below depend only on the rows added here.
        test::sql(c, QStringLiteral("DELETE FROM Eingang"));
        test::sql(c, QStringLiteral("DELETE FROM Ausgang"));
        test::sql(c, QStringLiteral("DELETE FROM Lagerorte WHERE ARTIKELNUMMER = :P1"), {art});
        // The article and its R1 row hold 7, which is the sum of the two receipts of 3 and 4
        // below. Reversing the newer one of 4 must therefore leave 3 (checked at 134).
        test::setArticle(c, art, 7, QDate(2024, 5, 2), {});
        test::addRow(c, art, 1, QStringLiteral("R1"), 7);
        test::setRowDates(c, art, 1, QStringLiteral("R1"), QDate(2024, 5, 2), QDate(2024, 5, 1));
        test::addReceipt(
            c, JournalRow{art, QDate(2024, 5, 1), QStringLiteral("10:00:00"), 3, 1, QStringLiteral("R1"), 3});
        test::addReceipt(
            c, JournalRow{art, QDate(2024, 5, 2), QStringLiteral("10:00:00"), 4, 1, QStringLiteral("R1"), 7});
        // A receipt of another article from the list. It is hidden while the window shows the
        // current article and counted once "Alle" is chosen (3 rows at 111).
        test::addReceipt(c, JournalRow{main.articleList()->articleNumber(1), QDate(2024, 5, 2),
                                       QStringLiteral("11:00:00"), 1});

        ui::WarenbewegungenFormular w(*s, main.currentArticle());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Warenbewegungen"));
        QTableView* receipts = w.findChild<QTableView*>(QStringLiteral("DBGridWareneingang"));
        QVERIFY(receipts);
        // Row 0 holds the receipt of 4 from 2 May, the newer of the two, so the grid lists the
        // newest first.
        QCOMPARE(receipts->model()->rowCount(), 2);
        QCOMPARE(w.history().model(Journal::Eingang)->value(0, QStringLiteral("LIEFERMENGE")).toDouble(),
                 4.0);
        QVERIFY(!shownColumns(receipts).contains(QStringLiteral("ARTIKELNUMMER")));
        QVERIFY(!shownColumns(receipts).contains(QStringLiteral("EK_EURO")));
        QVERIFY(shownColumns(receipts).contains(QStringLiteral("LIEFERMENGE")));
        // The index comes from the history's model and is used on the view's model, so the check
        // relies on both having the same column order.
        const int datum = w.history().model(Journal::Eingang)->columnIndex(QStringLiteral("LIEFERDATUM"));
        QCOMPARE(receipts->model()->headerData(datum, Qt::Horizontal).toString(),
                 QStringLiteral("Eingangsdatum"));

        // If several buttons carry the text, the last one found is used.
        QRadioButton* alle = nullptr;
        for (QRadioButton* r : w.findChildren<QRadioButton*>())
            if (r->text() == QLatin1String("Alle"))
                alle = r;
        QVERIFY(alle);
        alle->click();
        QCOMPARE(receipts->model()->rowCount(), 3);
        QVERIFY(shownColumns(receipts).contains(QStringLiteral("ARTIKELNUMMER")));
        QVERIFY(shownColumns(receipts).contains(QStringLiteral("ARTIKELBEZEICHNUNG1")));

        // Reversal only for the current article: the window says so.
        {
            // Scope is still "Alle" here. Two texts are recorded, and only the second, the
            // refusal, is checked.
            Answerer a;
            w.stornieren();
            QCOMPARE(a.texts.size(), 2);
            QVERIFY(a.texts.at(1).startsWith(
                QStringLiteral("Eine Stornierung ist nur für den aktuellen Artikel")));
        }
        // The refused reversal wrote nothing: all three receipts remain.
        QCOMPARE(test::countRows(c, QStringLiteral("Eingang")), 3);
        // Picks the button by its position among the form's radio buttons, so this depends on
        // their order in the form.
        w.findChildren<QRadioButton*>().at(1)->click(); // "Aktuellen Artikel"
        {
            Answerer a;
            // Goes through the button rather than the slot, so the button's connection is covered
            // too. `value(1)` gives an empty string when fewer texts arrived, so a missing
            // question fails the compare instead of crashing.
            w.findChild<QPushButton*>(QStringLiteral("BtnStornieren"))->click();
            QCOMPARE(a.texts.value(1),
                     QStringLiteral("Möchten Sie den letzten Wareneingang vom 02.05.2024 mit einer "
                                    "Liefermenge von 4 wirklich stornieren (löschen)"));
        }
        // One receipt of the current article is left (the 3 of 1 May), plus the other article's
        // receipt. The stock drops from 7 by 4 to 3.
        QCOMPARE(test::countRows(c, QStringLiteral("Eingang")), 2);
        QCOMPARE(receipts->model()->rowCount(), 1);
        QCOMPARE(test::scalar(c,
                              QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                              {art})
                     .toDouble(),
                 3.0);
        w.accept();

        // The choices survive closing and reopening within the run.
        ui::WarenbewegungenFormular again(*s, main.currentArticle());
        // The new window takes the scope chosen at 124, since the reset in init only happens
        // between test functions.
        QCOMPARE(int(again.state().scope), int(analysis::Scope::AktuellerArtikel));
    }

    // "Anderen Artikel": the choice shows the article the grids show (not the list's first), and
    // the grids follow the article chosen there at once.
    void otherArticleFollowsAtOnce() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        const db::Connection& c = s->lager();
        ui::HauptFormular main(*s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QString second = main.articleList()->articleNumber(1);
        const QString third = main.articleList()->articleNumber(2);
        QVERIFY(!second.isEmpty() && !third.isEmpty());
        // Makes the second list entry current, so the combo must start at index 1 rather than at
        // the list's first article.
        main.currentArticle().select(1);
        QCOMPARE(main.currentArticleNumber(), second);
        test::sql(c, QStringLiteral("DELETE FROM Eingang"));
        // Two receipts for the second article and one for the third, so the row counts 2 and 1
        // tell the two articles apart.
        test::addReceipt(c, JournalRow{second, QDate(2024, 5, 2), QStringLiteral("09:00:00"), 1});
        test::addReceipt(c, JournalRow{second, QDate(2024, 5, 2), QStringLiteral("10:00:00"), 1});
        test::addReceipt(c, JournalRow{third, QDate(2024, 5, 3), QStringLiteral("11:00:00"), 1});

        ui::WarenbewegungenFormular w(*s, main.currentArticle());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* receipts = w.findChild<QTableView*>(QStringLiteral("DBGridWareneingang"));
        auto* choice = w.findChild<QComboBox*>(QStringLiteral("CmbBoxArtikel"));
        QVERIFY(receipts && choice);
        for (QRadioButton* r : w.findChildren<QRadioButton*>())
            if (r->text() == QLatin1String("Anderen Artikel"))
                r->click();
        QVERIFY(choice->isEnabled());
        QCOMPARE(choice->currentIndex(), 1);
        QCOMPARE(receipts->model()->rowCount(), 2);

        // Choosing in the combo also moves the main form's current article (181), and the grid
        // reloads without any further step (182).
        QTest::keyClick(choice, Qt::Key_Down); // the next article of the list
        QCOMPARE(choice->currentIndex(), 2);
        QCOMPARE(main.currentArticleNumber(), third);
        QCOMPARE(receipts->model()->rowCount(), 1);
        w.accept();
    }

    // The serial window: headings of the views; "&Ändern" behind the settings password.
    void serialWindow() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        // The table name and the mixed-case value are passed as given; the case-insensitive
        // comparison lets "LAGER" at 207 match.
        settings::storeSettingsPassword(s->lager(), QStringLiteral("ALSYSTEM"), QStringLiteral("Lager"));
        ui::HauptFormular main(*s);
        ui::SerienChargenFormular w(*s, main.currentArticle());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // After the reset in init the window shows the current view for all articles.
        QCOMPARE(w.heading(), QStringLiteral("Aktuelle Serien/Chargennummern (alle Artikel)"));
        w.setMode(serials::ArticleMode::CurrentArticle);
        w.setView(serials::SerialView::Issued);
        QCOMPARE(w.heading(), QStringLiteral("Ausgebuchte Serien/Chargennummern (aktueller Artikel)"));
        {
            // A wrong password gives exactly one message, and editing stays off (205).
            Answerer wrong(QStringLiteral("falsch"));
            w.aendern();
            QCOMPARE(wrong.texts, QStringList{QStringLiteral("Falsches Paßwort")});
        }
        QVERIFY(!w.model()->editable());
        {
            Answerer right(QStringLiteral("LAGER"));
            w.aendern();
            QVERIFY(right.texts.isEmpty());
        }
        QVERIFY(w.model()->editable());
        // No Answerer lives here, so turning editing off is expected to happen without opening any
        // dialog.
        w.aendern();
        QVERIFY(!w.model()->editable());
        w.accept();
        // The article mode is kept for the next opening.
        ui::SerienChargenFormular again(*s, main.currentArticle());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Only the article mode carries over: the view set at 198 is back to the current one.
        QCOMPARE(again.heading(), QStringLiteral("Aktuelle Serien/Chargennummern (aktueller Artikel)"));
    }
};

// Uses QTEST_MAIN rather than the GUI-less variant because this test creates widgets.
QTEST_MAIN(TestHistoryWindows)
#include "tst_historywindows.moc"
