#pragma once

#include "app/session.h"
#include "articles/histories.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QPushButton;
class QTableView;

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

// The article chosen in the table dialog.
struct ChosenArticle {
    QString number;
    QString bezeichnung1, bezeichnung2, bezeichnung3;
};

// "TOLVEX Lager 2 - Tabellarische Artikelwahl": a copy of the article list with its columns as
// the main grid shows them, a step-through search and OK / Cancel. The search terms are those of
// the article search, read when the dialog is created and never written.
class TabSuchFormular : public QDialog {
    Q_OBJECT
public:
    // `articleGrid` is the main window's article grid: its list's statement and values are
    // opened again, and its columns' captions, widths, visibility and order are taken over.
    TabSuchFormular(app::Session& session, QTableView* articleGrid, QWidget* parent = nullptr);
    ~TabSuchFormular() override;

    // Shows the dialog modally; the article of the row current at OK, nothing on Cancel.
    std::optional<ChosenArticle> choose();

    QTableView* grid() const { return m_grid; }
    QComboBox* termBox() const { return m_term; }
    QComboBox* fieldBox() const { return m_field; }
    QPushButton* searchButton() const { return m_search; }

    // The search button: steps to the next hit, or says that there is none.
    void search();

Q_SIGNALS:
    // Emitted before a search: the main window switches its article filter off.
    void searchStarted();

private:
    void open();
    void close();
    void resetSearch();

    app::Session& m_session;
    QTableView* m_articleGrid;
    articles::ArticleListModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_term = nullptr;
    QPushButton* m_search = nullptr;
    articles::SearchHistory m_history{QStringLiteral("TabSuch")};
    bool m_restart = true;
};

} // namespace tolvex::ui
