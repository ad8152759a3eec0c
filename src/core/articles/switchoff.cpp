/*
 * Switches questions off per workstation through five fixed flag columns. The check reads the
 * session's rights copy. askWithSwitchOff passes the upper-cased column to the asker and, when the
 * box is ticked, calls switchOffQuestion. That function changes the session copy before writing
 * the database, so the question stays off for the run even when the write fails.
 */
#include "switchoff.h"

#include "db/log.h"
#include "db/query.h"

namespace tolvex::articles {

bool isSwitchOffColumn(const QString& column) {
    static const QStringList columns = {QStringLiteral("MELDUNG1"), QStringLiteral("MELDUNG2"),
                                        QStringLiteral("MELDUNG3"), QStringLiteral("MELDUNG4"),
                                        QStringLiteral("MELDUNG5")};
    // Upper-casing makes the match case-insensitive, so "meldung3" counts.
    return columns.contains(column.toUpper());
}

bool questionSwitchedOff(const app::Session& session, const QString& column) {
    return isSwitchOffColumn(column) && session.rights().text(column) == QLatin1String("N");
}

app::Answer askWithSwitchOff(app::Session& session, app::Asker& asker, const QString& text,
                             const QString& column) {
    bool ticked = false;
    const app::Answer a = asker.ask(app::Question{text, column.toUpper()}, &ticked);
    // A ticked box with no answer switches nothing off.
    if (ticked && a != app::Answer::Unanswered)
        switchOffQuestion(session, column);
    return a;
}

void switchOffQuestion(app::Session& session, const QString& column) {
    // Any other column is ignored, so only the five names reach the statement below.
    if (!isSwitchOffColumn(column))
        return;
    const QString c = column.toUpper();
    session.rights().setValue(c, QStringLiteral("N"));
    const QString step = QStringLiteral("Fehler beim Speichern der Arbeitsplatzeinstellungen");
    try {
        db::withRetry([&] {
            db::Transaction t(session.privat(), step);
            db::Query q(session.privat(), step);
            // The column is one of the five fixed names checked above.
            q.prepare(QStringLiteral("UPDATE ALSYSTEMPRV SET %1 = :P1").arg(c));
            q.bind(QStringLiteral("P1"), QStringLiteral("N")).exec();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // switched off for this session; the question comes again after the next start
        db::logHandled(e, "question switched off for this session only");
    }
}

} // namespace tolvex::articles
