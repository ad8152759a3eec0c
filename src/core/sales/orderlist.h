#pragma once

// The order list of the customer window's tab "Aufträge": every order and quote of AUFTRAG,
// sorted by a column of a fixed list (descending first, a second click reverses), optionally
// only those of one customer; the rights of the tab and the printed order lists.

#include "reports/reportcontrol.h"

#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tolvex::app {
class Session;
}
namespace tolvex::db {
class Connection;
}

namespace tolvex::sales {

class OrderListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit OrderListModel(const db::Connection& kundeLager, QObject* parent = nullptr);

    // The columns the list may be sorted by (the columns of AUFTRAG).
    static const QStringList& sortColumns();

    // A click on a column title: the sorted column again reverses the order, another column is
    // sorted descending. Throws db::DbError (Refused for a column outside sortColumns(), before
    // any statement is built; the order stays as it was).
    void sortBy(const QString& column);
    // Sorts by `column` in the given direction (the same checks).
    void setSort(const QString& column, bool descending);
    QString sortColumn() const { return m_sortColumn; }
    bool isDescending() const { return m_descending; }

    // Only the orders of `customer` (bound), or all of them (nullopt). Re-reads the list.
    void setCustomerFilter(const std::optional<QString>& customer);
    std::optional<QString> customerFilter() const { return m_customer; }

    // Reads the list again with the current statement, filter and order.
    void refresh();

    // The statement without its order (with the filter's WHERE), its values (P1 …) and the
    // ORDER BY terms, as the printed lists take them.
    QString statement() const;
    QVariantList boundValues() const;
    QString orderBy() const;

    // The stored number (with "ANG" for a quote), the customer and the kind of a row.
    QString storedNumber(int row) const;
    QString customer(int row) const;
    bool isQuote(int row) const;
    bool isBooked(int row) const;
    // The row of a document, fetching further rows as needed; -1 when it is not listed.
    int rowOf(const QString& stored, const QString& customer);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void run();

    const db::Connection& m_lager;
    QString m_sortColumn;
    bool m_descending = true;
    std::optional<QString> m_customer;
};

// The rights of the tab: "Aufträge / Offene Posten sehen" (R_AUFTRAGOPSEHEN "J"), "Aufträge
// bearbeiten" (R_AUFTRAGAENDERN: only "N" withholds it) and "Offene Posten sehen" (R_OPSEHEN "J").
struct OrderRights {
    bool see = false;
    bool change = false;
    bool openItems = false;
};
OrderRights orderRights(const app::Session& session);

// The customer choice of the order window: every customer of "SELECT * FROM Kunden ORDER BY
// NAME" as NAME/NAME2/VORNAME/STRASSE/PLZ/ORT[KDNR]; the number is carried apart. Throws
// db::DbError.
struct CustomerChoice {
    QString number;
    QString text;
};
QList<CustomerChoice> customerChoices(const db::Connection& kunden);

// What the order window reads of AKSystem when it is shown: whether the number may be edited
// (AUFTRAGSNUMMER_FREI_VERGEBEN "J"), the reduced VAT rate (a position's rate above it is
// "Normal") and the captions of the free fields (NAME_AUFTRAG_FREIFELD1..4; empty: the default).
struct OrderWindowSettings {
    bool numberEditable = false;
    int reducedRate = 0;
    QStringList freeFieldCaptions = QStringList(4, QString());
};
OrderWindowSettings orderWindowSettings(const app::Session& session);

// The printed order lists of "D&rucken", in the order of the popup.
enum class OrderListPrint { Sales, Payments, List1, List2, List3 };
QString orderListPrintCaption(OrderListPrint print);
const QList<OrderListPrint>& orderListPrints();

// Prints the listed documents (the list's statement, values and order over the customer
// module's warehouse connection) to the target. An empty list informs through the frontend
// "Es befinden sich (noch) keine Aufträge in der Tabelle …" and prints nothing.
reports::Outcome printOrderList(app::Session& session, reports::ReportFrontend& frontend,
                                const OrderListModel& list, OrderListPrint print,
                                reports::Target target = reports::Target::Preview,
                                const QString& pdfPath = {});

} // namespace tolvex::sales
