#pragma once

#include "app/questions.h"
#include "app/session.h"
#include "suppliers.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tolvex::purchasing {

// The key of a pool row (ZugLiefer): article, supplier number and the supplier's NAME1.
struct PoolKey {
    QString artikelnummer;
    int lieferantennummer = 0;
    QString name1;
};

// One row of an article's pool joined with its supplier.
struct PoolRow {
    PoolKey key;
    QString preis;           // text "#########0.00" (empty: none)
    QVariant lieferzeitTage; // integer or null
    QVariant mindestbestellmenge;
    QString lieferantenArtikelnummer;
};

// The pool of an article as the tab shows it: pool rows whose supplier still exists under
// that number and NAME1, ordered by the price text.
Statement poolStatement(const QString& artikelnummer);
QList<PoolRow> readPool(const db::Connection& lager, const QString& artikelnummer);
// A pool row of a pool result (ResultModel over poolStatement()).
PoolRow poolRowAt(const ResultModel& pool, int row);

// The pool's price text: two decimals with the decimal comma, no thousands separator
// ("1234,50"). Reading also takes "12.5", "12,5" and "1.234,50"; nullopt for no number.
QString formatPoolPrice(double price);
std::optional<double> readPoolPrice(const QString& text);

enum class PoolOutcome {
    Done,
    Cancelled,    // the answer was No, or an empty input
    AlreadyThere, // assigning: the supplier is in the pool already (the user was informed)
    Empty,        // the pool is empty (the user was informed)
    Failed,       // rolled back (for deleting the user was told)
};

// Values an assignment may bring along (the command line); empty ones stay empty.
struct PoolValues {
    std::optional<double> preis;
    QString lieferantenArtikelnummer;
    std::optional<double> mindestbestellmenge;
};

// "Artikel &zuordnen": asks, refuses a supplier already in the article's pool (informing with
// its message), inserts the pool row in its own transaction. Without an article or when the
// insert fails: Failed, without a message.
PoolOutcome assignToPool(const db::Connection& lager, app::Asker& asker, const QString& artikelnummer,
                         int lieferantennummer, const QString& name1, const PoolValues& values = {});

// The columns "&Ändern" changes, and their prompts.
const QStringList& poolEditColumns();
QString poolEditPrompt(const QString& column);

// "&Ändern": writes the typed value to a column of the pool row (PREIS as price text,
// LIEFERZEITTAGE rounded to a whole number, MINDESTBESTELLMENGE as number, the supplier's
// article number as typed). An empty input changes nothing (Cancelled); a number that cannot be
// read is refused with catalogue message 79 (an error); a column off the list is refused.
// Failed when the row is gone or the update failed (no message).
PoolOutcome changePoolEntry(const db::Connection& lager, const PoolKey& key, const QString& column,
                            const QString& input);

// "L&öschen": with an empty pool informs with message 76. Otherwise asks message 78, or 77 when
// the row's supplier is the article's current supplier, and deletes the pool row; for the current
// supplier the article's three supplier names are cleared in the same transaction, which fails
// (and clears nothing) unless the delete hit exactly one row. A failure is reported with
// "Der Lieferant konnte nicht aus dem Pool gelöscht werden". Changed articles are announced.
PoolOutcome deletePoolEntry(app::Session& session, app::Asker& asker, const PoolKey& key);

// "Akt.Lie&ferant": with an empty pool informs with message 74; asks message 75; copies the
// supplier's name and address and the pool row's purchase data into the article row in one
// transaction that locks the article row (values read under the lock). A failure rolls back
// without a message box (Failed). Changed articles are announced.
PoolOutcome makeCurrentSupplier(app::Session& session, app::Asker& asker, const PoolKey& key);

} // namespace tolvex::purchasing
