/*
 * Implements the stocktaking window and the table model behind its grid. InventurModel holds the
 * count rows read by stocktaking::readList, plus a map of typed counts per row index that are
 * shown in place of the stored ones until savePending writes them through stocktaking::setCount or
 * cancelPending drops them. InventurFormular wires header fields, buttons, a navigator toolbar and
 * the grid. reload re-reads the list in the chosen sort, which also discards pending counts, and
 * neuEinlesen and buchen call it after rebuilding or booking the list. An UnsavedEditGuard asks
 * before the window closes while counts are pending.
 */
#include "inventurformular.h"

#include "app/numbers.h"
#include "articles/articlelist.h"
#include "currentarticle.h"
#include "dialogs.h"
#include "fortschritt.h"
#include "hauptformular.h"
#include "reports/reportui.h"
#include "settings/messages.h"
#include "ungespeichert.h"

#include "spaltenbreiten.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tolvex::ui {

namespace {

// The built-in message catalogue, used here only for the database error prefix.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The grid's columns: the list's statement without the two columns that are not shown.
const char* const kColumns[] = {
    "Istbestand", "Sollbestand",         "Artikelnummer",       "Lager",
    "Lagerort",   "Artikelbezeichnung1", "Artikelbezeichnung2", "Artikelbezeichnung3"};
// Index of "Istbestand", the only editable column and the column the navigator moves to.
constexpr int kIst = 0;

} // namespace

// ---------------------------------------------------------------------------------------------

void InventurModel::setRows(QList<stocktaking::CountRow> rows) {
    // Pending counts are keyed by row index, so they are cleared with every new row set; otherwise
    // they would land on other articles.
    beginResetModel();
    m_rows = std::move(rows);
    m_pending.clear();
    endResetModel();
}

int InventurModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InventurModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant InventurModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const stocktaking::CountRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case kIst:
        // A pending count overrides the stored one, e.g. stored 5 with pending 7 shows 7 in German
        // number format.
        return app::formatGermanNumber(m_pending.value(index.row(), r.ist));
    case 1:
        return app::formatGermanNumber(r.soll);
    case 2:
        return r.artikelnummer;
    case 3:
        return r.lager;
    case 4:
        return r.lagerort;
    case 5:
        return r.bezeichnung1;
    case 6:
        return r.bezeichnung2;
    case 7:
        return r.bezeichnung3;
    default:
        return {};
    }
}

QVariant InventurModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(std::size(kColumns)))
        return QString::fromLatin1(kColumns[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags InventurModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the Ist column of a row whose gebucht flag is false accepts edits.
    if (index.isValid() && index.column() == kIst && !m_rows.at(index.row()).gebucht)
        f |= Qt::ItemIsEditable;
    return f;
}

bool InventurModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags() makes booked rows and the other columns refuse edits here as well as
    // in the view.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    double ist = 0;
    bool ok = false;
    // Numeric variants are taken as they are; text goes through the German number parser, and an
    // empty result rejects the input.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) {
        ist = value.toDouble(&ok);
    } else {
        const std::optional<double> parsed = app::parseGermanNumber(value.toString());
        ok = parsed.has_value();
        ist = parsed.value_or(0);
    }
    // NaN, infinity and negative counts are refused and any earlier pending value stays; zero is
    // accepted.
    if (!ok || !std::isfinite(ist) || ist < 0)
        return false;
    // A second edit of the same row replaces the first pending value.
    m_pending.insert(index.row(), ist);
    emit dataChanged(index, index);
    return true;
}

stocktaking::Outcome InventurModel::savePending(app::Session& session) {
    // The keys are copied first because the loop take()s entries from m_pending; QHash gives them
    // in no fixed order.
    const QList<int> rows = m_pending.keys();
    for (int row : rows) {
        const stocktaking::Outcome o =
            stocktaking::setCount(session, m_rows.at(row).key(), m_pending.value(row));
        // Counts written before the failure are already saved and removed, while the failing row
        // and those not reached stay pending.
        if (!o.ok())
            return o;
        // The stored count becomes the rounded quantity, and take() removes the row from the
        // pending map.
        m_rows[row].ist = locations::roundQuantity(m_pending.take(row));
    }
    return {};
}

void InventurModel::cancelPending() {
    // With nothing pending no signal is sent; otherwise the whole Ist column is repainted, because
    // the changed rows are no longer known.
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    emit dataChanged(index(0, kIst), index(rowCount() - 1, kIst));
}

// ---------------------------------------------------------------------------------------------

InventurFormular::InventurFormular(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QDialog(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("InventurFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 -Inventur"));
    setModal(true);
    resize(980, 620);

    auto* header = new QFormLayout;
    m_datum = new QLineEdit(this);
    m_datum->setObjectName(QStringLiteral("EditDatum"));
    // The mask allows only digits in dd.mm.yyyy form, which matches the pattern buchen() parses.
    m_datum->setInputMask(QStringLiteral("99.99.9999"));
    m_datum->setToolTip(QStringLiteral("Inventurdatum"));
    m_sachbearbeiter = new QLineEdit(this);
    m_sachbearbeiter->setObjectName(QStringLiteral("EditSachbearbeiter"));
    m_bemerkung = new QLineEdit(this);
    m_bemerkung->setObjectName(QStringLiteral("EditBemerkung"));
    header->addRow(QStringLiteral("Datum:"), m_datum);
    header->addRow(QStringLiteral("Sachbearbeiter:"), m_sachbearbeiter);
    header->addRow(QStringLiteral("Bemerkung:"), m_bemerkung);

    auto* buttons = new QVBoxLayout;
    auto* einlesen = new QPushButton(QStringLiteral("&Neu einlesen      "), this);
    einlesen->setObjectName(QStringLiteral("BtnNeuEinlesen"));
    einlesen->setToolTip(QStringLiteral("Liest die Stammdaten für eine neue Inventur ein"));
    connect(einlesen, &QPushButton::clicked, this, &InventurFormular::neuEinlesen);
    auto* buchenButton = new QPushButton(QStringLiteral("&Buchen"), this);
    buchenButton->setObjectName(QStringLiteral("BtnBuchen"));
    buchenButton->setToolTip(QStringLiteral("Inventurbestände in den Artikelstammdaten buchen"));
    connect(buchenButton, &QPushButton::clicked, this, &InventurFormular::buchen);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("CmbBoxSortieren"));
    m_sort->addItems(stocktaking::sortChoices());
    m_sort->setToolTip(QStringLiteral("Sortiert die Inventurtabelle nach dem markierten Datenfeld"));
    // activated fires only on a user choice; the reload drops any pending counts.
    connect(m_sort, &QComboBox::activated, this, [this] { reload(); });
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("CmbBoxReport"));
    m_report->addItems(stocktaking::reportChoices());
    auto* drucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    drucken->setObjectName(QStringLiteral("BtnDrucken"));
    connect(drucken, &QPushButton::clicked, this, &InventurFormular::drucken);
    auto* schliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BtnSchliessen"));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(einlesen);
    buttons->addWidget(buchenButton);
    buttons->addSpacing(12);
    buttons->addWidget(new QLabel(QStringLiteral("Sortieren nach.."), this));
    buttons->addWidget(m_sort);
    buttons->addSpacing(12);
    buttons->addWidget(m_report);
    buttons->addWidget(drucken);
    buttons->addStretch();
    buttons->addWidget(schliessen);

    // The navigator: first, previous, next, last, save, cancel (no insert).
    auto* navigator = new QToolBar(this);
    navigator->setObjectName(QStringLiteral("NavigatorInventur"));
    // Codes: -2 first row, 2 last row, and ±1 a step clamped to the table. With 10 rows and the
    // last row current, step(1) gives clamp(10, 0, 9) = 9, so the row stays; with no current row,
    // it counts from row 0.
    const auto step = [this](int to) {
        // An empty list has no row to move to.
        if (m_model->rowCount() == 0)
            return;
        const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
        const int row = to == -2  ? 0
                        : to == 2 ? m_model->rowCount() - 1
                                  : std::clamp(current + to, 0, m_model->rowCount() - 1);
        // Landing on the Ist column lets typing start an edit of the count right away.
        m_grid->setCurrentIndex(m_model->index(row, kIst));
    };
    navigator->addAction(QStringLiteral("|<"), this, [step] { step(-2); })
        ->setToolTip(QStringLiteral("Erster Datensatz"));
    navigator->addAction(QStringLiteral("<"), this, [step] { step(-1); })
        ->setToolTip(QStringLiteral("Vorheriger Datensatz"));
    navigator->addAction(QStringLiteral(">"), this, [step] { step(1); })
        ->setToolTip(QStringLiteral("Nächster Datensatz"));
    navigator->addAction(QStringLiteral(">|"), this, [step] { step(2); })
        ->setToolTip(QStringLiteral("Letzter Datensatz"));
    QAction* save =
        navigator->addAction(QStringLiteral("✓"), this, &InventurFormular::aenderungenUebernehmen);
    save->setObjectName(QStringLiteral("ActionAenderungenUebernehmen"));
    save->setToolTip(QStringLiteral("Änderungen übernehmen"));
    QAction* cancel = navigator->addAction(QStringLiteral("✗"), this, &InventurFormular::bearbeitenAbbrechen);
    cancel->setObjectName(QStringLiteral("ActionBearbeitenAbbrechen"));
    cancel->setToolTip(QStringLiteral("Bearbeiten abbrechen"));

    // The navigator lambdas use m_model and m_grid only when clicked, so creating them after the
    // lambdas is enough.
    m_model = new InventurModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridInventur"));
    m_grid->setModel(m_model);
    keepColumnsReadable(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing, which only takes effect in the Ist column.
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    auto* left = new QVBoxLayout;
    left->addLayout(header);
    left->addWidget(navigator);
    left->addWidget(m_grid, 1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    // The list is read before the window is shown; the header is filled in showEvent.
    reload();
    // Counts typed in but not taken over are not dropped silently.
    m_unsaved = new UnsavedEditGuard(this, {[this] {
                                                commitEditor();
                                                return m_model->hasPending();
                                            },
                                            [this] { return aenderungenUebernehmen(); },
                                            [this] { bearbeitenAbbrechen(); }});
}

void InventurFormular::reject() {
    if (m_unsaved->mayClose())
        QDialog::reject();
}

void InventurFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing resets the date to today and Bemerkung to "Inventur"; Sachbearbeiter is kept.
    presetHeader();
}

void InventurFormular::presetHeader() {
    m_datum->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    m_bemerkung->setText(QStringLiteral("Inventur"));
}

stocktaking::Sort InventurFormular::sort() const {
    // An empty combo reports -1, which is mapped to the first sort.
    return static_cast<stocktaking::Sort>(std::max(0, m_sort->currentIndex()));
}

void InventurFormular::reload() {
    try {
        m_model->setRows(stocktaking::readList(m_session.lager(), sort()));
    } catch (const db::DbError& e) {
        // A database error is shown and leaves an empty grid rather than stale rows.
        GuiAsker(this).failure(e.step(), e.detail());
        m_model->setRows({});
    }
}

void InventurFormular::commitEditor() {
    // An editor still open in the grid hands its text over.
    QWidget* editor = QApplication::focusWidget();
    // Only a widget inside the grid other than its viewport, i.e. an open editor, is committed:
    // commitData runs setData, and closeEditor closes it.
    if (editor && m_grid->isAncestorOf(editor) && editor != m_grid->viewport()) {
        emit m_grid->itemDelegate()->commitData(editor);
        emit m_grid->itemDelegate()->closeEditor(editor);
    }
}

bool InventurFormular::aenderungenUebernehmen() {
    commitEditor();
    const stocktaking::Outcome o = m_model->savePending(m_session);
    if (!o.ok()) {
        GuiAsker asker(this);
        if (o.detail.isEmpty())
            asker.error(o.message);
        else
            asker.failure(cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + o.message, o.detail);
        // After a failure every pending count is dropped, including those not attempted; counts
        // already saved keep their new values.
        m_model->cancelPending();
    }
    return o.ok();
}

void InventurFormular::bearbeitenAbbrechen() {
    m_model->cancelPending();
}

void InventurFormular::neuEinlesen() {
    presetHeader();
    GuiAsker asker(this);
    try {
        // An unanswered question ends here without a reload, though the header has already been
        // reset.
        stocktaking::rebuildList(m_session, asker); // a failure is rolled back silently
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    reload();
    m_grid->setFocus();
}

void InventurFormular::buchen() {
    // A pending edit is saved first; its failure is ignored.
    commitEditor();
    // The save result is ignored, and cancelPending then drops whatever failed, so booking works
    // on the stored counts.
    if (m_model->hasPending())
        m_model->savePending(m_session);
    m_model->cancelPending();
    // The current article number is taken before booking, so it can be selected again after the
    // reload.
    const QString remembered = m_current.number();

    stocktaking::Header header;
    // Text that does not match the pattern gives an invalid QDate in the header.
    header.datum = QDate::fromString(m_datum->text(), QStringLiteral("dd.MM.yyyy"));
    header.sachbearbeiter = m_sachbearbeiter->text();
    header.bemerkung = m_bemerkung->text();

    GuiAsker boxes(this);
    WorkProgress progress(this, QStringLiteral("Inventurbestände werden gebucht.."),
                          QStringLiteral("Abbrechen"));
    // Questions during booking go through this asker, which combines the message boxes and the
    // progress dialog.
    ProgressAsker asker(boxes, progress);
    stocktaking::BookOptions options;
    // started sets the range to the article count; the return value of progress.step is handed
    // back to bookList on each step.
    options.started = [&progress](int articles) { progress.step(0, articles); };
    options.progress = [&progress](int done, int total) { return progress.step(done, total); };
    stocktaking::Outcome o;
    try {
        o = stocktaking::bookList(m_session, asker, header, options);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    progress.close();
    // Refused gets a plain error and Failed an error with detail; any other status shows nothing.
    if (o.status == stocktaking::Status::Refused) {
        asker.error(o.message);
    } else if (o.status == stocktaking::Status::Failed) {
        asker.failure(o.message, o.detail);
    }
    // setCurrentIndex does not emit activated, so the list is reloaded explicitly in the first
    // sort.
    m_sort->setCurrentIndex(0);
    reload();
    // Back to the article that was current before.
    if (!remembered.isEmpty() && m_current.list()) {
        const int row = m_current.list()->rowOf(remembered);
        // rowOf gives a negative row when the article is no longer in the list, and then nothing
        // is selected.
        if (row >= 0)
            m_current.select(row);
    }
}

void InventurFormular::drucken() {
    ReportUi frontend(this);
    // The chosen report index and sort go to a preview.
    stocktaking::printList(m_session, frontend, m_report->currentIndex(), sort(), reports::Target::Preview);
}

void addStocktakingEntries(HauptFormular& main, app::Session& session, CurrentArticle& current) {
    QAction* inventur = menuOf(main, QStringLiteral("&Optionen"))->addAction(QStringLiteral("Inventur"));
    inventur->setObjectName(QStringLiteral("ActionInventur"));
    // The lambda keeps references, so main, session and current must outlive the menu entry; each
    // trigger builds a fresh modal window on the stack that is destroyed when closed.
    QObject::connect(inventur, &QAction::triggered, &main, [&main, &session, &current] {
        InventurFormular w(session, current, &main);
        w.exec();
    });
}

} // namespace tolvex::ui
