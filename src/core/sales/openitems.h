#pragma once

// Open items (OPOSTEN), payments and dunning levels.
//
// An open item is the copy of an invoiced order's header; it carries the payment state
// (ZAHLBETRAG, ZAHLDATUM) and the dunning state (MAHNSTUFE, MAHNDATUM1..4). Every change runs on
// the customer module's warehouse connection in one transaction that reads the item under a
// row lock first, so that two workstations working on the same item add up instead of
// overwriting each other.

#include "app/decimal.h"
#include "app/questions.h"
#include "reports/reportcontrol.h"

#include <QDate>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <functional>

namespace tolvex::app {
class Session;
}
namespace tolvex::db {
class Connection;
}

namespace tolvex::sales {

// After an order was saved with an invoice printed: copies the order header into OPOSTEN when
// the order has no open item yet ("Ein Offener Posten wurde für diesen Auftrag angelegt");
// exactly one row must be written, else the error text. True when the order has its item.
bool createOpenItem(const app::Session& session, app::Asker& asker, const QString& stored,
                    const QString& customer);

// The number of open items of an order (0 or 1).
int openItemCount(const app::Session& session, const QString& stored, const QString& customer);

// Deletes the open item of an order inside a transaction the caller holds on `lager` (the
// customer module's warehouse connection): used when the order is cancelled. Throws db::DbError.
void deleteOpenItems(const db::Connection& lager, const QString& stored, const QString& customer);

// The customer of the open item of an order number (order numbers are unique across all
// customers); empty when the order has no open item. Throws db::DbError.
QString openItemCustomer(const app::Session& session, const QString& stored);

// The workstation's rights (AKSYSTEMPRV) as read when the customer module opened, false when they
// could not be read: R_OPSEHEN (the open items may be seen), R_OPAENDERN (payments and dunning
// changes), R_OPLOESCHEN (delete).
bool maySeeOpenItems(const app::Session& session);
bool mayChangeOpenItems(const app::Session& session);
bool mayDeleteOpenItems(const app::Session& session);

// The visible columns of the list in their order, and their captions ("Rechnungsdatum", ...).
const QStringList& openItemColumns();
QString openItemCaption(const QString& column);

// The payment proposal of the payment dialog: with something paid the rest due,
// Runden2(invoice - paid), as "60,00"; with nothing paid, or when the rest cannot be computed,
// the invoice amount as stored.
QString proposedPayment(const QString& invoiceText, const QString& paidText);
// The amount field after leaving it: a number becomes Runden2 of it with two decimals
// ("40" -> "40,00"); other text stays as typed.
QString formattedAmountInput(const QString& text);

struct PaymentResult {
    enum Outcome {
        Partial, // the item stays open with the new amount paid
        Settled, // the order is paid ("J") and the item deleted
        Refused, // nothing written: the message says why (amount, date, item gone)
        Failed   // nothing written: the database's text, the cause in detail
    } outcome = Refused;
    PaymentResult() = default;
    PaymentResult(Outcome o, QString text = {}, QString cause = {})
        : outcome(o), message(std::move(text)), detail(std::move(cause)) {}
    QString message;
    QString detail;
    app::Decimal paid; // the item's amount paid after the payment
    app::Decimal rest; // Runden2(invoice - paid)
    bool ok() const { return outcome == Partial || outcome == Settled; }
};

// A payment of `amountText` (German format; zero and negative amounts are accepted) on `date`:
// the item is read under lock, paid = its ZAHLBETRAG + amount; while Runden2(invoice - paid) > 0
// the item gets ZAHLBETRAG and ZAHLDATUM, otherwise it is deleted and the order marked paid;
// the order gets ZAHLBETRAG, ZAHLDATUM, MAHNSTUFE and BEZAHLT in the same transaction.
// `underLock` runs after the item was read under lock (tests: another workstation paying).
PaymentResult pay(const app::Session& session, const QString& stored, const QString& customer,
                  const QString& amountText, const QDate& date, const std::function<void()>& underLock = {});

// The outcome of a dunning-level change or a deletion.
struct ItemResult {
    enum Outcome {
        Changed,   // written
        Unchanged, // nothing to do (level not higher, level 0, item gone)
        Cancelled, // the question was answered "No"
        Refused,   // the message says why
        Failed     // the database's text, the cause in detail
    } outcome = Unchanged;
    ItemResult() = default;
    ItemResult(Outcome o, QString text = {}, QString cause = {}, int levelAfter = 0)
        : outcome(o), message(std::move(text)), detail(std::move(cause)), level(levelAfter) {}
    QString message;
    QString detail;
    int level = 0; // the item's level afterwards
};

// After a dunning letter of level n (1..4): only when the item's level is below n, MAHNSTUFE = n
// and MAHNDATUMn = today. A level outside 1..4 is refused with its text.
ItemResult raiseDunningLevel(const app::Session& session, const QString& stored, const QString& customer,
                             int level, const QDate& today = QDate::currentDate());
// "&Mahnstufe reduz.": asks, then a level a of 1..4 drops to a - 1 and MAHNDATUMa is cleared.
// Throws app::QuestionUnanswered when the question stays unanswered.
ItemResult lowerDunningLevel(const app::Session& session, app::Asker& asker, const QString& stored,
                             const QString& customer);
// "L&öschen": asks, then deletes the item; the order is not touched. Throws
// app::QuestionUnanswered when the question stays unanswered.
ItemResult deleteOpenItem(const app::Session& session, app::Asker& asker, const QString& stored,
                          const QString& customer);

// The open-items list: the visible columns first, in their order, then the other columns of
// the table; sorted by one visible column (at first RECHNUNGSDATUM, newest first).
class OpenItemListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit OpenItemListModel(const db::Connection& lager, QObject* parent = nullptr);

    // Reads the list again in the current order. Throws db::DbError.
    void refresh();
    // Sorted by a visible column; anything else throws db::DbError (ErrorKind::Refused).
    void sortBy(const QString& column, bool descending);
    // A click on a column title: the sorted column reverses its order, another one starts
    // descending. Hidden columns are not sorted (false).
    bool sortByClick(int section);
    QString sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }

    // The statement without ORDER BY, and the ORDER BY terms of the current order.
    static QString selectStatement();
    QString orderBy() const;

    bool isVisibleColumn(int section) const;
    QString stored(int row) const;
    QString customer(int row) const;
    QString text(int row, const QString& column) const;
    // Row of an item, fetching further rows as needed; -1 when not listed.
    int rowOf(const QString& stored, const QString& customer);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column of the invoice amount (GESAMTBRUTTO); -1 before the list is read.
    int amountColumn() const { return m_amountColumn; }

private:
    const db::Connection& m_lager;
    QList<bool> m_rightAligned;
    int m_amountColumn = -1;
    QString m_sortColumn = QStringLiteral("RECHNUNGSDATUM");
    bool m_descending = true;
};

// The status line: the number of items and the sum of their invoice amounts; both 0 when a
// row cannot be read. Walks the whole list.
struct ListTotals {
    int count = 0;
    app::Decimal sum;
};
ListTotals listTotals(OpenItemListModel& list);
// "Offene Posten: N     Summe Rechnungsbeträge: S" (the sum without fixed decimals).
QString statusText(const ListTotals& totals);

// The reports of the window, in the order of its choice.
const QStringList& reportChoices(); // "Mahnung / Stufe1", ..., "OP-Liste - Typ3"
bool isDunningLetter(int choice);

struct PrintResult {
    reports::Outcome job;
    ItemResult raised; // dunning letters: the raising of the level afterwards
};

// Prints report `choice` for the item (`stored`, `customer`): the item's columns as "OP_"
// variables and its customer's columns as variables. A dunning letter carries the item's own
// row only and raises the item to its level after the job (whatever the job's outcome); the
// lists carry the whole list in the order given.
PrintResult printOpenItemReport(app::Session& session, reports::ReportFrontend& frontend, int choice,
                                const QString& stored, const QString& customer, const QString& orderBy,
                                reports::Target target = reports::Target::Preview,
                                const QString& pdfPath = {}, const QDate& today = QDate::currentDate());

} // namespace tolvex::sales
