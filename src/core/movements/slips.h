#pragma once

// The slips of the bookings through the report engine: "Einzelwareneingang" (EinzelWe.crd),
// "Einzelwarenausgang" (EinzelWa.crd), "Einzelwarenumbuchung" (EinzelWu.crd) for one journal row,
// and with serial numbers on the lists EinzelWeSer.lst / EinzelWaSer.lst over the numbers of that
// receipt or issue.

#include "booking.h"
#include "reports/reportcontrol.h"

namespace tolvex::movements {

// The statement and parameters of a slip's data (the journal row joined with its article).
reports::QuerySpec slipQuery(const PrintRequest& request);

// Prints (or, with `preview`, previews) the slip of one journal row. The report control shows
// its own messages; returns whether the slip was printed.
bool printSlip(reports::ReportControl& control, const db::Connection& lager, const PrintRequest& request,
               bool preview = false);

} // namespace tolvex::movements
