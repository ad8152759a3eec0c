// The main window as a whole, offscreen: the workstation rights applied at start, the info line,
// every menu entry and toolbar button, the clipboard entries, the manual, the size on a small
// screen.
#include "app/session.h"
#include "articles/articlelist.h"
#include "artikelinfozeile.h"
#include "artikellagerortewidget.h"
#include "artikelseite.h"
#include "boxanswerer.h"
#include "hauptformular.h"
#include "hilfeformulare.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

using namespace tolvex;

namespace {

// The rights columns. sessionWith sets each one to "J", and warehouseRights withholds them one at
// a time.
const QStringList kRights = {QStringLiteral("RIGHTS"),        QStringLiteral("WEWA_BUCHEN"),
                             QStringLiteral("EK_ZEIGEN"),     QStringLiteral("STATISTIK_ZEIGEN"),
                             QStringLiteral("BILD_ZEIGEN"),   QStringLiteral("DOKUMENT_ZEIGEN"),
                             QStringLiteral("MEMO_ZEIGEN"),   QStringLiteral("BESTELLWESEN_ZEIGEN"),
                             QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("SERCHARGE_ZEIGEN")};

// Returns the visibility of the first tab with that title. It also returns false when no tab has
// the title, so a missing tab and a hidden tab read the same.
bool tabShown(QTabWidget* tabs, const QString& title) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title)
            return tabs->isTabVisible(i);
    return false;
}

// The column is looked up by name in the article list's record. The result is false when the name
// is absent (index -1) as well as when the column is hidden.
bool columnShown(ui::HauptFormular& w, const QString& column) {
    const int c = w.articleList()->record().indexOf(column);
    return c >= 0 && !w.articleGrid()->isColumnHidden(c);
}

// Finds a child by object name and returns null if there is none. Callers that dereference the
// result expect the child to exist.
template <typename T> T* child(QObject& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// What the window shows of each right: true where it behaves as granted.
QMap<QString, bool> observedRights(ui::HauptFormular& w) {
    QMap<QString, bool> seen;
    ui::ArtikelSeite* page = w.artikelSeite();
    // RIGHTS counts as granted only when the page is editable and all three buttons, the two
    // supplier buttons and the lock button, are enabled.
    const bool pool = child<QPushButton>(w, "BtnAktLieferant")->isEnabled() &&
                      child<QPushButton>(w, "BtnZugLieferNeu")->isEnabled();
    const bool lock = child<QPushButton>(w, "BtnLagerortSperren")->isEnabled();
    seen[QStringLiteral("RIGHTS")] = !page->isReadOnly() && pool && lock;
    // A quantity of 1 is entered first, so that with the right granted the booking button is
    // expected to be enabled.
    child<QLineEdit>(w, "EditWareneingangMenge")->setText(QStringLiteral("1"));
    seen[QStringLiteral("WEWA_BUCHEN")] = child<QPushButton>(w, "BtnWareneingangBuchen")->isEnabled();
    // A price counts as shown only when the page field is not hidden and both list columns are
    // visible. For EK this means the field EK_EURO and the columns EK_EURO and EK_2W.
    const auto priceShown = [&](const char* a, const char* b) {
        return !page->field(QLatin1String(a))->isHidden() && columnShown(w, QLatin1String(a)) &&
               columnShown(w, QLatin1String(b));
    };
    seen[QStringLiteral("EK_ZEIGEN")] = priceShown("EK_EURO", "EK_2W");
    seen[QStringLiteral("STATISTIK_ZEIGEN")] = priceShown("VK_EURO", "VK_2W");
    seen[QStringLiteral("BILD_ZEIGEN")] = tabShown(w.stammdatenTabs(), QStringLiteral("Bilder"));
    seen[QStringLiteral("DOKUMENT_ZEIGEN")] = tabShown(w.stammdatenTabs(), QStringLiteral("Dokumente"));
    seen[QStringLiteral("MEMO_ZEIGEN")] = tabShown(w.stammdatenTabs(), QStringLiteral("Memo"));
    seen[QStringLiteral("BESTELLWESEN_ZEIGEN")] = child<QAction>(w, "SpeedBtnBestellwesen") != nullptr;
    // Searches every top-level menu for an entry titled "Bestellüberwachung" that has a submenu of
    // its own. Entries without a submenu never count.
    bool watch = false;
    for (QAction* a : w.menuBar()->actions())
        for (QAction* e : a->menu() ? a->menu()->actions() : QList<QAction*>())
            watch = watch || (e->menu() && e->text() == QStringLiteral("Bestellüberwachung"));
    // BESTELLWESEN_ZEIGEN holds only when both the toolbar action and that submenu exist.
    seen[QStringLiteral("BESTELLWESEN_ZEIGEN")] = seen[QStringLiteral("BESTELLWESEN_ZEIGEN")] && watch;
    const bool customerFields = !child<QLineEdit>(w, "EditWareneingangKundennummer")->isHidden() &&
                                !child<QLineEdit>(w, "EditWarenausgangKundennummer")->isHidden();
    const bool ak = !child<QPushButton>(w, "EditWareneingangKundennummerAK")->isHidden() &&
                    !child<QPushButton>(w, "EditWarenausgangKundennummerAK")->isHidden();
    const bool entries = child<QAction>(w, "SpeedBtnKunden") && child<QAction>(w, "ActionStammdatenKunden");
    seen[QStringLiteral("KUNDEN_ZEIGEN")] = customerFields && ak && entries;
    // True when any one of the three customer parts exists. The no-customer checks need this to be
    // false, while KUNDEN_ZEIGEN itself needs all three.
    seen[QStringLiteral("any customer piece")] = customerFields || ak || entries;
    seen[QStringLiteral("SERCHARGE_ZEIGEN")] = child<QAction>(w, "ActionSerienChargen") != nullptr;
    return seen;
}

} // namespace

class TestHauptfenster : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

    // A session whose rights are all "J" but `column`, which holds `value` (null: no value).
    std::unique_ptr<app::Session> sessionWith(const QString& column, const QVariant& value) {
        // The customer session is opened unless the column under test is KUNDEN_ZEIGEN and its
        // value is anything but "J".
        const bool customers = column != QLatin1String("KUNDEN_ZEIGEN") || value == QLatin1String("J");
        // The customer module exists only with its right (the start opens it then).
        std::unique_ptr<app::Session> s = customers ? m_inst->openCustomerSession() : m_inst->openSession();
        // All rights and the immediate-change setting are set to "J" first; only then is the
        // column under test overwritten, so every other right stays granted. An empty column
        // leaves all rights granted.
        for (const QString& r : kRights)
            s->rights().setValue(r, QStringLiteral("J"));
        s->settings().setValue(QStringLiteral("DATEN_SOFORT_AENDERN_MOEGLICH"), QStringLiteral("J"));
        if (!column.isEmpty())
            s->rights().setValue(column, value);
        return s;
    }

private Q_SLOTS:
    void initTestCase() {
        // One installation is shared by every slot that uses sessionWith. noCustomerModule builds
        // its own.
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
    }
    // The installation is released at the end of the test run, after the last slot.
    void cleanupTestCase() { m_inst.reset(); }

    // Each right withheld by every value but "J" (lower case, "N", empty, no value), the others
    // untouched by it.
    void warehouseRights_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("all J") << QString() << QVariant();
        for (const QString& r : kRights) {
            // Row names join the column name and the value, for example "EK_ZEIGEN n".
            const QByteArray c = r.toLatin1();
            QTest::newRow(c + " j") << r << QVariant(QStringLiteral("j"));
            QTest::newRow(c + " N") << r << QVariant(QStringLiteral("N"));
            QTest::newRow(c + " n") << r << QVariant(QStringLiteral("n"));
            // An empty string and a null QVariant are separate rows; both must withhold the right.
            QTest::newRow(c + " empty") << r << QVariant(QString());
            QTest::newRow(c + " null") << r << QVariant();
        }
    }
    void warehouseRights() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        std::unique_ptr<app::Session> s = sessionWith(column, value);
        ui::HauptFormular w(*s);
        const QMap<QString, bool> seen = observedRights(w);
        // Each right must be granted exactly when it is not the column under test. In row
        // "MEMO_ZEIGEN N", MEMO_ZEIGEN is false and the other nine rights are true.
        for (const QString& r : kRights)
            QVERIFY2(seen.value(r) == (r != column), qPrintable(r));
        // Customer parts vanish only in the KUNDEN_ZEIGEN rows. In "all J" the column is empty, so
        // they are expected to be present.
        QCOMPARE(seen.value(QStringLiteral("any customer piece")), column != QLatin1String("KUNDEN_ZEIGEN"));
    }

    // Without KUNDEN_ZEIGEN the start opens no customer connection, and the window shows no part
    // of the customer module.
    void noCustomerModule() {
        test::TestInstallation inst(false, db::Backend::FirebirdEmbedded, /*productionNames=*/true);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        // The right is switched off in the private database before the start reads it.
        test::sql(inst.openSession()->privat(), QStringLiteral("UPDATE ALSYSTEMPRV SET KUNDEN_ZEIGEN = 'N'"));
        // Tollgini.txt is written, in Latin-1 with CRLF line ends, into the same folder that the
        // start options below name as the program folder.
        QFile f(inst.folder() + QStringLiteral("/Tollgini.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inst.tollginiLines().join(QStringLiteral("\r\n")).toLatin1());
        f.close();
        app::StartOptions o;
        o.folders.program = inst.folder();
        // A unique prefix marks the connections opened by this start, so the check below looks
        // only at them and not at other connections in the process.
        o.connectionPrefix = test::uniqueName(QStringLiteral("start")) + QLatin1Char('_');
        std::unique_ptr<app::Session> s = app::Session::start(o);
        ui::HauptFormular w(*s);
        QVERIFY(!s->hasCustomerModule());
        for (const QString& name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.startsWith(o.connectionPrefix + QStringLiteral("ZConKunde")), qPrintable(name));
        QVERIFY(!observedRights(w).value(QStringLiteral("any customer piece")));
    }

    // Read mode at start: RIGHTS decides over "Stammdaten ändern sofort möglich"; without RIGHTS the
    // switch to change mode is refused.
    void readModeAtStart_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QVariant>("sofort");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("canChange");
        // Without the right the page is read-only even with "sofort" set to J, and switching is
        // refused.
        QTest::newRow("no right, at once J") << "N" << QVariant(QStringLiteral("J")) << true << false;
        // With the right, an empty or null "sofort" starts in change mode.
        QTest::newRow("right, at once empty") << "J" << QVariant(QString()) << false << true;
        QTest::newRow("right, at once null") << "J" << QVariant() << false << true;
        // With the right and "sofort" set to N, the page starts read-only but may switch.
        QTest::newRow("right, at once N") << "J" << QVariant(QStringLiteral("N")) << true << true;
    }
    void readModeAtStart() {
        QFETCH(QString, rights);
        QFETCH(QVariant, sofort);
        QFETCH(bool, readOnly);
        QFETCH(bool, canChange);
        std::unique_ptr<app::Session> s = sessionWith(QStringLiteral("RIGHTS"), rights);
        s->settings().setValue(QStringLiteral("DATEN_SOFORT_AENDERN_MOEGLICH"), sofort);
        ui::HauptFormular w(*s);
        ui::ArtikelSeite* page = w.artikelSeite();
        QCOMPARE(page->isReadOnly(), readOnly);
        QCOMPARE(page->modePanel()->text(), readOnly ? QStringLiteral("Lesen") : QStringLiteral("Ändern"));
        // Only the rows that start read-only try the switch.
        if (!readOnly)
            return;
        // No answers are queued; the default Ok answers the refusal message.
        test::BoxAnswerer boxes({}, QMessageBox::Ok);
        page->readModeAction()->trigger();
        // When allowed, the action leaves read mode with no message. Otherwise the page stays
        // read-only and exactly one message appears.
        QCOMPARE(page->isReadOnly(), !canChange);
        QCOMPARE(boxes.texts,
                 canChange
                     ? QStringList()
                     : QStringList{QStringLiteral("Sie haben nicht das Recht, die Stammdaten zu ändern")});
    }

    // The info line shows the current article in the stored colours, follows the article list and
    // is repainted by setInfoLineColours; without stored colours it is white on dark blue.
    void infoLine() {
        std::unique_ptr<app::Session> s = sessionWith({}, {});
        // Read as 0x00BBGGRR, 0x0000FF gives QColor(255,0,0) and 0xFFFF00 gives (0,255,255), as
        // checked below.
        s->rights().setValue(QStringLiteral("FARBE_INFOZEILE_FONT"), 0x0000FF);        // red (0x00BBGGRR)
        s->rights().setValue(QStringLiteral("FARBE_INFOZEILE_HINTERGRUND"), 0xFFFF00); // cyan
        test::sql(s->lager(),
                  QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = -2 WHERE ARTIKELNUMMER = '1002'"));
        ui::HauptFormular w(*s);
        ui::ArtikelInfoZeile* line = w.infoLine();
        QCOMPARE(line->toolTip(), QStringLiteral("Artikel-Infozeile"));
        QCOMPARE(w.infoLineTextColour(), QColor(255, 0, 0));
        QCOMPARE(w.infoLineBackgroundColour(), QColor(0, 255, 255));
        QCOMPARE(line->palette().color(QPalette::Window), QColor(0, 255, 255));
        // At start the current article is 1001.
        QCOMPARE(line->value(QStringLiteral("ARTIKELNUMMER"))->text(), QStringLiteral("1001"));
        QCOMPARE(line->value(QStringLiteral("ARTIKELBEZEICHNUNG1"))->text(),
                 w.artikelSeite()->record().text(QStringLiteral("ARTIKELBEZEICHNUNG1")));
        QCOMPARE(line->value(QStringLiteral("ARTIKELNUMMER"))->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));

        // Selecting 1002 in the grid moves the line to that article.
        w.articleGrid()->selectRow(w.articleList()->rowOf(QStringLiteral("1002")));
        QCOMPARE(line->value(QStringLiteral("ARTIKELNUMMER"))->text(), QStringLiteral("1002"));
        QVERIFY(line->value(QStringLiteral("LAGERBESTAND"))->text().startsWith(QStringLiteral("-2")));
        QCOMPARE(line->value(QStringLiteral("LAGERBESTAND"))->palette().color(QPalette::Window),
                 QColor(255, 0, 0));

        // a committed change of the article shows at once
        test::sql(s->lager(), QStringLiteral("UPDATE Stammdaten SET ARTIKELBEZEICHNUNG2 = 'Neu' WHERE "
                                             "ARTIKELNUMMER = '1002'"));
        // The UPDATE is announced as a ChangeSet naming article 1002. The line is checked right
        // after announce(), with no wait.
        app::ChangeSet change;
        change.articles << QStringLiteral("1002");
        s->changes().announce(change);
        QCOMPARE(line->value(QStringLiteral("ARTIKELBEZEICHNUNG2"))->text(), QStringLiteral("Neu"));

        // The new colours must reach both the line's background and each value label, GRUPPE here.
        w.setInfoLineColours(Qt::black, Qt::yellow);
        QCOMPARE(line->palette().color(QPalette::Window), QColor(Qt::yellow));
        QCOMPARE(line->value(QStringLiteral("GRUPPE"))->palette().color(QPalette::WindowText),
                 QColor(Qt::black));

        // A second session with both colour entries null falls back to the defaults.
        std::unique_ptr<app::Session> plain = sessionWith({}, {});
        plain->rights().setValue(QStringLiteral("FARBE_INFOZEILE_FONT"), QVariant());
        plain->rights().setValue(QStringLiteral("FARBE_INFOZEILE_HINTERGRUND"), QVariant());
        ui::HauptFormular w2(*plain);
        QCOMPARE(w2.infoLineTextColour(), QColor(Qt::white));
        QCOMPARE(w2.infoLineBackgroundColour(), QColor(0, 0, 128));
    }

    // "Ausschneiden"/"Kopieren" only for an edit field or memo with selected text, "Einfügen" only
    // there with text on the clipboard; never in a grid, even on a cell with text.
    void clipboardEntries_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("cutCopy");
        QTest::addColumn<bool>("paste");
        // The grid row has a text cell and clipboard text, but still offers nothing.
        QTest::newRow("grid") << "grid" << false << "Text" << false << false;
        // A selection with an empty clipboard allows cut and copy but not paste.
        QTest::newRow("field selected") << "field" << true << "" << true << false;
        // No selection with clipboard text allows paste only.
        QTest::newRow("field not selected") << "field" << false << "Text" << false << true;
        QTest::newRow("memo selected") << "memo" << true << "Text" << true << true;
    }
    void clipboardEntries() {
        QFETCH(QString, focus);
        QFETCH(bool, select);
        QFETCH(QString, clipboard);
        QFETCH(bool, cutCopy);
        QFETCH(bool, paste);
        std::unique_ptr<app::Session> s = sessionWith({}, {});
        ui::HauptFormular w(*s);
        w.show();
        // The window must be active for focus to reach the target; QTRY_COMPARE waits until it
        // does.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QApplication::clipboard()->setText(clipboard);
        QWidget* target = nullptr;
        if (focus == QLatin1String("grid")) {
            w.stammdatenTabs()->setCurrentIndex(1);
            target = w.articleGrid();
            // The current cell must hold text, so "never in a grid" is not explained by an empty
            // cell.
            QVERIFY(!w.articleGrid()->currentIndex().data().toString().isEmpty());
        } else if (focus == QLatin1String("field")) {
            auto* e =
                qobject_cast<QLineEdit*>(w.artikelSeite()->field(QStringLiteral("ARTIKELBEZEICHNUNG1")));
            select ? e->selectAll() : e->deselect();
            target = e;
        } else {
            w.stammdatenTabs()->setCurrentWidget(w.artikelSeite()->memoPage());
            // The memo may be a plain-text or a rich-text editor; both cases are handled.
            QWidget* memo = w.artikelSeite()->memoPage()->findChild<QPlainTextEdit*>();
            if (!memo)
                memo = w.artikelSeite()->memoPage()->findChild<QTextEdit*>();
            QVERIFY(memo);
            if (auto* p = qobject_cast<QPlainTextEdit*>(memo)) {
                p->setPlainText(QStringLiteral("Memo"));
                p->selectAll();
            } else {
                qobject_cast<QTextEdit*>(memo)->setPlainText(QStringLiteral("Memo"));
                qobject_cast<QTextEdit*>(memo)->selectAll();
            }
            target = memo;
        }
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QMenu* bearbeiten = nullptr;
        for (QAction* a : w.menuBar()->actions())
            if (a->menu() && a->text() == QLatin1String("&Bearbeiten"))
                bearbeiten = a->menu();
        QVERIFY(bearbeiten);
        // Emitting aboutToShow without opening the menu makes the Bearbeiten entries update their
        // enabled state, as they would on opening.
        emit bearbeiten->aboutToShow();
        QCOMPARE(child<QAction>(w, "ActionAusschneiden")->isEnabled(), cutCopy);
        QCOMPARE(child<QAction>(w, "ActionKopieren")->isEnabled(), cutCopy);
        QCOMPARE(child<QAction>(w, "ActionEinfuegen")->isEnabled(), paste);
        if (cutCopy) {
            // Copy must leave non-empty text on the clipboard.
            child<QAction>(w, "ActionKopieren")->trigger();
            QVERIFY(!QApplication::clipboard()->text().isEmpty());
        }
    }

    // "Handbuch": without the file message 38; a file the desktop cannot open message 37;
    // otherwise the file goes to the desktop.
    void manual_data() {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("message");
        // Without the file, the opener is never called and DokumentNichtLadbar appears.
        QTest::newRow("no file") << false << true << int(msg::DokumentNichtLadbar);
        // With the file present but the opener returning false, DokumentLadenFehler appears.
        QTest::newRow("not opened") << true << false << int(msg::DokumentLadenFehler);
        QTest::newRow("opened") << true << true << 0;
    }
    void manual() {
        QFETCH(bool, file);
        QFETCH(bool, opens);
        QFETCH(int, message);
        // The temporary folder and its file are removed when dir goes out of scope.
        QTemporaryDir dir;
        if (file) {
            QFile f(dir.filePath(QString::fromLatin1(ui::ManualFile)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The content is only a PDF header line; the callback below never reads it.
            f.write("%PDF-1.4\n");
        }
        QStringList handed;
        test::BoxAnswerer boxes;
        // The callback stands in for the desktop: it records the path and returns `opens`.
        ui::openManual(nullptr, dir.path(), [&](const QString& path) {
            handed << path;
            return opens;
        });
        // The expected box is the catalogue text for the message passed through displayText. A
        // message of 0 means no box is expected.
        QCOMPARE(boxes.texts,
                 message
                     ? QStringList{settings::displayText(settings::MessageCatalogue::builtIn().text(message))}
                     : QStringList());
        // The opener is called exactly once when the file exists.
        QCOMPARE(handed.size(), file ? 1 : 0);
    }

    // Every entry of the menus and every toolbar button does something: a window or message
    // appears (and is closed), or the window changes visibly. "Programm beenden" answered with
    // "Nein" leaves the program running.
    void menuWalk() {
        std::unique_ptr<app::Session> s = sessionWith({}, {});
        ui::HauptFormular w(*s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QAction*> actions;
        // Collects the leaf actions of every submenu, recursively, and skips separators.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->isSeparator())
                    actions << a;
            }
        };
        // Menu-bar actions without a menu are taken as they are. void(...) gives both branches of
        // the conditional the type void.
        for (QAction* a : w.menuBar()->actions())
            a->menu() ? walk(a->menu()) : void(actions << a);
        // The toolbar is found by object name. An action placed in both a menu and the toolbar is
        // listed, and triggered, once for each place.
        for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("ToolBarMain"))->actions())
            if (!a->isSeparator())
                actions << a;
        // Entries disabled at start by their own rule.
        const QStringList disabledAtStart = {
            QStringLiteral("ActionFilterAusschalten"), QStringLiteral("ActionAusschneiden"),
            QStringLiteral("ActionKopieren"), QStringLiteral("ActionEinfuegen")};
        QStringList menuTexts;
        for (QAction* a : actions)
            menuTexts << a->text();
        // Texts are compared exactly, including the ampersand of "&Report" and the dots of
        // "Suchen...". A missing text fails with its name.
        for (const char* expected : {"Kunden",
                                     "Lieferanten",
                                     "Lagerorte",
                                     "Beenden",
                                     "Ausschneiden",
                                     "Kopieren",
                                     "Einfügen",
                                     "Suchen...",
                                     "Filter ausschalten",
                                     "Artikelsortierung...",
                                     "Serien-/Chargennr. Verwaltung",
                                     "Stücklistenverwaltung",
                                     "Datenexport",
                                     "Datenimport/Warenbewegungen/Scanner",
                                     "Inventur",
                                     "Alle Bestellungen",
                                     "Fällige Bestellungen",
                                     "Heute Liefertermin",
                                     "&Report",
                                     "ErsteSchritte",
                                     "Handbuch",
                                     "Kalender",
                                     "Warenbewg.",
                                     "Bestellwesen",
                                     "Wa./Liste",
                                     "We./Liste",
                                     "Programm beenden"})
            QVERIFY2(menuTexts.contains(QString::fromUtf8(expected)), expected);

        QStringList dead;
        for (QAction* a : actions) {
            const QString name = a->text() + QLatin1Char('/') + a->objectName();
            // A disabled action passes only when it is listed above; otherwise it is reported as
            // dead.
            if (!a->isEnabled()) {
                if (!disabledAtStart.contains(a->objectName()))
                    dead << name + QStringLiteral(" (disabled)");
                continue;
            }
            // Each action starts from the article page, so that a switch of tab can be detected.
            w.stammdatenTabs()->setCurrentWidget(w.artikelSeite());
            // State captured before triggering, compared afterwards.
            const QWidgetList before = QApplication::topLevelWidgets();
            const bool readOnly = w.artikelSeite()->isReadOnly();
            const auto state = w.artikelSeite()->state();
            const bool filtered = w.articleList()->isFiltered();
            // Message boxes are answered ("Nein" where asked), any other modal window is closed.
            int others = 0;
            // The default No answers every box, which keeps "Programm beenden" from quitting.
            test::BoxAnswerer boxes({}, QMessageBox::No);
            // While trigger() runs a modal loop, this timer fires every 50 ms. It closes the
            // active modal window when it is not a message box; otherwise it closes any visible
            // dialog that is not a message box. Each close is counted.
            QTimer closer;
            closer.setInterval(50);
            connect(&closer, &QTimer::timeout, &closer, [&others] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && !qobject_cast<QMessageBox*>(modal)) {
                    ++others;
                    modal->close();
                    return;
                }
                // a dialog shown first and then run (it does not become modal then)
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (qobject_cast<QDialog*>(t) && !qobject_cast<QMessageBox*>(t) && t->isVisible()) {
                        ++others;
                        t->close();
                    }
            });
            closer.start();
            // trigger() may block until its window closes; the timer runs inside that loop.
            a->trigger();
            // The wait catches windows that open later than the trigger.
            QTest::qWait(100);
            bool opened = !boxes.texts.isEmpty() || others > 0;
            // A top-level window counts when it is new, or when it is visible, is not the main
            // window and is not a menu. Each visible one is closed.
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (!before.contains(t) || (t != &w && t->isVisible() && !qobject_cast<QMenu*>(t))) {
                    if (t->isVisible()) {
                        opened = true;
                        t->close();
                    }
                }
            }
            // An open popup also counts and is closed.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
            // Without any window, a visible change still counts: tab, read mode, edit state or
            // filter.
            opened = opened || w.stammdatenTabs()->currentWidget() != w.artikelSeite() ||
                     w.artikelSeite()->isReadOnly() != readOnly || w.artikelSeite()->state() != state ||
                     w.articleList()->isFiltered() != filtered;
            if (!opened)
                dead << name;
            // back to the start
            if (w.artikelSeite()->state() != ui::ArtikelSeite::State::Browsing)
                w.artikelSeite()->cancelEdit();
            // Read mode and filter are restored so the next action starts from the same state.
            if (w.artikelSeite()->isReadOnly() != readOnly)
                w.artikelSeite()->setReadOnly(readOnly);
            if (w.articleList()->isFiltered())
                w.switchFilterOff();
            // The main window must still be visible after each action.
            QVERIFY2(w.isVisible(), qPrintable(name)); // "Beenden" answered "Nein"
        }
        // The failure message lists each dead action as text/objectName.
        QVERIFY2(dead.isEmpty(), qPrintable(dead.join(QStringLiteral(", "))));
    }

    // The window fits a screen of 1366 × 768; its picture goes to the build's screenshots.
    void fitsSmallScreen() {
        std::unique_ptr<app::Session> s = sessionWith({}, {});
        ui::HauptFormular w(*s);
        // The size is set before showing. The window must keep exactly 1366 × 768, so a larger
        // minimum size would make the QCOMPARE below fail.
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(
            w.minimumSizeHint().width() <= 1366 && w.minimumSizeHint().height() <= 768,
            qPrintable(
                QStringLiteral("%1x%2").arg(w.minimumSizeHint().width()).arg(w.minimumSizeHint().height())));
        QCOMPARE(w.size(), QSize(1366, 768));
        const QString dir = QStringLiteral(TOLVEX_SCREENSHOT_DIR);
        QVERIFY(QDir().mkpath(dir));
        // Saved as hauptformular.png in the screenshot folder.
        QVERIFY(w.grab().save(dir + QStringLiteral("/hauptformular.png")));
    }
};

QTEST_MAIN(TestHauptfenster)
#include "tst_hauptfenster.moc"
