// The main window on the demo data, offscreen.
#include "articles/articlelist.h"
#include "hauptformular.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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
};

QTEST_MAIN(TestHauptFormular)
#include "tst_hauptformular.moc"
