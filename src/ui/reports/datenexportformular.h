#pragma once

#include "app/session.h"
#include "reports/steuerung.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tolvex::ui {

class ReportUi;
class DesktopOpener;

// The windows "TOLVEX Lager 2 - Datenexport" (warehouse data) and "TOLVEX Lager 2 -
// Kunden-Datenexport" (customer data): which data, which format, which file.
class DatenexportFormular : public QDialog {
    Q_OBJECT
public:
    // The statement and values of a list as currently shown, by the data choice's caption;
    // an empty statement means: the list is not open (the list's default statement is used).
    struct ListData {
        QString statement;
        reports::Params params;
    };
    using ListSource = std::function<ListData(const QString& caption)>;

    DatenexportFormular(app::Session& session, bool customer, ListSource lists = {},
                        QWidget* parent = nullptr);
    ~DatenexportFormular() override;

    QComboBox* dataChoice() const { return m_data; }
    QComboBox* formatChoice() const { return m_format; }
    QLineEdit* fileEdit() const { return m_file; }
    QCheckBox* showResult() const { return m_show; }

    // "&Exportieren" and "&Designer" (each asks first).
    void exportNow();
    void openDesigner();

private:
    reports::DataExportRequest request() const;
    void formatChanged();
    void choosePath();

    app::Session& m_session;
    bool m_customer;
    ListSource m_lists;
    QList<reports::ExportDataChoice> m_choices;
    QList<reports::ExportFormatChoice> m_formats;
    std::unique_ptr<ReportUi> m_ui;
    std::unique_ptr<DesktopOpener> m_opener;
    QComboBox* m_data = nullptr;
    QComboBox* m_format = nullptr;
    QLineEdit* m_file = nullptr;
    QCheckBox* m_show = nullptr;
};

} // namespace tolvex::ui
