/*
 * Reads one settings table's row into a copy keyed by upper-case column names, with typed
 * accessors, and keeps the running-number columns of ALSYSTEM. SettingsRow::load checks the table
 * name against a fixed list of four, in any letter case, before the name goes into the SELECT
 * text. RunningNumbers reads each counter fresh through the lager connection. propose reads
 * without a lock. advanceIfProposal moves a counter only from proposal − 1 to the proposal,
 * through a conditional update. draw locks the row, increments it and writes it back in one
 * transaction. Both writing paths run their whole transaction inside db::withRetry.
 */
#include "systemsettings.h"

#include "counterupdate.h"

#include "db/dialect.h"
#include "db/query.h"

#include <QSqlField>
#include <QSqlRecord>
#include <cmath>

namespace tolvex::app {

namespace {

// This is the only check made before load pastes the table name into SQL, so the list must hold
// plain identifiers only.
bool isSettingsTable(const QString& table) {
    static const QStringList allowed = {QStringLiteral("ALSYSTEM"), QStringLiteral("ALSYSTEMPRV"),
                                        QStringLiteral("AKSYSTEM"), QStringLiteral("AKSYSTEMPRV")};
    return allowed.contains(table.toUpper());
}

// This is the step text of every DbError raised by the counter operations, so all counter failures
// report alike.
const QString kCounterStep = QStringLiteral("Fehler beim Fortschreiben der laufenden Nummer");

} // namespace

// Column names are taken from the record even when the table has no row. The row is then not empty
// by isEmpty(), but every value reads as null. Only the first row is read.
SettingsRow SettingsRow::load(const db::Connection& connection, const QString& table) {
    const QString step = QStringLiteral("Fehler beim Lesen der Einstellungen");
    if (!isSettingsTable(table))
        throw db::DbError(step, QStringLiteral("Unbekannte Tabelle ") + table, db::ErrorKind::Refused);
    db::Query q(connection, step);
    q.exec(QStringLiteral("SELECT * FROM ") + table); // fixed table name from the list above
    SettingsRow row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        row.m_columns << rec.fieldName(i).toUpper();
    if (q.next()) {
        for (int i = 0; i < rec.count(); ++i)
            row.m_values.insert(row.m_columns.at(i), q.value(i));
    }
    return row;
}

QString SettingsRow::text(const QString& column) const {
    // A missing column and a SQL NULL both give an invalid or null QVariant, so both read as empty
    // text.
    const QVariant v = m_values.value(column.toUpper());
    return v.isNull() ? QString() : v.toString();
}

double SettingsRow::number(const QString& column) const {
    // A missing, null or non-numeric value gives 0.
    return m_values.value(column.toUpper()).toDouble();
}

int SettingsRow::integer(const QString& column, bool* ok) const {
    const QVariant v = m_values.value(column.toUpper());
    bool good = false;
    // The value is tried first as an integer text, then as a double truncated toward zero. For
    // example "42" gives 42, "7.9" gives 7, and null or "abc" gives 0 with *ok false.
    int n = v.isNull() ? 0 : v.toString().trimmed().toInt(&good);
    if (!good && !v.isNull()) {
        const double d = v.toDouble(&good);
        n = good ? int(d) : 0;
    }
    if (ok)
        *ok = good;
    return good ? n : 0;
}

bool SettingsRow::isNull(const QString& column) const {
    const QVariant v = m_values.value(column.toUpper());
    // Empty text counts as null too, unlike text(), which cannot tell the two apart.
    return v.isNull() || v.toString().isEmpty();
}

void SettingsRow::setValue(const QString& column, const QVariant& value) {
    const QString c = column.toUpper();
    if (!m_columns.contains(c))
        m_columns << c;
    m_values.insert(c, value);
}

QString counterColumn(Counter counter) {
    // These names are pasted into SQL by the counter functions, so they must stay fixed column
    // identifiers.
    switch (counter) {
    case Counter::Artikelnummer:
        return QStringLiteral("ARTIKELNUMMER");
    case Counter::Lieferantennummer:
        return QStringLiteral("LIEFERANTENNUMMER");
    case Counter::WeNummer:
        return QStringLiteral("WENUMMER");
    case Counter::WaNummer:
        return QStringLiteral("WANUMMER");
    case Counter::WuNummer:
        return QStringLiteral("WUNUMMER");
    }
    // Reached only for a value outside the enum.
    return {};
}

// No row, a non-numeric value or a DbError gives "0", while a null counter gives empty text.
// Otherwise the result is floor + 1: 41.7 gives "42" and 99 gives "100".
QString RunningNumbers::propose(Counter counter) const {
    try {
        db::Query q(m_lager, kCounterStep);
        q.exec(QStringLiteral("SELECT %1 FROM ALSYSTEM").arg(counterColumn(counter)));
        if (!q.next())
            return QStringLiteral("0");
        const QVariant v = q.value(0);
        if (v.isNull())
            return {};
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return QStringLiteral("0");
        return QString::number(qint64(std::floor(d)) + 1);
    } catch (const db::DbError&) {
        return QStringLiteral("0");
    }
}

// Compare-and-set: the update matches only while the column still holds `from`. One affected row
// means this call moved it. If another writer changed it first, no row matches and false is
// returned. Values are bound as doubles, matching how the counters are read.
bool setCounterIfUnchanged(const db::Connection& lager, Counter counter, qint64 from, qint64 to) {
    const QString col = counterColumn(counter);
    return db::withRetry([&] {
        db::Transaction t(lager, kCounterStep);
        db::Query q(lager, kCounterStep);
        q.prepare(QStringLiteral("UPDATE ALSYSTEM SET %1 = :P1 WHERE %1 = :P2").arg(col));
        q.bind(QStringLiteral("P1"), double(to)).bind(QStringLiteral("P2"), double(from)).exec();
        const bool set = q.rowsAffected() == 1;
        t.commit();
        return set;
    });
}

bool RunningNumbers::advanceIfProposal(Counter counter, const QString& usedNumber) const {
    // The proposal is read again here. Counter 41 gives proposal "42", so usedNumber "42" moves 41
    // to 42. "042" or "43" leave it alone, and an empty proposal never advances.
    const QString proposal = propose(counter);
    if (proposal.isEmpty() || proposal != usedNumber)
        return false;
    const qint64 next = proposal.toLongLong();
    return setCounterIfUnchanged(m_lager, counter, next - 1, next);
}

qint64 RunningNumbers::draw(Counter counter) const {
    const QString col = counterColumn(counter);
    return db::withRetry([&] {
        db::Transaction t(m_lager, kCounterStep);
        db::Query read(m_lager, kCounterStep);
        read.exec(QStringLiteral("SELECT %1 FROM ALSYSTEM").arg(col) +
                  db::dialect::lockRows(m_lager.dialect()));
        if (!read.next())
            throw db::DbError(kCounterStep, QStringLiteral("Die Einstellungszeile fehlt."),
                              db::ErrorKind::NoRow);
        const qint64 next = qint64(std::floor(read.value(0).toDouble())) + 1;
        db::Query write(m_lager, kCounterStep);
        write.prepare(QStringLiteral("UPDATE ALSYSTEM SET %1 = :P1").arg(col));
        // The update has no WHERE clause and relies on ALSYSTEM holding one row. expectOneRow
        // makes any other count an error.
        write.bind(QStringLiteral("P1"), double(next)).exec().expectOneRow();
        t.commit();
        return next;
    });
}

} // namespace tolvex::app
