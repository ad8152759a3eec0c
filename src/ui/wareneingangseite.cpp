/*
 * The receipt page of the booking screen: it puts its own controls (bill-of-materials button,
 * storage location choice with an optional chart chooser, price, customer number, a serial/batch
 * table, a table view switch and a label print) into the grid of the base page's extra area, and
 * fills in the base page's steps. buildLists fills the location model for the current article,
 * preset applies the receipt settings and visibility, input gathers the widgets into a
 * ReceiptInput, and book hands that to the receipt booking and writes back the values it rewrote.
 * The page's grid is shared: showSerialView swaps it between the journal model and the stock
 * numbers model, and printLabels acts only while the numbers model is shown.
 */
#include "wareneingangseite.h"

#include "app/rights.h"
#include "db/log.h"
#include "dialogs.h"
#include "grafikformular.h"
#include "gridlayout.h"
#include "kundenformular.h"
#include "locations/choicelist.h"
#include "movements/journal.h"
#include "movements/receipt.h"
#include "movements/slips.h"
#include "reports/catalogue.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "serials/serialbooking.h"
#include "settings/messages.h"
#include "spaltenbreiten.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

namespace tolvex::ui {

using movements::Field;

namespace {

// A table of `rows` data rows under a header row, every cell an empty text.
QTableWidget* serialTable(const QStringList& headers, QWidget* parent) {
    // One column per header, so the three headers used below give three columns.
    auto* t = new QTableWidget(serials::kTableRows, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch); // the number takes the room
    keepColumnsReadable(t);
    return t;
}

// A cell the user never touched has no item, so it reads as an empty string; trimming makes a cell
// of spaces read as empty too.
QString cell(const QTableWidget* t, int row, int column) {
    const QTableWidgetItem* i = t->item(row, column);
    return i ? i->text().trimmed() : QString();
}

// The item is created on demand, because an untouched cell has none to set text on.
void setCell(QTableWidget* t, int row, int column, const QString& text) {
    if (!t->item(row, column))
        t->setItem(row, column, new QTableWidgetItem);
    t->item(row, column)->setText(text);
}

} // namespace

WareneingangSeite::WareneingangSeite(app::Session& session, ArticleSource article, QWidget* parent)
    : BuchungsSeite(session, movements::Kind::Receipt, std::move(article), parent) {
    // The extra area's layout is used as a grid; the controls below fill its rows 0 to 7.
    auto* g = static_cast<QGridLayout*>(extraArea()->layout());
    // "Stcklst.Prüf.": the bill of materials for the quantity above; enabled with "&Buchen".
    m_stueckliste = new QPushButton(QStringLiteral("Stcklst.Prüf."), this);
    m_stueckliste->setObjectName(QStringLiteral("BtnWareneingangStckLstPruef"));
    m_stueckliste->setToolTip(QStringLiteral("Druckt einen Stücklisten-Report mit obiger Menge"));
    m_stueckliste->setEnabled(false);
    g->addWidget(m_stueckliste, 0, 1, Qt::AlignRight);
    // The button starts disabled and is re-evaluated on every quantity change: enabled only with
    // booking rights and a non-empty quantity.
    connect(m_menge, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_stueckliste->setEnabled(app::WarehouseRights::from(m_session.rights()).booking && !t.isEmpty());
    });
    connect(m_stueckliste, &QPushButton::clicked, this, &WareneingangSeite::printBillOfMaterials);
    m_lagerort = new QComboBox(this);
    m_lagerort->setObjectName(QStringLiteral("CmbBoxWareneingangLagerort"));
    m_choices = new locations::LocationChoiceModel(this);
    setChoiceModel(m_lagerort, m_choices);
    g->addWidget(new QLabel(QStringLiteral("Lagerort"), this), 1, 0);
    g->addWidget(m_lagerort, 1, 1);
    // The chart button may not be created; then the location is chosen from the combo box alone.
    if (QPushButton* grafik = addChartButton(
            session, g, 1, 2, QStringLiteral("Wählen Sie den Einlagerungsort grafisch"), this)) {
        grafik->setObjectName(QStringLiteral("BtnWareneingangGrafik"));
        connect(grafik, &QPushButton::clicked, this, [this] {
            openChartChoice(this, TGrafikFormular::Modus::Wareneingang, receiptChartTitle(), m_lagerort,
                            m_menge, [this](TGrafikFormular& c) { fillReceiptBars(c, m_choices->list()); });
        });
    }
    m_preisCaption = new QLabel(QStringLiteral("Preis"), this);
    m_preis = new QLineEdit(this);
    m_preis->setObjectName(QStringLiteral("EditWareneingangPreis"));
    // Digits and the decimal separator only.
    m_preis->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_preis));
    g->addWidget(m_preisCaption, 2, 0);
    g->addWidget(m_preis, 2, 1);
    m_kundeCaption = new QLabel(QStringLiteral("Kundennummer"), this);
    m_kunde = new QLineEdit(this);
    m_kunde->setObjectName(QStringLiteral("EditWareneingangKundennummer"));
    m_kunde->setMaxLength(30);
    g->addWidget(m_kundeCaption, 3, 0);
    // "A.K." beside the field takes the customer chosen in the customer window.
    m_kundeAK = customerChoiceButton(m_kunde, m_session, this);
    auto* kundeRow = new QHBoxLayout;
    kundeRow->setContentsMargins(0, 0, 0, 0);
    kundeRow->addWidget(m_kunde, 1);
    kundeRow->addWidget(m_kundeAK);
    g->addLayout(kundeRow, 3, 1);
    // The caption, field and "A.K." button are shown or hidden together; preset repeats this after
    // new settings.
    showCustomerPieces({m_kundeCaption, m_kunde, m_kundeAK});
    m_serien = serialTable({QStringLiteral("Serien-/Chargennummer"), QStringLiteral("Menge"),
                            QStringLiteral("Haltbarkeitsdatum")},
                           this);
    m_serien->setObjectName(QStringLiteral("GridWareneingangSerien"));
    m_serien->setTabKeyNavigation(false); // one stop; the arrow keys move within it
    g->addWidget(m_serien, 4, 0, 1, 2);

    // "Tabellenansicht": the journal or the numbers in stock, with their label print.
    m_ansicht = new QComboBox(this);
    m_ansicht->setObjectName(QStringLiteral("CmbBoxWareneingangTabellenansicht"));
    m_ansicht->addItems({QStringLiteral("Wareneingänge"), QStringLiteral("Ser./Chargennummern")});
    m_etikettenCaption = new QLabel(QStringLiteral("Anzahl Etiketten /Ser./Chargennr."), this);
    m_etiketten = new QSpinBox(this);
    m_etiketten->setObjectName(QStringLiteral("SpinWareneingangEtiketten"));
    m_etiketten->setRange(1, 999);
    m_etiketten->setToolTip(QStringLiteral("Anzahl Etiketten /Ser./Chargennr."));
    m_etikettenCaption->setBuddy(m_etiketten);
    m_etikettenDrucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    m_etikettenDrucken->setObjectName(QStringLiteral("BtnWareneingangEtiketten"));
    g->addWidget(new QLabel(QStringLiteral("Tabellenansicht"), this), 5, 0);
    g->addWidget(m_ansicht, 5, 1);
    g->addWidget(m_etikettenCaption, 6, 0);
    g->addWidget(m_etiketten, 6, 1);
    g->addWidget(m_etikettenDrucken, 7, 1);
    m_numbers = new serials::StockNumbersModel(this);
    // Index 1 is "Ser./Chargennummern"; any other index shows the journal.
    connect(m_ansicht, &QComboBox::currentIndexChanged, this, [this](int i) { showSerialView(i == 1); });
    connect(m_etikettenDrucken, &QPushButton::clicked, this, &WareneingangSeite::printLabels);
}

void WareneingangSeite::buildLists() {
    // The model is cleared first, so without an article the choice stays empty.
    m_choices->clear();
    const QString a = artikel();
    if (a.isEmpty())
        return;
    // The notice lives until this method returns, covering the whole read.
    const StatusNotice notice(this,
                              settings::MessageCatalogue::builtIn().text(msgkey::GeeigneteLagerorteEinlesen));
    locations::ChoiceList list;
    try {
        // With the chart button the list carries the stock figures of its bars.
        locations::readSuitableLocations(
            m_session.lager(), a, locations::proposalMode(m_session.settings()),
            m_session.settings().flag(QStringLiteral("WARENBEWEGUNGEN_GRAFISCH")), list);
    } catch (const db::DbError& e) {
        // A failure ends the building; the entries read so far stay.
        db::logHandled(e, "suitable locations listed only in part");
    }
    // The selected index is read before the list is moved into the model.
    const int selected = list.selected;
    m_choices->setList(std::move(list));
    // The index preselects the proposed location; -1 leaves the combo with no selection.
    m_lagerort->setCurrentIndex(selected);
}

void WareneingangSeite::preset() {
    const movements::ReceiptPreset p = movements::receiptPreset(m_session, artikel());
    presetCommon(p.nummer, p.nummerCaption, p.menge, p.mengeFixed, p.sachbearbeiter, p.drucken,
                 p.bemerkungenSichtbar, p.bemerkungCaptions);
    m_preis->setVisible(p.preisSichtbar);
    m_preisCaption->setVisible(p.preisSichtbar);
    showCustomerPieces({m_kundeCaption, m_kunde, m_kundeAK});
    // The serial table and the view switch follow the same setting; if serials are off, the
    // journal is shown whatever the switch holds.
    m_serien->setVisible(p.serien);
    m_ansicht->setVisible(p.serien);
    showSerialView(p.serien && m_ansicht->currentIndex() == 1);
}

void WareneingangSeite::clearOwnFields() {
    // Index -1 empties the location choice; clearContents drops the serial cells but keeps the
    // rows.
    m_lagerort->setCurrentIndex(-1);
    m_preis->clear();
    m_kunde->clear();
    m_kunde->setToolTip(QString());
    m_serien->clearContents();
}

void WareneingangSeite::showSerialView(bool serials) {
    if (serials) {
        // The numbers are read again each time the view is shown, so they belong to the current
        // article.
        m_numbers->load(m_session.lager(), artikel());
        m_grid->setModel(m_numbers);
        m_gridCaption->setText(QStringLiteral("Serien-/Chargennummern"));
    } else {
        m_grid->setModel(m_journal);
        m_gridCaption->setText(QStringLiteral("Wareneingänge"));
        // Only the journal branch reapplies the layout.
        m_layout->apply(false);
    }
    // The journal print and the label controls are shown in turn, never at once.
    m_druckenJournal->setVisible(!serials);
    m_etikettenCaption->setVisible(serials);
    m_etiketten->setVisible(serials);
    m_etikettenDrucken->setVisible(serials);
}

void WareneingangSeite::printBillOfMaterials() {
    const QString a = artikel();
    // Without an article or a quantity nothing is printed and nothing is reported.
    if (a.isEmpty() || m_menge->text().isEmpty())
        return;
    ReportUi frontend(this);
    movements::printBillOfMaterials(m_session, frontend, a, m_menge->text());
}

void WareneingangSeite::printLabels() {
    const QModelIndex i = m_grid->currentIndex();
    // Labels are printed only while the grid shows the numbers and a row is current.
    if (m_grid->model() != m_numbers || !i.isValid())
        return;
    // The view's row is used directly as the index into the model's rows.
    const serials::StockNumber& n = m_numbers->rows().at(i.row());
    ReportUi frontend(this);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("EtikettS");
    job.project = QStringLiteral("EtikettS.lbl");
    job.type = reports::ProjectType::Label;
    job.data.statement = QStringLiteral(
        "SELECT * FROM Seriennummern WHERE (Artikelnummer = :P1) and (Serienchargennummer = :P2)");
    // The two named parameters bind the article and the serial/batch number of that row.
    job.data.params = {{QStringLiteral("P1"), n.artikelnummer}, {QStringLiteral("P2"), n.nummer}};
    job.target = reports::Target::Printer;
    // One copy per label, from the spin box's range of 1 to 999.
    job.extras.copies = m_etiketten->value();
    reports::warehouseReportControl(m_session, frontend)->run(job);
}

movements::ReceiptInput WareneingangSeite::input() const {
    movements::ReceiptInput in;
    in.artikelnummer = artikel();
    in.datum = m_datum->date();
    in.menge = m_menge->text();
    in.lagerort = m_lagerort->currentText();
    in.nummer = m_nummer->text();
    in.preis = m_preis->text();
    in.sachbearbeiter = m_sachbearbeiter->currentText();
    in.bemerkungen = remarks();
    // A hidden customer field gives an empty number, even if it still holds text.
    in.kundennummer = m_kunde->isHidden() ? QString() : m_kunde->text();
    in.drucken = m_drucken->isChecked();
    // While the table shows, every row is taken in table order, empty ones included; row r of the
    // input is row r of the table.
    if (!m_serien->isHidden())
        for (int r = 0; r < m_serien->rowCount(); ++r)
            in.serien << serials::ReceiptRow{cell(m_serien, r, 0), cell(m_serien, r, 1),
                                             cell(m_serien, r, 2)};
    return in;
}

movements::Result WareneingangSeite::saveAsTemplate() {
    movements::ReceiptInput in = input();
    const movements::Result result = movements::saveReceiptTemplate(m_session, asker(), in);
    // The template save may rewrite the quantity, so the field shows the value that was saved.
    m_menge->setText(in.menge);
    return result;
}

movements::TemplateLists WareneingangSeite::currentLists() const {
    // The first list stays empty; the second holds the location texts in model order.
    return {{}, m_choices->list().texts()};
}

void WareneingangSeite::chooseEntries(const movements::TemplateFill& fill) {
    // A target not in the combo gives -1 and so clears the location choice.
    m_lagerort->setCurrentIndex(m_lagerort->findText(fill.target));
}

movements::Result WareneingangSeite::book() {
    movements::ReceiptInput in = input();
    const movements::Result result = movements::bookReceipt(m_session, asker(), in, flowOptions());
    // The checks rewrite the quantity and the shelf-life dates.
    if (result.status == movements::Status::Refused || result.status == movements::Status::Stopped) {
        m_menge->setText(in.menge);
        // Only non-empty dates are written back, into column 2 of the same row, since input adds
        // the table rows in order.
        for (int r = 0; r < in.serien.size(); ++r)
            if (!in.serien.at(r).haltbarkeit.isEmpty())
                setCell(m_serien, r, 2, in.serien.at(r).haltbarkeit);
    }
    return result;
}

QWidget* WareneingangSeite::fieldWidget(Field field, int index) const {
    switch (field) {
    case Field::Lagerort:
        return m_lagerort;
    case Field::Preis:
        return m_preis;
    case Field::Kundennummer:
        return m_kunde;
    case Field::SerieNummer:
    case Field::SerieMenge:
    case Field::SerieHaltbarkeit:
        // The index picks the row and the field the column: SerieMenge with index 3 makes row 3,
        // column 1 current before the table is returned.
        m_serien->setCurrentCell(index, field == Field::SerieNummer ? 0 : field == Field::SerieMenge ? 1 : 2);
        return m_serien;
    default:
        break;
    }
    // Fields not on this page are resolved by the base page.
    return BuchungsSeite::fieldWidget(field, index);
}

} // namespace tolvex::ui
