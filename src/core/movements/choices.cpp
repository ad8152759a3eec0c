/*
 * Reads the warehouse database for the location lists of the issue and transfer tabs, and decides
 * whether a chosen location is one such a list would offer. A single query in sourceList backs
 * both source lists, which differ only in their sort order. readMaster, isFreeLocation and stockAt
 * read one master row, a row count or a stock sum for one location. receiptListOffers and
 * sourceRefusal combine those reads into the checks made before a booking and again under its
 * locks. Every query carries kStep as its step text.
 */
#include "choices.h"

#include "db/dialect.h"
#include "db/query.h"

namespace tolvex::movements {

namespace {

// The step text every query here reports when it fails.
const QString kStep = QStringLiteral("Fehler beim Lesen der Lagerorte");

// Joins the article's rows with the location master. A row blocked in either table ('J') is left
// out, and a NULL blocked flag counts as not blocked. order is appended as raw SQL, so only the
// fixed strings of the two callers go there.
SourceList sourceList(const db::Connection& lager, const QString& artikel, const QString& order) {
    db::Query q(lager, kStep);
    q.setForwardOnly(true);
    q.prepare(
         QStringLiteral("SELECT O.LAGER, O.LAGERORT, O.LAGERORTBESTAND FROM Lagerorte O JOIN Lager L ON "
                        "L.LAGER = O.LAGER AND L.LAGERORT = O.LAGERORT WHERE O.ARTIKELNUMMER = :P1 AND "
                        "COALESCE(O.GESPERRT, '') <> 'J' AND COALESCE(L.GESPERRT, '') <> 'J' ORDER BY ") +
         order)
        .bind(QStringLiteral("P1"), artikel)
        .exec();
    SourceList list;
    while (q.next()) {
        SourceEntry e;
        e.ref = {q.integer(QStringLiteral("LAGER")), q.text(QStringLiteral("LAGERORT"))};
        e.bestand = q.number(QStringLiteral("LAGERORTBESTAND"));
        list.entries << e;
    }
    // Exactly one entry is preselected. With zero or several entries, selected stays -1.
    if (list.entries.size() == 1)
        list.selected = 0;
    return list;
}

// An empty warehouse requirement matches any warehouse. Otherwise the number is compared as
// decimal text, so 3 matches "3" but not "03". The location type must match exactly.
bool suits(const locations::ArticleRequirement& req, int lager, const QString& typ) {
    if (!req.lager.isEmpty() && QString::number(lager) != req.lager)
        return false;
    return typ == req.typ;
}

} // namespace

QStringList SourceList::texts() const {
    QStringList t;
    for (const SourceEntry& e : entries)
        t << e.text();
    return t;
}

SourceList issueLocations(const db::Connection& lager, const QString& artikel) {
    // Oldest receipt date first, with ties ordered by warehouse and location.
    return sourceList(lager, artikel, QStringLiteral("O.EINGANGSDATUM asc, O.LAGER, O.LAGERORT"));
}

SourceList transferSourceLocations(const db::Connection& lager, const QString& artikel) {
    return sourceList(lager, artikel, QStringLiteral("O.LAGER DESC, O.LAGERORT DESC"));
}

// With lock, the dialect's row-lock clause is appended. When no row is found, found stays false
// and the other fields keep their defaults. Only the exact text "J" counts as blocked.
MasterRow readMaster(const db::Connection& lager, const locations::LocationRef& ref, bool lock) {
    db::Query q(lager, kStep);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT LAGER, LAGERORT, LAGERORTTYP, GESPERRT, BESTAND_MAX FROM Lager WHERE "
                             "(LAGER = :P1) and (LAGERORT = :P2)") +
              (lock ? db::dialect::lockRows(lager.dialect()) : QString()))
        .bind(QStringLiteral("P1"), ref.lager)
        .bind(QStringLiteral("P2"), ref.ort)
        .exec();
    MasterRow m;
    if (q.next()) {
        m.found = true;
        m.gesperrt = q.text(QStringLiteral("GESPERRT")) == QLatin1String("J");
        m.typ = q.text(QStringLiteral("LAGERORTTYP"));
        m.bestandMax = q.number(QStringLiteral("BESTAND_MAX"));
    }
    return m;
}

// Counts rows of any article, not just the one being booked.
bool isFreeLocation(const db::Connection& lager, const locations::LocationRef& ref) {
    db::Query q(lager, kStep);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Lagerorte WHERE (LAGER = :P1) and (LAGERORT = :P2)"))
        .bind(QStringLiteral("P1"), ref.lager)
        .bind(QStringLiteral("P2"), ref.ort);
    return q.scalar(0).toInt() == 0;
}

double stockAt(const db::Connection& lager, const locations::LocationRef& ref) {
    db::Query q(lager, kStep);
    q
        .prepare(QStringLiteral(
            "SELECT SUM(LAGERORTBESTAND) AS Anzahl FROM Lagerorte WHERE (LAGER = :P1) and (LAGERORT = :P2)"))
        .bind(QStringLiteral("P1"), ref.lager)
        .bind(QStringLiteral("P2"), ref.ort);
    return q.scalar(0).toDouble();
}

// Decides case by case. Mode A offers every own location and every master location, blocked ones
// included. In other modes a missing or blocked master row is never offered. In AST or AFZ an own
// location is offered. Otherwise own locations and unsuitable ones are rejected; AST offers every
// suitable location; any other mode offers a suitable location only when it is free. Only that
// last case queries.
bool receiptListOffers(const db::Connection& lager, locations::ProposalMode mode,
                       const locations::ArticleRequirement& requirement, const locations::LocationRef& ref,
                       bool own, const MasterRow& master) {
    using locations::ProposalMode;
    if (mode == ProposalMode::A)
        return own || master.found;
    if (!master.found || master.gesperrt)
        return false;
    if (own && (mode == ProposalMode::AST || mode == ProposalMode::AFZ))
        return true;
    if (own || !suits(requirement, ref.lager, master.typ))
        return false;
    if (mode == ProposalMode::AST)
        return true;
    return isFreeLocation(lager, ref);
}

// Returns only the first reason found, checked in this order: no row, row blocked, master missing,
// master blocked.
std::optional<SourceRefusal> sourceRefusal(bool rowFound, bool rowBlocked, const MasterRow& master) {
    if (!rowFound)
        return SourceRefusal::NoRow;
    if (rowBlocked)
        return SourceRefusal::RowBlocked;
    if (!master.found)
        return SourceRefusal::MasterMissing;
    if (master.gesperrt)
        return SourceRefusal::MasterBlocked;
    return std::nullopt;
}

} // namespace tolvex::movements
