/*
 * Shows one movement list (scanner import, goods issue or goods receipt, chosen by the ListMode
 * given to the constructor) in a grid backed by ListGridModel. Above the grid is a header with a
 * clerk, four remarks and, when allowed, a customer. The constructor builds the header, buttons
 * and navigator, wires them to the slots and calls reload. Every slot that writes (import,
 * booking, the entry dialog, delete, clear) calls a movements function and then reload, which
 * re-reads the model and returns to the same line by id. Scanner lines are edited in their cells
 * and posted or dropped through ListGrid::finishEdit; issue and receipt lines are changed only
 * through WarenbewegungenEditFormular.
 */
#include "scannerimportformular.h"

#include "currentarticle.h"
#include "db/log.h"
#include "dialogs.h"
#include "fortschritt.h"
#include "movements/flow.h"
#include "movements/listbooking.h"
#include "movements/listentry.h"
#include "movements/listgridmodel.h"
#include "reports/reportcontrol.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "ungespeichert.h"
#include "warenbewegungeneditformular.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tolvex::ui {

using movements::ListMode;

namespace {

// Shortcut to the built-in message catalogue that supplies the error and question texts used
// below.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Window title for each list mode; the empty return after the switch is reached only for a value
// outside the three enumerators.
QString titleOf(ListMode mode) {
    switch (mode) {
    case ListMode::Scanner:
        return QStringLiteral("TOLVEX Lager 2 - Warenbewegungen/Datenimport");
    case ListMode::Issue:
        return QStringLiteral("TOLVEX Lager 2 - Warenausgänge/Listenerfassung");
    case ListMode::Receipt:
        return QStringLiteral("TOLVEX Lager 2 - Wareneingänge/Listenerfassung");
    }
    return {};
}

// Print name and project of a list.
QPair<QString, QString> printOf(ListMode mode) {
    switch (mode) {
    case ListMode::Scanner:
        return {QStringLiteral("Datenimport"), QStringLiteral("WaWeImport.lst")};
    case ListMode::Issue:
        return {QStringLiteral("Warenausgang"), QStringLiteral("WaListe.lst")};
    case ListMode::Receipt:
        return {QStringLiteral("Wareneingang"), QStringLiteral("WeListe.lst")};
    }
    return {};
}

// Caption of the first customer entry. Its item data is an empty customer number, so choosing it
// clears both the remembered customer and headerCustomer.
const QString kKeineKundenzuordnung = QStringLiteral("Keine Kundenzuordnung");

} // namespace

// Does nothing unless the view is in EditingState, so calling it with no open editor, as bookList
// always does, is harmless.
void ListGrid::finishEdit(bool post) {
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is the visible child of the viewport.
    QWidget* editor = nullptr;
    // Keeps the last visible direct child of the viewport; with several visible children, the last
    // one in child order wins.
    for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            editor = w;
    if (!editor)
        return;
    // commitData passes the editor's value to the model through the delegate; closeEditor alone
    // does not write it.
    if (post)
        commitData(editor);
    // On cancel, RevertModelCache lets the model drop cached uncommitted data; on post, NoHint
    // leaves the value just committed.
    closeEditor(editor, post ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

ScannerImportFormular::ScannerImportFormular(app::Session& session, CurrentArticle& current, ListMode mode,
                                             ListCustomerMemory& customer, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session), m_current(current), m_mode(mode),
      m_customer(customer) {
    // The object names of this window and its widgets are fixed strings that findChild can look
    // up.
    setObjectName(QStringLiteral("ScannerImportFormular"));
    setWindowTitle(titleOf(mode));
    // This flag decides which controls are visible and whether cells are editable; the issue and
    // receipt grids are read-only and go through the entry dialog.
    const bool scanner = mode == ListMode::Scanner;
    auto* layout = new QVBoxLayout(this);

    auto* header = new QGridLayout;
    buildHeader(this, header);
    layout->addLayout(header);

    // Buttons and navigator.
    auto* bar = new QHBoxLayout;
    // Buttons are added to the bar in call order, so the bar reads Importieren, Buchen, Tabelle
    // löschen, Drucken and then the navigator.
    const auto button = [&](const QString& caption, const QString& tip, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(tip);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    m_importieren =
        button(QStringLiteral("&Importieren"), QStringLiteral("Scanner Warenbewegungsdaten importieren"),
               "SpeedBtnScannerDatenimportImportieren");
    // The import button exists in every mode but is shown only for the scanner list, and
    // importScannerFile also returns early outside that mode.
    m_importieren->setVisible(scanner);
    QPushButton* buchen = button(QStringLiteral("&Buchen"), QStringLiteral("Warenbewegungsdaten buchen"),
                                 "SpeedBtnScannerDatenimportBuchen");
    QPushButton* loeschen =
        button(QStringLiteral("Tabelle l&öschen"), QStringLiteral("Alle Tabellenzeilen löschen"),
               "SpeedBtnScannerDatenimportLoeschen");
    QPushButton* drucken =
        button(QStringLiteral("Dr&ucken"), QStringLiteral("Druckt die Warenbewegungsdaten in der Vorschau"),
               "SpeedBtnScannerDatenimportDrucken");
    auto* navigator = new QToolBar(this);
    navigator->setObjectName(QStringLiteral("NavigatorScannerDatenimport"));
    // Actions appear in the navigator toolbar in the order they are created.
    const auto action = [&](const QString& caption, const QString& hint, const char* name) {
        QAction* a = navigator->addAction(caption);
        a->setToolTip(hint);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QAction* first = action(QStringLiteral("|<"), QStringLiteral("Erste Warenbewegung"), "NavErste");
    QAction* prior = action(QStringLiteral("<"), QStringLiteral("Vorherige Warenbewegung"), "NavVorherige");
    QAction* next = action(QStringLiteral(">"), QStringLiteral("Nächste Warenbewegung"), "NavNaechste");
    QAction* last = action(QStringLiteral(">|"), QStringLiteral("Letzte Warenbewegung"), "NavLetzte");
    m_insert = action(QStringLiteral("+"), QStringLiteral("Neue Warenbewegung"), "NavNeu");
    m_delete = action(QStringLiteral("-"), QStringLiteral("Warenbewegung löschen"), "NavLoeschen");
    m_edit =
        action(QStringLiteral("Bearbeiten"), QStringLiteral("Warenbewegung bearbeiten"), "NavBearbeiten");
    QAction* post = action(QStringLiteral("Speichern"), QStringLiteral("Warenbewegung/Änderung speichern"),
                           "NavSpeichern");
    QAction* cancel = action(QStringLiteral("Verwerfen"),
                             QStringLiteral("Warenbewegung/Änderung nicht speichern"), "NavVerwerfen");
    // Insert and edit appear only for the dialog-edited issue and receipt lists; post and cancel
    // only for the scanner list, where they finish an open cell edit. Delete is shown in every
    // mode.
    m_insert->setVisible(!scanner);
    m_edit->setVisible(!scanner);
    post->setVisible(scanner);
    cancel->setVisible(scanner);
    bar->addWidget(navigator);
    bar->addStretch(1);
    layout->addLayout(bar);

    // The model reads the list from the session's private database and accepts cell edits only in
    // scanner mode.
    m_model = new movements::ListGridModel(session.privat(), mode, this);
    m_model->setEditable(scanner);
    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridScannerDatenimport"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(scanner ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    // Row height is the font height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Each column asks listShowsColumn whether it is shown for this mode, with serial-number
    // columns depending on whether serial numbers are switched on.
    const bool serials = movements::serialsOn(session);
    for (int c = 0; c < int(movements::ListColumn::Count); ++c)
        m_grid->setColumnHidden(c, !movements::listShowsColumn(mode, movements::ListColumn(c), serials));
    layout->addWidget(m_grid, 1);

    // The model's current row follows the grid cursor.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { m_model->setCurrentRow(now.row()); });
    // Errors from writing an edited cell surface here as an error box with the database detail.
    connect(m_model, &movements::ListGridModel::writeFailed, this,
            [this](const QString& text, const QString& detail) { showError(this, text, detail); });
    connect(m_importieren, &QPushButton::clicked, this, &ScannerImportFormular::importScannerFile);
    connect(buchen, &QPushButton::clicked, this, &ScannerImportFormular::bookList);
    connect(loeschen, &QPushButton::clicked, this, &ScannerImportFormular::clearTable);
    connect(drucken, &QPushButton::clicked, this, &ScannerImportFormular::printList);
    // Navigation goes through move, which clamps. For example, "<" on the first row stays there,
    // and with no current row (-1) ">" goes to row 0.
    connect(first, &QAction::triggered, this, [this] { move(0); });
    connect(prior, &QAction::triggered, this, [this] { move(currentRow() - 1); });
    connect(next, &QAction::triggered, this, [this] { move(currentRow() + 1); });
    connect(last, &QAction::triggered, this, [this] { move(m_model->rowCount() - 1); });
    connect(m_insert, &QAction::triggered, this, &ScannerImportFormular::insertLine);
    connect(m_edit, &QAction::triggered, this, &ScannerImportFormular::editLine);
    connect(m_delete, &QAction::triggered, this, &ScannerImportFormular::deleteLine);
    connect(post, &QAction::triggered, this, [this] { m_grid->finishEdit(true); });
    connect(cancel, &QAction::triggered, this, [this] { m_grid->finishEdit(false); });
    // In the scanner list a double click opens the cell editor instead, through the edit triggers
    // set above.
    if (!scanner)
        connect(m_grid, &QTableView::doubleClicked, this, &ScannerImportFormular::editLine);

    resize(1180, 640); // fits 1366×768 with the task bar
    // The list is loaded before the columns are sized, so resizeColumnsToContents measures real
    // rows.
    reload();
    // Columns as wide as their captions and first lines, none wider than a third of the window.
    m_grid->resizeColumnsToContents();
    // Each column is capped at a third of the window width, e.g. at most 393 pixels at the width
    // of 1180.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, std::min(m_grid->columnWidth(c), width() / 3));
    // A cell of the scanner list still being edited is not dropped silently.
    new UnsavedEditGuard(this, {[this] { return m_grid->isEditing(); },
                                [this] {
                                    // The save callback succeeds only if the grid has actually
                                    // left the editing state after posting.
                                    m_grid->finishEdit(true);
                                    return !m_grid->isEditing();
                                },
                                [this] { m_grid->finishEdit(false); }});
}

// Writes the remarks back on destruction; a database error is only logged, so closing the window
// never stops on it.
ScannerImportFormular::~ScannerImportFormular() {
    saveHeader();
}

// The first clerk is preselected; with an empty clerk list the index stays -1 and headerClerk
// returns an empty text.
void ScannerImportFormular::buildHeader(QWidget* parent, QGridLayout* g) {
    m_sachbearbeiter = new QComboBox(parent);
    m_sachbearbeiter->setObjectName(QStringLiteral("CmbBoxScannerSachbearbeiter"));
    m_sachbearbeiter->addItems(movements::clerkNames(m_session.settings()));
    m_sachbearbeiter->setCurrentIndex(m_sachbearbeiter->count() > 0 ? 0 : -1);
    g->addWidget(new QLabel(QStringLiteral("Sachbearbearbeiter:"), parent), 0, 0);
    g->addWidget(m_sachbearbeiter, 0, 1);

    // The remarks start as empty strings and stay empty when reading them throws; the error is
    // logged, not shown.
    std::array<QString, 4> remarks;
    try {
        remarks = movements::readHeaderRemarks(m_session.privat());
    } catch (const db::DbError& e) {
        db::logHandled(e, "header remarks of the list window start empty");
    }
    // Remark i goes to grid row 1 + i/2, label in column (i%2)*2 and edit next to it: remarks 1
    // and 2 share row 1, remarks 3 and 4 share row 2, with the Del. button in row 2, column 4.
    for (int i = 0; i < 4; ++i) {
        m_bemerkungen[i] = new QLineEdit(remarks[i], parent);
        m_bemerkungen[i]->setObjectName(QStringLiteral("EditScannerBemerkung%1").arg(i + 1));
        // A remark is capped at 30 characters.
        m_bemerkungen[i]->setMaxLength(30);
        g->addWidget(new QLabel(QStringLiteral("Bemerkung%1:").arg(i + 1), parent), 1 + i / 2, (i % 2) * 2);
        g->addWidget(m_bemerkungen[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    auto* delRemarks = new QPushButton(QStringLiteral("Del."), parent);
    delRemarks->setObjectName(QStringLiteral("BtnScannerBemerkungenLoeschen"));
    delRemarks->setToolTip(QStringLiteral("Bemerkung1-4 löschen"));
    delRemarks->setAutoDefault(false);
    g->addWidget(delRemarks, 2, 4);
    connect(delRemarks, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : m_bemerkungen)
            e->clear();
    });

    // Without the right and the customer module, m_kunde stays null and headerCustomer returns an
    // empty number.
    const bool customers =
        m_session.rights().flag(QStringLiteral("KUNDEN_ZEIGEN")) && m_session.hasCustomerModule();
    if (!customers)
        return;
    m_kunde = new QComboBox(parent);
    m_kunde->setObjectName(QStringLiteral("CmbBoxScannerKunde"));
    m_kunde->addItem(kKeineKundenzuordnung, QString());
    // If reading the customers throws, the entries added so far are kept and the error is logged.
    try {
        for (const movements::CustomerChoice& c : movements::customerChoices(m_session.kundeMain()))
            m_kunde->addItem(c.text, c.kundennummer);
    } catch (const db::DbError& e) {
        db::logHandled(e, "customer choice of the list window left short");
    }
    // Preselects the remembered customer. An empty number goes straight to index 0, and a number
    // no longer found gives -1, which max turns into 0.
    const int at = m_customer.kundennummer.isEmpty() ? 0 : m_kunde->findData(m_customer.kundennummer);
    m_kunde->setCurrentIndex(std::max(0, at));
    // Every change is written back to the shared memory, so the next list window opens with the
    // same customer.
    connect(m_kunde, &QComboBox::currentIndexChanged, this,
            [this] { m_customer.kundennummer = m_kunde->currentData().toString(); });
    auto* delKunde = new QPushButton(QStringLiteral("Del."), parent);
    delKunde->setObjectName(QStringLiteral("BtnScannerKundeLoeschen"));
    delKunde->setToolTip(QStringLiteral("Kunde löschen"));
    delKunde->setAutoDefault(false);
    // The customer row sits beside the clerk: label in column 2, combo in column 3, Del. button in
    // column 4.
    g->addWidget(new QLabel(QStringLiteral("Kunde[Kundennnummer]:"), parent), 0, 2);
    g->addWidget(m_kunde, 0, 3);
    g->addWidget(delKunde, 0, 4);
    connect(delKunde, &QPushButton::clicked, this, [this] { m_kunde->setCurrentIndex(0); });
}

// A test asker set through setAsker takes precedence; otherwise one GUI asker is created on first
// use and owned by the window.
app::Asker& ScannerImportFormular::asker() {
    if (m_testAsker)
        return *m_testAsker;
    if (!m_guiAsker)
        m_guiAsker = std::make_unique<GuiAsker>(this);
    return *m_guiAsker;
}

QString ScannerImportFormular::headerClerk() const {
    return m_sachbearbeiter->currentText();
}

std::array<QString, 4> ScannerImportFormular::headerRemarks() const {
    std::array<QString, 4> r;
    for (int i = 0; i < 4; ++i)
        r[i] = m_bemerkungen[i]->text();
    return r;
}

// Empty when the header has no customer combo.
QString ScannerImportFormular::headerCustomer() const {
    return m_kunde ? m_kunde->currentData().toString() : QString();
}

void ScannerImportFormular::saveHeader() {
    try {
        movements::saveHeaderRemarks(m_session.privat(), headerRemarks());
    } catch (const db::DbError& e) {
        db::logHandled(e, "header remarks of the list window not saved");
    }
}

// -1 when the grid has no current index.
int ScannerImportFormular::currentRow() const {
    return m_grid->currentIndex().row();
}

// Keeps the current column (0 if none) and clamps the row. For example, move(7) on a 5-row list
// lands on row 4; an empty list is left alone.
void ScannerImportFormular::move(int row) {
    if (m_model->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    const int column = std::max(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_model->index(row, column));
}

// Records the current line's id (0 if none) and column before reloading, because the model's rows
// are replaced. If the line is gone, the same row number is used, clamped: deleting row 3 of 4
// leaves 3 rows and the cursor goes to row 2.
void ScannerImportFormular::reload() {
    const int row = currentRow();
    const qint64 id = row >= 0 && row < m_model->lines().size() ? m_model->lines().at(row).id : 0;
    const int column = std::max(0, m_grid->currentIndex().column());
    try {
        m_model->reload();
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    const int again = m_model->rowOf(id);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(
            m_model->index(again >= 0 ? again : std::clamp(row, 0, m_model->rowCount() - 1), column));
}

// An unknown id leaves the grid unchanged; an unknown column name falls back to column 0.
void ScannerImportFormular::showLine(qint64 id, const QString& column) {
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    const int c = m_model->columnOf(column);
    m_grid->setCurrentIndex(m_model->index(row, c >= 0 ? c : 0));
    m_grid->setFocus();
}

void ScannerImportFormular::bookList() {
    // Posts an open cell edit first, so booking sees the value still in the editor.
    m_grid->finishEdit(true);
    movements::ListHeader header;
    header.sachbearbeiter = headerClerk();
    header.bemerkungen = headerRemarks();
    header.kundennummer = headerCustomer();
    WorkProgress progress(this, QStringLiteral("Warenbewegungen werden gebucht.."),
                          QStringLiteral("Abbrechen"));
    // Questions asked during booking go through the progress dialog wrapper around the window's
    // asker.
    ProgressAsker progressAsker(asker(), progress);
    movements::ListBookingOptions options;
    // The booking receives whatever WorkProgress::step returns for each step.
    options.progress = [&progress](int done, int total) { return progress.step(done, total); };
    // Stays default-constructed when an exception ends the booking, so the refusal check below
    // then depends only on that default.
    movements::ListBookingResult result;
    try {
        result = movements::bookList(m_session, progressAsker, m_mode, header, options);
    } catch (const app::QuestionUnanswered&) {
        // A box closed without an answer: the lines booked so far stay booked.
    } catch (const db::DbError& e) {
        showDbError(this, QStringLiteral("Fehler beim Buchen der Warenbewegungen"), e);
    }
    // The progress dialog is closed and the list reloaded whatever the outcome, including the
    // exceptions caught above.
    progress.close();
    reload();
    // A refused booking puts the cursor on the refused line and column.
    if (result.refusal)
        showLine(result.refusal->lineId, result.refusal->column);
}

// Only the scanner list imports. m_customer.scanner is passed by reference, so the clerk and
// customer records carry over to the next import.
void ScannerImportFormular::importScannerFile() {
    if (m_mode != ListMode::Scanner)
        return;
    WorkProgress progress(this, QStringLiteral("Warenbewegungen werden importiert.."),
                          QStringLiteral("Abbrechen"));
    ProgressAsker progressAsker(asker(), progress);
    movements::ScannerImportOptions options;
    options.progress = [&progress](int done, int total) { return progress.step(done, total); };
    try {
        movements::importScannerFile(m_session, progressAsker, m_customer.scanner, options);
    } catch (const app::QuestionUnanswered&) {
        // Nothing was written before the questions were answered.
    } catch (const db::DbError& e) {
        showDbError(this, QStringLiteral("Fehler beim Lesen der Datei Warbew.txt"), e);
    }
    progress.close();
    reload();
}

void ScannerImportFormular::insertLine() {
    // The empty ListLine has id 0, so enterLine opens the dialog without loading a line.
    if (m_mode != ListMode::Scanner)
        enterLine({});
}

// Opens the dialog only for a current line with an article number that is not yet booked; a booked
// line gets a message instead.
void ScannerImportFormular::editLine() {
    if (m_mode == ListMode::Scanner)
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    const movements::ListLine line = m_model->lines().at(row);
    if (line.artikelnummer.isEmpty())
        return;
    if (line.isBooked()) {
        asker().inform(cat().text(msg::ListeBewegungSchonGebucht));
        return;
    }
    enterLine(line);
}

void ScannerImportFormular::enterLine(const movements::ListLine& line) {
    // Receipt lists use the receipt-line dialog mode; every other mode uses the issue-line mode,
    // and the scanner list never calls this.
    const auto mode = m_mode == ListMode::Receipt ? WarenbewegungenEditFormular::Mode::ReceiptLine
                                                  : WarenbewegungenEditFormular::Mode::IssueLine;
    WarenbewegungenEditFormular dialog(m_session, m_current, mode, this);
    // A test asker is passed on, so the dialog's questions also go to the test.
    if (m_testAsker)
        dialog.setAsker(m_testAsker);
    if (line.id != 0)
        dialog.loadLine(line);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Starts at the edited line's position and takes the one commitEntry returns; after a database
    // error the old position remains.
    int position = line.zaehler;
    try {
        position = movements::commitEntry(m_session, dialog.entryInput(), line, dialog.proposal()).zaehler;
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    // Reloads before searching, so a new line is in the model. The loop moves to every row with
    // that position and so ends on the last one.
    reload();
    // The grid goes to the line just entered.
    for (int r = 0; r < m_model->lines().size(); ++r)
        if (m_model->lines().at(r).zaehler == position)
            move(r);
}

// Nothing happens without a valid current row; after a failed delete the list is still reloaded.
void ScannerImportFormular::deleteLine() {
    const int row = currentRow();
    if (row < 0 || row >= m_model->lines().size())
        return;
    try {
        movements::deleteLine(m_session.privat(), m_mode, m_model->lines().at(row).id);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    reload();
}

// A declined confirmation or an unanswered question returns without reloading; a database error is
// shown and the list reloaded.
void ScannerImportFormular::clearTable() {
    try {
        if (!movements::confirm(asker(), cat().text(msg::TabellenDatenLoeschen)))
            return;
        movements::clearList(m_session.privat(), m_mode);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    reload();
}

// Prints the list as a preview, reading the rows with the list statement of this mode; the report
// control is released when the method returns.
void ScannerImportFormular::printList() {
    ReportUi frontend(this);
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(m_session, frontend);
    const auto [title, project] = printOf(m_mode);
    reports::PrintJobSpec job;
    job.title = title;
    job.project = project;
    job.data.connection = 1; // the private database
    job.data.statement = movements::listStatement(m_mode);
    job.target = reports::Target::Preview;
    control->run(job);
}

} // namespace tolvex::ui
