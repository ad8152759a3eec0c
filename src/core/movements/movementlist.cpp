/*
 * Reads and writes the lines of the scanner, issue and receipt lists, one table each on the
 * private connection, chosen by listTable and named in every query's error step by step. Rows
 * become ListLine values in lineOf by column name, and bindLine fills the shared placeholders
 * P1..P21, so insert and update write the same columns in the same order. The grid's column table
 * also lives here, with the text form of each line value in both directions. So do the header
 * remarks, the customer choice and a chunked reader for long key lists.
 */
#include "movementlist.h"

#include "app/numbers.h"
#include "db/names.h"
#include "stock/outcome.h"

#include <iterator>
#include <QUuid>

namespace tolvex::movements {

namespace {

// The columns readList and readLine fetch; lineOf reads them by name, so their order here carries
// no meaning.
const QString kColumns = QStringLiteral(
    "ID, EINGANG_AUSGANG_UMBUCH, DATUM, ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, "
    "ARTIKELBEZEICHNUNG3, LAGER, LAGERORT, LAGER2, LAGERORT2, MENGE, PREIS, SACHBEARBEITER, BEMERKUNG1, "
    "BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, EAU_NUMMER, KUNDENNUMMER, SERIENCHARGENNUMMER, HALTBARKEITSDATUM, "
    "ZAEHLER, GEBUCHT, KENNUNG");

// The step text every database error of a list carries, with the table's name.
QString step(ListMode mode) {
    return QStringLiteral("Fehler beim Lesen/Schreiben der Tabelle %1").arg(listTable(mode));
}

// Turns any null variant into a default-constructed one before binding, so a null LAGER, MENGE or
// PREIS is written as NULL.
QVariant nullable(const QVariant& v) {
    return v.isNull() ? QVariant() : v;
}

ListLine lineOf(const db::Query& q) {
    ListLine l;
    l.id = q.value(QStringLiteral("ID")).toLongLong();
    l.vorgang = q.text(QStringLiteral("EINGANG_AUSGANG_UMBUCH"));
    l.datum = q.date(QStringLiteral("DATUM"));
    l.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
    for (int i = 0; i < 3; ++i)
        l.bezeichnungen[i] = q.text(QStringLiteral("ARTIKELBEZEICHNUNG%1").arg(i + 1));
    // Null stays null, so an empty location or quantity survives a read and a write; other values
    // are converted to int or double for lineValue to format.
    const auto typed = [&](const char* column, QMetaType::Type type) {
        QVariant v = q.value(QLatin1String(column));
        if (v.isNull())
            return QVariant();
        v.convert(QMetaType(type));
        return v;
    };
    l.lager = typed("LAGER", QMetaType::Int);
    l.lagerort = q.text(QStringLiteral("LAGERORT"));
    l.lager2 = typed("LAGER2", QMetaType::Int);
    l.lagerort2 = q.text(QStringLiteral("LAGERORT2"));
    l.menge = typed("MENGE", QMetaType::Double);
    l.preis = typed("PREIS", QMetaType::Double);
    l.sachbearbeiter = q.text(QStringLiteral("SACHBEARBEITER"));
    for (int i = 0; i < 4; ++i)
        l.bemerkungen[i] = q.text(QStringLiteral("BEMERKUNG%1").arg(i + 1));
    l.eauNummer = q.text(QStringLiteral("EAU_NUMMER"));
    l.kundennummer = q.text(QStringLiteral("KUNDENNUMMER"));
    l.serienchargennummer = q.text(QStringLiteral("SERIENCHARGENNUMMER"));
    l.haltbarkeitsdatum = q.text(QStringLiteral("HALTBARKEITSDATUM"));
    l.zaehler = q.integer(QStringLiteral("ZAEHLER"));
    l.gebucht = q.text(QStringLiteral("GEBUCHT"));
    l.kennung = q.text(QStringLiteral("KENNUNG"));
    return l;
}

// Binds P1..P20 of the line's columns (all but ID and GEBUCHT).
void bindLine(db::Query& q, const ListLine& l) {
    // The order follows the column lists of the INSERT and the UPDATE alike; P21 carries the
    // shelf-life date, and P22 and after are bound by the callers.
    q.bind(QStringLiteral("P1"), l.vorgang)
        .bind(QStringLiteral("P2"), stock::dateValue(l.datum))
        .bind(QStringLiteral("P3"), l.artikelnummer)
        .bind(QStringLiteral("P4"), l.bezeichnungen[0])
        .bind(QStringLiteral("P5"), l.bezeichnungen[1])
        .bind(QStringLiteral("P6"), l.bezeichnungen[2])
        .bind(QStringLiteral("P7"), nullable(l.lager))
        .bind(QStringLiteral("P8"), l.lagerort)
        .bind(QStringLiteral("P9"), nullable(l.lager2))
        .bind(QStringLiteral("P10"), l.lagerort2)
        .bind(QStringLiteral("P11"), nullable(l.menge))
        .bind(QStringLiteral("P12"), nullable(l.preis))
        .bind(QStringLiteral("P13"), l.sachbearbeiter)
        .bind(QStringLiteral("P14"), l.bemerkungen[0])
        .bind(QStringLiteral("P15"), l.bemerkungen[1])
        .bind(QStringLiteral("P16"), l.bemerkungen[2])
        .bind(QStringLiteral("P17"), l.bemerkungen[3])
        .bind(QStringLiteral("P18"), l.eauNummer)
        .bind(QStringLiteral("P19"), l.kundennummer)
        .bind(QStringLiteral("P20"), l.serienchargennummer)
        .bind(QStringLiteral("P21"), l.haltbarkeitsdatum);
}

} // namespace

QString listTable(ListMode mode) {
    switch (mode) {
    case ListMode::Scanner:
        return QLatin1String(db::tbl::WB_IMPORTPRV);
    case ListMode::Issue:
        return QLatin1String(db::tbl::WB_WARENAUSGANGPRV);
    case ListMode::Receipt:
        return QLatin1String(db::tbl::WB_WARENEINGANGPRV);
    }
    // A mode outside the three gives an empty table name.
    return {};
}

QString listStatement(ListMode mode) {
    // Selects every column in the order readList uses, without its final ID key.
    return QStringLiteral(
               "SELECT * FROM %1 ORDER BY EINGANG_AUSGANG_UMBUCH DESC, DATUM ASC, ARTIKELNUMMER ASC, "
               "LAGER ASC, LAGERORT ASC")
        .arg(listTable(mode));
}

QList<ListLine> readList(const db::Connection& privat, ListMode mode) {
    db::Query q(privat, step(mode));
    // Kind descending, then date, article and location ascending; ID as the last key keeps
    // otherwise equal lines in the same order between reads.
    q.exec(QStringLiteral(
               "SELECT %1 FROM %2 ORDER BY EINGANG_AUSGANG_UMBUCH DESC, DATUM ASC, ARTIKELNUMMER ASC, "
               "LAGER ASC, LAGERORT ASC, ID ASC")
               .arg(kColumns, listTable(mode)));
    QList<ListLine> lines;
    while (q.next())
        lines << lineOf(q);
    return lines;
}

std::optional<ListLine> readLine(const db::Connection& privat, ListMode mode, qint64 id) {
    db::Query q(privat, step(mode));
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :P1").arg(kColumns, listTable(mode)))
        .bind(QStringLiteral("P1"), id)
        .exec();
    // No row with that ID gives nothing.
    if (!q.next())
        return std::nullopt;
    return lineOf(q);
}

int lineCount(const db::Connection& privat, ListMode mode) {
    db::Query q(privat, step(mode));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(listTable(mode)));
    return q.scalar(0).toInt();
}

int nextPosition(const db::Connection& privat, ListMode mode) {
    db::Query q(privat, step(mode));
    q.exec(QStringLiteral("SELECT MAX(ZAEHLER) FROM %1").arg(listTable(mode)));
    // MAX over an empty list is NULL, read as 0, so the first position is 1; a highest position of
    // 7 gives 8.
    return q.scalar(0).toInt() + 1;
}

QString newLineIdentity() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Prepares the insert once so that append can be called for many lines; ID and GEBUCHT are not
// written here.
LineWriter::LineWriter(const db::Connection& privat, ListMode mode) : m_insert(privat, step(mode)) {
    m_insert.prepare(
        QStringLiteral("INSERT INTO %1 (EINGANG_AUSGANG_UMBUCH, DATUM, ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, "
                       "ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3, LAGER, LAGERORT, LAGER2, LAGERORT2, MENGE, "
                       "PREIS, SACHBEARBEITER, BEMERKUNG1, BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, EAU_NUMMER, "
                       "KUNDENNUMMER, SERIENCHARGENNUMMER, HALTBARKEITSDATUM, ZAEHLER, KENNUNG) VALUES (:P1, "
                       ":P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, "
                       ":P17, :P18, :P19, :P20, :P21, :P22, :P23)")
            .arg(listTable(mode)));
}

void LineWriter::append(const ListLine& line) {
    bindLine(m_insert, line);
    // A line without an identity gets a fresh UUID, so every inserted line carries one.
    m_insert.bind(QStringLiteral("P22"), line.zaehler)
        .bind(QStringLiteral("P23"), line.kennung.isEmpty() ? newLineIdentity() : line.kennung)
        .exec();
}

void appendLine(const db::Connection& privat, ListMode mode, const ListLine& line) {
    // Prepares a fresh statement on each call; a loop over many lines can keep one LineWriter
    // instead.
    LineWriter(privat, mode).append(line);
}

void ensureIdentities(const db::Connection& privat, ListMode mode, QList<ListLine>& lines) {
    // The update is prepared only once a line needs an identity; booked lines and lines that
    // already have one are passed over.
    std::optional<db::Query> q;
    for (ListLine& line : lines) {
        if (!line.kennung.isEmpty() || line.isBooked())
            continue;
        if (!q) {
            q.emplace(privat, step(mode));
            // The KENNUNG IS NULL condition keeps an identity set by another program from being
            // overwritten.
            q->prepare(QStringLiteral("UPDATE %1 SET KENNUNG = :P1 WHERE ID = :P2 AND KENNUNG IS NULL")
                           .arg(listTable(mode)));
        }
        const QString kennung = newLineIdentity();
        q->bind(QStringLiteral("P1"), kennung).bind(QStringLiteral("P2"), line.id).exec();
        if (q->rowsAffected() == 1) {
            line.kennung = kennung;
            continue;
        }
        // Another program gave it one meanwhile (or the line is gone).
        const std::optional<ListLine> stored = readLine(privat, mode, line.id);
        // A line that is gone, or whose stored identity is still empty, stops the pass with a
        // NoRow error; lines before it keep their new identities in the list and in the table.
        if (!stored || stored->kennung.isEmpty())
            throw db::DbError(step(mode), QStringLiteral("Die Zeile %1 fehlt.").arg(line.id),
                              db::ErrorKind::NoRow);
        line.kennung = stored->kennung;
    }
}

void updateLine(const db::Connection& privat, ListMode mode, const ListLine& line) {
    db::Query q(privat, step(mode));
    q.prepare(
        QStringLiteral("UPDATE %1 SET EINGANG_AUSGANG_UMBUCH = :P1, DATUM = :P2, ARTIKELNUMMER = :P3, "
                       "ARTIKELBEZEICHNUNG1 = :P4, ARTIKELBEZEICHNUNG2 = :P5, ARTIKELBEZEICHNUNG3 = :P6, "
                       "LAGER = :P7, LAGERORT = :P8, LAGER2 = :P9, LAGERORT2 = :P10, MENGE = :P11, "
                       "PREIS = :P12, SACHBEARBEITER = :P13, BEMERKUNG1 = :P14, BEMERKUNG2 = :P15, "
                       "BEMERKUNG3 = :P16, BEMERKUNG4 = :P17, EAU_NUMMER = :P18, KUNDENNUMMER = :P19, "
                       "SERIENCHARGENNUMMER = :P20, HALTBARKEITSDATUM = :P21 WHERE ID = :P22")
            .arg(listTable(mode)));
    bindLine(q, line);
    // Binds P1..P21 as an insert does and the ID as P22; ZAEHLER, GEBUCHT and KENNUNG are not
    // touched.
    q.bind(QStringLiteral("P22"), line.id).exec().expectOneRow();
}

void deleteLine(const db::Connection& privat, ListMode mode, qint64 id) {
    db::Query q(privat, step(mode));
    // No row count is checked, so an unknown ID simply deletes nothing.
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = :P1").arg(listTable(mode)))
        .bind(QStringLiteral("P1"), id)
        .exec();
}

void clearList(const db::Connection& privat, ListMode mode) {
    db::Query q(privat, step(mode));
    // Deletes every line, booked ones included.
    q.exec(QStringLiteral("Delete FROM %1").arg(listTable(mode)));
}

void markBooked(const db::Connection& privat, ListMode mode, qint64 id) {
    db::Query q(privat, step(mode));
    // Sets GEBUCHT to 'G' for one line, with expectOneRow applied as in updateLine.
    q.prepare(QStringLiteral("UPDATE %1 SET GEBUCHT = 'G' WHERE ID = :P1").arg(listTable(mode)))
        .bind(QStringLiteral("P1"), id)
        .exec()
        .expectOneRow();
}

// inPlaceholders(3) gives ":P1, :P2, :P3"; 0 gives an empty string.
QString inPlaceholders(qsizetype n) {
    QStringList p;
    for (qsizetype i = 1; i <= n; ++i)
        p << QStringLiteral(":P%1").arg(i);
    return p.join(QStringLiteral(", "));
}

// `sql` must hold %1 where the placeholder list goes, for example "... WHERE ARTIKELNUMMER IN
// (%1)". Keys go in groups of 100, numbered from P1 in each group: 250 keys run three queries of
// 100, 100 and 50, and no keys run none. `row` is called for every row of every group, one group
// after the other.
void readInChunks(const db::Connection& conn, const QString& step, const QString& sql,
                  const QStringList& keys, const std::function<void(const db::Query&)>& row) {
    constexpr qsizetype chunkSize = 100;
    for (qsizetype from = 0; from < keys.size(); from += chunkSize) {
        const QStringList chunk = keys.mid(from, chunkSize);
        db::Query q(conn, step);
        q.setForwardOnly(true);
        q.prepare(sql.arg(inPlaceholders(chunk.size())));
        for (qsizetype i = 0; i < chunk.size(); ++i)
            q.bind(QStringLiteral("P%1").arg(i + 1), chunk.at(i));
        q.exec();
        while (q.next())
            row(q);
    }
}

} // namespace tolvex::movements

namespace tolvex::movements {

std::array<QString, 4> readHeaderRemarks(const db::Connection& privat) {
    db::Query q(privat, QStringLiteral("Fehler beim Lesen der Bemerkungen"));
    q.exec(QStringLiteral("SELECT BEMERKUNG1, BEMERKUNG2, BEMERKUNG3, BEMERKUNG4 FROM ALSYSTEMPRV"));
    std::array<QString, 4> remarks;
    // Only the first row of ALSYSTEMPRV counts; without one, all four remarks are empty.
    if (q.next())
        for (int i = 0; i < 4; ++i)
            remarks[i] = q.value(i).toString();
    return remarks;
}

void saveHeaderRemarks(const db::Connection& privat, const std::array<QString, 4>& remarks) {
    db::Query q(privat, QStringLiteral("Fehler beim Speichern der Bemerkungen"));
    // There is no WHERE clause: every row of ALSYSTEMPRV gets the remarks, and an empty table
    // keeps none.
    q.prepare(QStringLiteral("UPDATE ALSYSTEMPRV SET BEMERKUNG1 = :P1, BEMERKUNG2 = :P2, BEMERKUNG3 = :P3, "
                             "BEMERKUNG4 = :P4"));
    for (int i = 0; i < 4; ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), remarks[i]);
    q.exec();
}

QList<CustomerChoice> customerChoices(const db::Connection& kunden) {
    db::Query q(kunden, QStringLiteral("Fehler beim Lesen der Kunden"));
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT KDNR, NAME, STRASSE, ORT FROM Kunden ORDER BY Kdnr"));
    QList<CustomerChoice> list;
    while (q.next()) {
        const QString nr = q.text(QStringLiteral("KDNR"));
        // The text reads "NAME/STRASSE/ORT[KDNR]", with the number also carried apart.
        list << CustomerChoice{nr, q.text(QStringLiteral("NAME")) + QLatin1Char('/') +
                                       q.text(QStringLiteral("STRASSE")) + QLatin1Char('/') +
                                       q.text(QStringLiteral("ORT")) + QLatin1Char('[') + nr +
                                       QLatin1Char(']')};
    }
    return list;
}

namespace {

struct ColumnDef {
    const char* caption;
    const char* name;
};

// Rows in the order of ListColumn, which listColumnCaption and listColumnName index by; the
// static_assert below checks only the count, not the order.
const ColumnDef kListColumns[] = {
    {"Vorgang", "EINGANG_AUSGANG_UMBUCH"},
    {"Datum", "DATUM"},
    {"Artikelnummer", "ARTIKELNUMMER"},
    {"Artikelbezeichnung1", "ARTIKELBEZEICHNUNG1"},
    {"Artikelbezeichnung2", "ARTIKELBEZEICHNUNG2"},
    {"Artikelbezeichnung3", "ARTIKELBEZEICHNUNG3"},
    {"Lager", "LAGER"},
    {"Lagerort", "LAGERORT"},
    {"Nach Lager", "LAGER2"},
    {"Nach Lagerort", "LAGERORT2"},
    {"Menge", "MENGE"},
    {"Preis", "PREIS"},
    {"Sachbearbeiter", "SACHBEARBEITER"},
    {"Bemerkung1", "BEMERKUNG1"},
    {"Bemerkung2", "BEMERKUNG2"},
    {"Bemerkung3", "BEMERKUNG3"},
    {"Bemerkung4", "BEMERKUNG4"},
    {"Vorgangsnummer", "EAU_NUMMER"},
    {"Kundennummer", "KUNDENNUMMER"},
    {"Serien-/Chargennr.", "SERIENCHARGENNUMMER"},
    {"Haltbarkeitsdatum", "HALTBARKEITSDATUM"},
    {"Pos.", "ZAEHLER"},
    {"Gebucht", "GEBUCHT"},
};
static_assert(std::size(kListColumns) == std::size_t(ListColumn::Count));

QString numberText(const QVariant& v) {
    // A null value gives empty text, any other value the German number form.
    return v.isNull() ? QString() : app::formatGermanNumber(v.toDouble());
}

} // namespace

QString listColumnCaption(ListColumn column) {
    // Captions are read as UTF-8.
    return QString::fromUtf8(kListColumns[int(column)].caption);
}

QString listColumnName(ListColumn column) {
    return QLatin1String(kListColumns[int(column)].name);
}

bool listShowsColumn(ListMode mode, ListColumn column, bool serials) {
    switch (column) {
    // The serial number shows only with serial and batch numbers on, and the shelf-life date also
    // needs a list other than the issue list; target location and customer show only in the
    // scanner list; all other columns always show.
    case ListColumn::Serie:
        return serials;
    case ListColumn::Haltbarkeit:
        return serials && mode != ListMode::Issue;
    case ListColumn::Lager2:
    case ListColumn::Lagerort2:
    case ListColumn::Kundennummer:
        return mode == ListMode::Scanner;
    default:
        break;
    }
    return true;
}

QString lineValue(const ListLine& l, ListColumn column) {
    switch (column) {
    case ListColumn::Vorgang:
        return l.vorgang;
    case ListColumn::Datum:
        return app::formatGermanDate(l.datum);
    case ListColumn::Artikelnummer:
        return l.artikelnummer;
    case ListColumn::Bezeichnung1:
    case ListColumn::Bezeichnung2:
    case ListColumn::Bezeichnung3:
        // The index relies on Bezeichnung1..3 being adjacent in ListColumn; the remarks below rely
        // on the same for Bemerkung1..4.
        return l.bezeichnungen[int(column) - int(ListColumn::Bezeichnung1)];
    case ListColumn::Lager:
        return l.lager.isNull() ? QString() : QString::number(l.lager.toInt());
    case ListColumn::Lagerort:
        return l.lagerort;
    case ListColumn::Lager2:
        return l.lager2.isNull() ? QString() : QString::number(l.lager2.toInt());
    case ListColumn::Lagerort2:
        return l.lagerort2;
    case ListColumn::Menge:
        return numberText(l.menge);
    case ListColumn::Preis:
        // The price always shows two decimals, while the quantity takes the default German form.
        return l.preis.isNull() ? QString() : app::formatGermanNumber(l.preis.toDouble(), 2);
    case ListColumn::Sachbearbeiter:
        return l.sachbearbeiter;
    case ListColumn::Bemerkung1:
    case ListColumn::Bemerkung2:
    case ListColumn::Bemerkung3:
    case ListColumn::Bemerkung4:
        return l.bemerkungen[int(column) - int(ListColumn::Bemerkung1)];
    case ListColumn::Nummer:
        return l.eauNummer;
    case ListColumn::Kundennummer:
        return l.kundennummer;
    case ListColumn::Serie:
        return l.serienchargennummer;
    case ListColumn::Haltbarkeit:
        return l.haltbarkeitsdatum;
    case ListColumn::Zaehler:
        return QString::number(l.zaehler);
    case ListColumn::Gebucht:
        return l.gebucht;
    case ListColumn::Count:
        break;
    }
    return {};
}

bool setLineValue(ListLine& l, ListColumn column, const QString& typed) {
    // Returns false and leaves the field as it was when the text cannot be read; descriptions,
    // clerk and remarks keep the typed text untrimmed, and all other columns are trimmed first.
    const QString text = typed.trimmed();
    const auto integer = [&](QVariant& target) {
        // Empty text clears an integer or number column to NULL and counts as accepted.
        if (text.isEmpty()) {
            target = QVariant();
            return true;
        }
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok)
            target = v;
        return ok;
    };
    const auto number = [&](QVariant& target, bool price) {
        if (text.isEmpty()) {
            target = QVariant();
            return true;
        }
        const std::optional<double> v = price ? app::parseGermanPrice(text) : app::parseGermanNumber(text);
        if (v)
            target = price ? *v : app::roundQuantity(*v);
        return v.has_value();
    };
    switch (column) {
    case ListColumn::Vorgang:
        l.vorgang = text;
        return true;
    case ListColumn::Datum: {
        // Empty text clears the date; unreadable text is refused.
        if (text.isEmpty()) {
            l.datum = QDate();
            return true;
        }
        const QDate d = app::parseGermanDate(text);
        if (d.isValid())
            l.datum = d;
        return d.isValid();
    }
    case ListColumn::Artikelnummer:
        l.artikelnummer = text;
        return true;
    case ListColumn::Bezeichnung1:
    case ListColumn::Bezeichnung2:
    case ListColumn::Bezeichnung3:
        l.bezeichnungen[int(column) - int(ListColumn::Bezeichnung1)] = typed;
        return true;
    case ListColumn::Lager:
        return integer(l.lager);
    case ListColumn::Lagerort:
        l.lagerort = text;
        return true;
    case ListColumn::Lager2:
        return integer(l.lager2);
    case ListColumn::Lagerort2:
        l.lagerort2 = text;
        return true;
    case ListColumn::Menge:
        return number(l.menge, false);
    case ListColumn::Preis:
        return number(l.preis, true);
    case ListColumn::Sachbearbeiter:
        l.sachbearbeiter = typed;
        return true;
    case ListColumn::Bemerkung1:
    case ListColumn::Bemerkung2:
    case ListColumn::Bemerkung3:
    case ListColumn::Bemerkung4:
        l.bemerkungen[int(column) - int(ListColumn::Bemerkung1)] = typed;
        return true;
    case ListColumn::Nummer:
        l.eauNummer = text;
        return true;
    case ListColumn::Kundennummer:
        l.kundennummer = text;
        return true;
    case ListColumn::Serie:
        l.serienchargennummer = text;
        return true;
    case ListColumn::Haltbarkeit:
        l.haltbarkeitsdatum = text;
        return true;
    case ListColumn::Zaehler:
    case ListColumn::Gebucht:
    case ListColumn::Count:
        break;
    }
    // Position and booked flag cannot be set from text, matching the grid's flags.
    return false;
}

} // namespace tolvex::movements
