#pragma once

// The report engine's windows on the command line: messages go to standard error, a preview
// only counts its pages, the printer is the system's default printer.

#include "cli.h"

#include "reports/reportcontrol.h"
#include "settings/messages.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace tolvex::cli {

class CliReportFrontend : public reports::ReportFrontend {
public:
    explicit CliReportFrontend(Context& ctx) : m_ctx(ctx) {}
    QPrinter* printer() override {
        if (QPrinterInfo::defaultPrinter().isNull())
            return nullptr;
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        m_printer->setFullPage(true);
        return m_printer.get();
    }
    void preview(const QList<reports::Page>& pages, const QString&) override {
        m_previewPages = int(pages.size());
    }
    void design(const QString& projectPath, const QString&, const reports::DesignData&) override {
        m_ctx.message(settings::message(msgkey::CliDesignerFenster).arg(projectPath));
    }
    void inform(const QString& text) override { m_ctx.message(text); }
    void error(const QString& text) override { m_ctx.message(text); }

private:
    Context& m_ctx;
    std::unique_ptr<QPrinter> m_printer;
    int m_previewPages = 0;
};

} // namespace tolvex::cli
