#pragma once

// The location choice lists of the issue and transfer tabs (the receipt list and the transfer's
// target list are locations::suitableLocations), and the checks that a chosen location is one
// the list offers: before a booking, and again under the booking's locks.

#include "db/connection.h"
#include "locations/choicelist.h"
#include "locations/locationtext.h"

#include <optional>

namespace tolvex::movements {

// An entry of the issue list or of the transfer's source list: one of the article's rows, shown
// with its stock ("1 | R01-02 [Bstd.: 12]").
struct SourceEntry {
    locations::LocationRef ref;
    double bestand = 0;

    QString text() const { return locations::formatEntry(ref.lager, ref.ort, bestand); }
};

struct SourceList {
    QList<SourceEntry> entries;
    int selected = -1; // a list of exactly one entry has it selected

    QStringList texts() const;
};

// The issue list: the article's rows, oldest receipt first, without rows blocked for issues and
// rows whose location is missing from the master or blocked there.
SourceList issueLocations(const db::Connection& lager, const QString& artikelnummer);

// The transfer's source list: the same rows, warehouse and location descending, rows with stock
// 0 included.
SourceList transferSourceLocations(const db::Connection& lager, const QString& artikelnummer);

// A row of the location master as a booking needs it.
struct MasterRow {
    bool found = false;
    bool gesperrt = false;
    QString typ;
    double bestandMax = 0;
};
// Reads (and with `lock`, locks) one master row.
MasterRow readMaster(const db::Connection& lager, const locations::LocationRef& ref, bool lock);

// Whether a location holds no row of any article.
bool isFreeLocation(const db::Connection& lager, const locations::LocationRef& ref);

// Stock of all articles at a location (the capacity check).
double stockAt(const db::Connection& lager, const locations::LocationRef& ref);

// Whether the receipt list (or the transfer's target list) of the mode offers the location:
// `own` is whether the article has a row there. Reads the freeness only where the mode needs it.
bool receiptListOffers(const db::Connection& lager, locations::ProposalMode mode,
                       const locations::ArticleRequirement& requirement, const locations::LocationRef& ref,
                       bool own, const MasterRow& master);

// Why an issue (or a transfer source) may not take from a location, or nothing.
enum class SourceRefusal { NoRow, RowBlocked, MasterMissing, MasterBlocked };
std::optional<SourceRefusal> sourceRefusal(bool rowFound, bool rowBlocked, const MasterRow& master);

} // namespace tolvex::movements
