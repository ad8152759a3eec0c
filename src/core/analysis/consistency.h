#pragma once

#include "db/connection.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace tolvex::analysis {

// What the database check looks for. Each kind is checked with a few set-based statements
// (grouped sums over the whole tables), never one statement per article.
enum class FindingKind {
    BestandLagerorte,   // Stammdaten.LAGERBESTAND differs from the sum of the article's Lagerorte rows
    BestandBewegungen,  // Stammdaten.LAGERBESTAND differs from sum(Eingang) - sum(Ausgang)
    BestandOhneArtikel, // Lagerorte rows of an article that Stammdaten does not hold
    LagerortOhneStamm,  // Lagerorte rows whose (LAGER, LAGERORT) is missing in Lager
    DoppelteSchluessel, // uniqueness the tables cannot declare: one-row tables, main location
    Seriennummern,      // serial and batch quantities that do not add up
    LagerortBewegungen, // optional: a location row differs from the movements of its location
    Unplausibel,        // an article's stock or the sum of its location rows is not finite or
                        // beyond the plausible range of a quantity
};

inline constexpr FindingKind allFindingKinds[] = {
    FindingKind::BestandLagerorte,   FindingKind::BestandBewegungen,  FindingKind::BestandOhneArtikel,
    FindingKind::LagerortOhneStamm,  FindingKind::DoppelteSchluessel, FindingKind::Seriennummern,
    FindingKind::LagerortBewegungen, FindingKind::Unplausibel,
};

struct Finding {
    FindingKind kind;
    QString artikel; // empty for findings that concern no article
    QString text;    // the detail line as shown
};

struct ConsistencyOptions {
    // Also compare every location row with the movements booked at its location (receipts in,
    // issues out, transfers out and in). Holds for data that only the bookings wrote; a
    // stocktaking books its differences without a location and so shows up here.
    bool lagerortBewegungen = false;
    // Detail lines listed per kind; the counts always cover everything.
    int maxListed = 200;
    // Connections for the one-row tables of the other databases; may be null.
    const db::Connection* privat = nullptr;
    const db::Connection* kunden = nullptr;
};

struct ConsistencyReport {
    QDateTime when;
    qint64 artikel = 0;
    qint64 bestandszeilen = 0;
    qint64 eingaenge = 0;
    qint64 ausgaenge = 0;
    qint64 seriennummern = 0;
    QMap<FindingKind, qint64> counts; // every kind that was checked, 0 included
    QList<Finding> listed;            // at most maxListed per kind

    qint64 total() const;
    bool isConsistent() const { return total() == 0; }
    qint64 count(FindingKind kind) const { return counts.value(kind, 0); }
};

// Steps of the check for a progress display: text and percent done.
using ProgressFn = std::function<void(const QString& step, int percent)>;

// Checks the warehouse database without changing anything. Quantities count as equal within
// 1e-6 (the bookings round every quantity to 6 decimals). On MariaDB all statements read one
// consistent snapshot; on Firebird each statement reads what is committed when it runs, so
// bookings running meanwhile may show up as findings — check again when nobody books.
// Throws DbError.
ConsistencyReport checkConsistency(const db::Connection& lager, const ProgressFn& progress = {},
                                   const ConsistencyOptions& options = {});

// Heading of a kind, from the message catalogue.
QString kindTitle(FindingKind kind);

// The report as text: header, one block per kind with its count and detail lines, result.
QString reportText(const ConsistencyReport& report);

} // namespace tolvex::analysis
