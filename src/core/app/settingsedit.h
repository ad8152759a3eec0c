#pragma once

#include "systemsettings.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace tolvex::app {

// The edit buffer of a settings dialog over one settings row (ALSYSTEM, ALSYSTEMPRV, AKSystem,
// AKSYSTEMPRV). The dialog's fields write their values into it; save() writes only the columns
// whose value differs from the held copy, in one UPDATE with bound values in a short
// transaction of its own, so that a running number another workstation advanced meanwhile, or
// the password, stays as it is unless the user changed that very field. After a successful
// save the held copy carries the written values.
class SettingsEdit {
public:
    SettingsEdit(const db::Connection& connection, QString table, SettingsRow& held);

    const QString& table() const { return m_table; }
    const SettingsRow& held() const { return m_held; }

    // The value the dialog shows: the edited one, else the held one.
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;

    // Enters a value for a column of the row. Texts are cut to the column's entry width
    // (entryWidth); empty texts and invalid values are written as NULL. The password column is
    // refused (it has its own operation), as is a column the row does not have (DbError).
    void set(const QString& column, const QVariant& value);

    // The columns whose entered value differs from the held copy, in the row's order.
    QStringList changedColumns() const;
    bool hasChanges() const { return !changedColumns().isEmpty(); }
    // Drops every entered value: the buffer shows the held copy again.
    void discard() { m_edited.clear(); }

    // Writes the changed columns (nothing when there are none) and takes them into the held
    // copy. Throws DbError; then nothing of this row is written and the entries stay.
    void save();

private:
    const db::Connection& m_connection;
    QString m_table;
    SettingsRow& m_held;
    QMap<QString, QVariant> m_edited;
};

// The entry width of a settings text: the limit the settings dialogs put on it (the width of
// the entry, which may be narrower than the column), 0 for a column that is not a text of the
// dialogs.
int entryWidth(const QString& table, const QString& column);

// Colours as the settings store them: a number in the order 0x00BBGGRR.
inline int colourNumber(int red, int green, int blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

} // namespace tolvex::app
