// The customer window driven offscreen: a new customer typed into the form and saved through the
// navigator draws the next number; without the right to edit, the window stays in read mode and
// the switch says why.
#include "boxanswerer.h"
#include "customers/customers.h"
#include "kundenformular.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tolvex;

namespace {

// Replaces the whole content of a line edit with keystrokes, as a user would type them. selectAll
// comes first so that text already in the field is overwritten, not appended to. A widget that is
// not a QLineEdit fails the check and nothing is typed.
void type(QWidget* field, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestKundenFormular : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

private Q_SLOTS:
    // One installation, Firebird embedded and not a demo, serves every test function of this class
    // and is dropped in cleanupTestCase.
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
    }
    void cleanupTestCase() { m_inst.reset(); }

    void savesANewCustomer() {
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        // The counter is set to 1000, so the saved customer must draw 1001, as checked below.
        test::sql(s->kundeMain(), "UPDATE AKSystem SET LETZTE_KDNUMMER = 1000");
        // One existing customer, so the list starts with one row and holds two after the save.
        test::sql(s->kundeMain(), "INSERT INTO Kunden (KDNR, NAME) VALUES ('1', 'Erster')");
        ui::KundenFormular w(*s);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Kunden (Lokal)"));
        QCOMPARE(w.list()->rowCount(), 1);
        QVERIFY(!w.isReadMode());

        // A new customer opens on the first page with KDNR editable.
        w.findChild<QAction*>(QStringLiteral("NavKundeNeu"))->trigger();
        QCOMPARE(w.kundenSeiten()->currentIndex(), 0);
        QVERIFY(!qobject_cast<QLineEdit*>(w.field(QStringLiteral("KDNR")))->isReadOnly());
        // An unsaved new customer keeps the window on "Kunden".
        {
            // Collects the texts of message boxes shown while it lives. The block ends it before
            // typing starts.
            test::BoxAnswerer boxes;
            w.pages()->setCurrentIndex(1);
            // QTRY_COMPARE keeps polling, since the box may appear only after the page switch
            // returns.
            QTRY_COMPARE(boxes.texts.size(), 1);
            QCOMPARE(w.pages()->currentIndex(), 0);
        }
        type(w.field(QStringLiteral("NAME")), QStringLiteral("Zweiter Kunde"));
        type(w.field(QStringLiteral("ORT")), QStringLiteral("Bonn"));
        // Typed with a decimal comma; the stored row must hold 2.5.
        type(w.field(QStringLiteral("RABATT")), QStringLiteral("2,5"));
        w.findChild<QAction*>(QStringLiteral("NavKundeSpeichern"))->trigger();

        // STEUERINKL is never typed, yet the saved row must carry 'Z'.
        QCOMPARE(
            test::scalar(s->kundeMain(),
                         "SELECT COUNT(*) FROM Kunden WHERE KDNR = '1001' AND NAME = 'Zweiter Kunde' AND "
                         "ORT = 'Bonn' AND RABATT = 2.5 AND STEUERINKL = 'Z'")
                .toInt(),
            1);
        QCOMPARE(test::scalar(s->kundeMain(), "SELECT LETZTE_KDNUMMER FROM AKSystem").toInt(), 1001);
        QCOMPARE(w.list()->rowCount(), 2);
        QCOMPARE(w.currentNumber(), QStringLiteral("1001"));
        // Once saved, the number is fixed again.
        QVERIFY(qobject_cast<QLineEdit*>(w.field(QStringLiteral("KDNR")))->isReadOnly());
    }

    void readModeWithoutRight() {
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R1 = 'N'");
        s = m_inst->openCustomerSession(); // the rights are read when the customer module opens
        ui::KundenFormular w(*s);
        w.show();
        QVERIFY(w.isReadMode());
        QVERIFY(qobject_cast<QLineEdit*>(w.field(QStringLiteral("NAME")))->isReadOnly());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("NavKundeNeu"))->isEnabled());
        test::BoxAnswerer boxes;
        // Asking for edit mode without the right shows exactly one box, with the refusal text, and
        // leaves read mode on.
        w.lesenAendernUmschalten();
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.texts.first(), customers::editRefusal());
        QVERIFY(w.isReadMode());
        // R1 is set back because the installation is shared by all test functions.
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R1 = 'J'");
    }
};

QTEST_MAIN(TestKundenFormular)
#include "tst_kundenformular.moc"
