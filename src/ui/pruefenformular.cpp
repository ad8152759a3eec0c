/*
 * Shows the database consistency report in a read-only text window. runCheck() takes the
 * connections from the session and runs analysis::checkConsistency under a window-modal progress
 * dialog that the check's callback feeds. It keeps the result in m_report and prints its text, and
 * "&Erneut prüfen" runs it again. addDatabaseCheckAction puts the window into the main menu, shows
 * it before the first run so the progress dialog has a visible parent, and enters exec() only when
 * that run succeeded.
 */
#include "pruefenformular.h"

#include "app/session.h"
#include "dialogs.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// Texts always come from the built-in catalogue.
QString msg(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

} // namespace

PruefenFormular::PruefenFormular(app::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("PruefenFormular"));
    setWindowTitle(m_session.windowTitle() + QStringLiteral(" - ") + msg(msgkey::PruefenTitel));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("MemoBericht"));
    m_text->setReadOnly(true);
    // Long report lines wrap within the window's width; a word longer than the width breaks.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* again = buttons->addButton(QStringLiteral("&Erneut prüfen"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("BtnErneutPruefen"));
    QPushButton* close = buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("BtnSchliessen"));
    connect(again, &QPushButton::clicked, this, &PruefenFormular::runCheck);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(900, 560);
}

bool PruefenFormular::runCheck() {
    // An empty cancel text together with setCancelButton(nullptr) leaves the check without an
    // abort button. A minimum duration of 0 shows the progress at once instead of after Qt's
    // default delay.
    QProgressDialog progress(msg(msgkey::PruefenLaeuft), QString(), 0, 100, this);
    progress.setObjectName(QStringLiteral("PruefenFortschritt"));
    progress.setWindowTitle(msg(msgkey::PruefenTitel));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr);
    progress.setValue(0);
    analysis::ConsistencyOptions o;
    o.privat = &m_session.privat();
    // Without the customer module the check gets a null customer connection.
    o.kunden = m_session.hasCustomerModule() ? &m_session.kundeMain() : nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_report = analysis::checkConsistency(
            m_session.lager(),
            [&](const QString& step, int percent) {
                progress.setLabelText(msg(msgkey::PruefenLaeuft) + QLatin1Char('\n') + step);
                progress.setValue(percent);
                // Lets the progress dialog repaint between steps. User input is excluded, so
                // clicks cannot reach the windows while the check runs.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            o);
    } catch (const db::DbError& e) {
        // The cursor and progress are undone before the error box appears. m_report and the text
        // keep the previous run's content, because the assignment never happened.
        QApplication::restoreOverrideCursor();
        progress.close();
        showDbError(this, e.message(), e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    progress.setValue(100);
    m_text->setPlainText(analysis::reportText(m_report));
    return true;
}

QString PruefenFormular::reportText() const {
    return m_text->toPlainText();
}

QAction* addDatabaseCheckAction(QMainWindow& main, app::Session& session) {
    QAction* action = menuOf(main, QStringLiteral("&Optionen"))->addAction(msg(msgkey::PruefenTitel));
    action->setObjectName(QStringLiteral("ActionDatenbankPruefen"));
    QObject::connect(action, &QAction::triggered, &main, [&main, &session] {
        PruefenFormular w(session, &main);
        w.show();
        if (w.runCheck())
            w.exec();
    });
    return action;
}

} // namespace tolvex::ui
