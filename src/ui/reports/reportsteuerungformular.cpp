/*
 * The Report-Steuerung window offers one radio button per entry of steuerungChoices, plus a label
 * count, a print-dialog switch and two filter warnings. All three action buttons go through run.
 * run reads the checked choice and asks the callback for the main window's article list at that
 * moment. It refreshes the warnings from that list and passes everything, with the label count, to
 * runSteuerungChoice on this window's ReportControl. The ReportUi owned by the window is the
 * control's front end, so it is made in the initializer list before the control is built from it.
 */
#include "reportsteuerungformular.h"

#include "reports/sessionreports.h"
#include "reportui.h"
#include "settings/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tolvex::ui {

ReportSteuerungFormular::ReportSteuerungFormular(app::Session& session,
                                                 std::function<reports::ArticleListState()> articles,
                                                 QWidget* parent)
    : QDialog(parent), m_session(session), m_articles(std::move(articles)),
      m_choices(reports::steuerungChoices()), m_ui(std::make_unique<ReportUi>(this)) {
    setObjectName(QStringLiteral("ReportSteuerungLiLab"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Report-Steuerung"));
    // m_ui is declared before m_control, so the front end is also destroyed after the control that
    // uses it.
    m_control = reports::warehouseReportControl(m_session, *m_ui);

    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Wählen Sie einen Report..."));
    auto* grid = new QGridLayout(box);
    m_group = new QButtonGroup(this);
    // Rows are the choice count divided by two, rounded up. With 7 choices there are 4 rows, and i
    // % rows, i / rows puts choices 0–3 in the first column and 4–6 in the second. With no choices
    // the loop never runs, so a row count of 0 is never used as a divisor.
    const int rows = int(m_choices.size() + 1) / 2; // two columns
    for (int i = 0; i < m_choices.size(); ++i) {
        auto* radio = new QRadioButton(m_choices[i].caption);
        // The button id is the index into m_choices, which selectedChoice and run rely on.
        m_group->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows);
    }
    layout->addWidget(box);

    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(QStringLiteral("Anzahl Etiketten / akt. Artikel")));
    m_labelCount = new QSpinBox;
    m_labelCount->setObjectName(QStringLiteral("AnzahlEtiketten"));
    // The range keeps at least one label per article.
    m_labelCount->setRange(1, reports::maxLabelCount);
    m_labelCount->setValue(reports::defaultLabelCount);
    labels->addWidget(m_labelCount);
    labels->addStretch();
    layout->addLayout(labels);

    m_showDialog = new QCheckBox(QStringLiteral("Druckdialog zeigen"));
    m_showDialog->setChecked(reports::printOptionsFlag(m_session));
    // A toggle updates both the session flag, so later windows start with it, and the control this
    // window already holds.
    connect(m_showDialog, &QCheckBox::toggled, this, [this](bool on) {
        reports::setPrintOptionsFlag(m_session, on); // for the rest of the run
        m_control->setPrintOptionsFlag(on);
    });
    layout->addWidget(m_showDialog);

    // warn that a filter of the main window also restricts the reports: hidden on opening,
    // shown while the filter is on
    m_filterArticles = new QLabel(settings::message(msgkey::ReportFilterAktiv));
    m_filterArticles->setObjectName(QStringLiteral("FilterAktivArtikel"));
    m_filterSuppliers = new QLabel(settings::message(msgkey::ReportFilterAktiv));
    m_filterSuppliers->setObjectName(QStringLiteral("FilterAktivLieferanten"));
    // Both warnings show the same text and differ only in their object names.
    for (QLabel* l : {m_filterArticles, m_filterSuppliers}) {
        l->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
        l->hide();
        layout->addWidget(l);
    }

    auto* buttons = new QHBoxLayout;
    auto* vorschau = new QPushButton(QStringLiteral("&Vorschau"));
    vorschau->setObjectName(QStringLiteral("BtnVorschau"));
    auto* drucken = new QPushButton(QStringLiteral("Dr&ucken"));
    drucken->setObjectName(QStringLiteral("BtnDrucken"));
    auto* designer = new QPushButton(QStringLiteral("&Designer"));
    designer->setObjectName(QStringLiteral("BtnDesigner"));
    auto* schliessen = new QPushButton(QStringLiteral("S&chließen"));
    for (QPushButton* b : {vorschau, drucken, designer, schliessen})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(vorschau, &QPushButton::clicked, this, [this] { preview(); });
    connect(drucken, &QPushButton::clicked, this, [this] { print(); });
    connect(designer, &QPushButton::clicked, this, [this] { design(); });
    // Closing ends the modal exec started by openReportSteuerung.
    connect(schliessen, &QPushButton::clicked, this, &QDialog::close);

    // Only the newly checked button decides the state; the unchecked signal is ignored. The label
    // count is enabled only for choices whose data is CurrentArticleLabels. value() gives a
    // default-constructed choice for an id outside the list.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            m_labelCount->setEnabled(m_choices.value(id).data ==
                                     reports::SteuerungData::CurrentArticleLabels);
    });
    // The connection above is made first, so selecting the first choice already sets the label
    // count's enabled state. The filter warnings are also read once when the window opens.
    selectChoice(0);
    updateFilterLabels();
}

ReportSteuerungFormular::~ReportSteuerungFormular() = default;

void ReportSteuerungFormular::selectChoice(int index) {
    // An index without a button leaves the selection unchanged.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}

int ReportSteuerungFormular::selectedChoice() const {
    // Returns -1 while no button is checked.
    return m_group->checkedId();
}

void ReportSteuerungFormular::updateFilterLabels() {
    updateFilterLabels(m_articles());
}

void ReportSteuerungFormular::updateFilterLabels(const reports::ArticleListState& articles) {
    m_filterArticles->setVisible(articles.filterActive);
    m_filterSuppliers->setVisible(articles.supplierFilterActive);
}

reports::Outcome ReportSteuerungFormular::run(reports::Target target, bool designer) {
    const int index = selectedChoice();
    // With no valid choice, nothing starts and a default-constructed Outcome is returned.
    if (index < 0 || index >= m_choices.size())
        return {};
    // The list is read once, so the warnings and the report see the same state.
    const reports::ArticleListState articles = m_articles();
    updateFilterLabels(articles);
    return reports::runSteuerungChoice(*m_control, m_choices[index], articles, target, designer,
                                       m_labelCount->value());
}

reports::Outcome ReportSteuerungFormular::preview() {
    return run(reports::Target::Preview, false);
}

reports::Outcome ReportSteuerungFormular::print() {
    return run(reports::Target::Printer, false);
}

reports::Outcome ReportSteuerungFormular::design() {
    // The designer button runs the same choice with the preview target and the designer flag set;
    // runSteuerungChoice decides what that opens.
    return run(reports::Target::Preview, true);
}

} // namespace tolvex::ui
