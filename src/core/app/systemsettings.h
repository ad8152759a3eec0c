#pragma once

#include "db/connection.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace tolvex::app {

// One settings row (ALSYSTEM, ALSYSTEMPRV, AKSystem, AKSYSTEMPRV) as read at start.
// Columns are addressed by their upper-case names; empty columns read as empty text / 0.
class SettingsRow {
public:
    SettingsRow() = default;

    // Reads the single row of `table` (one of the four settings tables). Throws DbError.
    static SettingsRow load(const db::Connection& connection, const QString& table);

    QString text(const QString& column) const;
    double number(const QString& column) const;
    int integer(const QString& column, bool* ok = nullptr) const;
    bool isNull(const QString& column) const;
    // A flag counts only when it is exactly "J".
    bool flag(const QString& column) const { return text(column) == QLatin1String("J"); }
    QVariant value(const QString& column) const { return m_values.value(column.toUpper()); }
    QStringList columns() const { return m_columns; }
    bool isEmpty() const { return m_columns.isEmpty(); }
    // Changes the held copy (after the row was written through a core operation).
    void setValue(const QString& column, const QVariant& value);

private:
    QStringList m_columns; // in table order
    QHash<QString, QVariant> m_values;
};

// The running-number columns of ALSYSTEM.
enum class Counter { Artikelnummer, Lieferantennummer, WeNummer, WaNummer, WuNummer };

QString counterColumn(Counter counter);

// Proposes and advances the running numbers of ALSYSTEM. The proposal is read fresh from the
// database; advancing is a conditional one-column update in a short transaction of its own,
// so that a counter never goes backwards and no other column is touched.
class RunningNumbers {
public:
    explicit RunningNumbers(const db::Connection& lager) : m_lager(lager) {}

    // Counter + 1 as decimal text; empty text when the counter is empty; "0" when unreadable.
    QString propose(Counter counter) const;
    // After a committed booking: advances the counter by one when `usedNumber` equals the
    // current proposal exactly. Returns true when advanced.
    bool advanceIfProposal(Counter counter, const QString& usedNumber) const;
    // Draws the next number (counter + 1) and advances the counter in one short transaction;
    // with an empty counter starts from 1. Used where the program itself assigns a number.
    qint64 draw(Counter counter) const;

private:
    const db::Connection& m_lager;
};

} // namespace tolvex::app
