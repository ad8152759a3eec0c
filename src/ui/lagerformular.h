#pragma once

#include "app/session.h"
#include "dialogs.h"
#include "locations/master.h"

#include <QMainWindow>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace tolvex::analysis {
class LazyQueryModel;
}

namespace tolvex::ui {

class LagerTypComboBox;

// The storage-locations window "TOLVEX Lager 2 - Lagerorte": the location master with its
// form ("Lagerorte"), its grid ("Tabellarisch") and the articles held at the current location
// ("Zugeordnete Artikel"), the movements at it ("Warenbewegungen"), the search modes and filters.
class LagerFormular : public QMainWindow {
    Q_OBJECT
public:
    explicit LagerFormular(app::Session& session, QWidget* parent = nullptr);
    ~LagerFormular() override;

    // Re-reads the list and moves to the location (Lagerort &zeigen of the article tab).
    void showLocation(const locations::LocationRef& ref);
    locations::LocationMasterModel* masterModel() const { return m_model; }
    // The page "Warenbewegungen": the movements of the chosen kind at the current location.
    analysis::LazyQueryModel* movementModel() const { return m_movements; }
    locations::LocationRef currentLocation() const;
    bool isFilterActive() const { return m_filterActive; }
    // The statement of the list as shown (filter and order), for the data export.
    const locations::Statement& statement() const { return m_statement; }
    // Re-reads the list keeping the current location.
    void refresh();

Q_SIGNALS:
    // "Artikel zeigen": the main window selects the article.
    void showArticle(const QString& artikelnummer);
    // A location was saved or deleted; lists elsewhere may re-read.
    void locationsChanged();
    // "Warenausgang ": the stock of the location was copied into the issue list; the window has
    // closed and the issue list is to be shown.
    void issueListFilled();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class State { Browse, Edit, Insert };

    void buildUi();
    QWidget* buildFormPage();
    QWidget* buildGridPage();
    QWidget* buildArticlesPage();
    QWidget* buildMovementsPage();
    void buildSearchPanel(QWidget* parent, QBoxLayout* layout);

    void load(const locations::Statement& statement, const locations::LocationRef& keep);
    void setCurrentRow(int row);
    int currentRow() const;
    void currentRowChanged();
    void showRecord(const locations::LocationRecord& r);
    bool readForm(locations::LocationRecord* r);
    void setState(State s);
    void fieldEdited();
    void updateBlockedLabel(bool blocked);
    void refreshArticles();
    void refreshMovements();

    // Navigator
    void move(int row);
    bool post();
    void cancel();
    void insert();
    void remove();

    // Search and filters
    locations::SearchMode searchMode() const;
    void modeChanged();
    void searchTextChanged();
    void searchClicked();
    void stepSearch();
    void applyFilter();
    void filterOff();
    void setFilterIndication(bool on, const QString& notice = {});
    // "Zeigt die Lagerorte grafisch": the chart of the locations by the filter state.
    void lagerUebersicht();

    // Articles at the location
    void summe();
    void artikelZeigen();
    void zumHauptlagerort();
    void inWarenausgang();
    void openGenerator();

    app::Session& m_session;
    locations::LocationMasterModel* m_model = nullptr;
    locations::Statement m_statement;
    State m_state = State::Browse;
    bool m_loading = false;
    int m_shownRow = -1;

    QTabWidget* m_pages = nullptr;
    QTableView* m_grid = nullptr;
    Navigator m_nav;

    // Form page
    QSpinBox* m_lager = nullptr;
    QLineEdit* m_ort = nullptr;
    QLineEdit* m_beschreibung = nullptr;
    QLineEdit* m_beschreibung2 = nullptr;
    LagerTypComboBox* m_typ = nullptr;
    QLineEdit* m_bestandMax = nullptr;
    QCheckBox* m_gesperrt = nullptr;
    QCheckBox* m_blocklager = nullptr;
    QLineEdit* m_freifeld[4] = {};
    QLabel* m_datum = nullptr;

    // Search panel
    QComboBox* m_mode = nullptr;
    QLineEdit* m_searchText = nullptr;
    QComboBox* m_searchField = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_filterOff = nullptr;
    QLabel* m_filterPanel = nullptr;
    QLabel* m_notice = nullptr;
    bool m_restart = true;
    bool m_filterActive = false;
    locations::LocationRef m_beforeFilter;

    // Articles page
    locations::ArticlesAtLocationModel* m_articles = nullptr;
    QTableView* m_articleGrid = nullptr;
    QLabel* m_sums = nullptr;
    QPushButton* m_hauptlagerort = nullptr;
    QPushButton* m_warenausgang = nullptr;

    // Movements page
    analysis::LazyQueryModel* m_movements = nullptr;
    QComboBox* m_movementKind = nullptr;
    QTableView* m_movementGrid = nullptr;

    QLabel* m_status = nullptr;
};

} // namespace tolvex::ui
