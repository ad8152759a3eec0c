#include "sessionreports.h"

#include "catalogue.h"
#include "db/names.h"

namespace tolvex::reports {

bool printOptionsFlag(const app::Session& session) {
    return session.rights().flag(QLatin1String(db::col::DRUCKDIALOG_ZEIGEN));
}

void setPrintOptionsFlag(app::Session& session, bool on) {
    session.rights().setValue(QLatin1String(db::col::DRUCKDIALOG_ZEIGEN),
                              on ? QStringLiteral("J") : QStringLiteral("N"));
}

std::unique_ptr<ReportControl> warehouseReportControl(app::Session& session, ReportFrontend& frontend) {
    auto control = std::make_unique<ReportControl>(
        projectFolderOf(session.folders().program),
        QList<QSqlDatabase>{session.lager().database(), session.privat().database()}, frontend);
    control->setPrintOptionsFlag(printOptionsFlag(session));
    control->setCommonVariables(companyVariables(session.lager().database()));
    return control;
}

std::unique_ptr<ReportControl> customerReportControl(app::Session& session, ReportFrontend& frontend) {
    auto control = std::make_unique<ReportControl>(projectFolderOf(session.folders().program),
                                                   QList<QSqlDatabase>{session.kundeMain().database(),
                                                                       session.kundePrivat().database(),
                                                                       session.kundeLager().database()},
                                                   frontend);
    control->setPrintOptionsFlag(printOptionsFlag(session));
    control->setCommonVariables(companyVariables(session.lager().database()));
    return control;
}

Variables clerkVariables(const app::Session& session) {
    Variables out;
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
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        out.append({names[i], values[i]});
    return out;
}

} // namespace tolvex::reports
