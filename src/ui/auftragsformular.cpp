/*
 * Runs the modal dialog that edits one order or quote. edit() loads a header into the fields,
 * fills the positions grid from m_work and shows the dialog. Every position change goes through
 * m_work (write, remove, move, clear), after which reloadPositions refreshes the
 * OrderPositionsModel grid and the totals. Header fields are registered by column name in
 * m_fields. collectHeader copies them into m_header before each position write, booking, print,
 * design or save, and showHeader writes m_header back into them. Booking marks the document
 * booked, and applyMode then locks editing; ok() saves the header, totals and positions before
 * accepting the dialog.
 */
#include "auftragsformular.h"

#include "app/numbers.h"
#include "currentarticle.h"
#include "db/log.h"
#include "dialogs.h"
#include "gridlayout.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "sales/orderbooking.h"
#include "settings/messages.h"
#include "warenbewegungeneditformular.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// The order window is opened from the customer window, which has no current article: the
// article choice of the position dialog reads the whole article table.
class NoCurrentArticle : public CurrentArticle {
public:
    using CurrentArticle::CurrentArticle;
    // Returns an empty number and a null list, so no article is preselected; select and focusList
    // do nothing because there is no list behind them.
    QString number() const override { return {}; }
    articles::ArticleListModel* list() const override { return nullptr; }
    void select(int) override {}
    void focusList() override {}
};

// The columns of the positions grid (those of the working table, "Pos." first).
enum Column {
    ColPos,
    ColArtikel,
    ColBez1,
    ColMenge,
    ColEinheit,
    ColPreis,
    ColNetto,
    ColRabattBetrag,
    ColRabatt,
    ColMwst,
    ColLager,
    ColLagerort,
    ColBez2,
    ColBez3,
    ColSerie,
    ColBem1,
    ColBem2,
    ColBem3,
    ColBem4,
    ColGebucht,
    ColVe,
    // ColumnCount is not a column but the number of columns (21); kCaptions and columnCount()
    // depend on it, so a new column goes before it with its caption at the same place in
    // kCaptions.
    ColumnCount
};
// Indexed by Column, so the order must match the enum entry for entry.
const char* const kCaptions[ColumnCount] = {"Pos.",
                                            "Artikelnummer",
                                            "Artikelbezeichnung1",
                                            "Menge",
                                            "Mengeneinheit",
                                            "Preis",
                                            "Netto",
                                            "Rabatt-Betrag",
                                            "Rabatt %",
                                            "Mwst. %",
                                            "Lager",
                                            "Lagerort",
                                            "Artikelbezeichnung2",
                                            "Artikelbezeichnung3",
                                            "Serien-/Chargennr.",
                                            "Bemerkung1",
                                            "Bemerkung2",
                                            "Bemerkung3",
                                            "Bemerkung4",
                                            "Gebucht",
                                            "VE"};

// The order must follow customers::TaxMode: showHeader uses int(h.tax) as the combo index, and
// collectHeader and computeTotals cast the index back to TaxMode.
const QStringList kTaxChoices = {QStringLiteral("inkl."), QStringLiteral("zzgl."), QStringLiteral("ohne")};

// Short helper for looking up a message text by its id.
QString cat(int id) {
    return settings::message(id);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Positions grid

void OrderPositionsModel::setPositions(QList<sales::OrderPosition> positions) {
    // A full reset makes the view drop its current index; reloadPositions selects a row again
    // afterwards.
    beginResetModel();
    m_positions = std::move(positions);
    endResetModel();
}

// Linear search by database id; returns -1 when the id is no longer in the list, e.g. after the
// position was deleted.
int OrderPositionsModel::rowOf(qint64 id) const {
    for (int r = 0; r < m_positions.size(); ++r)
        if (m_positions[r].id == id)
            return r;
    return -1;
}

int OrderPositionsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_positions.size());
}

int OrderPositionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrderPositionsModel::data(const QModelIndex& index, int role) const {
    // Also guards against a view asking for a row while the list is being replaced.
    if (!index.isValid() || index.row() >= m_positions.size())
        return {};
    const sales::OrderPosition& p = m_positions[index.row()];
    // Booked positions are painted green in every column.
    if (role == Qt::BackgroundRole)
        return p.booked ? QVariant(QColor(Qt::green)) : QVariant();
    // Numeric columns are right-aligned; the others keep the view's default alignment.
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case ColPos:
        case ColMenge:
        case ColPreis:
        case ColNetto:
        case ColRabattBetrag:
        case ColRabatt:
        case ColMwst:
        case ColLager:
        case ColVe:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColPos:
        return p.counter;
    case ColArtikel:
        return p.article;
    case ColBez1:
    case ColBez2:
    case ColBez3:
        // Maps the three description columns to indices 0, 1 and 2; value() yields an empty string
        // when the position has fewer descriptions.
        return p.descriptions.value(index.column() == ColBez1 ? 0 : index.column() == ColBez2 ? 1 : 2);
    case ColMenge:
        return app::formatGermanNumber(p.quantity);
    case ColEinheit:
        return p.unit;
    case ColPreis:
        // Money values are shown with two decimals.
        return p.price.toText(2);
    case ColNetto:
        return p.netSum.toText(2);
    case ColRabattBetrag:
        return p.discountAmount.toText(2);
    case ColRabatt:
        return p.discount.toText(2);
    case ColMwst:
        return p.vatRate;
    case ColLager:
        return p.warehouse;
    case ColLagerort:
        return p.location;
    case ColSerie:
        return p.serial;
    case ColBem1:
    case ColBem2:
    case ColBem3:
    case ColBem4:
        // Relies on ColBem1 to ColBem4 being consecutive in the enum: ColBem3 - ColBem1 gives
        // index 2.
        return p.remarks.value(index.column() - ColBem1);
    case ColGebucht:
        // Booked rows show "J"; unbooked rows show an empty cell.
        return p.booked ? QStringLiteral("J") : QString();
    case ColVe:
        return app::formatGermanNumber(p.packageUnit);
    default:
        return {};
    }
}

QVariant OrderPositionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        // The positions are shown by their number: the column carries the sort mark.
        const QString caption = QString::fromUtf8(kCaptions[section]);
        return section == ColPos ? QStringLiteral("▼ ") + caption : caption;
    }
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------------------------
// Window

AuftragsFormular::AuftragsFormular(app::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_work(session),
      m_noArticle(std::make_unique<NoCurrentArticle>()) {
    // Object names identify the widgets, in the same way as the other widgets below.
    setObjectName(QStringLiteral("TAuftragsFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Auftragsbearbeitung"));
    setModal(true);
    // Read here because buildPage2 needs the free-field captions; edit() reads the settings again
    // for each run.
    m_settings = sales::orderWindowSettings(session);

    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlAuftrag"));
    m_pages->addTab(buildPage1(), QStringLiteral("Auftragsdaten Seite 1"));
    m_pages->addTab(buildPage2(), QStringLiteral("Auftragsdaten Seite 2"));
    layout->addWidget(m_pages);
    // The positions grid gets the stretch factor, so it takes any extra height, not the header
    // pages.
    layout->addWidget(buildPositions(), 1);

    auto* status = new QHBoxLayout;
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("PanelAuftragSummen"));
    m_totals->setFrameShape(QFrame::StyledPanel);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("PanelAuftragPreiswarnung"));
    m_warning->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    status->addWidget(m_totals, 1);
    status->addWidget(m_warning);
    layout->addLayout(status);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("BtnAuftragOk"));
    m_abbrechen = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    m_abbrechen->setObjectName(QStringLiteral("BtnAuftragAbbrechen"));
    // Without auto-default, pressing Enter in a field does not trigger OK or Abbrechen.
    m_ok->setAutoDefault(false);
    m_abbrechen->setAutoDefault(false);
    layout->addWidget(buttons);
    // OK goes through ok(), which saves and accepts only on success; Abbrechen rejects directly.
    // The box's accepted signal is not connected, so only these clicks close the dialog.
    connect(m_ok, &QPushButton::clicked, this, &AuftragsFormular::ok);
    connect(m_abbrechen, &QPushButton::clicked, this, &AuftragsFormular::reject);

    // The window fits a screen of 1366 × 768; the header pages scroll when it is smaller.
    resize(1180, 700);
}

AuftragsFormular::~AuftragsFormular() = default;

// Registers the edit in m_fields under its database column name, which showHeader, collectHeader
// and the remark button use to find it. A maxLength of 0 or less keeps QLineEdit's default limit.
QLineEdit* AuftragsFormular::addText(const QString& column, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("DBEditAuftrag") + column);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    m_fields.insert(column, e);
    return e;
}

namespace {

// A header page: a scroll area holding a grid of caption/field pairs.
QGridLayout* scrolledGrid(QWidget* page) {
    // Zero margins make the scroll area fill the tab page.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    // With a resizable widget, the inner grid follows the scroll area's width, and scroll bars
    // appear only when the content no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    return new QGridLayout(inner);
}

// The buddy lets the caption's &-mnemonic move focus to the field; span lets a field cover several
// grid columns, e.g. the customer combo spans three.
QLabel* addPair(QGridLayout* g, int row, int col, const QString& caption, QWidget* field, int span = 1) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    g->addWidget(label, row, col);
    g->addWidget(field, row, col + 1, 1, span);
    return label;
}

} // namespace

QWidget* AuftragsFormular::buildPage1() {
    auto* page = new QWidget;
    QGridLayout* g = scrolledGrid(page);
    // The grid holds three caption/field pairs side by side in columns 0/1, 2/3 and 4/5.
    m_number = addText(QStringLiteral("AUFTRAGSNUMMER"), 27);
    m_numberLabel = addPair(g, 0, 0, QStringLiteral("Auftragsnummer:"), m_number);
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("DateAuftragDatum"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    addPair(g, 0, 2, QStringLiteral("&Datum:"), m_date);
    // Registered like the text fields so it can be found by its column name.
    m_fields.insert(QStringLiteral("DATUM"), m_date);

    m_customer = new QComboBox;
    m_customer->setObjectName(QStringLiteral("CmbBoxAuftragKunde"));
    m_customer->setMinimumContentsLength(40);
    m_customer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addPair(g, 1, 0, QStringLiteral("&Kunde[Kundennnummer]:"), m_customer, 3);
    m_fields.insert(QStringLiteral("KUNDENNUMMER"), m_customer);
    // activated fires only on a user choice, so the setCurrentIndex call in showHeader does not
    // trigger customerChosen.
    connect(m_customer, &QComboBox::activated, this, &AuftragsFormular::customerChosen);

    m_clerk = new QComboBox;
    m_clerk->setObjectName(QStringLiteral("CmbBoxAuftragSachbearbeiter"));
    addPair(g, 2, 0, QStringLiteral("&Sachbearbearbeiter:"), m_clerk);
    m_fields.insert(QStringLiteral("SACHBEARBEITER"), m_clerk);

    // Four remark fields, BEMERKUNG1 to BEMERKUNG4, in rows 3 to 6.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = addText(QStringLiteral("BEMERKUNG%1").arg(i + 1), 30);
        addPair(g, 3 + i, 0, QStringLiteral("Bemerkung&%1:").arg(i + 1), e);
    }
    auto* del = new QPushButton(QStringLiteral("Del."));
    del->setObjectName(QStringLiteral("BtnAuftragBemerkungenLoeschen"));
    del->setToolTip(QStringLiteral("Bemerkung1-4 löschen"));
    del->setAutoDefault(false);
    g->addWidget(del, 6, 2);
    // Clears all four remark fields in the window only; nothing is saved until OK.
    connect(del, &QPushButton::clicked, this, [this] {
        for (int i = 1; i <= 4; ++i)
            setFieldText(m_fields.value(QStringLiteral("BEMERKUNG%1").arg(i)), QString());
    });

    // The dates of the document on the right.
    QLineEdit* booking = addText(QStringLiteral("BUCHUNGSDATUM"), 20);
    // Booking and creation dates are read-only and are not read back by collectHeader.
    booking->setReadOnly(true);
    addPair(g, 2, 2, QStringLiteral("Buchung:"), booking);
    QLineEdit* created = addText(QStringLiteral("AENDERUNGSDATUM"), 20);
    created->setReadOnly(true);
    addPair(g, 3, 2, QStringLiteral("Erstellung:"), created);
    addPair(g, 4, 2, QStringLiteral("An&gebot:"), addText(QStringLiteral("ANGEBOTSDATUM"), 20));
    addPair(g, 5, 2, QStringLiteral("Auftragsbes&t.:"), addText(QStringLiteral("AUFTRAGSBESTAETIGUNG"), 20));
    // The invoice and delivery-note dates sit in the third pair column, below the related number
    // in row 4.
    addPair(g, 6, 4, QStringLiteral("&Rechnung:"), addText(QStringLiteral("RECHNUNGSDATUM"), 20));
    addPair(g, 5, 4, QStringLiteral("&Lieferschein:"), addText(QStringLiteral("LIEFERSCHEINDATUM"), 20));
    // Read-only; collectHeader does not read it back. applyMode sets its caption to the number of
    // the other document kind.
    QLineEdit* related = addText(QStringLiteral("ZUGEHOERIG_AUFTRAG_ANGEBOT"), 30);
    related->setReadOnly(true);
    m_relatedLabel = addPair(g, 4, 4, QStringLiteral("Angebotsnummer"), related);
    // Only the field columns stretch; the stretching row 7 keeps the pairs packed at the top.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    g->setRowStretch(7, 1);
    return page;
}

QWidget* AuftragsFormular::buildPage2() {
    auto* page = new QWidget;
    QGridLayout* g = scrolledGrid(page);
    addPair(g, 0, 0, QStringLiteral("&Rabatt %:"), addText(QStringLiteral("RABATT"), 20));
    addPair(g, 1, 0, QStringLiteral("S&konto %:"), addText(QStringLiteral("SKONTO"), 20));
    addPair(g, 2, 0, QStringLiteral("Skonto &Tage:"), addText(QStringLiteral("SKONTOTAGE"), 20));
    addPair(g, 3, 0, QStringLiteral("&Zahlbar in x Tagen:"), addText(QStringLiteral("ZAHLUNGSZIEL"), 20));
    addPair(g, 4, 0, QStringLiteral("L&iefertermin:"), addText(QStringLiteral("LIEFERTERMIN"), 20));
    addPair(g, 0, 2, QStringLiteral("Ko&mission:"), addText(QStringLiteral("KOMISSION"), 50));
    addPair(g, 1, 2, QStringLiteral("&Packmaße:"), addText(QStringLiteral("PACKMASSE"), 50));
    m_tax = new QComboBox;
    m_tax->setObjectName(QStringLiteral("CmbBoxAuftragSteuer"));
    m_tax->addItems(kTaxChoices);
    addPair(g, 2, 2, QStringLiteral("St&euer:"), m_tax);
    m_fields.insert(QStringLiteral("STEUER"), m_tax);
    connect(m_tax, &QComboBox::activated, this, &AuftragsFormular::steuerGeaendert);
    // Maximum lengths of FREIFELD1 to FREIFELD4 in order.
    const int widths[4] = {50, 50, 200, 200};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = addText(QStringLiteral("FREIFELD%1").arg(i + 1), widths[i]);
        const QString caption = m_settings.freeFieldCaptions.value(i);
        // The labels are kept so that edit() can apply changed captions on each run; edit()
        // indexes exactly four of them.
        m_freeFieldLabels << addPair(
            g, 5 + i, 0, caption.isEmpty() ? QStringLiteral("Freifeld%1:").arg(i + 1) : caption, e, 3);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(9, 1);
    return page;
}

QWidget* AuftragsFormular::buildPositions() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* bar = new QToolBar(box);
    bar->setObjectName(QStringLiteral("NavigatorAuftragsPos"));
    m_model = new OrderPositionsModel(this);
    m_grid = new QTableView(box);
    m_grid->setObjectName(QStringLiteral("DBGridAuftragsPos"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStyleSheet(
        QStringLiteral("QTableView { selection-background-color: skyblue; selection-color: black; }"));

    // The navigator works through callbacks on the grid and the model.
    NavigatorSetup nav;
    nav.tips = {QStringLiteral("Neue Auftragsposition"), QStringLiteral("Auftragsposition löschen")};
    nav.currentRow = [this] { return m_grid->currentIndex().row(); };
    nav.rowCount = [this] { return m_model->rowCount(); };
    // Clamps the target row into range, e.g. -1 becomes 0 and 10 becomes 2 with three rows; with
    // no rows it does nothing.
    nav.move = [this](int r) {
        if (m_model->rowCount() > 0)
            m_grid->selectRow(std::clamp(r, 0, m_model->rowCount() - 1));
    };
    nav.insert = [this] { positionNeu(); };
    nav.remove = [this] { positionLoeschen(); };
    // Post, cancel and refresh have no work to do and are hidden below.
    nav.post = [] {};
    nav.cancel = [] {};
    nav.refresh = [] {};
    const Navigator n = addNavigator(bar, nav);
    // Positions are changed only through the entry dialog: nothing to save or cancel in the grid.
    n.post->setVisible(false);
    n.cancel->setVisible(false);
    n.refresh->setVisible(false);
    // Kept so that applyMode can hide insert, remove and edit once the document is booked.
    m_insert = n.insert;
    m_remove = n.remove;
    m_edit = bar->addAction(QStringLiteral("✎"));
    m_edit->setObjectName(QStringLiteral("NavBearbeiten"));
    m_edit->setToolTip(QStringLiteral("Auftragsposition bearbeiten"));
    connect(m_edit, &QAction::triggered, this, &AuftragsFormular::positionBearbeiten);
    row->addWidget(bar);

    m_up = new QPushButton(QStringLiteral("▲"), box);
    m_up->setObjectName(QStringLiteral("BtnAuftragsPosHoch"));
    m_up->setToolTip(QStringLiteral("Markierte Auftragsposition eine Zeile nach oben"));
    m_down = new QPushButton(QStringLiteral("▼"), box);
    m_down->setObjectName(QStringLiteral("BtnAuftragsPosRunter"));
    m_down->setToolTip(QStringLiteral("Markierte Auftragsposition eine Zeile nach unten"));
    connect(m_up, &QPushButton::clicked, this, [this] { positionVerschieben(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { positionVerschieben(false); });
    m_neu = new QPushButton(QStringLiteral("&Neu"), box);
    m_neu->setObjectName(QStringLiteral("BtnAuftragNeu"));
    m_neu->setToolTip(QStringLiteral("Löscht alle gespeicherten Auftragspositionen in der Tabelle"));
    connect(m_neu, &QPushButton::clicked, this, &AuftragsFormular::alleLoeschen);
    m_buchen = new QPushButton(QStringLiteral("&Buchen"), box);
    m_buchen->setObjectName(QStringLiteral("BtnAuftragBuchen"));
    connect(m_buchen, &QPushButton::clicked, this, &AuftragsFormular::buchen);
    m_report = new QComboBox(box);
    m_report->setObjectName(QStringLiteral("CmbBoxAuftragReport"));
    m_report->setToolTip(QStringLiteral("Auftragsdokument"));
    m_print = new QPushButton(QStringLiteral("Dr&ucken"), box);
    m_print->setObjectName(QStringLiteral("BtnAuftragDrucken"));
    connect(m_print, &QPushButton::clicked, this, &AuftragsFormular::drucken);
    m_designer = new QPushButton(QStringLiteral("Designer"), box);
    m_designer->setObjectName(QStringLiteral("BtnAuftragDesigner"));
    connect(m_designer, &QPushButton::clicked, this, &AuftragsFormular::designer);
    // The designer exists only for the first invoice document.
    connect(m_report, &QComboBox::currentIndexChanged, this, [this] {
        m_designer->setEnabled(m_report->currentData().toInt() == int(sales::OrderDocument::Invoice1));
    });
    for (QPushButton* b : {m_up, m_down, m_neu, m_buchen, m_print, m_designer}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // With the bar and six buttons in the row, index count - 2 puts the report combo just before
    // Drucken and Designer.
    row->insertWidget(row->count() - 2, m_report);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, &AuftragsFormular::positionBearbeiten);
    // edit() calls apply() after the positions are loaded.
    m_layout = new GridLayoutKeeper(m_session, m_grid, QStringLiteral("APos"));
    return box;
}

// ---------------------------------------------------------------------------------------------

int AuftragsFormular::edit(const sales::OrderHeader& header) {
    // Everything shown is reset for each run, because the same window can be reused for several
    // documents.
    m_header = header;
    m_invoicePrinted = false;
    m_totals->clear();
    m_warning->clear();
    m_pages->setCurrentIndex(0);
    m_abbrechen->setEnabled(true);
    // Reread so that changed free-field captions and the number setting take effect.
    m_settings = sales::orderWindowSettings(m_session);
    for (int i = 0; i < 4; ++i) {
        const QString caption = m_settings.freeFieldCaptions.value(i);
        m_freeFieldLabels[i]->setText(caption.isEmpty() ? QStringLiteral("Freifeld%1:").arg(i + 1) : caption);
    }
    // Clerks and customers are filled before showHeader, which selects the header's entries by
    // looking them up in these lists.
    m_clerk->clear();
    m_clerk->addItems(sales::clerkNames(m_session));
    fillCustomers();
    showHeader();
    reloadPositions();
    // applyMode runs last because it depends on the header's kind and booked state; exec() then
    // blocks until OK or Abbrechen.
    m_layout->apply();
    applyMode();
    m_number->setFocus();
    return exec();
}

// On a database error the list stays as far as it was filled; showHeader then finds no customer
// and leaves the combo unselected.
void AuftragsFormular::fillCustomers() {
    m_customer->clear();
    try {
        for (const sales::CustomerChoice& c : sales::customerChoices(m_session.kundeMain()))
            m_customer->addItem(c.text, c.number);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
}

void AuftragsFormular::showHeader() {
    const sales::OrderHeader& h = m_header;
    setFieldText(m_number, h.number);
    // An invalid date, e.g. on a new document, is shown as today.
    m_date->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    // findData returns -1 when the customer is not in the list, which clears the selection.
    m_customer->setCurrentIndex(m_customer->findData(h.customer));
    // A stored clerk missing from the list is appended so it is kept, e.g. clerks {A, B} and "C"
    // give index 2; an empty clerk selects the first entry, or nothing when the list is empty.
    if (m_clerk->findText(h.clerk) < 0 && !h.clerk.isEmpty())
        m_clerk->addItem(h.clerk);
    m_clerk->setCurrentIndex(h.clerk.isEmpty() ? (m_clerk->count() > 0 ? 0 : -1)
                                               : m_clerk->findText(h.clerk));
    for (int i = 0; i < 4; ++i) {
        setFieldText(m_fields.value(QStringLiteral("BEMERKUNG%1").arg(i + 1)), h.remarks.value(i));
        setFieldText(m_fields.value(QStringLiteral("FREIFELD%1").arg(i + 1)), h.freeFields.value(i));
    }
    const QList<QPair<const char*, QString>> texts = {{"BUCHUNGSDATUM", h.bookingDate},
                                                      {"AENDERUNGSDATUM", h.creationDate},
                                                      {"ANGEBOTSDATUM", h.quoteDate},
                                                      {"AUFTRAGSBESTAETIGUNG", h.confirmationDate},
                                                      {"RECHNUNGSDATUM", h.invoiceDate},
                                                      {"LIEFERSCHEINDATUM", h.deliveryNoteDate},
                                                      {"ZUGEHOERIG_AUFTRAG_ANGEBOT", h.related},
                                                      {"RABATT", h.discount},
                                                      {"SKONTO", h.cashDiscount},
                                                      {"SKONTOTAGE", h.cashDiscountDays},
                                                      {"ZAHLUNGSZIEL", h.paymentTerm},
                                                      {"LIEFERTERMIN", h.deliveryTerm},
                                                      {"KOMISSION", h.commission},
                                                      {"PACKMASSE", h.packageSize}};
    // Fields are found by the same column names that addText registered.
    for (const auto& [column, value] : texts)
        setFieldText(m_fields.value(QLatin1String(column)), value);
    m_tax->setCurrentIndex(int(h.tax));
}

void AuftragsFormular::collectHeader() {
    sales::OrderHeader& h = m_header;
    h.number = m_number->text().trimmed();
    h.date = m_date->date();
    // Only a new document takes the customer from the combo; an existing document keeps its stored
    // customer.
    if (h.isNew && m_customer->currentIndex() >= 0)
        h.customer = m_customer->currentData().toString();
    h.clerk = m_clerk->currentText();
    for (int i = 0; i < 4; ++i) {
        h.remarks[i] = fieldText(m_fields.value(QStringLiteral("BEMERKUNG%1").arg(i + 1)));
        h.freeFields[i] = fieldText(m_fields.value(QStringLiteral("FREIFELD%1").arg(i + 1)));
    }
    const auto text = [this](const char* column) { return fieldText(m_fields.value(QLatin1String(column))); };
    h.quoteDate = text("ANGEBOTSDATUM");
    h.confirmationDate = text("AUFTRAGSBESTAETIGUNG");
    h.invoiceDate = text("RECHNUNGSDATUM");
    h.deliveryNoteDate = text("LIEFERSCHEINDATUM");
    h.discount = text("RABATT");
    h.cashDiscount = text("SKONTO");
    h.cashDiscountDays = text("SKONTOTAGE");
    h.paymentTerm = text("ZAHLUNGSZIEL");
    h.deliveryTerm = text("LIEFERTERMIN");
    h.commission = text("KOMISSION");
    h.packageSize = text("PACKMASSE");
    // An unselected combo (-1) is stored as the first tax mode.
    h.tax = customers::TaxMode(std::max(0, m_tax->currentIndex()));
}

// Applies only to new documents, where the customer can still be chosen.
void AuftragsFormular::customerChosen() {
    if (!m_header.isNew || m_customer->currentIndex() < 0)
        return;
    // Collects the header first, so that entries typed so far survive the showHeader call below.
    collectHeader();
    const QString nr = m_customer->currentData().toString();
    try {
        // Lets sales::applyCustomerTerms update m_header for customer nr; on a database error the
        // customer is still taken and the header shown as it is.
        sales::applyCustomerTerms(m_session, m_header, nr);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    m_header.customer = nr;
    showHeader();
    // Recomputes the totals with the tax mode that showHeader has just set in the combo.
    computeTotals();
}

void AuftragsFormular::applyMode() {
    // Booked documents are read-only: date, customer and all position actions are locked.
    const bool quote = m_header.kind == sales::DocumentKind::Quote;
    const bool editing = !m_header.booked;
    m_numberLabel->setText(
        quote ? (m_header.isNew ? QStringLiteral("Angebotsnummer:") : QStringLiteral("Angebotssnummer:"))
              : QStringLiteral("Auftragsnummer:"));
    m_relatedLabel->setText(quote ? QStringLiteral("Auftragsnummer") : QStringLiteral("Angebotsnummer"));
    // The number can be edited only for a new document, and only when the settings allow it.
    const bool numberEditable = m_header.isNew && m_settings.numberEditable;
    m_number->setReadOnly(!numberEditable);
    m_number->setToolTip(numberEditable ? QStringLiteral("Auftragsnummer, kann geändert werden")
                                        : QStringLiteral("Auftragsnummer, kann nicht mehr geändert werden"));
    m_customer->setEnabled(m_header.isNew && editing);
    m_date->setEnabled(editing);
    m_neu->setEnabled(editing);
    // Quotes cannot be booked.
    m_buchen->setEnabled(editing && !quote);
    for (QAction* a : {m_insert, m_remove, m_edit})
        a->setVisible(editing);
    m_up->setEnabled(editing);
    m_down->setEnabled(editing);
    // The blocker keeps clear() and addItem() from firing the currentIndexChanged lambda; the
    // designer button is set explicitly at the end.
    const QSignalBlocker block(m_report);
    m_report->clear();
    // The document list depends on the booked state.
    for (sales::OrderDocument d : sales::documentChoices(m_header.booked))
        m_report->addItem(sales::documentCaption(d), int(d));
    m_report->setCurrentIndex(0);
    m_designer->setEnabled(m_report->currentData().toInt() == int(sales::OrderDocument::Invoice1));
}

void AuftragsFormular::reloadPositions(std::optional<qint64> select) {
    // Keeps the row of the given id, or else of the marked position; when that id is gone, the
    // first row is selected.
    const std::optional<qint64> keep = select ? select : markedPosition();
    try {
        m_model->setPositions(m_work.positions());
    } catch (const db::DbError& e) {
        // On a read error the grid is emptied rather than left showing stale positions.
        m_model->setPositions({});
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    const int row = keep ? m_model->rowOf(*keep) : -1;
    if (m_model->rowCount() > 0)
        m_grid->selectRow(row >= 0 ? row : 0);
    // computeTotals returns early on an empty list, so callers that can leave no positions clear
    // the totals and warning themselves.
    computeTotals();
}

std::optional<qint64> AuftragsFormular::markedPosition() const {
    // Uses the view's current index; an invalid index gives row -1 and nullopt.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    return m_model->positions().at(row).id;
}

void AuftragsFormular::computeTotals() {
    // Nothing to compute while there are no positions.
    if (m_model->rowCount() == 0)
        return;
    try {
        // Uses the tax mode shown in the combo, not the one stored in m_header.
        const customers::OrderTotals t =
            m_work.totals(customers::TaxMode(std::max(0, m_tax->currentIndex())));
        m_totals->setText(customers::totalsStatusText(t));
        m_warning->setText(t.missingPrice ? cat(msg::ArtikelOhnePreis) : QString());
    } catch (const db::DbError& e) {
        // On a database error the totals label shows the message together with the database text.
        m_totals->setText(settings::message(msgkey::Datenbankfehler) + e.databaseText());
    }
}

void AuftragsFormular::showOutcome(const sales::Outcome& outcome) {
    // Nothing is shown on success or when there is no message; a detail selects the error dialog
    // instead of a plain warning.
    if (outcome.ok || outcome.message.isEmpty())
        return;
    if (outcome.detail.isEmpty())
        warn(this, outcome.message);
    else
        showError(this, outcome.message, outcome.detail);
}

// ---------------------------------------------------------------------------------------------
// Positions

bool AuftragsFormular::editPosition(const sales::OrderPosition* position) {
    // The dialog gets NoCurrentArticle because this window has no article list.
    WarenbewegungenEditFormular dialog(m_session, *m_noArticle,
                                       WarenbewegungenEditFormular::Mode::OrderPosition, this);
    if (position)
        dialog.loadPosition(*position, position->vatRate <= m_settings.reducedRate);
    else
        dialog.presetPosition(fieldText(m_fields.value(QStringLiteral("RABATT"))));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Collects the header so that the write uses the customer currently chosen.
    collectHeader();
    sales::Outcome out;
    try {
        // An id updates the existing position; nullopt inserts a new one.
        out = m_work.write(dialog.positionInput(), m_header.customer,
                           position ? std::optional<qint64>(position->id) : std::nullopt);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return false;
    }
    showOutcome(out);
    // True only when the position was stored, which tells the callers to reload.
    return out.ok;
}

void AuftragsFormular::positionNeu() {
    if (m_header.booked)
        return;
    if (editPosition(nullptr)) {
        reloadPositions();
        // Selects the last row, replacing the selection that reloadPositions kept.
        m_grid->selectRow(m_model->rowCount() - 1);
    }
}

void AuftragsFormular::positionBearbeiten() {
    if (m_header.booked)
        return;
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Copied because reloadPositions replaces the model's list.
    const sales::OrderPosition p = m_model->positions().at(row);
    if (p.booked) {
        inform(this, cat(msg::ListeBewegungSchonGebucht));
        return;
    }
    // Rows without an article number are not opened for editing.
    if (p.article.isEmpty())
        return;
    if (editPosition(&p))
        reloadPositions(p.id);
}

void AuftragsFormular::positionLoeschen() {
    const std::optional<qint64> id = markedPosition();
    if (m_header.booked || !id)
        return;
    // The row is remembered before the reload so that the selection stays in place, e.g. deleting
    // row 4 of five selects row 3, the new last row.
    const int row = m_grid->currentIndex().row();
    try {
        showOutcome(m_work.remove(*id));
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    reloadPositions();
    if (m_model->rowCount() > 0) {
        m_grid->selectRow(std::min(row, m_model->rowCount() - 1));
    } else {
        // Cleared here because computeTotals leaves the old totals when no positions remain.
        m_totals->clear();
        m_warning->clear();
    }
}

void AuftragsFormular::positionVerschieben(bool up) {
    const std::optional<qint64> id = markedPosition();
    if (m_header.booked || !id)
        return;
    sales::Outcome out;
    try {
        // Swaps the position with its neighbour above or below.
        out = m_work.move(*id, up);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msg::BilderTauschenFehler), e);
        return;
    }
    if (!out.ok) {
        // The ends of the table are information; a failed swap an error.
        if (out.detail.isEmpty())
            inform(this, out.message);
        else
            showError(this, out.message, out.detail);
    }
    // Reloads with the moved id, so the selection follows the position to its new row.
    reloadPositions(id);
}

void AuftragsFormular::alleLoeschen() {
    if (m_header.booked) {
        warn(this, cat(msg::AuftragGebuchtKeinLoeschen));
        return;
    }
    // Deleting every position needs a yes from the user.
    if (!askYesNo(this, cat(msg::AuftragspositionenLoeschen)))
        return;
    try {
        m_work.clear();
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    // The grid is reloaded even after an error, so it shows what is actually stored.
    reloadPositions();
    m_totals->clear();
    m_warning->clear();
}

// ---------------------------------------------------------------------------------------------
// Booking, printing, totals, saving

void AuftragsFormular::buchen() {
    // Booking uses the header exactly as it is shown.
    collectHeader();
    GuiAsker asker(this);
    sales::BookingResult r;
    try {
        r = sales::bookOrder(m_session, asker, m_header, m_work);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    switch (r.result) {
    case sales::BookingResult::Booked:
        if (!r.message.isEmpty())
            inform(this, r.message);
        break;
    case sales::BookingResult::Refused:
        if (r.field != sales::BookingResult::Field::None) {
            // "Rabatt %:" or "Skonto %:" is neither empty nor a number.
            m_pages->setCurrentIndex(1);
            m_fields
                .value(r.field == sales::BookingResult::Field::Discount ? QStringLiteral("RABATT")
                                                                        : QStringLiteral("SKONTO"))
                ->setFocus();
            showError(this, r.message);
        } else if (!r.message.isEmpty()) {
            inform(this, r.message);
        }
        break;
    case sales::BookingResult::Failed:
        showError(this, r.message, r.detail);
        break;
    case sales::BookingResult::Cancelled:
        break;
    }
    // The positions are reread whatever the result, so that booked rows turn green.
    reloadPositions();
    if (r.ok()) {
        // Booked: the window can only be left with "&OK", which saves the booked state.
        m_header.booked = true;
        m_header.isNew = false;
        setFieldText(m_fields.value(QStringLiteral("BUCHUNGSDATUM")), m_header.bookingDate);
        // Abbrechen is disabled so that the booked state cannot be dropped by rejecting.
        m_abbrechen->setEnabled(false);
        // applyMode then locks the fields and offers the documents for the booked state.
        applyMode();
    }
}

void AuftragsFormular::drucken() {
    // Returns when no document is selected in the combo.
    if (m_report->currentIndex() < 0)
        return;
    collectHeader();
    const auto document = sales::OrderDocument(m_report->currentData().toInt());
    GuiAsker asker(this);
    ReportUi frontend(this);
    bool printed = false;
    try {
        printed = sales::printOrderDocument(m_session, asker, frontend, m_header, m_work, document);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    // Printing fills the document's empty date.
    showHeader();
    // Only a completed print of one of the three invoice documents sets m_invoicePrinted; the flag
    // is reset in edit().
    if (printed && (document == sales::OrderDocument::Invoice1 ||
                    document == sales::OrderDocument::Invoice2 || document == sales::OrderDocument::Invoice3))
        m_invoicePrinted = true;
}

void AuftragsFormular::designer() {
    // Same rule as the enabled state of the button, checked again in case the method is called
    // directly.
    if (m_report->currentData().toInt() != int(sales::OrderDocument::Invoice1))
        return;
    collectHeader();
    GuiAsker asker(this);
    ReportUi frontend(this);
    try {
        // Without positions the core tells so; the designer gets the invoice's variables.
        sales::designInvoice(m_session, asker, frontend, m_header, m_work);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
}

void AuftragsFormular::steuerGeaendert() {
    // Without positions there are no totals to recompute and no message to give.
    if (m_model->rowCount() == 0)
        return;
    computeTotals();
    inform(this, cat(msg::AuftragssummenNeuBerechnet));
}

void AuftragsFormular::ok() {
    // The totals are computed with the tax mode collected from the combo, and they are saved
    // together with the header and positions.
    collectHeader();
    customers::OrderTotals totals;
    sales::Outcome out;
    try {
        totals = m_work.totals(m_header.tax);
        out = sales::saveOrder(m_session, m_header, totals, m_work.positions());
    } catch (const db::DbError& e) {
        // A database error keeps the window open with all entries.
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    if (!out.ok) {
        // A number that exists already, or a failed save: the window stays open with its entries.
        if (out.detail.isEmpty())
            showError(this, out.message);
        else
            showError(this, out.message, out.detail);
        // For a new document the focus returns to the number, the field most likely at fault.
        if (m_header.isNew) {
            m_pages->setCurrentIndex(0);
            m_number->setFocus();
        }
        return;
    }
    // The dialog closes only after a successful save.
    accept();
}

} // namespace tolvex::ui
