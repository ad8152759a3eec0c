#pragma once

#include "db/connection.h"
#include "db/schema.h"

namespace tolvex::app {

// Fills a freshly created database with a small, realistic German demo data set:
// groups, units, location types, two warehouses with shelves, suppliers, articles with
// prices and stock (each stock figure backed by its receipt journal rows), customers.
// Throws DbError.
void fillDemoData(const db::Connection& connection, db::DatabaseKind kind);

} // namespace tolvex::app
