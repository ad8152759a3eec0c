// The entry "Datenbank prüfen" of the main window's menu "&Optionen" and the report window.
#include "db/query.h"
#include "hauptformular.h"
#include "pruefenformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace tolvex;

class TestPruefenFormular : public QObject {
    Q_OBJECT

    static QString text(settings::MessageCatalogue::Key key) {
        return settings::MessageCatalogue::builtIn().text(key);
    }

private slots:
    void menuEntryShowsTheReport() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::HauptFormular w(*s);
        auto* action = w.findChild<QAction*>(QStringLiteral("ActionDatenbankPruefen"));
        QVERIFY(action);
        QCOMPARE(action->text(), text(msgkey::PruefenTitel));
        bool inOptionen = false;
        for (QObject* owner : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                inOptionen = inOptionen || menu->title() == QLatin1String("&Optionen");
        QVERIFY(inOptionen);

        // The window shows the progress of the check, then runs modally with the report: wait
        // until it is the modal window with its text, read it, then close it.
        QString shown;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &w, [&] {
            auto* f = w.findChild<ui::PruefenFormular*>(QStringLiteral("PruefenFormular"));
            if (f && f->isVisible() && f->testAttribute(Qt::WA_ShowModal) && !f->reportText().isEmpty()) {
                shown = f->reportText();
                poll.stop();
                f->reject();
            }
        });
        poll.start();
        action->trigger();
        poll.stop();
        QVERIFY2(shown.contains(text(msgkey::PruefenErgebnisOk)), qPrintable(shown));
        QVERIFY(w.findChild<QPlainTextEdit*>(QStringLiteral("MemoBericht")) == nullptr);
    }

    // "Erneut prüfen" reads the database again: a fault made meanwhile shows up.
    void checkAgainSeesChanges() {
        test::TestInstallation inst(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        ui::PruefenFormular f(*s);
        QVERIFY(f.runCheck());
        QVERIFY(f.report().isConsistent());
        {
            db::Connection c = inst.openLager();
            db::Query q(c, QStringLiteral("test"));
            q.exec(QStringLiteral(
                "UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 1 WHERE ARTIKELNUMMER = '1001'"));
        }
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("BtnErneutPruefen")), Qt::LeftButton);
        QVERIFY(!f.report().isConsistent());
        QVERIFY(f.reportText().contains(QStringLiteral("Artikel 1001: gespeichert")));
        QVERIFY(f.reportText().contains(text(msgkey::PruefenErgebnisFehler).arg(2)));

        // The report's lines wrap within a narrow window: nothing to scroll sideways.
        f.resize(420, 400);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* memo = f.findChild<QPlainTextEdit*>(QStringLiteral("MemoBericht"));
        QVERIFY(memo);
        QTRY_COMPARE(memo->horizontalScrollBar()->maximum(), 0);
    }
};

QTEST_MAIN(TestPruefenFormular)
#include "tst_pruefenformular.moc"
