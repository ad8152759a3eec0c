// A failure shown to the user carries its cause behind the button "Details".
#include "db/dberror.h"
#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace tolvex;

// Declaring the type as a metatype is what allows a std::function to be a QTest data column.
Q_DECLARE_METATYPE(std::function<void(QWidget*)>)

namespace {

// What was read from the open box. All fields stay empty if no message box came up.
struct Shown {
    QString text;
    QString detail;
    QStringList actionButtons; // the texts of the box's extra buttons
};

// Shows a box through `show` and reads it while it is open.
Shown showAndRead(const std::function<void(QWidget*)>& show) {
    // The parent is shown so the box has a visible owner.
    QWidget parent;
    parent.show();
    Shown shown;
    // The show functions block until the box closes, so a zero-time timer reads the box from
    // inside its event loop. If the active modal widget is not a QMessageBox, nothing is read and
    // the empty text fails the test.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.text = box->text();
        shown.detail = box->detailedText();
        // Only buttons with ActionRole are collected, so the box's closing button is not listed.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                shown.actionButtons << b->text();
        // Closing the box lets show(&parent) return.
        box->done(QMessageBox::Ok);
    });
    show(&parent);
    return shown;
}

// In the expected detail text, this failure is shown as the message, the cause, the error code and
// the statement, one per line.
const db::DbError kFailure(QStringLiteral("Fehler beim Buchen der Stammdaten"),
                           QStringLiteral("lock conflict"), db::ErrorKind::LockTimeout,
                           QStringLiteral("335544345"),
                           QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1"));

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void details_data() {
        QTest::addColumn<std::function<void(QWidget*)>>("show");
        QTest::addColumn<QString>("detail");
        QTest::newRow("error with detail") << std::function<void(QWidget*)>([](QWidget* w) {
            // The carriage return in the cause must arrive as a line feed in the detail text.
            ui::showError(w, QStringLiteral("Datenbankfehler:"), QStringLiteral("Ursache\rzweite Zeile"));
        }) << QStringLiteral("Ursache\nzweite Zeile");
        QTest::newRow("warning with detail") << std::function<void(QWidget*)>([](QWidget* w) {
            ui::warn(w, QStringLiteral("Achtung"), QStringLiteral("Ursache"));
        }) << QStringLiteral("Ursache");
        QTest::newRow("database failure")
            << std::function<void(QWidget*)>(
                   [](QWidget* w) { ui::showDbError(w, QStringLiteral("Datenbankfehler:"), kFailure); })
            << QStringLiteral("Fehler beim Buchen der Stammdaten\nlock conflict\nFehlercode: 335544345\n"
                              "Anweisung: UPDATE Stammdaten SET LAGERBESTAND = :P1");
        // The failure goes through the app::Asker interface and must reach the same kind of box.
        QTest::newRow("failed booking through the asker") << std::function<void(QWidget*)>([](QWidget* w) {
            ui::GuiAsker asker(w);
            static_cast<app::Asker&>(asker).failure(QStringLiteral("Storniert"), QStringLiteral("Ursache"));
        }) << QStringLiteral("Ursache");
        // Without a cause, the box has no detail text and no extra button.
        QTest::newRow("no detail, no button") << std::function<void(QWidget*)>([](QWidget* w) {
            ui::showError(w, QStringLiteral("Datenbankfehler:"), QString());
        }) << QString();
    }
    void details() {
        QFETCH(std::function<void(QWidget*)>, show);
        QFETCH(QString, detail);
        const Shown shown = showAndRead(show);
        QVERIFY(!shown.text.isEmpty());
        QCOMPARE(shown.detail, detail);
        // A "Details" button exists exactly when there is a detail text.
        QCOMPARE(shown.actionButtons,
                 detail.isEmpty() ? QStringList() : QStringList{QStringLiteral("Details")});
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
