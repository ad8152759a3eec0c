#pragma once

// Small helpers shared by the report tests.

#include "reports/layouter.h"
#include "reports/project.h"
#include "reports/rowsource.h"

#include <QStringList>
#include <QTest>

namespace tolvex::reports::testutil {

inline Project projectFrom(const QString& text, const QString& name = QStringLiteral("test.lst")) {
    Project p;
    const Outcome o = Project::parse(text, name, &p);
    if (!o.ok())
        qWarning("%s", qPrintable(o.message));
    return p;
}

// Texts of the items of all bands of one role on a page, column by column.
inline QStringList cellTexts(const Page& page, BandRole role, int column) {
    QStringList out;
    for (const PlacedBand& b : page.bands)
        if (b.role == role)
            for (const PageItem& item : b.items)
                if (item.column == column)
                    out.append(item.text);
    return out;
}

inline QStringList bandTexts(const Page& page, BandRole role) {
    QStringList out;
    for (const PlacedBand& b : page.bands)
        if (b.role == role)
            for (const PageItem& item : b.items)
                if (item.kind == Element::Kind::Text)
                    out.append(item.text);
    return out;
}

inline int countBands(const Page& page, BandRole role) {
    int n = 0;
    for (const PlacedBand& b : page.bands)
        n += b.role == role;
    return n;
}

} // namespace tolvex::reports::testutil
