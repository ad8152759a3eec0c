/*
 * Provides a read-only table view over a LazyQueryModel whose column order and widths come from a
 * layout saved per key in the session's private database, plus the coloured article heading shown
 * above such grids. JournalGrid::setModel hands each new model to keepColumnsReadable. applyLayout
 * reads the saved LayoutColumn list and moves and resizes header sections by matching saved names
 * against the model's columnNames. askAndSaveLayout, reached by a right click, writes the visual
 * order and widths back. A process-wide set of applied keys lets the once-only path leave a layout
 * alone after the user has rearranged it.
 */
#include "journalgrid.h"

#include "artikelinfozeile.h"

#include "analysis/lazyquerymodel.h"
#include "analysis/movementhistory.h"
#include "app/numbers.h"
#include "articles/layouts.h"
#include "db/log.h"
#include "dialogs.h"
#include "settings/messages.h"
#include "spaltenbreiten.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSet>

namespace tolvex::ui {

namespace {

// Keys whose saved layout was applied in this run.
QSet<QString>& appliedKeys() {
    // Function-local static: one set is shared by every grid for the whole process and is built on
    // first use.
    static QSet<QString> keys;
    return keys;
}

} // namespace

void CurrentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Only the row is compared, so every cell of the current row gets the fill. Selected cells
    // skip it so the selection highlight stays visible.
    if (index.row() == m_view->currentIndex().row() && !(option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, QColor(0xA6, 0xCA, 0xF0)); // sky blue
    // The base paint runs after the fill, so text and focus are drawn over the background.
    QStyledItemDelegate::paint(painter, option, index);
}

JournalGrid::JournalGrid(app::Session& session, QString layoutKey, QWidget* parent)
    : QTableView(parent), m_session(session), m_key(std::move(layoutKey)) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // one Tab leaves the grid
    // The delegate is parented to the grid and is deleted with it.
    setItemDelegate(new CurrentRowDelegate(this));
    horizontalHeader()->setSectionsMovable(true);
    // The row height is the font height plus a small fixed margin, so rows follow the widget font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

analysis::LazyQueryModel* JournalGrid::lazyModel() const {
    // Yields null when no model is set or the model is not a LazyQueryModel; every member that
    // needs the model returns early on null.
    return qobject_cast<analysis::LazyQueryModel*>(model());
}

void JournalGrid::showColumns(const QStringList& names) {
    analysis::LazyQueryModel* m = lazyModel();
    if (!m)
        return;
    const QStringList columns = m->columnNames();
    // Names match case-insensitively, and names the model lacks are ignored. For example,
    // {"datum"} over columns DATUM and MENGE hides MENGE.
    for (int i = 0; i < columns.size(); ++i)
        setColumnHidden(i, !names.contains(columns.at(i), Qt::CaseInsensitive));
}

void JournalGrid::applyLayout(bool onlyOnce) {
    analysis::LazyQueryModel* m = lazyModel();
    // Returns before marking the key when there is no model or it has no columns yet, so a later
    // call can still apply the layout.
    if (!m || m->columnCount() == 0 || (onlyOnce && appliedKeys().contains(m_key)))
        return;
    // The key is marked before the read, so with onlyOnce a failed read is not retried in this
    // run.
    appliedKeys().insert(m_key);
    QList<articles::LayoutColumn> saved;
    try {
        saved = articles::readLayout(m_session.privat(), m_key);
    } catch (const db::DbError& e) {
        db::logHandled(e, "saved journal layout not applied; the grid keeps its built-in layout");
        return;
    }
    QHeaderView* h = horizontalHeader();
    const int count = m->columnCount();
    for (const articles::LayoutColumn& c : saved) {
        // Saved names the model no longer has are skipped.
        const int logical = m->columnIndex(c.name);
        if (logical < 0)
            continue;
        // Sections are moved in saved order from their current visual index, so a later move can
        // shift an earlier one. The target is clamped to 0..count-1: with 5 columns, a stored
        // position 9 becomes 4.
        h->moveSection(h->visualIndex(logical), std::clamp(c.position, 0, count - 1));
        // A width of 0 is how hidden columns are saved; it keeps the current width, and the hidden
        // state itself is not restored here.
        if (c.width > 0)
            h->resizeSection(logical, c.width);
    }
    if (!saved.isEmpty())
        markSavedLayout(this);
}

void JournalGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    keepColumnsReadable(this);
}

bool JournalGrid::askAndSaveLayout() {
    analysis::LazyQueryModel* m = lazyModel();
    // Returns false without asking once layouts were reset in this run, whether the session flag
    // or the articles flag is set.
    if (!m || m_session.layoutsReset() || articles::layoutsReset())
        return false;
    if (!askYesNo(this, settings::MessageCatalogue::builtIn().text(articles::layoutQuestion(m_key))))
        return false;
    QHeaderView* h = horizontalHeader();
    QList<articles::LayoutColumn> columns;
    // Walks the visual order: position is the visual index v, and the name comes from the logical
    // index. value() gives an empty name for an index outside the list.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        columns << articles::LayoutColumn{m->columnNames().value(logical),
                                          h->isSectionHidden(logical) ? 0 : h->sectionSize(logical), v};
    }
    try {
        articles::saveLayout(m_session.privat(), m_key, columns);
    } catch (const db::DbError& e) {
        db::logHandled(e, "journal layout not saved; the old layout stays");
        return false;
    }
    return true;
}

void JournalGrid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // No menu is shown; every right click goes straight to the save question, and its result is
    // ignored.
    askAndSaveLayout();
}

void applyInfoLineColours(QWidget* widget, const app::Session& session) {
    // Auto-fill is needed so the Window colour is actually painted behind the widget.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    // Without a stored colour the palette entry stays as it was.
    if (const auto fg = storedColour(session.rights(), QStringLiteral("FARBE_INFOZEILE_FONT")))
        p.setColor(QPalette::WindowText, *fg);
    if (const auto bg = storedColour(session.rights(), QStringLiteral("FARBE_INFOZEILE_HINTERGRUND")))
        p.setColor(QPalette::Window, *bg);
    widget->setPalette(p);
}

ArtikelKopf::ArtikelKopf(const app::Session& session, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PanelArtikelKopf"));
    setFrameShape(QFrame::StyledPanel);
    applyInfoLineColours(this, session);
    auto* l = new QGridLayout(this);
    // Each call puts a caption in row 0 and a selectable value label in row 1 of the given column,
    // and returns the value label.
    auto add = [&](int column, const QString& caption) {
        l->addWidget(new QLabel(caption, this), 0, column);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->addWidget(value, 1, column);
        return value;
    };
    m_nummer = add(0, QStringLiteral("Artikelnummer"));
    m_gruppe = add(1, QStringLiteral("Artikelgruppe"));
    m_bezeichnung = add(2, QStringLiteral("Artikelbezeichnung"));
    m_bestand = add(3, QStringLiteral("Akt. Lagerbestand"));
    // Only the description column stretches when the frame widens.
    l->setColumnStretch(2, 1);
}

void ArtikelKopf::show(const std::optional<analysis::ArticleHeading>& a) {
    m_nummer->setText(a ? a->artikelnummer : QString());
    m_gruppe->setText(a ? a->gruppe : QString());
    QStringList lines;
    // Empty descriptions are skipped, so no blank lines appear: "A", "", "C" gives "A\nC".
    if (a)
        for (const QString& b : {a->bezeichnung1, a->bezeichnung2, a->bezeichnung3})
            if (!b.isEmpty())
                lines << b;
    m_bezeichnung->setText(lines.join(QLatin1Char('\n')));
    m_bestand->setText(a ? app::formatGermanNumber(a->lagerbestand) : QString());
}

QString ArtikelKopf::text() const {
    // With no article the result is "|||".
    return QStringList{m_nummer->text(), m_gruppe->text(), m_bezeichnung->text(), m_bestand->text()}.join(
        QLatin1Char('|'));
}

} // namespace tolvex::ui
