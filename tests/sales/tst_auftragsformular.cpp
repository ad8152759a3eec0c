// The order window driven offscreen from the customer window's tab "Aufträge": a new order with
// two positions entered through the position dialog shows its totals, refuses a number that is
// stored already without losing the entries, and is saved on "&OK"; stored documents open in the
// state their kind and booking give.
#include "auftraegeseite.h"
#include "auftragsformular.h"
#include "boxanswerer.h"
#include "kundenformular.h"
#include "movements/listentry.h"
#include "settings/messages.h"
#include "testdb.h"
#include "warenbewegungeneditformular.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolvex;

namespace {

// Fills the position dialog once it is open (article, first location, quantity, price) and
// closes it with OK.
void onPositionDialog(const QString& article, const QString& quantity, const QString& price) {
    // singleShot(0) fires only once control reaches an event loop, which here is the position
    // dialog's own loop after the caller triggers insert; so this call must come before the
    // trigger.
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<ui::WarenbewegungenEditFormular*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("TOLVEX Lager 2 - Auftragsposition/Eingabe"));
        // A new position starts with the header's discount.
        QCOMPARE(app::Decimal::parseGerman(d->discountField()->text()), app::Decimal::parseGerman("5"));
        auto* model = qobject_cast<movements::ArticleChoiceModel*>(d->articleBox()->model());
        // The article is chosen by its row in the combo's model, looked up from the article
        // number.
        d->articleBox()->setCurrentIndex(model->rowOf(article));
        // The article needs at least one stock location; the first one is taken.
        QVERIFY(d->locationBox()->count() > 0);
        d->locationBox()->setCurrentIndex(0);
        d->quantityField()->setText(quantity);
        d->priceField()->setText(price);
        d->accept();
        // If accept leaves the dialog open, rejecting it keeps the test from waiting forever; the
        // position count check then fails.
        if (d->isVisible())
            d->reject();
    });
}

ui::AuftraegeSeite* ordersTab(ui::KundenFormular& k) {
    // The orders page lies somewhere below the customer window's tab container, so it is looked up
    // with findChild.
    return k.auftraegeSeite()->findChild<ui::AuftraegeSeite*>();
}

} // namespace

class TestAuftragsFormular : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openCustomerSession();
        m_session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
        const db::Connection& kunden = m_session->kundeMain();
        // Clearing the customers leaves customer 1 as the only one, and so the current one when
        // the window opens.
        test::sql(kunden, "DELETE FROM Kunden");
        // The discount of 5 is what every new position of this customer starts with.
        test::sql(kunden, "INSERT INTO Kunden (KDNR, NAME, ORT, RABATT, STEUERINKL) "
                          "VALUES ('1', 'Erster', 'Bonn', 5, 'Z')");
        // With the last number at 100, the next new order gets 101; VAT rate 19 applies to the
        // positions.
        test::sql(kunden, "UPDATE AKSystem SET LETZTE_AUFTRAGSNUMMER = 100, MWST_NORMAL = 19, "
                          "MWST_ERMAESSIGT = 7, AUFTRAGSNUMMER_FREI_VERGEBEN = 'J'");
        const db::Connection& lager = m_session->kundeLager();
        test::sql(lager, "DELETE FROM AuftragsPos");
        test::sql(lager, "DELETE FROM AUFTRAG");
        // A booked order and a quote of the customer.
        test::sql(lager,
                  "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, GEBUCHT, BUCHUNGSDATUM, "
                  "STEUER, INTERNES_KENNZEICHEN) VALUES ('50', '1', 'G', '01.02.2026', '1', 'AUFTRAG')");
        // The quote is stored with the prefix "ANG" and shown in the window without it, as "7".
        test::sql(lager, "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, STEUER, INTERNES_KENNZEICHEN) "
                         "VALUES ('ANG7', '1', '1', 'ANGEBOT')");
        // Each document gets one stored position, 2 × 10 at 19 %. Only the booked order's position
        // carries the booking mark.
        for (const char* stored : {"50", "ANG7"})
            test::sql(lager,
                      "INSERT INTO AuftragsPos (AUFTRAGSNUMMER, KUNDENNUMMER, ZAEHLER, ARTIKELNUMMER, LAGER, "
                      "LAGERORT, MENGE, PREIS, NETTOSUMME, RABATT_BETRAG, RABATT, MWST_SATZ, GEBUCHT) VALUES "
                      "(:P1, '1', 1, '1001', 1, 'R01-01', 2, 10, 20, 0, 0, 19, :P2)",
                      {QString::fromLatin1(stored), QLatin1String(stored) == QLatin1String("50") ? "J" : ""});
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    void newOrderWithTwoPositions() {
        ui::KundenFormular k(*m_session);
        k.show();
        ui::AuftraegeSeite* tab = ordersTab(k);
        QVERIFY(tab);
        // The orders tab sits at index 1 and has to be visible for this session.
        QVERIFY(k.pages()->isTabVisible(1));
        QCOMPARE(k.currentNumber(), QStringLiteral("1"));

        QString number, totals, warning, duplicateBox;
        bool stayedOpen = false;
        // The first box, asking order or quote, is answered Yes; every box shown is recorded in
        // texts.
        test::BoxAnswerer boxes({QMessageBox::Yes}); // "Auftrag"
        // The hook receives the window while it runs modally. The checks are deferred with
        // singleShot so that they run inside the window's loop, and tab->neu() returns only after
        // the final ok closes it.
        tab->onOrderWindow = [&](ui::AuftragsFormular& w) {
            QTimer::singleShot(0, [&] {
                QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Auftragsbearbeitung"));
                QCOMPARE(w.numberLabel()->text(), QStringLiteral("Auftragsnummer:"));
                QVERIFY(w.customerBox()->isEnabled());
                QCOMPARE(w.customerBox()->currentData().toString(), QStringLiteral("1"));
                // A new order offers 4 reports, against 13 for the stored booked order checked
                // below.
                QCOMPARE(w.reportBox()->count(), 4);
                // The proposed number is kept so it can be restored after the duplicate attempt.
                number = qobject_cast<QLineEdit*>(w.field(QStringLiteral("AUFTRAGSNUMMER")))->text();
                // The prices "10,00" and "10" must both be read as ten.
                onPositionDialog(QStringLiteral("1001"), QStringLiteral("2"), QStringLiteral("10,00"));
                w.insertAction()->trigger();
                onPositionDialog(QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("10"));
                w.insertAction()->trigger();
                QCOMPARE(w.positions()->rowCount(), 2);
                totals = w.totalsPanel()->text();
                warning = w.warningPanel()->text();
                // A number that is stored already keeps the window open with everything entered.
                auto* nr = qobject_cast<QLineEdit*>(w.field(QStringLiteral("AUFTRAGSNUMMER")));
                nr->setText(QStringLiteral("50"));
                // ok with number 50 must be refused because order 50 is stored. Index 1 of the
                // recorded boxes is that refusal; index 0 is the order-or-quote question.
                w.ok();
                duplicateBox = boxes.texts.value(1);
                stayedOpen = w.isVisible() && w.positions()->rowCount() == 2;
                nr->setText(number);
                // With the proposed number back in place, ok saves and closes the window.
                w.ok();
            });
        };
        tab->neu();
        QCOMPARE(boxes.texts.value(0), settings::message(msgkey::AuftragOderAngebot));
        // The last stored number, 100, plus one.
        QCOMPARE(number, QStringLiteral("101"));
        QCOMPARE(duplicateBox, settings::displayText(settings::message(msg::AuftragsnummerSchonGespeichert)));
        QVERIFY(stayedOpen);
        // 2 × 10 and 3 × 10 less 5 %: 19,00 + 28,50 net, 19 % added per position.
        QVERIFY2(totals.startsWith(QStringLiteral("Summe: 47,50")), qPrintable(totals));
        QVERIFY2(totals.contains(QStringLiteral("19% Mwst.: 9,03")), qPrintable(totals));
        QVERIFY2(totals.contains(QStringLiteral("Gesamt: 56,53")), qPrintable(totals));
        // The discount is 5 % of 20 and of 30: 1,00 + 1,50 = 2,50. The VAT is 3,61 + 5,415,
        // rounded to 9,03, and 47,50 + 9,03 = 56,53.
        QVERIFY2(totals.contains(QStringLiteral("Rabatt: 2,50")), qPrintable(totals));
        QVERIFY(warning.isEmpty());

        const db::Connection& lager = m_session->kundeLager();
        // The header stores the net total as text with a decimal comma.
        QCOMPARE(test::scalar(lager, "SELECT GESAMTNETTO FROM AUFTRAG WHERE AUFTRAGSNUMMER = '101' AND "
                                     "KUNDENNUMMER = '1' AND INTERNES_KENNZEICHEN = 'AUFTRAG'")
                     .toString(),
                 QStringLiteral("47,50"));
        QCOMPARE(test::scalar(lager, "SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '101'").toInt(),
                 2);
        // ZAEHLER numbers the positions in entry order, so position 2 holds the quantity 3.
        QCOMPARE(
            test::scalar(lager, "SELECT MENGE FROM AuftragsPos WHERE AUFTRAGSNUMMER = '101' AND ZAEHLER = 2")
                .toDouble(),
            3.0);
        // Saving moves the stored counter to the new number.
        QCOMPARE(test::scalar(m_session->kundeMain(), "SELECT LETZTE_AUFTRAGSNUMMER FROM AKSystem").toInt(),
                 101);
        // The list shows the new order as the current row.
        QCOMPARE(tab->list()->storedNumber(tab->grid()->currentIndex().row()), QStringLiteral("101"));
        // Removing the new order leaves only the two seeded documents for later tests; the counter
        // stays at 101.
        test::sql(lager, "DELETE FROM AuftragsPos WHERE AUFTRAGSNUMMER = '101'");
        test::sql(lager, "DELETE FROM AUFTRAG WHERE AUFTRAGSNUMMER = '101'");
    }

    void storedDocumentState_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("reports");
        QTest::addColumn<bool>("bookable");
        QTest::addColumn<bool>("editing");
        // The booked order shows 13 reports with booking and editing off; the quote shows 4
        // reports and stays editable.
        QTest::newRow("booked order")
            << QStringLiteral("50") << QStringLiteral("Auftragsnummer:") << 13 << false << false;
        QTest::newRow("quote") << QStringLiteral("ANG7") << QStringLiteral("Angebotssnummer:") << 4 << false
                               << true;
    }
    void storedDocumentState() {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(int, reports);
        QFETCH(bool, bookable);
        QFETCH(bool, editing);
        ui::KundenFormular k(*m_session);
        k.show();
        ui::AuftraegeSeite* tab = ordersTab(k);
        // The list is refreshed so that the seeded rows show; rowOf finds a row by document number
        // and customer.
        tab->list()->refresh();
        const int row = tab->list()->rowOf(stored, QStringLiteral("1"));
        QVERIFY(row >= 0);
        tab->grid()->selectRow(row);

        bool checked = false;
        QStringList boxTexts;
        tab->onOrderWindow = [&](ui::AuftragsFormular& w) {
            QTimer::singleShot(0, [&] {
                auto* nr = qobject_cast<QLineEdit*>(w.field(QStringLiteral("AUFTRAGSNUMMER")));
                // A quote's number is shown without its "ANG" prefix.
                QCOMPARE(nr->text(), stored.startsWith(QLatin1String("ANG")) ? stored.mid(3) : stored);
                QVERIFY(nr->isReadOnly());
                QCOMPARE(w.numberLabel()->text(), label);
                QCOMPARE(w.reportBox()->count(), reports);
                QCOMPARE(w.bookButton()->isEnabled(), bookable);
                QCOMPARE(w.insertAction()->isVisible(), editing);
                QCOMPARE(w.newButton()->isEnabled(), editing);
                QVERIFY(!w.customerBox()->isEnabled());
                QCOMPARE(w.positions()->rowCount(), 1);
                const QVariant background = w.positions()->index(0, 0).data(Qt::BackgroundRole);
                // Only booked positions get a background, so it is valid exactly when editing is
                // off.
                QCOMPARE(background.isValid(), !editing); // booked positions on lime green
                if (!editing) {
                    QCOMPARE(qobject_cast<QLineEdit*>(w.field(QStringLiteral("BUCHUNGSDATUM")))->text(),
                             QStringLiteral("01.02.2026"));
                    test::BoxAnswerer boxes;
                    // Deleting all positions of a booked order must be refused with one box and
                    // leave the position in place.
                    w.alleLoeschen();
                    // QTRY_COMPARE processes events while it waits, so a box shown through the
                    // event loop is counted.
                    QTRY_COMPARE(boxes.texts.size(), 1);
                    boxTexts = boxes.texts;
                    QCOMPARE(w.positions()->rowCount(), 1);
                }
                checked = true;
                // Rejecting closes the window without saving, which lets bearbeiten return.
                w.reject();
            });
        };
        tab->bearbeiten();
        QVERIFY(checked);
        if (!editing)
            QCOMPARE(boxTexts.first(),
                     settings::displayText(settings::message(msg::AuftragGebuchtKeinLoeschen)));
    }

    void emptyListAnswersTheButtons() {
        ui::KundenFormular k(*m_session);
        k.show();
        ui::AuftraegeSeite* tab = ordersTab(k);
        // A filter on a customer that does not exist empties the list.
        tab->list()->setCustomerFilter(QStringLiteral("nobody"));
        test::BoxAnswerer boxes;
        tab->bearbeiten();
        tab->kopieren();
        tab->stornieren();
        // Each of the three buttons answers the empty list with one box and opens no window.
        QCOMPARE(boxes.texts.size(), 3);
        for (const QString& t : boxes.texts)
            QCOMPARE(t, settings::displayText(settings::message(msg::KeineAuftraege)));
    }
};

QTEST_MAIN(TestAuftragsFormular)
#include "tst_auftragsformular.moc"
