/*
 * Writes serial and batch numbers inside a posting's open transaction. A receipt inserts one
 * Seriennummern row per numbered table row. An issue locks each number's row, lowers or deletes
 * it, and copies it into Seriennummern_alt. A return adds back to the row, or re-creates it from
 * its history row, then deletes the order's history rows. Every query carries the
 * BuchungFehlerSeriennummern step text, so a database failure is reported under that step. A
 * premise that no longer holds is thrown as Refusal with the focus on the table row's index, which
 * rolls the caller's transaction back.
 */
#include "serialrows.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/query.h"
#include "settings/messages.h"

namespace tolvex::stock {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

QString step() {
    return cat().text(msgkey::BuchungFehlerSeriennummern);
}

} // namespace

// Concatenates the catalogue's opening text, the number, and the catalogue text keyed by `tail`,
// with no separator added here.
QString serialNumberMessage(const QString& nummer, const char* tail) {
    return cat().text(msgkey::SerienNummerAnfang) + nummer + cat().text(tail);
}

void insertSerialReceipt(const db::Connection& lager, const SerialReceipt& c) {
    // Prepared once and rebound for each row. Every parameter is bound again on each pass, so
    // nothing carries over from the previous row.
    db::Query ins(lager, step());
    ins.prepare(QStringLiteral(
        "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, EINGANGSDATUM, E_UHRZEIT, MENGE, "
        "LAGER, LAGERORT, HALTBARKEITSDATUM, E_BEMERKUNG1, E_BEMERKUNG2, E_BEMERKUNG3, E_BEMERKUNG4, "
        "E_BEMERKUNG5,E_BEMERKUNG6, E_BEMERKUNG7, E_BEMERKUNG8, E_BEMERKUNG9, E_BEMERKUNG10) VALUES (:P1, "
        ":P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18)"));
    for (int i = 0; i < c.rows.size(); ++i) {
        const ReceiptRow& r = c.rows.at(i);
        // Rows without a number are skipped, but `i` still counts them, so a Refusal's focus index
        // is the row's position in the table as shown.
        if (r.nummer.isEmpty())
            continue;
        // A quantity text that does not parse is stored as 0 rather than refused.
        const double menge = app::roundQuantity(app::parseGermanNumber(r.menge).value_or(0));
        ins.bind(QStringLiteral("P1"), c.artikelnummer)
            .bind(QStringLiteral("P2"), r.nummer)
            .bind(QStringLiteral("P3"), dateValue(c.datum))
            .bind(QStringLiteral("P4"), c.uhrzeit)
            .bind(QStringLiteral("P5"), menge)
            .bind(QStringLiteral("P6"), c.lager)
            .bind(QStringLiteral("P7"), c.ort)
            .bind(QStringLiteral("P8"), r.haltbarkeit);
        // Remark b (0..9) goes to parameter P(9+b), i.e. the ten remarks fill P9..P18.
        for (int b = 0; b < 10; ++b)
            ins.bind(QStringLiteral("P%1").arg(9 + b), c.bemerkungen.at(b));
        try {
            ins.exec();
        } catch (const db::DbError& e) {
            // Only a unique-key violation becomes a Refusal. Any other database error propagates
            // unchanged and fails the posting.
            if (e.kind() != db::ErrorKind::UniqueViolation)
                throw;
            // Received at another workstation between the check and this booking.
            throw Refusal{Result::refused(serialNumberMessage(r.nummer, msgkey::SerienSchonVorhanden),
                                          Field::SerieNummer, Severity::Error, i)};
        }
    }
}

void consumeSerialIssue(const db::Connection& lager, const SerialIssue& c) {
    // The same key filter is shared by the locking read, the update and the delete, so all three
    // address the row that was read.
    const QString where = QStringLiteral(" WHERE (ARTIKELNUMMER = :P1) and (SERIENCHARGENNUMMER = :P2)");
    db::Query read(lager, step());
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT MENGE, EINGANGSDATUM, E_UHRZEIT, HALTBARKEITSDATUM, E_BEMERKUNG1, "
                                "E_BEMERKUNG2, E_BEMERKUNG3, "
                                "E_BEMERKUNG4, E_BEMERKUNG5,E_BEMERKUNG6, E_BEMERKUNG7, E_BEMERKUNG8, "
                                "E_BEMERKUNG9, E_BEMERKUNG10 FROM Seriennummern") +
                 where + db::dialect::lockRows(lager.dialect()));
    db::Query lower(lager, step());
    lower.prepare(QStringLiteral("UPDATE Seriennummern SET MENGE = :P3") + where);
    db::Query remove(lager, step());
    remove.prepare(QStringLiteral("DELETE FROM Seriennummern") + where);
    // With an order number the history insert gets two more columns, AUFTRAGSNUMMER and
    // HALTBARKEITSDATUM, bound as P29 and P30. Without one the statement ends at P28.
    const bool order = c.auftragsnummer.has_value();
    db::Query history(lager, step());
    history.prepare(
        QStringLiteral(
            "INSERT INTO Seriennummern_alt (ARTIKELNUMMER, SERIENCHARGENNUMMER, EINGANGSDATUM, E_UHRZEIT, "
            "AUSGANGSDATUM, A_UHRZEIT, MENGE, E_BEMERKUNG1, E_BEMERKUNG2, E_BEMERKUNG3, E_BEMERKUNG4, "
            "E_BEMERKUNG5,E_BEMERKUNG6, E_BEMERKUNG7, E_BEMERKUNG8, E_BEMERKUNG9, E_BEMERKUNG10, "
            "A_BEMERKUNG1, "
            "A_BEMERKUNG2, A_BEMERKUNG3, A_BEMERKUNG4, A_BEMERKUNG5, A_BEMERKUNG6, A_BEMERKUNG7, "
            "A_BEMERKUNG8, "
            "A_BEMERKUNG9, A_BEMERKUNG10, KUNDENNUMMER") +
        (order ? QStringLiteral(", AUFTRAGSNUMMER, HALTBARKEITSDATUM") : QString()) +
        QStringLiteral(") VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, "
                       ":P15, :P16, :P17, :P18, :P19, :P20, :P21, :P22, :P23, :P24, :P25, :P26, :P27, :P28") +
        (order ? QStringLiteral(", :P29, :P30)") : QStringLiteral(")")));

    for (int i = 0; i < c.rows.size(); ++i) {
        const IssueRow& r = c.rows.at(i);
        if (r.nummer.isEmpty())
            continue;
        const double menge = app::roundQuantity(app::parseGermanNumber(r.menge).value_or(0));
        read.bind(QStringLiteral("P1"), c.artikelnummer).bind(QStringLiteral("P2"), r.nummer).exec();
        const bool found = read.next();
        const double stored = found ? app::roundQuantity(read.number(QStringLiteral("MENGE"))) : 0;
        // Refuses when the number is gone, when the typed quantity is 0 or below (an unparsable
        // one included), or when less is stored than asked. E.g. stored 3 and issued 5 refuses;
        // stored 5 and issued 3 passes.
        if (!found || menge <= 0 || stored < menge) {
            throw Refusal{Result::refused(cat().text(msgkey::SerienInzwischenGeaendert).arg(r.nummer),
                                          Field::SerieNummer, Severity::Error, i)};
        }
        // The entry data are copied out before the read is finished, because the history row needs
        // them even after the stock row is deleted. Finishing the read also lets the same prepared
        // query run again for the next table row.
        const QVariant eingangsdatum = read.value(QStringLiteral("EINGANGSDATUM"));
        const QString eUhrzeit = read.text(QStringLiteral("E_UHRZEIT"));
        const QString haltbarkeit = read.text(QStringLiteral("HALTBARKEITSDATUM"));
        QStringList eBemerkungen;
        for (int b = 1; b <= 10; ++b)
            eBemerkungen << read.text(QStringLiteral("E_BEMERKUNG%1").arg(b));
        read.raw().finish();

        // Stored 5 and issued 3 gives rest 2 and an UPDATE. Stored 3 and issued 3 gives rest 0 and
        // a DELETE. Both statements are followed by expectOneRow.
        const double rest = app::roundQuantity(stored - menge);
        if (rest > 0) {
            lower.bind(QStringLiteral("P1"), c.artikelnummer)
                .bind(QStringLiteral("P2"), r.nummer)
                .bind(QStringLiteral("P3"), rest)
                .exec()
                .expectOneRow();
        } else {
            remove.bind(QStringLiteral("P1"), c.artikelnummer)
                .bind(QStringLiteral("P2"), r.nummer)
                .exec()
                .expectOneRow();
        }

        // The history row records the issued quantity, not the remainder. Entry date and time come
        // from the stored row; exit date and time come from the posting.
        history.bind(QStringLiteral("P1"), c.artikelnummer)
            .bind(QStringLiteral("P2"), r.nummer)
            .bind(QStringLiteral("P3"), eingangsdatum)
            .bind(QStringLiteral("P4"), eUhrzeit)
            .bind(QStringLiteral("P5"), dateValue(c.datum))
            .bind(QStringLiteral("P6"), c.uhrzeit)
            .bind(QStringLiteral("P7"), menge);
        // The stored entry remarks fill P8..P17 and the posting's remarks fill P18..P27, so remark
        // b lands at P(8+b) and P(18+b).
        for (int b = 0; b < 10; ++b) {
            history.bind(QStringLiteral("P%1").arg(8 + b), eBemerkungen.at(b));
            history.bind(QStringLiteral("P%1").arg(18 + b), c.bemerkungen.at(b));
        }
        history.bind(QStringLiteral("P28"), c.kundennummer);
        if (order)
            history.bind(QStringLiteral("P29"), *c.auftragsnummer).bind(QStringLiteral("P30"), haltbarkeit);
        history.exec();
    }
}

void returnSerialIssue(const db::Connection& lager, const SerialReturn& c) {
    const QString where = QStringLiteral(" WHERE (ARTIKELNUMMER = :P1) and (SERIENCHARGENNUMMER = :P2)");
    const QString ofOrder = QStringLiteral(" and (KUNDENNUMMER = :P3) and (AUFTRAGSNUMMER = :P4)");
    // Rounded once here, then used both to raise an existing row and as the quantity of a
    // re-created one.
    const double menge = app::roundQuantity(c.menge);

    db::Query read(lager, step());
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT MENGE FROM Seriennummern") + where +
                 db::dialect::lockRows(lager.dialect()))
        .bind(QStringLiteral("P1"), c.artikelnummer)
        .bind(QStringLiteral("P2"), c.nummer)
        .exec();
    // A row that still exists means the number was only partly issued. Its quantity is raised:
    // e.g. stored 2 plus returned 3 gives 5.
    if (read.next()) {
        const double stored = app::roundQuantity(read.number(QStringLiteral("MENGE")));
        read.raw().finish();
        db::Query raise(lager, step());
        raise.prepare(QStringLiteral("UPDATE Seriennummern SET MENGE = :P3") + where)
            .bind(QStringLiteral("P1"), c.artikelnummer)
            .bind(QStringLiteral("P2"), c.nummer)
            .bind(QStringLiteral("P3"), app::roundQuantity(stored + menge))
            .exec()
            .expectOneRow();
    } else {
        // This branch also finishes the read before the next statements run.
        read.raw().finish();
        // Issued in full: the number comes back with the entry data of its history row (the
        // order's first one when it was issued in several positions).
        db::Query issued(lager, step());
        issued.setForwardOnly(true);
        issued
            .prepare(QStringLiteral("SELECT * FROM Seriennummern_alt") + where + ofOrder +
                     QStringLiteral(" ORDER BY ID"))
            .bind(QStringLiteral("P1"), c.artikelnummer)
            .bind(QStringLiteral("P2"), c.nummer)
            .bind(QStringLiteral("P3"), c.kundennummer)
            .bind(QStringLiteral("P4"), c.auftragsnummer)
            .exec();
        // Only the first history row by ID is used. Without any matching history row, the number
        // is re-created with a null entry date and with empty entry time, shelf-life date and
        // remarks.
        const bool found = issued.next();
        const QVariant eingangsdatum = found ? issued.value(QStringLiteral("EINGANGSDATUM")) : dateValue({});
        const QString eUhrzeit = found ? issued.text(QStringLiteral("E_UHRZEIT")) : QString();
        const QString haltbarkeit = found ? issued.text(QStringLiteral("HALTBARKEITSDATUM")) : QString();
        QStringList eBemerkungen;
        for (int b = 1; b <= 10; ++b)
            eBemerkungen << (found ? issued.text(QStringLiteral("E_BEMERKUNG%1").arg(b)) : QString());
        issued.raw().finish();

        // The re-created row goes to the return's `lager` and `ort`, which need not be where the
        // number was first received.
        db::Query ins(lager, step());
        ins
            .prepare(QStringLiteral(
                "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, EINGANGSDATUM, E_UHRZEIT, "
                "MENGE, "
                "LAGER, LAGERORT, HALTBARKEITSDATUM, E_BEMERKUNG1, E_BEMERKUNG2, E_BEMERKUNG3, E_BEMERKUNG4, "
                "E_BEMERKUNG5,E_BEMERKUNG6, E_BEMERKUNG7, E_BEMERKUNG8, E_BEMERKUNG9, E_BEMERKUNG10) VALUES "
                "(:P1, "
                ":P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, "
                ":P18)"))
            .bind(QStringLiteral("P1"), c.artikelnummer)
            .bind(QStringLiteral("P2"), c.nummer)
            .bind(QStringLiteral("P3"), eingangsdatum)
            .bind(QStringLiteral("P4"), eUhrzeit)
            .bind(QStringLiteral("P5"), menge)
            .bind(QStringLiteral("P6"), c.lager)
            .bind(QStringLiteral("P7"), c.ort)
            .bind(QStringLiteral("P8"), haltbarkeit);
        for (int b = 0; b < 10; ++b)
            ins.bind(QStringLiteral("P%1").arg(9 + b), eBemerkungen.at(b));
        ins.exec();
    }

    // Runs after either branch. It removes every history row of this number for this customer and
    // order, including all positions of an issue made in several parts.
    db::Query forget(lager, step());
    forget.prepare(QStringLiteral("DELETE FROM Seriennummern_alt") + where + ofOrder)
        .bind(QStringLiteral("P1"), c.artikelnummer)
        .bind(QStringLiteral("P2"), c.nummer)
        .bind(QStringLiteral("P3"), c.kundennummer)
        .bind(QStringLiteral("P4"), c.auftragsnummer)
        .exec();
}

} // namespace tolvex::stock
