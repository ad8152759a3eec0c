#pragma once

// Searching the rows of a list model that fetches its rows lazily (the query models of the
// windows' lists).

#include <QAbstractItemModel>
#include <functional>

namespace tolvex::db {

// The first row for which `matches` holds, fetching further rows as long as the model has
// more; -1 when no row matches. Stops when a fetch brings no new row.
int findFetchedRow(QAbstractItemModel& model, const std::function<bool(int row)>& matches);

} // namespace tolvex::db
