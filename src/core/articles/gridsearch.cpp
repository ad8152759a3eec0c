/*
 * Backs a grid's search button. matchesTerm compares one cell value with the term by the value's
 * type, and searchGrid walks the model's rows, fetching more as needed, from a start cell derived
 * from the current row and column, returning the first matching cell.
 */
#include "gridsearch.h"

#include <QDateTime>
#include <QLocale>

namespace tolvex::articles {

bool matchesTerm(const QVariant& value, const QString& term, bool partial) {
    // A null value never matches, not even an empty term.
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString v = value.toString().toUpper();
        const QString t = term.toUpper();
        return partial ? v.contains(t) : v == t;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        // Exact text comparison, so the term needs two-digit day and month with leading zeros.
        return d.isValid() && d.toString(QStringLiteral("dd.MM.yyyy")) == term;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        // German number format: "1,5" reads as 1.5. The match needs exact double equality.
        const double t = QLocale(QLocale::German, QLocale::Germany).toDouble(term.trimmed(), &ok);
        return ok && t == value.toDouble();
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Compared as text, so "007" does not match 7.
        return QString::number(value.toLongLong()) == term;
    default:
        return false;
    }
}

std::optional<GridHit> searchGrid(QAbstractItemModel& model, const GridSearch& s) {
    if (s.fields.isEmpty() && s.field < 0)
        return std::nullopt;
    int row = 0;
    int startIndex = 0;
    QList<int> fields = s.field >= 0 ? QList<int>{s.field} : s.fields;
    if (s.field >= 0) {
        row = s.restart ? 0 : s.currentRow + 1;
    } else if (!s.restart) {
        // With fields {2,5,7} and currentField 5, the search continues on the same row at column
        // 7. With currentField 7 (the last) or a column not shown, it starts at the next row's
        // first field.
        const int at = fields.indexOf(s.currentField);
        if (at < 0 || at == fields.size() - 1) {
            row = s.currentRow + 1;
        } else {
            row = s.currentRow;
            startIndex = at + 1;
        }
    }
    row = std::max(row, 0);
    for (;; ++row) {
        // Lets models that load lazily deliver rows past the ones loaded so far.
        while (row >= model.rowCount() && model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        if (row >= model.rowCount())
            return std::nullopt;
        for (int i = startIndex; i < fields.size(); ++i) {
            if (matchesTerm(model.data(model.index(row, fields.at(i)), Qt::EditRole), s.term, s.partial))
                return GridHit{row, fields.at(i)};
        }
        // Only the first row searched starts mid-row; each later row checks every field.
        startIndex = 0;
    }
}

} // namespace tolvex::articles
