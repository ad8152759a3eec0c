#pragma once

#include "app/session.h"
#include "currentarticle.h"
#include "purchasing/supplierpool.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace tolvex::ui {

class GridLayoutKeeper;

// The article sub-tab "Lieferantenpool" ("Artikel-Lieferantenpool"): the suppliers that can
// deliver the current article with their prices, "Akt.Lie&ferant", "L&öschen", "&Ändern", "&Neu"
// and "Dr&ucken". Follows the current article and re-reads after committed changes.
class LieferantenpoolSeite : public QWidget {
    Q_OBJECT
public:
    LieferantenpoolSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);

    purchasing::ResultModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    // Re-reads the pool of the current article, keeping the marked row.
    void reload();
    // Read mode or no right: the four change buttons are disabled.
    void setReadOnly(bool readOnly);

    void aktuellerLieferant();
    void loeschen();
    // Changes the column selected in the grid through an input box.
    void aendern();

Q_SIGNALS:
    // "&Neu": the supplier window is wanted.
    void newRequested();
    // "Dr&ucken": the report window on its third report.
    void printRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The marked pool row; the key of an empty article when the pool is empty.
    purchasing::PoolKey markedKey() const;

    app::Session& m_session;
    CurrentArticle& m_current;
    QString m_article;
    purchasing::ResultModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    GridLayoutKeeper* m_layout = nullptr;
    QPushButton* m_aktuell = nullptr;
    QPushButton* m_loeschen = nullptr;
    QPushButton* m_aendern = nullptr;
    QPushButton* m_neu = nullptr;
};

} // namespace tolvex::ui
