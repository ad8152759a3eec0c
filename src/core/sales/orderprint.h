#pragma once

// Printing the order documents of the open document (pick list, quotes, order confirmations,
// delivery notes, invoices) over the positions in the working table, with the header, the
// totals and the customer as report variables.

#include "app/questions.h"
#include "orders.h"
#include "reports/reportcontrol.h"

namespace tolvex::sales {

enum class OrderDocument {
    PickList,
    Quote1,
    Quote2,
    Quote3,
    Confirmation1,
    Confirmation2,
    Confirmation3,
    DeliveryNote1,
    DeliveryNote2,
    DeliveryNote3,
    Invoice1,
    Invoice2,
    Invoice3
};

// The captions of the report choice ("Pickliste", "Angebot - Typ1", …, "Rechnung - Typ3").
QString documentCaption(OrderDocument document);
// The first four (quote list) or all thirteen (booked order).
QList<OrderDocument> documentChoices(bool booked);

// Fills the empty date of the document with today (quote, confirmation, delivery note,
// invoice), then prints. Without positions the informing text. True when the job ran; for an
// invoice the caller then knows an invoice was printed.
bool printOrderDocument(app::Session& session, app::Asker& asker, reports::ReportFrontend& frontend,
                        OrderHeader& header, const OrderWorkTable& work, OrderDocument document,
                        reports::Target target = reports::Target::Preview, const QString& pdfPath = {});

// The report of a document choice: job title ("Picklist", "Rechnung1" ...), project file and
// which header date printing fills.
struct DocumentReport {
    QString title;
    QString project;
    QString OrderHeader::*date = nullptr; // nullptr: the pick list fills none
    bool invoice = false;
};
DocumentReport documentReport(OrderDocument document);

// The report variables of an order document: every column of the order's customer, the A_...
// values of the header, the totals as unformatted numbers ("1234,50") with the VAT label, and
// MWST_NORMAL / MWST_ERMAESSIGT. Taken from `header` and `totals` alone, never from another row.
reports::Variables documentVariables(const app::Session& session, const OrderHeader& header,
                                     const customers::OrderTotals& totals);

// "Designer" while "Rechnung - Typ1" is chosen: the designer for "Rechnung" with AufRech2.lst over
// the positions and the variables. Without positions the informing text. True when it opened.
bool designInvoice(app::Session& session, app::Asker& asker, reports::ReportFrontend& frontend,
                   const OrderHeader& header, const OrderWorkTable& work);

} // namespace tolvex::sales
