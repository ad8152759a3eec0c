#pragma once

// The slips of the bookings through the report engine: "Einzelwareneingang" (EinzelWe.crd),
// "Einzelwarenausgang" (EinzelWa.crd), "Einzelwarenumbuchung" (EinzelWu.crd) for one journal row,
// and with serial numbers on the lists EinzelWeSer.lst / EinzelWaSer.lst over the numbers of that
// receipt or issue. The bill of materials "Stueckliste" (Stcklst.lst) of the article being
// received, for the quantity entered ("Stcklst.Prüf." of the receipt tab).

#include "booking.h"
#include "reports/reportcontrol.h"

namespace tolvex::movements {

// The statement and parameters of a slip's data (the journal row joined with its article).
reports::QuerySpec slipQuery(const PrintRequest& request);

// Prints (or, with `preview`, previews) the slip of one journal row. The report control shows
// its own messages; returns whether the slip was printed.
bool printSlip(reports::ReportControl& control, const db::Connection& lager, const PrintRequest& request,
               bool preview = false);

// The component list of a finished article (:P1), components whose article no longer exists left
// out, in component order.
reports::QuerySpec billOfMaterialsQuery(const QString& finishedArticle);

// Prints (or previews) "Stueckliste" of the finished article with F_BenoetigteMenge = `menge`
// as entered, the finished article's variables and each component's location stock. The report
// control shows its own messages; returns whether it was printed.
bool printBillOfMaterials(reports::ReportControl& control, const db::Connection& lager,
                          const QString& finishedArticle, const QString& menge, bool preview = false);

} // namespace tolvex::movements
