/*
 * Builds and drives the goods-issue tab on top of BuchungsSeite. The constructor adds location,
 * price, customer, serial-table and view widgets to the base's extra grid, and the overrides
 * (buildLists, preset, input, book, the template calls) move data between those widgets and the
 * movements and serials functions. The serial table is filled either one stock number at a time
 * from the numbers grid, or in one go by the first in, first out fill. Which of the two is used
 * depends on m_fifo, set in preset(). The lower grid switches between the issue journal and the
 * stock-numbers model.
 */
#include "warenausgangseite.h"

#include "app/numbers.h"
#include "db/log.h"
#include "grafikformular.h"
#include "gridlayout.h"
#include "locations/locationoverview.h"
#include "locations/stockrule.h"
#include "movements/choices.h"
#include "movements/flow.h"
#include "movements/issue.h"
#include "movements/journal.h"
#include "serials/serialbooking.h"
#include "settings/messages.h"

#include "kundenformular.h"
#include "spaltenbreiten.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace tolvex::ui {

using movements::Field;

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// A cell never set, or cleared by clearContents(), has no item and reads as empty. The text is
// trimmed, so a cell holding only spaces also counts as empty.
QString cell(const QTableWidget* t, int row, int column) {
    const QTableWidgetItem* i = t->item(row, column);
    return i ? i->text().trimmed() : QString();
}

// Always replaces the item. Non-editable items keep rows written by the FIFO fill from being
// changed in the table.
void setCell(QTableWidget* t, int row, int column, const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    t->setItem(row, column, item);
}

} // namespace

WarenausgangSeite::WarenausgangSeite(app::Session& session, ArticleSource article, QWidget* parent)
    : BuchungsSeite(session, movements::Kind::Issue, std::move(article), parent) {
    // Precondition: the base's extra area carries a QGridLayout, because the static_cast does not
    // check it.
    auto* g = static_cast<QGridLayout*>(extraArea()->layout());
    m_lagerort = new QComboBox(this);
    m_lagerort->setObjectName(QStringLiteral("CmbBoxWarenausgangLagerort"));
    g->addWidget(new QLabel(QStringLiteral("Lagerort"), this), 0, 0);
    g->addWidget(m_lagerort, 0, 1);
    // addChartButton may return null. In that case no chart button exists and nothing is
    // connected.
    if (QPushButton* grafik = addChartButton(
            session, g, 0, 2, QStringLiteral("Wählen Sie den Auslagerungsort grafisch"), this)) {
        grafik->setObjectName(QStringLiteral("BtnWarenausgangGrafik"));
        connect(grafik, &QPushButton::clicked, this, [this] {
            openChartChoice(this, TGrafikFormular::Modus::Warenausgang,
                            QStringLiteral("Lagerorte des Artikels"), m_lagerort, m_menge,
                            [this](TGrafikFormular& c) {
                                // Receipt dates that fail to read leave the map empty. The bars
                                // are still built from the current entries of the location box, so
                                // the chart offers exactly what the box offers.
                                QHash<QString, QDate> dates;
                                try {
                                    dates = locations::receiptDates(m_session.lager(), artikel());
                                } catch (const db::DbError& e) {
                                    db::logHandled(e, "receipt dates of the chart not read");
                                }
                                QStringList entries;
                                for (int i = 0; i < m_lagerort->count(); ++i)
                                    entries << m_lagerort->itemText(i);
                                fillSourceBars(c, 1, entries, dates);
                            });
        });
    }
    m_preis = new QLineEdit(this);
    m_preis->setObjectName(QStringLiteral("EditWarenausgangPreis"));
    g->addWidget(new QLabel(QStringLiteral("Preis"), this), 1, 0);
    g->addWidget(m_preis, 1, 1);
    m_kundeCaption = new QLabel(QStringLiteral("Kundennummer:"), this);
    m_kunde = new QLineEdit(this);
    m_kunde->setObjectName(QStringLiteral("EditWarenausgangKundennummer"));
    m_kunde->setMaxLength(30);
    g->addWidget(m_kundeCaption, 2, 0);
    // "A.K." beside the field takes the customer chosen in the customer window.
    m_kundeAK = customerChoiceButton(m_kunde, m_session, this);
    auto* kundeRow = new QHBoxLayout;
    kundeRow->setContentsMargins(0, 0, 0, 0);
    kundeRow->addWidget(m_kunde, 1);
    kundeRow->addWidget(m_kundeAK);
    g->addLayout(kundeRow, 2, 1);
    // Called again in preset(), so the customer row follows each new preset.
    showCustomerPieces({m_kundeCaption, m_kunde, m_kundeAK});
    m_serien = new QTableWidget(serials::kTableRows, 2, this);
    m_serien->setObjectName(QStringLiteral("GridWarenausgangSerien"));
    m_serien->setTabKeyNavigation(false); // one stop; the arrow keys move within it
    m_serien->setHorizontalHeaderLabels({QStringLiteral("Serien-/Chargennummer"), QStringLiteral("Menge")});
    m_serien->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch); // the number takes the room
    keepColumnsReadable(m_serien);
    g->addWidget(m_serien, 3, 0, 1, 2);
    m_ansicht = new QComboBox(this);
    m_ansicht->setObjectName(QStringLiteral("CmbBoxWarenausgangTabellenansicht"));
    m_ansicht->addItems({QStringLiteral("Warenausgänge"), QStringLiteral("Ser./Chargennummern")});
    g->addWidget(new QLabel(QStringLiteral("Tabellenansicht"), this), 4, 0);
    g->addWidget(m_ansicht, 4, 1);
    m_modus = new QLabel(this);
    m_inAusgang = new QPushButton(QStringLiteral("in Warenausgang"), this);
    m_inAusgang->setObjectName(QStringLiteral("BtnWarenausgangInAusgang"));
    g->addWidget(m_modus, 5, 0);
    g->addWidget(m_inAusgang, 5, 1);
    m_numbers = new serials::StockNumbersModel(this);
    // Index 1 of the view box is "Ser./Chargennummern"; any other index shows the journal.
    connect(m_ansicht, &QComboBox::currentIndexChanged, this, [this](int i) { showSerialView(i == 1); });
    connect(m_inAusgang, &QPushButton::clicked, this, &WarenausgangSeite::takeIntoIssue);
}

void WarenausgangSeite::buildLists() {
    // Cleared first, so a new article never keeps the previous article's locations. With no
    // article the box stays empty.
    m_lagerort->clear();
    const QString a = artikel();
    if (a.isEmpty())
        return;
    movements::SourceList list;
    try {
        list = movements::issueLocations(m_session.lager(), a);
    } catch (const db::DbError& e) {
        // the list stays empty; the booking checks the location itself
        db::logHandled(e, "issue locations not listed");
    }
    m_lagerort->addItems(list.texts());
    // list.selected picks the proposed entry. A value of -1 leaves no entry current.
    m_lagerort->setCurrentIndex(list.selected);
}

void WarenausgangSeite::preset() {
    const movements::IssuePreset p = movements::issuePreset(m_session, artikel());
    presetCommon(p.nummer, p.nummerCaption, p.menge, p.mengeFixed, p.sachbearbeiter, p.drucken,
                 p.bemerkungenSichtbar, p.bemerkungCaptions);
    m_preis->setText(p.preis);
    showCustomerPieces({m_kundeCaption, m_kunde, m_kundeAK});
    // Read by takeIntoIssue() to choose between taking numbers by hand and the FIFO fill.
    m_fifo = p.fifo;
    m_modus->setText(p.modusText);
    m_serien->setVisible(p.serien);
    // Entering the table by Tab opens no editor (an open editor would pass Tab on cell by cell).
    m_serien->setEditTriggers(p.fifo
                                  ? QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers)
                                  : QAbstractItemView::AllEditTriggers &
                                        ~QAbstractItemView::EditTriggers(QAbstractItemView::CurrentChanged));
    m_ansicht->setVisible(p.serien);
    // With serial numbers on, the grid starts on the numbers in stock.
    if (p.serien)
        m_ansicht->setCurrentIndex(1);
    // Without serials the journal is shown whatever the view box holds.
    showSerialView(p.serien && m_ansicht->currentIndex() == 1);
}

void WarenausgangSeite::clearOwnFields() {
    // -1 leaves no location chosen, which chooseLocation() treats as free to set.
    m_lagerort->setCurrentIndex(-1);
    m_preis->clear();
    m_kunde->clear();
    m_kunde->setToolTip(QString());
    m_serien->clearContents();
}

// The stock numbers are reloaded each time they are shown, so they follow the current article. The
// journal branch reapplies the grid's column layout. The journal's print button is shown only with
// the journal, while the "in Warenausgang" button and the mode label are shown only with the
// numbers.
void WarenausgangSeite::showSerialView(bool serials) {
    if (serials) {
        m_numbers->load(m_session.lager(), artikel());
        m_grid->setModel(m_numbers);
        m_gridCaption->setText(QStringLiteral("Serien-/Chargennummern"));
    } else {
        m_grid->setModel(m_journal);
        m_gridCaption->setText(QStringLiteral("Warenausgänge"));
        m_layout->apply(false);
    }
    m_druckenJournal->setVisible(!serials);
    m_inAusgang->setVisible(serials);
    m_modus->setVisible(serials);
}

void WarenausgangSeite::chooseLocation(int lager, const QString& ort) {
    // A location already chosen wins. When several numbers from different locations are taken,
    // only the first number's location is set; the later ones leave it as it is.
    if (m_lagerort->currentIndex() >= 0)
        return;
    // Entries are looked up with the formatted location followed by " [", with the box's current
    // texts as candidates.
    const int at = locations::findEntry(
        [&] {
            QStringList t;
            for (int i = 0; i < m_lagerort->count(); ++i)
                t << m_lagerort->itemText(i);
            return t;
        }(),
        locations::formatEntry(lager, ort) + QStringLiteral(" ["));
    if (at >= 0)
        m_lagerort->setCurrentIndex(at);
}

// By hand, the number in the grid's current row goes into the serial table and its quantity is
// added to Menge. In FIFO mode the whole table is rebuilt from Menge.
void WarenausgangSeite::takeIntoIssue() {
    const QList<serials::StockNumber>& numbers = m_numbers->rows();
    // No stock numbers are loaded for the article, so there is nothing to take.
    if (numbers.isEmpty()) {
        asker().inform(cat().text(msg::KeineSeriennummern));
        return;
    }
    QList<serials::IssueRow> table;
    for (int r = 0; r < m_serien->rowCount(); ++r)
        table << serials::IssueRow{cell(m_serien, r, 0), cell(m_serien, r, 1)};
    if (!m_fifo) {
        // The button is visible only in the numbers view, where the grid's model is m_numbers. Its
        // current row therefore indexes numbers.
        const QModelIndex i = m_grid->currentIndex();
        if (!i.isValid())
            return;
        const serials::StockNumber& n = numbers.at(i.row());
        int row = -1;
        // takeNumber checks the table for the number and for a free row, and reports the row it
        // used through `row`.
        switch (serials::takeNumber(table, n.nummer, n.menge, &row)) {
        case serials::TakeResult::AlreadyInTable:
            asker().error(cat().text(msg::SeriennummerSchonInTabelle));
            return;
        case serials::TakeResult::TableFull:
            asker().inform(cat().text(msg::SerientabelleVoll));
            return;
        case serials::TakeResult::Taken:
            break;
        }
        setCell(m_serien, row, 0, n.nummer, true);
        setCell(m_serien, row, 1, app::formatGermanNumber(n.menge), true);
        chooseLocation(n.lager, n.ort);
        // Menge grows by each taken number. For example, Menge "2" and a number holding 1,5 give
        // 3,5. An unreadable Menge counts as 0.
        const std::optional<double> menge = app::parseGermanNumber(m_menge->text());
        m_menge->setText(app::formatGermanNumber(menge.value_or(0) + n.menge));
        return;
    }
    // Cleared before the fill, so a failed fill leaves an empty table and not stale rows.
    m_serien->clearContents();
    const auto filled = serials::fifoFill(m_session.lager(), artikel(), m_menge->text());
    if (const auto* e = std::get_if<serials::FifoError>(&filled)) {
        asker().error(serials::fifoMessage(*e));
        return;
    }
    const QList<serials::FifoRow> rows = std::get<QList<serials::FifoRow>>(filled);
    // The rows are written read-only. Each row offers its location, but only the first is taken,
    // because chooseLocation() stops once one is chosen.
    for (int r = 0; r < rows.size(); ++r) {
        setCell(m_serien, r, 0, rows.at(r).nummer, false);
        setCell(m_serien, r, 1, app::formatGermanNumber(rows.at(r).menge), false);
        chooseLocation(rows.at(r).lager, rows.at(r).ort);
    }
}

bool WarenausgangSeite::startFromLocation(const locations::LocationRef& ref) {
    const QList<locations::LocationRow> rows = locations::articleLocations(m_session.lager(), artikel());
    if (rows.isEmpty()) {
        asker().inform(cat().text(msg::ArtikelOhneLagerorte));
        return false;
    }
    const locations::LocationRow* row = nullptr;
    // When several rows match, the last one is used. No match returns false without a message.
    for (const locations::LocationRow& r : rows)
        if (r.key.ref() == ref)
            row = &r;
    if (!row)
        return false;
    // The master's block on the location is checked before the article's own block on that
    // location.
    if (movements::readMaster(m_session.lager(), ref, false).gesperrt) {
        asker().error(cat().text(msg::LagerortGesperrt));
        return false;
    }
    if (row->gesperrt) {
        asker().error(cat().text(msg::LagerortFuerArtikelGesperrt));
        return false;
    }
    if (row->bestand <= 0) {
        asker().error(cat().text(msg::KeinLagerortbestand));
        return false;
    }
    const double stock = row->bestand;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            tabs->setCurrentWidget(this); // entering the tab prepares it
            break;
        }
    // If switching tabs did not make the page visible (no tab widget above it, or the window
    // hidden), enter() prepares the page directly.
    if (!isVisible())
        enter();
    m_menge->setText(app::formatGermanNumber(stock));
    // Reset to -1 first, because chooseLocation() only sets a location when none is chosen.
    // Otherwise the proposal from buildLists() would stay.
    m_lagerort->setCurrentIndex(-1);
    chooseLocation(ref.lager, ref.ort);
    return true;
}

void WarenausgangSeite::quantityDoubleClicked() {
    // Only when Menge is enabled: fills in the article's whole stock, as given by articleDefaults.
    if (m_menge->isEnabled())
        m_menge->setText(
            app::formatGermanNumber(movements::articleDefaults(m_session.lager(), artikel()).lagerbestand));
}

void WarenausgangSeite::locationStockRefused(const movements::Result& r) {
    // The quantity was refused as too high for the location. Menge is set to that location's stock
    // and focused before the message appears.
    m_menge->setText(app::formatGermanNumber(r.locationStock));
    m_menge->setFocus();
    asker().inform(r.message);
}

movements::IssueInput WarenausgangSeite::input() const {
    movements::IssueInput in;
    in.artikelnummer = artikel();
    in.datum = m_datum->date();
    in.menge = m_menge->text();
    in.lagerort = m_lagerort->currentText();
    in.nummer = m_nummer->text();
    in.preis = m_preis->text();
    in.sachbearbeiter = m_sachbearbeiter->currentText();
    in.bemerkungen = remarks();
    // A hidden customer field, or a hidden serial table below, contributes nothing to the input.
    in.kundennummer = m_kunde->isHidden() ? QString() : m_kunde->text();
    in.drucken = m_drucken->isChecked();
    if (!m_serien->isHidden())
        for (int r = 0; r < m_serien->rowCount(); ++r)
            in.serien << serials::IssueRow{cell(m_serien, r, 0), cell(m_serien, r, 1)};
    return in;
}

movements::Result WarenausgangSeite::saveAsTemplate() {
    movements::IssueInput in = input();
    const movements::Result result = movements::saveIssueTemplate(m_session, asker(), in);
    // in.menge is written back after the call, so any change saveIssueTemplate makes to it shows
    // in the field.
    m_menge->setText(in.menge);
    return result;
}

movements::TemplateLists WarenausgangSeite::currentLists() const {
    movements::TemplateLists lists;
    // Only the source list is handed over; the templates choose among the location entries.
    for (int i = 0; i < m_lagerort->count(); ++i)
        lists.source << m_lagerort->itemText(i);
    return lists;
}

void WarenausgangSeite::chooseEntries(const movements::TemplateFill& fill) {
    // findText gives -1 when the template's location is not in the list, which leaves no location
    // chosen.
    m_lagerort->setCurrentIndex(m_lagerort->findText(fill.source));
}

movements::Result WarenausgangSeite::book() {
    movements::IssueInput in = input();
    const movements::Result result = movements::bookIssue(m_session, asker(), in, flowOptions());
    // Menge is rewritten from in only when the booking is refused or stopped. On every other
    // status the field is left as the booking leaves it.
    if (result.status == movements::Status::Refused || result.status == movements::Status::Stopped)
        m_menge->setText(in.menge);
    return result;
}

QWidget* WarenausgangSeite::fieldWidget(Field field, int index) const {
    switch (field) {
    case Field::Lagerort:
        return m_lagerort;
    case Field::Preis:
        return m_preis;
    case Field::Kundennummer:
        return m_kunde;
    case Field::SerieNummer:
    case Field::SerieMenge:
        // For the serial fields the named cell is made current as a side effect, so focus lands on
        // the row that `index` names. All other fields fall to the base.
        m_serien->setCurrentCell(index, field == Field::SerieNummer ? 0 : 1);
        return m_serien;
    default:
        break;
    }
    return BuchungsSeite::fieldWidget(field, index);
}

} // namespace tolvex::ui
