#pragma once

#include "page.h"
#include "project.h"
#include "result.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

namespace tolvex::reports {

struct LayoutOptions {
    QString title;     // job title ({Titel}); empty: the project's title
    bool flow = false; // one endless page: exporters that write data, not pages
    int copies = 0;    // labels: copies of every record; 0 = the project's "Kopien"
    // Field names of the data per table id (upper-cased; "" for the single table of a
    // simple list), in their order. Tables with "AlleFelder = ja" get one column each.
    QHash<QString, QStringList> fieldNames;
};

// Name of the root of a project that has no data tables.
inline QString staticTableName() {
    return QStringLiteral("LLStaticTable");
}

// Turns a project, the records handed to it and the variables into pages. It is driven
// step by step like the engine's print interface:
//
//   define variables; for each record { define fields; r = printFields();
//       while (r == PageFull) { print(); r = printFields(); }      // the record goes on a new page
//       if (r == TableChange) { rows of currentTable() the same way; printFieldsEnd(); } }
//   while (printFieldsEnd() == PageFull) print();                 // footers, sums, report footer
//   end();
//
// printFields() places the current record (with group footers and headers as its group
// values change) or answers PageFull without placing anything; for labels the grid cell,
// for cards a page of its own. TableChange: the record was placed and the sub-table
// currentTable() follows; its rows are printed the same way and closed with
// printFieldsEnd(), which answers TableChange again for a further sub-table (or top-level
// table) and Ok when back at the parent. Counters ({Seite}, {GruppenSeite}, {Zeile},
// {LfdNr}) and sums are the engine's own values.
class Layouter {
public:
    Layouter(const Project& project, LayoutSink& sink, LayoutOptions options = {});
    ~Layouter();
    Layouter(const Layouter&) = delete;
    Layouter& operator=(const Layouter&) = delete;

    Scope& scope();
    void defineField(const QString& name, const QVariant& value) { scope().defineField(name, value); }
    void defineVariable(const QString& name, const QVariant& value) { scope().defineVariable(name, value); }

    Result print();
    Result printFields();
    Result printFieldsEnd();
    Result end();

    QString currentTable() const;
    int pageCount() const;
    bool finished() const;
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tolvex::reports
