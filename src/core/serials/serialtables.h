#pragma once

#include "analysis/lazyquerymodel.h"
#include "db/connection.h"
#include "db/schema.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tolvex::serials {

// =============================================================================================
// The serial and batch number window's data: the numbers in stock (Seriennummern) and the
// issued numbers (Seriennummern_alt), for all articles or the current one, with search, filter
// and, behind the settings password, editing of single rows.
// =============================================================================================

enum class SerialView { InStock, Issued };
enum class ArticleMode { All, CurrentArticle };

QString tableOf(SerialView view); // "Seriennummern" / "Seriennummern_alt"
// "EINGANGSDATUM desc, E_UHRZEIT desc, SERIENCHARGENNUMMER desc" and the issued twin.
QString sortOf(SerialView view);
// The heading above the grid; the issued view's is drawn red.
QString headingOf(SerialView view, ArticleMode mode);
// Grid captions of the columns.
QHash<QString, QString> captionsOf(SerialView view);
// The columns the grid shows, in table order: all but ID; ARTIKELNUMMER only for all articles.
QStringList visibleColumns(SerialView view, ArticleMode mode);
// The saved column layout's key: "AktSerChar" / "AltSerChar".
QString layoutKey(SerialView view);

// A filter of the search bar ("Filter/Exakt" or "Filter/Teilstring").
struct SerialFilter {
    QString field; // a column of the shown table
    QString op;    // "=", ">", "<", ">=", "<=", "<>" (exact filter)
    QString term;  // as typed
    bool partial = false;
};
QStringList filterOperators();

// A filter that cannot run: the field or operator is not allowed, or the term does not fit
// the field's type (the message says which).
class FilterRefused : public std::runtime_error {
public:
    explicit FilterRefused(QString text) : std::runtime_error(text.toStdString()), m_text(std::move(text)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

struct SerialStatement {
    QString sql;
    analysis::Params params;
};

// "SELECT * from <table> [WHERE ...] ORDER BY <sort>": the article of the current-article mode
// (`artikelnummer`) and the filter, if any. Throws FilterRefused.
SerialStatement serialStatement(SerialView view, ArticleMode mode, const QString& artikelnummer,
                                const std::optional<SerialFilter>& filter, db::Dialect dialect);

// Reads a typed value for a column of the table ("" -> NULL): text as typed (its width checked),
// numbers in the German format, dates "TT.MM.JJJJ". Throws FilterRefused with the filter's
// message ("Der Wert ... konnte nicht ... konvertiert werden") when it does not fit.
QVariant valueForColumn(SerialView view, const QString& column, const QString& text);

// Printing ("Dr&ucken"): the report choice's entries and, for a view, the job title and project,
// or the warning that the choice is not available for the view.
QStringList reportChoices(); // "Serien-/Chargennummern", "Seiren-/Chargenhaltbarkeit"
struct SerialPrint {
    QString title;
    QString project;
    QString refusal; // not empty: shown instead of printing
};
SerialPrint serialPrint(SerialView view, int choice);

// The grid's model: rows read lazily; in the editing mode ("Ändern") cells can be changed and
// rows deleted. Changes of a row are held until the row is posted (submitRow, or moving to
// another row), then written with one UPDATE of that row by its key; cancelRow drops them.
class SerialTableModel : public analysis::LazyQueryModel {
    Q_OBJECT
public:
    explicit SerialTableModel(QObject* parent = nullptr);

    // Opens the view; throws FilterRefused for a bad filter (the model is then unchanged).
    bool open(const db::Connection& lager, SerialView view, ArticleMode mode, const QString& artikelnummer,
              const std::optional<SerialFilter>& filter = std::nullopt);
    SerialView view() const { return m_view; }
    bool filtered() const { return m_filtered; }

    void setEditable(bool on);
    bool editable() const { return m_editable; }

    // The row whose changes are pending, or -1.
    int pendingRow() const { return m_pendingRow; }
    // Writes the pending changes. Throws db::DbError (the changes stay pending) or
    // FilterRefused for a value that does not fit.
    void submitRow();
    void cancelRow();
    // Deletes the row from its table (and the model). Throws db::DbError.
    void deleteRow(int row);

    // Finds the row of a number (article and number); -1 when not among the rows (all rows are
    // read for it).
    int rowOfNumber(const QString& artikelnummer, const QString& nummer);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Takes the typed text of a cell (Qt::EditRole, a QString); refuses (false) a value that
    // does not fit the column; the message is in lastRefusal().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    const QString& lastRefusal() const { return m_refusal; }

private:
    SerialView m_view = SerialView::InStock;
    bool m_filtered = false;
    bool m_editable = false;
    int m_pendingRow = -1;
    QVariantList m_original; // the pending row as read
    QVariantList m_changed;  // with the changes
    QString m_refusal;
};

} // namespace tolvex::serials
