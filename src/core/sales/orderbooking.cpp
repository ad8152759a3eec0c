// Placeholder until the order booking lands; every function refuses.
#include "orderbooking.h"

#include <stdexcept>

namespace tolvex::sales {

BookingResult bookOrder(app::Session&, app::Asker&, OrderHeader&, OrderWorkTable&) {
    throw std::logic_error("orderbooking: not built yet");
}
BookingResult reverseOrder(app::Session&, app::Asker&, const QString&, const QString&) {
    throw std::logic_error("orderbooking: not built yet");
}

} // namespace tolvex::sales
