/*
 * Modal dialog that lets the user pick an article from a copy of the main article grid and search
 * it cell by cell. open() builds a fresh ArticleListModel with the main grid's statement and
 * values and copies the column layout. search() hands the term, field and current cell to
 * articles::searchGrid, and resetSearch marks the next search as a restart. choose() runs open,
 * exec and close in that order and reads the chosen row's article fields.
 */
#include "tabsuchformular.h"

#include "articles/articlelist.h"
#include "articles/gridsearch.h"
#include "artikelsuche.h"
#include "dialogs.h"
#include "settings/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

const QString kAllFields = QStringLiteral("< Alle Datenfelder >");

// For SQL models the record's field name is used, upper-cased; other models fall back to the
// header caption. The field list and the column matching in open() both compare these names.
QString fieldName(const QAbstractItemModel* model, int column) {
    if (auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record().fieldName(column).toUpper();
    return model->headerData(column, Qt::Horizontal).toString();
}

} // namespace

TabSuchFormular::TabSuchFormular(app::Session& session, QTableView* articleGrid, QWidget* parent)
    : QDialog(parent), m_session(session), m_articleGrid(articleGrid) {
    setObjectName(QStringLiteral("TabSuchFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Tabellarische Artikelwahl"));
    setModal(true);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);

    auto* nav = new QHBoxLayout;
    struct Nav {
        const char* name;
        const char* text;
        const char* tip;
        int step; // 0 first, -1 prior, 1 next, 2 last
    };
    for (const Nav& n :
         {Nav{"NavFirst", "|◀", "Erster Datensatz", 0}, Nav{"NavPrior", "◀", "Vorheriger Datensatz", -1},
          Nav{"NavNext", "▶", "Nächster Datensatz", 1}, Nav{"NavLast", "▶|", "Letzter Datensatz", 2}}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(n.name));
        b->setText(QString::fromUtf8(n.text));
        b->setToolTip(QString::fromUtf8(n.tip));
        const int step = n.step;
        // "Last" first fetches every remaining row so the true end is reached. "Next" fetches more
        // rows when it steps past the rows loaded so far. The current column is kept; with no
        // current cell it becomes column 0.
        connect(b, &QToolButton::clicked, this, [this, step] {
            if (!m_model)
                return;
            if (step == 2)
                while (m_model->canFetchMore())
                    m_model->fetchMore();
            const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
            int row = step == 0 ? 0 : step == 2 ? m_model->rowCount() - 1 : current + step;
            while (row >= m_model->rowCount() && m_model->canFetchMore())
                m_model->fetchMore();
            // With an empty model the row clamps to 0, but index(0, …) is invalid, so no cell
            // becomes current.
            row = std::clamp(row, 0, std::max(0, m_model->rowCount() - 1));
            m_grid->setCurrentIndex(m_model->index(row, std::max(0, m_grid->currentIndex().column())));
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    layout->addLayout(nav);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridTabSuch"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(m_grid, 1);

    auto* search = new QGridLayout;
    search->addWidget(new QLabel(QStringLiteral("Suchfeld"), this), 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Operator"), this), 0, 1);
    search->addWidget(new QLabel(QStringLiteral("Suchbegriff"), this), 0, 2);
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("CmbBoxSuchfeld"));
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("CmbBoxOperator"));
    m_operator->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                          QStringLiteral("<="), QStringLiteral("<>")});
    m_term = new QComboBox(this);
    m_term->setObjectName(QStringLiteral("CmbBoxSuchbegriff"));
    m_term->setEditable(true);
    m_term->setInsertPolicy(QComboBox::NoInsert);
    m_term->setMaxVisibleItems(20);
    m_search = new QPushButton(QStringLiteral("&Suchen"), this);
    m_search->setObjectName(QStringLiteral("BtnSuchen"));
    m_search->setToolTip(QStringLiteral("Starten Sie den Suchvorgang"));
    m_search->setEnabled(false);
    search->addWidget(m_field, 1, 0);
    search->addWidget(m_operator, 1, 1);
    search->addWidget(m_term, 1, 2);
    search->addWidget(m_search, 1, 3);
    search->setColumnStretch(2, 1);
    layout->addLayout(search);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_search, &QPushButton::clicked, this, &TabSuchFormular::search);
    // Any change to the term or the chosen field turns "Weiter" back into a fresh "Suchen".
    connect(m_term, &QComboBox::editTextChanged, this, [this](const QString& t) {
        m_search->setEnabled(!t.isEmpty());
        resetSearch();
    });
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { resetSearch(); });
    connect(m_term->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_search->isEnabled())
            this->search();
    });

    // Field list: "< Alle Datenfelder >" and the names of the shown columns, sorted.
    QStringList names;
    // Only columns visible in the main grid are offered, under their field names, after the "all
    // fields" entry.
    const QAbstractItemModel* source = m_articleGrid->model();
    for (int c = 0; source && c < source->columnCount(); ++c)
        if (!m_articleGrid->isColumnHidden(c))
            names << fieldName(source, c);
    names.sort();
    m_field->addItem(kAllFields);
    m_field->addItems(names);
    m_field->setCurrentIndex(0);
    m_operator->setCurrentIndex(0);
    // Earlier search terms from the private settings fill the drop-down, and the edit text starts
    // empty.
    m_history.load(m_session.privat());
    m_term->addItems(m_history.terms());
    m_term->setCurrentText(QString());
}

// Releases the copied model and its statement before the dialog goes away.
TabSuchFormular::~TabSuchFormular() {
    close();
}

// Any earlier model is released first, so each open works on a fresh query.
void TabSuchFormular::open() {
    close();
    // A copy of the article list: same statement, same values, same captions and formats.
    m_model = new articles::ArticleListModel(m_session, this);
    QString statement;
    QVariantList values;
    if (auto* list = qobject_cast<articles::ArticleListModel*>(m_articleGrid->model())) {
        statement = list->statement();
        values = list->boundValues();
    }
    // Without a statement from the main grid, the new model loads through its own reload().
    if (statement.isEmpty())
        m_model->reload();
    else
        m_model->open(statement, values);
    const QAbstractItemModel* source = m_articleGrid->model();
    QHeaderView* from = m_articleGrid->horizontalHeader();
    QHeaderView* to = m_grid->horizontalHeader();
    m_grid->setModel(m_model);
    // Captions, widths, visibility and order of the main grid's columns of the same name.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString name = fieldName(m_model, c);
        for (int s = 0; source && s < source->columnCount(); ++s) {
            if (fieldName(source, s) != name)
                continue;
            m_grid->setColumnHidden(c, m_articleGrid->isColumnHidden(s));
            to->resizeSection(c, from->sectionSize(s));
            // Each column is moved to the main grid's visual position, capped at the last column
            // index.
            to->moveSection(to->visualIndex(c), std::min(from->visualIndex(s), m_model->columnCount() - 1));
        }
    }
    // Makes the first visible column of row 0 current, so the navigator and search start there.
    if (m_model->rowCount() > 0) {
        int first = 0;
        while (first < m_model->columnCount() && m_grid->isColumnHidden(to->logicalIndex(first)))
            ++first;
        m_grid->setCurrentIndex(
            m_model->index(0, to->logicalIndex(std::min(first, m_model->columnCount() - 1))));
    }
    resetSearch();
}

// Detaches the view before deleting the model, so the grid never refers to a deleted model.
void TabSuchFormular::close() {
    if (!m_model)
        return;
    m_grid->setModel(nullptr);
    m_model->clear(); // the statement and its connection are released
    delete m_model;
    m_model = nullptr;
}

// The next search starts over instead of continuing, and the button reads "Suchen" again.
void TabSuchFormular::resetSearch() {
    m_restart = true;
    m_search->setText(QStringLiteral("&Suchen"));
}

// Each hit continues from the current cell on the next click, labelled "Weiter". A miss restores
// the cell that was current before the search and resets to a fresh start.
void TabSuchFormular::search() {
    if (!m_model || m_term->currentText().isEmpty())
        return;
    emit searchStarted();
    articles::GridSearch s;
    s.term = m_term->currentText();
    s.partial = true;
    s.restart = m_restart;
    s.fields = shownGridColumns(m_grid);
    // Index 0 is "all fields", which leaves s.field unset. If several columns share the chosen
    // name, the last one is used.
    if (m_field->currentIndex() > 0) {
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (fieldName(m_model, c) == m_field->currentText())
                s.field = c;
    }
    const QModelIndex current = m_grid->currentIndex();
    s.currentRow = current.isValid() ? current.row() : -1;
    s.currentField = current.isValid() ? current.column() : -1;
    const auto hit = articles::searchGrid(*m_model, s);
    if (hit) {
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_model->index(hit->row, hit->column));
        m_restart = false;
        m_search->setText(QStringLiteral("&Weiter"));
    } else {
        if (current.isValid())
            m_grid->setCurrentIndex(current);
        m_restart = true;
        m_search->setText(QStringLiteral("&Suchen"));
        inform(this, settings::message(msg::SuchbegriffNichtGefunden));
    }
}

// Cancel gives nullopt. OK with no current cell gives an empty ChosenArticle, not nullopt. The
// model is closed after the values are read.
std::optional<ChosenArticle> TabSuchFormular::choose() {
    open();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    const int result = exec();
    std::optional<ChosenArticle> chosen;
    if (result == QDialog::Accepted) {
        chosen = ChosenArticle{};
        const QModelIndex i = m_grid->currentIndex();
        if (i.isValid()) {
            const QSqlRecord r = m_model->record(i.row());
            chosen->number = r.value(QStringLiteral("ARTIKELNUMMER")).toString();
            chosen->bezeichnung1 = r.value(QStringLiteral("ARTIKELBEZEICHNUNG1")).toString();
            chosen->bezeichnung2 = r.value(QStringLiteral("ARTIKELBEZEICHNUNG2")).toString();
            chosen->bezeichnung3 = r.value(QStringLiteral("ARTIKELBEZEICHNUNG3")).toString();
        }
    }
    close();
    return chosen;
}

} // namespace tolvex::ui
