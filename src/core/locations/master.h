#pragma once

#include "db/connection.h"
#include "locationtext.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QVariant>
#include <array>
#include <optional>

namespace tolvex::locations {

// Table names as the schema spells them.
inline constexpr char kLagerTable[] = "Lager";
inline constexpr char kLagerorteTable[] = "Lagerorte";

// ---------------------------------------------------------------------------------------------
// The location master (Lager)

// One row of the master as the window edits it. DATUM is written by the generator only.
struct LocationRecord {
    int lager = 0;
    QString ort;
    QString beschreibung;
    QString beschreibung2;
    QString typ;
    double bestandMax = 0; // 0: no limit
    bool gesperrt = false;
    bool blocklager = false;
    std::array<QString, 4> freifeld;
    QDate datum;

    LocationRef ref() const { return {lager, ort}; }
};

// The fields of a master row shown in the window's grid and offered by its field choice,
// in grid order.
enum class FieldType { Text, Integer, Float, Date };
struct MasterColumn {
    QString name;    // column of Lager
    QString caption; // grid caption
    FieldType type;
};
const QList<MasterColumn>& masterColumns();
// The column of that name (case-insensitive) from the fixed list, or nullptr.
const MasterColumn* masterColumn(const QString& name);

// Reads one row; nullopt when there is none.
std::optional<LocationRecord> readLocation(const db::Connection& lager, const LocationRef& ref);

// Saves a new row after the checks of the master, in this order: name not empty, no forbidden
// character, name not used in any warehouse; then warehouse 1 to 99 and the widths of the
// text fields. A refusal throws Refused with its message; a duplicate that slips in between
// check and insert gives the same message. Afterwards a new location type is added to
// LAGERORTTYP (its failures are ignored). Blocked "N", Blocklager "N" unless set.
void createLocation(const db::Connection& lager, const LocationRecord& record);

// Writes the changeable columns of an existing row (warehouse and name stay). Throws Refused
// for texts that do not fit, DbError when the row is gone.
void updateLocation(const db::Connection& lager, const LocationRecord& record);

// Sets or clears the block of a master row ("J" / "N"); one transaction.
void setLocationBlocked(const db::Connection& lager, const LocationRef& ref, bool blocked);

// Deletes a master row unless an article row (any stock) refers to it: then Refused with
// "An diesem Lagerort lagern Artikel - löschen ist somit nicht möglich". One transaction that
// locks the master row first.
void deleteLocation(const db::Connection& lager, const LocationRef& ref);

// The location types of LAGERORTTYP, sorted.
QStringList locationTypes(const db::Connection& lager);

// ---------------------------------------------------------------------------------------------
// Finding locations: the search modes of the window

enum class SearchMode { Suchen, FilterExakt, FilterTeilstring, FreieLagerorte, GesperrteLagerorte };

struct MasterFilter {
    SearchMode mode = SearchMode::Suchen;
    QString column; // a name of masterColumns() for modes FilterExakt / FilterTeilstring
    QString text;
};

struct Statement {
    QString sql;
    QList<QPair<QString, QVariant>> params;
};

// The unfiltered list: all rows ordered by warehouse and location.
Statement masterStatement();
// The statement of a filter mode. The column must be one of masterColumns(), else Refused
// (NameNichtErlaubt); the text is converted to the column's type, else Refused with
// "Der Wert ... konnte nicht entsprechend ... konvertiert werden ..." (an error).
// Mode Suchen has no statement (it is the unfiltered list).
Statement filterStatement(db::Dialect dialect, const MasterFilter& filter);
// Message of a filter without result ("Der Wert ... wurde in dem Feld ... nicht gefunden" or
// "Der Filter liefert kein Ergebnis ...").
QString emptyFilterMessage(const MasterFilter& filter);
// The message line of modes FreieLagerorte and GesperrteLagerorte; empty for the others.
QString filterNotice(SearchMode mode);

// The location master as a read-only table for the grid: the columns of masterColumns().
// Blocked rows can be told by isBlocked(). The edit role gives the typed values (integer,
// floating point, date, text), as the grid search (articles::searchGrid) compares them.
class LocationMasterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LocationMasterModel(QObject* parent = nullptr);

    // Runs the statement on the connection and holds its rows. Throws DbError.
    void load(const db::Connection& lager, const Statement& statement);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    LocationRecord record(int row) const;
    LocationRef ref(int row) const;
    bool isBlocked(int row) const;
    // Row of a location, or -1.
    int find(const LocationRef& ref) const;
    // Column index of a field name, or -1.
    int columnOf(const QString& name) const;

private:
    QList<QVariantList> m_rows;
};

// ---------------------------------------------------------------------------------------------
// Articles at a location and their sums

struct ArticleAtLocation {
    QString artikelnummer;
    double bestand = 0;
    QString bezeichnung1, bezeichnung2, bezeichnung3;
    QString gruppe;
    double ekEuro = 0;
    double vkEuro = 0;
    double verpackungseinheit = 0;
    bool gesperrt = false; // the article row's issue block
};

// The article rows at a location joined with their articles, by article number.
QList<ArticleAtLocation> articlesAt(const db::Connection& lager, const LocationRef& ref);

struct LocationSums {
    double bestand = 0;
    double ek = 0;
    double vk = 0;
    bool fehlendeEk = false;
    bool fehlendeVk = false;

    // "Summen: Lagerortbestände: 12 /  EK/Euro: 3,40 € /  VK/Euro: 5,00 €" with the notes of
    // missing prices.
    QString line() const;
};
// Stock × price per article, divided by the packing unit when that is greater than 1.
LocationSums sumsOf(const QList<ArticleAtLocation>& rows);

// Sum of the stock at a location ("Summe"); nullopt when no article row is there.
std::optional<double> stockSumAt(const db::Connection& lager, const LocationRef& ref);

// Money as the window writes it: German currency with two decimals ("1.234,50 €").
QString currencyText(double value);

// The articles at a location for the grid: number, stock, descriptions, group, prices,
// packing unit, issue block; blocked rows are drawn red.
class ArticlesAtLocationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ArticlesAtLocationModel(QObject* parent = nullptr);
    void setRows(QList<ArticleAtLocation> rows);
    const QList<ArticleAtLocation>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ArticleAtLocation> m_rows;
};

} // namespace tolvex::locations
