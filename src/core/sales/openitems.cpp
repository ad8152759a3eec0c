// Placeholder until the open items land; every function refuses.
#include "openitems.h"

#include <stdexcept>

namespace tolvex::sales {

bool createOpenItem(const app::Session&, app::Asker&, const QString&, const QString&) {
    throw std::logic_error("openitems: not built yet");
}
int openItemCount(const app::Session&, const QString&, const QString&) {
    throw std::logic_error("openitems: not built yet");
}

} // namespace tolvex::sales
