/*
 * Stores the grids' column layouts in Feldpositionen of the private database. Reads and saves
 * first check the key against gridKeys: the sorted keys of the question table plus "Leeren".
 * Saving replaces the key's rows in one transaction. Saving under "Leeren" deletes every row and
 * then sets a program-wide reset flag. arrangeColumns applies saved rows to a column order without
 * touching the database.
 */
#include "layouts.h"

#include "db/query.h"
#include "settings/messages.h"

#include <QHash>
#include <algorithm>
#include <atomic>

namespace tolvex::articles {

namespace {

const QString kStep = QStringLiteral("Fehler beim Speichern der Feldpositionen");

// Maps each grid key to its confirmation message. "Leeren" has no entry, so layoutQuestion gives 0
// for it.
const QHash<QString, int>& questions() {
    static const QHash<QString, int> q = {
        {QStringLiteral("Main"), msg::StammdatenReihenfolgeSpeichern},
        {QStringLiteral("ZugLiefer"), msg::ZugLieferantenReihenfolgeSpeichern},
        {QStringLiteral("WE"), msg::WareneingaengeTabelleReihenfolgeSpeichern},
        {QStringLiteral("WA"), msg::WarenausgaengeTabelleReihenfolgeSpeichern},
        {QStringLiteral("WU"), msg::WarenumbuchungenReihenfolgeSpeichern},
        {QStringLiteral("WarbewWE"), msg::WareneingaengeReihenfolgeSpeichern},
        {QStringLiteral("WarbewWA"), msg::WarenausgaengeReihenfolgeSpeichern},
        {QStringLiteral("WarbewWU"), msg::WarenumbuchungenReihenfolgeSpeichern},
        {QStringLiteral("Kunden"), msg::KundenReihenfolgeSpeichern},
        {QStringLiteral("KundenWA"), msg::KundenWarenausgaengeReihenfolgeSpeichern},
        {QStringLiteral("Auftrag"), msg::AuftragReihenfolgeSpeichern},
        {QStringLiteral("APos"), msg::AuftragsposReihenfolgeSpeichern},
        {QStringLiteral("OPosten"), msg::OffenePostenReihenfolgeSpeichern},
        {QStringLiteral("Bestellvor"), msg::BestellvorschlaegeReihenfolgeSpeichern},
        {QStringLiteral("Bestell"), msg::BestellungenReihenfolgeSpeichern},
        {QStringLiteral("AktSerChar"), msg::SerienAktuellReihenfolgeSpeichern},
        {QStringLiteral("AltSerChar"), msg::SerienAusgebuchtReihenfolgeSpeichern},
    };
    return q;
}

// Runs before any statement; an unknown key throws a DbError of kind Refused.
void checkKey(const QString& key) {
    if (!gridKeys().contains(key))
        throw db::DbError(kStep, settings::message(msgkey::NameNichtErlaubt).arg(key),
                          db::ErrorKind::Refused);
}

// Set only by markLayoutsReset. Nothing here clears it, so it stays set for the rest of the run.
std::atomic<bool> g_reset{false};

} // namespace

const QStringList& gridKeys() {
    // Built once. "Leeren" is appended after sorting, so it is always last.
    static const QStringList keys = [] {
        QStringList k = questions().keys();
        k.sort();
        k << kLayoutsClear;
        return k;
    }();
    return keys;
}

int layoutQuestion(const QString& key) {
    return questions().value(key, 0);
}

QList<LayoutColumn> readLayout(const db::Connection& privat, const QString& key) {
    checkKey(key);
    db::Query q(privat, QStringLiteral("Fehler beim Lesen der Feldpositionen"));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT Feldname, Feldbreite, Feldpos FROM Feldpositionen WHERE TabKz = :P1 ORDER BY Feldpos"));
    q.bind(QStringLiteral("P1"), key).exec();
    QList<LayoutColumn> rows;
    while (q.next())
        rows << LayoutColumn{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()};
    return rows;
}

void saveLayout(const db::Connection& privat, const QString& key, const QList<LayoutColumn>& columns) {
    checkKey(key);
    db::withRetry([&] {
        db::Transaction t(privat, kStep);
        db::Query del(privat, kStep);
        // Under "Leeren" the columns argument is ignored.
        if (key == kLayoutsClear) {
            del.exec(QStringLiteral("DELETE FROM Feldpositionen"));
        } else {
            del.prepare(QStringLiteral("DELETE FROM Feldpositionen WHERE TabKz = :P1"));
            del.bind(QStringLiteral("P1"), key).exec();
            db::Query ins(privat, kStep);
            ins.prepare(QStringLiteral("INSERT INTO Feldpositionen (TabKz, Feldname, Feldbreite, Feldpos) "
                                       "VALUES (:P1, :P2, :P3, :P4)"));
            // The stored position is the list index, not columns[p].position, so saved positions
            // always run 0 to n-1.
            for (int p = 0; p < columns.size(); ++p) {
                ins.bind(QStringLiteral("P1"), key)
                    .bind(QStringLiteral("P2"), columns.at(p).name)
                    .bind(QStringLiteral("P3"), columns.at(p).width)
                    .bind(QStringLiteral("P4"), p)
                    .exec();
            }
        }
        t.commit();
        return 0;
    });
    // Reached only after withRetry returned, so a failed delete leaves the flag unset.
    if (key == kLayoutsClear)
        markLayoutsReset();
}

QStringList arrangeColumns(QStringList order, const QList<LayoutColumn>& saved) {
    QList<LayoutColumn> rows = saved;
    // Stable sort keeps the saved order for equal positions.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LayoutColumn& a, const LayoutColumn& b) { return a.position < b.position; });
    for (const LayoutColumn& r : rows) {
        const int from = order.indexOf(r.name);
        if (from < 0)
            continue;
        // Example: order {A,B,C,D}, saved C@0 and A@3. C moves to 0, giving {C,A,B,D}; A moves to
        // 3, giving {C,B,D,A}. A position of 9 is clamped to 3.
        const int to = std::clamp(r.position, 0, int(order.size()) - 1);
        order.move(from, to);
    }
    return order;
}

bool layoutsReset() {
    return g_reset.load();
}

void markLayoutsReset() {
    g_reset.store(true);
}

} // namespace tolvex::articles
