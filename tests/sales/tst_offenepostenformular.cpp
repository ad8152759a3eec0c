// The open-items window driven offscreen: payments through the payment dialog (the proposal,
// the amount shown with two decimals on leaving it, a refused amount keeping the dialog open,
// the settling payment emptying the list), and the buttons the workstation's rights withhold.
#include "app/session.h"
#include "boxanswerer.h"
#include "offenepostenformular.h"
#include "sales/openitems.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"
#include "zahlungsformular.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tolvex;

namespace {

// Types into the amount field, leaves it and presses "&OK" (queued, so that a message box of
// "&OK" does not run inside the answerer's poll).
void payThroughDialog(ui::ZahlungsFormular* d, const QString& amount, QString* shownAfterLeaving) {
    QLineEdit* field = d->amountField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, amount);
    QTest::keyClick(field, Qt::Key_Tab);
    *shownAfterLeaving = field->text();
    QMetaObject::invokeMethod(d->okButton(), &QAbstractButton::click, Qt::QueuedConnection);
}

} // namespace

class TestOffenePostenFormular : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
    }
    void cleanupTestCase() { m_inst.reset(); }

    void paymentThroughTheDialog() {
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        test::sql(
            s->kundeLager(),
            "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, KUNDENNAME, GESAMTBRUTTO) VALUES ('100', "
            "'K1', 'Gärtnerei', '100,00')");
        test::ScriptedAsker asker;
        QVERIFY(sales::createOpenItem(*s, asker, "100", "K1"));

        ui::OffenePostenFormular w(*s);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Offene Posten"));
        QCOMPARE(w.statusLine()->text(), QStringLiteral("Offene Posten: 1     Summe Rechnungsbeträge: 100"));

        // A partial payment: the invoice proposed, "40" shown as "40,00" once the field is left.
        QString proposed, shown;
        {
            test::BoxAnswerer boxes;
            boxes.onOtherWindow = [&](QWidget* modal) {
                auto* d = qobject_cast<ui::ZahlungsFormular*>(modal);
                if (!d)
                    return;
                proposed = d->amountField()->text();
                payThroughDialog(d, "40", &shown);
            };
            w.zahlungseingang();
            QVERIFY(boxes.texts.isEmpty());
        }
        QCOMPARE(proposed, QStringLiteral("100,00"));
        QCOMPARE(shown, QStringLiteral("40,00"));
        QCOMPARE(w.zahlungsFormular()->windowTitle(), QStringLiteral("TOLVEX Lager 2 - Zahlungseingang"));
        QCOMPARE(test::scalar(s->kundeLager(), "SELECT ZAHLBETRAG FROM OPOSTEN").toString(),
                 QStringLiteral("40,00"));
        QCOMPARE(w.list()->text(0, "ZAHLBETRAG"), QStringLiteral("40,00"));

        // The rest is proposed; a text that is no number keeps the dialog open, then 60 settles.
        int shownDialog = 0;
        {
            test::BoxAnswerer boxes;
            boxes.onOtherWindow = [&](QWidget* modal) {
                auto* d = qobject_cast<ui::ZahlungsFormular*>(modal);
                if (!d)
                    return;
                if (++shownDialog == 1) {
                    proposed = d->amountField()->text();
                    payThroughDialog(d, "sechzig", &shown);
                } else {
                    payThroughDialog(d, "60", &shown);
                }
            };
            w.zahlungseingang();
            QCOMPARE(boxes.texts, QStringList{settings::message(msg::ZahlungsbetragNichtNumerisch)});
        }
        QCOMPARE(proposed, QStringLiteral("60,00"));
        QCOMPARE(shownDialog, 2);
        QCOMPARE(test::scalar(s->kundeLager(), "SELECT COUNT(*) FROM OPOSTEN").toInt(), 0);
        QCOMPARE(test::scalar(s->kundeLager(), "SELECT BEZAHLT FROM AUFTRAG").toString(),
                 QStringLiteral("J"));
        QCOMPARE(w.list()->rowCount(), 0);
        QCOMPARE(w.statusLine()->text(), QStringLiteral("Offene Posten: 0     Summe Rechnungsbeträge: 0"));

        // With the list empty the buttons only say so.
        test::BoxAnswerer boxes;
        w.zahlungseingang();
        QCOMPARE(boxes.texts, QStringList{settings::message(msg::KeineOffenenPosten)});
    }

    // Without "Offene Posten bearbeiten" the changing buttons are disabled, without "Offene
    // Posten löschen" the delete button is hidden; printing stays.
    void rightsOfTheWorkstation() {
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R_OPAENDERN = 'N', R_OPLOESCHEN = 'N'");
        s = m_inst->openCustomerSession(); // the rights are read when the customer module opens
        ui::OffenePostenFormular w(*s);
        w.show();
        for (const char* name : {"BtnZahlungseingang", "BtnMahnstufeReduzieren", "BtnLoeschen"})
            QVERIFY2(!w.findChild<QPushButton*>(name)->isEnabled(), name);
        QVERIFY(w.findChild<QPushButton*>("BtnLoeschen")->isHidden());
        QVERIFY(w.findChild<QPushButton*>("BtnDrucken")->isEnabled());
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R_OPAENDERN = 'J', R_OPLOESCHEN = 'J'");
    }
};

QTEST_MAIN(TestOffenePostenFormular)
#include "tst_offenepostenformular.moc"
