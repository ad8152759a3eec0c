#pragma once

#include "reports/project.h"
#include "reports/reportcontrol.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace tolvex::ui {

// The report designer: a form over a project file. Page, bands with their elements, tables
// with columns and groups, sums; the fields of the job's data (also without rows) and the
// variables are offered for insertion; the first page is previewed with the sample rows.
// Saving writes the file atomically in the project format.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(const QString& projectPath, const QString& title, const reports::DesignData& data,
                   QWidget* parent = nullptr);

    const reports::Project& project() const { return m_project; }
    // Applies the forms to the project, checks it and writes the file. False with a
    // message when the project has a fault or the file cannot be written.
    bool save();
    // Lays out the first page with the sample rows; the error text when the project has a fault.
    QString renderPreview();
    QTableWidget* columnTable() const { return m_columns; }
    QTableWidget* elementTable() const { return m_elements; }
    QListWidget* fieldList() const { return m_fields; }
    QLabel* previewLabel() const { return m_preview; }

private:
    void buildPageTab(QTabWidget* tabs);
    void buildBandTab(QTabWidget* tabs);
    void buildTableTab(QTabWidget* tabs);
    void buildSumTab(QTabWidget* tabs);
    void buildPreviewTab(QTabWidget* tabs);
    void fillFieldList();

    void loadPage();
    void storePage();
    reports::Band* bandAt(int index);
    void loadBand();
    void storeBand();
    void loadTable();
    void storeTable();
    void loadSums();
    void storeSums();
    void storeAll();
    void insertName(const QString& name);

    QString m_path;
    reports::DesignData m_data;
    reports::Project m_project;
    bool m_loading = false;
    QStringList m_elementErrors; // element lines of the bands that could not be read

    // page
    QLineEdit* m_title = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margin[4] = {};
    QFontComboBox* m_font = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QSpinBox* m_labelColumns = nullptr;
    QSpinBox* m_labelRows = nullptr;
    QDoubleSpinBox* m_labelWidth = nullptr;
    QDoubleSpinBox* m_labelHeight = nullptr;
    QDoubleSpinBox* m_labelGapX = nullptr;
    QDoubleSpinBox* m_labelGapY = nullptr;
    QSpinBox* m_labelCopies = nullptr;
    // bands
    QComboBox* m_band = nullptr;
    int m_bandShown = -1;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_bandPages = nullptr;
    QLineEdit* m_bandCondition = nullptr;
    QTableWidget* m_elements = nullptr;
    // tables
    QComboBox* m_table = nullptr;
    int m_tableShown = -1;
    QLineEdit* m_tableId = nullptr;
    QLineEdit* m_tableParent = nullptr;
    QLineEdit* m_tableCaption = nullptr;
    QDoubleSpinBox* m_rowHeight = nullptr;
    QDoubleSpinBox* m_indent = nullptr;
    QCheckBox* m_header = nullptr;
    QCheckBox* m_allFields = nullptr;
    QCheckBox* m_totals = nullptr;
    QLineEdit* m_totalsCaption = nullptr;
    QLineEdit* m_tableCondition = nullptr;
    QTableWidget* m_columns = nullptr;
    QTableWidget* m_groups = nullptr;
    QTableWidget* m_sums = nullptr;
    // fields and preview
    QListWidget* m_fields = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_previewError = nullptr;
    QTabWidget* m_tabs = nullptr;
};

} // namespace tolvex::ui
