/*
 * Drives a Layouter from a RowSource. Each row's columns become fields, and then the record is
 * placed. Whenever the layouter reports a full page, the page is closed, pageVariables runs and
 * the same call is repeated. After the last row the open tables are closed, and a read error of
 * the rows is turned into a message.
 */
#include "job.h"

#include "texts.h"

namespace tolvex::reports {

Result printRecord(Layouter& layouter, const JobHooks& hooks) {
    Result r = layouter.printFields();
    // At most 1000 new pages are started for one record; after that PageFull is returned as it
    // stands.
    for (int guard = 0; r == Result::PageFull && guard < 1000; ++guard) {
        layouter.print();
        if (hooks.pageVariables)
            hooks.pageVariables(layouter.scope());
        r = layouter.printFields();
    }
    return r;
}

Result printEnd(Layouter& layouter, const JobHooks& hooks) {
    Result r = layouter.printFieldsEnd();
    for (int guard = 0; r == Result::PageFull && guard < 1000; ++guard) {
        layouter.print();
        if (hooks.pageVariables)
            hooks.pageVariables(layouter.scope());
        r = layouter.printFieldsEnd();
    }
    return r;
}

Result runRows(Layouter& layouter, RowSource& rows, const JobHooks& hooks, QString* message) {
    const int total = rows.rowCount();
    int done = 0;
    // Starts below -1 so that the first percentage is always reported, including -1 for an unknown
    // count.
    int lastPercent = -2;
    bool first = true;
    while (rows.next()) {
        Scope& scope = layouter.scope();
        rows.defineFields(scope, hooks.fieldPrefix);
        if (hooks.rowsAsVariables)
            rows.defineVariables(scope);
        if (hooks.lineFields)
            hooks.lineFields(scope, rows);
        // The first page opens inside printRecord, so its variables must exist before the first
        // record is placed.
        if (first && hooks.pageVariables)
            hooks.pageVariables(scope);
        first = false;
        Result r = printRecord(layouter, hooks);
        if (r == Result::TableChange)
            r = printEnd(layouter, hooks); // a sub-table without rows of its own here
        if (r != Result::Ok)
            return r;
        ++done;
        if (hooks.progress) {
            // qint64 keeps done*100 from overflowing; for example, 2 of 3 rows gives 66.
            const int percent = total > 0 ? qMin(100, int(qint64(done) * 100 / total)) : -1;
            // A known percentage is reported only when it changes; an unknown count is reported
            // after every row.
            if (percent != lastPercent || percent < 0) {
                lastPercent = percent;
                if (!hooks.progress(percent))
                    return Result::Cancelled;
            }
        }
    }
    if (!rows.error().isEmpty()) {
        if (message)
            *message = text(Text::QueryFailed).arg(rows.error());
        return Result::Error;
    }
    // With no rows at all, the only page is opened by printEnd and still gets its variables.
    if (first && hooks.pageVariables)
        hooks.pageVariables(layouter.scope());
    Result r = printEnd(layouter, hooks);
    while (r == Result::TableChange) // further top-level tables get no rows from a single source
        r = printEnd(layouter, hooks);
    if (r != Result::Ok && message)
        *message = layouter.error();
    return r;
}

// The key is the upper-cased table id, which is how prepareColumns looks it up; the default empty
// id gives an empty key.
QHash<QString, QStringList> fieldNamesOf(const RowSource& rows, const QString& tableId) {
    QHash<QString, QStringList> out;
    out.insert(tableId.toUpper(), rows.fieldNames());
    return out;
}

} // namespace tolvex::reports
