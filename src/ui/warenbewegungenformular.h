#pragma once

#include "analysis/movementhistory.h"
#include "app/session.h"
#include "currentarticle.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tolvex::ui {

class ArtikelKopf;
class HauptFormular;
class JournalGrid;

// "TOLVEX Lager 2 - Warenbewegungen": the receipts, issues and transfers of the current
// article, of another one or of all articles, with time filter, sort order, printing and the
// reversal of the newest receipt or issue. Modal; its choices survive closing and reopening
// within a program run. It reads only; "St&ornieren" runs the reversal of the core.
class WarenbewegungenFormular : public QDialog {
    Q_OBJECT
public:
    WarenbewegungenFormular(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~WarenbewegungenFormular() override;

    analysis::MovementHistory& history() { return *m_history; }
    JournalGrid* grid(analysis::Journal journal) const { return m_grids.at(int(journal)); }
    const analysis::HistoryState& state() const { return m_state; }

    // "St&ornieren" and "Dr&ucken".
    void stornieren();
    void drucken();

    // Forgets the choices kept for the program run (tests).
    static void resetRunState();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void buildGrids();
    void fromState();
    void reload();
    void updateHeading();
    void updateFilterControls();
    void setScope(analysis::Scope scope);
    void setFilter(analysis::TimeFilter filter);
    void articleChosen(int row);
    void mainArticleChanged();
    QString currentArticle() const;

    app::Session& m_session;
    CurrentArticle& m_current;
    analysis::MovementHistory* m_history = nullptr;
    analysis::HistoryState m_state;
    bool m_opened = false;
    bool m_updating = false;

    ArtikelKopf* m_kopf = nullptr;
    QGroupBox* m_scopeBox = nullptr;
    QButtonGroup* m_scope = nullptr;
    QComboBox* m_articleChoice = nullptr;
    QGroupBox* m_filterBox = nullptr;
    QButtonGroup* m_filter = nullptr;
    QLabel* m_vonLabel = nullptr;
    QLabel* m_bisLabel = nullptr;
    QLabel* m_jahrLabel = nullptr;
    QLabel* m_monatLabel = nullptr;
    QDateEdit* m_von = nullptr;
    QDateEdit* m_bis = nullptr;
    QComboBox* m_jahr = nullptr;
    QComboBox* m_monat = nullptr;
    QComboBox* m_sort = nullptr;
    std::array<QCheckBox*, 3> m_shown{};
    QComboBox* m_report = nullptr;
    QPushButton* m_drucken = nullptr;
    QPushButton* m_storno = nullptr;
    QLabel* m_notice = nullptr;
    std::array<QWidget*, 3> m_sections{};
    std::array<JournalGrid*, 3> m_grids{};
};

} // namespace tolvex::ui
