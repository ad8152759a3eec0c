#pragma once

#include "app/questions.h"
#include "app/session.h"
#include "db/connection.h"
#include "reports/reportcontrol.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace tolvex::purchasing {

// A refused operation: the message the user sees and the column whose field gets the focus
// (empty: none). Nothing was written, except where an operation says so.
class Refused : public std::runtime_error {
public:
    enum class Severity { Information, Warning, Error };
    explicit Refused(QString text, QString field = {}, Severity severity = Severity::Warning);
    const QString& text() const { return m_text; }
    const QString& field() const { return m_field; }
    Severity severity() const { return m_severity; }

private:
    QString m_text;
    QString m_field;
    Severity m_severity;
};

// A statement with its bound values.
struct Statement {
    QString sql;
    QList<QPair<QString, QVariant>> params;
};

// ---------------------------------------------------------------------------------------------
// The supplier record (Lieferanten)

enum class FieldType { Text, Integer };
struct SupplierColumn {
    QString name;    // column of Lieferanten
    QString caption; // field and grid caption
    FieldType type;
    bool shown; // FREIFELD4 and FREIFELD5 exist but are not shown
};
// All columns of Lieferanten in table order; the fixed list every column name given by a user
// is checked against.
const QList<SupplierColumn>& supplierColumns();
// The column of that name (case-insensitive), or nullptr.
const SupplierColumn* supplierColumn(const QString& name);
// The columns the supplier list can be sorted by, in the order of the sort menu.
const QStringList& supplierSortColumns();

struct Supplier {
    QString nummer;                // LIEFERANTENNUMMER as typed
    QHash<QString, QString> texts; // text columns by upper-case name; missing ones are empty

    QString text(const QString& column) const { return texts.value(column.toUpper()); }
    void set(const QString& column, const QString& value) { texts.insert(column.toUpper(), value); }
};

// The proposal for a new supplier's number: ALSYSTEM.LIEFERANTENNUMMER, read fresh, + 1;
// "0" when the counter is empty or unreadable.
QString proposeSupplierNumber(const db::Connection& lager);

// The counter step of a save: when `numberText` is the current proposal, the counter is set to
// it; an empty or unreadable counter is set to 0. Each a one-column conditional update in a short
// transaction of its own.
void takeOverSupplierCounter(const db::Connection& lager, const QString& numberText);

// Saves a new supplier after the checks, in this order: number given, NAME1 given, the texts
// fit (Latin-1, width), the counter step (it stays advanced after a later refusal), number not
// used, NAME1 not used. A refusal throws Refused with the field; a duplicate that slips in
// between check and insert gives the same message. Returns the number saved.
int insertSupplier(const db::Connection& lager, const Supplier& supplier);

// Writes the text columns of a saved supplier. Number and NAME1 cannot be changed once saved:
// the supplier is found by its number, and a NAME1 that differs from the stored one is refused.
// The counter step runs as for a new supplier.
void updateSupplier(const db::Connection& lager, const Supplier& supplier);

std::optional<Supplier> readSupplier(const db::Connection& lager, int number);

// Asks catalogue message 253; on Yes deletes the supplier row and nothing else (its pool rows
// stay and drop out of the pool views; articles keep their supplier columns). False when the
// answer was No. Throws QuestionUnanswered, DbError.
bool deleteSupplier(const db::Connection& lager, app::Asker& asker, int number);

// ---------------------------------------------------------------------------------------------
// The supplier list: sort, search and filter

enum class SearchMode { Suchen, FilterExakt, FilterTeilstring };

// All suppliers by number and NAME1, as the window opens the list.
Statement supplierListStatement();
// All suppliers by a sort column: texts without regard to case, the number by its value (2 before 10).
// A column not in supplierSortColumns() is refused.
Statement sortedSupplierStatement(db::Dialect dialect, const QString& sortColumn);
// The filter of mode FilterExakt (term converted to the column's type, else refused with the
// conversion message, an error, focus on the term) or FilterTeilstring (upper-cased partial
// match), ordered by the sort column. Columns off the fixed lists are refused.
Statement supplierFilterStatement(db::Dialect dialect, SearchMode mode, const QString& column,
                                  const QString& term, const QString& sortColumn);
// "Der Wert "term" wurde in dem Feld column nicht gefunden".
QString emptyFilterMessage(const QString& column, const QString& term);

// The articles whose current supplier this is (LIEFERANT_NAME1 = NAME1), by article number.
Statement articlesOfSupplierStatement(int number, const QString& name1);

// The orders of the deliveries list ("Sortieren nach ..") and the deliveries of a supplier,
// all or those of one article (`article` not empty). A sort index out of range is refused.
const QStringList& deliverySortChoices();
Statement deliveriesStatement(int number, const QString& name1, const QString& article, int sortChoice);

// ---------------------------------------------------------------------------------------------

// A read-only result for the grids: the rows of a statement, columns by name, captions and
// display formats set by the caller. The edit role gives the typed values (for the grid search).
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr);

    // Runs the statement and holds its rows. Throws DbError (the rows stay as they were).
    void load(const db::Connection& connection, const Statement& statement);
    void clear();
    const Statement& statement() const { return m_statement; }

    // Captions by column name (upper-case); columns without one show their name.
    void setCaptions(const QHash<QString, QString>& captions) { m_captions = captions; }
    // Columns shown with two decimals ("#########0.00").
    void setMoneyColumns(const QStringList& columns) { m_money = columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString columnName(int column) const { return m_columns.value(column); }
    int columnOf(const QString& name) const;
    QVariant value(int row, const QString& column) const;
    // First row whose column holds `value` (compared as text), or -1.
    int find(const QString& column, const QVariant& value) const;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    Statement m_statement;
    QHash<QString, QString> m_captions;
    QStringList m_money;
};

// ---------------------------------------------------------------------------------------------
// Printing from the supplier window

// The report choice of the window, in its order: "Akt. Lieferant m. Artikel", "Alle Lieferanten
// m. Artikeln", "Lieferantenübersicht", "Lieferungen dieses Lieferanten".
const QStringList& supplierReportChoices();

struct SupplierReportData {
    Statement list; // the supplier list's current statement (filter and sort)
    int number = 0; // the current supplier
    QString name1;
    Statement deliveries; // the deliveries statement as shown
};

// Runs one report choice through the session's report control.
reports::Outcome printSupplierReport(app::Session& session, reports::ReportFrontend& frontend, int choice,
                                     const SupplierReportData& data, reports::Target target,
                                     const QString& pdfPath = {});

// The supplier in a row of a supplier list.
Supplier supplierAt(const ResultModel& list, int row);

} // namespace tolvex::purchasing
