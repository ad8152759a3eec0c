/*
 * Modal dialog for viewing serial and batch number records and, after a password, editing them.
 * SerialTableModel holds the rows; open() queries it again for the current view (in stock or
 * issued), the article mode (all articles or the current one) and an optional filter, then updates
 * buttons, heading, article head, grid layout and field list. Edits collect in the model's pending
 * row and are written by postPending when the cursor leaves that row, on a change of view, mode or
 * filter, before printing and when the dialog closes. The search bar either steps through matches
 * in the loaded rows or reopens with a SerialFilter.
 */
#include "seriennummernformular.h"

#include "analysis/movementhistory.h"
#include "articles/gridsearch.h"
#include "db/names.h"
#include "dialogs.h"
#include "hauptformular.h"
#include "journalgrid.h"
#include "passwortdialog.h"
#include "reports/catalogue.h"
#include "reports/reportcontrol.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "settings/password.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

using serials::ArticleMode;
using serials::SerialView;

namespace {

// Shortcut to the built-in message catalogue used for all texts shown here.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The article mode last left, for the program run.
struct RunState {
    // All articles is the starting mode and also what resetRunState restores.
    ArticleMode mode = ArticleMode::All;
};
// A function-local static created on first call; every dialog instance shares it for the rest of
// the program run.
RunState& runState() {
    static RunState s;
    return s;
}

// Cells are edited as the grid shows them (German numbers and dates); a value that does not fit
// its column is refused with the model's message.
class SerialEditDelegate : public CurrentRowDelegate {
public:
    using CurrentRowDelegate::CurrentRowDelegate;
    // Every cell gets a plain line edit, whatever the column.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return new QLineEdit(parent);
    }
    // The editor starts with the text as displayed, so the user edits the formatted value.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }
    // Text left as shown is not written, so opening and leaving an editor changes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (text == index.data(Qt::DisplayRole).toString())
            return;
        // The cast relies on the grid's model being the SerialTableModel set in build. A refusal
        // with an empty message passes silently.
        auto* m = static_cast<serials::SerialTableModel*>(model);
        if (!m->setData(index, text, Qt::EditRole) && !m->lastRefusal().isEmpty())
            warn(editor->window(), m->lastRefusal());
    }
};

} // namespace

SerienChargenFormular::SerienChargenFormular(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QDialog(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("SerienChargenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Seriennummern-/Chargenverwaltung"));
    setModal(true);
    resize(1000, 640);
    // The model exists before build, which hands it to the grid and the delegate.
    m_model = new serials::SerialTableModel(this);
    build();
}

SerienChargenFormular::~SerienChargenFormular() = default;

void SerienChargenFormular::resetRunState() {
    runState() = RunState{};
}

void SerienChargenFormular::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    m_viewButton = new QPushButton(QStringLiteral("Akt. Serien-/Chargennr."), this);
    m_viewButton->setObjectName(QStringLiteral("BtnAktSerien"));
    m_viewButton->setCheckable(true);
    m_modeButton = new QPushButton(QStringLiteral("Akt. Artikel"), this);
    m_modeButton->setObjectName(QStringLiteral("BtnAktArtikel"));
    m_modeButton->setCheckable(true);
    m_searchToggle =
        new QPushButton(QStringLiteral("Serien-/Chargennummern-Tabelle durchsuchen/filtern"), this);
    m_searchToggle->setObjectName(QStringLiteral("BtnSuchleiste"));
    m_searchToggle->setCheckable(true);
    m_aendern = new QPushButton(QStringLiteral("&Ändern"), this);
    m_aendern->setObjectName(QStringLiteral("BtnAendern"));
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QStringLiteral("LabelModus"));
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("CmbBoxReport"));
    m_report->addItems(serials::reportChoices());
    m_drucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    m_drucken->setObjectName(QStringLiteral("BtnDrucken"));
    for (QPushButton* b : {m_viewButton, m_modeButton, m_searchToggle, m_aendern, m_drucken})
        b->setAutoDefault(false);
    top->addWidget(m_viewButton);
    top->addWidget(m_modeButton);
    top->addWidget(m_searchToggle);
    top->addStretch(1);
    top->addWidget(m_aendern);
    top->addWidget(m_modeLabel);
    top->addWidget(m_report);
    top->addWidget(m_drucken);
    // A checked view button means in stock and unchecked means issued; a checked mode button means
    // current article only.
    connect(m_viewButton, &QPushButton::clicked, this,
            [this](bool on) { setView(on ? SerialView::InStock : SerialView::Issued); });
    connect(m_modeButton, &QPushButton::clicked, this,
            [this](bool on) { setMode(on ? ArticleMode::CurrentArticle : ArticleMode::All); });
    connect(m_aendern, &QPushButton::clicked, this, &SerienChargenFormular::aendern);
    connect(m_drucken, &QPushButton::clicked, this, &SerienChargenFormular::drucken);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LabelUeberschrift"));
    QFont f = m_heading->font();
    f.setBold(true);
    m_heading->setFont(f);
    layout->addWidget(m_heading);
    m_kopf = new ArtikelKopf(m_session, this);
    layout->addWidget(m_kopf);

    // Search bar.
    m_searchBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_field = new QComboBox(m_searchBar);
    m_field->setObjectName(QStringLiteral("CmbBoxFeld"));
    m_modus = new QComboBox(m_searchBar);
    m_modus->setObjectName(QStringLiteral("CmbBoxSuchmodus"));
    // The mode index is used by number elsewhere: 0 searches the loaded rows, 1 filters exactly
    // (operator shown), 2 filters by substring.
    m_modus->addItems(
        {QStringLiteral("Suchen"), QStringLiteral("Filter/Exakt"), QStringLiteral("Filter/Teilstring")});
    m_op = new QComboBox(m_searchBar);
    m_op->setObjectName(QStringLiteral("CmbBoxOperator"));
    m_op->addItems(serials::filterOperators());
    m_term = new QComboBox(m_searchBar);
    m_term->setObjectName(QStringLiteral("CmbBoxSuchbegriff"));
    m_term->setEditable(true);
    // New terms are not added by the combo itself; suchen maintains the term list.
    m_term->setInsertPolicy(QComboBox::NoInsert);
    m_term->setMinimumContentsLength(20);
    m_searchButton = new QPushButton(QStringLiteral("Suchen"), m_searchBar);
    m_searchButton->setObjectName(QStringLiteral("BtnSuchen"));
    m_filterOff = new QPushButton(QStringLiteral("&Filter aus"), m_searchBar);
    m_filterOff->setObjectName(QStringLiteral("BtnFilterAus"));
    m_filterPanel = new QPushButton(cat().text(msgkey::LagerFilterAktiv), m_searchBar);
    m_filterPanel->setObjectName(QStringLiteral("PanelFilterAktiv"));
    m_filterPanel->setFlat(true);
    m_filterPanel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    for (QPushButton* b : {m_searchButton, m_filterOff, m_filterPanel})
        b->setAutoDefault(false);
    bar->addWidget(new QLabel(QStringLiteral("Suchmodus"), m_searchBar));
    bar->addWidget(m_modus);
    bar->addWidget(m_field);
    bar->addWidget(m_op);
    bar->addWidget(m_term, 1);
    bar->addWidget(m_searchButton);
    bar->addWidget(m_filterOff);
    bar->addWidget(m_filterPanel);
    m_searchBar->hide();
    layout->addWidget(m_searchBar);
    connect(m_searchToggle, &QPushButton::toggled, m_searchBar, &QWidget::setVisible);
    // A new search mode rebuilds the field list, since only mode 0 offers "all fields".
    connect(m_modus, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { fillFieldList(); });
    // Changing the field or the term starts the next search from the beginning again.
    connect(m_field, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { m_restart = true; });
    connect(m_term, &QComboBox::editTextChanged, this, [this] {
        m_restart = true;
        m_searchButton->setText(QStringLiteral("Suchen"));
    });
    connect(m_searchButton, &QPushButton::clicked, this, &SerienChargenFormular::suchen);
    connect(m_filterOff, &QPushButton::clicked, this, &SerienChargenFormular::filterAus);
    // Clicking the red "filter active" panel does the same as Filter aus.
    connect(m_filterPanel, &QPushButton::clicked, this, &SerienChargenFormular::filterAus);

    // Navigator of the editing mode.
    auto* nav = new QHBoxLayout;
    m_navDelete = new QPushButton(QStringLiteral("Löschen"), this);
    m_navDelete->setObjectName(QStringLiteral("NavLoeschen"));
    m_navPost = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_navPost->setObjectName(QStringLiteral("NavUebernehmen"));
    m_navCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_navCancel->setObjectName(QStringLiteral("NavAbbrechen"));
    for (QPushButton* b : {m_navDelete, m_navPost, m_navCancel}) {
        b->setAutoDefault(false);
        nav->addWidget(b);
    }
    nav->addStretch(1);
    layout->addLayout(nav);
    connect(m_navDelete, &QPushButton::clicked, this, &SerienChargenFormular::loeschen);
    connect(m_navPost, &QPushButton::clicked, this, &SerienChargenFormular::uebernehmen);
    connect(m_navCancel, &QPushButton::clicked, this, &SerienChargenFormular::abbrechen);

    m_grid = new JournalGrid(m_session, serials::layoutKey(m_view), this);
    m_grid->setObjectName(QStringLiteral("DBGridSeriennummern"));
    // The delegate is owned by the grid.
    m_grid->setItemDelegate(new SerialEditDelegate(m_grid));
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
    // Moving to another row posts the changes of the row before.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // Posts only when the cursor moves to a different row; moving between cells of the
                // pending row keeps collecting changes.
                if (m_model->pendingRow() >= 0 && now.row() != m_model->pendingRow())
                    postPending();
            });
    // The dialog starts read-only.
    setEditing(false);
}

// Each showing restores the remembered article mode but always starts on the numbers in stock and
// read-only, then queries again.
void SerienChargenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The issued numbers are read, the mode last left restored, the numbers in stock shown.
    m_mode = runState().mode;
    m_view = SerialView::InStock;
    setEditing(false);
    open();
}

// Posts pending changes before anything else, stores the article mode for the next opening and
// empties the model before closing.
void SerienChargenFormular::done(int result) {
    postPending();
    setEditing(false);
    runState().mode = m_mode;
    m_model->clear();
    QDialog::done(result);
}

QString SerienChargenFormular::heading() const {
    return m_heading->text();
}

// A refused filter is shown and returns before any widget is updated, so buttons and heading keep
// their previous state.
void SerienChargenFormular::open(const std::optional<serials::SerialFilter>& filter) {
    try {
        m_model->open(m_session.lager(), m_view, m_mode, m_current.number(), filter);
    } catch (const serials::FilterRefused& e) {
        warn(this, e.text());
        return;
    }
    // The toggle buttons are synced here because open is also reached from setView, setMode, the
    // filter and showEvent.
    m_viewButton->setChecked(m_view == SerialView::InStock);
    m_modeButton->setChecked(m_mode == ArticleMode::CurrentArticle);
    m_heading->setText(serials::headingOf(m_view, m_mode));
    // The issued view has a red heading.
    m_heading->setStyleSheet(m_view == SerialView::Issued ? QStringLiteral("color: red;")
                                                          : QStringLiteral("color: black;"));
    m_kopf->setVisible(m_mode == ArticleMode::CurrentArticle);
    if (m_mode == ArticleMode::CurrentArticle) {
        // If the article heading cannot be read, the head is shown with no data instead of an
        // error.
        try {
            m_kopf->show(analysis::readArticleHeading(m_session.lager(), m_current.number()));
        } catch (const db::DbError&) {
            m_kopf->show(std::nullopt);
        }
    }
    // The layout key follows the view, so each table keeps its own column layout.
    m_grid->setLayoutKey(serials::layoutKey(m_view));
    m_grid->showColumns(serials::visibleColumns(m_view, m_mode));
    m_grid->applyLayout(false);
    fillFieldList();
    showFilterState();
    // Any reopening restarts the search from the top.
    m_restart = true;
    m_searchButton->setText(QStringLiteral("Suchen"));
}

void SerienChargenFormular::fillFieldList() {
    // The previously chosen field is remembered by its column name and found again after the
    // rebuild; if it is no longer listed, the first entry is taken.
    const QString before = m_field->currentData().toString();
    // Signals are blocked while the list is refilled, so currentIndexChanged does not fire for
    // each added item.
    const QSignalBlocker block(m_field);
    m_field->clear();
    if (m_modus->currentIndex() == 0)
        m_field->addItem(cat().text(msgkey::SerienAlleDatenfelder), QString());
    const QHash<QString, QString> captions = serials::captionsOf(m_view);
    for (const QString& c : serials::visibleColumns(m_view, m_mode))
        m_field->addItem(captions.value(c, c), c);
    const int at = m_field->findData(before);
    m_field->setCurrentIndex(at >= 0 ? at : 0);
    m_op->setVisible(m_modus->currentIndex() == 1);
    m_restart = true;
}

// Empty for the "all fields" entry.
QString SerienChargenFormular::fieldAt(int index) const {
    return m_field->itemData(index).toString();
}

void SerienChargenFormular::showFilterState() {
    m_filterPanel->setVisible(m_model->filtered());
}

void SerienChargenFormular::setView(SerialView view) {
    postPending();
    // The view is stored only after posting, so the pending row is written against the table it
    // belongs to.
    m_view = view; // switching the table also removes a filter
    open();
}

void SerienChargenFormular::setMode(ArticleMode mode) {
    postPending();
    m_mode = mode;
    open();
}

void SerienChargenFormular::suchen() {
    // Moves the term to the top of the list: already at index 0 nothing changes, elsewhere it is
    // removed and reinserted, and a new term is inserted. Signals are blocked so that
    // setCurrentIndex does not reset the search.
    const QString term = m_term->currentText();
    if (!term.isEmpty()) {
        // The term moves to the top of the term list.
        const int known = m_term->findText(term);
        if (known != 0) {
            const QSignalBlocker block(m_term);
            if (known > 0)
                m_term->removeItem(known);
            m_term->insertItem(0, term);
            m_term->setCurrentIndex(0);
        }
    }
    const int modus = m_modus->currentIndex();
    // Search mode walks the loaded rows from the current cell. Field -1 means every visible
    // column, listed in the order the header shows them.
    if (modus == 0) {
        articles::GridSearch s;
        s.term = term;
        s.restart = m_restart;
        const QString field = fieldAt(m_field->currentIndex());
        s.field = field.isEmpty() ? -1 : m_model->columnIndex(field);
        QHeaderView* h = m_grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                s.fields << h->logicalIndex(v);
        const QModelIndex current = m_grid->currentIndex();
        s.currentRow = current.isValid() ? current.row() : -1;
        s.currentField = current.isValid() ? current.column() : -1;
        const std::optional<articles::GridHit> hit = articles::searchGrid(*m_model, s);
        if (!hit) {
            // No hit: the next press starts from the beginning and the button reads Suchen again.
            m_restart = true;
            m_searchButton->setText(QStringLiteral("Suchen"));
            inform(this, cat().text(msg::SuchbegriffNichtGefunden));
            return;
        }
        // A hit moves the cursor there; the button turns into Weiter and the next press continues
        // from the hit.
        m_grid->setCurrentIndex(m_model->index(hit->row, hit->column));
        m_restart = false;
        m_searchButton->setText(QStringLiteral("Weiter"));
        return;
    }
    const QString field = fieldAt(m_field->currentIndex());
    // Both filter modes post pending changes first; mode 2 matches substrings.
    postPending();
    const serials::SerialFilter filter{field, m_op->currentText(), term, modus == 2};
    try {
        // The statement is built only to check the filter, so a refused filter warns before the
        // model is touched.
        serials::serialStatement(m_view, m_mode, m_current.number(), filter, m_session.lager().dialect());
    } catch (const serials::FilterRefused& e) {
        warn(this, e.text());
        return;
    }
    open(filter);
    // An empty result with nothing more to fetch is reported with the field's caption, and the
    // table is reopened unfiltered.
    if (m_model->rowCount() == 0 && !m_model->canFetchMore()) {
        inform(this, cat().text(msgkey::SerienFilterKeinErgebnis).arg(m_field->currentText()));
        open();
    }
}

void SerienChargenFormular::filterAus() {
    postPending();
    const QModelIndex current = m_grid->currentIndex();
    // Article and serial number of the current row are read before reopening, because the model's
    // rows are replaced.
    const QString artikel = current.isValid()
                                ? m_model->value(current.row(), QStringLiteral("ARTIKELNUMMER")).toString()
                                : QString();
    const QString nummer =
        current.isValid() ? m_model->value(current.row(), QStringLiteral("SERIENCHARGENNUMMER")).toString()
                          : QString();
    open();
    // Back to the number selected before.
    if (!nummer.isEmpty()) {
        const int row = m_model->rowOfNumber(artikel, nummer);
        // The record is selected again only if it is still present in the unfiltered table.
        if (row >= 0)
            m_grid->selectRow(row);
    }
}

// Switches the model, the edit triggers, the red or green mode label and the navigator buttons
// together.
void SerienChargenFormular::setEditing(bool on) {
    m_model->setEditable(on);
    m_grid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    m_modeLabel->setText(on ? QStringLiteral("Ändern") : QStringLiteral("Lesen"));
    m_modeLabel->setStyleSheet(on ? QStringLiteral("color: red; font-weight: bold;")
                                  : QStringLiteral("color: green; font-weight: bold;"));
    for (QPushButton* b : {m_navDelete, m_navPost, m_navCancel})
        b->setEnabled(on);
}

// Writes the pending changes of a row; a failure shows the database's text and abandons them.
void SerienChargenFormular::postPending() {
    // Without a pending row there is nothing to write.
    if (m_model->pendingRow() < 0)
        return;
    try {
        // On success the changes stay written; after a database error or refused value the message
        // is shown and the pending changes are dropped.
        m_model->submitRow();
        return;
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    } catch (const serials::FilterRefused& e) {
        warn(this, e.text());
    }
    m_model->cancelRow();
}

// Acts as a toggle: while editing it posts and returns to read-only; otherwise editing needs the
// settings password, checked against the ALSYSTEM table.
void SerienChargenFormular::aendern() {
    if (m_model->editable()) {
        postPending();
        setEditing(false);
        return;
    }
    QString entered;
    if (!PasswortDialog::ask(this, &entered))
        return;
    bool ok = false;
    try {
        ok = settings::checkSettingsPassword(m_session.lager(), QLatin1String(db::tbl::ALSYSTEM), entered);
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        // A database error while checking the password keeps the dialog read-only.
        return;
    }
    if (!ok) {
        showError(this, cat().text(msg::FalschesPasswort));
        return;
    }
    setEditing(true);
}

// Deletes only while editing with a current row, and only after a yes.
void SerienChargenFormular::loeschen() {
    const QModelIndex current = m_grid->currentIndex();
    if (!m_model->editable() || !current.isValid())
        return;
    if (!askYesNo(this, cat().text(msgkey::SerienDatensatzLoeschen)))
        return;
    try {
        m_model->deleteRow(current.row());
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
}

// Writes the pending row on demand, as moving to another row would.
void SerienChargenFormular::uebernehmen() {
    postPending();
}

// Drops the pending row's changes without writing them.
void SerienChargenFormular::abbrechen() {
    m_model->cancelRow();
}

void SerienChargenFormular::drucken() {
    // The print setup comes from the view and the chosen report; a non-empty refusal is shown
    // instead of printing.
    const serials::SerialPrint p = serials::serialPrint(m_view, m_report->currentIndex());
    if (!p.refusal.isEmpty()) {
        warn(this, p.refusal);
        return;
    }
    // Pending changes are written before the report reads the table.
    postPending();
    ReportUi frontend(this);
    reports::PrintJobSpec job;
    job.title = p.title;
    job.project = p.project;
    // The report uses the model's current statement and parameters, so a filter in effect also
    // limits the printout.
    job.data.statement = m_model->statement();
    job.data.params = m_model->params();
    job.target = reports::Target::Preview;
    // Only the shelf-life project gets the extra report variables.
    if (p.project == QLatin1String("SerChargeHaltbar.lst"))
        job.extras.variables = reports::shelfLifeVariables(m_session);
    reports::warehouseReportControl(m_session, frontend)->run(job);
}

} // namespace tolvex::ui
