#pragma once

// The slips of the bookings through the report engine: "Einzelwareneingang" (EinzelWe.crd),
// "Einzelwarenausgang" (EinzelWa.crd), "Einzelwarenumbuchung" (EinzelWu.crd) for one journal row,
// and with serial numbers on the lists EinzelWeSer.lst / EinzelWaSer.lst over the numbers of that
// receipt or issue. The bill of materials "Stueckliste" (Stcklst.lst) of the article being
// received, for the quantity entered ("Stcklst.Prüf." of the receipt tab).

#include "app/session.h"
#include "booking.h"
#include "reports/reportcontrol.h"

namespace tolvex::movements {

// The statement and parameters of a slip's data (the journal row joined with its article).
reports::QuerySpec slipQuery(const PrintRequest& request);

// Prints the slip of one journal row through the session's report control (letterhead, clerks,
// "Druckdialog zeigen"), to `target`: the printer, the preview, or the PDF file `pdfPath`. The
// control shows its own messages through `frontend`; returns whether the slip was printed.
bool printSlip(app::Session& session, reports::ReportFrontend& frontend, const PrintRequest& request,
               reports::Target target = reports::Target::Printer, const QString& pdfPath = {});

// The component list of a finished article (:P1), components whose article no longer exists left
// out, in component order.
reports::QuerySpec billOfMaterialsQuery(const QString& finishedArticle);

// Prints "Stueckliste" of the finished article with F_BenoetigteMenge = `menge` as entered, the
// finished article's variables and each component's location stock, through the session's
// report control to `target`. Returns whether it was printed.
bool printBillOfMaterials(app::Session& session, reports::ReportFrontend& frontend,
                          const QString& finishedArticle, const QString& menge,
                          reports::Target target = reports::Target::Printer, const QString& pdfPath = {});

} // namespace tolvex::movements
