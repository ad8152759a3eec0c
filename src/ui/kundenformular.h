#pragma once

#include "app/session.h"
#include "articles/histories.h"
#include "customers/customerlist.h"
#include "customers/customers.h"

#include <QHash>
#include <QMainWindow>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace tolvex::ui {

class GridLayoutKeeper;

// "TOLVEX Lager 2 - Kunden": the customer records with their list, search, filter, sort and
// resubmission, the memo, the customer's goods issues and the printed customer lists. The tab
// "Aufträge" is filled by the order window's code (auftraegeSeite()).
class KundenFormular : public QMainWindow {
    Q_OBJECT
public:
    explicit KundenFormular(app::Session& session, QWidget* parent = nullptr);
    ~KundenFormular() override;

    // Controls the tests reach.
    QWidget* field(const QString& column) const { return m_fields.value(column); }
    QTableView* customerGrid() const { return m_grid; }
    QTableView* issueGrid() const { return m_issueGrid; }
    customers::CustomerListModel* list() const { return m_list; }
    QTabWidget* pages() const { return m_pages; }
    QTabWidget* kundenSeiten() const { return m_inner; }
    QWidget* auftraegeSeite() const { return m_auftraege; }
    bool isReadMode() const { return m_readMode; }
    QString currentNumber() const;

    // The navigator's buttons.
    void neu();
    void loeschen();
    void speichern();
    void abbrechen();
    void aktualisieren();
    void kopieren();
    // The read/edit switch; refused without the right to edit customers.
    void lesenAendernUmschalten();
    // "Suchen" / "Weiter" of "Tabelle/Suchen" in the chosen mode.
    void suchen();
    void filterAus();
    void wiedervorlage();
    void sortieren(const QString& column);
    // Selects a row of the customer list and shows its customer.
    void gotoRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStammdaten(QWidget* page);
    void buildTabelle(QWidget* page);
    void buildWarenausgaenge(QWidget* page);
    void buildToolbar();
    void buildMenus();
    void showRecord();
    void setEditing(bool on);
    void applyMode();
    void updateStatus();
    void showFilterState(bool on);
    void resetSearch();
    void reopenIssues();
    void zeitFilterGewaehlt();
    void datenfeldFilter();
    void drucken(int choice);
    void warenausgaengeDrucken(int choice);
    bool collectFields();
    void markEdited();
    void reopenAt(const QString& number);

    app::Session& m_session;
    customers::CustomerStore m_store;
    bool m_mayEdit = false;
    bool m_readMode = false;
    bool m_editing = false;
    // The record of the form: the current customer, a new one or a copy.
    std::optional<customers::CustomerRecord> m_record;
    customers::CustomerListModel* m_list = nullptr;
    customers::CustomerIssuesModel* m_issues = nullptr;
    customers::IssueFilter m_issueFilter;
    articles::SearchHistory m_history{QStringLiteral("Kunde")};
    bool m_newSearch = true;
    bool m_shownOnce = false;

    QLabel* m_header = nullptr;
    QTabWidget* m_pages = nullptr;
    QTabWidget* m_inner = nullptr;
    QWidget* m_auftraege = nullptr;
    QHash<QString, QWidget*> m_fields;
    QHash<QString, QLabel*> m_labels;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_memoIndicator = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_issueGrid = nullptr;
    bool m_issuesStale = true; // the goods issues wait for their page to be shown
    GridLayoutKeeper* m_gridLayout = nullptr;
    GridLayoutKeeper* m_issueLayout = nullptr;

    QList<QAction*> m_editActions; // insert, delete, edit, save, cancel
    QAction* m_save = nullptr;
    QAction* m_cancel = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_switch = nullptr;
    QAction* m_filterAusAction = nullptr;
    QList<QAction*> m_sortActions;
    QLabel* m_modePanel = nullptr;
    QLabel* m_statusKunde = nullptr;
    QLabel* m_statusFilter = nullptr;

    QComboBox* m_mode = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_operator = nullptr;
    QLabel* m_fixedOperator = nullptr;
    QComboBox* m_term = nullptr;
    QPushButton* m_suchen = nullptr;
    QPushButton* m_filterAusPanel = nullptr;
    QDateEdit* m_vorlageDatum = nullptr;

    QComboBox* m_zeitFilter = nullptr;
    QComboBox* m_jahr = nullptr;
    QComboBox* m_monat = nullptr;
    QDateEdit* m_tagVon = nullptr;
    QDateEdit* m_tagBis = nullptr;
    QPushButton* m_datenfeldButton = nullptr;
    QLabel* m_datenfeldLabel = nullptr;
    QComboBox* m_issueSort = nullptr;
};

// The main window's entries of the customer window: the toolbar button "Kunden" and "&Datei" ->
// "Stammdaten" -> "Kunden", both only when the customer module exists. The window is made on
// first use and kept.
void addCustomerEntries(QMainWindow& main, app::Session& session);
// The customer window (made once, a child of `main`'s window), shown modally; returns when it is
// closed.
KundenFormular* showCustomerWindow(QWidget& main, app::Session& session);
// "A.K." beside a customer-number field: opens the customer window; after it closes the current
// customer's number goes into the field and its hint becomes "Kdnr/Name/Name2/Ort".
QPushButton* customerChoiceButton(QLineEdit* field, app::Session& session, QWidget* parent);

} // namespace tolvex::ui
