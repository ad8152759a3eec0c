#pragma once

// Helpers of the Firebird driver tests: an embedded engine configuration of the test's own,
// fresh databases and connections through the TVFB driver.

#include "db/firebird/fbdriver.h"

#include <QSqlDatabase>
#include <QString>

namespace fbtest {

// Where a test database lives: a local file (host empty) or a file on a server.
using Target = tolvex::db::firebird::CreateParams;

// Creates <dir>/fbroot with firebird.conf (ServerMode = Classic) and intl/libfbintl.so and points
// FIREBIRD (and FIREBIRD_LOCK, <dir>/fblock) there. Call before the first connection. Returns an
// error text or an empty string.
QString prepareEmbeddedRoot(const QString& dir);

// The server given by TOLVEX_TEST_FB_HOST/_PORT/_DIR/_PASSWORD; false when TOLVEX_TEST_FB_HOST is unset.
bool serverFromEnvironment(Target* base);

// Opens a TVFB connection under `name` (an existing connection of that name is replaced).
QSqlDatabase open(const Target& t, const QString& name, const QString& options = QString());

// Runs statements one after another outside any transaction; returns the first error text.
QString execAll(QSqlDatabase db, const QStringList& statements);

} // namespace fbtest
