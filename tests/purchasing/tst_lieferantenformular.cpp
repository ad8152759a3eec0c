// The supplier window offscreen: a new supplier typed into the form and saved, and the main
// window's entries that open it.
#include "articles/articlelist.h"
#include "boxanswerer.h"
#include "currentarticle.h"
#include "hauptformular.h"
#include "lieferantenformular.h"
#include "lieferantenpoolseite.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace tolvex;

namespace {

class NoArticle : public ui::CurrentArticle {
public:
    QString number() const override { return {}; }
    articles::ArticleListModel* list() const override { return nullptr; }
    void select(int) override {}
    void focusList() override {}
};

} // namespace

class TestLieferantenFormular : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(false);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        test::sql(m_session->lager(), QStringLiteral("UPDATE ALSYSTEM SET LIEFERANTENNUMMER = 6"));
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    // "+" empties the form; leaving the empty number field proposes 7; saving writes the row,
    // advances the counter and makes number and name read-only; a second supplier with the same
    // name is refused with the name message and the focus on Name1.
    void saveSupplier() {
        NoArticle current;
        ui::LieferantenFormular w(*m_session, current, false);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit* nummer = w.field(QStringLiteral("LIEFERANTENNUMMER"));
        QLineEdit* name1 = w.field(QStringLiteral("NAME1"));
        w.insert();
        QVERIFY(!nummer->isReadOnly());
        nummer->setFocus();
        name1->setFocus(); // leaving the number field
        QCOMPARE(nummer->text(), QStringLiteral("7"));
        QTest::keyClicks(name1, QStringLiteral("Alpha"));
        QTest::keyClicks(w.field(QStringLiteral("ORT")), QStringLiteral("Musterstadt"));
        QVERIFY(w.post());
        QCOMPARE(test::scalar(m_session->lager(), QStringLiteral("SELECT ORT FROM Lieferanten WHERE "
                                                                 "LIEFERANTENNUMMER = 7 AND NAME1 = 'Alpha'"))
                     .toString(),
                 QStringLiteral("Musterstadt"));
        QCOMPARE(test::scalar(m_session->lager(), QStringLiteral("SELECT LIEFERANTENNUMMER FROM ALSYSTEM"))
                     .toInt(),
                 7);
        QVERIFY(nummer->isReadOnly());
        QVERIFY(name1->isReadOnly());
        QCOMPARE(nummer->toolTip(), settings::message(msgkey::LieferantNummerFest));
        QCOMPARE(w.list()->rowCount(), 1);

        w.insert();
        nummer->setText(QStringLiteral("8"));
        name1->setText(QStringLiteral("Alpha"));
        test::BoxAnswerer boxes;
        QVERIFY(!w.post());
        QCOMPARE(boxes.texts,
                 QStringList{settings::displayText(settings::message(msgkey::LieferantNameVorhanden))});
        w.activateWindow(); // the offscreen platform does not give it back after the box
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), name1);
        w.cancel();
        QCOMPARE(w.list()->rowCount(), 1);
    }

    // The main window carries the toolbar button, the menu entry under "&Datei" -> "Stammdaten" and
    // the pool sub-tab.
    void mainWindowEntries() {
        ui::HauptFormular main(*m_session);
        QVERIFY(main.findChild<QAction*>(QStringLiteral("SpeedBtnLieferanten")));
        QVERIFY(main.findChild<QToolBar*>(QStringLiteral("ToolBarMain"))
                    ->actions()
                    .contains(main.findChild<QAction*>(QStringLiteral("SpeedBtnLieferanten"))));
        QAction* entry = main.findChild<QAction*>(QStringLiteral("ActionStammdatenLieferanten"));
        QVERIFY(entry);
        auto* stammdaten = qobject_cast<QMenu*>(entry->parent());
        QCOMPARE(stammdaten->title(), QStringLiteral("Stammdaten"));
        QCOMPARE(qobject_cast<QMenu*>(stammdaten->parent())->title(), QStringLiteral("&Datei"));
        QTabWidget* tabs = main.artikelSubTabs();
        QVERIFY(tabs->indexOf(main.findChild<ui::LieferantenpoolSeite*>()) >= 0);
    }
};

QTEST_MAIN(TestLieferantenFormular)
#include "tst_lieferantenformular.moc"
