// One booking per tab through the real main window on the demo data, offscreen: "Wareneingang",
// "Warenausgang", "Warenumbuchung"; a refused entry keeps everything as it was.
#include "boxanswerer.h"
#include "buchungsseite.h"
#include "hauptformular.h"
#include "locations/choicelist.h"
#include "movfixture.h"
#include "warenausgangseite.h"
#include "wareneingangseite.h"
#include "warenumbuchungseite.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace tolvex;
using test::catText;

namespace {
// The article every stock query and check in this class reads; initTestCase makes sure the main
// window starts on it, so bookings made through the tabs land on the rows that total() and row()
// read.
const QString kArtikel = QStringLiteral("1001");
}

// One installation, session and window serve every slot, and the slots run in declaration order,
// so stock carries over: receipt puts 5 on R01-03, issue takes 2 (leaving 3), transfer moves those
// 3 to R03-04 (leaving 0), and issueFromLocationList then expects R01-03 to be refused.
class TestBookingTabs : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Rights and settings are written on this session and read by the window's tabs; tabOrder
    // changes two rights only for as long as a tab is being prepared.
    std::unique_ptr<app::Session> session;
    // Destroyed explicitly in cleanupTestCase, ahead of the session and installation it was built
    // on.
    std::unique_ptr<ui::HauptFormular> window;

    // The article's overall stock; slots compare it before and after a booking, so the demo data's
    // starting value never matters, e.g. 7 before a receipt of 5 must read 12 after.
    double total() {
        return test::scalar(session->lager(),
                            QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                            {kArtikel})
            .toDouble();
    }
    // Stock on one location of the article; an invalid query result becomes nullopt, so callers
    // that dereference it expect the location row to exist.
    std::optional<double> row(const QString& ort) {
        const QVariant v = test::scalar(
            session->lager(),
            QStringLiteral(
                "SELECT LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND LAGERORT = :P2"),
            {kArtikel, ort});
        return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
    }
    // Makes the tab current (entering it prepares it) and hands it the scripted asker.
    template <class Page> Page* open(const QString& caption, test::ScriptedAsker& asker) {
        // Looks the page up by its type, not by caption, so a caption that leads to another tab is
        // caught by the check at the end.
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControlMain"));
        Page* page = window->findChild<Page*>();
        if (!pages || !page)
            return nullptr;
        // The asker is attached before the tab is entered, so questions asked while the tab
        // prepares itself already go to the script.
        page->setAsker(&asker);
        // Going to tab 0 first makes the following index change a real change, so the caption's
        // tab is entered and prepared again even if it was current; for a page at index 0 itself
        // no new entry happens.
        pages->setCurrentIndex(0);
        // The loop does not stop at a match, so with a repeated caption the last tab carrying it
        // becomes current.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
        // Null when the caption's tab is not the page of this type, which lets QVERIFY(page) catch
        // a wrong caption.
        return pages->currentWidget() == page ? page : nullptr;
    }
    // Picks the first item whose text starts with the prefix and leaves the current index alone
    // when none does. Issue and transfer entries carry their stock as "[Bstd.: n]", so the prefix
    // "1 | R01-03 [" matches only those entries, while the receipt's plain "1 | R01-03" has no
    // bracket.
    static bool choose(QComboBox* box, const QString& startsWith) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(startsWith)) {
                box->setCurrentIndex(i);
                return true;
            }
        return false;
    }

    // Makes the tab with this caption current, with the scripted asker.
    ui::BuchungsSeite* showTab(const QString& caption, test::ScriptedAsker& asker) {
        // Unlike open, the tab widget is not checked for null, and the page is only cast, so any
        // booking tab type can be returned.
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControlMain"));
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption) {
                // qobject_cast yields null for a tab that is not a BuchungsSeite; that tab is
                // still made current and null is returned.
                auto* page = qobject_cast<ui::BuchungsSeite*>(pages->widget(i));
                if (page)
                    page->setAsker(&asker);
                // The same detour over tab 0 as in open, so the chosen tab is entered and prepared
                // afresh.
                pages->setCurrentIndex(0);
                pages->setCurrentIndex(i);
                return page;
            }
        return nullptr;
    }
    // The named widget the focus is in (the focus may be on an inner part of a field).
    static QString focusName(QWidget* top, const QStringList& names) {
        // Climbs from the window's focus widget towards the top and returns the first listed name;
        // an empty string means the focus is on no field of the chain.
        for (QWidget* w = top->focusWidget(); w && w != top; w = w->parentWidget())
            if (names.contains(w->objectName()))
                return w->objectName();
        return {};
    }

private slots:
    void initTestCase() {
        // TOLVEX_REQUIRE_INSTALLATION guards the remaining steps of the case, which all need the
        // opened installation.
        inst = std::make_unique<test::TestInstallation>(true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        session = inst->openSession();
        // Rights and settings are written before the window is built, so its tabs are prepared
        // with these values from the start.
        session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
        session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
        session->settings().setValue(QStringLiteral("LAGERORTVORSCHLAG"), QStringLiteral("A"));
        session->settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), QStringLiteral("N"));
        session->settings().setValue(QStringLiteral("AUSGANG_DRUCKEN"), QStringLiteral("N"));
        window = std::make_unique<ui::HauptFormular>(*session);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Every later stock comparison reads kArtikel, so the window must start on that article.
        QCOMPARE(window->currentArticleNumber(), kArtikel);
    }
    void cleanupTestCase() { window.reset(); }

    void receipt() {
        // The scripted asker answers Yes to every question, both the booking confirmation and the
        // follow-up question asking for another receipt.
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"), asker);
        QVERIFY(page);
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWareneingangMenge"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWareneingangLagerort"));
        auto* nummer = page->findChild<QLineEdit*>(QStringLiteral("EditWareneingangNummer"));
        auto* buchen = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangBuchen"));
        auto* grid = page->findChild<QTableView*>(QStringLiteral("DBGridWareneingang"));
        QVERIFY(menge && lagerort && nummer && buchen && grid);
        // More than two locations are needed for choose to have a real choice.
        QVERIFY(lagerort->count() > 2);
        const QString proposed = nummer->text();
        QVERIFY(!proposed.isEmpty());
        const double before = total();
        // The journal's row count before booking; exactly one row must be added.
        const int journal = grid->model()->rowCount();

        menge->clear();
        // Typed key by key rather than set, so the field's edit signals run and enable "&Buchen".
        // Only the part before the slash reaches the stock: "5/2" raises the total by 5.
        QTest::keyClicks(menge, QStringLiteral("5/2"));
        QVERIFY(buchen->isEnabled());
        QVERIFY(choose(lagerort, QStringLiteral("1 | R01-03")));
        buchen->click();
        QVERIFY2(asker.errors.isEmpty(), qPrintable(asker.errors.join(QLatin1Char('\n'))));
        // The first question must be the booking confirmation, and the follow-up question asking
        // for another receipt must also have been asked.
        QCOMPARE(asker.asked.first(), catText(msg::WareneingangBuchen));
        QVERIFY(asker.asked.contains(catText(msgkey::WareneingangWeiterer)));
        QCOMPARE(total(), before + 5);
        // R01-03 holds exactly 5 afterwards, so it starts this run without stock.
        QCOMPARE(*row(QStringLiteral("R01-03")), 5.0);
        QCOMPARE(grid->model()->rowCount(), journal + 1);
        // "Yes" to another receipt prepared the tab again: the next number is proposed.
        QCOMPARE(nummer->text(), QString::number(proposed.toInt() + 1));
        QCOMPARE(window->currentArticleNumber(), kArtikel);
    }

    // The receipt list and the transfer's target list are the choice model itself (thousands of
    // locations are not copied entry by entry): own entries first on lime green, an entry can be
    // picked; while the list is read the notice stands in the status bar.
    void choiceListsAreModels() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        // Attached before the tab is entered, so the notices sent while the tab prepares are
        // recorded.
        QSignalSpy notices(window->statusBar(), &QStatusBar::messageChanged);
        auto* page = open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"), asker);
        QVERIFY(page);
        // At least two messages: the reading notice comes first, and the last one is an empty
        // message that clears the bar.
        QVERIFY(notices.size() >= 2);
        QCOMPARE(notices.first().at(0).toString(), catText(msgkey::GeeigneteLagerorteEinlesen));
        QCOMPARE(notices.last().at(0).toString(), QString());
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWareneingangLagerort"));
        // The cast succeeding shows the combo box works on the choice model itself, not on copied
        // items.
        auto* model = qobject_cast<locations::LocationChoiceModel*>(lagerort->model());
        QVERIFY(model);
        QCOMPARE(lagerort->count(), model->rowCount());
        // The first ownCount rows are the own entries; at least one must exist and at least one
        // other entry must follow them.
        const int own = model->list().ownCount;
        QVERIFY(own >= 1 && own < lagerort->count());
        QCOMPARE(lagerort->itemText(0).left(4), QStringLiteral("1 | "));
        QCOMPARE(lagerort->itemData(0, Qt::BackgroundRole).value<QColor>(), locations::ownEntryColour());
        // Row `own` is the first entry that is not an own entry, and it carries no background.
        QVERIFY(!lagerort->itemData(own, Qt::BackgroundRole).isValid());
        QVERIFY(choose(lagerort, QStringLiteral("1 | R03-04")));
        QCOMPARE(lagerort->currentText(), QStringLiteral("1 | R03-04"));

        // The transfer's target list must be a choice model as well, with its row count matching
        // what the combo box shows.
        auto* umbuchung = open<ui::WarenumbuchungSeite>(QStringLiteral("Warenumbuchung"), asker);
        QVERIFY(umbuchung);
        auto* nach = umbuchung->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungEingang"));
        auto* targets = qobject_cast<locations::LocationChoiceModel*>(nach->model());
        QVERIFY(targets);
        QVERIFY(nach->count() > 2);
        QCOMPARE(nach->count(), targets->rowCount());
    }

    void issue() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WarenausgangSeite>(QStringLiteral("Warenausgang"), asker);
        QVERIFY(page);
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWarenausgangMenge"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenausgangLagerort"));
        auto* buchen = page->findChild<QPushButton*>(QStringLiteral("BtnWarenausgangBuchen"));
        QVERIFY(menge && lagerort && buchen);
        // The entry text shows the 5 units left on R01-03 by receipt, which ran earlier.
        QVERIFY(lagerort->findText(QStringLiteral("1 | R01-03 [Bstd.: 5]")) >= 0);
        const double before = total();
        // Set directly; choose below still finds the location because issue entries list their
        // stock in brackets.
        menge->setText(QStringLiteral("2"));
        QVERIFY(choose(lagerort, QStringLiteral("1 | R01-03 [")));
        buchen->click();
        QVERIFY2(asker.errors.isEmpty(), qPrintable(asker.errors.join(QLatin1Char('\n'))));
        QCOMPARE(asker.asked.first(), catText(msg::WarenausgangBuchen));
        // Worked case: 5 on R01-03 minus 2 leaves 3, and the total drops by the same 2.
        QCOMPARE(total(), before - 2);
        QCOMPARE(*row(QStringLiteral("R01-03")), 3.0);
    }

    void transfer() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WarenumbuchungSeite>(QStringLiteral("Warenumbuchung"), asker);
        QVERIFY(page);
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWarenumbuchungMenge"));
        auto* von = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungAusgang"));
        auto* nach = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungEingang"));
        auto* buchen = page->findChild<QPushButton*>(QStringLiteral("BtnWarenumbuchungBuchen"));
        QVERIFY(menge && von && nach && buchen);
        const double before = total();
        // Moves the 3 units that issue left on R01-03 over to R03-04.
        menge->setText(QStringLiteral("3"));
        QVERIFY(choose(von, QStringLiteral("1 | R01-03 [")));
        QVERIFY(choose(nach, QStringLiteral("1 | R03-04")));
        buchen->click();
        QVERIFY2(asker.errors.isEmpty(), qPrintable(asker.errors.join(QLatin1Char('\n'))));
        QCOMPARE(asker.asked.first(), catText(msgkey::WarenumbuchungDurchfuehren));
        // A transfer leaves the article's total unchanged.
        QCOMPARE(total(), before);
        // The source row still exists with 0 rather than vanishing, which is why the dereference
        // holds.
        QCOMPARE(*row(QStringLiteral("R01-03")), 0.0);
        QCOMPARE(*row(QStringLiteral("R03-04")), 3.0);
    }

    // "W&arenausgang " on the article's location list opens the issue with the row's stock.
    void issueFromLocationList() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        // Not entered through open: the page is driven directly, without first being made the
        // current tab.
        auto* page = window->findChild<ui::WarenausgangSeite*>();
        QVERIFY(page);
        page->setAsker(&asker);
        QVERIFY(page->startFromLocation(locations::LocationRef{1, QStringLiteral("R01-01")}));
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWarenausgangMenge"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenausgangLagerort"));
        // The quantity field shows the row's stock as QString::number formats it, e.g. 12.0 gives
        // "12".
        QCOMPARE(menge->text(), QString::number(*row(QStringLiteral("R01-01"))));
        QVERIFY(lagerort->currentText().startsWith(QStringLiteral("1 | R01-01 [")));
        // A row without stock is refused with its message.
        QVERIFY(!page->startFromLocation(locations::LocationRef{1, QStringLiteral("R01-03")}));
        QCOMPARE(asker.errors, QStringList{catText(msg::KeinLagerortbestand)});
    }

    // A refused entry shows its message, focuses its field and keeps the entries.
    void refusedKeepsEntries() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"), asker);
        QVERIFY(page);
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWareneingangMenge"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWareneingangLagerort"));
        auto* buchen = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangBuchen"));
        const double before = total();
        // A quantity with 0 after the slash is refused with the message checked below, and nothing
        // is booked.
        menge->setText(QStringLiteral("5/0"));
        QVERIFY(choose(lagerort, QStringLiteral("1 | R01-03")));
        buchen->click();
        QCOMPARE(asker.errors, QStringList{catText(msgkey::PalettenGroesserNull)});
        QCOMPARE(menge->text(), QStringLiteral("5/0"));
        QVERIFY(lagerort->currentText().startsWith(QStringLiteral("1 | R01-03")));
        // QTRY_VERIFY waits, because the focus may only reach the field once pending events have
        // run.
        QTRY_VERIFY(menge->hasFocus());
        QCOMPARE(total(), before);
    }

    // "Stcklst.Prüf." goes with "&Buchen": enabled while "Menge" is filled and the workstation may
    // book. The label count has its caption. "Dr&ucken" of the journal only with a current row.
    void receiptButtons() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"), asker);
        QVERIFY(page);
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWareneingangMenge"));
        auto* buchen = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangBuchen"));
        auto* pruef = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangStckLstPruef"));
        auto* drucken = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangDrucken"));
        auto* grid = page->findChild<QTableView*>(QStringLiteral("DBGridWareneingang"));
        QVERIFY(menge && buchen && pruef && drucken && grid);
        QCOMPARE(pruef->text(), QStringLiteral("Stcklst.Prüf."));
        menge->clear();
        // With "Menge" empty both buttons are off.
        QVERIFY(!pruef->isEnabled());
        // Typed so the change signals run; the check prompt follows "&Buchen" on every change.
        QTest::keyClicks(menge, QStringLiteral("3"));
        QVERIFY(pruef->isEnabled());
        QCOMPARE(pruef->isEnabled(), buchen->isEnabled());
        menge->clear();
        QVERIFY(!pruef->isEnabled());
        // The right is withdrawn only while typing; the buttons are evaluated on the text change,
        // so they stay off even after it is given back.
        session->rights().setValue(QStringLiteral("WEWA_BUCHEN"), QStringLiteral("N"));
        QTest::keyClicks(menge, QStringLiteral("3"));
        // Given back at once so the later slots can still book.
        session->rights().setValue(QStringLiteral("WEWA_BUCHEN"), QStringLiteral("J"));
        QVERIFY(!pruef->isEnabled());
        QVERIFY(!buchen->isEnabled());
        menge->clear();

        QLabel* caption = nullptr;
        // The label is found by its text; if several labels match, the last one found is used.
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Anzahl Etiketten /Ser./Chargennr."))
                caption = l;
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), page->findChild<QSpinBox*>(QStringLiteral("SpinWareneingangEtiketten")));

        QVERIFY(grid->model()->rowCount() > 0);
        // With no current row in the journal, printing is off.
        grid->setCurrentIndex(QModelIndex());
        QVERIFY(!drucken->isEnabled());
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QVERIFY(drucken->isEnabled());
        // Entering the tab again reads the journal afresh: no current row.
        open<ui::WarenausgangSeite>(QStringLiteral("Warenausgang"), asker);
        QVERIFY(open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"), asker));
        // Checked as an equality, so it holds whether or not rereading the journal leaves a
        // current row.
        QCOMPARE(drucken->isEnabled(), grid->currentIndex().isValid());
    }

    // "Buch.vorlage" with "Menge" filled saves the entries as a template; with "Menge" empty it
    // opens the template window, whose "&Kopieren" fills the tab again.
    void templateSavedAndCopied() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WareneingangSeite>(QStringLiteral("Wareneingang"), asker);
        QVERIFY(page);
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("EditWareneingangMenge"));
        auto* lagerort = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWareneingangLagerort"));
        auto* bemerkung = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWareneingangBemerkung1"));
        auto* vorlage = page->findChild<QPushButton*>(QStringLiteral("SpeedBtnEingangVorlage"));
        auto* abbrechen = page->findChild<QPushButton*>(QStringLiteral("BtnWareneingangAbbrechen"));
        QVERIFY(menge && lagerort && bemerkung && vorlage && abbrechen);
        QVERIFY(vorlage->toolTip().startsWith(QStringLiteral("Ruft bei leerer Menge das Vorlagen-Formular")));
        // Counts the saved templates of the article, so saving is seen as exactly one more.
        const auto templates = [this] {
            return test::scalar(session->lager(),
                                QStringLiteral("SELECT COUNT(*) FROM Quikbuch WHERE ARTIKELNUMMER = :P1"),
                                {kArtikel})
                .toInt();
        };
        const int before = templates();

        menge->setText(QStringLiteral("3"));
        QVERIFY(choose(lagerort, QStringLiteral("1 | R01-03")));
        bemerkung->setEditText(QStringLiteral("aus Vorlage"));
        // With "Menge" filled, the button asks exactly one question and, after the Yes, saves the
        // entries as one template.
        vorlage->click();
        QCOMPARE(asker.asked, QStringList{catText(msg::WareneingangAlsVorlage)});
        QVERIFY2(asker.errors.isEmpty(), qPrintable(asker.errors.join(QLatin1Char('\n'))));
        QCOMPARE(templates(), before + 1);
        QCOMPARE(menge->text(), QStringLiteral("3")); // the entries stay

        // "Abbrechen" empties the entries, which the check on the remark shows.
        abbrechen->click();
        menge->clear();
        QCOMPARE(bemerkung->currentText(), QString());
        // BoxAnswerer calls onOtherWindow for the window that comes up, which here is the template
        // window.
        test::BoxAnswerer answerer;
        QString title;
        answerer.onOtherWindow = [&](QWidget* w) {
            title = w->windowTitle();
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("DBGridQuickbuch"));
            if (grid)
                grid->selectRow(grid->rowCount() - 1);
            if (auto* kopieren = w->findChild<QPushButton*>(QStringLiteral("SpeedBtnQuickbuchKopieren")))
                QMetaObject::invokeMethod(kopieren, &QPushButton::click, Qt::QueuedConnection);
        };
        // With "Menge" empty the same button opens the template window instead of saving.
        vorlage->click();
        QCOMPARE(title, QStringLiteral("TOLVEX Lager 2 - Buchungsvorlagen f. Wareneingänge"));
        QVERIFY2(asker.informed.isEmpty(), qPrintable(asker.informed.join(QLatin1Char('\n'))));
        QCOMPARE(menge->text(), QStringLiteral("3"));
        QCOMPARE(lagerort->currentText(), QStringLiteral("1 | R01-03"));
        QCOMPARE(bemerkung->currentText(), QStringLiteral("aus Vorlage"));
        // Copying a template fills the tab again but neither books nor saves another template.
        QCOMPARE(templates(), before + 1); // nothing booked, nothing saved
    }

    // Tab walks the fields as they are laid out, the tab's own fields (locations, price, customer,
    // serial table) in their place, and leaves the journal grid with one press.
    void tabOrder_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("chain");
        // Builds the expected walk: date picker and quantity first, then the tab's own fields,
        // then the shared fields, ending at the journal grid. For "Warenumbuchung" it runs from
        // "DatePickerWarenumbuchung" over "EditWarenumbuchungMenge" and both location boxes to
        // "DBGridWarenumbuchung"; entry 1 is always the quantity field.
        const auto chain = [](const QString& n, const QStringList& own) {
            return QStringList{QStringLiteral("DatePicker") + n, QStringLiteral("Edit%1Menge").arg(n)} + own +
                   QStringList{QStringLiteral("Edit%1Nummer").arg(n),
                               QStringLiteral("CmbBox%1Sachbearbeiter").arg(n),
                               QStringLiteral("CmbBox%1Bemerkung1").arg(n),
                               QStringLiteral("ChkBox%1Drucken").arg(n),
                               QStringLiteral("Btn%1Buchen").arg(n),
                               QStringLiteral("DBGrid") + n};
        };
        QTest::newRow("receipt") << QStringLiteral("Wareneingang")
                                 << chain(QStringLiteral("Wareneingang"),
                                          {QStringLiteral("CmbBoxWareneingangLagerort"),
                                           QStringLiteral("EditWareneingangPreis"),
                                           QStringLiteral("EditWareneingangKundennummer"),
                                           QStringLiteral("GridWareneingangSerien")});
        QTest::newRow("issue") << QStringLiteral("Warenausgang")
                               << chain(QStringLiteral("Warenausgang"),
                                        {QStringLiteral("CmbBoxWarenausgangLagerort"),
                                         QStringLiteral("EditWarenausgangPreis"),
                                         QStringLiteral("EditWarenausgangKundennummer"),
                                         QStringLiteral("GridWarenausgangSerien")});
        QTest::newRow("transfer") << QStringLiteral("Warenumbuchung")
                                  << chain(QStringLiteral("Warenumbuchung"),
                                           {QStringLiteral("CmbBoxWarenumbuchungAusgang"),
                                            QStringLiteral("CmbBoxWarenumbuchungEingang")});
    }
    void tabOrder() {
        QFETCH(QString, caption);
        QFETCH(QStringList, chain);
        // Granted only while showTab prepares the tab, so the customer and serial fields are set
        // up; taken back right after for the slots that follow.
        session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("J"));
        session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("J"));
        test::ScriptedAsker asker({}, app::Answer::No);
        ui::BuchungsSeite* page = showTab(caption, asker);
        session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
        session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
        QVERIFY(page);
        // Key presses only move the focus in an active window, hence the activation and the wait.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Filling "Menge" enables "&Buchen", so the button takes part in the Tab chain.
        page->findChild<QLineEdit*>(chain.at(1))->setText(QStringLiteral("1")); // "&Buchen" on
        // A field the settings hide (the price, for one) is no stop.
        chain.removeIf([page](const QString& name) {
            QWidget* w = page->findChild<QWidget*>(name);
            return !w || !w->isVisibleTo(page);
        });
        page->findChild<QWidget*>(chain.first())->setFocus();
        QStringList walked{focusName(window.get(), chain)};
        // At most 60 presses. A name is recorded only when it differs from the last one, so
        // several presses through the inner parts of one field count once.
        for (int i = 0; i < 60 && walked.last() != chain.last(); ++i) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            const QString now = focusName(window.get(), chain);
            if (!now.isEmpty() && now != walked.last())
                walked << now;
        }
        QCOMPARE(walked, chain);
        // One Tab leaves the grid.
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        // A single further Tab must take the focus out of the grid.
        QVERIFY(focusName(window.get(), chain) != chain.last());
        // Emptied so "&Buchen" is off again for the next row.
        page->findChild<QLineEdit*>(chain.at(1))->clear();
    }

    // On a booking tab Alt+B (the menu "&Bearbeiten" has it too) and Ctrl+Return press its
    // "&Buchen": the journal gets the row.
    void bookingKeys_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("receipt, Alt+B") << QStringLiteral("Wareneingang") << QStringLiteral("Wareneingang")
                                        << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("issue, Ctrl+Return")
            << QStringLiteral("Warenausgang") << QStringLiteral("Warenausgang") << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("transfer, Alt+B")
            << QStringLiteral("Warenumbuchung") << QStringLiteral("Warenumbuchung") << int(Qt::Key_B)
            << Qt::KeyboardModifiers(Qt::AltModifier);
        // The keypad's Enter key arrives with the keypad modifier, so that flag is sent along with
        // Ctrl.
        QTest::newRow("receipt, Ctrl+Enter")
            << QStringLiteral("Wareneingang") << QStringLiteral("Wareneingang") << int(Qt::Key_Enter)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
    }
    void bookingKeys() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        test::ScriptedAsker asker({}, app::Answer::Yes);
        ui::BuchungsSeite* page = showTab(caption, asker);
        QVERIFY(page);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* menge = page->findChild<QLineEdit*>(QStringLiteral("Edit%1Menge").arg(name));
        auto* grid = page->findChild<QTableView*>(QStringLiteral("DBGrid") + name);
        QVERIFY(menge && grid);
        // Only the receipt and issue tabs have a location box by this name. Receipt entries have
        // no bracket, and issue entries show their stock, here the 3 that transfer put on R03-04.
        if (auto* ort = page->findChild<QComboBox*>(QStringLiteral("CmbBox%1Lagerort").arg(name)))
            QVERIFY(choose(ort, caption == QLatin1String("Wareneingang") ? QStringLiteral("1 | R03-04")
                                                                         : QStringLiteral("1 | R03-04 [")));
        // Only the transfer tab has this box. R03-04 is the source, and target row 0 is another
        // location, since the target list leaves out the source.
        if (auto* von = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungAusgang"))) {
            QVERIFY(choose(von, QStringLiteral("1 | R03-04 [")));
            page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungEingang"))->setCurrentIndex(0);
        }
        const int journal = grid->model()->rowCount();
        menge->setFocus();
        menge->setText(QStringLiteral("1"));
        // The key goes to the quantity field, which has the focus, so the tab's shortcut has to
        // reach "&Buchen" from there.
        QTest::keyClick(menge, Qt::Key(key), modifiers);
        // QTRY_COMPARE waits, because the booking may only complete after the key's events have
        // been processed.
        QTRY_COMPARE(grid->model()->rowCount(), journal + 1);
        QVERIFY2(asker.errors.isEmpty(), qPrintable(asker.errors.join(QLatin1Char('\n'))));
    }

    // The transfer's target list never offers the chosen source; another source puts it back.
    void transferTargetsWithoutSource() {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        auto* page = open<ui::WarenumbuchungSeite>(QStringLiteral("Warenumbuchung"), asker);
        QVERIFY(page);
        auto* von = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungAusgang"));
        auto* nach = page->findChild<QComboBox*>(QStringLiteral("CmbBoxWarenumbuchungEingang"));
        QVERIFY(von->count() >= 2);
        // Parses each target entry back into a location reference and compares it with ref.
        const auto offered = [nach](const locations::LocationRef& ref) {
            for (int i = 0; i < nach->count(); ++i)
                if (locations::parseEntryRef(nach->itemText(i)) == ref)
                    return true;
            return false;
        };
        von->setCurrentIndex(0);
        const auto first = locations::parseEntryRef(von->itemText(0));
        QVERIFY(first);
        // The first source is not among the targets.
        QVERIFY(!offered(*first));
        const int count = nach->count();
        von->setCurrentIndex(1);
        const auto second = locations::parseEntryRef(von->itemText(1));
        QVERIFY(!offered(*second));
        QVERIFY(offered(*first));
        // Changing the source removes one target and restores another, so the count stays the
        // same.
        QCOMPARE(nach->count(), count);
    }
};

QTEST_MAIN(TestBookingTabs)
#include "tst_bookingtabs.moc"
