#pragma once

#include "app/session.h"
#include "db/connection.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

namespace tolvex::articles {

// The lookup tables the settings dialogs maintain: the warehouse's groups, units, location
// types and remark texts, and the customer groups. Entries are added where they are used;
// here they are only shown and deleted.
struct LookupTable {
    QString caption;   // the choice of "Welche Tabelle bearbeiten.."
    QString table;     // fixed table name
    QString keyColumn; // the entry's column
    QString fieldCode; // remark tables: "B1" ... "B5" (WELCHES_FELD = :P1); else empty
    QString ending;    // the statement's ending after the table name
    bool customer = false;

    bool isRemarks() const { return !fieldCode.isEmpty(); }
    bool isLocationTypes() const;
    // "SELECT * FROM " + table + ending.
    QString statement() const;
};

// The choices of the main settings dialog, in order (the first is preselected).
const QList<LookupTable>& warehouseLookupTables();
// The single choice of the customer settings dialog ("Kundengruppe", N_GRUPPEN).
const LookupTable& customerGroupTable();

// Runs the table's statement (remark tables with the field code as :P1) and returns the
// active query for a read-only grid. Throws DbError.
QSqlQuery openLookupTable(const db::Connection& connection, const LookupTable& table);

// Whether an article requires the location type: some Stammdaten.ERFORD_LAGERORTTYP begins
// with the entry, ignoring case. Throws DbError.
bool locationTypeRequired(const db::Connection& lager, const QString& type);

enum class LookupDeletion { Deleted, StillRequired };
// Deletes the entry (for remark tables: of the table's field code). A location type that an
// article still requires is kept (StillRequired). Groups, units, remarks and customer groups are
// deleted without a check; the articles and customers keep their text. Throws DbError.
LookupDeletion deleteLookupEntry(const db::Connection& connection, const LookupTable& table,
                                 const QString& entry);

// "Tab. Ansichten Reset": deletes every saved grid layout of the workstation and marks the run,
// so that no grid asks to save its layout until the next start. Throws DbError (nothing marked).
void resetLayouts(app::Session& session);

} // namespace tolvex::articles
