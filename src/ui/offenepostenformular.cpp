/*
 * A modal window listing open items from the customer store, with the four dunning dates of the
 * marked item, payment entry, dunning print, lowering the dunning level and deleting. The list is
 * read when the window is shown, sorted newest invoice first, and cleared when it is hidden; the
 * header arrangement is kept between showings. Each action takes the stored and customer keys of
 * the current row, calls the sales layer, shows a refusal or failure, and calls reopen to read the
 * list again and return to the same item or the nearest row. The rights read at construction
 * enable or hide buttons and are checked again in the slots.
 */
#include "offenepostenformular.h"

#include "app/session.h"
#include "db/log.h"
#include "dialogs.h"
#include "gridlayout.h"
#include "reports/reportui.h"
#include "sales/openitems.h"
#include "settings/messages.h"
#include "zahlungsformular.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace tolvex::ui {

OffenePostenFormular::OffenePostenFormular(app::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("TOffenePostenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Offene Posten"));
    setModal(true);
    resize(1100, 620);
    // Read once; a change of rights while the window exists does not reach it.
    m_mayChange = sales::mayChangeOpenItems(session);
    m_mayDelete = sales::mayDeleteOpenItems(session);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DBNavigatorOPosten"));
    layout->addWidget(bar);
    NavigatorSetup nav;
    nav.currentRow = [this] { return m_grid->currentIndex().row(); };
    // Fetches all pending rows first, so "Letzter OP" reaches the true last item rather than the
    // end of the rows loaded so far.
    nav.rowCount = [this] {
        while (m_list->canFetchMore())
            m_list->fetchMore();
        return m_list->rowCount();
    };
    nav.move = [this](int row) { gotoRow(row); };
    // No-op callbacks, because these actions are hidden just below.
    nav.insert = nav.remove = nav.post = nav.cancel = nav.refresh = [] {};
    const Navigator n = addNavigator(bar, nav);
    n.first->setToolTip(QStringLiteral("Erster OP"));
    n.prior->setToolTip(QStringLiteral("Vorheriger OP"));
    n.next->setToolTip(QStringLiteral("Nächster OP"));
    n.last->setToolTip(QStringLiteral("Letzter OP"));
    // The open items are written only through the buttons.
    for (QAction* a : {n.insert, n.remove, n.post, n.cancel, n.refresh})
        a->setVisible(false);

    m_list = new sales::OpenItemListModel(session.kundeLager(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridOPosten"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current row in sky blue.
    m_grid->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(166, 202, 240); "
                                         "selection-color: black; }"));
    m_grid->setModel(m_list);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(m_grid, 1);
    m_layout = new GridLayoutKeeper(session, m_grid, QStringLiteral("OPosten"));
    // Column visibility is re-applied after every reset (sort, refresh, clear), as the model
    // decides per column whether it is shown.
    connect(m_list, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < m_list->columnCount(); ++c)
            m_grid->setColumnHidden(c, !m_list->isVisibleColumn(c));
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The keys of the current item are taken before sorting, since sorting reorders the rows;
        // e.g. an item in row 5 that moves to row 12 is selected again in row 12.
        const int row = m_grid->currentIndex().row();
        const QString stored = m_list->stored(row), customer = m_list->customer(row);
        try {
            // A false result means no re-sort happened, so the selection stays where it is.
            if (!m_list->sortByClick(section))
                return;
        } catch (const db::DbError& e) {
            showDbError(this, settings::message(msgkey::Datenbankfehler), e);
            return;
        }
        // If the item is not found the grid goes to row 0.
        gotoRow(std::max(m_list->rowOf(stored, customer), 0));
    });
    // The dunning date fields follow every change of the current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });

    auto* lower = new QHBoxLayout;
    layout->addLayout(lower);
    auto* dates = new QGridLayout;
    lower->addLayout(dates);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("%1.Mahndatum:").arg(i + 1), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("DBEditMahndatum%1").arg(i + 1));
        // Display only: the dates cannot be typed in or tabbed to.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setMaximumWidth(110);
        label->setBuddy(edit);
        // Lays the four fields out two by two: i%2 picks the row and (i/2)*2 the label column, so
        // the 1st and 2nd dates sit at columns 0 and 1 in rows 0 and 1, and the 3rd and 4th at
        // columns 2 and 3.
        dates->addWidget(label, i % 2, (i / 2) * 2);
        dates->addWidget(edit, i % 2, (i / 2) * 2 + 1);
        m_dunningDates[i] = edit;
    }
    lower->addSpacing(20);
    buildButtons(this, lower);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("StatusBarOPosten"));
    m_status->setToolTip(QStringLiteral("Meldungen"));
    status->addWidget(m_status, 1);
    layout->addWidget(status);
}

void OffenePostenFormular::buildButtons(QWidget* parent, QBoxLayout* layout) {
    auto button = [&](const QString& text, const char* name, const QString& tip) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // In a QDialog push buttons are auto-default unless told otherwise, so without this Return
        // in the window would press a button.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    m_zahlungButton = button(QStringLiteral("&Zahlungseingang"), "BtnZahlungseingang",
                             QStringLiteral("Zahlungseingang für markierten OP eingeben"));
    connect(m_zahlungButton, &QPushButton::clicked, this, &OffenePostenFormular::zahlungseingang);
    m_reportChoice = new QComboBox(parent);
    m_reportChoice->setObjectName(QStringLiteral("CmbBoxReport"));
    m_reportChoice->setToolTip(QStringLiteral("Wählen Sie die zu druckenden Mahnung"));
    // The chosen index is handed to printOpenItemReport as the report to print.
    m_reportChoice->addItems(sales::reportChoices());
    m_reportChoice->setCurrentIndex(0);
    layout->addWidget(m_reportChoice);
    QPushButton* drucken = button(QStringLiteral("&Drucken"), "BtnDrucken",
                                  QStringLiteral("Druckt den OP entsprechend Ihrer Wahl"));
    connect(drucken, &QPushButton::clicked, this, &OffenePostenFormular::drucken);
    m_reduzierenButton =
        button(QStringLiteral("&Mahnstufe reduz."), "BtnMahnstufeReduzieren",
               QStringLiteral("Setzt die Mahnstufe für den markierten OP eine Stufe runter"));
    connect(m_reduzierenButton, &QPushButton::clicked, this, &OffenePostenFormular::mahnstufeReduzieren);
    m_loeschenButton =
        button(QStringLiteral("L&öschen"), "BtnLoeschen", QStringLiteral("Markierten OP  löschen"));
    connect(m_loeschenButton, &QPushButton::clicked, this, &OffenePostenFormular::loeschen);
    // The stretch pushes "&Schließen" to the far end, away from the action buttons.
    layout->addStretch();
    QPushButton* schliessen =
        button(QStringLiteral("&Schließen"), "BtnSchliessen", QStringLiteral("Schließt das Formular"));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::close);

    // The rights of the workstation: without "Offene Posten bearbeiten" the changing buttons
    // are disabled, without "Offene Posten löschen" the delete button is hidden.
    for (QPushButton* b : {m_zahlungButton, m_reduzierenButton, m_loeschenButton})
        b->setEnabled(m_mayChange);
    // Only hidden by the delete right; loeschen still requires both rights.
    m_loeschenButton->setVisible(m_mayDelete);
}

void OffenePostenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is opened with the window, sorted by the invoice date, newest first.
    try {
        m_list->sortBy(QStringLiteral("RECHNUNGSDATUM"), true);
    } catch (const db::DbError& e) {
        // After a failed sort the window still opens; the steps below then work on whatever rows
        // the list holds.
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    // Restored after the sort reset, so column widths and order come back from the last showing;
    // on the first showing the state is empty and the keeper's saved layout applies.
    if (!m_headerState.isEmpty())
        m_grid->horizontalHeader()->restoreState(m_headerState);
    // The saved column layout, the first time in this run.
    m_layout->apply();
    // On an empty list gotoRow ignores row 0 and showCurrent, reading row -1, blanks the dates.
    gotoRow(0);
    showCurrent();
    updateStatus();
    m_grid->setFocus();
}

void OffenePostenFormular::hideEvent(QHideEvent* event) {
    // The list is closed with the window; its arrangement stays for the next showing.
    m_headerState = m_grid->horizontalHeader()->saveState();
    m_list->clear();
    QDialog::hideEvent(event);
}

void OffenePostenFormular::gotoRow(int row) {
    // Out-of-range rows are ignored, so callers may pass -1 or a row that no longer exists.
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_grid->selectRow(row);
    m_grid->scrollTo(m_list->index(row, 0));
}

bool OffenePostenFormular::hasCurrentItem() {
    if (m_list->rowCount() > 0 && m_grid->currentIndex().isValid())
        return true;
    // Callers just return on false; the message has already told the user there is no item.
    inform(this, settings::message(msg::KeineOffenenPosten));
    return false;
}

void OffenePostenFormular::showCurrent() {
    const int row = m_grid->currentIndex().row();
    for (int i = 0; i < 4; ++i) {
        const QModelIndex cell =
            m_list->index(row, m_list->record().indexOf(QStringLiteral("MAHNDATUM%1").arg(i + 1)));
        m_dunningDates[i]->setText(cell.isValid() ? m_list->data(cell).toString() : QString());
    }
}

void OffenePostenFormular::updateStatus() {
    // The totals are taken over the whole list, not only the current row.
    m_status->setText(sales::statusText(sales::listTotals(*m_list)));
}

void OffenePostenFormular::reopen(const QString& stored, const QString& customer, int row) {
    try {
        m_list->refresh();
    } catch (const db::DbError& e) {
        // A failed re-read is only logged; the list keeps its previous rows.
        db::logHandled(e, "open-items list not read again");
    }
    const int at = m_list->rowOf(stored, customer);
    // If the item is gone, its old row is clamped to the new last row: with row 7 deleted from 8
    // rows, rowOf gives -1 and min(7, 6) selects row 6; an empty list gives -1 and nothing is
    // selected.
    gotoRow(at >= 0 ? at : std::min(row, m_list->rowCount() - 1));
    showCurrent();
    updateStatus();
}

void OffenePostenFormular::zahlungseingang() {
    if (!m_mayChange || !hasCurrentItem())
        return;
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->stored(row), customer = m_list->customer(row);
    // The payment dialog is created on first use as a child of this window and reused afterwards.
    if (!m_zahlung)
        m_zahlung = new ZahlungsFormular(this);
    // The proposed amount is derived from the GESAMTBRUTTO and ZAHLBETRAG texts of the row.
    m_zahlung->setItem(stored, customer, m_list->text(row, QStringLiteral("KUNDENNAME")),
                       sales::proposedPayment(m_list->text(row, QStringLiteral("GESAMTBRUTTO")),
                                              m_list->text(row, QStringLiteral("ZAHLBETRAG"))));
    if (m_zahlung->exec() != QDialog::Accepted)
        return;
    const sales::PaymentResult r =
        sales::pay(m_session, stored, customer, m_zahlung->amount(), m_zahlung->date());
    if (r.outcome == sales::PaymentResult::Failed)
        showError(this, r.message, r.detail);
    else if (r.outcome == sales::PaymentResult::Refused)
        showError(this, r.message);
    // Reached after any accepted payment, including failed or refused ones, so the list always
    // reflects the database.
    reopen(stored, customer, row);
}

void OffenePostenFormular::drucken() {
    // Printing needs no change right, only a current item.
    if (!hasCurrentItem())
        return;
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->stored(row), customer = m_list->customer(row);
    ReportUi frontend(this);
    // The list's current order is passed along with the chosen report index.
    const sales::PrintResult r = sales::printOpenItemReport(
        m_session, frontend, m_reportChoice->currentIndex(), stored, customer, m_list->orderBy());
    if (r.raised.outcome == sales::ItemResult::Refused)
        showError(this, r.raised.message);
    else if (r.raised.outcome == sales::ItemResult::Failed)
        showError(this, r.raised.message, r.raised.detail);
    // The list is re-read after every print, whatever the outcome.
    reopen(stored, customer, row);
}

void OffenePostenFormular::mahnstufeReduzieren() {
    if (!m_mayChange || !hasCurrentItem())
        return;
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->stored(row), customer = m_list->customer(row);
    GuiAsker asker(this);
    const sales::ItemResult r = sales::lowerDunningLevel(m_session, asker, stored, customer);
    if (r.outcome == sales::ItemResult::Failed)
        showError(this, r.message, r.detail);
    // Only a real change re-reads the list; a cancelled or failed lowering leaves the rows as they
    // are.
    if (r.outcome == sales::ItemResult::Changed)
        reopen(stored, customer, row);
}

void OffenePostenFormular::loeschen() {
    if (!m_mayChange || !m_mayDelete || !hasCurrentItem())
        return;
    const int row = m_grid->currentIndex().row();
    const QString stored = m_list->stored(row), customer = m_list->customer(row);
    GuiAsker asker(this);
    const sales::ItemResult r = sales::deleteOpenItem(m_session, asker, stored, customer);
    if (r.outcome == sales::ItemResult::Failed)
        showError(this, r.message, r.detail);
    // Failures re-read the list too; only a cancelled question keeps it unchanged.
    if (r.outcome != sales::ItemResult::Cancelled)
        reopen(stored, customer, row);
}

} // namespace tolvex::ui
