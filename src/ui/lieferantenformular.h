#pragma once

#include "app/session.h"
#include "currentarticle.h"
#include "dialogs.h"
#include "purchasing/suppliers.h"

#include <QDialog>
#include <QHash>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tolvex::ui {

class UnsavedEditGuard;

class HauptFormular;
class LieferantenpoolSeite;

// The supplier window "TOLVEX Lager 2 - Lieferanten": the supplier record ("Lieferanten"), the
// list with search and filters ("Tabellarisch"), the supplier's articles and deliveries, assigning
// the supplier to the current article's pool, printing. Modal.
class LieferantenFormular : public QDialog {
    Q_OBJECT
public:
    // `readOnly`: read mode of the master data (list read-only, "Artikel &zuordnen" off).
    LieferantenFormular(app::Session& session, CurrentArticle& current, bool readOnly,
                        QWidget* parent = nullptr);
    ~LieferantenFormular() override;

    // Whether a supplier was assigned to the article's pool since the window was shown.
    bool poolChanged() const { return m_poolChanged; }

    purchasing::ResultModel* list() const { return m_list; }
    purchasing::ResultModel* articles() const { return m_articles; }
    purchasing::ResultModel* deliveries() const { return m_deliveries; }
    QLineEdit* field(const QString& column) const { return m_fields.value(column.toUpper()); }
    int currentRow() const;

    // Navigator and buttons.
    void move(int row);
    void insert();
    bool post();
    void cancel();
    void remove();
    void refresh();
    void artikelZuordnen();
    void artikelZeigen();
    void sortBy(const QString& column);
    void drucken();

    // Esc and the title-bar button ask first when an edit is unsaved.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Browse, Edit, Insert };
    UnsavedEditGuard* m_unsaved = nullptr;
    void buildUi();
    QWidget* buildFormPage();
    QWidget* buildGridPage();
    QWidget* buildLowerPages();
    void load(const purchasing::Statement& statement, const QString& keepNumber);
    void currentRowChanged();
    void showRecord();
    void setState(State s);
    void numberLeft();
    void refreshArticles();
    void refreshDeliveries();
    void updateSortMarks();
    void setFilterIndication(bool on);
    void searchClicked();
    void stepSearch();
    void applyFilter();
    void filterOff();
    purchasing::SearchMode searchMode() const;
    void searchInputChanged();

    app::Session& m_session;
    CurrentArticle& m_current;
    bool m_readOnly;
    bool m_poolChanged = false;
    bool m_loading = false;
    bool m_filterActive = false;
    bool m_restart = true;
    State m_state = State::Browse;
    QString m_sortColumn = QStringLiteral("LIEFERANTENNUMMER");

    purchasing::ResultModel* m_list = nullptr;
    purchasing::ResultModel* m_articles = nullptr;
    purchasing::ResultModel* m_deliveries = nullptr;

    QTabWidget* m_pages = nullptr;
    QTabWidget* m_lower = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_articleGrid = nullptr;
    QTableView* m_deliveryGrid = nullptr;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QLabel*> m_captions;
    Navigator m_nav;
    QMenu* m_sortMenu = nullptr;
    QPushButton* m_zuordnen = nullptr;
    QComboBox* m_report = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_filterLabel = nullptr;
    QPushButton* m_filterOff = nullptr;
    QComboBox* m_searchField = nullptr;
    QLineEdit* m_searchText = nullptr;
    QComboBox* m_searchMode = nullptr;
    QPushButton* m_searchButton = nullptr;
    QCheckBox* m_onlyMarked = nullptr;
    QComboBox* m_deliverySort = nullptr;
};

// The main window's entries of the suppliers: the toolbar button "Lieferanten", the menu "&Datei"
// -> "Stammdaten" -> "Lieferanten" and the article sub-tab "Lieferantenpool".
void addSupplierEntries(HauptFormular& main);

} // namespace tolvex::ui
