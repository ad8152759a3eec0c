#pragma once

#include "app/session.h"

#include <QFrame>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>

class QLabel;

namespace tolvex::analysis {
class LazyQueryModel;
struct ArticleHeading;
} // namespace tolvex::analysis

namespace tolvex::ui {

// Draws the current row of its view sky blue unless it is selected.
class CurrentRowDelegate : public QStyledItemDelegate {
public:
    explicit CurrentRowDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QTableView* m_view;
};

// A read-only grid over a lazily read model (movement history, serial numbers): the current row
// drawn sky blue unless selected; the column layout saved under a grid key (right click: the
// key's question, then UFeldpositionenSpeichern; nothing after the layouts were reset in this
// run) and applied once per program run; columns named by the model's column names.
class JournalGrid : public QTableView {
    Q_OBJECT
public:
    JournalGrid(app::Session& session, QString layoutKey, QWidget* parent = nullptr);

    // The columns keep readable captions and widths (spaltenbreiten.h).
    void setModel(QAbstractItemModel* model) override;
    analysis::LazyQueryModel* lazyModel() const;
    void setLayoutKey(const QString& key) { m_key = key; }
    const QString& layoutKey() const { return m_key; }

    // Shows exactly the given columns (by name), the others hidden.
    void showColumns(const QStringList& names);
    // Applies the saved layout of the key; with `onlyOnce` the first time in this run only.
    void applyLayout(bool onlyOnce = true);
    // Asks the key's question and saves the layout; true when saved.
    bool askAndSaveLayout();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    app::Session& m_session;
    QString m_key;
};

// The article heading of the movement and serial windows: "Artikelnummer", "Artikelgruppe", the
// three descriptions and "Akt. Lagerbestand", in the workstation's info-line colours
// (ALSYSTEMPRV.FARBE_INFOZEILE_FONT / _HINTERGRUND).
// The colours of the information line (FARBE_INFOZEILE_FONT / _HINTERGRUND of the workstation).
void applyInfoLineColours(QWidget* widget, const app::Session& session);

class ArtikelKopf : public QFrame {
    Q_OBJECT
public:
    ArtikelKopf(const app::Session& session, QWidget* parent = nullptr);
    // Shows the article, or empties the heading.
    void show(const std::optional<analysis::ArticleHeading>& article);
    QString text() const; // what it shows, one line (tests)

private:
    QLabel* m_nummer = nullptr;
    QLabel* m_gruppe = nullptr;
    QLabel* m_bezeichnung = nullptr;
    QLabel* m_bestand = nullptr;
};

} // namespace tolvex::ui
