#pragma once

// Open items (OPOSTEN), payments and dunning levels.

#include "app/decimal.h"
#include "app/questions.h"

#include <QDate>
#include <QString>

namespace tolvex::app {
class Session;
}

namespace tolvex::sales {

// After an order was saved with an invoice printed: copies the order header into OPOSTEN when
// the order has no open item yet ("Ein Offener Posten wurde für diesen Auftrag angelegt");
// exactly one row must be written, else the error text. True when the order has its item.
bool createOpenItem(const app::Session& session, app::Asker& asker, const QString& stored,
                    const QString& customer);

// The number of open items of an order (0 or 1).
int openItemCount(const app::Session& session, const QString& stored, const QString& customer);

} // namespace tolvex::sales
