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

} // namespace tolvex::sales
