#pragma once

#include "layouter.h"
#include "rowsource.h"

#include <functional>

namespace tolvex::reports {

// What a data-bound job does besides defining the columns of each row as fields.
struct JobHooks {
    using LineFields = std::function<void(Scope&, const RowSource&)>;
    // Defines the variables before each page, with the fields of the record that starts it.
    std::function<void(Scope&)> pageVariables;
    // Adds fields of its own to each row (for example "@Kundenname").
    LineFields lineFields;
    // Progress in per cent of the rows (-1 when the number of rows is unknown);
    // returning false cancels the job.
    std::function<bool(int percent)> progress;
    // Labels of the current article: the columns are defined as variables too.
    bool rowsAsVariables = false;
    // Prefix of the field names (multi-table: "Art.").
    QString fieldPrefix;
};

// Walks all rows of a source through the layouter: fields, page breaks, footers, end.
// Returns Ok, Cancelled (progress said stop), Error (the rows could not be read; *message
// says why) or what the layouter answered.
Result runRows(Layouter& layouter, RowSource& rows, const JobHooks& hooks, QString* message = nullptr);

// Places the current record, starting new pages while the layouter reports a full page;
// pageVariables runs before each new page.
Result printRecord(Layouter& layouter, const JobHooks& hooks);
// Closes the current table the same way.
Result printEnd(Layouter& layouter, const JobHooks& hooks);

// Field names per table of a project for "AlleFelder" tables when the rows of the single
// table come from `rows`.
QHash<QString, QStringList> fieldNamesOf(const RowSource& rows, const QString& tableId = {});

} // namespace tolvex::reports
