#pragma once

#include "app/session.h"
#include "locations/articlelocations.h"

#include <QWidget>

class QGroupBox;
class QPushButton;
class QTableView;

namespace tolvex::ui {

// The sub-tab "Lagerorte" of the article page: the article's location rows with their
// colours, the free stock in the title, "Hauptlagerort", "Sperr./Entsperr." and
// "Lagerort &zeigen".
class ArtikelLagerorteWidget : public QWidget {
    Q_OBJECT
public:
    explicit ArtikelLagerorteWidget(app::Session& session, QWidget* parent = nullptr);

    // Shows the rows of an article (empty: none).
    void setArticle(const QString& artikelnummer);
    const QString& article() const { return m_article; }
    // Re-reads the rows, keeping the marked one.
    void reload();
    // "Artikel-Lagerorte (Freier Lagerbestand: ...)".
    QString title() const { return m_title; }
    locations::ArticleLocationsModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }

    // Read mode of the master data: "Hauptlagerort" and "Sperr./Entsperr." are disabled and
    // change nothing; "Lagerort &zeigen" stays.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void hauptlagerort();
    void sperrenEntsperren();
    void lagerortZeigen();

Q_SIGNALS:
    void titleChanged(const QString& title);
    // "Lagerort &zeigen": the storage-locations window on this location.
    void showLocation(const locations::LocationRef& ref);

private:
    // The marked row; nullptr (after the message of an article without rows) when there is none.
    const locations::LocationRow* markedRow();

    app::Session& m_session;
    QString m_article;
    QString m_title;
    bool m_readOnly = false;
    locations::ArticleLocationsModel* m_model = nullptr;
    QGroupBox* m_box = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_haupt = nullptr;
    QPushButton* m_sperren = nullptr;
    QPushButton* m_zeigen = nullptr;
};

} // namespace tolvex::ui
