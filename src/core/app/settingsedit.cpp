/*
 * Buffers a settings dialog's entries for one settings row and writes back only the changed
 * columns. set() admits only columns of the held row, cuts texts to the widths entryWidth gives
 * and turns empty values into typed NULLs. changedColumns() compares each entry with the held
 * value, treating all empty forms as equal and numbers by value. save() builds one UPDATE with
 * numbered placeholders, runs it in a transaction under withRetry, then copies the written values
 * into the held row and clears the buffer.
 */
#include "settingsedit.h"

#include "db/names.h"
#include "db/query.h"

#include <QRegularExpression>
#include <cmath>

namespace tolvex::app {

namespace {

// The step text carried by every DbError, Transaction and Query in this file.
const QString kStep = QStringLiteral("Kann Einstellungen nicht speichern.");

// The settings tables, spelled as the schema spells them.
QString settingsTable(const QString& table) {
    // Only these four names can reach the SQL text, always in the constant's own spelling whatever
    // case the caller used. Any other name gives an empty string, which the constructor refuses.
    for (const char* t : {db::tbl::ALSYSTEM, db::tbl::ALSYSTEMPRV, db::tbl::AKSystem, db::tbl::AKSYSTEMPRV})
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return QLatin1String(t);
    return {};
}

// Strings, dates and every other type fall through to the textual comparison in sameValue.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isEmptyValue(const QVariant& v) {
    // Invalid, null and the empty string all count as empty; a string of blanks does not.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool sameValue(const QVariant& a, const QVariant& b) {
    const bool ea = isEmptyValue(a), eb = isEmptyValue(b);
    // Empty equals only empty, so a NULL held value and an entered "" are the same, while NULL and
    // 0 differ.
    if (ea || eb)
        return ea && eb;
    // Numeric comparison is used when either side is a number and both convert. A held int 5 and
    // an entered "5.0" are then the same value, and a held 5 and "5x" fall back to text.
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return std::abs(x - y) < 1e-9;
    }
    return a.toString() == b.toString();
}

} // namespace

int entryWidth(const QString& table, const QString& column) {
    // Both names are upper-cased and every pattern is anchored. For example,
    // BEZEICHNUNG_FREIFELD10 gives 18, BEZEICHNUNG_FREIFELD11 gives 0 and BEZEICHNUNG_WE_NUMMER
    // gives 11.
    const QString t = table.toUpper();
    const QString c = column.toUpper();
    if (t == QLatin1String("ALSYSTEM")) {
        static const QRegularExpression title(QStringLiteral("^BEZEICHNUNG_ARTIKELBEZEICHNUNG[23]?$"));
        static const QRegularExpression freeField(QStringLiteral("^BEZEICHNUNG_FREIFELD([1-9]|10)$"));
        static const QRegularExpression numberLabel(QStringLiteral("^BEZEICHNUNG_W[EAU]_NUMMER$"));
        static const QRegularExpression remarkLabel(
            QStringLiteral("^BEZEICHNUNG_W[EAU]_BEMERKUNG([1-9]|10)$"));
        static const QRegularExpression clerk(QStringLiteral("^SACHBEARBEITER([1-9]|10)$"));
        static const QRegularExpression company(QStringLiteral("^FIRMA_(NAME[1-4]|STRASSE|PLZ|ORT|LAND)$"));
        if (title.match(c).hasMatch())
            return 19;
        if (freeField.match(c).hasMatch())
            return 18;
        if (numberLabel.match(c).hasMatch())
            return 11;
        if (remarkLabel.match(c).hasMatch() || clerk.match(c).hasMatch())
            return 20;
        if (company.match(c).hasMatch())
            return 30;
        return 0;
    }
    if (t == QLatin1String("AKSYSTEM")) {
        static const QRegularExpression freeField(QStringLiteral("^NAME_FREIFELD([1-9]|10)$"));
        static const QRegularExpression orderField(QStringLiteral("^NAME_AUFTRAG_FREIFELD[1-4]$"));
        if (freeField.match(c).hasMatch())
            return 15;
        if (orderField.match(c).hasMatch())
            return 20;
    }
    // Any other table, or a column no pattern matches, gives 0, which set() reads as no limit.
    return 0;
}

SettingsEdit::SettingsEdit(const db::Connection& connection, QString table, SettingsRow& held)
    : m_connection(connection), m_table(settingsTable(table)), m_held(held) {
    if (m_table.isEmpty())
        throw db::DbError(kStep, QStringLiteral("Unbekannte Tabelle ") + table, db::ErrorKind::Refused);
}

QVariant SettingsEdit::value(const QString& column) const {
    const QString c = column.toUpper();
    // Columns are looked up upper-cased, so "memo_zeigen" and "MEMO_ZEIGEN" reach the same entry.
    return m_edited.contains(c) ? m_edited.value(c) : m_held.value(c);
}

QString SettingsEdit::text(const QString& column) const {
    const QVariant v = value(column);
    // A NULL shows as an empty string.
    return v.isNull() ? QString() : v.toString();
}

void SettingsEdit::set(const QString& column, const QVariant& value) {
    const QString c = column.toUpper();
    // The column name is later spliced into the UPDATE text. Only a name the held row lists, that
    // passes isPlainIdentifier and is not BEZEICHNUNG_P gets into the buffer.
    if (c == QLatin1String("BEZEICHNUNG_P") || !m_held.columns().contains(c) || !db::isPlainIdentifier(c))
        throw db::DbError(kStep, QStringLiteral("Spalte nicht änderbar: ") + column, db::ErrorKind::Refused);
    QVariant v = value;
    // Only texts are cut, and only for columns with a width above 0; the cut comes before the
    // empty check.
    if (v.typeId() == QMetaType::QString) {
        const int width = entryWidth(m_table, c);
        if (width > 0 && v.toString().size() > width)
            v = v.toString().left(width);
    }
    if (isEmptyValue(v)) {
        // A typed NULL: the drivers bind it as the column's kind.
        QMetaType type = v.isValid() ? v.metaType() : m_held.value(c).metaType();
        v = QVariant(type.isValid() ? type : QMetaType(QMetaType::QString));
    }
    m_edited.insert(c, v);
}

QStringList SettingsEdit::changedColumns() const {
    QStringList out;
    // Walks the held row's columns, so the order is the row's. An entry set back to the held value
    // is not reported.
    for (const QString& c : m_held.columns())
        if (m_edited.contains(c) && !sameValue(m_edited.value(c), m_held.value(c)))
            out << c;
    return out;
}

void SettingsEdit::save() {
    const QStringList columns = changedColumns();
    // With nothing changed there is no database access; only the buffer is cleared.
    if (columns.isEmpty()) {
        m_edited.clear();
        return;
    }
    QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ");
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        // Placeholders P1..Pn follow the position in columns, and the bind loop below uses the
        // same numbering.
        sql += columns.at(i) + QStringLiteral(" = :P") + QString::number(i + 1);
    }
    db::withRetry([&] {
        // The transaction, prepare and binds all sit inside the lambda handed to withRetry, so
        // each run builds and commits afresh.
        db::Transaction t(m_connection, kStep);
        db::Query q(m_connection, kStep);
        q.prepare(sql);
        for (int i = 0; i < columns.size(); ++i)
            q.bind(QStringLiteral("P") + QString::number(i + 1), m_edited.value(columns.at(i)));
        // The UPDATE has no WHERE clause and so writes every row of the table; expectOneRow is the
        // check on how many rows it touched.
        q.exec().expectOneRow();
        t.commit();
    });
    // The held copy changes only after withRetry returns, so a thrown DbError leaves it as it was
    // read.
    for (const QString& c : columns)
        m_held.setValue(c, m_edited.value(c));
    m_edited.clear();
}

} // namespace tolvex::app
