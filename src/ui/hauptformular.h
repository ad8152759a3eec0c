#pragma once

#include "app/session.h"

#include <QMainWindow>

class QLabel;
class QTabWidget;
class QTableView;

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

// The main window: article master data on the page "Stammdaten" and the booking pages.
class HauptFormular : public QMainWindow {
    Q_OBJECT
public:
    explicit HauptFormular(app::Session& session, QWidget* parent = nullptr);
    ~HauptFormular() override;

    app::Session& session() { return m_session; }
    QTableView* articleGrid() const { return m_gridStammdaten; }
    articles::ArticleListModel* articleList() const { return m_articleList; }
    QString currentArticleNumber() const;

    // "Programm beenden" / "Beenden": asks, and closes the window on "Ja".
    void programmBeenden();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildPages();
    void updateStatus();

    app::Session& m_session;
    QTabWidget* m_pagesMain = nullptr;
    QTabWidget* m_pagesStammdaten = nullptr;
    QTableView* m_gridStammdaten = nullptr;
    articles::ArticleListModel* m_articleList = nullptr;
    QLabel* m_statusInfo = nullptr;
    QLabel* m_statusMeldungen = nullptr;
};

} // namespace tolvex::ui
