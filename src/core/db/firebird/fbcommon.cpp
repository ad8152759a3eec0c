/*
 * Shared helpers of the Firebird driver, all reaching the client library through the master
 * interface that is obtained once. Failures turn a status vector into a QSqlError: its database
 * text is the interpreted messages and its native code is the list of error codes. Text meant for
 * the Latin-1 connection is checked for characters outside Latin-1, and doubles become scaled
 * integers for exact numeric columns. Column metadata is read into Column entries, which then give
 * each column's Qt type and a QSqlRecord.
 */
#include "fbprivate.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QStringDecoder>

#include <cmath>

using namespace Firebird;

namespace tolvex::db::firebird::detail {

// A function-local static is initialised once, even when the first calls are concurrent, so every
// caller shares one master interface.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() {
    return master()->getUtilInterface();
}

namespace {

// Messages may carry names and values in UTF-8 or in the connection's Latin-1.
QString decodeMessage(const char* text) {
    // The bytes are first decoded as UTF-8; on any invalid sequence they are taken as Latin-1
    // instead, which accepts every byte.
    const QByteArray bytes(text);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(bytes);
    if (utf8.hasError())
        s = QString::fromLatin1(bytes);
    return s;
}

} // namespace

QString statusText(const IStatus* status) {
    if (!status)
        return {};
    const ISC_STATUS* vector = status->getErrors();
    QStringList lines;
    char buf[1024];
    // fb_interpret writes the next message into buf and moves vector on, returning 0 once the
    // vector is used up. Each message becomes one line.
    while (fb_interpret(buf, sizeof buf, &vector) > 0)
        lines << decodeMessage(buf);
    return lines.join(QLatin1Char('\n'));
}

// The vector is a list of tagged entries ending in isc_arg_end. After isc_arg_gds comes an error
// code, which is collected in order; after isc_arg_cstring come a length and a pointer; after any
// other tag comes one value, which is skipped. The codes come out decimal and blank-separated, the
// form classify() reads.
QString statusCodes(const IStatus* status) {
    if (!status)
        return {};
    const ISC_STATUS* v = status->getErrors();
    QStringList codes;
    while (*v != isc_arg_end) {
        const ISC_STATUS arg = *v++;
        switch (arg) {
        case isc_arg_gds:
            codes << QString::number(static_cast<qint64>(*v++));
            break;
        case isc_arg_cstring:
            v += 2; // length, pointer
            break;
        default:
            ++v;
            break;
        }
    }
    return codes.join(QLatin1Char(' '));
}

// The context becomes the driver text, the interpreted messages the database text, and the codes
// the native code.
QSqlError makeError(const QString& context, const IStatus* status, QSqlError::ErrorType type) {
    return QSqlError(context, statusText(status), type, statusCodes(status));
}

QSqlError makeError(const QString& context, const FbException& e, QSqlError::ErrorType type) {
    return makeError(context, e.getStatus(), type);
}

// Copies each UTF-16 unit up to 0xFF as one byte into out, which is sized to the text's length. It
// returns false when any unit is above that; out then does not hold the text's Latin-1 form. When
// `bad` is given, it collects each offending character once, with a surrogate pair counted as one
// character by consuming its low half.
bool toLatin1(const QString& text, QByteArray* out, QString* bad) {
    const qsizetype n = text.size();
    out->resize(n);
    char* dst = out->data();
    const auto* src = reinterpret_cast<const char16_t*>(text.utf16());
    bool ok = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c > 0xFF) {
            ok = false;
            if (bad) {
                // keep surrogate pairs together; list each character once
                QString ch{QChar(c)};
                if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
                    ch += QChar(src[++i]);
                if (!bad->contains(ch))
                    *bad += ch;
            }
            continue;
        }
        dst[i] = static_cast<char>(c);
    }
    return ok;
}

QSqlError latin1Error(const QString& badCharacters) {
    const QString text =
        QStringLiteral("Der Text enthält Zeichen, die die Datenbank nicht speichern kann: \u201E%1\u201C")
            .arg(badCharacters);
    return QSqlError(QString(), text, QSqlError::StatementError, QString::fromLatin1(kLatin1ErrorCode));
}

// Turns value into the integer value·10^-scale, rounded half away from zero. It works on the
// shortest decimal text so that a double such as 1.005 rounds as written. Infinities, NaN, a
// positive scale and results of more than 18 digits are rejected.
bool scaledFromDouble(double value, int scale, qint64* out) {
    if (!std::isfinite(value) || scale > 0)
        return false;
    // shortest text that reads back as the same double: "1.005", "-2.345", "1e-07", "1.5e+20"
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    bool negative = false;
    QByteArray digits;
    int pointPos = -1; // digits before the decimal point
    int exponent = 0;
    int i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '.')
            pointPos = int(digits.size());
        else if (c == 'e' || c == 'E') {
            exponent = text.mid(i + 1).toInt();
            break;
        } else
            return false;
    }
    if (pointPos < 0)
        pointPos = int(digits.size());
    // value = 0.digits * 10^(pointPos + exponent); we want value * 10^-scale
    const int keep = pointPos + exponent - scale; // digits that stay in front of the cut
    if (keep > 18)
        return false;
    qint64 result = 0;
    for (int k = 0; k < keep; ++k)
        result = result * 10 + (k < digits.size() ? digits[k] - '0' : 0);
    if (keep >= 0 && keep < digits.size() && digits[keep] >= '5')
        ++result;
    *out = negative ? -result : result;
    return true;
}

// Scaled integers (scale < 0) are decimals: they map to text under HighPrecision so no digit is
// lost, and to double otherwise. Text and blobs in the octets character set, and blobs that are
// not text, map to QByteArray. An unknown type gives an invalid QMetaType.
QMetaType metaTypeOf(const Column& c, QSql::NumericalPrecisionPolicy policy) {
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return c.charSet == kCharsetOctets ? QMetaType::fromType<QByteArray>()
                                           : QMetaType::fromType<QString>();
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (c.scale < 0)
            return policy == QSql::HighPrecision ? QMetaType::fromType<QString>()
                                                 : QMetaType::fromType<double>();
        return c.type == SQL_INT64 ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<int>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::fromType<double>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    case SQL_BLOB:
        return c.subType == isc_blob_text && c.charSet != kCharsetOctets ? QMetaType::fromType<QString>()
                                                                         : QMetaType::fromType<QByteArray>();
    default:
        return QMetaType();
    }
}

std::vector<Column> describe(Status& st, IMessageMetadata* meta) {
    std::vector<Column> cols;
    if (!meta)
        return cols;
    const unsigned n = meta->getCount(&st);
    cols.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Column& c = cols[i];
        c.name = QString::fromLatin1(meta->getAlias(&st, i));
        if (c.name.isEmpty())
            c.name = QString::fromLatin1(meta->getField(&st, i));
        c.relation = QString::fromLatin1(meta->getRelation(&st, i));
        // The low bit of a type code marks a nullable column; clearing it leaves the plain type
        // that the switch statements compare against.
        c.type = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.charSet = meta->getCharSet(&st, i) & 0xFF; // low byte: character set, high byte: collation
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.nullable = meta->isNullable(&st, i);
        // This uses the default policy; recordOf() derives each field's type again for the query's
        // own policy.
        c.metaType = metaTypeOf(c, QSql::LowPrecisionDouble);
    }
    return cols;
}

// Lengths of numeric types are fixed digit counts, and precision is the negated scale: a column
// with scale -2 gets precision 2.
QSqlRecord recordOf(const std::vector<Column>& columns, QSql::NumericalPrecisionPolicy policy) {
    QSqlRecord rec;
    for (const Column& c : columns) {
        QSqlField f(c.name, metaTypeOf(c, policy), c.relation);
        switch (c.type) {
        case SQL_TEXT:
        case SQL_VARYING:
            f.setLength(int(c.length));
            break;
        case SQL_SHORT:
            f.setLength(4);
            f.setPrecision(-c.scale);
            break;
        case SQL_LONG:
            f.setLength(9);
            f.setPrecision(-c.scale);
            break;
        case SQL_INT64:
            f.setLength(18);
            f.setPrecision(-c.scale);
            break;
        case SQL_FLOAT:
            f.setLength(7);
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            f.setLength(15);
            break;
        default:
            f.setLength(int(c.length));
            break;
        }
        f.setRequiredStatus(c.nullable ? QSqlField::Optional : QSqlField::Required);
        f.setSqlType(int(c.type));
        rec.append(f);
    }
    return rec;
}

} // namespace tolvex::db::firebird::detail
