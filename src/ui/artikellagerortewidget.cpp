/*
 * Shows the location rows of one article in a read-only, single-row-selection table, with three
 * buttons that act on the marked row. setArticle() stores the number. reload() reads the rows from
 * the warehouse connection, keeps the marked location if it is still present, retitles the group
 * from the free stock and emits titleChanged. Setting the main location or the issue block asks
 * first, writes with the session's changes() and then reloads. Showing a location only emits
 * showLocation for the marked row. Read mode disables and ignores the two changing buttons.
 */
#include "artikellagerortewidget.h"
#include "stock/locationrows.h"

#include "dialogs.h"
#include "settings/messages.h"
#include "spaltenbreiten.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace tolvex::ui {

using namespace locations;

namespace {
// Shorthand for the built-in message catalogue that every message of this widget comes from.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}
} // namespace

ArtikelLagerorteWidget::ArtikelLagerorteWidget(app::Session& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("ArtikelLagerorte"));
    m_model = new ArticleLocationsModel(this);
    auto* layout = new QVBoxLayout(this);
    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("GroupBoxArtikelLagerorte"));
    auto* inner = new QHBoxLayout(m_box);
    m_grid = new QTableView(m_box);
    m_grid->setObjectName(QStringLiteral("DBGridLagerorte"));
    m_grid->setModel(m_model);
    keepColumnsReadable(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is one line of the widget's font plus 6 pixels high.
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    inner->addWidget(m_grid, 1);
    auto* buttons = new QVBoxLayout;
    m_haupt = new QPushButton(QStringLiteral("Hauptlagerort     "), m_box);
    m_haupt->setObjectName(QStringLiteral("BtnHauptlagerort"));
    m_sperren = new QPushButton(QStringLiteral("Sperr./Entsperr."), m_box);
    m_sperren->setObjectName(QStringLiteral("BtnLagerortSperren"));
    m_zeigen = new QPushButton(QStringLiteral("Lagerort &zeigen  "), m_box);
    m_zeigen->setObjectName(QStringLiteral("BtnLagerortZeigen"));
    for (QPushButton* b : {m_haupt, m_sperren, m_zeigen})
        buttons->addWidget(b);
    buttons->addStretch(1);
    inner->addLayout(buttons);
    layout->addWidget(m_box);

    connect(m_haupt, &QPushButton::clicked, this, &ArtikelLagerorteWidget::hauptlagerort);
    connect(m_sperren, &QPushButton::clicked, this, &ArtikelLagerorteWidget::sperrenEntsperren);
    connect(m_zeigen, &QPushButton::clicked, this, &ArtikelLagerorteWidget::lagerortZeigen);
    // An empty article gives no rows, so the box has a title from the start.
    setArticle({});
}

void ArtikelLagerorteWidget::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_haupt->setEnabled(!readOnly);
    m_sperren->setEnabled(!readOnly);
}

void ArtikelLagerorteWidget::setArticle(const QString& artikelnummer) {
    m_article = artikelnummer;
    reload();
}

void ArtikelLagerorteWidget::reload() {
    const QModelIndex current = m_grid->currentIndex();
    // The marked location is remembered by its reference, not by its row, because the re-read rows
    // may differ in number and order.
    const LocationRef marked =
        current.isValid() ? m_model->rows().at(current.row()).key.ref() : LocationRef{};
    FreeStock stock;
    QList<LocationRow> rows;
    if (!m_article.isEmpty()) {
        try {
            // On a database error no message is shown; stock.ok is set false and the title is
            // built from that.
            rows = articleLocations(m_session.lager(), m_article);
            stock = freeStockOf(rows);
        } catch (const db::DbError&) {
            stock.ok = false;
        }
    }
    m_model->setRows(rows);
    const int row = m_model->find(marked);
    if (m_model->rowCount() > 0)
        m_grid->selectRow(row >= 0 ? row : 0);
    m_title = locationListTitle(stock);
    m_box->setTitle(m_title);
    Q_EMIT titleChanged(m_title);
}

const LocationRow* ArtikelLagerorteWidget::markedRow() {
    const QModelIndex i = m_grid->currentIndex();
    // An empty list and a list without a current row both show the no-locations message and return
    // null.
    if (m_model->rowCount() == 0 || !i.isValid()) {
        inform(this, cat().text(msg::ArtikelOhneLagerorte));
        return nullptr;
    }
    // The pointer refers into the model's rows and is only good until the next setRows, so callers
    // copy the key before anything that reloads.
    return &m_model->rows().at(i.row());
}

void ArtikelLagerorteWidget::hauptlagerort() {
    if (m_readOnly)
        return;
    const LocationRow* row = markedRow();
    if (!row)
        return;
    const LocationKey key = row->key;
    // Toggles: a row that is the main location is unset and any other is made main, and the
    // question text follows the direction.
    const bool makeMain = !row->hauptlagerort;
    if (!askYesNo(this, cat().text(makeMain ? msg::HauptlagerortSetzen : msg::HauptlagerortEntfernen)))
        return;
    try {
        stock::setMainLocation(m_session.lager(), key, makeMain, &m_session.changes());
    } catch (const Refused& r) {
        showError(this, r.text());
    }
    reload();
}

void ArtikelLagerorteWidget::sperrenEntsperren() {
    if (m_readOnly)
        return;
    const LocationRow* row = markedRow();
    if (!row)
        return;
    const LocationKey key = row->key;
    // Toggles the block; unlike the main location, the same question is asked for both directions.
    const bool block = !row->gesperrt;
    if (!askYesNo(this, cat().text(msg::LagerortSperrenEntsperren)))
        return;
    try {
        stock::setIssueBlock(m_session.lager(), key, block, &m_session.changes());
    } catch (const db::DbError& e) {
        // The database error is reported with the catalogue text and the database text, and the
        // reload below still runs.
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    reload();
}

void ArtikelLagerorteWidget::lagerortZeigen() {
    // Works in read mode too; without a marked row nothing is emitted.
    const LocationRow* row = markedRow();
    if (!row)
        return;
    Q_EMIT showLocation(row->key.ref());
}

} // namespace tolvex::ui
