/*
 * Connects the session to the report engine. The print-options flag lives in the session's held
 * rights row. Both modules' controls are built by one helper and differ only in their connection
 * list. The variable lists are read from the settings.
 */
#include "sessionreports.h"

#include "catalogue.h"
#include "db/names.h"

namespace tolvex::reports {

bool printOptionsFlag(const app::Session& session) {
    return session.rights().flag(QLatin1String(db::col::DRUCKDIALOG_ZEIGEN));
}

void setPrintOptionsFlag(app::Session& session, bool on) {
    // Stored as the text "J" or "N" in the held rights row.
    session.rights().setValue(QLatin1String(db::col::DRUCKDIALOG_ZEIGEN),
                              on ? QStringLiteral("J") : QStringLiteral("N"));
}

namespace {

// The one place a control of the session is made: the program's project folder, the run's
// print-options flag, the letterhead and the clerks.
std::unique_ptr<ReportControl> sessionControl(app::Session& session, QList<QSqlDatabase> connections,
                                              ReportFrontend& frontend) {
    // The order of the connection list gives the connection indices that the jobs' queries refer
    // to.
    auto control = std::make_unique<ReportControl>(projectFolderOf(session.folders().program),
                                                   std::move(connections), frontend);
    control->setPrintOptionsFlag(printOptionsFlag(session));
    control->setCommonVariables(companyVariables(session.lager().database()) + clerkVariables(session));
    return control;
}

} // namespace

std::unique_ptr<ReportControl> warehouseReportControl(app::Session& session, ReportFrontend& frontend) {
    return sessionControl(session, {session.lager().database(), session.privat().database()}, frontend);
}

std::unique_ptr<ReportControl> customerReportControl(app::Session& session, ReportFrontend& frontend) {
    return sessionControl(
        session,
        {session.kundeMain().database(), session.kundePrivat().database(), session.kundeLager().database()},
        frontend);
}

Variables clerkVariables(const app::Session& session) {
    Variables out;
    // Always ten entries, one for each of the SACHBEARBEITER1 ... SACHBEARBEITER10 settings,
    // whatever those settings hold.
    for (int n = 1; n <= 10; ++n)
        out.append({QStringLiteral("Sachbearbeiter%1").arg(n),
                    session.settings().text(QStringLiteral("SACHBEARBEITER%1").arg(n))});
    return out;
}

Variables shelfLifeVariables(const app::Session& session) {
    bool ok = false;
    const int days = session.settings().integer(QLatin1String(db::col::ARTIKELHALTBARKEIT_VORLAUF_TAGE), &ok);
    return {{QStringLiteral("Vorwarnzeit"), ok ? days : 0}};
}

Params namedParams(const QString& statement, const QVariantList& values) {
    Params out;
    const QStringList names = statementParameters(statement);
    // Pairs the statement's parameter names with the values by position and drops any surplus
    // names or values, so :P1 and :P2 with one value bind only P1.
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        out.append({names[i], values[i]});
    return out;
}

} // namespace tolvex::reports
