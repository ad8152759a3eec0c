#pragma once

// Printing the purchase orders (Bestell.lst, one order per supplier) and the proposal list
// (Bestellv.lst).

#include "app/questions.h"
#include "app/session.h"
#include "orderproposals.h"
#include "reports/reportcontrol.h"

namespace tolvex::purchasing {

// The order list in list order: asks 174 first when lines have no supplier name (No: nothing is
// printed). The supplier's address and the order's remarks are the page variables of the line
// that starts the page; "Position" restarts with every supplier. False when nothing was printed.
bool printOrders(app::Session& session, app::Asker& asker, reports::ReportFrontend& frontend,
                 reports::Target target = reports::Target::Preview, const QString& pdfPath = {});

// The proposals ("Bestellvorschläge" mode only) over the proposal statement.
bool printProposals(app::Session& session, reports::ReportFrontend& frontend, ProposalSort sort,
                    reports::Target target = reports::Target::Preview, const QString& pdfPath = {});

} // namespace tolvex::purchasing
