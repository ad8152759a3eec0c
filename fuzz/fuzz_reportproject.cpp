// Report projects (.lst lists, .lbl labels, .crd cards): read, compiled, written back and laid
// out on a few records. The project's type follows its file name; the input's first byte picks it.
#include "fuzzsupport.h"
#include "reports/job.h"
#include "reports/layouter.h"
#include "reports/page.h"
#include "reports/project.h"
#include "reports/rowsource.h"

using namespace tolvex;
using namespace tolvex::reports;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Corpus files start with their text ('#', '[', a letter): those are lists.
    const QString fileName = data[0] == 1   ? QStringLiteral("fuzz.lbl")
                             : data[0] == 2 ? QStringLiteral("fuzz.crd")
                                            : QStringLiteral("fuzz.lst");
    const size_t skip = data[0] <= 2 ? 1 : 0;
    Project p;
    if (!Project::parse(fuzz::text(data + skip, size - skip), fileName, &p).ok())
        return 0;
    // what the designer saves reads back
    Project again;
    const Outcome o = Project::parse(p.toText(), fileName, &again);
    fuzz::require(o.ok(), "written project does not read back", o.message);

    MemoryRowSource rows(
        {QStringLiteral("NR"), QStringLiteral("NAME"), QStringLiteral("MENGE")},
        {{1, QStringLiteral("Schraube"), 2.5}, {2, QString(), -1}, {3, QStringLiteral("x"), 0}});
    MemoryPageSink sink;
    Layouter layouter(p, sink);
    QString message;
    runRows(layouter, rows, {}, &message);
    layouter.end();
    return 0;
}
