#pragma once

// Serial and batch numbers as the receipt and the issue book them: the tables of the tabs, their
// checks before the booking, the rows written inside the booking's transaction, and the
// first-in-first-out choice of the numbers to issue.

#include "app/questions.h"
#include "app/systemsettings.h"
#include "db/connection.h"
#include "stock/outcome.h"
#include "stock/serialrows.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace tolvex::serials {

// The serial/batch tables of the tabs have a header row and 100 data rows.
inline constexpr int kTableRows = 100;
inline constexpr int kNumberWidth = 50;

using stock::IssueRow;
using stock::ReceiptRow;

// A number in stock (Seriennummern).
struct StockNumber {
    QString artikelnummer;
    QString nummer;
    double menge = 0;
    int lager = 0;
    QString ort;
    QDate eingangsdatum;
    QString eUhrzeit;
    QString haltbarkeit;
};

// A shelf-life date as typed ("1.2.14", "01.02.2014") in the short date format "dd.MM.yyyy";
// nothing when it is no date. Two-digit years 00-29 are 20xx, 30-99 19xx.
std::optional<QString> shortDate(const QString& text);

// The receipt table's check, before the booking: rows with a number, in table order (the
// number must not be in stock for the article nor twice in the table, the quantity a number
// greater than 0, the shelf-life date a date), then the sum against the receipt quantity
// (questions). Rewrites the shelf-life dates in `rows` on success. Returns a refusal or a
// silent stop; nothing when the booking may go on.
std::optional<stock::Result> checkReceiptRows(const db::Connection& lager, app::Asker& asker,
                                              const QString& artikelnummer, double menge,
                                              QList<ReceiptRow>& rows);

// The issue table's check: each number must be in stock for the article, its quantity a number
// greater than 0 and not above the stored quantity; then the sum against the issue quantity.
std::optional<stock::Result> checkIssueRows(const db::Connection& lager, app::Asker& asker,
                                            const QString& artikelnummer, double menge,
                                            const QList<IssueRow>& rows);

// The stored quantity of an article's number; nothing when it is not in stock. `lock` locks the
// row (inside a booking's transaction).
std::optional<double> storedQuantity(const db::Connection& lager, const QString& artikelnummer,
                                     const QString& nummer, bool lock = false);

// The article's numbers in stock, oldest receipt first (receipt date, time, number ascending).
QList<StockNumber> numbersInStock(const db::Connection& lager, const QString& artikelnummer);

// First in, first out ("in Warenausgang" in mode "F"): the rows that cover `menge`, regardless of
// their location. Errors: 1 the quantity is no number, 2 the numbers do not cover it, 3 other.
struct FifoRow {
    QString nummer;
    double menge = 0;
    int lager = 0;
    QString ort;
};
enum class FifoError { QuantityNotNumber = 1, NotEnough = 2, Other = 3 };
std::variant<QList<FifoRow>, FifoError> fifoFill(const db::Connection& lager, const QString& artikelnummer,
                                                 const QString& mengeText);
// The message of a FIFO error.
QString fifoMessage(FifoError error);

// Manual choice ("in Warenausgang" in mode "M"): writes the number with its quantity into the
// first empty row of the table (100 rows). Refuses a number already above that row, or a full
// table.
enum class TakeResult { Taken, AlreadyInTable, TableFull };
TakeResult takeNumber(QList<IssueRow>& table, const QString& nummer, double menge, int* row = nullptr);

// The issue mode of the workstation's settings: FIFO when WARENAUSGANG_MANUELL_FIFO_LIFO = "F".
bool fifoMode(const app::SettingsRow& alsystem);

// The numbers in stock of one article for the grid of the booking tabs.
class StockNumbersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StockNumbersModel(QObject* parent = nullptr);
    void load(const db::Connection& lager, const QString& artikelnummer);
    void clear();
    const QList<StockNumber>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<StockNumber> m_rows;
};

} // namespace tolvex::serials
