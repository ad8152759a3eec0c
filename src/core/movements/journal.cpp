/*
 * Serves the journal grids of the three booking kinds. journalStatement picks the table (Eingang,
 * Ausgang, Umbuch) and its date column for the newest-first query, and lastMovement reads the
 * article's last date of a kind from Stammdaten. JournalModel::load rebuilds the remark captions,
 * the number caption and the hidden column set from the settings on every call and then runs the
 * query. headerData, isHidden and data read that state afterwards, so captions and hiding reflect
 * the last load.
 */
#include "journal.h"

#include "app/numbers.h"
#include "db/query.h"
#include "flow.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tolvex::movements {

namespace {

// Transfer, and any value outside the three cases, maps to "WU".
QString prefixOf(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("WE");
    case Kind::Issue:
        return QStringLiteral("WA");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("WU");
}

// The date column that printRequest reads from a row.
QString dateColumn(Kind kind) {
    return kind == Kind::Transfer ? QStringLiteral("UMBUCHDATUM") : QStringLiteral("LIEFERDATUM");
}

} // namespace

QString journalStatement(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral(
            "SELECT * FROM Eingang WHERE Artikelnummer = :Artikelnummer ORDER BY Lieferdatum "
            "Descending, Uhrzeit Descending");
    case Kind::Issue:
        return QStringLiteral(
            "SELECT * FROM Ausgang WHERE Artikelnummer = :Artikelnummer ORDER BY Lieferdatum "
            "Descending, Uhrzeit Descending");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("SELECT * FROM Umbuch WHERE Artikelnummer = :Artikelnummer ORDER BY Umbuchdatum "
                          "Descending, Uhrzeit Descending");
}

// No row or any database error gives an invalid QDate; the column name comes from a fixed set of
// three, and only the article number is bound.
QDate lastMovement(const db::Connection& lager, Kind kind, const QString& artikel) {
    const QString column = kind == Kind::Receipt ? QStringLiteral("LETZTER_WE")
                           : kind == Kind::Issue ? QStringLiteral("LETZTER_WA")
                                                 : QStringLiteral("LETZTE_UMB");
    try {
        db::Query q(lager, QStringLiteral("Stammdaten"));
        q.prepare(QStringLiteral("SELECT %1 FROM Stammdaten WHERE ARTIKELNUMMER = :P1").arg(column))
            .bind(QStringLiteral("P1"), artikel)
            .exec();
        return q.next() ? q.date(column) : QDate();
    } catch (const db::DbError&) {
        return {};
    }
}

JournalModel::JournalModel(Kind kind, QObject* parent) : QSqlQueryModel(parent), m_kind(kind) {}

void JournalModel::load(const db::Connection& lager, const app::SettingsRow& alsystem,
                        const QString& artikel) {
    const QString prefix = prefixOf(m_kind);
    const QStringList remarks = remarkCaptions(alsystem, prefix);
    const int visible = visibleRemarks(alsystem, prefix);
    m_captions.clear();
    // The hidden set is reset to the key column on each load, so settings changes between loads
    // take effect.
    m_hidden = {QStringLiteral("ID")};
    // Ten remark columns: BEMERKUNG, then BEMERKUNG2 to BEMERKUNG10. With 3 visible, BEMERKUNG,
    // BEMERKUNG2 and BEMERKUNG3 stay and the other seven are hidden.
    for (int i = 0; i < 10; ++i) {
        const QString column =
            i == 0 ? QStringLiteral("BEMERKUNG") : QStringLiteral("BEMERKUNG%1").arg(i + 1);
        m_captions.insert(column, remarks.at(i));
        if (i >= visible)
            m_hidden.insert(column);
    }
    // The number column is renamed only when BEZEICHNUNG_<prefix>_NUMMER is set; otherwise the
    // database name stays.
    const QString number = alsystem.text(QStringLiteral("BEZEICHNUNG_%1_NUMMER").arg(prefix));
    if (!number.isEmpty())
        m_captions.insert(QStringLiteral("AUFTRAGSNUMMER"), number);
    // Receipts show PREIS only when WE_PREIS_MODUS is "M" or "J"; issues and transfers always show
    // it.
    if (m_kind == Kind::Receipt && alsystem.text(QStringLiteral("WE_PREIS_MODUS")) != QLatin1String("M") &&
        alsystem.text(QStringLiteral("WE_PREIS_MODUS")) != QLatin1String("J"))
        m_hidden.insert(QStringLiteral("PREIS"));

    QSqlQuery q(lager.database());
    // The model reaches arbitrary rows, so the query is scrollable.
    q.setForwardOnly(false);
    // On a failed prepare or exec the grid is emptied, while the captions and hidden columns just
    // built stay in place.
    if (!q.prepare(journalStatement(m_kind))) {
        clearRows();
        return;
    }
    q.bindValue(QStringLiteral(":Artikelnummer"), artikel);
    if (!q.exec()) {
        clearRows();
        return;
    }
    setQuery(std::move(q));
}

void JournalModel::clearRows() {
    clear();
}

// m_hidden holds upper-case names, so the field name is upper-cased before the lookup.
bool JournalModel::isHidden(int column) const {
    return m_hidden.contains(record().fieldName(column).toUpper());
}

PrintRequest JournalModel::printRequest(int row, bool withSerials) const {
    const QSqlRecord r = record(row);
    PrintRequest p;
    p.kind = m_kind;
    p.artikelnummer = r.value(QStringLiteral("ARTIKELNUMMER")).toString();
    const QVariant d = r.value(dateColumn(m_kind));
    // The date may arrive as a QDateTime or a QDate; only the date part is kept.
    p.datum = d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
    p.uhrzeit = r.value(QStringLiteral("UHRZEIT")).toString();
    // Transfer slips are never requested with serials, whatever the caller passes.
    p.withSerials = withSerials && m_kind != Kind::Transfer;
    return p;
}

// Only horizontal display headers are replaced, by an upper-cased name lookup; all others fall
// back to the field names.
QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString name = record().fieldName(section).toUpper();
        const auto it = m_captions.constFind(name);
        if (it != m_captions.constEnd())
            return *it;
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

// Only DisplayRole is reformatted; other roles keep the raw database value.
QVariant JournalModel::data(const QModelIndex& index, int role) const {
    const QVariant v = QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole)
        return v;
    // Dates without the time of day, numbers the German way.
    if (v.typeId() == QMetaType::QDateTime)
        return app::formatGermanDate(v.toDateTime().date());
    if (v.typeId() == QMetaType::Double)
        return app::formatGermanNumber(v.toDouble());
    return v;
}

} // namespace tolvex::movements
