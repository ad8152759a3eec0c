#pragma once

#include "app/session.h"
#include "reportcontrol.h"
#include "steuerung.h"

#include <QVariantList>
#include <memory>

namespace tolvex::reports {

// The print-options flag of the run: taken from ALSYSTEMPRV.DRUCKDIALOG_ZEIGEN at start;
// the check box "Druckdialog zeigen" changes it for the rest of the run (the held copy of
// the rights row, nothing is written). All print calls of both controls pass it.
bool printOptionsFlag(const app::Session& session);
void setPrintOptionsFlag(app::Session& session, bool on);

// The report control of the warehouse (connections 0 warehouse, 1 private) and of the
// customer module (0 customer, 1 customer private, 2 customer warehouse), with the
// project folder of the program, the run's print-options flag, the letterhead variables
// ("FirmaName1" ... "FirmaLand" from the settings row) and the clerks' variables. Every
// print, preview and PDF of the windows and of the command line goes through one of these.
std::unique_ptr<ReportControl> warehouseReportControl(app::Session& session, ReportFrontend& frontend);
std::unique_ptr<ReportControl> customerReportControl(app::Session& session, ReportFrontend& frontend);

// Variables of the catalogue's jobs that come from the settings: "Sachbearbeiter1" ...
// "Sachbearbeiter10" (Sachbearbeiter.lst) and "Vorwarnzeit" (SerChargeHaltbar.lst, 0 when
// not a number).
Variables clerkVariables(const app::Session& session);
Variables shelfLifeVariables(const app::Session& session);

// A list statement with positional values (as the grids hold them) as named parameters.
Params namedParams(const QString& statement, const QVariantList& values);

} // namespace tolvex::reports
