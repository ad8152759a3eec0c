// The movement list window and its entry dialog through the real main window on the demo data,
// offscreen: an issue-list line entered in the dialog shows in the list; a booked scanner line
// cannot be edited in the grid while an open one is written at once; the article choice finds an
// article by any part of its entry.
#include "hauptformular.h"
#include "movements/listbooking.h"
#include "movements/listgridmodel.h"
#include "movfixture.h"
#include "scannerimportformular.h"
#include "warenbewegungeneditformular.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace tolvex;
using movements::ListColumn;
using movements::ListMode;

namespace {
const QString kArtikel = QStringLiteral("1001");

// Runs `work` on the entry dialog once it is open (modal), then closes it with OK.
void onDialog(const std::function<void(ui::WarenbewegungenEditFormular*)>& work) {
    // The dialog is modal, so the call that opens it runs its own event loop and does not return
    // until the dialog closes. This zero-delay timer queues the work so that it runs inside that
    // loop, once the dialog is the active modal widget. Call onDialog before the action that opens
    // the dialog.
    QTimer::singleShot(0, [work] {
        auto* d = qobject_cast<ui::WarenbewegungenEditFormular*>(QApplication::activeModalWidget());
        // If no entry dialog is modal when the timer fires, nothing is filled in and the checks in
        // work never run.
        if (!d)
            return;
        work(d);
        // A failed QCOMPARE inside work only returns from work. The dialog is still accepted here,
        // and QTest still records the failure.
        d->accept();
        if (d->isVisible())
            d->reject(); // a refused entry: the test sees no line
    });
}
} // namespace

// All slots share one installation, one session and one main window, and they run in declaration
// order. The issue test changes stock, and the later tests find the list window through the same
// main window.
class TestListWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // The members are destroyed in reverse order of declaration, so the window goes before the
    // session and the session before the installation it came from.
    std::unique_ptr<app::Session> session;
    std::unique_ptr<ui::HauptFormular> window;

private slots:
    void initTestCase() {
        // Builds the demo installation on embedded Firebird. The SQL and the expected texts below
        // rely on its articles 1001 to 1003.
        inst = std::make_unique<test::TestInstallation>(true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        session = inst->openSession();
        // Both rights are set before the main window is created.
        session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
        session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
        window = std::make_unique<ui::HauptFormular>(*session);
        window->show();
        // Waits for the window to be exposed, so that the actions triggered later act on a shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Destroys the window explicitly, before the session it was built on.
    void cleanupTestCase() { window.reset(); }

    void issueLineThroughDialog() {
        // Empties the stored issue list so that the row count and the counter below start from
        // nothing.
        movements::clearList(session->privat(), ListMode::Issue);
        // Has no scripted answers and answers No by default. It collects information and error
        // texts, which must stay empty for a successful entry.
        test::ScriptedAsker asker({}, app::Answer::No);
        ui::ScannerImportFormular* list = window->openMovementList(ListMode::Issue);
        QVERIFY(list);
        list->setAsker(&asker);
        QCOMPARE(list->windowTitle(), QStringLiteral("TOLVEX Lager 2 - Warenausgänge/Listenerfassung"));
        // In issue mode the import button is hidden; the scanner test expects it to be visible in
        // scanner mode.
        QVERIFY(list->importButton()->isHidden());
        // Filled from the dialog's number field, then compared with the EAU number of the stored
        // line.
        QString proposal;
        onDialog([&](ui::WarenbewegungenEditFormular* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("TOLVEX Lager 2 - Warenausgang/Artikel wählen"));
            proposal = d->numberField()->text();
            auto* model = qobject_cast<movements::ArticleChoiceModel*>(d->articleBox()->model());
            // rowOf gives the row of the article in the choice model, so the selection does not
            // depend on the sort order of the entries.
            d->articleBox()->setCurrentIndex(model->rowOf(kArtikel));
            QVERIFY(d->locationBox()->count() > 0);
            d->locationBox()->setCurrentIndex(0);
            d->quantityField()->setText(QStringLiteral("2"));
        });
        // Opens the dialog, which the queued work fills in and accepts. trigger returns only after
        // the dialog has closed.
        list->insertAction()->trigger();
        QVERIFY2(asker.informed.isEmpty() && asker.errors.isEmpty(),
                 qPrintable((asker.informed + asker.errors).join(QLatin1Char('\n'))));
        // One accepted entry gives exactly one line in the list.
        QCOMPARE(list->model()->rowCount(), 1);
        const movements::ListLine line = list->model()->lines().at(0);
        QCOMPARE(line.artikelnummer, kArtikel);
        QCOMPARE(line.vorgang, QStringLiteral("A"));
        QCOMPARE(line.menge.toDouble(), 2.0);
        // The expected price of 7.90 and the description come from the demo data of article 1001.
        QCOMPARE(line.preis.toDouble(), 7.90);
        QCOMPARE(line.bezeichnungen[0], QStringLiteral("Sechskantschraube M8x40"));
        QCOMPARE(line.eauNummer, proposal);
        // This is the first line of the emptied list, so its counter is 1.
        QCOMPARE(line.zaehler, 1);
        const QModelIndex shown = list->model()->index(0, int(ListColumn::Artikelnummer));
        // Reads through the grid's own model, which checks that the grid shows the value stored in
        // the list model.
        QCOMPARE(list->grid()->model()->data(shown).toString(), kArtikel);
        QVERIFY(!list->grid()->isColumnHidden(int(ListColumn::Menge)));
        // In issue mode the quantity column is shown and the second location column is hidden.
        QVERIFY(list->grid()->isColumnHidden(int(ListColumn::Lagerort2)));

        // "&Buchen" books it (the stock of the article goes down by 2); the booked line then refuses
        // the dialog with its information.
        const double before =
            test::scalar(session->lager(), QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten "
                                                          "WHERE ARTIKELNUMMER = '1001'"))
                .toDouble();
        // Answers Yes to the one booking question.
        test::ScriptedAsker booking({app::Answer::Yes});
        list->setAsker(&booking);
        list->bookList();
        // Exactly one question is asked, and it is the booking confirmation text from the
        // catalogue.
        QCOMPARE(booking.asked, QStringList{test::catText(msg::WarenbewegungenBuchen)});
        QCOMPARE(booking.informed, QStringList{movements::bookedMessage(1)});
        QVERIFY(list->model()->lines().at(0).isBooked());
        // The stock of 1001 drops by the quantity 2 entered in the dialog.
        QCOMPARE(
            test::scalar(session->lager(),
                         QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = '1001'"))
                .toDouble(),
            before - 2);
        // No dialog work is queued here, so the edit action must refuse the booked line with the
        // information text before any dialog opens.
        list->setAsker(&asker);
        list->grid()->setCurrentIndex(list->model()->index(0, 0));
        list->editAction()->trigger();
        QCOMPARE(asker.informed, QStringList{test::catText(msg::ListeBewegungSchonGebucht)});
        list->close();
    }

    void bookedScannerLineIsReadOnly() {
        const db::Connection& privat = session->privat();
        movements::clearList(privat, ListMode::Scanner);
        // Writes two open receipt lines straight into the scanner list. The counters 1 and 2 are
        // taken from the last digit of each article number.
        for (const QString& nr : {QStringLiteral("1001"), QStringLiteral("1002")}) {
            movements::ListLine l;
            l.vorgang = QStringLiteral("E");
            l.artikelnummer = nr;
            l.menge = 1.0;
            l.zaehler = nr.right(1).toInt();
            movements::appendLine(privat, ListMode::Scanner, l);
        }
        const QList<movements::ListLine> stored = movements::readList(privat, ListMode::Scanner);
        // Books only the first stored line, so the list has exactly one booked line and one open
        // line.
        movements::markBooked(privat, ListMode::Scanner, stored.at(0).id);

        ui::ScannerImportFormular* list = window->openMovementList(ListMode::Scanner);
        QVERIFY(list->importButton()->isVisible());
        ui::ListGrid* grid = list->grid();
        movements::ListGridModel* model = list->model();
        // The grid's row order need not match the stored order, so the booked row is looked up in
        // the model. The other row, 1 - booked, is the open one.
        const int booked = model->lines().at(0).isBooked() ? 0 : 1;
        const QModelIndex bookedMenge = model->index(booked, int(ListColumn::Menge));
        const QModelIndex openMenge = model->index(1 - booked, int(ListColumn::Menge));
        QCOMPARE(model->data(bookedMenge, Qt::BackgroundRole).value<QColor>(), movements::bookedLineColour());

        // Reached by the navigator or by a click: the booked line opens no editor.
        grid->setCurrentIndex(bookedMenge);
        // edit is asked for directly, as the navigator or a click would ask. No editor opens, and
        // setData is refused too, so the model blocks the change either way.
        grid->edit(bookedMenge);
        QVERIFY(!grid->isEditing());
        QVERIFY(!model->setData(bookedMenge, QStringLiteral("9")));
        // The open line has no background colour until it becomes the current line, and then it
        // takes the current-line colour.
        QCOMPARE(model->data(openMenge, Qt::BackgroundRole).value<QColor>(), QColor());
        grid->setCurrentIndex(openMenge);
        QCOMPARE(model->data(openMenge, Qt::BackgroundRole).value<QColor>(), movements::currentLineColour());
        grid->edit(openMenge);
        QVERIFY(grid->isEditing());
        // The editor opened by the grid is found as a line edit child of the viewport.
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // The decimal comma is read as 7.5.
        editor->setText(QStringLiteral("7,5"));
        // Commits the edit. The list is read back from the database right away, which shows that
        // the open line was written at once.
        grid->finishEdit(true);
        const QList<movements::ListLine> after = movements::readList(privat, ListMode::Scanner);
        for (const movements::ListLine& l : after)
            QCOMPARE(l.menge.toDouble(), l.isBooked() ? 1.0 : 7.5);
        list->close();
    }

    void articleChoiceCompletes() {
        // Built on the stack and never shown, so no timer is needed. The completer and the boxes
        // are driven directly.
        ui::WarenbewegungenEditFormular d(*session, window->currentArticle(),
                                          ui::WarenbewegungenEditFormular::Mode::ReceiptLine, window.get());
        // The sort box offers five sort orders.
        QCOMPARE(d.sortBox()->count(), 5);
        QCompleter* completer = d.articleBox()->completer();
        QVERIFY(completer);
        // Any part of the entry, in any case: "m10x60" is inside the description of 1002.
        completer->setCompletionPrefix(QStringLiteral("m10x60"));
        QCOMPARE(completer->completionCount(), 1);
        const QModelIndex hit = completer->completionModel()->index(0, 0);
        // Emitting activated stands for the user picking the single hit.
        Q_EMIT completer->activated(hit);
        QCOMPARE(d.articleBox()->currentData(movements::ArticleChoiceModel::NumberRole).toString(),
                 QStringLiteral("1002"));
        // The picked article reaches the entry input as well as the box.
        QCOMPARE(d.entryInput().artikelnummer, QStringLiteral("1002"));
        QVERIFY(d.locationBox()->count() > 0);
        // Another sort gives entries of another form; the chosen article stays chosen.
        d.sortBox()->setCurrentIndex(1);
        QVERIFY(
            d.articleBox()->currentText().startsWith(QStringLiteral("Schrauben / Sechskantschraube M10x60")));
        QCOMPARE(d.entryInput().artikelnummer, QStringLiteral("1002"));
    }

    // The two entry points of the bills of materials.
    void componentAndFinishedPart() {
        onDialog([](ui::WarenbewegungenEditFormular* d) {
            QCOMPARE(d->windowTitle(),
                     QStringLiteral("TOLVEX Lager 2 - Stücklistenkomponente/Artikel wählen"));
            auto* model = qobject_cast<movements::ArticleChoiceModel*>(d->articleBox()->model());
            // -1 means that the finished part 1001 is missing from the component choice.
            QCOMPARE(model->rowOf(kArtikel), -1); // the finished part itself is not offered
            d->articleBox()->setCurrentIndex(model->rowOf(QStringLiteral("1002")));
            QVERIFY(d->locationBox()->count() > 0);
            // The location entry "1 | R01-03" gives store 1 and location R01-03, as the checks
            // below show.
            d->locationBox()->setCurrentIndex(d->locationBox()->findText(QStringLiteral("1 | R01-03")));
            d->quantityField()->setText(QStringLiteral("3,5"));
        });
        // The static entry point opens the component dialog, and the queued work answers it.
        // QVERIFY(c) requires a component to come back.
        const std::optional<ui::ComponentEntry> c = ui::WarenbewegungenEditFormular::editComponent(
            *session, window->currentArticle(), kArtikel, {}, window.get());
        QVERIFY(c);
        QCOMPARE(c->artikelnummer, QStringLiteral("1002"));
        QCOMPARE(c->lager, 1);
        QCOMPARE(c->lagerort, QStringLiteral("R01-03"));
        QCOMPARE(c->menge, 3.5);

        // The finished-part chooser is answered through its search and take buttons, so this uses
        // its own timer rather than onDialog.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<ui::WarenbewegungenEditFormular*>(QApplication::activeModalWidget());
            if (!d)
                return;
            QCOMPARE(d->pages()->count(), 1);
            d->searchTermField()->setText(QStringLiteral("Senkkopf"));
            d->searchButton()->click();
            // Searching for "Senkkopf" and taking the hit makes chooseFinishedPart return 1003.
            d->takeButton()->click();
        });
        QCOMPARE(ui::WarenbewegungenEditFormular::chooseFinishedPart(*session, window->currentArticle(),
                                                                     window.get()),
                 std::optional<QString>(QStringLiteral("1003")));
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets and windows of these tests need.
QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
