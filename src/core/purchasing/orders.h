#pragma once

// The order list of the workstation (table Bestell in the private database): copying proposals
// into it, editing and deleting its lines, importing it from Bestell.txt, booking it into the
// article rows, and the order monitoring of the main window's article list.
//
// Booking: every line is one transaction on the warehouse database that locks the article row,
// adds the line's quantity to the quantity on order as it is at that moment, sets the order
// date, the expected delivery and the order number, and records the line's identity (KENNUNG) in
// BESTELLBUCHUNG. Only after that commit is the line marked booked in the private database and
// given a new identity for its next booking. A line whose mark was lost (the program ended
// between the two) still carries the identity found in BESTELLBUCHUNG: it is marked, not booked
// again. Booking the list again after a complete booking books it again (a second order).

#include "app/questions.h"
#include "app/session.h"
#include "articles/articlelist.h"
#include "db/connection.h"
#include "orderproposals.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tolvex::purchasing {

// The order list as the grid shows it (booked lines included), in supplier-number order.
QString orderListStatement();
// Number of lines of the order list.
int orderCount(const db::Connection& privat);
// Whether an order line (a record of orderListStatement()) is booked (BESTELLT).
bool isBookedLine(const QSqlRecord& line);
// The lines as records, in list order.
QList<QSqlRecord> readOrders(const db::Connection& privat);

// The supplier values a line takes: from the one supplier whose NAME1 is the article's
// LIEFERANT_NAME1, else empty with number 0.
struct SupplierValues {
    int nummer = 0;
    QString name1, name2, name3, strasse, plz, ort, land, fax1, ansprechpartner1, eigeneKdnr;
};
std::optional<SupplierValues> supplierByName(const db::Connection& lager, const QString& name1);

// "B&estellen" for one article. Shows 155 when the article is in the list already, the warning
// "Kein Lieferant" for an article without a supplier, 154 when the insert fails.
enum class CopyOutcome { Copied, AlreadyListed, NotFound, Failed };
CopyOutcome copyProposal(app::Session& session, app::Asker& asker, const QString& artikelnummer);
// "&Alle bestellen": every proposal of the list in its order; articles listed already are passed
// over silently. Shows 151 when there is no proposal. Returns the lines copied.
struct CopyAllResult {
    int copied = 0;
    int failed = 0;
    bool empty = false;
};
CopyAllResult copyAllProposals(app::Session& session, app::Asker& asker, ProposalMode mode,
                               ProposalSort sort);

// The columns of a line that may be edited (every shown column except the article number).
QStringList editableOrderColumns();
// Sets one column of line `id`; the value is converted to the column's type (texts checked for
// Latin-1 and length). Throws db::DbError; returns a refusal text for an unknown column or a
// value that does not fit.
std::optional<QString> updateOrderLine(const db::Connection& privat, qint64 id, const QString& column,
                                       const QVariant& value);
// A value typed as text (German numbers and dates) for `column`; nullopt when it does not fit.
std::optional<QVariant> orderValueFromText(const QString& column, const QString& text);
void deleteOrderLine(const db::Connection& privat, qint64 id);
void clearOrders(const db::Connection& privat);

// "&Importieren": the questions 173 and 603, then Bestell.txt from `path` into the list, all or
// nothing (169 on a bad line; 170 for an unknown article; 171 for a line that cannot be written,
// which is skipped).
struct ImportResult {
    enum class Status { Done, Stopped, NotFound, Cancelled };
    Status status = Status::Done;
    int imported = 0;
    int badLine = 0; // the line of the file that cancelled the import (1-based), 0 none
};
ImportResult importOrderFile(app::Session& session, app::Asker& asker, const QString& path);
// The six fields of a line of Bestell.txt (quotes keep commas; empty fields do not count).
QStringList splitOrderFileLine(const QString& line);

// "&Buchen".
struct OrderBookingOptions {
    bool confirm = true;
    // Whether an article is in the article set the booking looks articles up in (the main
    // window's list, which a filter may narrow); unset: every article of the master.
    std::function<bool(const QString& artikelnummer)> inArticleSet;
    // Tests only: inside a line's transaction after its statements; after its commit before its
    // mark (false: the walk ends there, as when the program ends).
    std::function<void(const QString& artikelnummer)> beforeCommit;
    std::function<bool(qint64 id)> afterCommit;
    int attempts = 5;
};
struct OrderBookingResult {
    enum class Status { Done, Empty, Stopped, Failed };
    Status status = Status::Done;
    int booked = 0;
    QList<qint64> failed;        // lines not booked (reported)
    QList<qint64> alreadyBooked; // lines found booked before, only marked
};
// Shows 152 for an empty list, asks 157, books the lines, shows the count (158) when above 0.
// Throws app::QuestionUnanswered. Printing (163) is the caller's.
OrderBookingResult bookOrders(app::Session& session, app::Asker& asker,
                              const OrderBookingOptions& options = {});

// The order monitoring of the main window.
enum class OrderWatch { All, Due, DueToday };
// The filter statement ordered by `sortColumn` (a column of Stammdaten; anything else orders by
// the article number).
articles::ListFilter orderWatchFilter(OrderWatch watch, const QString& sortColumn, const QDate& today);
// Opens the filter on the list: 901 when articles were found, else the filter goes off again and
// 900; a failing statement switches it off and shows 902. Returns whether the filter is on.
bool openOrderWatch(articles::ArticleListModel& list, app::Asker& asker, OrderWatch watch,
                    const QDate& today = QDate::currentDate());

} // namespace tolvex::purchasing
