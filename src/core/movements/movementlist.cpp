#include "movementlist.h"

#include "db/names.h"
#include "stock/outcome.h"

#include <QUuid>

namespace tolvex::movements {

namespace {

const QString kColumns = QStringLiteral(
    "ID, EINGANG_AUSGANG_UMBUCH, DATUM, ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, "
    "ARTIKELBEZEICHNUNG3, LAGER, LAGERORT, LAGER2, LAGERORT2, MENGE, PREIS, SACHBEARBEITER, BEMERKUNG1, "
    "BEMERKUNG2, BEMERKUNG3, BEMERKUNG4, EAU_NUMMER, KUNDENNUMMER, SERIENCHARGENNUMMER, HALTBARKEITSDATUM, "
    "ZAEHLER, GEBUCHT, KENNUNG");

QString step(ListMode mode) {
    return QStringLiteral("Fehler beim Lesen/Schreiben der Tabelle %1").arg(listTable(mode));
}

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
    return {};
}

QString listStatement(ListMode mode) {
    return QStringLiteral(
               "SELECT * FROM %1 ORDER BY EINGANG_AUSGANG_UMBUCH DESC, DATUM ASC, ARTIKELNUMMER ASC, "
               "LAGER ASC, LAGERORT ASC")
        .arg(listTable(mode));
}

QList<ListLine> readList(const db::Connection& privat, ListMode mode) {
    db::Query q(privat, step(mode));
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
    return q.scalar(0).toInt() + 1;
}

QString newLineIdentity() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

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
    m_insert.bind(QStringLiteral("P22"), line.zaehler)
        .bind(QStringLiteral("P23"), line.kennung.isEmpty() ? newLineIdentity() : line.kennung)
        .exec();
}

void appendLine(const db::Connection& privat, ListMode mode, const ListLine& line) {
    LineWriter(privat, mode).append(line);
}

void ensureIdentities(const db::Connection& privat, ListMode mode, QList<ListLine>& lines) {
    std::optional<db::Query> q;
    for (ListLine& line : lines) {
        if (!line.kennung.isEmpty() || line.isBooked())
            continue;
        if (!q) {
            q.emplace(privat, step(mode));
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
    q.bind(QStringLiteral("P22"), line.id).exec().expectOneRow();
}

void deleteLine(const db::Connection& privat, ListMode mode, qint64 id) {
    db::Query q(privat, step(mode));
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = :P1").arg(listTable(mode)))
        .bind(QStringLiteral("P1"), id)
        .exec();
}

void clearList(const db::Connection& privat, ListMode mode) {
    db::Query q(privat, step(mode));
    q.exec(QStringLiteral("Delete FROM %1").arg(listTable(mode)));
}

void markBooked(const db::Connection& privat, ListMode mode, qint64 id) {
    db::Query q(privat, step(mode));
    q.prepare(QStringLiteral("UPDATE %1 SET GEBUCHT = 'G' WHERE ID = :P1").arg(listTable(mode)))
        .bind(QStringLiteral("P1"), id)
        .exec()
        .expectOneRow();
}

QString inPlaceholders(qsizetype n) {
    QStringList p;
    for (qsizetype i = 1; i <= n; ++i)
        p << QStringLiteral(":P%1").arg(i);
    return p.join(QStringLiteral(", "));
}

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
