#pragma once

namespace tolvex::app {

// Settles the process environment before the Qt application object exists: a private
// runtime folder when XDG_RUNTIME_DIR is missing (servers, CI).
void prepareProcessEnvironment();

} // namespace tolvex::app
