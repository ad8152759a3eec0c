// The page "Arbeitsplatzrechte" driven offscreen (locked at start, unlocking with the case rule,
// locking again without a question, a new password with its informations and refusals, the
// dependencies of the customer boxes), and the customer rights as the customer windows apply
// them: read when the customer module opens, so that a changed right waits for the next start.
#include "app/session.h"
#include "arbeitsplatzrechteseite.h"
#include "auftraegeseite.h"
#include "boxanswerer.h"
#include "kundenformular.h"
#include "offenepostenformular.h"
#include "settings/messages.h"
#include "settings/password.h"
#include "testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tolvex;
using Art = ui::ArbeitsplatzrechteSeite::Art;

namespace {

// Cancel in a list of password entries.
const QString kCancel = QStringLiteral("<Abbrechen>");

// Answers the message boxes with OK and the password dialogs with the next entry; records the
// texts of the boxes and how many password dialogs came up.
struct Answers {
    // Each password dialog takes the next entry from the front of the list. Once the list is used
    // up, every further dialog is cancelled as if kCancel had been given. For example, entries
    // {"ALT", "Neu1"} fill the first dialog with ALT and the second with Neu1, and a third would
    // be rejected. The dialog count includes cancelled dialogs.
    explicit Answers(QStringList entries) : m_entries(std::move(entries)) {
        boxes.onOtherWindow = [this](QWidget* w) {
            ++dialogs;
            auto* d = qobject_cast<QDialog*>(w);
            // A failing QVERIFY inside this void lambda records the failure and leaves the
            // handler, so that dialog gets no answer.
            QVERIFY(d && d->windowTitle() == QStringLiteral("Passwort-Dialog"));
            // Taking the entry from the front keeps the order in which the page asks, for example
            // the old password before the new one.
            const QString entry = m_entries.isEmpty() ? kCancel : m_entries.takeFirst();
            // Rejecting the dialog is how the cancel rows of the data tables reach the page.
            if (entry == kCancel) {
                d->reject();
                return;
            }
            // The field is found by object name, so renaming the edit in the dialog breaks every
            // test that types a password.
            d->findChild<QLineEdit*>(QStringLiteral("EditPasswort"))->setText(entry);
            d->accept();
        };
    }
    // Records the texts of the message boxes in the order they came up. The tests compare these
    // with the expected informations and refusals.
    test::BoxAnswerer boxes;
    // Counts every password dialog the handler saw, answered or cancelled.
    int dialogs = 0;

private:
    // The entries still to be given. The constructor's handler consumes them in order.
    QStringList m_entries;
};

// Warehouse settings are read through the warehouse connection and customer settings through the
// main customer connection. Paired with settingsTable, this addresses the row that holds the
// area's password.
const db::Connection& settingsConnection(const app::Session& s, Art art) {
    return art == Art::Lager ? s.lager() : s.kundeMain();
}
// The table name comes from the settings code itself, so the test writes where the page reads.
QString settingsTable(Art art) {
    return settings::passwordTable(art == Art::Lager ? settings::PasswordArea::Lager
                                                     : settings::PasswordArea::Kunden);
}

// The search covers all descendant checkboxes. A false result means every box on the page is
// disabled, which is how the tests check that the page is locked.
bool anyBoxEnabled(const ui::ArbeitsplatzrechteSeite& page) {
    for (const QCheckBox* b : page.findChildren<QCheckBox*>())
        if (b->isEnabled())
            return true;
    return false;
}

} // namespace

// One installation is shared by all test functions. Several functions change rights rows and set
// them back to granted values at their end, so later functions start from known rights.
class TestArbeitsplatzrechte : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

    // Stores a password as an earlier version did: as typed (NULL for empty).
    void storeClear(Art art, const QString& password) {
        // A session is opened just for this write. Sessions opened afterwards see the stored
        // value.
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        // The UPDATE has no WHERE, so it writes every row of the settings table. A null QVariant
        // typed as QString is bound so that an empty password is stored as SQL NULL rather than as
        // an empty string.
        test::sql(settingsConnection(*s, art),
                  QStringLiteral("UPDATE %1 SET BEZEICHNUNG_P = :P1").arg(settingsTable(art)),
                  {password.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(password)});
    }

private Q_SLOTS:
    void initTestCase() {
        // A non-demo installation on embedded Firebird.
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
    }
    void cleanupTestCase() { m_inst.reset(); }

    // The panels with their captions, locked at start, ticked as the rights were read at start.
    void panels() {
        // The rights are written first, and the session is then reopened so that the page is built
        // from a session that read these values at its start.
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        // NULL and lowercase 'j' are among the values, and the page reads both as "N" below. For
        // the warehouse panel, only an uppercase J counts as ticked.
        test::sql(s->privat(), "UPDATE ALSYSTEMPRV SET RIGHTS = 'J', WEWA_BUCHEN = 'N', BILD_ZEIGEN = NULL, "
                               "SERCHARGE_ZEIGEN = 'j'");
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R1 = 'N', R_AUFTRAGAENDERN = NULL");
        // Reopening the session makes it read the rights just written.
        s = m_inst->openCustomerSession();
        // Changed after the start: the page shows what was read at start.
        test::sql(s->privat(), "UPDATE ALSYSTEMPRV SET WEWA_BUCHEN = 'J'");

        ui::ArbeitsplatzrechteSeite lager(*s, Art::Lager);
        QCOMPARE(lager.findChild<QGroupBox*>("PanelGeschuetzt")->title(),
                 QStringLiteral("Geschützte Arbeitsplatzeinstellungen"));
        QCOMPARE(lager.findChild<QGroupBox*>("GroupProgrammModule")->title(),
                 QStringLiteral("Programm-Module"));
        QCOMPARE(lager.box("KUNDEN_ZEIGEN")->text(), QStringLiteral("Kundenverwaltung freigeben"));
        QCOMPARE(lager.box("SERCHARGE_ZEIGEN")->text(),
                 QStringLiteral("Seriennummer-/Chargenverwaltung freigeben"));
        // The warehouse panel has ten rights, and RIGHTS, WEWA_BUCHEN, BILD_ZEIGEN and
        // SERCHARGE_ZEIGEN are among them.
        QCOMPARE(lager.values().size(), 10);
        QCOMPARE(lager.values().value("RIGHTS"), QStringLiteral("J"));
        // "N" is still shown although the row now holds 'J', because the page uses the session's
        // values from the start.
        QCOMPARE(lager.values().value("WEWA_BUCHEN"), QStringLiteral("N"));
        QCOMPARE(lager.values().value("BILD_ZEIGEN"), QStringLiteral("N"));
        QCOMPARE(lager.values().value("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
        // Nothing counts as changed until a box is clicked.
        QVERIFY(lager.changedValues().isEmpty());
        // The page starts locked, with every box disabled, until a password unlocks it.
        QVERIFY(!lager.isUnlocked());
        QVERIFY(!anyBoxEnabled(lager));
        QCOMPARE(lager.findChild<QPushButton*>("BtnAendern")->text(), QStringLiteral("Än&dern"));

        ui::ArbeitsplatzrechteSeite kunden(*s, Art::Kunden);
        QCOMPARE(kunden.findChild<QGroupBox*>("PanelGeschuetzt")->title(),
                 QStringLiteral("Geschützte Kundeneinstellungen"));
        QCOMPARE(kunden.box("R_OPLOESCHEN")->text(), QStringLiteral("Offene Posten löschen"));
        const QMap<QString, QString> v = kunden.values();
        // QMap returns its keys sorted, so the list is alphabetical and not in the order of the
        // boxes on screen.
        QCOMPARE(v.keys(), QStringList({"R1", "R_AUFTRAGAENDERN", "R_AUFTRAGOPSEHEN", "R_OPAENDERN",
                                        "R_OPLOESCHEN", "R_OPSEHEN"}));
        // R1 was stored as 'N' and reads as not granted.
        QCOMPARE(v.value("R1"), QStringLiteral("N"));
        QCOMPARE(v.value("R_AUFTRAGAENDERN"), QStringLiteral("J")); // NULL grants it
        // The customer page starts locked as well.
        QVERIFY(!anyBoxEnabled(kunden));

        // Sets every changed right back to 'J' so that later functions find them granted.
        test::sql(s->privat(), "UPDATE ALSYSTEMPRV SET RIGHTS = 'J', WEWA_BUCHEN = 'J', BILD_ZEIGEN = 'J', "
                               "SERCHARGE_ZEIGEN = 'J'");
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R1 = 'J', R_AUFTRAGAENDERN = 'J'");
    }

    // "Än&dern": the password compared by the case rule; a match unlocks, a second press locks
    // without asking.
    void unlocking_data() {
        // The enum is carried as int and cast back with Art(...) when fetched.
        QTest::addColumn<int>("art"); // Art
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entered"); // kCancel: cancel
        QTest::addColumn<bool>("unlocks");
        QTest::addColumn<QString>("message");
        // The two areas refuse a wrong password with different messages, so each refusal row names
        // its own.
        const QString lagerWrong = settings::message(msg::FalschesPasswort);
        const QString kundenWrong = settings::message(msgkey::PasswortUngueltig);
        const int lager = int(Art::Lager), kunden = int(Art::Kunden);
        // These rows pin the case rule down. ASCII letters match regardless of case ("geheim"
        // against "GEHEIM"), while ä and Ä count as different ("Bär" against "BÄR" is refused,
        // "BäR" is accepted).
        QTest::newRow("lower stored, upper typed") << lager << "geheim"
                                                   << "GEHEIM" << true << "";
        QTest::newRow("upper stored, lower typed") << kunden << "GEHEIM"
                                                   << "geheim" << true << "";
        QTest::newRow("umlaut same case") << kunden << "Bär"
                                          << "BäR" << true << "";
        QTest::newRow("umlaut other case, warehouse") << lager << "Bär"
                                                      << "BÄR" << false << lagerWrong;
        QTest::newRow("umlaut other case, customers") << kunden << "Bär"
                                                      << "BÄR" << false << kundenWrong;
        // An empty stored password is matched only by an empty entry; "x" is refused.
        QTest::newRow("empty stored, empty entry") << lager << ""
                                                   << "" << true << "";
        QTest::newRow("empty stored, text typed") << kunden << ""
                                                  << "x" << false << kundenWrong;
        // Cancelling shows no message and leaves the page locked, but the dialog is still counted.
        QTest::newRow("cancel") << lager << "" << kCancel << false << "";
    }
    void unlocking() {
        QFETCH(int, art);
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, unlocks);
        QFETCH(QString, message);
        // The password is stored before the page's session is opened.
        storeClear(Art(art), stored);
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        ui::ArbeitsplatzrechteSeite page(*s, Art(art));
        page.show();
        {
            // The block ends this answerer before the second press, which gets an answerer of its
            // own.
            Answers answers({entered});
            page.findChild<QPushButton*>("BtnAendern")->click();
            // A single press asks exactly once, whether the entry matches or not.
            QCOMPARE(answers.dialogs, 1);
            // A message box appears only when the entry is refused.
            QCOMPARE(answers.boxes.texts, message.isEmpty() ? QStringList() : QStringList{message});
        }
        QCOMPARE(page.isUnlocked(), unlocks);
        QCOMPARE(anyBoxEnabled(page), unlocks);
        if (!unlocks)
            return;
        // On the warehouse page, unlocking enables every box. On the customer page, some boxes can
        // stay disabled through their dependencies, so only the general check applies there.
        if (Art(art) == Art::Lager)
            for (const QCheckBox* b : page.findChildren<QCheckBox*>())
                QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // An empty entry list would cancel any dialog and still count it, so a count of 0 proves
        // that locking asks nothing.
        Answers none(QStringList{});
        page.aendern();
        QCOMPARE(none.dialogs, 0);
        QVERIFY(!page.isUnlocked());
        QVERIFY(!anyBoxEnabled(page));
    }

    // "&Neues Paßwort vergeben": the old password first, then the new one, stored at once as a hash
    // of one column; a counter another workstation moved meanwhile stays.
    void newPassword_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("valid"); // the password that matches afterwards
        const QString old = settings::message(msgkey::PasswortBisherigesEingeben);
        const QString neu = settings::message(msgkey::PasswortNeuesEingeben);
        const QString saved = settings::message(msgkey::PasswortGespeichert);
        const QString cancelled = settings::message(msgkey::VorgangAbgebrochen);
        const int lager = int(Art::Lager), kunden = int(Art::Kunden);
        // "ALT" is accepted for the stored "alt". The new "Neu1" is checked afterwards as "NEU1",
        // because the comparison ignores ASCII case.
        QTest::newRow("warehouse") << lager << "alt" << QStringList{"ALT", "Neu1"}
                                   << QStringList{old, neu, saved} << "NEU1";
        QTest::newRow("customers, empty stored")
            << kunden << "" << QStringList{"", "Kd"} << QStringList{old, neu, saved} << "kd";
        // An empty new password is accepted. Below, it is checked to be stored as NULL.
        QTest::newRow("empty new password")
            << kunden << "alt" << QStringList{"alt", ""} << QStringList{old, neu, saved} << "";
        // Twelve characters are typed, and only the first ten are valid afterwards.
        QTest::newRow("at most ten characters")
            << lager << "" << QStringList{"", "ABCDEFGHIJKL"} << QStringList{old, neu, saved} << "abcdefghij";
        // A wrong old password shows the area's refusal, no prompt for the new password follows,
        // and "alt" remains valid.
        QTest::newRow("wrong old, warehouse")
            << lager << "alt" << QStringList{"neu"}
            << QStringList{old, settings::wrongOldPasswordMessage(settings::PasswordArea::Lager)} << "alt";
        QTest::newRow("wrong old, customers")
            << kunden << "alt" << QStringList{"neu"}
            << QStringList{old, settings::wrongOldPasswordMessage(settings::PasswordArea::Kunden)} << "alt";
        // Cancelling at either prompt shows the cancel information and leaves the stored password
        // as it was.
        QTest::newRow("cancel at the old")
            << lager << "alt" << QStringList{kCancel} << QStringList{old, cancelled} << "alt";
        QTest::newRow("cancel at the new")
            << kunden << "alt" << QStringList{"alt", kCancel} << QStringList{old, neu, cancelled} << "alt";
    }
    void newPassword() {
        QFETCH(int, art);
        QFETCH(QString, stored);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        QFETCH(QString, valid);
        storeClear(Art(art), stored);
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        ui::ArbeitsplatzrechteSeite page(*s, Art(art));
        page.show();
        // Another workstation draws a number while the dialog is open.
        const QString counter =
            Art(art) == Art::Lager ? QStringLiteral("WENUMMER") : QStringLiteral("LETZTE_KDNUMMER");
        const QString table = settingsTable(Art(art));
        // A second session plays the other workstation.
        std::unique_ptr<app::Session> other = m_inst->openCustomerSession();
        const db::Connection& otherConnection = settingsConnection(*other, Art(art));
        // The counter is moved by 7 from its current value. Any other change would do, as long as
        // it differs from what the page read.
        const int moved =
            test::scalar(otherConnection, QStringLiteral("SELECT %1 FROM %2").arg(counter, table)).toInt() +
            7;
        test::sql(otherConnection, QStringLiteral("UPDATE %1 SET %2 = :P1").arg(table, counter), {moved});
        {
            Answers answers(entries);
            page.findChild<QPushButton*>("BtnNeuesPasswort")->click();
            // The prompts for the old and new password come up as message boxes before their
            // dialogs, so they appear in the recorded texts.
            QCOMPARE(answers.boxes.texts, messages);
        }
        // Giving a new password does not unlock the page.
        QVERIFY(!page.isUnlocked());
        const db::Connection& c = settingsConnection(*s, Art(art));
        // checkSettingsPassword applies the same rule as unlocking, so "valid" is written in
        // another case than it was typed.
        QVERIFY(settings::checkSettingsPassword(c, table, valid));
        // The counter still holds the other workstation's value, which shows that saving wrote
        // only the password column and not the row as the page had read it.
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT %1 FROM %2").arg(counter, table)).toInt(), moved);
        // The column is checked only when the save went through: it is NULL exactly when the new
        // password is empty.
        if (messages.last() == settings::message(msgkey::PasswortGespeichert))
            QCOMPARE(test::scalar(c, QStringLiteral("SELECT BEZEICHNUNG_P FROM %1").arg(table)).isNull(),
                     valid.isEmpty());
    }

    // The dependencies of the customer boxes enable and disable, and never change a tick.
    void customerDependencies() {
        // An empty stored password lets the empty entry below unlock the page.
        storeClear(Art::Kunden, QString());
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        // With R_OPAENDERN not granted, the delete box starts disabled.
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R_OPAENDERN = 'N'");
        s = m_inst->openCustomerSession();
        ui::ArbeitsplatzrechteSeite page(*s, Art::Kunden);
        page.show();
        {
            // The single empty entry answers the one password dialog.
            Answers answers({""});
            page.aendern();
        }
        QVERIFY(page.isUnlocked());
        QVERIFY(!page.box("R_OPLOESCHEN")->isEnabled()); // "Offene Posten bearbeiten" not ticked
        for (const char* c : {"R1", "R_AUFTRAGOPSEHEN", "R_AUFTRAGAENDERN", "R_OPSEHEN", "R_OPAENDERN"})
            QVERIFY2(page.box(c)->isEnabled(), c);

        // Ticking R_OPAENDERN enables R_OPLOESCHEN.
        page.box("R_OPAENDERN")->click();
        QVERIFY(page.box("R_OPLOESCHEN")->isEnabled());
        // Unticking R_AUFTRAGOPSEHEN disables the four boxes that depend on it, but their ticks
        // stay as they were.
        page.box("R_AUFTRAGOPSEHEN")->click();
        for (const char* c : {"R_OPSEHEN", "R_AUFTRAGAENDERN", "R_OPAENDERN", "R_OPLOESCHEN"}) {
            QVERIFY2(!page.box(c)->isEnabled(), c);
            QVERIFY2(page.box(c)->isChecked(), c);
        }
        // R1 depends on none of these boxes.
        QVERIFY(page.box("R1")->isEnabled());
        // Only the two clicked boxes count as changed, each with its new value. R_OPLOESCHEN keeps
        // its value "J" although it is disabled.
        QCOMPARE(page.changedValues(),
                 (QMap<QString, QString>{{"R_AUFTRAGOPSEHEN", "N"}, {"R_OPAENDERN", "J"}}));
        QCOMPARE(page.values().value("R_OPLOESCHEN"), QStringLiteral("J"));
        // Ticking R_AUFTRAGOPSEHEN again and then unticking R_OPSEHEN disables the open-items
        // boxes but not R_AUFTRAGAENDERN.
        page.box("R_AUFTRAGOPSEHEN")->click();
        page.box("R_OPSEHEN")->click();
        QVERIFY(!page.box("R_OPAENDERN")->isEnabled());
        QVERIFY(!page.box("R_OPLOESCHEN")->isEnabled());
        QVERIFY(page.box("R_AUFTRAGAENDERN")->isEnabled());
        // Sets R_OPAENDERN back to 'J' for later functions.
        test::sql(s->kundePrivat(), "UPDATE AKSYSTEMPRV SET R_OPAENDERN = 'J'");
    }

    // Every customer right set to one value: what the customer window, its orders tab and the
    // open-items window show. The rights are read when the customer module opens; a right
    // changed afterwards changes nothing until the next start.
    void customerRights_data() {
        QTest::addColumn<QVariant>("value");    // every right column; null: NULL
        QTest::addColumn<bool>("granted");      // R1, R_AUFTRAGOPSEHEN, R_OPSEHEN, R_OPAENDERN, R_OPLOESCHEN
        QTest::addColumn<bool>("changeOrders"); // R_AUFTRAGAENDERN
        // Only an uppercase J grants the five rights. R_AUFTRAGAENDERN is denied only by an
        // uppercase N, so 'n', an empty value and NULL all grant it.
        QTest::newRow("J") << QVariant("J") << true << true;
        QTest::newRow("N") << QVariant("N") << false << false;
        QTest::newRow("n") << QVariant("n") << false << true;
        QTest::newRow("empty") << QVariant("") << false << true;
        QTest::newRow("NULL") << QVariant() << false << true;
    }
    void customerRights() {
        QFETCH(QVariant, value);
        QFETCH(bool, granted);
        QFETCH(bool, changeOrders);
        // The same value is bound to all six columns, and a null QVariant becomes a typed null so
        // that the columns hold SQL NULL.
        auto setAll = [&](const db::Connection& c, const QVariant& v) {
            const QVariant bound = v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v;
            test::sql(c,
                      "UPDATE AKSYSTEMPRV SET R1 = :P1, R_AUFTRAGOPSEHEN = :P2, R_AUFTRAGAENDERN = :P3, "
                      "R_OPSEHEN = :P4, R_OPAENDERN = :P5, R_OPLOESCHEN = :P6",
                      {bound, bound, bound, bound, bound, bound});
        };
        std::unique_ptr<app::Session> s = m_inst->openCustomerSession();
        setAll(s->kundePrivat(), value);
        // Reopening makes the customer module read the rights as just written. The opposite values
        // written next are saved but never read by this session.
        s = m_inst->openCustomerSession();
        // Changed and saved after the start: nothing on screen follows it.
        setAll(s->kundePrivat(), QVariant(granted ? "N" : "J"));

        ui::KundenFormular k(*s);
        k.show();
        // Without the right, the window opens in read mode and cannot be switched to edit mode.
        QCOMPARE(k.isReadMode(), !granted);
        QCOMPARE(k.findChild<QAction*>("SpeedBtnLesenAendern")->isEnabled(), granted);
        // The orders tab is hidden without the right, but its buttons are still checked below.
        QCOMPARE(k.pages()->isTabVisible(k.pages()->indexOf(k.auftraegeSeite())), granted);
        auto* orders = k.auftraegeSeite()->findChild<ui::AuftraegeSeite*>();
        for (const char* b :
             {"BtnAuftragNeu", "BtnAuftragBearbeiten", "BtnAuftragKopieren", "BtnAuftragStornieren"})
            QVERIFY2(orders->findChild<QPushButton*>(b)->isEnabled() == changeOrders, b);
        QCOMPARE(orders->findChild<QPushButton*>("BtnOffenePosten")->isEnabled(), granted);
        // Trying to switch to edit mode shows the refusal and leaves read mode on. QTRY_COMPARE
        // waits for the box while events are processed.
        if (!granted) {
            test::BoxAnswerer boxes;
            k.lesenAendernUmschalten();
            QTRY_COMPARE(boxes.texts, QStringList{settings::message(msgkey::KundeKeinRecht)});
            QVERIFY(k.isReadMode());
        }

        ui::OffenePostenFormular op(*s);
        op.show();
        for (const char* b : {"BtnZahlungseingang", "BtnMahnstufeReduzieren", "BtnLoeschen"})
            QVERIFY2(op.findChild<QPushButton*>(b)->isEnabled() == granted, b);
        // Without the right, the delete button is hidden as well as disabled.
        QCOMPARE(op.findChild<QPushButton*>("BtnLoeschen")->isHidden(), !granted);
        // Sets every customer right back to 'J' for later functions.
        setAll(s->kundePrivat(), QVariant("J"));
    }
};

QTEST_MAIN(TestArbeitsplatzrechte)
#include "tst_arbeitsplatzrechte.moc"
