/*
 * Writes and removes rows of the stock journals. Receipt and issue rows go to the table that
 * journalTable picks, transfers go to Umbuch, and a correction either deletes a row or zeroes an
 * issue row. Each function builds its SQL with numbered placeholders :P1 to :Pn, binds them by
 * name through db::Query and executes once. The query's step text is the row's own step, or the
 * catalogue's keyed text for failed stock movements when the row's step is empty.
 */
#include "journal.h"

#include "db/names.h"
#include "db/query.h"
#include "settings/messages.h"

namespace tolvex::stock {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

} // namespace

QString journalTable(JournalKind kind) {
    return QLatin1String(kind == JournalKind::Receipt ? db::tbl::Eingang : db::tbl::Ausgang);
}

void insertStockJournal(const db::Connection& conn, const StockJournalRow& row) {
    // Issue rows have 22 columns: 9 fixed ones, 10 remarks, and customer number, order number and
    // price. Receipt rows add the supplier number and name as P23 and P24, so `columns` must match
    // the column list appended below.
    const bool receipt = row.kind == JournalKind::Receipt;
    QString sql =
        QStringLiteral("INSERT INTO ") + journalTable(row.kind) +
        QStringLiteral(" (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, PALETTEN, LAGER, LAGERORT, "
                       "AKTGESAMTLAGERBESTAND, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, BEMERKUNG3, "
                       "BEMERKUNG4, BEMERKUNG5, BEMERKUNG6, BEMERKUNG7, BEMERKUNG8, BEMERKUNG9, BEMERKUNG10, "
                       "KUNDENNUMMER, AUFTRAGSNUMMER, PREIS");
    const int columns = receipt ? 24 : 22;
    if (receipt)
        sql += QStringLiteral(", LIEFERANTENNUMMER, LIEFERANTENNAME1");
    sql += QStringLiteral(") VALUES (");
    // For 3 columns this yields ":P1, :P2, :P3"; the first placeholder has no leading comma.
    for (int i = 1; i <= columns; ++i)
        sql += (i > 1 ? QStringLiteral(", :P") : QStringLiteral(":P")) + QString::number(i);
    sql += QLatin1Char(')');

    db::Query q(conn, row.step.isEmpty() ? cat().text(msgkey::BuchungFehlerWarenbewegungen) : row.step);
    q.prepare(sql)
        .bind(QStringLiteral("P1"), row.artikelnummer)
        .bind(QStringLiteral("P2"), dateValue(row.datum))
        .bind(QStringLiteral("P3"), row.uhrzeit)
        .bind(QStringLiteral("P4"), row.menge)
        .bind(QStringLiteral("P5"), 0)
        .bind(QStringLiteral("P6"), row.noLager ? QVariant(QMetaType(QMetaType::Int)) : QVariant(row.lager))
        .bind(QStringLiteral("P7"), row.ort)
        .bind(QStringLiteral("P8"), row.total)
        .bind(QStringLiteral("P9"), row.sachbearbeiter);
    // Remarks fill P10 to P19, so `bemerkungen` must hold at least 10 entries.
    for (int b = 0; b < 10; ++b)
        q.bind(QStringLiteral("P%1").arg(10 + b), row.bemerkungen.at(b));
    q.bind(QStringLiteral("P20"), row.kundennummer)
        .bind(QStringLiteral("P21"), row.nummer)
        .bind(QStringLiteral("P22"), row.preis);
    if (receipt)
        q.bind(QStringLiteral("P23"), row.lieferantNr).bind(QStringLiteral("P24"), row.lieferantName1);
    q.exec();
}

void insertTransferJournal(const db::Connection& conn, const TransferJournalRow& row) {
    // Without allRemarks only BEMERKUNG to BEMERKUNG4 are written. The order number then takes
    // placeholder P14 (10 + 4); with all remarks it takes P20.
    const int remarks = row.allRemarks ? 10 : 4;
    QString columns = QStringLiteral("ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
                                     "AUSGANGSLAGERORT, EINGANGSLAGER, EINGANGSLAGERORT, SACHBEARBEITER, "
                                     "BEMERKUNG");
    for (int b = 2; b <= remarks; ++b)
        columns += QStringLiteral(", BEMERKUNG%1").arg(b);
    columns += QStringLiteral(", AUFTRAGSNUMMER");
    QString values;
    // There are 9 fixed columns, the remarks and the order number, giving 10 + remarks
    // placeholders: 14 or 20.
    for (int i = 1; i <= 10 + remarks; ++i)
        values += (i > 1 ? QStringLiteral(", :P") : QStringLiteral(":P")) + QString::number(i);

    db::Query q(conn, cat().text(msgkey::BuchungFehlerWarenbewegungen));
    q.prepare(QStringLiteral("INSERT INTO Umbuch (") + columns + QStringLiteral(") VALUES (") + values +
              QLatin1Char(')'));
    q.bind(QStringLiteral("P1"), row.artikelnummer)
        .bind(QStringLiteral("P2"), dateValue(row.datum))
        .bind(QStringLiteral("P3"), row.uhrzeit)
        .bind(QStringLiteral("P4"), row.menge)
        .bind(QStringLiteral("P5"), row.von.lager)
        .bind(QStringLiteral("P6"), row.von.ort)
        .bind(QStringLiteral("P7"), row.nach.lager)
        .bind(QStringLiteral("P8"), row.nach.ort)
        .bind(QStringLiteral("P9"), row.sachbearbeiter);
    for (int b = 0; b < remarks; ++b)
        q.bind(QStringLiteral("P%1").arg(10 + b), row.bemerkungen.at(b));
    q.bind(QStringLiteral("P%1").arg(10 + remarks), row.nummer).exec();
}

void deleteJournalRow(const db::Connection& conn, const JournalDeletion& row) {
    db::Query del(conn, row.step.isEmpty() ? cat().text(msgkey::BuchungFehlerWarenbewegungen) : row.step);
    // The row is matched by ID and article number together, so an ID under another article deletes
    // nothing.
    del.prepare(QStringLiteral("DELETE FROM ") + journalTable(row.kind) +
                QStringLiteral(" WHERE (ID = :P1) and (ARTIKELNUMMER = :P2)"))
        .bind(QStringLiteral("P1"), row.id)
        .bind(QStringLiteral("P2"), row.artikelnummer)
        .exec()
        .expectOneRow();
}

// Only issue rows are neutralised. The row stays, with LIEFERMENGE set to 0 and its first two
// remarks overwritten. P7 and P8 are bound by name, so the gap in numbering does not matter.
void neutraliseJournalRow(const db::Connection& conn, const JournalNeutralisation& row) {
    db::Query q(conn, row.step.isEmpty() ? cat().text(msgkey::BuchungFehlerWarenbewegungen) : row.step);
    q.prepare(QStringLiteral("UPDATE ") + journalTable(JournalKind::Issue) +
              QStringLiteral(" SET LIEFERMENGE = 0, BEMERKUNG = :P7, BEMERKUNG2 = :P8 WHERE (ID = :P1) and "
                             "(ARTIKELNUMMER = :P2)"))
        .bind(QStringLiteral("P7"), row.bemerkung)
        .bind(QStringLiteral("P8"), row.bemerkung2)
        .bind(QStringLiteral("P1"), row.id)
        .bind(QStringLiteral("P2"), row.artikelnummer)
        .exec()
        .expectOneRow();
}

} // namespace tolvex::stock
