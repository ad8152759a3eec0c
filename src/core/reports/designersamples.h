#pragma once

#include "app/session.h"
#include "reportcontrol.h"

namespace tolvex::reports {

// The data a project of the settings dialogs' designer lists opens with: its own table's rows
// as sample (journals, serial numbers, stocktaking, purchase orders, customers, orders, open
// items), the article list for the article reports. `customer`: the project belongs to the
// customer control (connections customer 0, customer private 1, customer warehouse 2).
QuerySpec designerSample(const app::Session& session, const QString& project, bool customer);

} // namespace tolvex::reports
