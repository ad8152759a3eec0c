// The main window on the demo data, offscreen.
#include "articles/articlelist.h"
#include "hauptformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolvex;

class TestHauptFormular : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheDemoArticles() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 (Lokal)"));
        QTableView* grid = w.findChild<QTableView*>(QStringLiteral("DBGridStammdaten"));
        QVERIFY(grid);
        QVERIFY(grid->model()->rowCount() >= 20);
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1001"));
        // The list is ordered by article number and has no memo column.
        QCOMPARE(w.articleList()->articleNumber(1), QStringLiteral("1002"));
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            QVERIFY(grid->model()->headerData(c, Qt::Horizontal).toString() != QStringLiteral("Memo"));
    }

    // "Nein" to "Möchten Sie das Programm beenden" leaves the window open.
    void quitQuestion() {
        test::TestInstallation inst(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString asked;
        auto answer = [&asked](QMessageBox::StandardButton b) {
            QTimer::singleShot(0, [&asked, b] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box) {
                    asked = box->text();
                    box->button(b)->click();
                }
            });
        };
        answer(QMessageBox::No);
        w.programmBeenden();
        QCOMPARE(asked, QStringLiteral("Möchten Sie das Programm beenden"));
        QVERIFY(w.isVisible());
        answer(QMessageBox::Yes);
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
        QVERIFY(q.exec(QStringLiteral("UPDATE Stammdaten SET VORLAGE_TERMIN = NULL")));
        q.prepare(QStringLiteral("UPDATE Stammdaten SET VORLAGE_TERMIN = :P1, LAGERBESTAND = 3 WHERE "
                                 "ARTIKELNUMMER = '1002'"));
        q.bindValue(QStringLiteral(":P1"), QDateTime(QDate::currentDate().addDays(10), QTime(0, 0)));
        QVERIFY(q.exec());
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
        const int all = w.articleList()->rowCount();

        w.stammdatenTabs()->setCurrentIndex(1); // "Tabelle/Suchen"
        button->click();
        QCOMPARE(w.articleList()->rowCount(), 1);
        QCOMPARE(w.currentArticleNumber(), QStringLiteral("1002"));
        QVERIFY(aktiv->isVisible());
        QCOMPARE(aktiv->text(), QStringLiteral("Filter aktiv"));
        aus->click();
        QCOMPARE(w.articleList()->rowCount(), all);
        QVERIFY(!aktiv->isVisible());

        datum->setDate(QDate::currentDate().addDays(-1));
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        button->click();
        QCOMPARE(shown, settings::displayText(settings::MessageCatalogue::builtIn().text(
                            msgkey::ArtikelHaltbarkeitKeinErgebnis)));
        QCOMPARE(w.articleList()->rowCount(), all);
        QVERIFY(!aktiv->isVisible());
    }
};

QTEST_MAIN(TestHauptFormular)
#include "tst_hauptformular.moc"
