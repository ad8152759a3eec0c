#pragma once

// Internals of the Firebird driver shared by fbdriver.cpp and fbresult.cpp.

#include "fbdriver.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

#include <vector>

namespace tolvex::db::firebird {

using Status = Firebird::ThrowStatusWrapper;

namespace detail {

inline constexpr unsigned kCharsetNone = 0;
inline constexpr unsigned kCharsetOctets = 1;
inline constexpr unsigned kCharsetLatin1 = 21; // ISO8859_1
inline constexpr unsigned kMaxVarchar = 32765;

Firebird::IMaster* master();
Firebird::IUtil* util();

// Firebird's message text (one line per message of the status vector).
QString statusText(const Firebird::IStatus* status);
// The error codes of the status vector, decimal, blank-separated.
QString statusCodes(const Firebird::IStatus* status);
QSqlError makeError(const QString& context, const Firebird::IStatus* status,
                    QSqlError::ErrorType type = QSqlError::StatementError);
QSqlError makeError(const QString& context, const Firebird::FbException& e,
                    QSqlError::ErrorType type = QSqlError::StatementError);

// Latin-1 bytes of `text`; false (and the characters that do not fit in *bad) when Latin-1
// cannot hold it.
bool toLatin1(const QString& text, QByteArray* out, QString* bad = nullptr);
QSqlError latin1Error(const QString& badCharacters);

// `value` (a finite double) as a scaled integer of `scale` (<= 0) decimals, rounded half away
// from zero on its shortest decimal representation (1.005 -> 101 at scale -2).
bool scaledFromDouble(double value, int scale, qint64* out);

// One column of a message as the driver reads it.
struct Column {
    QString name;      // alias
    QString relation;  // table, if any
    unsigned type = 0; // SQL_xxx without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool nullable = true;
    QMetaType metaType;
};

std::vector<Column> describe(Status& st, Firebird::IMessageMetadata* meta);
QSqlRecord recordOf(const std::vector<Column>& columns, QSql::NumericalPrecisionPolicy policy);
QMetaType metaTypeOf(const Column& c, QSql::NumericalPrecisionPolicy policy);

} // namespace detail

class FbResult;

struct FbDriver::Private {
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* readTra = nullptr;     // long-lived read-only read-committed
    Firebird::ITransaction* explicitTra = nullptr; // QSqlDatabase::transaction()
    int lockTimeout = 5;
    QByteArray writeTpb;
    QSet<FbResult*> results;
    Status status;

    Private();
    ~Private();

    // The read-only transaction, started when first needed. Throws FbException.
    Firebird::ITransaction* readTransaction();
    // A new read-only read-committed transaction. Throws FbException.
    Firebird::ITransaction* startReadTransaction();
    // A new read-write transaction with the connection's lock timeout. Throws FbException.
    Firebird::ITransaction* startWriteTransaction();
    // Cursors still open in `tra` are read to the end and closed (before it ends).
    void detachCursors(Firebird::ITransaction* tra);
    // Transaction to prepare statements in.
    Firebird::ITransaction* prepareTransaction() { return explicitTra ? explicitTra : readTransaction(); }
};

class FbResult final : public QSqlResult {
public:
    explicit FbResult(const FbDriver* driver);
    ~FbResult() override;

    QVariant handle() const override;

    // Called by the driver.
    Firebird::ITransaction* cursorTransaction() const { return m_cursorTra; }
    void readRemainingRows();
    void driverClosing();

protected:
    bool reset(const QString& query) override;
    bool prepare(const QString& query) override;
    bool exec() override;
    bool fetch(int i) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    bool fetchNext() override;
    QVariant data(int i) override;
    bool isNull(int i) override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    struct Param {
        unsigned type = 0;
        unsigned length = 0;
        int subType = 0;
        int scale = 0;
        unsigned charSet = 0;
        bool isNull = false;
        bool isBlob = false;
        QByteArray bytes; // text, blob data
        qint64 i64 = 0;
        qint64 i64b = 0; // time part of a timestamp
        double dbl = 0;
        bool sameShape(const Param& o) const {
            return type == o.type && length == o.length && subType == o.subType && scale == o.scale &&
                   charSet == o.charSet;
        }
    };

    FbDriver* fbDriver() const;
    FbDriver::Private* dp() const;
    void freeStatement();
    void closeCursor();
    void clearRows();
    bool convertParams(std::vector<Param>* params);
    void buildInput(Status& st, Firebird::ITransaction* tra, std::vector<Param>& params);
    bool fetchFromCursor();
    QList<QVariant> decodeRow(const unsigned char* buf, Firebird::ITransaction* tra);
    QVariant decode(const detail::Column& c, const unsigned char* buf, Firebird::ITransaction* tra);
    QByteArray readBlob(const ISC_QUAD& id, Firebird::ITransaction* tra);
    void fail(const QString& context, const Firebird::FbException& e);

    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_inDescribed = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr; // built for the bound values
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    unsigned m_stmtType = 0;
    bool m_hasCursor = false;
    bool m_readsMonitoring = false; // SELECT on MON$ tables
    bool m_locksRows = false;       // SELECT ... WITH LOCK
    std::vector<detail::Column> m_inColumns;
    std::vector<detail::Column> m_outColumns;
    std::vector<Param> m_inShape;
    std::vector<unsigned char> m_inBuf;
    std::vector<unsigned char> m_outBuf;
    QSqlRecord m_record;

    Firebird::IResultSet* m_cursor = nullptr;
    Firebird::ITransaction* m_cursorTra = nullptr;
    QList<QList<QVariant>> m_rows; // m_rows[0] is row m_rowsBase
    int m_rowsBase = 0;
    bool m_atEnd = true;
    Firebird::IStatus* m_fetchError = nullptr; // first failure while reading the cursor
    int m_affected = -1;
};

} // namespace tolvex::db::firebird
