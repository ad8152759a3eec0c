/*
 * Shows an article's attachment rows in an editable grid and carries out delete, save and move on
 * them through the attachments store. AnhangModel holds two copies of the rows: m_read, as last
 * read, and m_shown, which takes the in-place edits. A row counts as edited while the two differ,
 * and discarding an edit copies the read row back. AnhangListe reads rows only while it is
 * visible; otherwise it marks itself stale and reads on the next show. After a delete, a
 * successful save or a move it reads the list again, making the saved or moved row current by its
 * path.
 */
#include "anhangliste.h"

#include "app/numbers.h"
#include "db/log.h"
#include "dialogs.h"
#include "settings/messages.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace tolvex::ui {

using articles::AttachmentOutcome;
using articles::AttachmentRow;

// The button is parented to the widget the layout is set on, then placed at the end of the row.
QPushButton* addButton(QBoxLayout* row, const QString& name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, row->parentWidget());
    b->setObjectName(name);
    b->setToolTip(tip);
    row->addWidget(b);
    return b;
}

AnhangModel::AnhangModel(const QString& pathCaption, const QString& dateCaption, QObject* parent)
    : QAbstractTableModel(parent), m_pathCaption(pathCaption), m_dateCaption(dateCaption) {}

// Both copies get the same rows, so no row counts as edited right after a read; the reset makes
// attached views drop their indexes and selection.
void AnhangModel::setRows(QList<AttachmentRow> rows) {
    beginResetModel();
    m_read = std::move(rows);
    m_shown = m_read;
    endResetModel();
}

// Copies the read row over the shown one and signals the whole row (all three columns), so every
// cell of it repaints.
void AnhangModel::discardEdit(int row) {
    m_shown[row] = m_read.at(row);
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Searches the rows as read, not the shown ones, so a pending path edit does not match; the first
// equal path wins, and -1 means none.
int AnhangModel::find(const QString& path) const {
    for (int r = 0; r < m_read.size(); ++r)
        if (m_read.at(r).path == path)
            return r;
    return -1;
}

int AnhangModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int AnhangModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

// The edit role of the date gives a QDate, today when the row has none, so the editor opens on a
// usable date; display and tooltip give the German text.
QVariant AnhangModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const AttachmentRow& r = m_shown.at(index.row());
    switch (index.column()) {
    case Bemerkung:
        return r.remark;
    case Pfad:
        return r.path;
    case Datum:
        if (role == Qt::EditRole)
            return r.date.isValid() ? r.date : QDate::currentDate();
        return app::formatGermanDate(r.date);
    }
    return {};
}

QVariant AnhangModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Bemerkung:
        return QStringLiteral("Bemerkung");
    case Pfad:
        return m_pathCaption;
    case Datum:
        return m_dateCaption;
    }
    return {};
}

// Every cell of every row, path and date included, is editable.
Qt::ItemFlags AnhangModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Writes only into m_shown; m_read keeps the stored values until speichern saves the row and the
// list is read again.
bool AnhangModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    AttachmentRow& r = m_shown[index.row()];
    switch (index.column()) {
    case Bemerkung:
        r.remark = value.toString().left(articles::kMaxRemarkLength); // the column's width
        break;
    case Pfad:
        r.path = value.toString();
        break;
    case Datum:
        r.date = value.toDate();
        break;
    default:
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

AnhangListe::AnhangListe(app::Session& session, CurrentArticle& current, const articles::AttachmentKind& kind,
                         const Texts& texts, QWidget* parent)
    : QWidget(parent), m_session(session), m_currentArticle(current), m_attachments(session.lager(), kind) {
    m_model = new AnhangModel(texts.pathCaption, texts.dateCaption, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid gets stretch 1 in the row, so it takes all width the move buttons leave; its last
    // column, the date, fills the rest.
    m_grid = new QTableView(this);
    m_grid->setObjectName(texts.gridName);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(AnhangModel::Bemerkung, 160);
    m_grid->setColumnWidth(AnhangModel::Pfad, 320);
    layout->addWidget(m_grid, 1);

    auto* moves = new QVBoxLayout;
    const auto moveButton = [&](const char* name, Qt::ArrowType arrow, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setToolTip(tip);
        moves->addWidget(b);
        return b;
    };
    m_up = moveButton("BtnNachOben", Qt::UpArrow, texts.upTip);
    m_down = moveButton("BtnNachUnten", Qt::DownArrow, texts.downTip);
    moves->addStretch(1);
    layout->addLayout(moves);

    connect(m_up, &QToolButton::clicked, this, &AnhangListe::nachOben);
    connect(m_down, &QToolButton::clicked, this, &AnhangListe::nachUnten);
    // Row changes made while the list is being read again are swallowed; reload emits
    // currentChanged once at its end instead.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_reloading)
            Q_EMIT currentChanged();
    });
    // Each article change calls reload, which only marks the list stale while it is hidden.
    connect(&current, &CurrentArticle::changed, this, [this] { reload(); });
}

void AnhangListe::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The article may have changed while hidden, or the list was never read (m_stale starts true).
    if (m_stale || m_article != m_currentArticle.number())
        reload();
}

int AnhangListe::currentRow() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Points into the rows as read, without pending edits; the pointer is only good until the model's
// rows are replaced.
const AttachmentRow* AnhangListe::current() const {
    const int row = currentRow();
    return row < 0 ? nullptr : &m_model->readRow(row);
}

void AnhangListe::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Keeps the column of the current cell; without one currentIndex gives column -1, which max
    // turns into 0.
    const int column = std::max(m_grid->currentIndex().column(), 0);
    m_grid->setCurrentIndex(m_model->index(row, column));
}

void AnhangListe::reload(const QString& path) {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const bool sameArticle = m_article == m_currentArticle.number();
    // For the same article the former row number is kept; a different article starts at row 0.
    const int place = sameArticle ? currentRow() : 0;
    m_article = m_currentArticle.number();
    QList<AttachmentRow> rows;
    if (!m_article.isEmpty()) {
        try {
            rows = m_attachments.list(m_article);
        } catch (const db::DbError& e) {
            // A read failure is only logged; the grid then shows no rows.
            db::logHandled(e, "attachment list not read; the list stays empty");
        }
    }
    m_reloading = true;
    m_model->setRows(std::move(rows));
    const int found = path.isEmpty() ? -1 : m_model->find(path);
    // Without a matching path the former place is clamped to the last row, e.g. place 5 with 3
    // rows makes row 2 current.
    setCurrentRow(found >= 0 ? found : std::clamp(place, 0, m_model->rowCount() - 1));
    m_reloading = false;
    Q_EMIT currentChanged();
}

void AnhangListe::loeschen() {
    const articles::AttachmentKind& kind = m_attachments.kind();
    if (!current()) {
        inform(this, settings::message(kind.deleteEmpty));
        return;
    }
    // The row is copied before the question, so remove gets the values as read at that moment.
    const AttachmentRow row = *current();
    if (!askYesNo(this, settings::message(kind.deleteQuestion)))
        return;
    try {
        m_attachments.remove(row.article, row.path);
    } catch (const db::DbError& e) {
        // a failed delete is not reported; the row stays in the list
        db::logHandled(e, "attachment row not deleted");
    }
    // Read again whether or not the removal succeeded.
    reload();
}

void AnhangListe::addDeleteAndSave(QBoxLayout* row, const QString& prefix, const QString& deleteTip,
                                   const QString& saveTip) {
    QPushButton* loeschen =
        addButton(row, QStringLiteral("Btn%1Loeschen").arg(prefix), QStringLiteral("Löschen"), deleteTip);
    QPushButton* speichern =
        addButton(row, QStringLiteral("Btn%1Speichern").arg(prefix), QStringLiteral("Speichern"), saveTip);
    connect(loeschen, &QPushButton::clicked, this, &AnhangListe::loeschen);
    connect(speichern, &QPushButton::clicked, this, &AnhangListe::speichern);
}

void AnhangListe::speichern() {
    const int row = currentRow();
    if (row < 0 || !m_model->isEdited(row))
        return;
    // The store gets the row as read and as edited, so it can tell which stored row to change.
    const AttachmentOutcome o = m_attachments.save(m_model->readRow(row), m_model->shownRow(row));
    if (o.ok()) {
        // The path comes from the shown row because the edit may have changed it.
        const QString path = m_model->shownRow(row).path; // the rows are read anew
        reload(path);
        return;
    }
    // A failed or refused save drops the pending edit; Failed shows the error with its detail,
    // other results a warning.
    m_model->discardEdit(row);
    if (o.result == AttachmentOutcome::Result::Failed)
        showError(this, settings::message(msgkey::AnhangAenderungNichtGespeichert), o.detail);
    else
        warn(this, settings::message(o.message));
}

void AnhangListe::verschieben(bool up) {
    if (isEmpty())
        return;
    const int row = currentRow();
    const QString path = m_model->readRow(row).path;
    // The move works on the rows as read with the current index; pending edits are not part of it.
    const articles::Attachments::Move m = m_attachments.move(m_model->rowsAsRead(), row, up);
    if (m.moved) {
        reload(path); // the moved row stays current at its new place
        return;
    }
    if (m.message == m_attachments.kind().swapFailed) {
        // Keeps the grid on the row the failed exchange had already reached before the error is
        // shown.
        setCurrentRow(up ? row - 1 : row + 1); // the neighbour was reached before the exchange
        showError(this, settings::message(m.message), m.detail);
    } else if (m.message != 0) {
        inform(this, settings::message(m.message));
    }
}

} // namespace tolvex::ui
