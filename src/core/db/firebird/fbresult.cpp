/*
 * Carries QtSql's prepare/exec/fetch calls to a Firebird statement and cursor. prepare() compiles
 * Latin-1 SQL text and describes its input and output columns. exec() turns the bound values into
 * an input message, picks the transaction and either opens a cursor or executes at once. Fetched
 * rows are decoded into QVariant lists kept in m_rows. Forward-only results hold only the row
 * being read, scrollable ones every row read so far. Each result registers itself in the driver's
 * results set, which is how the driver reaches it to read out cursors before a transaction ends,
 * or to drop everything when the connection closes.
 */
#include "fbprivate.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QTimeZone>

#include <cstring>

using namespace Firebird;

namespace tolvex::db::firebird {

using namespace detail;

namespace {

// The date offset works both ways: 18 November 1858 is Julian day 2400002 and so ISC_DATE 1.
constexpr int kJulianDayOfIscEpoch = 2400001; // ISC_DATE 0 = 17 November 1858
// Blob segment size for both writing and reading: 32768 bytes per putSegment call and the free
// space kept before each getSegment.
constexpr unsigned kBlobChunk = 32768;

inline ISC_DATE toIscDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kJulianDayOfIscEpoch);
}
inline QDate fromIscDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kJulianDayOfIscEpoch);
}
// ISC_TIME counts tenths of a millisecond, so the Qt milliseconds are multiplied by 10: 12:00:00
// is 43,200,000 ms and becomes 432,000,000.
inline ISC_TIME toIscTime(const QTime& t) {
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}
// Integer division drops the sub-millisecond digit the engine may store, so 432,000,009 reads back
// as 12:00:00.000.
inline QTime fromIscTime(ISC_TIME t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Null in the sense of the QtSql drivers: no value, or a null string/array/date.
bool isNullValue(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    default:
        return false;
    }
}

bool isTextType(unsigned t) {
    return t == SQL_TEXT || t == SQL_VARYING;
}

bool isIntegerType(unsigned t) {
    return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64;
}

// memcpy instead of a pointer cast, because message offsets need not suit the alignment of T.
template <class T> T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Only called with a negative scale. Example: v = -5, scale = -2 gives digits "5", which is padded
// to "005", takes the point as "0.05" and gets the sign back as "-0.05".
QString scaledToString(qint64 v, int scale) {
    const bool neg = v < 0;
    // magnitude as text without overflow for INT64_MIN
    QString digits = QString::number(v);
    if (neg)
        digits.remove(0, 1);
    const int s = -scale;
    if (digits.size() <= s)
        digits.prepend(QString(s - digits.size() + 1, QLatin1Char('0')));
    digits.insert(digits.size() - s, QLatin1Char('.'));
    return neg ? QLatin1Char('-') + digits : digits;
}

// Powers of ten for the double conversion of scaled integers; callers clamp the index to 18, the
// last entry.
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

} // namespace

// Entering the driver's results set lets FbDriver find this result later for detachCursors() and
// driverClosing().
FbResult::FbResult(const FbDriver* driver) : QSqlResult(driver) {
    if (driver)
        driver->p->results.insert(this);
}

// Firebird objects are only touched while a driver is still set; the decoded rows and any cloned
// fetch status are freed in any case.
FbResult::~FbResult() {
    if (FbDriver* d = fbDriver()) {
        closeCursor();
        freeStatement();
        d->p->results.remove(this);
    }
    clearRows();
}

FbDriver* FbResult::fbDriver() const {
    return const_cast<FbDriver*>(static_cast<const FbDriver*>(driver()));
}

FbDriver::Private* FbResult::dp() const {
    FbDriver* d = fbDriver();
    return d ? d->p : nullptr;
}

QVariant FbResult::handle() const {
    return QVariant::fromValue(static_cast<void*>(m_stmt));
}

// With a live attachment the cursor is closed on the server. Without one, or when closing throws,
// only the local interface is released, so the pointer never leaks and never stays dangling.
// m_cursorTra is cleared with it because it only means something while a cursor is open.
void FbResult::closeCursor() {
    if (!m_cursor)
        return;
    FbDriver::Private* d = dp();
    try {
        if (d && d->att)
            m_cursor->close(&d->status); // releases the interface
        else
            m_cursor->release();
    } catch (const FbException&) {
        m_cursor->release();
    }
    m_cursor = nullptr;
    m_cursorTra = nullptr;
}

// Frees the cloned status of an earlier fetch failure, because each clone is owned by this result
// and would otherwise leak on the next exec.
void FbResult::clearRows() {
    if (m_fetchError) {
        m_fetchError->dispose();
        m_fetchError = nullptr;
    }
    m_rows.clear();
    m_rowsBase = 0;
    m_atEnd = true;
}

// Metadata interfaces go before the statement. It is freed on the server only while the attachment
// lives, and on failure or without an attachment just released, the same way as closeCursor(). All
// cached column layouts and buffers are dropped with it.
void FbResult::freeStatement() {
    auto release = [](auto*& iface) {
        if (iface) {
            iface->release();
            iface = nullptr;
        }
    };
    release(m_inMeta);
    release(m_inDescribed);
    release(m_outMeta);
    if (m_stmt) {
        FbDriver::Private* d = dp();
        try {
            if (d && d->att)
                m_stmt->free(&d->status); // releases the interface
            else
                m_stmt->release();
        } catch (const FbException&) {
            m_stmt->release();
        }
        m_stmt = nullptr;
    }
    m_inColumns.clear();
    m_outColumns.clear();
    m_inShape.clear();
    m_inBuf.clear();
    m_outBuf.clear();
    m_record = QSqlRecord();
}

// Called by the driver when the connection closes. The cursor has to go before the statement it
// came from, and the result ends inactive before the first row.
void FbResult::driverClosing() {
    closeCursor();
    clearRows();
    freeStatement();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
}

void FbResult::fail(const QString& context, const FbException& e) {
    setLastError(makeError(context, e));
}

bool FbResult::reset(const QString& query) {
    if (!prepare(query))
        return false;
    return exec();
}

// Each prepare starts from nothing: cursor, rows and statement of the previous query are gone
// before anything new is compiled.
bool FbResult::prepare(const QString& query) {
    closeCursor();
    clearRows();
    freeStatement();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_affected = -1;

    FbDriver::Private* d = dp();
    if (!d || !d->att) {
        setLastError(QSqlError(QStringLiteral("Keine Verbindung zur Datenbank"), QString(),
                               QSqlError::ConnectionError));
        return false;
    }
    QByteArray sql;
    QString bad;
    // Text that Latin-1 cannot hold is refused here, before it reaches the engine, with the
    // characters that did not fit named in the error.
    if (!toLatin1(query, &sql, &bad)) {
        setLastError(latin1Error(bad));
        return false;
    }
    Status& st = d->status;
    try {
        // The statement is compiled in the explicit transaction if one is open, otherwise in the
        // read-only one. It can later run in any transaction of the attachment, the auto-commit
        // ones included.
        m_stmt = d->att->prepare(&st, d->prepareTransaction(), unsigned(sql.size()), sql.constData(),
                                 SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        m_stmtType = m_stmt->getType(&st);
        m_hasCursor = (m_stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
        m_inDescribed = m_stmt->getInputMetadata(&st);
        m_outMeta = m_stmt->getOutputMetadata(&st);
        m_inColumns = describe(st, m_inDescribed);
        m_outColumns = describe(st, m_outMeta);
        m_outBuf.assign(m_outMeta->getMessageLength(&st), 0);
    } catch (const FbException& e) {
        fail(QStringLiteral("Anweisung konnte nicht vorbereitet werden"), e);
        freeStatement();
        return false;
    }
    // SET TRANSACTION, COMMIT and ROLLBACK are refused after preparing, as only the engine's
    // statement type identifies them reliably.
    switch (m_stmtType) {
    case isc_info_sql_stmt_start_trans:
    case isc_info_sql_stmt_commit:
    case isc_info_sql_stmt_rollback:
        setLastError(QSqlError(QStringLiteral("Transaktionen werden über die Verbindung gesteuert "
                                              "(transaction/commit/rollback), nicht über SQL-Anweisungen"),
                               QString(), QSqlError::StatementError));
        freeStatement();
        return false;
    default:
        break;
    }
    // A plain text match, so MON$ inside a string literal or a comment also counts and sends the
    // SELECT to a fresh read transaction.
    m_readsMonitoring = query.contains(QLatin1String("MON$"), Qt::CaseInsensitive);
    // Firebird describes SELECT ... WITH LOCK as a plain SELECT; it needs a write transaction
    static const QRegularExpression withLock(QStringLiteral("\\bWITH\\s+LOCK\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    m_locksRows = m_stmtType == isc_info_sql_stmt_select_for_upd || query.contains(withLock);
    m_record = recordOf(m_outColumns, numericalPrecisionPolicy());
    // The result counts as a select whenever there are output columns, so EXECUTE PROCEDURE with
    // outputs and INSERT ... RETURNING count too.
    setSelect(!m_outColumns.empty());
    return true;
}

// Turns each bound value into a Param shaped for the input message. Characters Latin-1 cannot hold
// are collected over all parameters and reported together after the loop, so a single error names
// all of them.
bool FbResult::convertParams(std::vector<Param>* params) {
    const QList<QVariant> values = boundValues();
    const size_t n = m_inColumns.size();
    params->resize(n);
    QString bad;
    for (size_t i = 0; i < n; ++i) {
        const Column& c = m_inColumns[i];
        Param& p = (*params)[i];
        const QVariant v = i < size_t(values.size()) ? values.at(qsizetype(i)) : QVariant();
        // NULL: the described type with the null flag
        if (isNullValue(v)) {
            // The engine describes an untyped parameter such as "? IS NULL" as SQL_NULL; it is
            // sent as a one-byte CHAR that has the null flag set.
            p.type = c.type == SQL_NULL ? SQL_TEXT : c.type;
            p.length = c.type == SQL_NULL ? 1 : c.length;
            p.subType = c.subType;
            p.scale = c.scale;
            p.charSet = c.charSet;
            p.isNull = true;
            continue;
        }
        const int tid = v.typeId();
        // Blob columns take a QByteArray as it is and any other value as Latin-1 text; the bytes
        // are written to a new blob in buildInput().
        if (c.type == SQL_BLOB) {
            p.type = SQL_BLOB;
            p.length = sizeof(ISC_QUAD);
            p.subType = c.subType;
            p.charSet = c.charSet;
            p.isBlob = true;
            if (tid == QMetaType::QByteArray)
                p.bytes = v.toByteArray();
            else if (!toLatin1(v.toString(), &p.bytes, &bad))
                continue;
            continue;
        }
        switch (tid) {
        case QMetaType::Bool:
            // A bool goes out as BOOLEAN only to a BOOLEAN column and as the integer 1 or 0 to
            // anything else, so the engine converts it for an integer column.
            if (c.type == SQL_BOOLEAN) {
                p.type = SQL_BOOLEAN;
                p.length = 1;
                p.i64 = v.toBool() ? 1 : 0;
            } else {
                p.type = SQL_LONG;
                p.length = 4;
                p.i64 = v.toBool() ? 1 : 0;
            }
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            p.type = SQL_LONG;
            p.length = 4;
            p.i64 = v.toInt();
            break;
        // These types may exceed 32 bits and go out as BIGINT; the engine converts them to the
        // column's type.
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            p.type = SQL_INT64;
            p.length = 8;
            p.i64 = v.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double dv = v.toDouble();
            qint64 scaled = 0;
            // For a NUMERIC(9,2) parameter 12.5 becomes 1250 at scale -2. When scaledFromDouble
            // fails, the double is sent and the engine does the conversion.
            if (isIntegerType(c.type) && c.scale < 0 && scaledFromDouble(dv, c.scale, &scaled)) {
                // exact decimal for NUMERIC/DECIMAL parameters
                p.type = SQL_INT64;
                p.length = 8;
                p.scale = c.scale;
                p.i64 = scaled;
            } else {
                p.type = SQL_DOUBLE;
                p.length = 8;
                p.dbl = dv;
            }
            break;
        }
        case QMetaType::QDate:
            p.type = SQL_TYPE_DATE;
            p.length = sizeof(ISC_DATE);
            p.i64 = toIscDate(v.toDate());
            break;
        case QMetaType::QTime:
            p.type = SQL_TYPE_TIME;
            p.length = sizeof(ISC_TIME);
            p.i64 = toIscTime(v.toTime());
            break;
        case QMetaType::QDateTime: {
            // Timestamps carry no zone, so the value is stored as local wall-clock time; decode()
            // builds local QDateTime values in the same way.
            const QDateTime dt = v.toDateTime().toLocalTime();
            p.type = SQL_TIMESTAMP;
            p.length = sizeof(ISC_TIMESTAMP);
            p.i64 = toIscDate(dt.date());
            p.i64b = toIscTime(dt.time());
            break;
        }
        case QMetaType::QByteArray:
            p.type = SQL_VARYING;
            p.bytes = v.toByteArray();
            // Raw bytes go out as OCTETS unless the column is text, where they take the column's
            // character set.
            p.charSet = isTextType(c.type) ? c.charSet : kCharsetOctets;
            break;
        default: {
            // QString and anything that converts to text
            if (!toLatin1(v.toString(), &p.bytes, &bad))
                continue;
            p.type = SQL_VARYING;
            p.charSet = isTextType(c.type) ? c.charSet : kCharsetLatin1;
            break;
        }
        }
        if (p.type == SQL_VARYING) {
            if (p.bytes.size() > qsizetype(kMaxVarchar)) {
                setLastError(QSqlError(
                    QString(),
                    QStringLiteral("Der Text ist zu lang für einen Parameter (%1 Zeichen, höchstens %2)")
                        .arg(p.bytes.size())
                        .arg(kMaxVarchar),
                    QSqlError::StatementError, QStringLiteral("tolvex:length")));
                return false;
            }
            // a length that does not change with every value, so the message layout is reused
            const unsigned minLen = isTextType(c.type) ? c.length : 64u;
            p.length = qMax<unsigned>(qMax<unsigned>(unsigned(p.bytes.size()), minLen), 1u);
            p.length = qMin(p.length, kMaxVarchar);
        }
    }
    if (!bad.isEmpty()) {
        setLastError(latin1Error(bad));
        return false;
    }
    return true;
}

// Reuses the input metadata while every Param has the shape it had last time (type, length,
// subtype, scale, character set). Otherwise the layout is rebuilt from the described input. Then
// the values are written into m_inBuf.
void FbResult::buildInput(Status& st, ITransaction* tra, std::vector<Param>& params) {
    if (params.empty())
        return;
    bool same = m_inMeta && m_inShape.size() == params.size();
    for (size_t i = 0; same && i < params.size(); ++i)
        same = m_inShape[i].sameShape(params[i]);
    if (!same) {
        if (m_inMeta) {
            m_inMeta->release();
            m_inMeta = nullptr;
        }
        IMetadataBuilder* b = m_inDescribed->getBuilder(&st);
        try {
            for (unsigned i = 0; i < params.size(); ++i) {
                const Param& p = params[i];
                // The low bit makes each field nullable, so the message carries the null indicator
                // that is written below.
                b->setType(&st, i, p.type | 1u);
                b->setLength(&st, i, p.length);
                b->setSubType(&st, i, p.subType);
                b->setScale(&st, i, p.scale);
                b->setCharSet(&st, i, p.charSet);
            }
            m_inMeta = b->getMetadata(&st);
        } catch (...) {
            b->release();
            throw;
        }
        b->release();
        // Only the shape is kept, as the values change from call to call and must not decide
        // whether the layout is rebuilt.
        m_inShape.clear();
        for (const Param& p : params) {
            Param shape;
            shape.type = p.type;
            shape.length = p.length;
            shape.subType = p.subType;
            shape.scale = p.scale;
            shape.charSet = p.charSet;
            m_inShape.push_back(shape);
        }
        m_inBuf.assign(m_inMeta->getMessageLength(&st), 0);
        // offsets of the new layout
        m_inColumns = [&] {
            std::vector<Column> cols = m_inColumns;
            for (unsigned i = 0; i < cols.size(); ++i) {
                cols[i].offset = m_inMeta->getOffset(&st, i);
                cols[i].nullOffset = m_inMeta->getNullOffset(&st, i);
            }
            return cols;
        }();
    }
    unsigned char* buf = m_inBuf.data();
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        const Column& c = m_inColumns[i];
        // Null indicator -1 marks SQL NULL and 0 a value. For a null VARCHAR the 2-byte length
        // prefix is the only part zeroed.
        store<short>(buf + c.nullOffset, p.isNull ? -1 : 0);
        unsigned char* dst = buf + c.offset;
        if (p.isNull) {
            std::memset(dst, 0, p.type == SQL_VARYING ? 2 : p.length);
            continue;
        }
        switch (p.type) {
        case SQL_VARYING:
            // convertParams() caps the length at 32765 and refuses longer text, so the bytes
            // always fit the field and the 16-bit prefix.
            store<unsigned short>(dst, static_cast<unsigned short>(p.bytes.size()));
            std::memcpy(dst + 2, p.bytes.constData(), size_t(p.bytes.size()));
            break;
        case SQL_BOOLEAN:
            store<FB_BOOLEAN>(dst, p.i64 ? FB_TRUE : FB_FALSE);
            break;
        case SQL_LONG:
            store<ISC_LONG>(dst, ISC_LONG(p.i64));
            break;
        case SQL_INT64:
            store<ISC_INT64>(dst, p.i64);
            break;
        case SQL_DOUBLE:
            store<double>(dst, p.dbl);
            break;
        case SQL_TYPE_DATE:
            store<ISC_DATE>(dst, ISC_DATE(p.i64));
            break;
        case SQL_TYPE_TIME:
            store<ISC_TIME>(dst, ISC_TIME(p.i64));
            break;
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(p.i64);
            ts.timestamp_time = ISC_TIME(p.i64b);
            store<ISC_TIMESTAMP>(dst, ts);
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id{};
            // The blob is created in the transaction the statement runs in and written in 32 KiB
            // segments; only its id goes into the message.
            IBlob* blob = dp()->att->createBlob(&st, tra, &id, 0, nullptr);
            try {
                const char* data = p.bytes.constData();
                qsizetype left = p.bytes.size();
                while (left > 0) {
                    const unsigned n = unsigned(qMin<qsizetype>(left, kBlobChunk));
                    blob->putSegment(&st, n, data);
                    data += n;
                    left -= n;
                }
                blob->close(&st); // releases the interface
            } catch (...) {
                blob->release();
                throw;
            }
            store<ISC_QUAD>(dst, id);
            break;
        }
        default:
            break;
        }
    }
}

// Runs the prepared statement with the values bound now, choosing the transaction by the rules in
// the driver header: explicit, fresh read-only for MON$, the shared read-only one, or auto-commit
// write.
bool FbResult::exec() {
    closeCursor();
    clearRows();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_affected = -1;

    FbDriver::Private* d = dp();
    if (!d || !d->att || !m_stmt) {
        setLastError(QSqlError(QStringLiteral("Anweisung ist nicht vorbereitet"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    // Every parameter has to be bound; convertParams() would otherwise send missing ones as NULL.
    if (boundValues().size() != qsizetype(m_inColumns.size())) {
        setLastError(QSqlError(QStringLiteral("Anzahl der Parameter stimmt nicht: erwartet %1, erhalten %2")
                                   .arg(m_inColumns.size())
                                   .arg(boundValues().size()),
                               QString(), QSqlError::StatementError));
        return false;
    }
    std::vector<Param> params;
    if (!convertParams(&params))
        return false;

    Status& st = d->status;
    ITransaction* tra = nullptr;
    bool autoCommit = false;
    try {
        if (d->explicitTra) {
            tra = d->explicitTra;
        } else if (m_stmtType == isc_info_sql_stmt_select && m_readsMonitoring && !m_locksRows) {
            // the monitoring tables keep their snapshot for the life of a transaction:
            // read them in a fresh one
            tra = d->startReadTransaction();
            autoCommit = true;
        } else if (m_stmtType == isc_info_sql_stmt_select && !m_locksRows) {
            tra = d->readTransaction();
        } else {
            tra = d->startWriteTransaction();
            autoCommit = true;
        }
        buildInput(st, tra, params);
        IMessageMetadata* inMeta = params.empty() ? nullptr : m_inMeta;
        void* inBuf = params.empty() ? nullptr : m_inBuf.data();
        if (m_hasCursor) {
            m_cursor = m_stmt->openCursor(&st, tra, inMeta, inBuf, m_outMeta, 0);
            m_cursorTra = tra;
            m_atEnd = false;
            // The auto-commit transaction is committed at the end of exec(), which also ends its
            // cursor and its blob ids. So every row is read and decoded now, and a read error is
            // raised again so that the transaction is rolled back.
            if (autoCommit) {
                // SELECT ... WITH LOCK and the like outside a transaction: read all, then commit
                while (fetchFromCursor()) {
                }
                closeCursor();
                if (m_fetchError)
                    throw FbException(m_fetchError);
            }
        } else {
            // Statements that have no cursor but do have output (EXECUTE PROCEDURE with outputs,
            // RETURNING) give their single row here, and it is stored as row 0.
            const bool hasOutput = !m_outColumns.empty();
            m_stmt->execute(&st, tra, inMeta, inBuf, hasOutput ? m_outMeta : nullptr,
                            hasOutput ? m_outBuf.data() : nullptr);
            if (hasOutput)
                m_rows.append(decodeRow(m_outBuf.data(), tra));
            switch (m_stmtType) {
            case isc_info_sql_stmt_insert:
            case isc_info_sql_stmt_update:
            case isc_info_sql_stmt_delete:
            case isc_info_sql_stmt_exec_procedure:
                // Only DML and procedure calls report affected rows; other statements such as DDL
                // give 0, and -1 stays for a failed run.
                m_affected = int(m_stmt->getAffectedRecords(&st));
                break;
            default:
                m_affected = 0;
                break;
            }
        }
        if (autoCommit) {
            // tra is cleared before the commit, so the handler below does not roll back a
            // transaction whose interface commit already released; on failure it is restored for
            // rollback.
            ITransaction* t = tra;
            tra = nullptr;
            try {
                t->commit(&st); // releases the interface
            } catch (const FbException&) {
                tra = t; // rolled back below
                throw;
            }
        }
    } catch (const FbException& e) {
        fail(QStringLiteral("Anweisung konnte nicht ausgeführt werden"), e);
        closeCursor();
        clearRows();
        // Only an auto-commit transaction is rolled back. The explicit one belongs to the caller
        // and the shared read-only one stays open. When the rollback throws, the interface is
        // released all the same.
        if (autoCommit && tra) {
            try {
                tra->rollback(&st);
            } catch (const FbException&) {
                tra->release();
            }
        }
        return false;
    }
    setSelect(!m_outColumns.empty());
    setActive(true);
    return true;
}

// Appends one decoded row and returns true. At the end of the cursor, or on an error, it marks the
// end and closes the cursor.
bool FbResult::fetchFromCursor() {
    if (!m_cursor || m_atEnd)
        return false;
    FbDriver::Private* d = dp();
    Status& st = d->status;
    try {
        if (m_cursor->fetchNext(&st, m_outBuf.data()) == IStatus::RESULT_OK) {
            m_rows.append(decodeRow(m_outBuf.data(), m_cursorTra));
            return true;
        }
    } catch (const FbException& e) {
        fail(QStringLiteral("Datensatz konnte nicht gelesen werden"), e);
        if (!m_fetchError)
            m_fetchError = e.getStatus()->clone();
    }
    m_atEnd = true;
    closeCursor();
    return false;
}

// Called by the driver before the cursor's transaction ends: the rows and their blobs are read
// while that transaction still lives.
void FbResult::readRemainingRows() {
    while (fetchFromCursor()) {
    }
    closeCursor();
}

void FbResult::detachFromResultSet() {
    closeCursor();
    clearRows();
}

// Blob columns are read in `tra`, the transaction the row was fetched in, as a blob id only holds
// good there.
QList<QVariant> FbResult::decodeRow(const unsigned char* buf, ITransaction* tra) {
    QList<QVariant> row;
    row.reserve(qsizetype(m_outColumns.size()));
    for (const Column& c : m_outColumns)
        row.append(decode(c, buf, tra));
    return row;
}

QVariant FbResult::decode(const Column& c, const unsigned char* buf, ITransaction* tra) {
    const QSql::NumericalPrecisionPolicy policy = numericalPrecisionPolicy();
    // A non-zero null indicator gives a null QVariant that has the column's type, so QSqlField
    // still reports the type.
    if (load<short>(buf + c.nullOffset) != 0)
        return QVariant(metaTypeOf(c, policy));
    const unsigned char* p = buf + c.offset;
    switch (c.type) {
    case SQL_TEXT: {
        const char* s = reinterpret_cast<const char*>(p);
        if (c.charSet == kCharsetOctets)
            return QByteArray(s, qsizetype(c.length));
        // CHAR values come padded with blanks and are trimmed at the end; OCTETS CHAR keeps every
        // byte.
        qsizetype n = qsizetype(c.length);
        while (n > 0 && s[n - 1] == ' ')
            --n;
        return QString::fromLatin1(s, n);
    }
    case SQL_VARYING: {
        const auto n = load<unsigned short>(p);
        const char* s = reinterpret_cast<const char*>(p + 2);
        if (c.charSet == kCharsetOctets)
            return QByteArray(s, n);
        return QString::fromLatin1(s, n);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 v = c.type == SQL_SHORT  ? load<ISC_SHORT>(p)
                         : c.type == SQL_LONG ? load<ISC_LONG>(p)
                                              : load<ISC_INT64>(p);
        // Example: 12345 at scale -2 is "123.45" under HighPrecision, and otherwise the double
        // 123.45. The exponent is clamped to 18, the last index of kPow10.
        if (c.scale < 0) {
            if (policy == QSql::HighPrecision)
                return scaledToString(v, c.scale);
            return double(v) / kPow10[qMin(-c.scale, 18)];
        }
        if (c.scale > 0)
            return double(v) * kPow10[qMin(c.scale, 18)];
        if (c.type == SQL_INT64)
            return qlonglong(v);
        return int(v);
    }
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return fromIscDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return fromIscTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        // QDateTime built from a date and time alone is local time, the counterpart of the
        // toLocalTime() in convertParams().
        return QDateTime(fromIscDate(ts.timestamp_date), fromIscTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(p) != FB_FALSE;
    case SQL_BLOB: {
        const QByteArray data = readBlob(load<ISC_QUAD>(p), tra);
        if (c.subType == isc_blob_text && c.charSet != kCharsetOctets)
            return QString::fromLatin1(data);
        return data;
    }
    default:
        return QVariant();
    }
}

// The buffer doubles when less than one chunk is free. It starts at 32768, and once 32768 bytes
// are in it grows to 65536. RESULT_SEGMENT means a partial segment, so reading goes on; any other
// result ends the loop and the buffer is cut to the bytes read.
QByteArray FbResult::readBlob(const ISC_QUAD& id, ITransaction* tra) {
    FbDriver::Private* d = dp();
    Status& st = d->status;
    QByteArray data;
    IBlob* blob = d->att->openBlob(&st, tra, const_cast<ISC_QUAD*>(&id), 0, nullptr);
    try {
        qsizetype used = 0;
        for (;;) {
            if (data.size() - used < qsizetype(kBlobChunk))
                data.resize(qMax<qsizetype>(data.size() * 2, used + kBlobChunk));
            unsigned got = 0;
            const int rc = blob->getSegment(&st, kBlobChunk, data.data() + used, &got);
            if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                break;
            used += got;
        }
        data.resize(used);
        blob->close(&st); // releases the interface
    } catch (...) {
        blob->release();
        throw;
    }
    return data;
}

// m_rows holds rows m_rowsBase onwards. Scrollable results keep every row, so m_rowsBase stays 0.
// Forward-only ones keep one row: at row 3 with base 3, fetch(4) appends row 4 and drops row 3, so
// the base becomes 4.
bool FbResult::fetch(int i) {
    if (!isActive() || i < 0)
        return false;
    if (isForwardOnly() && at() != QSql::BeforeFirstRow && i < at())
        return false;
    // Rows before the window were dropped by a forward-only result and cannot be read again.
    if (i < m_rowsBase)
        return false;
    while (m_rowsBase + m_rows.size() <= i) {
        if (!fetchFromCursor())
            return false;
        if (isForwardOnly() && m_rows.size() > 1 && m_rowsBase + m_rows.size() - 1 <= i) {
            // keep only what may still be read
            m_rows.removeFirst();
            ++m_rowsBase;
        }
    }
    // When a forward-only result jumps ahead over rows it already holds, the earlier ones are
    // dropped, so only row i stays.
    if (isForwardOnly() && i > m_rowsBase) {
        const int drop = i - m_rowsBase;
        m_rows.remove(0, drop);
        m_rowsBase = i;
    }
    setAt(i);
    return true;
}

bool FbResult::fetchFirst() {
    return fetch(0);
}

// From before the first row (at() negative) the next row is row 0.
bool FbResult::fetchNext() {
    return fetch(at() < 0 ? 0 : at() + 1);
}

bool FbResult::fetchLast() {
    if (!isActive())
        return false;
    if (isForwardOnly()) {
        // read to the end, keeping only the last row
        int last = at();
        while (fetch(last < 0 ? 0 : last + 1))
            last = at();
        if (last < 0)
            return false;
        setAt(last);
        return true;
    }
    // A scrollable result reads every remaining row into memory; the last index is then base plus
    // count minus one.
    while (fetchFromCursor()) {
    }
    const int last = m_rowsBase + int(m_rows.size()) - 1;
    if (last < 0 || last < m_rowsBase)
        return false;
    setAt(last);
    return true;
}

// at() is an absolute row number, mapped into the window by subtracting m_rowsBase; positions
// outside it give an invalid QVariant.
QVariant FbResult::data(int i) {
    const int row = at() - m_rowsBase;
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    const QList<QVariant>& r = m_rows.at(row);
    if (i < 0 || i >= r.size())
        return QVariant();
    return r.at(i);
}

bool FbResult::isNull(int i) {
    return data(i).isNull();
}

// Rows are fetched on demand, so their count is not known ahead of time.
int FbResult::size() {
    return -1;
}

int FbResult::numRowsAffected() {
    return m_affected;
}

QSqlRecord FbResult::record() const {
    return m_record;
}

} // namespace tolvex::db::firebird
