#pragma once

#include "db/connection.h"

#include <QString>
#include <functional>

namespace tolvex::app {

// Size and shape of a generated warehouse.
struct BulkOptions {
    int artikel = 1000;        // articles
    int lagerorte = 200;       // storage locations over all warehouses
    qint64 bewegungen = 10000; // journal rows (receipts, issues, transfers) over all years
    int kunden = -1;           // customers; -1: one per 20 articles, at least 10
    // Orders entered but not booked, beside the orders behind the issues, spread evenly over the
    // working days with 1 to 4 positions each; every third is invoiced and has its open item.
    int offeneAuftraege = 0;
    int jahre = 5;             // the journals reach this many years back from yesterday
    quint32 seed = 20240101;   // same seed, same data
    int rowsPerCommit = 10000; // rows per transaction
    // Indexes that are not keys are switched off while loading and rebuilt afterwards
    // (Firebird: ALTER INDEX INACTIVE/ACTIVE; MariaDB: dropped and created again).
    bool rebuildIndexes = true;
    // Firebird: the database's forced writes are switched off while loading and back on
    // afterwards (a load with them takes hours).
    bool forcedWritesOff = true;
    // One line per step and per few percent of the journal; may be empty.
    std::function<void(const QString&)> progress;
};

struct BulkResult {
    qint64 artikel = 0;
    qint64 lagerorte = 0;      // rows of Lager
    qint64 bestandszeilen = 0; // rows of Lagerorte
    qint64 eingaenge = 0;
    qint64 ausgaenge = 0;
    qint64 umbuchungen = 0;
    qint64 seriennummern = 0;    // rows of Seriennummern (numbers still in stock)
    qint64 seriennummernAlt = 0; // rows of Seriennummern_alt
    qint64 kunden = 0;
    qint64 auftraege = 0; // AUFTRAG rows (orders and quotes)
    qint64 auftragspositionen = 0;
    qint64 rows = 0; // all rows written
    double seconds = 0;
    double journalSeconds = 0; // time spent on the journals (for rows/s)
    double indexSeconds = 0;   // time spent rebuilding indexes
};

// Fills an initialised, empty installation with a large realistic warehouse: article groups,
// units, location types, suppliers, locations over several warehouses (and the blocked-stock
// warehouse 99), articles with supplier pools, receipts, issues and transfers spread over the
// years, serial- and batch-tracked articles, customers, orders and quotes with their issues.
// Every stock figure agrees with the journals: Stammdaten.LAGERBESTAND = sum of the article's
// Lagerorte rows = receipts - issues; each location row = receipts into it - issues from it
// - transfers out of it + transfers into it; each journal row's AKTGESAMTLAGERBESTAND is the
// running total in the order of date and time; the numbers in stock of a tracked article add
// up to its stock.
//
// `kunden` is the customer database (customers go there; orders, positions and open items
// into the warehouse database); nullptr leaves customers and orders out.
// Refuses (DbError, ErrorKind::Refused) when the warehouse already holds articles, locations,
// suppliers or movements. Throws DbError on any database failure; rows committed so far stay.
BulkResult fillBulkData(const db::Connection& lager, const db::Connection* kunden,
                        const BulkOptions& options);

// The generator's supplier name number i (from 0): unique for every i within the 30 characters
// of Lieferanten.NAME1.
QString bulkSupplierName(int i);

} // namespace tolvex::app
