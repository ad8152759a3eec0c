/*
 * Shows the suppliers pooled for the current article in a read-only grid and passes its buttons on
 * to the purchasing functions. The constructor builds the model's captions, the grid and the
 * buttons, then wires two triggers for reload: the current article changing, and committed
 * changes. Each changing action reads the marked row through markedKey, calls the purchasing
 * layer, reports a database error or refusal, and re-reads the pool. "&Neu" and "Dr&ucken" only
 * emit signals for the owner to handle.
 */
#include "lieferantenpoolseite.h"

#include "dialogs.h"
#include "gridlayout.h"
#include "settings/messages.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

namespace tolvex::ui {

using namespace purchasing;

LieferantenpoolSeite::LieferantenpoolSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("Lieferantenpool"));
    m_model = new ResultModel(this);
    // The supplier captions go in first and the four pool columns after them; QHash::insert
    // replaces, so a pool caption wins over a supplier column of the same name.
    QHash<QString, QString> captions;
    for (const SupplierColumn& c : supplierColumns())
        captions.insert(c.name, c.caption);
    captions.insert(QStringLiteral("PREIS"), QStringLiteral("Preis"));
    captions.insert(QStringLiteral("LIEFERZEITTAGE"), QStringLiteral("Lieferzeit/Tage"));
    captions.insert(QStringLiteral("MINDESTBESTELLMENGE"), QStringLiteral("Mindestbestellmenge"));
    captions.insert(QStringLiteral("LIEFERANTENARTIKELNUMMER"), QStringLiteral("Lieferanten-Artikelnummer"));
    m_model->setCaptions(captions);

    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Artikel-Lieferantenpool"), this);
    auto* inner = new QHBoxLayout(box);
    m_grid = new QTableView(box);
    m_grid->setObjectName(QStringLiteral("DBGridZugLiefer"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inner->addWidget(m_grid, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, box);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_aktuell = button("BtnAktLieferant", QStringLiteral("Akt.Lie&ferant"));
    m_loeschen = button("BtnZugLieferLoeschen", QStringLiteral("L&öschen"));
    m_aendern = button("BtnZugLieferAendern", QStringLiteral("&Ändern"));
    m_neu = button("BtnZugLieferNeu", QStringLiteral("&Neu"));
    QPushButton* drucken = button("BtnZugLieferDrucken", QStringLiteral("Dr&ucken"));
    buttons->addStretch(1);
    inner->addLayout(buttons);
    layout->addWidget(box);

    // The keeper only holds the grid under the key "ZugLiefer"; the saved layout is applied from
    // showEvent.
    m_layout = new GridLayoutKeeper(session, m_grid, QStringLiteral("ZugLiefer"));
    connect(m_aktuell, &QPushButton::clicked, this, &LieferantenpoolSeite::aktuellerLieferant);
    connect(m_loeschen, &QPushButton::clicked, this, &LieferantenpoolSeite::loeschen);
    connect(m_aendern, &QPushButton::clicked, this, &LieferantenpoolSeite::aendern);
    connect(m_neu, &QPushButton::clicked, this, &LieferantenpoolSeite::newRequested);
    connect(drucken, &QPushButton::clicked, this, &LieferantenpoolSeite::printRequested);
    connect(&current, &CurrentArticle::changed, this, &LieferantenpoolSeite::reload);
    connect(&session.changes(), &app::ChangeNotifier::changed, this, [this](const app::ChangeSet& change) {
        // Re-reads when the change touches the article on show, or when the shown article no
        // longer matches the current one, so a stale grid is refreshed on any commit.
        if (change.articles.contains(m_article) || m_current.number() != m_article)
            reload();
    });
    // Fills the grid at construction, before the page is first shown.
    reload();
}

void LieferantenpoolSeite::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_layout->apply(); // the first time in a run
}

void LieferantenpoolSeite::setReadOnly(bool readOnly) {
    for (QPushButton* b : {m_aktuell, m_loeschen, m_aendern, m_neu})
        b->setEnabled(!readOnly);
}

void LieferantenpoolSeite::reload() {
    // Set before loading so that markedKey and the change filter use the new article even if the
    // load fails.
    m_article = m_current.number();
    // The marked supplier number and column are read before the load, which replaces the rows.
    const QModelIndex marked = m_grid->currentIndex();
    const QVariant keepNumber =
        marked.isValid() ? m_model->value(marked.row(), QStringLiteral("LIEFERANTENNUMMER")) : QVariant();
    try {
        // An empty article number clears the grid without a query.
        if (m_article.isEmpty())
            m_model->clear();
        else
            m_model->load(m_session.lager(), poolStatement(m_article));
    } catch (const db::DbError&) {
        // After a failed read the grid is empty and the return skips hiding columns and selecting
        // a row.
        m_model->clear();
        return;
    }
    // the pool's own columns first, the supplier's address after them
    m_grid->setColumnHidden(m_model->columnOf(QStringLiteral("ARTIKELNUMMER")), true);
    for (const QString& hidden : {QStringLiteral("FREIFELD4"), QStringLiteral("FREIFELD5")})
        m_grid->setColumnHidden(m_model->columnOf(hidden), true);
    // Finds the previously marked supplier again, e.g. supplier in row 3 now sorted to row 1 gives
    // row 1; a negative result falls back to row 0 and the old column is kept, so aendern still
    // edits the same column.
    const int row = keepNumber.isValid() ? m_model->find(QStringLiteral("LIEFERANTENNUMMER"), keepNumber) : 0;
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::max(row, 0), marked.isValid() ? marked.column() : 0));
}

PoolKey LieferantenpoolSeite::markedKey() const {
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid()) {
        // Only the article number is set; the other key fields stay default, and the purchasing
        // functions receive this key when nothing is marked.
        PoolKey key;
        key.artikelnummer = m_article;
        return key;
    }
    return poolRowAt(*m_model, i.row()).key;
}

void LieferantenpoolSeite::aktuellerLieferant() {
    // The asker lets the purchasing function put its questions as dialogs over this page.
    GuiAsker asker(this);
    try {
        makeCurrentSupplier(m_session, asker, markedKey());
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::LieferantZuordnenFehler), e);
    }
    // Runs after success and after an error, so the grid always shows what the database now holds.
    reload();
}

void LieferantenpoolSeite::loeschen() {
    GuiAsker asker(this);
    try {
        deletePoolEntry(m_session, asker, markedKey());
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::LieferantPoolNichtGeloescht), e);
    }
    // As with aktuellerLieferant, the pool is re-read whether or not the delete went through.
    reload();
}

void LieferantenpoolSeite::aendern() {
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    const QString column = m_model->columnName(i.column());
    // Only columns listed by poolEditColumns can be changed; any other selected cell does nothing.
    if (!poolEditColumns().contains(column))
        return;
    bool ok = false;
    // The input starts empty, so the whole new value has to be typed; Cancel leaves ok false and
    // nothing is written.
    const QString input = QInputDialog::getText(this, settings::message(msgkey::LieferantPoolTitel),
                                                poolEditPrompt(column), QLineEdit::Normal, {}, &ok);
    if (!ok)
        return;
    try {
        changePoolEntry(m_session.lager(), markedKey(), column, input);
    } catch (const Refused& r) {
        // A refusal shows its text and skips the reload, so the grid keeps its marked cell.
        showError(this, r.text());
        return;
    }
    reload();
}

} // namespace tolvex::ui
