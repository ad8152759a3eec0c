/*
 * Switches Firebird indexes off and on around large loads, and reads or changes the database's
 * forced-writes mode. deactivateIndexes takes index names from the built-in schema and records
 * each one in *off only after its ALTER has run, so that list can be handed to activateIndexes to
 * bring back those same indexes. activateIndexes then refreshes statistics for every index the
 * system table lists for the loaded tables. setForcedWrites bypasses the Connection and opens its
 * own attachment through the Firebird interface API, turning any FbException into a logged DbError
 * once the interfaces are released.
 */
#include "maintenance.h"

#include "db/log.h"
#include "db/query.h"
#include "fbdriver.h"

#include <firebird/Interface.h>

#include <QRegularExpression>

namespace tolvex::db::firebird {

void deactivateIndexes(const Connection& conn, DatabaseKind kind, const QStringList& tables,
                       const QString& step, QStringList* off) {
    for (const QString& table : tables) {
        const TableDef* t = Schema::builtIn().table(kind, table);
        if (!t)
            continue;
        for (const IndexDef& ix : t->indexes) {
            Query q(conn, step);
            // exec throws DbError on failure, so a name is appended only after its index is
            // inactive; after a throw, *off lists just the indexes already switched off.
            q.exec(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(ix.name));
            off->append(ix.name);
        }
    }
}

void activateIndexes(const Connection& conn, const QStringList& names, const QStringList& tables,
                     const QString& step) {
    for (const QString& name : names) {
        Query q(conn, step);
        q.exec(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name));
    }
    // Fresh selectivity for the other indexes of the loaded tables (keys).
    for (const QString& table : tables) {
        Query q(conn, step);
        // TRIM strips the padding of the fixed-width name column, so the names can be spliced into
        // statement text.
        q.prepare(
            QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = :P1"));
        // Unquoted names are stored upper case in the system tables, so the table name is
        // upper-cased to match.
        q.bind(QStringLiteral("P1"), table.toUpper()).exec();
        QStringList indexes;
        while (q.next())
            indexes << q.value(0).toString();
        for (const QString& n : indexes) {
            // The name goes into the statement unquoted, so a name that is not a plain identifier
            // is skipped rather than run.
            if (!isPlainIdentifier(n))
                continue;
            Query s(conn, step);
            s.exec(QStringLiteral("SET STATISTICS INDEX %1").arg(n));
        }
    }
}

bool forcedWrites(const Connection& conn, const QString& step) {
    Query q(conn, step);
    // With no row, the fallback 1 reads as forced writes being on.
    return q.exec(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).scalar(1).toInt() != 0;
}

void setForcedWrites(const ConnectionParams& p, bool on, const QString& step) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    IStatus* status = master->getStatus();
    ThrowStatusWrapper st(status);
    IProvider* provider = master->getDispatcher();
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = nullptr;
    QString failure;
    try {
        dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        // Marks the target string as UTF-8, matching the toUtf8 conversion of the connection
        // string below.
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
        if (!p.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
        const QByteArray target = connectionString(p.host, p.port, p.database).toUtf8();
        IAttachment* att =
            provider->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        // Attaching with the force-write item is what applies the mode; the attachment serves no
        // other purpose and is detached at once.
        att->detach(&st);
    } catch (const FbException& e) {
        char text[1024];
        util->formatStatus(text, sizeof text, e.getStatus());
        failure = QString::fromLatin1(text);
    }
    // The cleanup runs on success and failure alike, before any throw; dpb is still null if
    // creating the builder failed.
    if (dpb)
        dpb->dispose();
    provider->release();
    status->dispose();
    if (!failure.isEmpty()) {
        const DbError e(step, QStringLiteral("Forced Writes lassen sich nicht umstellen: ") + failure);
        logFailure(e);
        throw e;
    }
}

} // namespace tolvex::db::firebird
