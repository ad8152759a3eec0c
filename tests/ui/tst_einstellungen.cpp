// The settings dialogs on real windows, offscreen: saving, the lookup tables, the layout reset,
// the info-line colours, the customer groups, and one screenshot per tab.
#include "boxanswerer.h"
#include "db/query.h"
#include "einstellungenformular.h"
#include "hauptformular.h"
#include "kundeneinstellungenformular.h"
#include "kundenformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tolvex;

namespace {

// Expected message texts are looked up by key in the built-in catalogue, so the checks compare
// against what the catalogue holds rather than against literal strings.
QString text(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

// Shows each tab of a settings dialog, checks that it fits a 1366x768 screen without sideways
// scrolling and saves it as <prefix>-<n>.png.
void screenshotTabs(QDialog& dialog, QTabWidget* tabs, const QString& prefix) {
    // The dialog must be shown and exposed before its size and the tab bar's hint are read. The
    // height limit is 728, which is 40 below the 768 of the screen named above.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.width() <= 1366 && dialog.height() <= 728, qPrintable(prefix));
    // The tab bar's preferred width must not exceed the tab widget's width, so every tab title
    // fits without the bar having to scroll.
    QVERIFY2(tabs->tabBar()->sizeHint().width() <= tabs->width(),
             qPrintable(prefix + QStringLiteral(" tab bar")));
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    // Its result is not checked here; a failure only shows when the save below fails.
    QDir().mkpath(QStringLiteral(TOLVEX_SCREENSHOT_DIR));
    for (int i = 0; i < tabs->count(); ++i) {
        // The short wait gives the page that has just become current a chance to lay itself out
        // before its sizes are read and the picture is taken.
        tabs->setCurrentIndex(i);
        QTest::qWait(20);
        // Every tab page must be a QScrollArea. QVERIFY returns from this void helper on failure,
        // so the test that called it stops at that point.
        auto* area = qobject_cast<QScrollArea*>(tabs->widget(i));
        QVERIFY(area);
        // If the content's minimum width exceeded the visible viewport, the scroll area would
        // scroll sideways. For example, a content minimum of 900 against a viewport of 880 fails,
        // and the message names the tab.
        QVERIFY2(area->widget()->minimumSizeHint().width() <= area->viewport()->width(),
                 qPrintable(prefix + QStringLiteral(" tab ") + tabs->tabText(i)));
        // Files are numbered from 1: tab index 0 with the prefix "einstellungen" is saved as
        // einstellungen-1.png. The whole dialog is grabbed, tab bar included.
        const QString file = QStringLiteral(TOLVEX_SCREENSHOT_DIR "/%1-%2.png").arg(prefix).arg(i + 1);
        QVERIFY(dialog.grab().save(file));
    }
}

} // namespace

// Each slot builds its own Main, so each one works on a TestInstallation object and windows of its
// own.
class TestEinstellungen : public QObject {
    Q_OBJECT

    struct Main {
        // Declared first, so it is built before the session it opens and destroyed after the
        // window and session that use it (members are destroyed in reverse order).
        test::TestInstallation inst{/*demo=*/true, db::Backend::FirebirdEmbedded};
        std::unique_ptr<app::Session> session;
        std::unique_ptr<ui::HauptFormular> window;
        ui::EinstellungenFormular* dialog = nullptr;
        Main() {
            // With an invalid installation, session, window and dialog all stay null. Every slot
            // therefore checks with TOLVEX_REQUIRE_INSTALLATION before touching them.
            if (!inst.isValid())
                return;
            session = inst.openSession();
            window = std::make_unique<ui::HauptFormular>(*session);
            window->show();
            // The settings dialog is not created here; it is found among the main window's
            // children and stays null if the window has none, which screenshots checks.
            dialog = window->findChild<ui::EinstellungenFormular*>();
        }
    };

private Q_SLOTS:
    void screenshots() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        QVERIFY(m.dialog);
        QCOMPARE(m.dialog->windowTitle(), QStringLiteral("TOLVEX Lager 2 - Einstellungen"));
        // The main settings dialog is expected to have exactly nine tabs, giving
        // einstellungen-1.png to einstellungen-9.png.
        QCOMPARE(m.dialog->tabs()->count(), 9);
        screenshotTabs(*m.dialog, m.dialog->tabs(), QStringLiteral("einstellungen"));
        m.dialog->reject();

        // The customer settings dialog comes from a separate customer session on the same
        // installation. It is found as a child of KundenFormular, the same way the main dialog is
        // found.
        std::unique_ptr<app::Session> s = m.inst.openCustomerSession();
        ui::KundenFormular customers(*s);
        auto* k = customers.findChild<ui::KundenEinstellungenFormular*>();
        QVERIFY(k);
        // The tab shown first must be "Allgemeine Vorgaben", so kunden-einstellungen-1.png shows
        // it.
        QCOMPARE(k->tabs()->tabText(k->tabs()->currentIndex()), QStringLiteral("Allgemeine Vorgaben"));
        screenshotTabs(*k, k->tabs(), QStringLiteral("kunden-einstellungen"));
        k->reject();
    }

    // "Speichern" writes the field and informs; an edit left unsaved is gone at the next showing.
    void saveAndDiscard() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        // BoxAnswerer records the text of each message box in order. value(0) yields an empty
        // string when no box appeared, so the comparison fails rather than reading past the list.
        test::BoxAnswerer boxes;
        m.dialog->show();
        auto* field = m.dialog->findChild<QLineEdit*>(QStringLiteral("Edit_BEZEICHNUNG_FREIFELD2"));
        QVERIFY(field);
        field->setText(QStringLiteral("Farbe"));
        // save() must return true. The stored value is then read straight from ALSYSTEM through
        // the session's lager connection, not from the field.
        QVERIFY(m.dialog->save());
        QCOMPARE(boxes.texts.value(0), text(msgkey::EinstellungenGespeichert));
        QCOMPARE(
            test::scalar(m.session->lager(), QStringLiteral("SELECT BEZEICHNUNG_FREIFELD2 FROM ALSYSTEM"))
                .toString(),
            QStringLiteral("Farbe"));

        // The same QLineEdit pointer is used after reject and show, so the dialog is expected to
        // reuse its widgets and reload the stored "Farbe" into them.
        field->setText(QStringLiteral("verworfen"));
        m.dialog->reject();
        m.dialog->show();
        QCOMPARE(field->text(), QStringLiteral("Farbe"));
        m.dialog->reject();
    }

    // "Dr&ucken": the clerks shown go to the preview of Sachbearbeiter.lst without a message.
    void printClerks() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        test::BoxAnswerer boxes;
        QStringList windows;
        // Every window other than the settings dialog that BoxAnswerer reports, here the print
        // preview, is recorded by its title and closed, so printClerks can return.
        boxes.onOtherWindow = [&windows, &m](QWidget* w) {
            if (w == m.dialog)
                return;
            windows << w->windowTitle();
            w->close();
        };
        m.dialog->show();
        // A clerk name is entered first so that there is something to print.
        m.dialog->findChild<QLineEdit*>(QStringLiteral("Edit_SACHBEARBEITER2"))
            ->setText(QStringLiteral("Anna"));
        m.dialog->printClerks();
        // Success means no message box at all and exactly one other window.
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(windows.size(), 1);
        m.dialog->reject();
    }

    // A table that cannot be opened: the error, "&Löschen" off; another choice opens again.
    void lookupTableCannotBeOpened() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        test::BoxAnswerer boxes;
        m.dialog->show();
        ui::NachschlageBox* lookup = m.dialog->lookup();
        // Before anything is dropped, the table shown first must allow deletion.
        QVERIFY(lookup->deleteButton()->isEnabled());
        // The table behind the "Warenumbuch. / Bemerkung3" choice is dropped, so opening that
        // choice must fail.
        test::sql(m.session->lager(), QStringLiteral("DROP TABLE WU_BEMERKUNGEN"));
        lookup->choice()->setCurrentText(QStringLiteral("Warenumbuch. / Bemerkung3"));
        lookup->openChosen();
        QCOMPARE(boxes.texts.size(), 1);
        // Only the start of the message is compared with the catalogue text; anything appended
        // after it is not checked.
        QVERIFY(boxes.texts.first().startsWith(text(msgkey::TabelleNichtGeoeffnet)));
        QVERIFY(!lookup->deleteButton()->isEnabled());
        lookup->choice()->setCurrentText(QStringLiteral("Mengeneinheit"));
        // Opening a table that exists must enable "&Löschen" again, so the failed open leaves no
        // lasting disabled state.
        lookup->openChosen();
        QVERIFY(lookup->deleteButton()->isEnabled());
        m.dialog->reject();
    }

    // A location type an article requires stays, with the information; an unused one goes.
    void deleteLocationType() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        test::sql(m.session->lager(),
                  QStringLiteral("INSERT INTO LAGERORTTYP (LAGERORTTYP) VALUES ('Kühl')"));
        test::sql(m.session->lager(),
                  QStringLiteral("INSERT INTO LAGERORTTYP (LAGERORTTYP) VALUES ('Zoll')"));
        // The required value 'KÜHLzelle' differs from 'Kühl' in case and has more letters after
        // it, yet the test expects Kühl to count as in use.
        test::sql(m.session->lager(), QStringLiteral("UPDATE Stammdaten SET ERFORD_LAGERORTTYP = 'KÜHLzelle' "
                                                     "WHERE ARTIKELNUMMER = '1002'"));
        // The answers are taken in order: Yes to the delete question for Kühl, Ok to the "still
        // assigned" information, then Yes to the delete question for Zoll. That makes three boxes,
        // checked further down.
        test::BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes});
        m.dialog->show();
        ui::NachschlageBox* lookup = m.dialog->lookup();
        lookup->choice()->setCurrentText(QStringLiteral("Lagerorttypen"));
        lookup->openChosen();
        // Returns the first row whose first column equals the entry, or -1. It re-reads the model
        // on each call, so it sees the rows as they are after a delete.
        auto rowOf = [&](const QString& entry) {
            for (int r = 0; r < lookup->grid()->model()->rowCount(); ++r)
                if (lookup->grid()->model()->index(r, 0).data().toString() == entry)
                    return r;
            return -1;
        };
        const QString cool = QStringLiteral("Kühl");
        lookup->grid()->selectRow(rowOf(cool));
        lookup->deleteCurrent();
        QCOMPARE(boxes.texts.value(0), text(msgkey::NachschlagebegriffLoeschen));
        QCOMPARE(boxes.texts.value(1), settings::message(msg::BegriffNochZugeordnet));
        QVERIFY(rowOf(cool) >= 0);
        lookup->grid()->selectRow(rowOf(QStringLiteral("Zoll")));
        lookup->deleteCurrent();
        QCOMPARE(boxes.texts.size(), 3);
        QCOMPARE(rowOf(QStringLiteral("Zoll")), -1);
        m.dialog->reject();
    }

    // After the reset a right click on the article grid asks nothing.
    void layoutResetSilencesRightClick() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        // Yes answers the question. Ok, the second argument, answers every box after that.
        test::BoxAnswerer boxes({QMessageBox::Yes}, QMessageBox::Ok);
        m.dialog->show();
        m.dialog->resetLayouts();
        // Exactly two boxes must appear, in order: the question, then the confirmation.
        QCOMPARE(boxes.texts, QStringList({settings::message(msg::AnsichtenZuruecksetzen),
                                           settings::message(msg::AnsichtenZurueckgesetzt)}));
        QVERIFY(m.session->layoutsReset());
        m.dialog->reject();
        // A right click at (5,5) is sent straight to the article grid's viewport. The wait gives a
        // box time to appear; the count must stay at 2.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(m.window->articleGrid()->viewport(), &click);
        QTest::qWait(100);
        QCOMPARE(boxes.texts.size(), 2);
    }

    // A colour chosen and the dialog closed without "Speichern": the main window takes it for
    // this run, the workstation's row keeps the stored one.
    void colourWithoutSaving() {
        Main m;
        TOLVEX_REQUIRE_INSTALLATION(m.inst);
        // The workstation's stored font colour is read before the change so it can be compared
        // afterwards.
        const QVariant stored =
            test::scalar(m.session->privat(), QStringLiteral("SELECT FARBE_INFOZEILE_FONT FROM ALSYSTEMPRV"));
        m.dialog->show();
        // Both colours are chosen and the dialog is then closed with reject, without save.
        m.dialog->takeTextColour(QColor(200, 10, 20));
        m.dialog->takeBackgroundColour(QColor(Qt::yellow));
        m.dialog->reject();
        QCOMPARE(m.window->infoLineTextColour(), QColor(200, 10, 20));
        QCOMPARE(m.window->infoLineBackgroundColour(), QColor(Qt::yellow));
        // Only the font colour column is read back from ALSYSTEMPRV.
        QCOMPARE(
            test::scalar(m.session->privat(), QStringLiteral("SELECT FARBE_INFOZEILE_FONT FROM ALSYSTEMPRV")),
            stored);
    }

    // "Kundengruppe": an empty group is not offered for deletion, a named one is deleted.
    void customerGroups() {
        // A non-demo installation, as the first argument shows, set up with its own customer
        // session.
        test::TestInstallation inst(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openCustomerSession();
        // Two groups are added: one with an empty name and one named 'Handel'.
        test::sql(s->kundeMain(), QStringLiteral("INSERT INTO N_GRUPPEN (GRUPPE) VALUES ('')"));
        test::sql(s->kundeMain(), QStringLiteral("INSERT INTO N_GRUPPEN (GRUPPE) VALUES ('Handel')"));
        ui::KundenFormular customers(*s);
        auto* k = customers.findChild<ui::KundenEinstellungenFormular*>();
        QVERIFY(k);
        // Only one Yes is queued, for the single question that is expected: the one for 'Handel'.
        test::BoxAnswerer boxes({QMessageBox::Yes});
        k->show();
        ui::NachschlageBox* lookup = k->lookup();
        QCOMPARE(lookup->choice()->currentText(), QStringLiteral("Kundengruppe"));
        QCOMPARE(lookup->grid()->model()->rowCount(), 2);
        lookup->grid()->selectRow(0); // '' sorts first
        // Deleting the empty group must ask nothing and must keep both rows.
        lookup->deleteCurrent();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(lookup->grid()->model()->rowCount(), 2);
        lookup->grid()->selectRow(1);
        lookup->deleteCurrent();
        QCOMPARE(boxes.texts.value(0), text(msgkey::NachschlagebegriffLoeschen));
        // Only 'Handel' is removed; the empty group remains, so the count is 1.
        QCOMPARE(test::scalar(s->kundeMain(), QStringLiteral("SELECT COUNT(*) FROM N_GRUPPEN")).toInt(), 1);
        k->reject();
    }
};

QTEST_MAIN(TestEinstellungen)
#include "tst_einstellungen.moc"
