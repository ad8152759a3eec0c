#pragma once

#include "app/session.h"
#include "reports/steuerung.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tolvex::ui {

class ReportUi;

// The window "TOLVEX Lager 2 - Report-Steuerung": the article, location, supplier and
// label reports over the main window's article list.
class ReportSteuerungFormular : public QDialog {
    Q_OBJECT
public:
    // `articles` gives the article list as the main window shows it when a report starts.
    ReportSteuerungFormular(app::Session& session, std::function<reports::ArticleListState()> articles,
                            QWidget* parent = nullptr);
    ~ReportSteuerungFormular() override;

    void selectChoice(int index);
    int selectedChoice() const;
    QSpinBox* labelCount() const { return m_labelCount; }
    QCheckBox* showPrintDialog() const { return m_showDialog; }

    // "&Vorschau", "Dr&ucken", "&Designer"
    reports::Outcome preview();
    reports::Outcome print();
    reports::Outcome design();

    // Shows "Filter aktiv" beside the articles and suppliers while a filter of the main
    // window restricts their lists (also when a report starts).
    void updateFilterLabels();

private:
    void updateFilterLabels(const reports::ArticleListState& articles);
    reports::Outcome run(reports::Target target, bool designer);

    app::Session& m_session;
    std::function<reports::ArticleListState()> m_articles;
    QList<reports::SteuerungChoice> m_choices;
    std::unique_ptr<ReportUi> m_ui;
    std::unique_ptr<reports::ReportControl> m_control;
    QButtonGroup* m_group = nullptr;
    QSpinBox* m_labelCount = nullptr;
    QCheckBox* m_showDialog = nullptr;
    QLabel* m_filterArticles = nullptr;
    QLabel* m_filterSuppliers = nullptr;
};

} // namespace tolvex::ui
