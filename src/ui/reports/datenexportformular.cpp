/*
 * Exports one of several data sets to a file in a chosen format, or opens a report designer on it.
 * The data box is filled from m_choices, which is the customer or warehouse set by the customer
 * flag, and the format box from m_formats. Changing the format rewrites the file name to that
 * format's default. request() turns the current choices into a DataExportRequest with connection,
 * statement, parameters, file and options. exportNow and openDesigner both start from that request
 * after a yes/no confirmation.
 */
#include "datenexportformular.h"

#include "dialogs.h"
#include "reportdesigner.h"
#include "reports/texts.h"
#include "reportui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

using reports::Text;

// m_choices and m_formats are fixed here. The combo indices map one to one onto them, which
// request(), formatChanged and choosePath rely on.
DatenexportFormular::DatenexportFormular(app::Session& session, bool customer, ListSource lists,
                                         QWidget* parent)
    : QDialog(parent), m_session(session), m_customer(customer), m_lists(std::move(lists)),
      m_choices(customer ? reports::customerExportDataChoices() : reports::exportDataChoices()),
      m_formats(reports::exportFormats()), m_ui(std::make_unique<ReportUi>(this)),
      m_opener(std::make_unique<DesktopOpener>()) {
    setObjectName(customer ? QStringLiteral("KundenDatenexport") : QStringLiteral("Datenexport"));
    setWindowTitle(customer ? QStringLiteral("TOLVEX Lager 2 - Kunden-Datenexport")
                            : QStringLiteral("TOLVEX Lager 2 - Datenexport"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_data = new QComboBox;
    m_data->setObjectName(QStringLiteral("WelcheDaten"));
    m_data->setToolTip(QStringLiteral("Welche Daten des Programms möchtern Sie exportieren"));
    for (const reports::ExportDataChoice& c : m_choices)
        m_data->addItem(c.caption);
    // setCurrentText selects only an existing caption. Otherwise the first entry, current since it
    // was added, stays chosen.
    m_data->setCurrentText(customer ? QStringLiteral("Kundenstammdaten")
                                    : QStringLiteral("Artikel-Stammdaten"));
    form->addRow(QStringLiteral("Welche Daten exportieren"), m_data);
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("ExportDatenformat"));
    m_format->setToolTip(QStringLiteral("Wählen Sie das gewünschte Format der Exportdatei"));
    for (const reports::ExportFormatChoice& f : m_formats)
        m_format->addItem(f.caption);
    form->addRow(QStringLiteral("Export-Datenformat"), m_format);
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("Exportdatei"));
    auto* path = new QPushButton(QStringLiteral("Exportpfad ändern"));
    path->setToolTip(QStringLiteral("Wählen Sie Name und Pfad der Exportdatei"));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(path);
    form->addRow(QStringLiteral("Exportdatei"), fileRow);
    layout->addLayout(form);
    m_show = new QCheckBox(QStringLiteral("D&aten anschließend in externem Programm zeigen (wenn möglich)"));
    m_show->setToolTip(QStringLiteral(
        "Versucht das zum Exportdatenformat gehörige Programm zu starten und die Daten zu zeigen"));
    layout->addWidget(m_show);
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("&Exportieren"));
    exportButton->setObjectName(QStringLiteral("BtnExportieren"));
    exportButton->setToolTip(QStringLiteral("Exportvorgang starten"));
    auto* designer = new QPushButton(QStringLiteral("&Designer"));
    designer->setToolTip(QStringLiteral("Der Designer ermöglicht die Änderung der Export-Reportvorlagen"));
    auto* close = new QPushButton(QStringLiteral("S&chließen"));
    close->setToolTip(QStringLiteral("Formular schließen"));
    buttons->addWidget(exportButton);
    buttons->addWidget(designer);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_format, &QComboBox::currentIndexChanged, this, &DatenexportFormular::formatChanged);
    connect(path, &QPushButton::clicked, this, &DatenexportFormular::choosePath);
    connect(exportButton, &QPushButton::clicked, this, &DatenexportFormular::exportNow);
    connect(designer, &QPushButton::clicked, this, &DatenexportFormular::openDesigner);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    m_format->setCurrentIndex(0);
    // Index 0 is already current after the items were added, so setCurrentIndex emits nothing.
    // This explicit call fills in the first default file name.
    formatChanged();
    resize(640, 220);
}

DatenexportFormular::~DatenexportFormular() = default;

void DatenexportFormular::formatChanged() {
    const int i = m_format->currentIndex();
    // With no formats the index is -1, and the file name stays as typed.
    if (i < 0 || i >= m_formats.size())
        return;
    m_file->setText(reports::defaultExportFile(m_session.folders().program, m_formats[i]));
}

void DatenexportFormular::choosePath() {
    const QString start = QDir::currentPath();
    // QList::value gives a default choice for an invalid index, so the filter text is then empty
    // rather than out of range.
    const reports::ExportFormatChoice& f = m_formats.value(m_format->currentIndex());
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Exportdatei"), m_file->text(),
                                                        QStringLiteral("%1 (%2)").arg(f.caption, f.filter));
    // A cancelled file dialog returns an empty string and leaves the field unchanged.
    if (!chosen.isEmpty())
        m_file->setText(chosen);
    QDir::setCurrent(start); // the dialog may have moved it
}

reports::DataExportRequest DatenexportFormular::request() const {
    const reports::ExportDataChoice& data = m_choices.value(m_data->currentIndex());
    reports::DataExportRequest r;
    // Each data choice names the session connection its statement runs on. The customer roles use
    // the session's customer connections.
    switch (data.connection) {
    case reports::ConnectionRole::Kunde:
        r.db = m_session.kundeMain().database();
        break;
    case reports::ConnectionRole::KundeLager:
        r.db = m_session.kundeLager().database();
        break;
    case reports::ConnectionRole::KundePrivat:
        r.db = m_session.kundePrivat().database();
        break;
    case reports::ConnectionRole::Privat:
        r.db = m_session.privat().database();
        break;
    case reports::ConnectionRole::Lager:
        r.db = m_session.lager().database();
        break;
    }
    r.statement = data.statement;
    if (r.statement.isEmpty()) { // the list as currently shown
        // When m_lists is set, it returns the statement and parameters of the list shown under
        // this caption. If it is unset or gives no statement, a default statement is built from
        // the caption and the session's base article query. The params are taken from shown in
        // either case.
        const ListData shown = m_lists ? m_lists(data.caption) : ListData{};
        r.statement = shown.statement.isEmpty()
                          ? reports::defaultListStatement(data.caption, m_session.baseArticleQuery())
                          : shown.statement;
        r.params = shown.params;
    }
    r.dataCaption = data.caption;
    r.layoutProject = data.project;
    r.exporter = m_formats.value(m_format->currentIndex()).exporter;
    // The typed path is trimmed and made absolute against the current directory, so " daten.csv "
    // becomes daten.csv in that directory.
    r.filePath = QFileInfo(m_file->text().trimmed()).absoluteFilePath();
    r.showResult = m_show->isChecked();
    // True for the warehouse form, false for the customer form.
    r.warehouseWindow = !m_customer;
    r.projectFolder = reports::projectFolderOf(m_session.folders().program);
    return r;
}

void DatenexportFormular::exportNow() {
    if (!askYesNo(this, reports::text(Text::ExportAskExport)))
        return;
    const reports::DataExportRequest r = request();
    m_ui->beginProgress(reports::text(Text::Exporting));
    // For each percentage, the callback passes back to exportData whatever m_ui->progress returns.
    // m_opener is handed over for showing the result.
    const reports::DataExportResult result = reports::exportData(
        r, [this](int percent) { return m_ui->progress(percent, reports::text(Text::Exporting)); },
        m_opener.get());
    // The progress display is ended before the outcome is reported. A successful export shows no
    // message here.
    m_ui->endProgress();
    switch (result.status) {
    case reports::DataExportStatus::Done:
        break;
    case reports::DataExportStatus::NoData:
        inform(this, result.message);
        break;
    case reports::DataExportStatus::Cancelled:
        // A cancelled export gives an error box in the customer form but only an information box
        // in the warehouse form.
        if (m_customer)
            showError(this, result.message);
        else
            inform(this, result.message);
        break;
    case reports::DataExportStatus::ReportError:
    case reports::DataExportStatus::DatabaseError:
        showError(this, result.message);
        break;
    }
}

void DatenexportFormular::openDesigner() {
    if (!askYesNo(this, reports::text(Text::ExportAskDesigner)))
        return;
    const reports::DataExportRequest r = request();
    reports::DesignData data;
    QString error;
    // The designer needs the statement's data. If reading fails, the error text is appended to the
    // export-failed message and nothing opens.
    if (!reports::designDataOf(r.db, r.statement, r.params, &data, &error)) {
        showError(this, reports::text(Text::ExportFailed) + QLatin1Char('\n') + error);
        return;
    }
    const QString project = reports::exportProject(r.layoutProject, r.exporter);
    // The project file's name depends on the layout project and the exporter. When it is not found
    // in the project folder, the path it would have there is passed on instead.
    QString path = reports::findProjectFile(r.projectFolder, project);
    if (path.isEmpty())
        path = QDir(r.projectFolder).absoluteFilePath(project);
    m_ui->design(path, QStringLiteral("Datenexport"), data);
}

} // namespace tolvex::ui
