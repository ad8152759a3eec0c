// Closing a window with an unsaved edit asks first, however it is closed: "Abbrechen" keeps the
// window and the edit, "Nein" closes and drops it, "Ja" saves it and closes. A table of windows.
#include "artikelseite.h"
#include "boxanswerer.h"
#include "hauptformular.h"
#include "lagerformular.h"
#include "lieferantenformular.h"
#include "locations/master.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace tolvex;

namespace {

// Window is the window under test, and Closing is the way it is closed.
enum class Window { Haupt, Lagerorte, Lieferanten };
enum class Closing { TitleBar, Escape };

// One window with an edit typed into one of its fields.
struct Opened {
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    // Reads the database on each call, so it can be compared before and after closing.
    std::function<QString()> stored; // the field's value in the database
};

} // namespace

// Registered so that QFETCH can carry these enums in data rows.
Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(Closing)

class TestUngespeichert : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
    std::unique_ptr<ui::HauptFormular> m_main; // the current article of the supplier window

    // Builds one window and returns the field to edit together with a reader for that field's
    // stored value.
    Opened open(Window which) {
        Opened o;
        const db::Connection& lager = m_session->lager();
        switch (which) {
        case Window::Haupt: {
            auto w = std::make_unique<ui::HauptFormular>(*m_session);
            ui::ArtikelSeite* page = w->artikelSeite();
            // The article number is read before any edit, so the reader always queries the same
            // row.
            const QString nr = page->currentArticleNumber();
            o.field = qobject_cast<QLineEdit*>(page->field(QStringLiteral("ARTIKELBEZEICHNUNG2")));
            o.stored = [&lager, nr] {
                return test::scalar(lager,
                                    "SELECT ARTIKELBEZEICHNUNG2 FROM Stammdaten WHERE ARTIKELNUMMER = :P1",
                                    {nr})
                    .toString();
            };
            o.window = std::move(w);
            break;
        }
        case Window::Lagerorte: {
            auto w = std::make_unique<ui::LagerFormular>(*m_session);
            // The location is taken before editing; if it can no longer be read, the reader
            // returns "(fehlt)", which matches no typed text.
            const locations::LocationRef ref = w->currentLocation();
            o.field = w->findChild<QLineEdit*>(QStringLiteral("DBEditLagerortbeschreibung"));
            o.stored = [&lager, ref] {
                const auto r = locations::readLocation(lager, ref);
                return r ? r->beschreibung : QStringLiteral("(fehlt)");
            };
            o.window = std::move(w);
            break;
        }
        case Window::Lieferanten: {
            auto w = std::make_unique<ui::LieferantenFormular>(*m_session, m_main->currentArticle(), false);
            const QString nr = w->field(QStringLiteral("LIEFERANTENNUMMER"))->text();
            o.field = w->field(QStringLiteral("ORT"));
            o.stored = [&lager, nr] {
                return test::scalar(lager, "SELECT ORT FROM Lieferanten WHERE LIEFERANTENNUMMER = :P1", {nr})
                    .toString();
            };
            o.window = std::move(w);
            break;
        }
        }
        return o;
    }

private Q_SLOTS:
    void initTestCase() {
        // Closing a window must not end the application between data rows.
        QApplication::setQuitOnLastWindowClosed(false);
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        // Adds supplier 901, so the supplier table holds at least this record.
        test::sql(m_session->lager(), "INSERT INTO Lieferanten (LIEFERANTENNUMMER, NAME1, ORT) "
                                      "VALUES (901, 'Probe', 'Vorher')");
        // Created once after the test supplier is added and kept to the end, because the supplier
        // window takes its current article.
        m_main = std::make_unique<ui::HauptFormular>(*m_session);
    }
    void cleanupTestCase() {
        // Reset in the reverse order of creation: window, then session, then installation.
        m_main.reset();
        m_session.reset();
        m_inst.reset();
    }

    void closingAsks_data() {
        QTest::addColumn<Window>("window");
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        const QList<std::pair<const char*, Window>> windows = {{"main window", Window::Haupt},
                                                               {"locations", Window::Lagerorte},
                                                               {"suppliers", Window::Lieferanten}};
        // Three windows times three answers gives 9 title-bar rows; the two Esc rows below make 11
        // in all.
        for (const auto& [name, w] : windows)
            for (const auto& [answerName, answer] :
                 QList<std::pair<const char*, QMessageBox::StandardButton>>{
                     {"cancel", QMessageBox::Cancel}, {"no", QMessageBox::No}, {"yes", QMessageBox::Yes}})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(answerName))))
                    << w << Closing::TitleBar << answer;
        // A dialog closed with Esc (its reject) asks as well.
        QTest::newRow("suppliers, Esc, cancel")
            << Window::Lieferanten << Closing::Escape << QMessageBox::Cancel;
        QTest::newRow("suppliers, Esc, yes") << Window::Lieferanten << Closing::Escape << QMessageBox::Yes;
    }

    void closingAsks() {
        QFETCH(Window, window);
        QFETCH(Closing, closing);
        QFETCH(QMessageBox::StandardButton, answer);
        Opened o = open(window);
        QVERIFY(o.field);
        o.window->show();
        o.window->activateWindow();
        // The window must be active, or the typed keys might not reach the field.
        QVERIFY(QTest::qWaitForWindowActive(o.window.get()));
        const QString before = o.stored();
        const QString typed = QStringLiteral("Neu-") + before.left(10);
        o.field->setFocus();
        // The text is selected first, so the typed characters replace the whole value and the
        // field holds exactly typed.
        o.field->selectAll();
        QTest::keyClicks(o.field, typed);

        test::BoxAnswerer boxes({answer});
        // Esc is sent as a key press to the window, which reaches the dialog's reject instead of
        // close().
        if (closing == Closing::Escape)
            QTest::keyClick(o.window.get(), Qt::Key_Escape);
        else
            o.window->close();
        // Exactly one question is asked, whichever way the window is closed.
        QCOMPARE(boxes.texts,
                 QStringList{settings::displayText(settings::message(msgkey::UngespeicherteAenderungen))});
        switch (answer) {
        case QMessageBox::Cancel:
            QVERIFY(o.window->isVisible());
            QCOMPARE(o.field->text(), typed);
            QCOMPARE(o.stored(), before);
            // The edit is still there: closing asks again.
            boxes.answer({QMessageBox::No});
            // The edit is still pending, so this close asks again; No then closes without saving.
            o.window->close();
            QCOMPARE(boxes.texts.size(), 2);
            QVERIFY(!o.window->isVisible());
            QCOMPARE(o.stored(), before);
            break;
        case QMessageBox::No:
            QVERIFY(!o.window->isVisible());
            QCOMPARE(o.stored(), before);
            break;
        // Yes saves before closing, so the database holds the typed text.
        default:
            QVERIFY(!o.window->isVisible());
            QCOMPARE(o.stored(), typed);
            break;
        }
    }

    // Without an edit nothing is asked.
    void closingWithoutEditAsksNothing() {
        Opened o = open(Window::Haupt);
        o.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
        // Cancel is queued, so an unwanted question would also keep the window open and fail the
        // visibility check.
        test::BoxAnswerer boxes({QMessageBox::Cancel});
        o.window->close();
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(!o.window->isVisible());
    }
};

// Same entry point as the other test files; the moc include is needed for the Q_OBJECT class
// defined here.
QTEST_MAIN(TestUngespeichert)
#include "tst_ungespeichert.moc"
