/*
 * The purchasing window: a modal dialog with a read-only grid of order proposals on top and an
 * editable list of order lines from the private database below. Proposals reach the order table by
 * copying one or all of them, or by importing a file; each committed cell edit in the order grid
 * is written back at once and the grid is then rebuilt from the stored rows. Both grids are loaded
 * whenever the window is shown. Booking posts the order lines, re-selects the main window's
 * remembered article, rereads both grids and offers printing. addPurchasingEntries puts the window
 * and the order-watch views into the main window, only for users with the purchasing right.
 */
#include "bestellwesenformular.h"

#include "app/numbers.h"
#include "app/rights.h"
#include "articles/articlelist.h"
#include "articles/gridsearch.h"
#include "db/log.h"
#include "dialogs.h"
#include "gridlayout.h"
#include "hauptformular.h"
#include "purchasing/orderprint.h"
#include "purchasing/orders.h"
#include "reports/reportui.h"
#include "settings/messages.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// Every message text in this file comes from this built-in catalogue.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The order grid's columns with their captions (BESTELLT, KENNUNG and ID stay hidden).
const std::pair<const char*, const char*> kOrderColumns[] = {
    {"ARTIKELNUMMER", "Artikelnummer"},
    {"ARTIKELBEZEICHNUNG1", "Artikelbezeichnung"},
    {"ARTIKELBEZEICHNUNG2", "Artikelbezeichnung2"},
    {"ARTIKELBEZEICHNUNG3", "Artikelbezeichnung3"},
    {"MENGE", "Bestellmenge"},
    {"MENGENEINHEIT", "Mengeneinheit"},
    {"VERPACKUNGSEINHEIT", "VE(Verpack.eh.)/Preis"},
    {"PREIS_EURO", "EK Preis/€"},
    {"PREIS", "EK Preis/2.Währ."},
    {"RABATT", "Rabatt/%"},
    {"TERMIN", "Liefertermin"},
    {"BESTELLNUMMER", "Bestellnummer"},
    {"LIEFERANTENARTIKELNUMMER", "Lieferant/Artikelnummer"},
    {"LIEFERANTENNUMMER", "Lieferant/Nummer"},
    {"LIEFERANTENNAME1", "Lieferant/Name1"},
    {"LIEFERANTENNAME2", "Lieferant/Name2"},
    {"LIEFERANTENNAME3", "Lieferant/Name3"},
    {"LIEFERANTENSTRASSE", "Lieferant/Strasse"},
    {"LIEFERANTENPLZ", "Lieferant/Plz"},
    {"LIEFERANTENORT", "Lieferant/Ort"},
    {"LIEFERANTENLAND", "Lieferant/Land"},
    {"LIEFERANTENANSPRECHPARTNER1", "Liefrrant/Ansprechpartner1"},
    {"LIEFERANTENEIGENE_KDNR", "Lieferant/EigeneKdnr"},
    {"LIEFERANTENFAX1", "Lieferant/Fax1"},
    {"DATUM", "Datum"},
    {"BEMERKUNG1", "Bemerkung1"},
    {"BEMERKUNG2", "Bemerkung2"},
    {"BEMERKUNG3", "Bemerkung3"},
    {"BEMERKUNG4", "Bemerkung4"},
    {"BEMERKUNG5", "Bemerkung5"},
};

// Null becomes an empty cell; dates and date-times are shown as German dates (a date-time keeps
// only its date part); doubles and floats as German numbers; everything else through
// QVariant::toString.
QString cellText(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return app::formatGermanDate(v.toDate());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return app::formatGermanNumber(v.toDouble());
    return v.toString();
}

// The message boxes of the window, warnings with their own icon.
class WindowAsker : public GuiAsker {
public:
    // Keeps its own parent pointer because warn goes through ui::warn; the other questions stay
    // with GuiAsker.
    explicit WindowAsker(QWidget* parent) : GuiAsker(parent), m_parent(parent) {}
    void warn(const QString& text) override { ui::warn(m_parent, text); }

private:
    QWidget* m_parent;
};

// Text and tip are read as UTF-8 so umlauts and the ✓/✗ symbols survive; the parent owns the
// button.
QToolButton* navButton(QWidget* parent, const char* text, const char* tip, const char* name) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(tip));
    b->setObjectName(QLatin1String(name));
    return b;
}

// Same as navButton, for a push button with its caption taken from UTF-8.
QPushButton* button(QWidget* parent, const char* text, const char* tip, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setToolTip(QString::fromUtf8(tip));
    b->setObjectName(QLatin1String(name));
    return b;
}

// Moves the current row of a grid: 0 first, 1 previous, 2 next, 3 last.
void moveRow(QTableView* grid, int direction) {
    // For "last" every pending batch is fetched first, so rows - 1 is the real last row and not
    // the end of the loaded part.
    QAbstractItemModel* m = grid->model();
    if (direction == 3)
        while (m->canFetchMore({}))
            m->fetchMore({});
    const int rows = m->rowCount();
    // Nothing to move to in an empty grid.
    if (rows == 0)
        return;
    const int row = grid->currentIndex().row();
    // With no current cell the row is -1, so "next" lands on 0.
    const int target = direction == 0 ? 0 : direction == 1 ? row - 1 : direction == 2 ? row + 1 : rows - 1;
    // Out-of-range targets stop at the edges: row 0 with "previous" gives -1, which clamps to 0.
    const int r = std::clamp(target, 0, rows - 1);
    // Keeps the current column, or column 0 when there is no current cell.
    grid->setCurrentIndex(m->index(r, std::max(0, grid->currentIndex().column())));
    grid->selectRow(r);
}

} // namespace

// Only builds the widgets; no data is read until the window is shown.
BestellwesenFormular::BestellwesenFormular(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QDialog(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("BestellwesenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Bestellwesen"));
    setModal(true);
    build();
}

// Lays the window out top to bottom: the display choices, the proposal grid with its bar and
// hidden search panel, then the order grid with its bar.
void BestellwesenFormular::build() {
    auto* top = new QVBoxLayout(this);

    auto* choices = new QHBoxLayout;
    m_anzeigen = new QComboBox(this);
    m_anzeigen->setObjectName(QStringLiteral("CmbBoxAnzeigen"));
    m_anzeigen->setToolTip(QStringLiteral("Nur Bestellvorschläge oder alle Artikel zeigen"));
    m_anzeigen->addItems(purchasing::proposalModeCaptions());
    // The combo index is cast straight to the enum elsewhere, so the caption lists must be in enum
    // order; the default is proposals only, sorted by supplier.
    m_anzeigen->setCurrentIndex(int(purchasing::ProposalMode::Proposals));
    m_sortieren = new QComboBox(this);
    m_sortieren->setObjectName(QStringLiteral("CmbBoxSortieren"));
    m_sortieren->addItems(purchasing::proposalSortCaptions());
    m_sortieren->setCurrentIndex(int(purchasing::ProposalSort::Lieferant));
    choices->addWidget(new QLabel(QStringLiteral("Anzeigen"), this));
    choices->addWidget(m_anzeigen);
    choices->addWidget(new QLabel(QStringLiteral("Sortieren nach"), this));
    choices->addWidget(m_sortieren);
    choices->addStretch();
    top->addLayout(choices);
    // Connected after the initial indexes are set, so building the window does not open the
    // proposal list early.
    connect(m_anzeigen, &QComboBox::currentIndexChanged, this, &BestellwesenFormular::reopenProposals);
    connect(m_sortieren, &QComboBox::currentIndexChanged, this, &BestellwesenFormular::reopenProposals);

    // The proposals.
    m_proposalTitle = new QLabel(this);
    m_proposalTitle->setObjectName(QStringLiteral("LblBestellvorschlaege"));
    top->addWidget(m_proposalTitle);
    m_proposals = new purchasing::ProposalListModel(m_session, this);
    m_proposalGrid = new QTableView(this);
    m_proposalGrid->setObjectName(QStringLiteral("DBGridBestellvorschlaege"));
    m_proposalGrid->setModel(m_proposals);
    m_proposalGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_proposalGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_proposalGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height follows the font: its height plus 6 pixels.
    m_proposalGrid->verticalHeader()->setDefaultSectionSize(m_proposalGrid->fontMetrics().height() + 6);
    top->addWidget(m_proposalGrid, 1);
    // The stored column layout for the proposal grid; reopenProposals applies it after each
    // reopen.
    m_layoutProposals = new GridLayoutKeeper(m_session, m_proposalGrid, QStringLiteral("Bestellvor"));

    auto* proposalBar = new QHBoxLayout;
    const struct {
        const char* text;
        const char* tip;
        const char* name;
    } nav[] = {{"|<", "Erster Datensatz", "NavVorschlagErster"},
               {"<", "Vorheriger Datensatz", "NavVorschlagVorheriger"},
               {">", "Nächster Datensatz", "NavVorschlagNaechster"},
               {">|", "Letzter Datensatz", "NavVorschlagLetzter"}};
    // The loop index is passed to moveRow as the direction, so nav must stay in the order first,
    // previous, next, last.
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = navButton(this, nav[i].text, nav[i].tip, nav[i].name);
        connect(b, &QToolButton::clicked, this, [this, i] { moveRow(m_proposalGrid, i); });
        proposalBar->addWidget(b);
    }
    m_quantity = new QLabel(this);
    m_quantity->setObjectName(QStringLiteral("LblBestellmenge"));
    proposalBar->addWidget(new QLabel(QStringLiteral("Bestellmenge:"), this));
    proposalBar->addWidget(m_quantity);
    proposalBar->addStretch();
    QPushButton* bestellen = button(
        this, "B&estellen", "Markierten Bestellvorschlag in Bestellungen-Tabelle kopieren", "BtnBestellen");
    connect(bestellen, &QPushButton::clicked, this, &BestellwesenFormular::bestellen);
    QPushButton* alle = button(this, "&Alle bestellen",
                               "Alle Bestellvorschläge in Bestellungen-Tabelle kopieren", "BtnAlleBestellen");
    connect(alle, &QPushButton::clicked, this, &BestellwesenFormular::alleBestellen);
    QToolButton* suchen =
        navButton(this, "Suchen", "Bestellvorschläge-Tabelle durchsuchen", "BtnVorschlaegeSuchen");
    // Checkable: the toggle shows and hides the search panel (connected below).
    suchen->setCheckable(true);
    m_printProposals = button(this, "Drucken", "Bestellvorschläge drucken", "BtnVorschlaegeDrucken");
    connect(m_printProposals, &QPushButton::clicked, this, &BestellwesenFormular::vorschlaegeDrucken);
    proposalBar->addWidget(bestellen);
    proposalBar->addWidget(alle);
    proposalBar->addWidget(suchen);
    proposalBar->addWidget(m_printProposals);
    top->addLayout(proposalBar);
    // Must run before the toggle is connected, because that connection needs m_searchPanel to
    // exist.
    buildSearch(this);
    top->addWidget(m_searchPanel);
    connect(suchen, &QToolButton::toggled, m_searchPanel, &QWidget::setVisible);

    // The order list.
    top->addWidget(new QLabel(QStringLiteral("Bestellungen"), this));
    // A plain item model filled by reloadOrders; its columns follow kOrderColumns one to one,
    // which orderEdited relies on to turn a column index into a database column name.
    m_orders = new QStandardItemModel(this);
    QStringList captions;
    for (const auto& [column, caption] : kOrderColumns)
        captions << QString::fromUtf8(caption);
    m_orders->setHorizontalHeaderLabels(captions);
    m_orderGrid = new QTableView(this);
    m_orderGrid->setObjectName(QStringLiteral("DBGridBestellungen"));
    m_orderGrid->setModel(m_orders);
    m_orderGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_orderGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing; a committed edit raises itemChanged, which writes the cell to the
    // database.
    m_orderGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    m_orderGrid->verticalHeader()->setDefaultSectionSize(m_orderGrid->fontMetrics().height() + 6);
    // Lets eventFilter catch Insert, Down on the last row and Ctrl+Del before the grid handles
    // them.
    m_orderGrid->installEventFilter(this);
    top->addWidget(m_orderGrid, 1);
    m_layoutOrders = new GridLayoutKeeper(m_session, m_orderGrid, QStringLiteral("Bestell"));
    // Ignores the item changes made while reloadOrders fills the model, so only edits by the user
    // are written.
    connect(m_orders, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading)
            orderEdited(item->row(), item->column());
    });

    auto* orderBar = new QHBoxLayout;
    const struct {
        const char* text;
        const char* tip;
        const char* name;
    } orderNav[] = {{"|<", "Erster Datensatz", "NavBestellungErste"},
                    {"<", "Vorheriger Datensatz", "NavBestellungVorherige"},
                    {">", "Nächster Datensatz", "NavBestellungNaechste"},
                    {">|", "Letzter Datensatz", "NavBestellungLetzte"}};
    // Same direction order as the proposal bar: first, previous, next, last.
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = navButton(this, orderNav[i].text, orderNav[i].tip, orderNav[i].name);
        connect(b, &QToolButton::clicked, this, [this, i] { moveRow(m_orderGrid, i); });
        orderBar->addWidget(b);
    }
    QToolButton* loeschen = navButton(this, "-", "Datensatz löschen", "NavBestellungLoeschen");
    connect(loeschen, &QToolButton::clicked, this, &BestellwesenFormular::deleteOrder);
    QToolButton* speichern = navButton(this, "✓", "Änderungen speichern", "NavBestellungSpeichern");
    connect(speichern, &QToolButton::clicked, this, [this] {
        // A cell being edited is written by closing its editor.
        m_orderGrid->setCurrentIndex(m_orderGrid->currentIndex());
        m_orderGrid->setFocus();
    });
    QToolButton* abbrechen = navButton(this, "✗", "Änderungen verwerfen", "NavBestellungAbbrechen");
    // Drops what is shown and rereads the stored lines, keeping the current line by its ID.
    connect(abbrechen, &QToolButton::clicked, this, [this] { reloadOrders(currentOrderId()); });
    orderBar->addWidget(loeschen);
    orderBar->addWidget(speichern);
    orderBar->addWidget(abbrechen);
    orderBar->addStretch();
    QPushButton* sync =
        button(this, "Sync", "Sucht in den Bestellvorschlägen die markierte Bestellung", "BtnSync");
    connect(sync, &QPushButton::clicked, this, &BestellwesenFormular::sync);
    QPushButton* importieren =
        button(this, "&Importieren", "Bestelldaten aus Datei \"Bestell.txt\" einlesen", "BtnImportieren");
    connect(importieren, &QPushButton::clicked, this, &BestellwesenFormular::importieren);
    QPushButton* buchen = button(this, "&Buchen",
                                 "Bestellungen in den Artikel-Stammdaten buchen und anschließend auf Wunsch "
                                 "Bestellungen drucken",
                                 "BtnBuchen");
    connect(buchen, &QPushButton::clicked, this, &BestellwesenFormular::buchen);
    QPushButton* drucken = button(this, "Drucken", "Bestellungen nur drucken", "BtnBestellungenDrucken");
    connect(drucken, &QPushButton::clicked, this, &BestellwesenFormular::bestellungenDrucken);
    // Closing goes through schliessen, which may clear the order table first.
    QPushButton* schliessen = button(this, "&Schließen", "", "BtnSchliessen");
    connect(schliessen, &QPushButton::clicked, this, &BestellwesenFormular::schliessen);
    for (QPushButton* b : {sync, importieren, buchen, drucken, schliessen})
        orderBar->addWidget(b);
    top->addLayout(orderBar);
    resize(1100, 750);
}

// The panel starts hidden; the search button stays disabled until a term is typed.
void BestellwesenFormular::buildSearch(QWidget* parent) {
    m_searchPanel = new QWidget(parent);
    m_searchPanel->setObjectName(QStringLiteral("PanelVorschlaegeSuchen"));
    auto* l = new QHBoxLayout(m_searchPanel);
    l->setContentsMargins(0, 0, 0, 0);
    m_searchField = new QComboBox(m_searchPanel);
    m_searchField->setObjectName(QStringLiteral("CmbBoxSuchfeld"));
    m_searchTerm = new QComboBox(m_searchPanel);
    m_searchTerm->setObjectName(QStringLiteral("CmbBoxSuchbegriff"));
    m_searchTerm->setEditable(true);
    m_searchTerm->setInsertPolicy(QComboBox::NoInsert);
    m_searchButton = new QPushButton(QStringLiteral("&Suchen"), m_searchPanel);
    m_searchButton->setObjectName(QStringLiteral("BtnSuchen"));
    m_searchButton->setEnabled(false);
    l->addWidget(new QLabel(QStringLiteral("Suchfeld"), m_searchPanel));
    l->addWidget(m_searchField);
    l->addWidget(new QLabel(QStringLiteral("="), m_searchPanel));
    l->addWidget(new QLabel(QStringLiteral("Suchbegriff"), m_searchPanel));
    l->addWidget(m_searchTerm, 1);
    l->addWidget(m_searchButton);
    // Any change of the term starts the next search from the beginning again and turns the caption
    // back from "Weiter" to "Suchen".
    connect(m_searchTerm, &QComboBox::editTextChanged, this, [this](const QString& text) {
        m_searchRestart = true;
        m_searchButton->setText(QStringLiteral("&Suchen"));
        m_searchButton->setEnabled(!text.isEmpty());
    });
    connect(m_searchButton, &QPushButton::clicked, this, &BestellwesenFormular::stepSearch);
    m_searchPanel->hide();
}

// Searches the proposal model from the current cell, in the chosen column or in all of them; a hit
// becomes current and arms "Weiter", and a miss resets to a fresh search and tells the user.
void BestellwesenFormular::stepSearch() {
    const QString term = m_searchTerm->currentText();
    if (term.isEmpty())
        return;
    // Used terms move to the top of the list.
    const int used = m_searchTerm->findText(term);
    // findText gives 0 when the term is already on top (nothing to do), a higher index when it is
    // further down (moved up), and -1 when it is new (inserted on top).
    if (used != 0) {
        if (used > 0)
            m_searchTerm->removeItem(used);
        m_searchTerm->insertItem(0, term);
        m_searchTerm->setCurrentIndex(0);
    }
    articles::GridSearch search;
    search.term = term;
    search.restart = m_searchRestart;
    // Index 0 is "< Alle Datenfelder >", which leaves the field name empty, so no column is picked
    // as search.field.
    const QString field = m_searchField->currentIndex() > 0 ? m_searchField->currentText() : QString();
    // Every column goes into search.fields, hidden ones as well; the field list in the combo shows
    // only visible columns.
    for (int c = 0; c < m_proposals->columnCount(); ++c) {
        search.fields << c;
        if (m_proposals->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == field)
            search.field = c;
    }
    const QModelIndex current = m_proposalGrid->currentIndex();
    // Row -1 tells searchGrid that there is no current row.
    search.currentRow = current.isValid() ? current.row() : -1;
    search.currentField = current.isValid() ? current.column() : 0;
    const std::optional<articles::GridHit> hit = articles::searchGrid(*m_proposals, search);
    if (!hit) {
        m_searchRestart = true;
        m_searchButton->setText(QStringLiteral("&Suchen"));
        inform(this, cat().text(msg::SuchbegriffNichtGefunden));
        return;
    }
    // The next click continues from the cell found here.
    m_searchRestart = false;
    m_searchButton->setText(QStringLiteral("&Weiter"));
    m_proposalGrid->setCurrentIndex(m_proposals->index(hit->row, hit->column));
    m_proposalGrid->setFocus();
}

// Reloads on every show, so each opening of the window starts from the stored data.
void BestellwesenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reopenProposals();
    reloadOrders();
}

// Reopens the proposal list with the mode and sort in the combos, then refreshes the title, the
// print button, the column layout, the search field list and the quantity label.
void BestellwesenFormular::reopenProposals() {
    // max(0, …) guards against -1 from a combo with no current item.
    const auto mode = purchasing::ProposalMode(std::max(0, m_anzeigen->currentIndex()));
    const auto sort = purchasing::ProposalSort(std::max(0, m_sortieren->currentIndex()));
    try {
        m_proposals->open(mode, sort);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    m_proposalTitle->setText(purchasing::proposalTitle(mode));
    // Proposals can be printed only in proposal mode; vorschlaegeDrucken checks this again.
    m_printProposals->setEnabled(mode == purchasing::ProposalMode::Proposals);
    m_layoutProposals->apply(false);
    // Called on every reopen; UniqueConnection keeps a single connection instead of adding another
    // one each time.
    connect(m_proposalGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &BestellwesenFormular::updateQuantity, Qt::UniqueConnection);
    // Built after the layout is applied, as it skips columns hidden in the grid; the names are
    // sorted alphabetically.
    const QStringList fields = [this] {
        QStringList out;
        for (int c = 0; c < m_proposals->columnCount(); ++c)
            if (!m_proposalGrid->isColumnHidden(c))
                out << m_proposals->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        out.sort();
        return out;
    }();
    // Rebuilt each time, with the all-fields entry always at index 0, as stepSearch expects.
    m_searchField->clear();
    m_searchField->addItem(QStringLiteral("< Alle Datenfelder >"));
    m_searchField->addItems(fields);
    if (m_proposals->rowCount() > 0)
        m_proposalGrid->selectRow(0);
    updateQuantity();
}

// Shows the order quantity of the current proposal, or nothing when no row is current.
void BestellwesenFormular::updateQuantity() {
    const int row = m_proposalGrid->currentIndex().row();
    m_quantity->setText(row >= 0 ? purchasing::proposalQuantityText(m_proposals->quantity(row)) : QString());
}

// Rebuilds the order grid from the stored lines and makes the line with keepId current, or the
// first row when it is not found.
void BestellwesenFormular::reloadOrders(qint64 keepId) {
    QList<QSqlRecord> lines;
    try {
        // On a database error lines stays empty, so the grid ends up cleared.
        lines = purchasing::readOrders(m_session.privat());
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    m_loading = true;
    m_orders->removeRows(0, m_orders->rowCount());
    int keepRow = -1;
    for (const QSqlRecord& line : lines) {
        const bool booked = purchasing::isBookedLine(line);
        const qint64 id = line.value(QStringLiteral("ID")).toLongLong();
        QList<QStandardItem*> items;
        for (const auto& [column, caption] : kOrderColumns) {
            auto* item = new QStandardItem(cellText(line.value(QLatin1String(column))));
            // Every cell carries the line's ID, which currentOrderId and orderEdited read back
            // from column 0.
            item->setData(id, Qt::UserRole);
            if (qstrcmp(column, "ARTIKELNUMMER") == 0)
                item->setEditable(false);
            if (booked)
                item->setBackground(QColor(0x00, 0xFF, 0x00)); // lime
            items << item;
        }
        // The row count before the append is the index the new row gets.
        if (id == keepId)
            keepRow = m_orders->rowCount();
        m_orders->appendRow(items);
    }
    // From here on, item changes count as user edits again.
    m_loading = false;
    m_layoutOrders->apply();
    if (m_orders->rowCount() > 0) {
        const int row = keepRow >= 0 ? keepRow : 0;
        m_orderGrid->setCurrentIndex(m_orders->index(row, 0));
    }
}

// Returns 0 when no cell is current; deleteOrder treats 0 as nothing to delete.
qint64 BestellwesenFormular::currentOrderId() const {
    const QModelIndex i = m_orderGrid->currentIndex();
    return i.isValid() ? m_orders->index(i.row(), 0).data(Qt::UserRole).toLongLong() : 0;
}

// Writes one edited cell: parses the text for its column, stores it or shows why it was refused,
// then rebuilds the grid from the database.
void BestellwesenFormular::orderEdited(int row, int column) {
    const qint64 id = m_orders->index(row, 0).data(Qt::UserRole).toLongLong();
    // Relies on the grid columns matching kOrderColumns index for index.
    const QString name = QLatin1String(kOrderColumns[column].first);
    const QString text = m_orders->index(row, column).data().toString();
    try {
        const std::optional<QVariant> value = purchasing::orderValueFromText(name, text);
        // A text that cannot be parsed is never sent to the database; the message names both the
        // text and the column.
        const std::optional<QString> refused =
            value ? purchasing::updateOrderLine(m_session.privat(), id, name, *value)
                  : cat().text(msgkey::BestellungWertUngueltig).arg(text, name);
        if (refused)
            showError(this, *refused);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    // Posted (or abandoned): the grid shows what is stored.
    QMetaObject::invokeMethod(
        this, [this, id] { reloadOrders(id); }, Qt::QueuedConnection);
}

// No lines can be added by hand: Insert, and Down on the last row or in an empty grid, only show a
// notice; Ctrl+Del deletes the current line. Each of these keys is used up here; all other events
// go on to QDialog.
bool BestellwesenFormular::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_orderGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Example: with 5 rows and row 4 current, Down is refused.
        const bool atLast = m_orderGrid->currentIndex().row() == m_orders->rowCount() - 1;
        if (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Down && (atLast || m_orders->rowCount() == 0))) {
            refuseInsert();
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            deleteOrder();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BestellwesenFormular::refuseInsert() {
    inform(this, cat().text(msgkey::BestellungEinfuegenNichtMoeglich));
}

// Deletes the current line after a yes/no question, then keeps the cursor at the same row number
// or on the new last row.
void BestellwesenFormular::deleteOrder() {
    const qint64 id = currentOrderId();
    if (id == 0 || !askYesNo(this, cat().text(msg::BestellungLoeschen)))
        return;
    const int row = m_orderGrid->currentIndex().row();
    try {
        purchasing::deleteOrderLine(m_session.privat(), id);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    // Reloads even after a database error, so the grid shows what is actually stored.
    reloadOrders();
    if (m_orders->rowCount() > 0)
        m_orderGrid->setCurrentIndex(m_orders->index(std::min(row, m_orders->rowCount() - 1), 0));
}

// Copies the current proposal into the order table; only when that returns Copied are the orders
// reread and focus moved to the new line.
void BestellwesenFormular::bestellen() {
    const int row = m_proposalGrid->currentIndex().row();
    if (m_proposals->rowCount() == 0 || row < 0) {
        inform(this, cat().text(msg::KeineBestellvorschlaege));
        return;
    }
    WindowAsker asker(this);
    try {
        const QString nr = m_proposals->articleNumber(row);
        if (purchasing::copyProposal(m_session, asker, nr) != purchasing::CopyOutcome::Copied)
            return;
        // The new line becomes current, the focus goes to the order grid.
        reloadOrders();
        // Column 0 holds the article number; the loop does not stop early, so if several lines
        // share the number the last one becomes current.
        for (int r = 0; r < m_orders->rowCount(); ++r)
            if (m_orders->index(r, 0).data().toString() == nr)
                m_orderGrid->setCurrentIndex(m_orders->index(r, 0));
        m_orderGrid->setFocus();
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msg::BestellvorschlagKopierenFehler), e);
    }
}

// Copies every proposal with the list's current mode and sort, then rereads the orders and selects
// the previous proposal row again if it still exists.
void BestellwesenFormular::alleBestellen() {
    const int row = m_proposalGrid->currentIndex().row();
    WindowAsker asker(this);
    try {
        purchasing::copyAllProposals(m_session, asker, m_proposals->mode(), m_proposals->sort());
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msg::BestellvorschlagKopierenFehler), e);
    }
    reloadOrders();
    if (row >= 0 && row < m_proposals->rowCount())
        m_proposalGrid->selectRow(row);
}

// Finds the article number of the current order line (row 0 when none is current) among the
// proposals, then selects and scrolls to it.
void BestellwesenFormular::sync() {
    if (m_orders->rowCount() == 0) {
        inform(this, cat().text(msg::KeineBestellungen));
        return;
    }
    const QModelIndex i = m_orderGrid->currentIndex();
    const QString nr = m_orders->index(std::max(0, i.row()), 0).data().toString();
    const int row = m_proposals->rowOf(nr);
    if (row < 0) {
        inform(this, cat().text(msg::BestellvorschlagNichtGefunden));
        return;
    }
    m_proposalGrid->selectRow(row);
    m_proposalGrid->scrollTo(m_proposals->index(row, 0));
}

// Reads Bestell.txt from the program folder into the order table; when a question goes unanswered
// the grid is not reloaded.
void BestellwesenFormular::importieren() {
    WindowAsker asker(this);
    try {
        purchasing::importOrderFile(m_session, asker,
                                    m_session.folders().program + QStringLiteral("/Bestell.txt"));
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msg::BestellTxtLesefehler), e);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    reloadOrders();
}

// Books the order lines, then restores the main window's article, rereads both grids and offers to
// print the orders.
void BestellwesenFormular::buchen() {
    // A cell being edited is written first.
    m_orderGrid->setCurrentIndex(m_orderGrid->currentIndex());
    // The main window's current article number, so it can be selected again after booking.
    const QString remembered = m_current.number();
    WindowAsker asker(this);
    purchasing::OrderBookingOptions options;
    articles::ArticleListModel* list = m_current.list();
    // Without an article list in the main window no inArticleSet check is passed to the booking.
    if (list)
        options.inArticleSet = [list](const QString& nr) { return list->rowOf(nr) >= 0; };
    purchasing::OrderBookingResult r;
    try {
        r = purchasing::bookOrders(m_session, asker, options);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msg::BestelldatenBuchenFehlerZurueckgenommen), e);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    // An empty or stopped booking ends here, without reloading or offering to print.
    if (r.status == purchasing::OrderBookingResult::Status::Empty ||
        r.status == purchasing::OrderBookingResult::Status::Stopped)
        return;
    // Back to the remembered article of the main window.
    if (list && !remembered.isEmpty()) {
        const int row = list->rowOf(remembered);
        if (row >= 0)
            m_current.select(row);
    }
    reloadOrders();
    reopenProposals();
    printAfterBooking();
}

// Shared by booking and the print button: asks first, then prints the orders through the report
// frontend.
void BestellwesenFormular::printAfterBooking() {
    if (!askYesNo(this, cat().text(msg::BestellungenDrucken)))
        return;
    WindowAsker asker(this);
    ReportUi frontend(this);
    try {
        purchasing::printOrders(m_session, asker, frontend);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
}

// Prints without booking; refuses an empty list.
void BestellwesenFormular::bestellungenDrucken() {
    if (m_orders->rowCount() == 0) {
        inform(this, cat().text(msg::KeineBestellungen));
        return;
    }
    printAfterBooking();
}

// Only in proposal mode, only with at least one proposal and only after a yes; prints in the
// list's current sort.
void BestellwesenFormular::vorschlaegeDrucken() {
    if (m_proposals->mode() != purchasing::ProposalMode::Proposals)
        return;
    if (m_proposals->rowCount() == 0) {
        inform(this, cat().text(msg::KeineBestellvorschlaege));
        return;
    }
    if (!askYesNo(this, cat().text(msg::BestellvorschlaegeDrucken)))
        return;
    ReportUi frontend(this);
    try {
        purchasing::printProposals(m_session, frontend, m_proposals->sort());
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
}

// Offers to empty the order table only when it has lines; the window closes either way, even after
// a database error.
void BestellwesenFormular::schliessen() {
    if (m_orders->rowCount() > 0 && askYesNo(this, cat().text(msg::BestellungenTabelleLoeschen))) {
        try {
            purchasing::clearOrders(m_session.privat());
        } catch (const db::DbError& e) {
            showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        }
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
// The main window's entries

namespace {

// Matches an existing submenu by its exact caption, ampersands included, so repeated calls reuse
// it instead of adding a second one.
QMenu* subMenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return menu->addMenu(title);
}

} // namespace

// Adds the window's toolbar action and the order-watch entries under "&Optionen" to the main
// window; without the purchasing right nothing is added.
void addPurchasingEntries(HauptFormular& main, app::Session& session, CurrentArticle& current) {
    if (!app::WarehouseRights::from(session.rights()).purchasing)
        return;
    auto* open = new QAction(QStringLiteral("Bestellwesen"), &main);
    open->setObjectName(QStringLiteral("SpeedBtnBestellwesen"));
    open->setToolTip(QStringLiteral("Bestellwesen-Formular öffnen"));
    // Each trigger builds a new modal window on the stack; main, session and current are captured
    // by reference and must outlive the action.
    QObject::connect(open, &QAction::triggered, &main, [&main, &session, &current] {
        BestellwesenFormular w(session, current, &main);
        w.exec();
    });
    // When no toolbar with this object name exists, the action is created but not placed anywhere.
    if (auto* tools = main.findChild<QToolBar*>(QStringLiteral("ToolBarMain")))
        tools->addAction(open);

    QMenu* watch = subMenu(menuOf(main, QStringLiteral("&Optionen")), QStringLiteral("Bestellüberwachung"));
    const std::pair<const char*, purchasing::OrderWatch> entries[] = {
        {"Alle Bestellungen", purchasing::OrderWatch::All},
        {"Fällige Bestellungen", purchasing::OrderWatch::Due},
        {"Heute Liefertermin", purchasing::OrderWatch::DueToday},
    };
    for (const auto& [text, kind] : entries) {
        QAction* a = watch->addAction(QString::fromUtf8(text));
        // Copied into a plain variable because a structured binding cannot be captured by a lambda
        // before C++20.
        const purchasing::OrderWatch w = kind;
        QObject::connect(a, &QAction::triggered, &main, [&main, w] {
            GuiAsker asker(&main);
            // Opens the chosen watch view over the main window's article list, then selects its
            // first row when it has any.
            purchasing::openOrderWatch(*main.articleList(), asker, w);
            if (main.articleList()->rowCount() > 0)
                main.articleGrid()->selectRow(0);
        });
    }
}

} // namespace tolvex::ui
