/*
 * The orders page inside the customer form. It shows a grid of orders with buttons to create,
 * edit, copy and cancel orders, open the open-items window and print order lists, plus a filter to
 * the current customer and a step-through search. The rights are read once at construction and
 * decide which buttons are enabled and whether the tab is visible at all. Creating, editing and
 * copying go through runWindow: it opens the order window and, after a printed invoice, creates an
 * open item. reread then reloads the list and selects the saved order. The search history is
 * loaded in the constructor and saved in the destructor.
 */
#include "auftraegeseite.h"

#include "articles/gridsearch.h"
#include "auftragsformular.h"
#include "dialogs.h"
#include "gridlayout.h"
#include "kundenformular.h"
#include "offenepostenformular.h"
#include "reports/reportui.h"
#include "sales/openitems.h"
#include "sales/orderbooking.h"
#include "settings/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// Marks the search over all shown columns; suchen compares the field box's text with it.
const QString kAlleFelder = QStringLiteral("< Alle Datenfelder >");

QString cat(int id) {
    // Looks up a message text by its id.
    return settings::message(id);
}

} // namespace

AuftraegeSeite::AuftraegeSeite(app::Session& session, KundenFormular& kunden, QWidget* parent)
    : QWidget(parent), m_session(session), m_kunden(kunden), m_rights(sales::orderRights(session)) {
    setObjectName(QStringLiteral("AuftraegeSeite"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Kunden-Auftragsverwaltung"), this);
    heading->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    layout->addWidget(heading);

    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    m_filter = new QToolButton(this);
    m_filter->setObjectName(QStringLiteral("SpeedBtnAuftragFilter"));
    m_filter->setText(QStringLiteral("&Filter"));
    m_filter->setCheckable(true);
    m_filter->setToolTip(QStringLiteral("Filter ein/aus - nur Aufträge des akt. Kunden zeigen"));
    m_filterLabel = new QLabel(QStringLiteral("Nur aktueller Kunde"), this);
    m_filterLabel->setObjectName(QStringLiteral("LabelAuftragFilter"));
    m_filterLabel->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    m_filterLabel->hide();
    m_searchToggle = new QToolButton(this);
    m_searchToggle->setObjectName(QStringLiteral("SpeedBtnAuftragSuchen"));
    m_searchToggle->setText(QStringLiteral("S&uchfunktion"));
    m_searchToggle->setCheckable(true);
    m_searchToggle->setToolTip(QStringLiteral("Auftrags-Suchfunktion aktivieren/deaktivieren"));
    bar->addWidget(m_filter);
    bar->addWidget(m_filterLabel);
    bar->addWidget(m_searchToggle);

    // Creates a named button, connects its click to the given slot and adds it to the bar. The
    // slot is taken generically, so each lambda type fits.
    const auto button = [this, bar](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    QPushButton* neuButton = button(QStringLiteral("&Neu"), "BtnAuftragNeu", [this] { neu(); });
    QPushButton* edit =
        button(QStringLiteral("B&earbeiten"), "BtnAuftragBearbeiten", [this] { bearbeiten(); });
    QPushButton* copy = button(QStringLiteral("K&opieren"), "BtnAuftragKopieren", [this] { kopieren(); });
    QPushButton* cancel =
        button(QStringLiteral("S&tornieren"), "BtnAuftragStornieren", [this] { stornieren(); });
    // The four editing buttons depend on the change right. Each method checks the right again,
    // because a double-click can reach bearbeiten without a button.
    for (QPushButton* b : {neuButton, edit, copy, cancel})
        b->setEnabled(m_rights.change);
    QPushButton* items =
        button(QStringLiteral("Offene &Posten"), "BtnOffenePosten", [this] { offenePosten(); });
    items->setEnabled(m_rights.openItems);
    auto* print = new QPushButton(QStringLiteral("D&rucken"), this);
    print->setObjectName(QStringLiteral("BtnAuftraegeDrucken"));
    auto* menu = new QMenu(print);
    for (sales::OrderListPrint p : sales::orderListPrints())
        menu->addAction(sales::orderListPrintCaption(p), this, [this, p] { drucken(p); });
    print->setMenu(menu);
    bar->addWidget(print);
    bar->addStretch();

    // The search panel, shown by its toggle.
    m_searchPanel = new QWidget(this);
    auto* search = new QHBoxLayout(m_searchPanel);
    search->setContentsMargins(0, 0, 0, 0);
    m_field = new QComboBox(m_searchPanel);
    m_field->setObjectName(QStringLiteral("CmbBoxAuftragSuchfeld"));
    m_operator = new QComboBox(m_searchPanel);
    m_operator->setObjectName(QStringLiteral("CmbBoxAuftragOperator"));
    m_operator->addItem(QStringLiteral("="));
    m_term = new QComboBox(m_searchPanel);
    m_term->setObjectName(QStringLiteral("CmbBoxAuftragSuchbegriff"));
    m_term->setEditable(true);
    m_term->setMinimumWidth(200);
    m_suchen = new QPushButton(QStringLiteral("&Suchen"), m_searchPanel);
    m_suchen->setObjectName(QStringLiteral("BtnAuftragSuchen"));
    // The casts give the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_operator),
                       static_cast<QWidget*>(m_term), static_cast<QWidget*>(m_suchen)})
        search->addWidget(w);
    search->addStretch();
    m_searchPanel->hide();
    layout->addWidget(m_searchPanel);

    m_list = new sales::OrderListModel(session.kundeLager(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridAuftraege"));
    m_grid->setModel(m_list);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStyleSheet(
        QStringLiteral("QTableView { selection-background-color: skyblue; selection-color: black; }"));
    m_grid->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(m_grid, 1);
    // Stores and restores the grid's column layout under the key "Auftrag"; it is applied in
    // showEvent.
    m_layout = new GridLayoutKeeper(session, m_grid, QStringLiteral("Auftrag"));

    // Clicking a header sorts by that section's field.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &AuftraegeSeite::sortieren);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_rights.change)
            bearbeiten();
    });
    connect(m_filter, &QToolButton::toggled, this, &AuftraegeSeite::filterUmschalten);
    connect(m_searchToggle, &QToolButton::toggled, this, [this](bool on) {
        m_searchPanel->setVisible(on);
        // The field list is rebuilt each time the panel opens, so it follows the columns shown at
        // that moment. Names are upper-cased.
        if (on) {
            // The shown columns of the list, in the grid's order.
            m_field->clear();
            m_field->addItem(kAlleFelder);
            for (int column : shownColumns(m_grid))
                m_field->addItem(m_list->record().fieldName(column).toUpper());
            m_term->setFocus();
        }
    });
    connect(m_field, &QComboBox::currentIndexChanged, this, &AuftraegeSeite::resetSearch);
    connect(m_term, &QComboBox::editTextChanged, this, &AuftraegeSeite::resetSearch);
    connect(m_suchen, &QPushButton::clicked, this, &AuftraegeSeite::suchen);
    // Follows the current row of the customer grid; customerChanged does nothing while the filter
    // is off.
    connect(kunden.customerGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AuftraegeSeite::customerChanged);

    // The history is loaded from the session's private settings before its terms fill the box; the
    // edit then starts empty.
    m_history.load(session.privat());
    m_term->addItems(m_history.terms());
    m_term->setCurrentText(QString());
    // First load of the list; with no saved order given, the row is kept by position.
    reread();
}

AuftraegeSeite::~AuftraegeSeite() {
    // Writes the search history back to the same private settings it was loaded from.
    m_history.save(m_session.privat());
}

void AuftraegeSeite::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Applies the column layout and syncs the customer filter on every show, since the current
    // customer may have changed while the page was hidden.
    m_layout->apply();
    customerChanged();
}

void AuftraegeSeite::customerChanged() {
    if (!m_filter->isChecked())
        return;
    const QString nr = m_kunden.currentNumber();
    // When the filter already holds this customer's number, the list is not queried again.
    if (m_list->customerFilter() == nr)
        return;
    try {
        m_list->setCustomerFilter(nr);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    // Row 0 is selected even after a database error, as long as the list still has rows.
    if (m_list->rowCount() > 0)
        m_grid->selectRow(0);
}

void AuftraegeSeite::filterUmschalten(bool on) {
    // Called directly with a state that differs from the button's, it only sets the button. The
    // toggled signal then calls it again with matching state, so the body runs once.
    if (m_filter->isChecked() != on) {
        m_filter->setChecked(on); // comes back here through toggled
        return;
    }
    m_filterLabel->setVisible(on);
    try {
        // nullopt removes the customer filter; when it is on, the filter uses the current
        // customer's number.
        m_list->setCustomerFilter(on ? std::optional<QString>(m_kunden.currentNumber()) : std::nullopt);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    if (m_list->rowCount() > 0)
        m_grid->selectRow(0);
}

void AuftraegeSeite::sortieren(int section) {
    // The current order is identified by stored number and customer, which survive the re-sort
    // where the row does not.
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->storedNumber(row);
    const QString customer = m_list->customer(row);
    try {
        m_list->sortBy(m_list->record().fieldName(section));
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    // With no stored number, or none found after sorting, the first row is selected; a negative
    // rowOf is raised to 0.
    const int at = stored.isEmpty() ? 0 : m_list->rowOf(stored, customer);
    if (m_list->rowCount() > 0)
        m_grid->selectRow(std::max(at, 0));
}

void AuftraegeSeite::reread(const QString& stored, const QString& customer) {
    // The old row is kept as a fallback position.
    const int row = m_grid->currentIndex().row();
    try {
        m_list->refresh();
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    if (m_list->rowCount() == 0)
        return;
    const int at = stored.isEmpty() ? -1 : m_list->rowOf(stored, customer);
    // The saved order's row wins. Otherwise the old row is clamped into the new list: row 7 in a
    // list now holding 5 rows becomes row 4, and row -1 becomes 0.
    m_grid->selectRow(at >= 0 ? at : std::clamp(row, 0, m_list->rowCount() - 1));
}

bool AuftraegeSeite::listEmpty() {
    // Actions need rows and a current row; otherwise the user is told there are no orders.
    if (m_list->rowCount() > 0 && m_grid->currentIndex().isValid())
        return false;
    inform(this, cat(msg::KeineAuftraege));
    return true;
}

void AuftraegeSeite::resetSearch() {
    // Any change of field or term makes the next press start the search from the top.
    m_newSearch = true;
    m_suchen->setText(QStringLiteral("&Suchen"));
}

void AuftraegeSeite::suchen() {
    const QString term = m_term->currentText();
    if (term.isEmpty())
        return;
    takeSearchTerm(m_term, m_history);
    articles::GridSearch s;
    s.term = term;
    s.restart = m_newSearch;
    s.fields = shownColumns(m_grid);
    // -1 searches every shown column; otherwise the field's name is looked up in the list's
    // record.
    s.field = m_field->currentText() == kAlleFelder ? -1 : m_list->record().indexOf(m_field->currentText());
    // stepGridSearch reports a hit with true. A hit lets the next press continue, and a miss sets
    // up a fresh start.
    m_newSearch = !stepGridSearch(m_grid, m_suchen, s);
}

// ---------------------------------------------------------------------------------------------
// Documents

std::optional<sales::OrderHeader> AuftraegeSeite::runWindow(const sales::OrderHeader& header) {
    // The window lives only for this call. If the onOrderWindow hook is set, it gets the window
    // before it opens.
    AuftragsFormular window(m_session, this);
    if (onOrderWindow)
        onOrderWindow(window);
    if (window.edit(header) != QDialog::Accepted)
        return std::nullopt;
    // afterSave runs only for an accepted window, before the saved header is returned.
    afterSave(window);
    return window.header();
}

void AuftraegeSeite::afterSave(const AuftragsFormular& window) {
    // An open item is created only when this window printed an invoice. On a database error the
    // order stays saved and only the open item is missing.
    if (!window.invoicePrinted())
        return;
    GuiAsker asker(this);
    try {
        sales::createOpenItem(m_session, asker, window.header().stored(), window.header().customer);
    } catch (const db::DbError& e) {
        showDbError(this, cat(msg::OffenerPostenNichtAngelegt), e);
    }
}

void AuftraegeSeite::neu() {
    if (!m_rights.change)
        return;
    sales::OrderWorkTable work(m_session);
    try {
        // The work table is emptied before anything is drawn; on failure nothing else happens.
        work.clear();
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("TOLVEX Lager 2"),
                    settings::message(msgkey::AuftragOderAngebot),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Auftrag"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Angebot"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    // Anything but the two relabelled answers, Abbrechen included, ends here before a number is
    // drawn.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;
    const auto kind = answer == QMessageBox::Yes ? sales::DocumentKind::Order : sales::DocumentKind::Quote;
    sales::OrderHeader header;
    try {
        const sales::NumberDraw draw = sales::drawNumber(m_session, kind);
        // A refused number draw shows its message and opens no window.
        if (!draw.ok) {
            showError(this, draw.message);
            return;
        }
        header = sales::newHeader(m_session, kind, m_kunden.currentNumber());
        header.number = draw.number;
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    header.isNew = true;
    // Only a saved order reloads the list, with that order selected.
    if (const auto saved = runWindow(header))
        reread(saved->stored(), saved->customer);
}

void AuftraegeSeite::bearbeiten() {
    if (!m_rights.change || listEmpty())
        return;
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->storedNumber(row);
    sales::OrderWorkTable work(m_session);
    std::optional<sales::OrderHeader> header;
    try {
        // The header is loaded again by stored number. Only a found header fills the work table.
        header = sales::loadHeader(m_session, stored);
        if (header) {
            header->isNew = false;
            work.clear();
            work.loadFrom(*header, false);
        }
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    if (!header) {
        // When the order is gone, the list is reloaded instead of opening a window.
        reread();
        return;
    }
    if (runWindow(*header))
        reread(stored, header->customer);
}

void AuftraegeSeite::kopieren() {
    if (!m_rights.change || listEmpty())
        return;
    const QString stored = m_list->storedNumber(m_grid->currentIndex().row());
    sales::OrderWorkTable work(m_session);
    sales::CopyStart start;
    try {
        start = sales::startCopy(m_session, work, stored);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    // A failed start with detail shows an error, one with only a message informs, and one with
    // neither ends silently.
    if (!start.outcome.ok) {
        if (!start.outcome.detail.isEmpty())
            showError(this, start.outcome.message, start.outcome.detail);
        else if (!start.outcome.message.isEmpty())
            inform(this, start.outcome.message);
        return;
    }
    const std::optional<sales::OrderHeader> saved = runWindow(start.header);
    if (!saved)
        return;
    // Only a converted copy is linked to its source quote, once it has been saved under its new
    // number. A failed link is shown, and the list is still reloaded.
    if (start.converted) {
        const sales::Outcome link =
            sales::linkConversion(m_session, saved->number, start.quote, saved->customer);
        if (!link.ok)
            showError(this, link.message, link.detail);
    }
    reread(saved->stored(), saved->customer);
}

void AuftraegeSeite::stornieren() {
    if (!m_rights.change || listEmpty())
        return;
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->storedNumber(row);
    const QString customer = m_list->customer(row);
    GuiAsker asker(this);
    try {
        // A booked order is reversed only after a yes/no question. An unbooked one is handed
        // straight to deleteOrder, which gets the asker for its own questions.
        if (m_list->isBooked(row)) {
            if (!askYesNo(this, sales::deleteQuestion(m_session, stored, customer, true)))
                return;
            const sales::BookingResult r = sales::reverseOrder(m_session, asker, stored, customer);
            if (r.result == sales::BookingResult::Failed)
                showError(this, r.message, r.detail);
            else if (r.result == sales::BookingResult::Refused && !r.message.isEmpty())
                showError(this, r.message);
        } else {
            const sales::Outcome out = sales::deleteOrder(m_session, asker, stored, customer);
            if (!out.ok && !out.message.isEmpty())
                showError(this, out.message, out.detail);
        }
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    } catch (const app::QuestionUnanswered&) {
        // A question left unanswered ends here without reloading the list.
        return;
    }
    reread();
}

void AuftraegeSeite::offenePosten() {
    if (!m_rights.openItems)
        return;
    {
        OffenePostenFormular window(m_session, this);
        // The inner block destroys the window before the list reloads.
        window.exec();
    }
    reread();
}

void AuftraegeSeite::drucken(sales::OrderListPrint print) {
    ReportUi frontend(this);
    const reports::Outcome out = sales::printOrderList(m_session, frontend, *m_list, print);
    // A cancelled print and an empty message show nothing.
    if (!out.ok() && out.result != reports::Result::Cancelled && !out.message.isEmpty())
        showError(this, out.message);
}

void addOrdersTab(KundenFormular& kunden, app::Session& session) {
    QWidget* tab = kunden.auftraegeSeite();
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new AuftraegeSeite(session, kunden, tab);
    layout->addWidget(page);
    // The tab stays in the form but is shown only with the right to see orders.
    kunden.pages()->setTabVisible(kunden.pages()->indexOf(tab), page->rights().see);
}

} // namespace tolvex::ui
