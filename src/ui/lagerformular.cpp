/*
 * Edits the stored warehouse locations row by row through one LocationMasterModel, whose current
 * row is always m_grid's current index, even while another tab shows. A navigator, a search and
 * filter panel and four tabs (form, grid, articles at the location, movements) all act on that
 * row. m_state (Browse, Edit, Insert) drives the edit cycle: user edits switch to Edit, insert to
 * Insert, post writes and reloads, cancel redraws the stored row. load swaps the model's Statement
 * and repositions it; filters load filterStatement and filterOff returns to masterStatement.
 * Data-changing actions emit locationsChanged.
 */
#include "lagerformular.h"

#include "analysis/lazyquerymodel.h"
#include "analysis/movementhistory.h"
#include "articles/gridsearch.h"
#include "db/log.h"
#include "dialogs.h"
#include "grafikformular.h"
#include "journalgrid.h"
#include "lagerdefinitionformular.h"
#include "locations/locationoverview.h"
#include "movements/locationcopy.h"
#include "movements/transfer.h"
#include "settings/messages.h"
#include "ungespeichert.h"

#include "spaltenbreiten.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace tolvex::ui {

using namespace locations;

namespace {

// Every user text in this file comes from the built-in message catalogue.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The current row of a grid stays visible (sky blue) while the grid has no focus.
void markCurrentRowWhenInactive(QTableView* grid) {
    // Only the Inactive colour group is changed, so the focused grid keeps its normal highlight.
    QPalette p = grid->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xA6, 0xCA, 0xF0));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black));
    grid->setPalette(p);
}

// A read-only grid of whole rows.
void setUpRowGrid(QTableView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height follows the font height, so rows grow with a larger font.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

// Maps the three severities of a Refused to an information, warning or error box with its text.
void showRefused(QWidget* parent, const Refused& r) {
    switch (r.severity()) {
    case Refused::Severity::Information:
        inform(parent, r.text());
        break;
    case Refused::Severity::Warning:
        warn(parent, r.text());
        break;
    case Refused::Severity::Error:
        showError(parent, r.text());
        break;
    }
}

} // namespace

// The location type offers the values of LAGERORTTYP, sorted, read each time its list opens;
// other values may be typed.
class LagerTypComboBox : public QComboBox {
public:
    // Editable with NoInsert: typed text stays as the edit text and is stored as the type, but
    // never becomes a list item.
    LagerTypComboBox(const db::Connection& lager, QWidget* parent) : QComboBox(parent), m_lager(lager) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    // The list is rebuilt on every opening, so types added since the last opening appear.
    void showPopup() override {
        const QString text = currentText();
        // Blocked so clear and addItems emit no editTextChanged that the form would take for a
        // user edit; clear also empties the edit text, hence the saved text is put back below.
        blockSignals(true);
        clear();
        try {
            addItems(locationTypes(m_lager));
        } catch (const db::DbError& e) {
            // the list stays empty; a type can still be typed in
            db::logHandled(e, "location types not listed");
        }
        setEditText(text);
        blockSignals(false);
        QComboBox::showPopup();
    }

private:
    // Held by reference, so the session's connection must outlive the combo box.
    const db::Connection& m_lager;
};

LagerFormular::LagerFormular(app::Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session) {
    setObjectName(QStringLiteral("LagerFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Lagerorte"));
    // Closing only hides the window, so it can be shown again with its state, e.g. by
    // showLocation.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_model = new LocationMasterModel(this);
    m_articles = new ArticlesAtLocationModel(this);
    buildUi();
    // An empty LocationRef positions on the first row; a DbError here is not caught in the
    // constructor.
    load(masterStatement(), {});
    modeChanged();
    resize(1000, 640);
    // The guard gets three callbacks: whether an edit is pending, the save through post and the
    // discard through cancel.
    new UnsavedEditGuard(
        this, {[this] { return m_state != State::Browse; }, [this] { return post(); }, [this] { cancel(); }});
}

LagerFormular::~LagerFormular() = default;

void LagerFormular::buildUi() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    setCentralWidget(central);

    // Navigator
    QToolBar* nav = addToolBar(QStringLiteral("Navigator"));
    nav->setObjectName(QStringLiteral("DBNavigatorLager"));
    NavigatorSetup setup;
    setup.tips = {QStringLiteral("Datensatz einfügen"), QStringLiteral("Datensatz löschen"),
                  QStringLiteral("Datensatz speichern"), QStringLiteral("Bearbeitung abbrechen"),
                  QStringLiteral("Daten aktualisieren")};
    // The navigator reaches the same methods as the form, so moving by it also saves a pending
    // edit first via move.
    setup.currentRow = [this] { return currentRow(); };
    setup.rowCount = [this] { return m_model->rowCount(); };
    setup.move = [this](int row) { move(row); };
    setup.insert = [this] { insert(); };
    setup.remove = [this] { remove(); };
    setup.post = [this] { post(); };
    setup.cancel = [this] { cancel(); };
    setup.refresh = [this] { refresh(); };
    m_nav = addNavigator(nav, setup);

    nav->addSeparator();
    auto* suchen = nav->addAction(QStringLiteral("Lagerort suchen"));
    suchen->setObjectName(QStringLiteral("SpeedBtnLagerortSuchen"));
    connect(suchen, &QAction::triggered, this, [this] {
        // Search works by moving the grid cursor, so the grid tab is shown before focusing the
        // search text.
        m_pages->setCurrentIndex(1);
        m_searchText->setFocus();
    });
    auto* generator = nav->addAction(QStringLiteral("Lager Definition"));
    generator->setObjectName(QStringLiteral("SpeedBtnLagerDefinition"));
    generator->setToolTip(QStringLiteral("Lagerorte nach einem Schema erstellen"));
    connect(generator, &QAction::triggered, this, &LagerFormular::openGenerator);

    buildSearchPanel(central, layout);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("PageControlLager"));
    m_pages->addTab(buildFormPage(), QStringLiteral("Lagerorte"));
    m_pages->addTab(buildGridPage(), QStringLiteral("Tabellarisch"));
    m_pages->addTab(buildArticlesPage(), QStringLiteral("Zugeordnete Artikel"));
    m_pages->addTab(buildMovementsPage(), QStringLiteral("Warenbewegungen"));
    layout->addWidget(m_pages, 1);
    // Tab indices 0 to 3 follow the addTab order above and are used as plain numbers here and in
    // currentRowChanged and showEvent, so reordering tabs means changing all of them. Articles and
    // movements are loaded only when their tab becomes visible.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        // The grid page offers only moving and refreshing.
        const bool grid = m_pages->currentIndex() == 1;
        for (QAction* a : {m_nav.insert, m_nav.remove, m_nav.post, m_nav.cancel})
            a->setVisible(!grid);
        if (m_pages->currentIndex() == 2)
            refreshArticles();
        if (m_pages->currentIndex() == 3)
            refreshMovements();
    });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLagerort"));
    statusBar()->addWidget(m_status, 1);
}

void LagerFormular::buildSearchPanel(QWidget* parent, QBoxLayout* layout) {
    auto* box = new QGroupBox(QStringLiteral("Suchmodus"), parent);
    auto* row = new QHBoxLayout(box);
    m_mode = new QComboBox(box);
    m_mode->setObjectName(QStringLiteral("CmbBoxLagerSuchmodus"));
    m_mode->addItems({QStringLiteral("Suchen"), QStringLiteral("Filter/Exakt"),
                      QStringLiteral("Filter/Teilstring"), QStringLiteral("Freie Lagerorte"),
                      QStringLiteral("Gesp.Lagerorte")});
    m_searchText = new QLineEdit(box);
    m_searchText->setObjectName(QStringLiteral("EditLagerSuchen"));
    m_searchField = new QComboBox(box);
    m_searchField->setObjectName(QStringLiteral("CmbBoxLagerSuchfeld"));
    m_searchButton = new QPushButton(QStringLiteral("Suchen"), box);
    m_searchButton->setObjectName(QStringLiteral("BtnLagerSuchen"));
    m_filterOff = new QPushButton(QStringLiteral("&Filter aus"), box);
    m_filterOff->setObjectName(QStringLiteral("BtnLagerFilterAus"));
    m_filterOff->setAutoFillBackground(true);
    m_filterPanel = new QLabel(box);
    m_filterPanel->setObjectName(QStringLiteral("PanelLagerFilter"));
    row->addWidget(m_mode);
    row->addWidget(m_searchText, 1);
    row->addWidget(m_searchField);
    row->addWidget(m_searchButton);
    row->addWidget(m_filterOff);
    row->addWidget(m_filterPanel);
    auto* grafik = new QPushButton(QStringLiteral("Grafik"), box);
    grafik->setObjectName(QStringLiteral("BtnLagerGrafik"));
    grafik->setToolTip(QStringLiteral("Zeigt die Lagerorte grafisch"));
    row->addWidget(grafik);
    layout->addWidget(box);
    m_notice = new QLabel(parent);
    m_notice->setObjectName(QStringLiteral("LabelLagerMeldung"));
    layout->addWidget(m_notice);

    connect(m_mode, &QComboBox::currentIndexChanged, this, &LagerFormular::modeChanged);
    connect(m_searchText, &QLineEdit::textChanged, this, &LagerFormular::searchTextChanged);
    connect(m_searchField, &QComboBox::currentIndexChanged, this, &LagerFormular::searchTextChanged);
    // Enter searches only under the same rule that enables the button in searchTextChanged.
    connect(m_searchText, &QLineEdit::returnPressed, this, [this] {
        if (m_searchButton->isEnabled())
            searchClicked();
    });
    connect(m_searchButton, &QPushButton::clicked, this, &LagerFormular::searchClicked);
    connect(m_filterOff, &QPushButton::clicked, this, &LagerFormular::filterOff);
    connect(grafik, &QPushButton::clicked, this, &LagerFormular::lagerUebersicht);
}

// Opens the graphic overview limited to free or blocked locations when such a fixed filter is
// active, otherwise to all.
void LagerFormular::lagerUebersicht() {
    locations::OverviewFilter filter = locations::OverviewFilter::Alle;
    if (m_filterActive && searchMode() == SearchMode::FreieLagerorte)
        filter = locations::OverviewFilter::Freie;
    else if (m_filterActive && searchMode() == SearchMode::GesperrteLagerorte)
        filter = locations::OverviewFilter::Gesperrte;
    // The list is positioned on the chosen location when it shows it.
    const auto ref = chooseInOverview(this, m_session.lager(), filter);
    // A chosen location not in the current model, e.g. one outside the active filter, gives row -1
    // and leaves the cursor where it was.
    const int row = ref ? m_model->find(*ref) : -1;
    if (row >= 0)
        setCurrentRow(row);
}

QWidget* LagerFormular::buildFormPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_lager = new QSpinBox(page);
    m_lager->setObjectName(QStringLiteral("DBEditLager"));
    // Starts at 0 because insert shows a blank record with warehouse 0.
    m_lager->setRange(0, kLastWarehouse);
    m_lager->setToolTip(QStringLiteral("Die Lagernummer kann nach dem Speichern nicht mehr geändert werden"));
    m_ort = new QLineEdit(page);
    m_ort->setObjectName(QStringLiteral("DBEditLagerort"));
    m_ort->setMaxLength(kLocationNameWidth);
    m_ort->setToolTip(
        QStringLiteral("Die Lagerortbezeichnung kann nach dem Speichern nicht mehr geändert werden"));
    m_beschreibung = new QLineEdit(page);
    m_beschreibung->setObjectName(QStringLiteral("DBEditLagerortbeschreibung"));
    m_beschreibung2 = new QLineEdit(page);
    m_beschreibung2->setObjectName(QStringLiteral("DBEditLagerortbeschreibung2"));
    m_typ = new LagerTypComboBox(m_session.lager(), page);
    m_typ->setObjectName(QStringLiteral("DBCmbBoxLagerorttyp"));
    m_bestandMax = new QLineEdit(page);
    m_bestandMax->setObjectName(QStringLiteral("DBEditBestandMax"));
    m_gesperrt = new QCheckBox(QStringLiteral("Lagerort gesperrt"), page);
    m_gesperrt->setObjectName(QStringLiteral("DBCheckBoxGesperrt"));
    m_gesperrt->setToolTip(QStringLiteral("Sperrt den Lagerort für Warenein- und -ausgang"));
    m_blocklager = new QCheckBox(QStringLiteral("Blocklager"), page);
    m_blocklager->setObjectName(QStringLiteral("DBCheckBoxBlocklager"));
    m_datum = new QLabel(page);
    form->addRow(QStringLiteral("Lager"), m_lager);
    form->addRow(QStringLiteral("Lagerort"), m_ort);
    form->addRow(QStringLiteral("Lagerortbeschreibung"), m_beschreibung);
    form->addRow(QStringLiteral("Lagerortbeschreibung2"), m_beschreibung2);
    form->addRow(QStringLiteral("Lagerorttyp"), m_typ);
    form->addRow(QStringLiteral("Max. Lagerortbestand"), m_bestandMax);
    form->addRow(QString(), m_gesperrt);
    form->addRow(QString(), m_blocklager);
    for (int i = 0; i < 4; ++i) {
        m_freifeld[i] = new QLineEdit(page);
        m_freifeld[i]->setObjectName(QStringLiteral("DBEditFreifeld%1").arg(i + 1));
        form->addRow(QStringLiteral("Freifeld%1").arg(i + 1), m_freifeld[i]);
    }
    form->addRow(QStringLiteral("Datum"), m_datum);

    // textEdited fires only for user typing, not for setText in showRecord, so no m_loading check
    // is needed for these fields.
    for (QLineEdit* e : {m_ort, m_beschreibung, m_beschreibung2, m_bestandMax, m_freifeld[0], m_freifeld[1],
                         m_freifeld[2], m_freifeld[3]})
        connect(e, &QLineEdit::textEdited, this, &LagerFormular::fieldEdited);
    // editTextChanged also fires on programmatic changes, so it counts only when not loading and
    // the box has focus.
    connect(m_typ, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading && m_typ->hasFocus())
            fieldEdited();
    });
    connect(m_typ, &QComboBox::activated, this, &LagerFormular::fieldEdited);
    connect(m_lager, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            fieldEdited();
    });
    // clicked comes only from the user and marks an edit; toggled also follows showRecord, which
    // is what the red label needs.
    for (QCheckBox* c : {m_gesperrt, m_blocklager})
        connect(c, &QCheckBox::clicked, this, &LagerFormular::fieldEdited);
    connect(m_gesperrt, &QCheckBox::toggled, this, &LagerFormular::updateBlockedLabel);
    return page;
}

QWidget* LagerFormular::buildGridPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("DBGridLager"));
    m_grid->setModel(m_model);
    keepColumnsReadable(m_grid);
    setUpRowGrid(m_grid);
    markCurrentRowWhenInactive(m_grid);
    layout->addWidget(m_grid);
    // The grid's selection model drives currentRowChanged for every tab, not only while the grid
    // is shown.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LagerFormular::currentRowChanged);
    // Double-clicking a row opens it in the form tab.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_pages->setCurrentIndex(0); });
    return page;
}

QWidget* LagerFormular::buildArticlesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Artikel an diesem Lagerort"), page));
    m_articleGrid = new QTableView(page);
    m_articleGrid->setObjectName(QStringLiteral("DBGridLagerArtikel"));
    m_articleGrid->setModel(m_articles);
    keepColumnsReadable(m_articleGrid);
    setUpRowGrid(m_articleGrid);
    markCurrentRowWhenInactive(m_articleGrid);
    layout->addWidget(m_articleGrid, 1);
    m_sums = new QLabel(page);
    m_sums->setObjectName(QStringLiteral("LabelLagerSummen"));
    layout->addWidget(m_sums);
    auto* buttons = new QHBoxLayout;
    auto* summe = new QPushButton(QStringLiteral("Summe"), page);
    summe->setObjectName(QStringLiteral("BtnLagerSumme"));
    auto* zeigen = new QPushButton(QStringLiteral("Artikel zeigen"), page);
    zeigen->setObjectName(QStringLiteral("BtnLagerArtikelZeigen"));
    // Books the stock of every article here back to its main location.
    m_hauptlagerort = new QPushButton(QStringLiteral("Hauptlagerort"), page);
    m_hauptlagerort->setObjectName(QStringLiteral("BtnLagerHauptlagerort"));
    buttons->addWidget(summe);
    buttons->addWidget(zeigen);
    buttons->addWidget(m_hauptlagerort);
    // Copies the stock of every article here into the issue list.
    m_warenausgang = new QPushButton(QStringLiteral("Warenausgang "), page);
    m_warenausgang->setObjectName(QStringLiteral("BtnLagerWarenausgang"));
    buttons->addWidget(m_warenausgang);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(summe, &QPushButton::clicked, this, &LagerFormular::summe);
    connect(zeigen, &QPushButton::clicked, this, &LagerFormular::artikelZeigen);
    connect(m_hauptlagerort, &QPushButton::clicked, this, &LagerFormular::zumHauptlagerort);
    connect(m_warenausgang, &QPushButton::clicked, this, &LagerFormular::inWarenausgang);
    return page;
}

QWidget* LagerFormular::buildMovementsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_movementKind = new QComboBox(page);
    m_movementKind->setObjectName(QStringLiteral("CmbBoxLagerBewegungsart"));
    m_movementKind->addItems(analysis::locationMovementChoices());
    auto* row = new QHBoxLayout;
    row->addWidget(m_movementKind);
    row->addStretch(1);
    layout->addLayout(row);
    // Owned by the window rather than the page; hideEvent empties it and showEvent refills it.
    m_movements = new analysis::LazyQueryModel(this);
    m_movements->setPriceColumns({QStringLiteral("PREIS")});
    m_movementGrid = new QTableView(page);
    m_movementGrid->setObjectName(QStringLiteral("DBGridLagerWarenbewegungen"));
    m_movementGrid->setModel(m_movements);
    keepColumnsReadable(m_movementGrid);
    setUpRowGrid(m_movementGrid);
    m_movementGrid->setItemDelegate(new CurrentRowDelegate(m_movementGrid));
    layout->addWidget(m_movementGrid, 1);
    connect(m_movementKind, &QComboBox::currentIndexChanged, this, &LagerFormular::refreshMovements);
    return page;
}

// ---------------------------------------------------------------------------------------------

void LagerFormular::load(const Statement& statement, const LocationRef& keep) {
    // The statement is kept so refresh, post and remove reload the same list, filtered or not.
    m_statement = statement;
    m_loading = true;
    m_model->load(m_session.lager(), statement);
    m_loading = false;
    // An empty name means the first row, and a location no longer in the list also falls back to
    // row 0.
    const int row = keep.ort.isEmpty() ? 0 : m_model->find(keep);
    // -2 differs from every row, including -1 for an empty list, so the following setCurrentRow
    // always redraws the form even if the row number stays the same.
    m_shownRow = -2;
    setCurrentRow(row >= 0 ? row : 0);
}

// A pending edit is saved first; a refused save cancels the refresh, and afterwards the list
// repositions on the same location.
void LagerFormular::refresh() {
    if (m_state != State::Browse && !post())
        return;
    try {
        load(m_statement, currentLocation());
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
}

// Drops any filter first so the requested location can be found in the full list before it is
// opened in the form tab.
void LagerFormular::showLocation(const LocationRef& ref) {
    if (m_filterActive)
        filterOff();
    load(masterStatement(), ref);
    m_pages->setCurrentIndex(0);
}

LocationRef LagerFormular::currentLocation() const {
    return m_model->ref(currentRow());
}

// Returns -1 when there is no valid current index, which happens for an empty list.
int LagerFormular::currentRow() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// On an empty list the index is cleared and currentRowChanged redraws the form for row -1.
void LagerFormular::setCurrentRow(int row) {
    if (m_model->rowCount() == 0) {
        m_grid->setCurrentIndex({});
        currentRowChanged();
        return;
    }
    // Out-of-range rows are clamped, e.g. with 5 rows a request for 7 selects 4 and one for -1
    // selects 0; the current column is kept.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    const int column = std::max(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_grid->selectRow(row);
    // setCurrentIndex normally reaches currentRowChanged through the selection model already; this
    // call covers an unchanged index after m_shownRow was reset to -2.
    if (m_shownRow != row)
        currentRowChanged();
}

void LagerFormular::move(int row) {
    if (m_state != State::Browse && !post())
        return;
    setCurrentRow(row);
}

void LagerFormular::currentRowChanged() {
    const int row = currentRow();
    if (row == m_shownRow)
        return;
    // With the edit cursor already moved, the selection signals are blocked while the cursor goes
    // back to the edited row, so a failed post leaves it there.
    if (m_state != State::Browse && m_shownRow >= 0) {
        // Leaving an edited row saves it, as the navigator does; a refused save stays.
        const int target = row;
        QSignalBlocker block(m_grid->selectionModel());
        m_grid->setCurrentIndex(m_model->index(m_shownRow, 0));
        if (!post())
            return;
        // After post has reloaded the list, the cursor moves on to the row number clicked before,
        // clamped if the list got shorter.
        setCurrentRow(target);
        return;
    }
    m_shownRow = row;
    showRecord(m_model->record(row));
    // The status shows the row 1-based, e.g. row 0 as 1 and no row as 0.
    m_status->setText(cat().text(msgkey::LagerStatusLagerort) + QString::number(row + 1));
    // Returning stock to main locations is offered only for an existing, unblocked row, matching
    // the check in zumHauptlagerort.
    m_hauptlagerort->setEnabled(row >= 0 && !m_model->isBlocked(row));
    if (m_pages->currentIndex() == 2)
        refreshArticles();
    if (m_pages->currentIndex() == 3)
        refreshMovements();
}

// The movements of the chosen kind at the current location; a failing statement leaves the
// grid empty.
void LagerFormular::refreshMovements() {
    const LocationRef ref = currentLocation();
    if (ref.ort.isEmpty()) {
        m_movements->clear();
        return;
    }
    // The combo index is cast to LocationMovements, so its items must keep the enum's order; -1
    // for no selection becomes 0.
    const auto kind = analysis::LocationMovements(std::max(0, m_movementKind->currentIndex()));
    const analysis::Journal journal = analysis::journalOf(kind);
    const analysis::Statement st =
        analysis::locationMovementStatement(kind, ref.lager, ref.ort, m_session.lager().dialect());
    m_movements->setCaptions(analysis::captionsOf(journal, m_session.settings()));
    m_movements->setStatement(m_session.lager(), st.sql, st.params);
    // Columns are hidden by the journal's rules for the column names the statement actually
    // returned.
    const QStringList columns = m_movements->columnNames();
    for (int i = 0; i < columns.size(); ++i)
        m_movementGrid->setColumnHidden(
            i, !analysis::columnShown(journal, columns.at(i), analysis::Scope::Alle));
    // The first row becomes current so CurrentRowDelegate has a row to mark.
    if (m_movements->rowCount() > 0)
        m_movementGrid->setCurrentIndex(m_movements->index(0, 0));
}

// Rebuilds the movements emptied by hideEvent if their tab is the one showing.
void LagerFormular::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_pages->currentIndex() == 3)
        refreshMovements();
}

void LagerFormular::hideEvent(QHideEvent* event) {
    m_movements->clear(); // no cursor stays open behind a closed window
    QMainWindow::hideEvent(event);
}

// m_loading covers every setter, so the spin box and combo box signals do not count as edits.
void LagerFormular::showRecord(const LocationRecord& r) {
    m_loading = true;
    const QLocale german(QLocale::German, QLocale::Germany);
    m_lager->setValue(r.lager);
    m_ort->setText(r.ort);
    m_beschreibung->setText(r.beschreibung);
    m_beschreibung2->setText(r.beschreibung2);
    m_typ->setEditText(r.typ);
    // A maximum of 0 shows as empty, and readForm turns empty back into 0, so the value survives a
    // round trip.
    m_bestandMax->setText(r.bestandMax == 0 ? QString() : plainNumber(r.bestandMax));
    m_gesperrt->setChecked(r.gesperrt);
    m_blocklager->setChecked(r.blocklager);
    for (int i = 0; i < 4; ++i)
        m_freifeld[i]->setText(r.freifeld[i]);
    m_datum->setText(r.datum.isValid() ? r.datum.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    m_loading = false;
    updateBlockedLabel(r.gesperrt);
    // Showing any record ends editing, which insert relies on before it switches to Insert.
    setState(State::Browse);
}

// Fills the record from the form; only the maximum stock is checked here, the other rules are left
// to createLocation and updateLocation.
bool LagerFormular::readForm(LocationRecord* r) {
    r->lager = m_lager->value();
    r->ort = m_ort->text();
    r->beschreibung = m_beschreibung->text();
    r->beschreibung2 = m_beschreibung2->text();
    r->typ = m_typ->currentText();
    const QString max = m_bestandMax->text().trimmed();
    r->bestandMax = 0;
    if (!max.isEmpty()) {
        bool ok = false;
        // Parsed with German separators, e.g. "1.234,5" gives 1234.5; text that does not parse
        // shows an error, focuses the field and returns false, so post keeps the edit open.
        r->bestandMax = QLocale(QLocale::German, QLocale::Germany).toDouble(max, &ok);
        if (!ok) {
            showError(this, cat().text(msgkey::CliKeineZahl).arg(max));
            m_bestandMax->setFocus();
            return false;
        }
    }
    r->gesperrt = m_gesperrt->isChecked();
    r->blocklager = m_blocklager->isChecked();
    for (int i = 0; i < 4; ++i)
        r->freifeld[i] = m_freifeld[i]->text();
    return true;
}

// Save and cancel work only while editing, insert only while browsing, delete only while browsing
// with at least one row.
void LagerFormular::setState(State s) {
    m_state = s;
    const bool editing = s != State::Browse;
    m_nav.post->setEnabled(editing);
    m_nav.cancel->setEnabled(editing);
    m_nav.insert->setEnabled(!editing);
    m_nav.remove->setEnabled(!editing && m_model->rowCount() > 0);
    // Warehouse and name can be given only to a new row; their hints show only then... hidden.
    const bool inserting = s == State::Insert;
    // Warehouse and name form the record's ref, so they are editable only for a new row.
    m_lager->setReadOnly(!inserting);
    m_ort->setReadOnly(!inserting);
    m_lager->setToolTip(
        inserting ? QString()
                  : QStringLiteral("Die Lagernummer kann nach dem Speichern nicht mehr geändert werden"));
    m_ort->setToolTip(
        inserting ? QString()
                  : QStringLiteral("Die Lagerortbezeichnung kann nach dem Speichern nicht mehr geändert "
                                   "werden"));
}

// Ignored while loading or already editing, so only the first change switches to Edit.
void LagerFormular::fieldEdited() {
    if (m_loading || m_state != State::Browse)
        return;
    // With no row to update, an edit on an empty list starts a new record instead.
    if (m_model->rowCount() == 0) {
        insert();
        return;
    }
    setState(State::Edit);
}

// Red when blocked, otherwise the window's own text colour.
void LagerFormular::updateBlockedLabel(bool blocked) {
    QPalette p = m_gesperrt->palette();
    p.setColor(QPalette::WindowText, blocked ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    m_gesperrt->setPalette(p);
}

// A pending edit is saved first; a refused save keeps it and no new record starts.
void LagerFormular::insert() {
    if (m_state != State::Browse && !post())
        return;
    m_pages->setCurrentIndex(0);
    LocationRecord blank; // warehouse 0, not blocked, no Blocklager
    showRecord(blank);
    // Set after showRecord, which resets the state to Browse.
    setState(State::Insert);
    m_lager->setFocus();
}

// Returns true at once when nothing is pending, so callers may test "state != Browse && !post()";
// every failure returns false and leaves Edit or Insert, so the user can correct the form.
bool LagerFormular::post() {
    if (m_state == State::Browse)
        return true;
    LocationRecord r;
    if (!readForm(&r))
        return false;
    try {
        if (m_state == State::Insert)
            createLocation(m_session.lager(), r);
        else
            updateLocation(m_session.lager(), r);
    } catch (const Refused& e) {
        // For a refused new record, focus goes to the name, the field that is editable only while
        // inserting.
        showRefused(this, e);
        if (m_state == State::Insert)
            m_ort->setFocus();
        return false;
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        return false;
    }
    // Browse is set before reloading, or currentRowChanged, reached through load, would see an
    // edit in progress and call post again. The reload positions on the saved record; with a
    // filter that excludes it, it falls back to row 0.
    setState(State::Browse);
    load(m_statement, r.ref());
    Q_EMIT locationsChanged();
    return true;
}

void LagerFormular::cancel() {
    setState(State::Browse);
    // Browse first keeps currentRowChanged from posting; -2 forces the stored record to be shown
    // again, discarding the form's values.
    m_shownRow = -2;
    setCurrentRow(std::max(0, currentRow()));
}

// Works only while browsing on an existing row and after a yes to the confirmation.
void LagerFormular::remove() {
    const int row = currentRow();
    if (m_state != State::Browse || row < 0)
        return;
    if (!askYesNo(this, cat().text(msg::LagerortLoeschen)))
        return;
    try {
        deleteLocation(m_session.lager(), m_model->ref(row));
    } catch (const Refused& e) {
        showRefused(this, e);
        return;
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        return;
    }
    // The ref is taken before the reload so it still matches the old list: the next row, or the
    // previous one when the last was deleted, e.g. with 3 rows deleting row 2 positions on row 1.
    load(m_statement, m_model->ref(row + 1 < m_model->rowCount() ? row + 1 : row - 1));
    Q_EMIT locationsChanged();
}

// ---------------------------------------------------------------------------------------------

SearchMode LagerFormular::searchMode() const {
    // The mode is the combo index cast to SearchMode, so the mode items must keep the enum's
    // order.
    return SearchMode(m_mode->currentIndex());
}

void LagerFormular::modeChanged() {
    const SearchMode mode = searchMode();
    m_searchField->blockSignals(true);
    m_searchField->clear();
    // Only plain search gets the all-fields entry, which shifts field indices by one in
    // stepSearch.
    if (mode == SearchMode::Suchen)
        m_searchField->addItem(QStringLiteral("< Alle Datenfelder >"));
    for (const MasterColumn& c : masterColumns())
        m_searchField->addItem(c.name);
    m_searchField->setCurrentIndex(0);
    m_searchField->blockSignals(false);
    // Free and blocked locations need no text or field, so both inputs are disabled in those
    // modes.
    const bool fixed = mode == SearchMode::FreieLagerorte || mode == SearchMode::GesperrteLagerorte;
    m_searchText->setEnabled(!fixed);
    m_searchField->setEnabled(!fixed);
    searchTextChanged();
}

void LagerFormular::searchTextChanged() {
    const SearchMode mode = searchMode();
    const bool fixed = mode == SearchMode::FreieLagerorte || mode == SearchMode::GesperrteLagerorte;
    m_searchButton->setEnabled(fixed || !m_searchText->text().isEmpty());
    m_searchButton->setText(QStringLiteral("Suchen"));
    // Any change of text, field or mode starts the next search from the beginning and resets the
    // button caption that stepGridSearch may change.
    m_restart = true;
}

// Saves a pending edit before searching or filtering; a refused save stops here.
void LagerFormular::searchClicked() {
    if (m_state != State::Browse && !post())
        return;
    if (searchMode() == SearchMode::Suchen)
        stepSearch();
    else
        applyFilter();
}

// Searching works on the full list, so an active filter is dropped first.
void LagerFormular::stepSearch() {
    if (m_filterActive)
        filterOff();
    articles::GridSearch search;
    search.term = m_searchText->text();
    search.restart = m_restart;
    search.field = m_searchField->currentIndex() - 1; // first entry: all fields
    for (int c = 0; c < m_model->columnCount(); ++c)
        search.fields << c;
    // A false result from stepGridSearch makes the next click start over.
    m_restart = !stepGridSearch(m_grid, m_searchButton, search);
}

void LagerFormular::applyFilter() {
    const MasterFilter filter{searchMode(), m_searchField->currentText(), m_searchText->text()};
    // The location is remembered only when no filter is active, so chained filters return to the
    // location from before the first one.
    if (!m_filterActive)
        m_beforeFilter = currentLocation();
    Statement s;
    try {
        s = filterStatement(m_session.lager().dialect(), filter);
        load(s, {});
    } catch (const Refused& e) {
        showRefused(this, e);
        filterOff();
        return;
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        filterOff();
        return;
    }
    // An empty result is reported and the full list restored instead of showing an empty grid.
    if (m_model->rowCount() == 0) {
        inform(this, emptyFilterMessage(filter));
        filterOff();
        return;
    }
    setFilterIndication(true, filterNotice(filter.mode));
}

// With a filter active it returns to the location remembered before filtering, otherwise it stays
// on the current one.
void LagerFormular::filterOff() {
    const LocationRef back = m_filterActive ? m_beforeFilter : currentLocation();
    setFilterIndication(false);
    try {
        load(masterStatement(), back);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    // Clearing the text goes through searchTextChanged, which resets the search and, in text
    // modes, disables the button.
    m_searchText->clear();
}

// Sets the filter flag together with its visible signs: the panel text, a red button and the
// notice.
void LagerFormular::setFilterIndication(bool on, const QString& notice) {
    m_filterActive = on;
    m_filterPanel->setText(on ? cat().text(msgkey::LagerFilterAktiv) : QString());
    m_filterOff->setStyleSheet(on ? QStringLiteral("background-color: red;") : QString());
    m_notice->setText(notice);
}

// ---------------------------------------------------------------------------------------------

void LagerFormular::refreshArticles() {
    // Without a current row the articles and sums are emptied.
    const int row = currentRow();
    if (row < 0) {
        m_articles->setRows({});
        m_sums->clear();
        return;
    }
    try {
        m_articles->setRows(articlesAt(m_session.lager(), m_model->ref(row)));
        m_sums->setText(sumsOf(m_articles->rows()).line());
    } catch (const db::DbError&) {
        // Runs on every row change, so a DbError is reported in the sums label instead of a
        // dialog.
        m_articles->setRows({});
        m_sums->setText(cat().text(msgkey::LagerSummenFehler));
    }
}

void LagerFormular::summe() {
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        const std::optional<double> sum = stockSumAt(m_session.lager(), m_model->ref(row));
        // No value means no articles at the location; otherwise the stock sum is shown.
        if (!sum)
            inform(this, cat().text(msgkey::LagerortOhneArtikel));
        else
            inform(this, cat().text(msgkey::LagerortSummeBestaende) + plainNumber(*sum));
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
}

void LagerFormular::artikelZeigen() {
    const QModelIndex i = m_articleGrid->currentIndex();
    if (!i.isValid())
        return;
    // Uses the grid row directly as an index into rows(), so both must keep the same order.
    Q_EMIT showArticle(m_articles->rows().at(i.row()).artikelnummer);
}

// Ignores a blocked or missing row, matching the button's enabling in currentRowChanged.
void LagerFormular::zumHauptlagerort() {
    const int row = currentRow();
    if (row < 0 || m_model->isBlocked(row))
        return;
    GuiAsker asker(this);
    try {
        const movements::MainLocationReturn r =
            movements::returnToMainLocations(m_session, asker, m_model->ref(row));
        if (r.status == movements::MainLocationReturn::Status::Failed)
            showError(this, movements::failureMessage(movements::Kind::Transfer), r.detail);
        else if (!r.message.isEmpty())
            inform(this, r.message);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    // Articles are reloaded and locationsChanged emitted after every attempt, including failed
    // ones.
    refreshArticles();
    Q_EMIT locationsChanged();
}

void LagerFormular::inWarenausgang() {
    const int row = currentRow();
    if (row < 0)
        return;
    GuiAsker asker(this);
    const movements::LocationCopy r = movements::copyLocationToIssueList(m_session, asker, m_model->ref(row));
    // Anything but Copied leaves the window as it is.
    if (r.status != movements::LocationCopy::Status::Copied)
        return;
    // close only hides this window, as WA_DeleteOnClose is off, and issueListFilled then follows.
    close();
    Q_EMIT issueListFilled();
}

void LagerFormular::openGenerator() {
    // At most one generator per window: an existing child is reused, so a second click only raises
    // it.
    auto* w = findChild<LagerDefinitionFormular*>();
    if (!w) {
        w = new LagerDefinitionFormular(m_session, this);
        // A created block reloads this list through refresh, which first saves a pending edit, and
        // is passed on through locationsChanged.
        connect(w, &LagerDefinitionFormular::locationsCreated, this, [this] {
            refresh();
            Q_EMIT locationsChanged();
        });
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace tolvex::ui
