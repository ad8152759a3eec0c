#pragma once

#include "systemsettings.h"

namespace tolvex::app {

// Sets a running number of ALSYSTEM to `to` when it still holds `from`: a one-column conditional
// update in a short transaction of its own. Returns true when it was set.
bool setCounterIfUnchanged(const db::Connection& lager, Counter counter, qint64 from, qint64 to);

} // namespace tolvex::app
