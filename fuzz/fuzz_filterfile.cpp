// .tlf files, the article list's saved filters: read against the list's columns; a file that is
// read is written back to the same bytes' meaning.
#include "articles/articlefilter.h"
#include "fuzzsupport.h"

using namespace tolvex;
using namespace tolvex::articles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList allowed = {QStringLiteral("ARTIKELNUMMER"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("GRUPPE"),
                                        QStringLiteral("LAGERBESTAND")};
    const FilterFile f = parseFilterFile(fuzz::bytes(data, size), allowed);
    if (f.outcome != FilterFile::Read)
        return 0;
    const FilterFile again = parseFilterFile(filterFileBytes(f.definition), allowed);
    fuzz::require(again.outcome == FilterFile::Read && again.definition == f.definition,
                  "filter does not read back");
    (void)f.definition.withColumns();
    return 0;
}
