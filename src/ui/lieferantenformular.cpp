/*
 * The supplier master dialog: a form page and a grid page over one supplier list model, with lower
 * tabs for the current supplier's articles and deliveries, a sort menu, step search and filter
 * modes, and printing. addSupplierEntries at the end hooks it into the main window through a
 * supplier-pool tab on the article page, a toolbar button and a "Stammdaten" menu entry. Moving to
 * a row runs currentRowChanged, which fills the form and reloads the articles, and the deliveries
 * too when their tab is showing. The Browse/Edit/Insert state is shared by all of these paths.
 * Leaving a row or closing the dialog first posts any pending edit. m_loading mutes row-change
 * handling while the list is being reloaded.
 */
#include "lieferantenformular.h"

#include "app/rights.h"
#include "articles/articlelist.h"
#include "articles/gridsearch.h"
#include "artikellagerortewidget.h"
#include "artikelseite.h"
#include "dialogs.h"
#include "hauptformular.h"
#include "lieferantenpoolseite.h"
#include "purchasing/supplierpool.h"
#include "reports/reportmenus.h"
#include "reports/reportui.h"
#include "settings/messages.h"
#include "ungespeichert.h"

#include "spaltenbreiten.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvex::ui {

using namespace purchasing;

namespace {

// Column keys for the supplier number and first name. Both become fixed once a supplier is saved.
// Together they identify a supplier when loading its articles, deliveries and pool entries.
const QString kNummer = QStringLiteral("LIEFERANTENNUMMER");
const QString kName1 = QStringLiteral("NAME1");

// Picks the message box that matches the refusal's severity, so the same exception can inform,
// warn or show an error.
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

// All three grids share these settings: whole-row single selection and no in-place editing, so
// changes only go through the form page.
QTableView* makeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    return grid;
}

// Maps each supplier column name to its caption for the list model. QHash::insert replaces
// existing keys, so a repeated name keeps its last caption.
QHash<QString, QString> supplierCaptions() {
    QHash<QString, QString> captions;
    for (const SupplierColumn& c : supplierColumns())
        captions.insert(c.name, c.caption);
    return captions;
}

} // namespace

// The order matters here. The models must exist before buildUi, because the grid pages attach
// them. load runs before setState, because setState reads the row count to enable "delete". The
// unsaved-edit guard is created last.
LieferantenFormular::LieferantenFormular(app::Session& session, CurrentArticle& current, bool readOnly,
                                         QWidget* parent)
    : QDialog(parent), m_session(session), m_current(current), m_readOnly(readOnly) {
    setObjectName(QStringLiteral("LieferantenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Lieferanten"));
    m_list = new ResultModel(this);
    m_list->setCaptions(supplierCaptions());
    m_articles = new ResultModel(this);
    m_articles->setMoneyColumns({QStringLiteral("EK_EURO")});
    m_deliveries = new ResultModel(this);
    m_deliveries->setMoneyColumns(
        {QStringLiteral("PREIS"), QStringLiteral("EK_EURO"), QStringLiteral("VK_EURO")});
    QHash<QString, QString> deliveryCaptions = {
        {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer")},
        {QStringLiteral("LIEFERDATUM"), QStringLiteral("Datum")},
        {QStringLiteral("UHRZEIT"), QStringLiteral("Uhrzeit")},
        {QStringLiteral("LIEFERMENGE"), QStringLiteral("Menge")},
        {QStringLiteral("LAGER"), QStringLiteral("Lager")},
        {QStringLiteral("LAGERORT"), QStringLiteral("Lagerort")},
        {QStringLiteral("SACHBEARBEITER"), QStringLiteral("Sachbearbeiter")},
        {QStringLiteral("BEMERKUNG"), QStringLiteral("Bemerkung")},
        {QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("Auftragsnr./Warbew.Nr.")},
        {QStringLiteral("PREIS"), QStringLiteral("Preis")},
        {QStringLiteral("EK_EURO"), QStringLiteral("EK/Preis")},
        {QStringLiteral("VK_EURO"), QStringLiteral("VK/Preis")}};
    // Adds captions for BEMERKUNG2 to BEMERKUNG10, nine entries, e.g. i = 4 gives "BEMERKUNG4"
    // shown as "Bemerkung4".
    for (int i = 2; i <= 10; ++i)
        deliveryCaptions.insert(QStringLiteral("BEMERKUNG%1").arg(i), QStringLiteral("Bemerkung%1").arg(i));
    m_deliveries->setCaptions(deliveryCaptions);
    buildUi();
    load(supplierListStatement(), {});
    updateSortMarks();
    setState(State::Browse);
    resize(1000, 700);
    // The guard gets three callbacks. The dirty test is "not in Browse", saving goes through post,
    // and discarding goes through cancel.
    m_unsaved = new UnsavedEditGuard(
        this, {[this] { return m_state != State::Browse; }, [this] { return post(); }, [this] { cancel(); }});
}

// Escape and the close button end up here. With an edit pending, the guard decides whether the
// dialog may close; otherwise it stays open.
void LieferantenFormular::reject() {
    if (m_unsaved->mayClose())
        QDialog::reject();
}

LieferantenFormular::~LieferantenFormular() = default;

void LieferantenFormular::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("DBNavigatorLieferanten"));
    NavigatorSetup setup;
    setup.tips = {QStringLiteral("Lieferant neu einfügen"), QStringLiteral("Lieferant löschen"),
                  QStringLiteral("Lieferant/Änderungen speichern"),
                  QStringLiteral("Lieferant/Änderungen nicht speichern"),
                  QStringLiteral("Lieferanten-Daten vom Server aktualisieren")};
    // The navigator owns no data. Every button calls back into this window, so positioning, saving
    // and reloading follow the same rules as the rest of the form.
    setup.currentRow = [this] { return currentRow(); };
    setup.rowCount = [this] { return m_list->rowCount(); };
    setup.move = [this](int row) { move(row); };
    setup.insert = [this] { insert(); };
    setup.remove = [this] { remove(); };
    setup.post = [this] { post(); };
    setup.cancel = [this] { cancel(); };
    setup.refresh = [this] { refresh(); };
    m_nav = addNavigator(nav, setup);
    nav->addSeparator();
    QAction* suchen = nav->addAction(QStringLiteral("Suchen"));
    suchen->setObjectName(QStringLiteral("SpeedBtnLieferantSuchen"));
    suchen->setToolTip(QStringLiteral("Lieferanten suchen"));
    // "Suchen" on the toolbar only switches to the grid page (index 1) and puts the cursor in the
    // search term.
    connect(suchen, &QAction::triggered, this, [this] {
        m_pages->setCurrentIndex(1);
        m_searchText->setFocus();
    });
    auto* sortButton = new QToolButton(nav);
    sortButton->setObjectName(QStringLiteral("SpeedBtnLieferantSortieren"));
    sortButton->setText(QStringLiteral("Sort."));
    sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu = new QMenu(sortButton);
    // One checkable action per sortable column. The column name is stored as the action's data,
    // which updateSortMarks compares against m_sortColumn.
    for (const QString& column : supplierSortColumns()) {
        QAction* a = m_sortMenu->addAction(supplierColumn(column)->caption);
        a->setCheckable(true);
        a->setData(column);
        connect(a, &QAction::triggered, this, [this, column] { sortBy(column); });
    }
    sortButton->setMenu(m_sortMenu);
    nav->addWidget(sortButton);
    layout->addWidget(nav);

    auto* buttons = new QHBoxLayout;
    m_zuordnen = new QPushButton(QStringLiteral("Artikel &zuordnen"), this);
    m_zuordnen->setObjectName(QStringLiteral("BtnArtikelZuordnen"));
    m_zuordnen->setToolTip(
        QStringLiteral("Ordnet diesen Lieferanten dem Lieferanten-Pool des aktuellen Artikels zu"));
    connect(m_zuordnen, &QPushButton::clicked, this, &LieferantenFormular::artikelZuordnen);
    auto* zeigen = new QPushButton(QStringLiteral("Artikel zeigen"), this);
    zeigen->setObjectName(QStringLiteral("BtnArtikelZeigen"));
    connect(zeigen, &QPushButton::clicked, this, &LieferantenFormular::artikelZeigen);
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("CmbBoxLieferantenReport"));
    m_report->addItems(supplierReportChoices());
    auto* drucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    drucken->setObjectName(QStringLiteral("BtnLieferantenDrucken"));
    connect(drucken, &QPushButton::clicked, this, &LieferantenFormular::drucken);
    m_filterLabel = new QLabel(this);
    m_filterLabel->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    m_filterLabel->setObjectName(QStringLiteral("LabelLieferantenFilter"));
    m_filterLabel->installEventFilter(this);
    m_filterOff = new QPushButton(QStringLiteral("&Filter aus"), this);
    m_filterOff->setObjectName(QStringLiteral("BtnLieferantenFilterAus"));
    connect(m_filterOff, &QPushButton::clicked, this, &LieferantenFormular::filterOff);
    buttons->addWidget(m_zuordnen);
    buttons->addWidget(zeigen);
    buttons->addStretch(1);
    buttons->addWidget(m_filterLabel);
    buttons->addWidget(m_filterOff);
    buttons->addWidget(m_report);
    buttons->addWidget(drucken);
    layout->addLayout(buttons);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlLieferanten"));
    m_pages->addTab(buildFormPage(), QStringLiteral("Lieferanten"));
    m_pages->addTab(buildGridPage(), QStringLiteral("Tabellarisch"));
    // The grid page is read-only, so the edit actions are hidden there. Leaving it clears the
    // search term. Through textChanged, that also disables the search button and sets the next
    // search to restart.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        const bool grid = index == 1;
        for (QAction* a : {m_nav.insert, m_nav.remove, m_nav.post, m_nav.cancel})
            a->setVisible(!grid);
        if (!grid)
            m_searchText->clear();
    });
    layout->addWidget(m_pages, 3);
    layout->addWidget(buildLowerPages(), 2);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLieferant"));
    layout->addWidget(m_status);
}

QWidget* LieferantenFormular::buildFormPage() {
    auto* page = new QWidget(m_pages);
    auto* grid = new QGridLayout(page);
    int i = 0;
    for (const SupplierColumn& c : supplierColumns()) {
        if (!c.shown)
            continue;
        auto* label = new QLabel(c.caption, page);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("DBEdit") + c.name);
        label->setBuddy(edit);
        m_fields.insert(c.name, edit);
        m_captions.insert(c.name, label);
        // The labels and edits fill columns of 12 rows each. For example, the 14th shown column (i
        // = 13) gets row 1, with its label in grid column 2 and its edit in column 3.
        const int row = i % 12, col = (i / 12) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
        ++i;
        // The number field is watched for focus-out so that an empty number can be filled with a
        // proposal even if nothing was typed.
        if (c.name == kNummer)
            edit->installEventFilter(this); // leaving the field, also unchanged
        // textEdited fires only on user input, not on setText in showRecord. So only a real
        // keystroke in Browse starts Edit, and in read-only mode the state never leaves Browse.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (m_state == State::Browse && !m_readOnly)
                setState(State::Edit);
        });
    }
    return page;
}

QWidget* LieferantenFormular::buildGridPage() {
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* search = new QHBoxLayout;
    m_searchField = new QComboBox(page);
    m_searchField->setObjectName(QStringLiteral("CmbBoxLieferantSuchfeld"));
    m_searchText = new QLineEdit(page);
    m_searchText->setObjectName(QStringLiteral("EditLieferantSuchbegriff"));
    m_searchMode = new QComboBox(page);
    m_searchMode->setObjectName(QStringLiteral("CmbBoxLieferantSuchmodus"));
    m_searchMode->addItems(
        {QStringLiteral("Suchen"), QStringLiteral("Filter/Exakt"), QStringLiteral("Filter/Teilstring")});
    m_searchButton = new QPushButton(QStringLiteral("Suchen"), page);
    m_searchButton->setObjectName(QStringLiteral("BtnLieferantSuchen"));
    m_searchButton->setEnabled(false);
    search->addWidget(new QLabel(QStringLiteral("Suchfeld"), page));
    search->addWidget(m_searchField);
    search->addWidget(new QLabel(QStringLiteral("Suchbegriff"), page));
    search->addWidget(m_searchText, 1);
    search->addWidget(new QLabel(QStringLiteral("Suchmodus"), page));
    search->addWidget(m_searchMode);
    search->addWidget(m_searchButton);
    layout->addLayout(search);
    connect(m_searchText, &QLineEdit::textChanged, this, &LieferantenFormular::searchInputChanged);
    connect(m_searchField, &QComboBox::currentIndexChanged, this, &LieferantenFormular::searchInputChanged);
    // Rebuilds the field choices whenever the mode changes, keeping the previous column if it is
    // still offered. Signals are blocked during clear/add, and searchInputChanged is then called
    // once.
    connect(m_searchMode, &QComboBox::currentIndexChanged, this, [this] {
        // "< Alle Datenfelder >" only for "Suchen"
        const QString keep = m_searchField->currentData().toString();
        m_searchField->blockSignals(true);
        m_searchField->clear();
        if (searchMode() == SearchMode::Suchen)
            m_searchField->addItem(QStringLiteral("< Alle Datenfelder >"), QString());
        for (const SupplierColumn& c : supplierColumns())
            if (c.shown)
                m_searchField->addItem(c.caption, c.name);
        const int i = m_searchField->findData(keep);
        // If the kept column is gone, index 0 is used. This happens when switching from "Suchen"
        // with "all fields" to a filter mode.
        m_searchField->setCurrentIndex(i >= 0 ? i : 0);
        m_searchField->blockSignals(false);
        searchInputChanged();
    });
    // Runs the handler once by hand to fill the field combo. Setting up the mode combo's items
    // emitted its index change before this connection existed.
    emit m_searchMode->currentIndexChanged(0);
    connect(m_searchButton, &QPushButton::clicked, this, &LieferantenFormular::searchClicked);
    connect(m_searchText, &QLineEdit::returnPressed, this, &LieferantenFormular::searchClicked);

    m_grid = makeGrid(page, "DBGridLieferanten");
    m_grid->setModel(m_list);
    keepColumnsReadable(m_grid);
    // Keyboard or mouse movement in the grid reaches the form through currentRowChanged.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LieferantenFormular::currentRowChanged);
    // Double-clicking a supplier opens it on the form page.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_pages->setCurrentIndex(0); });
    layout->addWidget(m_grid);
    return page;
}

QWidget* LieferantenFormular::buildLowerPages() {
    m_lower = new QTabWidget(this);
    m_lower->setObjectName(QStringLiteral("PageControlLieferantenUnten"));
    auto* artikel = new QWidget(m_lower);
    auto* al = new QVBoxLayout(artikel);
    al->addWidget(new QLabel(QStringLiteral("Artikel dieses Lieferanten"), artikel));
    m_articleGrid = makeGrid(artikel, "DBGridLieferantArtikel");
    m_articleGrid->setModel(m_articles);
    keepColumnsReadable(m_articleGrid);
    al->addWidget(m_articleGrid);
    m_lower->addTab(artikel, QStringLiteral("Artikel"));

    auto* lieferungen = new QWidget(m_lower);
    auto* ll = new QVBoxLayout(lieferungen);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Lieferungen dieses Lieferanten"), lieferungen));
    m_onlyMarked = new QCheckBox(QStringLiteral("Nur markierten Artikel zeigen"), lieferungen);
    m_onlyMarked->setObjectName(QStringLiteral("CheckBoxNurMarkierterArtikel"));
    m_deliverySort = new QComboBox(lieferungen);
    m_deliverySort->setObjectName(QStringLiteral("CmbBoxLieferungenSortieren"));
    m_deliverySort->addItems(deliverySortChoices());
    // the sort choice is shown while "Sort." is down
    auto* sortLabel = new QLabel(QStringLiteral("Sortieren nach .."), lieferungen);
    auto* sortToggle = new QPushButton(QStringLiteral("Sort."), lieferungen);
    sortToggle->setObjectName(QStringLiteral("BtnLieferungenSort"));
    sortToggle->setCheckable(true);
    sortLabel->setVisible(false);
    m_deliverySort->setVisible(false);
    // "Sort." works as a toggle that shows or hides the delivery sort choice together with its
    // label.
    connect(sortToggle, &QPushButton::toggled, sortLabel, &QWidget::setVisible);
    connect(sortToggle, &QPushButton::toggled, m_deliverySort, &QWidget::setVisible);
    top->addStretch(1);
    top->addWidget(m_onlyMarked);
    top->addWidget(sortToggle);
    top->addWidget(sortLabel);
    top->addWidget(m_deliverySort);
    ll->addLayout(top);
    m_deliveryGrid = makeGrid(lieferungen, "DBGridLieferungen");
    m_deliveryGrid->setModel(m_deliveries);
    keepColumnsReadable(m_deliveryGrid);
    ll->addWidget(m_deliveryGrid);
    m_lower->addTab(lieferungen, QStringLiteral("Lieferungen"));
    // The deliveries reload when the article restriction or the sort order changes, and when their
    // tab becomes current. Row changes reload them only while that tab is showing.
    connect(m_onlyMarked, &QCheckBox::toggled, this, &LieferantenFormular::refreshDeliveries);
    connect(m_deliverySort, &QComboBox::currentIndexChanged, this, &LieferantenFormular::refreshDeliveries);
    connect(m_lower, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            refreshDeliveries();
    });
    return m_lower;
}

// Spontaneous show events, sent by the window system such as on restoring, leave everything as it
// is. A real open resets the pool flag, re-reads the list keeping the current supplier and focuses
// the field for the current page.
void LieferantenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_poolChanged = false;
    refresh();
    if (m_pages->currentIndex() == 0)
        field(kNummer)->setFocus();
    else
        m_searchText->setFocus();
}

// Focus-out on the number field runs numberLeft even when the text is unchanged. A click on the
// red filter notice switches the filter off, but only while a filter is active.
bool LieferantenFormular::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == field(kNummer))
        numberLeft();
    // a click on "Filter aktiv" switches the filter off
    if (event->type() == QEvent::MouseButtonRelease && watched == m_filterLabel && m_filterActive)
        filterOff();
    return QDialog::eventFilter(watched, event);
}

// Returns -1 when the grid has no current index, e.g. on an empty list. The callers test for that
// before reading values.
int LieferantenFormular::currentRow() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// While m_loading is set, the model reset cannot trigger currentRowChanged. On a database error
// the error is shown and no row is moved to. Afterwards the supplier with keepNumber is looked up;
// an empty key or a miss means row 0.
void LieferantenFormular::load(const Statement& statement, const QString& keepNumber) {
    m_loading = true;
    try {
        m_list->load(m_session.lager(), statement);
    } catch (const db::DbError& e) {
        m_loading = false;
        showDbError(this, settings::message(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(),
                    e);
        return;
    }
    m_loading = false;
    const int row = keepNumber.isEmpty() ? 0 : m_list->find(kNummer, keepNumber);
    move(row >= 0 ? row : 0);
    // On an empty list move returns early. So the row change is run here directly, to clear the
    // form and the article list.
    if (m_list->rowCount() == 0)
        currentRowChanged();
}

// Any pending edit is posted first, and if posting fails the selection stays put. Rows are
// clamped, e.g. with 5 rows, 7 becomes 4 and -1 becomes 0. The grid's current column is kept.
void LieferantenFormular::move(int row) {
    if (m_state != State::Browse && !post())
        return;
    if (m_list->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m_list->rowCount() - 1);
    m_grid->selectRow(row);
    m_grid->setCurrentIndex(m_list->index(row, std::max(0, m_grid->currentIndex().column())));
    currentRowChanged();
}

// Any Edit or Insert state drops back to Browse without saving, and the form is refilled from the
// list. The status shows the row counted from 1: row 0 reads "Lieferant 1", no row reads
// "Lieferant 0".
void LieferantenFormular::currentRowChanged() {
    if (m_loading)
        return;
    if (m_state != State::Browse)
        setState(State::Browse);
    showRecord();
    m_status->setText(QStringLiteral("Lieferant ") + QString::number(currentRow() + 1));
    refreshArticles();
    if (m_lower->currentIndex() == 1)
        refreshDeliveries();
}

// The number field takes the supplier's nummer member. Every other shown field takes the text
// stored under its column name.
void LieferantenFormular::showRecord() {
    const Supplier s = supplierAt(*m_list, currentRow());
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(it.key() == kNummer ? s.nummer : s.text(it.key()));
}

// Number and first name are editable only while inserting, even when the window is not read-only.
// The other fields follow m_readOnly. Insert mode is never reached in read-only mode, because
// insert returns first. "Delete" also needs at least one row.
void LieferantenFormular::setState(State s) {
    m_state = s;
    const bool editing = s != State::Browse;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        bool ro = m_readOnly;
        if (it.key() == kNummer || it.key() == kName1)
            ro = s != State::Insert; // fixed once saved
        it.value()->setReadOnly(ro);
    }
    field(kNummer)->setToolTip(s == State::Insert ? QString()
                                                  : settings::message(msgkey::LieferantNummerFest));
    m_nav.insert->setEnabled(!m_readOnly && !editing);
    m_nav.remove->setEnabled(!m_readOnly && !editing && m_list->rowCount() > 0);
    m_nav.post->setEnabled(editing);
    m_nav.cancel->setEnabled(editing);
    m_zuordnen->setEnabled(!m_readOnly);
}

// Clears every shown field and starts Insert on the form page. Focus goes to the number, so
// leaving it empty gets a proposed number.
void LieferantenFormular::insert() {
    if (m_readOnly)
        return;
    m_pages->setCurrentIndex(0);
    for (QLineEdit* e : std::as_const(m_fields))
        e->clear();
    setState(State::Insert);
    field(kNummer)->setFocus();
}

// A proposal is fetched only while inserting and only when the number is blank after trimming. A
// typed number is kept.
void LieferantenFormular::numberLeft() {
    if (m_state == State::Insert && field(kNummer)->text().trimmed().isEmpty())
        field(kNummer)->setText(proposeSupplierNumber(m_session.lager()));
}

// Builds the supplier from the shown fields. When editing, columns the form does not show are
// copied from the current row, so the update does not blank them. A refusal or database error
// keeps the edit state and returns false, so move and the close guard stop too.
bool LieferantenFormular::post() {
    if (m_state == State::Browse)
        return true;
    Supplier s;
    s.nummer = field(kNummer)->text();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (it.key() != kNummer)
            s.set(it.key(), it.value()->text());
    // the columns the window does not show keep their values
    if (m_state == State::Edit) {
        const Supplier old = supplierAt(*m_list, currentRow());
        for (const SupplierColumn& c : supplierColumns())
            if (!c.shown)
                s.set(c.name, old.text(c.name));
    }
    try {
        if (m_state == State::Insert)
            insertSupplier(m_session.lager(), s);
        else
            updateSupplier(m_session.lager(), s);
    } catch (const Refused& r) {
        showRefused(this, r);
        // The refusal may name a column. If that column has a field on the form, the cursor is put
        // there for correction.
        if (QLineEdit* f = field(r.field()))
            f->setFocus();
        return false;
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(),
                    e);
        return false;
    }
    // After saving, the list is re-read with the same statement, so filter and order stay, and it
    // is positioned on the saved number.
    setState(State::Browse);
    load(m_list->statement(), s.nummer.trimmed());
    return true;
}

// Drops typed changes by refilling the form from the current row. A cancelled insert therefore
// shows the supplier that was current before.
void LieferantenFormular::cancel() {
    setState(State::Browse);
    showRecord();
}

// deleteSupplier asks its own questions through the asker, and a false result means nothing was
// deleted. After a database error the list is still re-read. Moving back to the old row index
// shows the next supplier, or the last one when the deleted supplier was last.
void LieferantenFormular::remove() {
    if (m_readOnly || currentRow() < 0)
        return;
    const int number = m_list->value(currentRow(), kNummer).toInt();
    GuiAsker asker(this);
    try {
        if (!deleteSupplier(m_session.lager(), asker, number))
            return;
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(),
                    e);
    }
    const int row = currentRow();
    load(m_list->statement(), {});
    move(row);
}

// Drops any pending edit without saving, then re-reads with the current statement, keeping the
// current supplier's number.
void LieferantenFormular::refresh() {
    if (m_state != State::Browse)
        setState(State::Browse);
    load(m_list->statement(),
         currentRow() >= 0 ? m_list->value(currentRow(), kNummer).toString() : QString());
}

// Articles are selected by supplier number together with first name, taken from the list row
// rather than from the form.
void LieferantenFormular::refreshArticles() {
    const int row = currentRow();
    if (row < 0) {
        m_articles->clear();
        return;
    }
    try {
        m_articles->load(m_session.lager(),
                         articlesOfSupplierStatement(m_list->value(row, kNummer).toInt(),
                                                     m_list->value(row, kName1).toString()));
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(),
                    e);
    }
}

// With "Nur markierten Artikel zeigen" checked, the current row of the article grid limits the
// deliveries. When no article is current, an empty article number is passed.
void LieferantenFormular::refreshDeliveries() {
    const int row = currentRow();
    if (row < 0) {
        m_deliveries->clear();
        return;
    }
    QString article;
    if (m_onlyMarked->isChecked()) {
        const QModelIndex i = m_articleGrid->currentIndex();
        article =
            i.isValid() ? m_articles->value(i.row(), QStringLiteral("ARTIKELNUMMER")).toString() : QString();
    }
    try {
        m_deliveries->load(m_session.lager(), deliveriesStatement(m_list->value(row, kNummer).toInt(),
                                                                  m_list->value(row, kName1).toString(),
                                                                  article, m_deliverySort->currentIndex()));
    } catch (const db::DbError&) {
        m_deliveries->clear(); // a failure leaves the list closed
        return;
    }
    // The columns are hidden again after each load, because a reload may reset the grid's column
    // set.
    for (const QString& hidden :
         {QStringLiteral("PALETTEN"), QStringLiteral("SARTNR"), QStringLiteral("VERPACKUNGSEINHEIT"),
          QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("LIEFERANTENNAME1")})
        m_deliveryGrid->setColumnHidden(m_deliveries->columnOf(hidden), true);
}

// Adds the current supplier to the pool of the article held in m_current. Only a Done outcome sets
// m_poolChanged, which the opener reads after exec to reload the pool page.
void LieferantenFormular::artikelZuordnen() {
    if (m_readOnly || currentRow() < 0)
        return;
    GuiAsker asker(this);
    const PoolOutcome o = assignToPool(m_session.lager(), asker, m_current.number(),
                                       m_list->value(currentRow(), kNummer).toInt(),
                                       m_list->value(currentRow(), kName1).toString());
    if (o == PoolOutcome::Done)
        m_poolChanged = true;
}

void LieferantenFormular::artikelZeigen() {
    const QModelIndex i = m_articleGrid->currentIndex();
    // Without a current article row, the first article is used. With no articles at all there is
    // only a message and the dialog stays open.
    const int row = i.isValid() ? i.row() : (m_articles->rowCount() > 0 ? 0 : -1);
    if (row < 0) {
        inform(this, settings::message(msgkey::LieferantKeineArtikel));
        return;
    }
    const QString nr = m_articles->value(row, QStringLiteral("ARTIKELNUMMER")).toString();
    // The article is selected in the main article list only if that list exists and contains it.
    // The dialog closes either way.
    if (articles::ArticleListModel* list = m_current.list()) {
        const int listRow = list->rowOf(nr);
        if (listRow >= 0)
            m_current.select(listRow);
    }
    accept();
}

// A refused sort changes nothing. Otherwise the unfiltered list is loaded in the new order,
// keeping the current supplier. This is also how filterOff clears a filter. m_sortColumn takes the
// name stored in the column table.
void LieferantenFormular::sortBy(const QString& column) {
    Statement s;
    try {
        s = sortedSupplierStatement(m_session.lager().dialect(), column);
    } catch (const Refused& r) {
        showRefused(this, r);
        return;
    }
    m_sortColumn = supplierColumn(column)->name;
    const QString keep = currentRow() >= 0 ? m_list->value(currentRow(), kNummer).toString() : QString();
    load(s, keep);
    setFilterIndication(false);
    updateSortMarks();
}

// The sort column is marked twice: checked in the sort menu, and bold and underlined on its form
// caption. All other captions are reset to plain.
void LieferantenFormular::updateSortMarks() {
    for (QAction* a : m_sortMenu->actions())
        a->setChecked(a->data().toString() == m_sortColumn);
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it) {
        QFont f = it.value()->font();
        const bool marked = it.key() == m_sortColumn;
        f.setBold(marked);
        f.setUnderline(marked);
        it.value()->setFont(f);
    }
}

// The red notice and the red "Filter aus" button reflect m_filterActive, and eventFilter reads
// that flag too.
void LieferantenFormular::setFilterIndication(bool on) {
    m_filterActive = on;
    m_filterLabel->setText(on ? settings::message(msgkey::ReportFilterAktiv) : QString());
    m_filterOff->setStyleSheet(on ? QStringLiteral("QPushButton { background: red; }") : QString());
}

// Relies on the mode combo's item order (Suchen, Filter/Exakt, Filter/Teilstring) matching the
// SearchMode values.
SearchMode LieferantenFormular::searchMode() const {
    return SearchMode(m_searchMode->currentIndex());
}

// Any change to term, field or mode resets the button text, which stepGridSearch may have changed.
// The next step search then starts from the top again.
void LieferantenFormular::searchInputChanged() {
    m_searchButton->setText(QStringLiteral("Suchen"));
    m_searchButton->setEnabled(!m_searchText->text().isEmpty());
    m_restart = true;
}

void LieferantenFormular::searchClicked() {
    if (m_searchText->text().isEmpty())
        return;
    if (searchMode() == SearchMode::Suchen)
        stepSearch();
    else
        applyFilter();
}

// An active filter is removed first, so the step search runs over the whole list. Field -1 stands
// for all shown columns. While stepGridSearch reports success, the next click continues from the
// hit; after a false result the next click starts over.
void LieferantenFormular::stepSearch() {
    if (m_filterActive)
        filterOff();
    articles::GridSearch search;
    search.term = m_searchText->text();
    search.restart = m_restart;
    const QString column = m_searchField->currentData().toString();
    search.field = column.isEmpty() ? -1 : m_list->columnOf(column);
    for (const SupplierColumn& c : supplierColumns())
        if (c.shown)
            search.fields << m_list->columnOf(c.name);
    m_restart = !stepGridSearch(m_grid, m_searchButton, search);
}

// The filter statement keeps the current sort column. A refusal reloads the sorted unfiltered list
// and returns to the term. An empty result gets a message and is also replaced by the unfiltered
// list, so only a non-empty result turns the filter notice on.
void LieferantenFormular::applyFilter() {
    const QString column = m_searchField->currentData().toString();
    const QString term = m_searchText->text();
    try {
        load(supplierFilterStatement(m_session.lager().dialect(), searchMode(), column, term, m_sortColumn),
             {});
    } catch (const Refused& r) {
        showRefused(this, r);
        filterOff();
        m_searchText->setFocus();
        return;
    }
    if (m_list->rowCount() == 0) {
        inform(this, emptyFilterMessage(column, term));
        filterOff();
        return;
    }
    setFilterIndication(true);
}

// Sorting again by the current column reloads the unfiltered list and clears the notice.
void LieferantenFormular::filterOff() {
    sortBy(m_sortColumn);
}

// The report gets the list as currently filtered and sorted, plus the current supplier. If no
// deliveries were ever loaded, their statement is empty, so one is built here without an article
// restriction and with the chosen delivery order.
void LieferantenFormular::drucken() {
    SupplierReportData data;
    data.list = m_list->statement();
    if (currentRow() >= 0) {
        data.number = m_list->value(currentRow(), kNummer).toInt();
        data.name1 = m_list->value(currentRow(), kName1).toString();
        data.deliveries = m_deliveries->statement();
        if (data.deliveries.sql.isEmpty())
            data.deliveries =
                deliveriesStatement(data.number, data.name1, {}, m_deliverySort->currentIndex());
    }
    ReportUi frontend(this);
    printSupplierReport(m_session, frontend, m_report->currentIndex(), data, reports::Target::Preview);
}

// ---------------------------------------------------------------------------------------------

void addSupplierEntries(HauptFormular& main) {
    // Everything added here uses the main window's session and current article, whose references
    // are captured in the lambdas below.
    app::Session& session = main.session();
    CurrentArticle& current = main.currentArticle();
    ArtikelSeite* seite = main.artikelSeite();

    // The pool tab goes right after the article's "Lagerorte" tab. If that tab is not found,
    // indexOf gives -1 and the pool lands at index 0.
    auto* pool = new LieferantenpoolSeite(session, current, main.artikelSubTabs());
    const int lagerorte = main.artikelSubTabs()->indexOf(main.artikelLagerorte());
    main.artikelSubTabs()->insertTab(lagerorte + 1, pool, QStringLiteral("Lieferantenpool"));
    // The pool is read-only if the article page is, or if the session lacks the master-data right.
    // The same rule is applied again whenever the article page changes its read-only state.
    pool->setReadOnly(seite->isReadOnly() || !app::WarehouseRights::from(session.rights()).masterData);
    QObject::connect(seite, &ArtikelSeite::readOnlyChanged, pool, [pool, &session](bool readOnly) {
        pool->setReadOnly(readOnly || !app::WarehouseRights::from(session.rights()).masterData);
    });
    QObject::connect(pool, &LieferantenpoolSeite::printRequested, &main, [&main] {
        // the report window with its third report ("Artikel-Lieferanten")
        openReportSteuerung(main, 2);
    });

    // The dialog runs modally on the stack and is read-only exactly when the article page is. The
    // pool page reloads only after a pool assignment succeeded in it.
    auto open = [&main, &session, &current, seite, pool] {
        LieferantenFormular w(session, current, seite->isReadOnly(), &main);
        w.exec();
        if (w.poolChanged())
            pool->reload();
    };
    QObject::connect(pool, &LieferantenpoolSeite::newRequested, &main, open);

    auto* button = new QAction(QStringLiteral("Lieferanten"), &main);
    button->setObjectName(QStringLiteral("SpeedBtnLieferanten"));
    button->setToolTip(QStringLiteral("Formular zur Verwaltung aller Lieferanten öffnen"));
    QObject::connect(button, &QAction::triggered, &main, open);
    if (auto* tools = main.findChild<QToolBar*>(QStringLiteral("ToolBarMain"))) {
        // after "Lagerorte"
        QAction* before = nullptr;
        const QList<QAction*> actions = tools->actions();
        // Looks for the action that follows "Lagerorte". If "Lagerorte" is missing or last, before
        // stays null and insertAction appends the button at the end.
        for (int i = 0; i + 1 < actions.size(); ++i)
            if (actions.at(i)->objectName() == QLatin1String("SpeedBtnLagerorte"))
                before = actions.at(i + 1);
        tools->insertAction(before, button);
    }

    // "Stammdaten" stands first in "&Datei"
    QMenu* datei = menuOf(main, QStringLiteral("&Datei"));
    QMenu* stammdaten = subMenuOf(datei, QStringLiteral("Stammdaten"));
    if (datei->actions().first() != stammdaten->menuAction())
        datei->insertMenu(datei->actions().first(), stammdaten);
    QAction* entry = stammdaten->addAction(QStringLiteral("Lieferanten"));
    entry->setObjectName(QStringLiteral("ActionStammdatenLieferanten"));
    QObject::connect(entry, &QAction::triggered, &main, open);
}

} // namespace tolvex::ui
