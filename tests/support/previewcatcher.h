// A report frontend for the tests: catches the preview (page count, titles, the texts on the
// pages) and the messages instead of showing them.
#pragma once

#include "reports/page.h"
#include "reports/reportcontrol.h"

#include <QStringList>

namespace tolvex::test {

class PreviewCatcher : public reports::ReportFrontend {
public:
    void preview(const QList<reports::Page>& p, const QString& title) override {
        pages += int(p.size());
        titles << title;
        for (const reports::Page& page : p)
            for (const reports::PlacedBand& band : page.bands)
                for (const reports::PageItem& item : band.items)
                    texts << item.text;
    }
    void design(const QString&, const QString&, const reports::DesignData&) override {}
    void inform(const QString& text) override { messages << text; }
    void error(const QString& text) override { messages << text; }
    int pages = 0;
    QStringList titles;
    QStringList messages;
    QStringList texts;
};

} // namespace tolvex::test
