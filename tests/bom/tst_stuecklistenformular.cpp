// The bill-of-materials window on the demo data, offscreen: a component entered through the entry
// dialog, changed and summed; a list copied onto another article; the paste of a list onto one of
// its own components refused.
#include "boxanswerer.h"
#include "hauptformular.h"
#include "movements/listentry.h"
#include "settings/messages.h"
#include "stuecklistenformular.h"
#include "testdb.h"
#include "warenbewegungeneditformular.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolvex;

namespace {
// Fills the component dialog once it is open (modal) and closes it with OK.
void onComponentDialog(const QString& artikel, const QString& menge) {
    QTimer::singleShot(0, [artikel, menge] {
        auto* d = qobject_cast<ui::WarenbewegungenEditFormular*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("TOLVEX Lager 2 - Stücklistenkomponente/Artikel wählen"));
        auto* model = qobject_cast<movements::ArticleChoiceModel*>(d->articleBox()->model());
        QVERIFY(model);
        const int row = model->rowOf(artikel);
        QVERIFY(row >= 0);
        d->articleBox()->setCurrentIndex(row);
        if (d->locationBox()->currentIndex() < 0 && d->locationBox()->count() > 0)
            d->locationBox()->setCurrentIndex(0);
        d->quantityField()->setText(menge);
        d->accept();
        if (d->isVisible())
            d->reject();
    });
}
} // namespace

class TestStuecklistenFormular : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<ui::HauptFormular> window;

    QStringList rows(ui::StuecklistenFormular& w) {
        QStringList out;
        for (const bom::Component& c : w.komponenten())
            out << c.komponente + QLatin1Char('=') + QString::number(c.menge.toDouble());
        return out;
    }

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>(true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        session = inst->openSession();
        test::sql(session->lager(), QStringLiteral("DELETE FROM Stckliste"));
        window = std::make_unique<ui::HauptFormular>(*session);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    void editSumCopy() {
        ui::StuecklistenFormular w(*session, window->currentArticle(), window.get());
        QVERIFY(w.geheZu(QStringLiteral("1001")));
        QCOMPARE(w.fertigteil(), QStringLiteral("1001"));

        onComponentDialog(QStringLiteral("1002"), QStringLiteral("2"));
        w.neueKomponente();
        QCOMPARE(rows(w), QStringList{QStringLiteral("1002=2")});

        onComponentDialog(QStringLiteral("1002"), QStringLiteral("3"));
        w.komponenteAendern();
        QCOMPARE(rows(w), QStringList{QStringLiteral("1002=3")});
        QCOMPARE(w.grid()->model()->rowCount(), 1);

        w.summe();
        QVERIFY2(w.meldung().startsWith(QStringLiteral("Summen: Menge: 3 /  VK/Euro: ")),
                 qPrintable(w.meldung()));

        // Copy 1001's list; pasting it onto its component 1002 would make 1002 its own component.
        w.kopieren();
        QVERIFY(w.geheZu(QStringLiteral("1002")));
        test::BoxAnswerer boxes({}, QMessageBox::Yes);
        w.einfuegen();
        QCOMPARE(boxes.texts.value(0),
                 settings::MessageCatalogue::builtIn().text(msg::StuecklisteEigenerArtikel));
        QVERIFY(rows(w).isEmpty());

        // Onto another article it is copied after the question.
        w.letztes();
        const QString last = w.fertigteil();
        QVERIFY(last != QStringLiteral("1001") && last != QStringLiteral("1002"));
        w.einfuegen();
        QCOMPARE(rows(w), QStringList{QStringLiteral("1002=3")});
    }
};

QTEST_MAIN(TestStuecklistenFormular)
#include "tst_stuecklistenformular.moc"
