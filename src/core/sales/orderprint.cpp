// Placeholder until the order printing lands; every function refuses.
#include "orderprint.h"

#include <stdexcept>

namespace tolvex::sales {

QString documentCaption(OrderDocument) {
    throw std::logic_error("orderprint: not built yet");
}
QList<OrderDocument> documentChoices(bool) {
    throw std::logic_error("orderprint: not built yet");
}
bool printOrderDocument(app::Session&, app::Asker&, reports::ReportFrontend&, OrderHeader&,
                        const OrderWorkTable&, OrderDocument, reports::Target, const QString&) {
    throw std::logic_error("orderprint: not built yet");
}

} // namespace tolvex::sales
