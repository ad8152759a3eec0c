#pragma once

#include "app/session.h"
#include "articles/histories.h"
#include "currentarticle.h"
#include "movements/movementlist.h"
#include "scannerimportformular.h"
#include "tabsuchformular.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

class ArtikelSeite;
class ArtikelInfoZeile;
class HilfeFormular;
class KalenderFormular;
class ArtikelLagerorteWidget;
class LagerFormular;
class GridLayoutKeeper;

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
    // The current article for the windows that work on it.
    CurrentArticle& currentArticle() const;
    // The page "Artikel" and its sub-tabs ("Lagerorte", "Lieferantenpool", "Vorgabewerte", ...).
    ArtikelSeite* artikelSeite() const { return m_artikelSeite; }
    QTabWidget* artikelSubTabs() const;
    QTabWidget* stammdatenTabs() const { return m_pagesStammdaten; }
    // The article search history "Main": read at creation, saved when the window closes.
    articles::SearchHistory& searchHistory() { return m_historyMain; }

    // The sub-tab "Lagerorte" of the article page, and the storage-locations window (made on demand).
    ArtikelLagerorteWidget* artikelLagerorte() const { return m_artikelLagerorte; }
    LagerFormular* lagerFormular();
    // The movement list window of a list (one per list, made on demand), shown and raised.
    ScannerImportFormular* openMovementList(movements::ListMode mode);

    // "TOLVEX Lager 2 - Tabellarische Artikelwahl" over the article list, modal and centred on this
    // window: the article chosen with OK, nothing on Cancel. The windows where the user picks an
    // article open it through here; the menu entry moves the article list to the chosen article.
    std::optional<ChosenArticle> chooseArticleFromTable();

    // "Programm beenden" / "Beenden": asks, and closes the window on "Ja".
    void programmBeenden();

    // Back to all articles in the current sort (the filter indication goes off), the current
    // article staying current; a failure is shown.
    void switchFilterOff();

    // The colours of the article info line (text, background): the workstation's current ones.
    // Setting them repaints the info line at once (for this run; the settings store them).
    void setInfoLineColours(const QColor& text, const QColor& background);
    QColor infoLineTextColour() const { return m_infoText; }
    QColor infoLineBackgroundColour() const { return m_infoBackground; }
    // The article info line above the tabs.
    ArtikelInfoZeile* infoLine() const;
    // The program folder (Hilfe.rtf, the manual): the session's, else the working directory.
    QString programFolder() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Current;
    void buildMenus();
    // A committed change announced by the session: the article list is re-read at its position,
    // the article's locations follow.
    void changesCommitted(const app::ChangeSet& change);
    void buildPages();
    void updateStatus();
    void buildLagerorte();
    void buildClipboardEntries(QMenu* bearbeiten);
    void buildHelpMenu();
    void arrangeMenus();
    void arrangeToolBar();
    void updateInfoLine();

    app::Session& m_session;
    QTabWidget* m_pagesMain = nullptr;
    QTabWidget* m_pagesStammdaten = nullptr;
    QTableView* m_gridStammdaten = nullptr;
    articles::ArticleListModel* m_articleList = nullptr;
    QLabel* m_statusInfo = nullptr;
    QLabel* m_statusMeldungen = nullptr;
    // The filter indication: "Filter aktiv" in the status bar (a click switches the filter off)
    // and "Bearbeiten" -> "Filter ausschalten".
    QLabel* m_statusFilter = nullptr;
    QAction* m_filterAusschalten = nullptr;
    void showFilterState(bool on);
    ArtikelSeite* m_artikelSeite = nullptr;
    QWidget* m_tabelleSeite = nullptr;
    GridLayoutKeeper* m_layoutMain = nullptr;
    articles::SearchHistory m_historyMain{QStringLiteral("Main")};
    ArtikelLagerorteWidget* m_artikelLagerorte = nullptr;
    LagerFormular* m_lagerFormular = nullptr;
    Current* m_current = nullptr;
    ListCustomerMemory m_listCustomer;
    std::array<QPointer<ScannerImportFormular>, 3> m_lists;
    ArtikelInfoZeile* m_infoLine = nullptr;
    QColor m_infoText{Qt::white};
    QColor m_infoBackground{0, 0, 128};
    QPointer<QWidget> m_clipboardTarget;
    QPointer<HilfeFormular> m_hilfe;
    QPointer<KalenderFormular> m_kalender;
};

} // namespace tolvex::ui
