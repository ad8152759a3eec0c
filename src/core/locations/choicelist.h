#pragma once

#include "db/connection.h"
#include "locationtext.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>

namespace tolvex::app {
class SettingsRow;
}

namespace tolvex::locations {

// ALSYSTEM.LAGERORTVORSCHLAG: which locations the receipt list (and the transfer's target
// list) offers.
enum class ProposalMode {
    A,   // the article's own locations, then every other location of the master
    AST, // own unblocked locations, then every other unblocked location that suits the article
    AF,  // only free, unblocked locations that suit the article
    AF1, // as AF; the bookings fix the quantity to 1
    AFZ, // own unblocked locations, then free unblocked locations that suit the article
};
// "AST", "AF", "AF1", "AFZ"; any other value counts as "A".
ProposalMode proposalModeOf(const QString& value);
ProposalMode proposalMode(const app::SettingsRow& alsystem);
QString proposalModeText(ProposalMode mode);

// One entry of a choice list. The figures are filled when the list is read with totals (the
// chart of the bookings): the article's stock there (own entries), the stock of all articles
// there and the location's capacity.
struct ChoiceEntry {
    LocationRef ref;
    bool own = false;
    bool inMaster = true;
    double ownStock = 0;
    double totalStock = 0;
    double bestandMax = 0;

    // "1 | R01-02"; built when asked for, so that a long list costs no texts up front.
    QString text() const { return formatEntry(ref.lager, ref.ort); }
};

} // namespace tolvex::locations
Q_DECLARE_TYPEINFO(tolvex::locations::ChoiceEntry, Q_RELOCATABLE_TYPE);
namespace tolvex::locations {

struct ChoiceList {
    QList<ChoiceEntry> entries;
    int ownCount = 0;  // entries with a smaller index are own locations (drawn lime green)
    int selected = -1; // the entry chosen automatically, or -1

    QStringList texts() const;
};

// What an article requires of its locations (Stammdaten.ERFORD_LAGER, ERFORD_LAGERORTTYP).
struct ArticleRequirement {
    QString lager; // warehouse number as text, empty for none
    QString typ;   // location type, empty for none (then only locations without a type suit)
};
ArticleRequirement articleRequirement(const db::Connection& conn, const QString& artikelnummer);

// `U_Geeignete_Lagerorte_Lesen`: the receipt list of an article by the proposal mode. Own
// entries come first (warehouse and location descending), the other master locations follow
// ordered by warehouse and location; all filters run in the database. An own entry is
// selected when the article has exactly one location row and it is offered; a list of exactly
// one entry has it selected. `withTotals` also reads the figures for the chart.
ChoiceList suitableLocations(const db::Connection& conn, const QString& artikelnummer, ProposalMode mode,
                             bool withTotals = false);
// The same into `list`, entry by entry: a failure (db::DbError) leaves the entries read so far
// in `list`, with the automatic choice of the own entries when they were read; the booking tabs
// keep them and end the building silently.
void readSuitableLocations(const db::Connection& conn, const QString& artikelnummer, ProposalMode mode,
                           bool withTotals, ChoiceList& list);

// The statements suitableLocations issues for an article, with their parameters, in order
// (for the benchmark, which runs them bare).
struct ChoiceStatement {
    QString sql;
    QList<QPair<QString, QVariant>> params;
};
QList<ChoiceStatement> suitableLocationStatements(const db::Connection& conn, const QString& artikelnummer,
                                                  ProposalMode mode, bool withTotals = false);

// Colour of the own entries.
inline QColor ownEntryColour() {
    return QColor(0x00, 0xFF, 0x00); // lime green
}

// A choice list as a model for a combo box: the entry texts, own entries on lime green.
class LocationChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LagerRole = Qt::UserRole + 1, OrtRole, OwnRole };

    explicit LocationChoiceModel(QObject* parent = nullptr);
    void setList(ChoiceList list);
    const ChoiceList& list() const { return m_list; }
    void clear() { setList({}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ChoiceList m_list;
};

} // namespace tolvex::locations
