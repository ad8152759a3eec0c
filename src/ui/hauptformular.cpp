/*
 * Builds the main window around the article grid and its ArticleListModel. The grid's current row
 * is the current article, which Current hands to the article page, the sub-tabs, the booking pages
 * and the dialogs. The constructor's order matters: m_current must exist before buildPages(), and
 * buildPages() creates m_artikelSeite and m_articleList, which buildLagerorte(), buildMenus() and
 * the status bar use. All windows add their menu and toolbar entries first; arrangeMenus() and
 * arrangeToolBar() then sort them. The storage window, the movement lists, help and calendar
 * windows are made on first use.
 */
#include "hauptformular.h"

#include "app/rights.h"
#include "articles/articlelist.h"
#include "artikelhaltbarkeit.h"
#include "artikelinfozeile.h"
#include "artikellagerortewidget.h"
#include "artikelseite.h"
#include "artikelsuche.h"
#include "bestellwesenformular.h"
#include "bilderseite.h"
#include "buchungsseite.h"
#include "db/dberror.h"
#include "dialogs.h"
#include "dokumenteseite.h"
#include "einstellungenformular.h"
#include "fenstergroesse.h"
#include "gridlayout.h"
#include "hilfeformulare.h"
#include "inventurformular.h"
#include "kundenformular.h"
#include "lagerformular.h"
#include "lieferantenformular.h"
#include "pruefenformular.h"
#include "reports/reportmenus.h"
#include "scannerimportformular.h"
#include "seriennummernformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "statistikseite.h"
#include "stuecklistenformular.h"
#include "ungespeichert.h"
#include "warenbewegungenformular.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvex::ui {

// The main window's article list and its selection as the current article.
class HauptFormular::Current : public CurrentArticle {
public:
    explicit Current(HauptFormular& main) : CurrentArticle(&main), m_main(main) {}
    // The number comes from the grid's current index, so it is empty when no row is current.
    QString number() const override { return m_main.currentArticleNumber(); }
    articles::ArticleListModel* list() const override { return m_main.articleList(); }
    void select(int row) override {
        m_main.articleGrid()->selectRow(row);
        // selectRow alone may leave the row outside the visible area; scrollTo brings column 0 of
        // it into view.
        m_main.articleGrid()->scrollTo(m_main.articleList()->index(row, 0));
    }
    void focusList() override { m_main.articleGrid()->setFocus(); }

private:
    HauptFormular& m_main;
};

HauptFormular::HauptFormular(app::Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session) {
    setObjectName(QStringLiteral("HauptFormular"));
    setWindowTitle(m_session.windowTitle());
    // Created before buildPages(), which passes *m_current to the pages and bars it builds.
    m_current = new Current(*this);
    buildPages();
    buildLagerorte();
    buildMenus();
    addSupplierEntries(*this);
    addPurchasingEntries(*this, m_session, *m_current);
    addDatabaseCheckAction(*this, m_session);
    addReportActions(*this);
    addCustomerEntries(*this, m_session);
    addSettingsEntries(*this);
    buildHelpMenu();
    m_statusInfo = new QLabel(this);
    m_statusInfo->setToolTip(QStringLiteral("Statusinformationen"));
    m_statusMeldungen = new QLabel(this);
    m_statusMeldungen->setToolTip(QStringLiteral("Meldungen"));
    statusBar()->addWidget(m_statusInfo, 1);
    statusBar()->addWidget(m_statusMeldungen, 2);
    // The article page's mode panel is only available after buildPages() has created
    // m_artikelSeite.
    statusBar()->addWidget(m_artikelSeite->modePanel());
    m_statusFilter = new QLabel(this);
    m_statusFilter->setObjectName(QStringLiteral("StatusFilter"));
    m_statusFilter->setToolTip(QStringLiteral("Filter ein/aus"));
    m_statusFilter->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    // Clicks on the filter label reach eventFilter(), which switches the filter off.
    m_statusFilter->installEventFilter(this);
    statusBar()->addWidget(m_statusFilter);
    connect(m_articleList, &articles::ArticleListModel::filterChanged, this, &HauptFormular::showFilterState);
    // Sets the label and the "Filter ausschalten" action to the list's state at start, since the
    // signal only reports later changes.
    showFilterState(m_articleList->isFiltered());
    m_historyMain.load(m_session.privat());
    addArticleSearch(*this);
    arrangeMenus();
    arrangeToolBar();

    m_articleList->reload();
    if (m_articleList->rowCount() > 0)
        m_gridStammdaten->selectRow(0);
    updateStatus();
    // Connected after the first row is selected, so that initial selection does not emit
    // CurrentArticle::changed.
    connect(m_gridStammdaten->selectionModel(), &QItemSelectionModel::currentRowChanged, m_current,
            &CurrentArticle::changed);
    // Committed changes from anywhere in the session re-read the list in changesCommitted().
    connect(&m_session.changes(), &app::ChangeNotifier::changed, this, &HauptFormular::changesCommitted);
    // The info line follows the article page: the current article, and it again after a save.
    connect(m_artikelSeite, &ArtikelSeite::articleChanged, this, &HauptFormular::updateInfoLine);
    updateInfoLine();
    // The description field takes the focus only when the article page has a field of that name.
    if (QWidget* bezeichnung = m_artikelSeite->field(QStringLiteral("ARTIKELBEZEICHNUNG1")))
        bezeichnung->setFocus();
    // An article being edited is not dropped silently, however the window is closed.
    new UnsavedEditGuard(this, {[this] { return m_artikelSeite->isEditing(); },
                                [this] { return m_artikelSeite->saveArticle(); },
                                [this] { m_artikelSeite->cancelEdit(); }});
}

HauptFormular::~HauptFormular() = default;

void HauptFormular::buildPages() {
    // The article info line above the tabs, in the workstation's colours (white on dark blue
    // when the row has none).
    auto* central = new QWidget(this);
    // Small margins and spacing leave the info line and the tabs close to the window edge.
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(2, 2, 2, 0);
    centralLayout->setSpacing(2);
    m_infoLine = new ArtikelInfoZeile(central);
    // Each colour falls back on its default when no colour is stored for the workstation's rights.
    m_infoText =
        storedColour(m_session.rights(), QStringLiteral("FARBE_INFOZEILE_FONT")).value_or(QColor(Qt::white));
    m_infoBackground = storedColour(m_session.rights(), QStringLiteral("FARBE_INFOZEILE_HINTERGRUND"))
                           .value_or(QColor(0, 0, 128));
    m_infoLine->setColours(m_infoText, m_infoBackground);
    centralLayout->addWidget(m_infoLine);
    // The tabs scroll where the screen is smaller than the article page (1366 x 768).
    auto* scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("ScrollBoxMain"));
    // The tab widget is resized with the scroll area, so scroll bars appear only where its minimum
    // size does not fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_pagesMain = new QTabWidget(scroll);
    m_pagesMain->setObjectName(QStringLiteral("PageControlMain"));
    scroll->setWidget(m_pagesMain);
    centralLayout->addWidget(scroll, 1);
    setCentralWidget(central);

    // "Stammdaten": the navigator above the inner tabs "Artikel", "Tabelle/Suchen", "Memo", ...
    auto* stammdaten = new QWidget(m_pagesMain);
    auto* stammdatenLayout = new QVBoxLayout(stammdaten);
    stammdatenLayout->setContentsMargins(0, 0, 0, 0);
    m_pagesStammdaten = new QTabWidget(stammdaten);
    m_pagesStammdaten->setObjectName(QStringLiteral("PageControlStammdaten"));
    m_pagesMain->addTab(stammdaten, QStringLiteral("Stammdaten"));

    auto* tabelle = new QWidget(m_pagesStammdaten);
    m_tabelleSeite = tabelle;
    auto* layout = new QVBoxLayout(tabelle);
    m_gridStammdaten = new QTableView(tabelle);
    m_gridStammdaten->setObjectName(QStringLiteral("DBGridStammdaten"));
    m_gridStammdaten->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gridStammdaten->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridStammdaten->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridStammdaten->setAlternatingRowColors(true);
    // The row height follows the font, with 6 pixels of room.
    m_gridStammdaten->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(m_gridStammdaten);

    m_articleList = new articles::ArticleListModel(m_session, this);
    // The model must be set before the GridLayoutKeeper is created, because the keeper only
    // follows resets of the model present at construction.
    m_gridStammdaten->setModel(m_articleList);
    // "Art.&Haltbarkeit" with its date under the list.
    layout->addWidget(new ArtikelHaltbarkeitLeiste(m_session, *m_current, tabelle));
    // The status panel shows the current row number on each row change.
    connect(m_gridStammdaten->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateStatus(); });

    // The article page shares the list and the grid, so its navigator and the grid move over the
    // same rows.
    m_artikelSeite = new ArtikelSeite(m_session, m_articleList, m_gridStammdaten, m_pagesStammdaten);
    stammdatenLayout->addWidget(m_artikelSeite->navigator());
    stammdatenLayout->addWidget(m_pagesStammdaten, 1);
    m_pagesStammdaten->addTab(m_artikelSeite, QStringLiteral("Artikel"));
    m_pagesStammdaten->addTab(tabelle, QStringLiteral("Tabelle/Suchen"));
    const int memo = m_pagesStammdaten->addTab(m_artikelSeite->memoPage(), QStringLiteral("Memo"));
    const app::WarehouseRights rights = app::WarehouseRights::from(m_session.rights());
    // The Memo, Bilder and Dokumente tabs are added in any case and only hidden when the
    // workstation's rights lack them.
    m_pagesStammdaten->setTabVisible(memo, rights.memo);
    const int bilder = m_pagesStammdaten->addTab(new BilderSeite(m_session, *m_current, m_pagesStammdaten),
                                                 QStringLiteral("Bilder"));
    m_pagesStammdaten->setTabVisible(bilder, rights.pictures);
    const int dokumente = m_pagesStammdaten->addTab(
        new DokumenteSeite(m_session, *m_current, m_pagesStammdaten), QStringLiteral("Dokumente"));
    m_pagesStammdaten->setTabVisible(dokumente, rights.documents);
    m_pagesStammdaten->setCornerWidget(m_artikelSeite->memoIndicator(), Qt::TopRightCorner);

    // The layout "Main" is applied the first time the table is shown; a right click saves it.
    m_layoutMain = new GridLayoutKeeper(m_session, m_gridStammdaten, QStringLiteral("Main"));
    // apply() runs with once set, so only the first switch to the table tab in this run applies
    // the saved layout.
    connect(m_pagesStammdaten, &QTabWidget::currentChanged, this, [this] {
        if (m_pagesStammdaten->currentWidget() == m_tabelleSeite)
            m_layoutMain->apply();
    });
    // A double click on a row leaves the table for the article page on that article.
    connect(m_gridStammdaten, &QTableView::doubleClicked, this,
            [this] { m_pagesStammdaten->setCurrentWidget(m_artikelSeite); });

    // "Wareneingang", "Warenausgang", "Warenumbuchung" on the current article.
    addBookingPages(m_session, *m_current, m_pagesMain);
    // Sizes the outer tabs by the page shown.
    sizeByCurrentPage(m_pagesMain); // only a tall booking tab scrolls
}

QTabWidget* HauptFormular::artikelSubTabs() const {
    // The article page owns these tabs; the storage locations and statistics are added to them.
    return m_artikelSeite->subTabs();
}

// The article's locations as the first sub-tab of "Artikel"; the storage-locations window.
void HauptFormular::buildLagerorte() {
    m_artikelLagerorte = new ArtikelLagerorteWidget(m_session, artikelSubTabs());
    // Inserted at index 0 and made current, so the locations are the first thing shown under
    // "Artikel".
    artikelSubTabs()->insertTab(0, m_artikelLagerorte, QStringLiteral("Lagerorte"));
    artikelSubTabs()->setCurrentWidget(m_artikelLagerorte);
    // The sub-tab's title carries the free stock of the article.
    auto setTitle = [this](const QString& title) {
        // The index is looked up on each call, as tabs inserted or moved later would shift a
        // stored index.
        artikelSubTabs()->setTabText(artikelSubTabs()->indexOf(m_artikelLagerorte), title);
    };
    setTitle(m_artikelLagerorte->title());
    // Statistics are appended after the article page's own sub-tabs.
    artikelSubTabs()->addTab(new StatistikSeite(m_session, *m_current, artikelSubTabs()),
                             QStringLiteral("Statistik"));
    connect(m_artikelLagerorte, &ArtikelLagerorteWidget::titleChanged, this, setTitle);
    connect(m_artikelSeite, &ArtikelSeite::articleChanged, m_artikelLagerorte,
            &ArtikelLagerorteWidget::setArticle);
    // Read mode of the master data also holds for the article's locations.
    m_artikelLagerorte->setReadOnly(m_artikelSeite->isReadOnly());
    // Later switches of the article page's read mode are passed on as well.
    connect(m_artikelSeite, &ArtikelSeite::readOnlyChanged, m_artikelLagerorte,
            &ArtikelLagerorteWidget::setReadOnly);
    connect(m_artikelLagerorte, &ArtikelLagerorteWidget::showLocation, this,
            [this](const locations::LocationRef& ref) {
                // The window is shown before showLocation() and raised after it, so the located
                // entry is visible in the front window.
                LagerFormular* w = lagerFormular();
                w->show();
                w->showLocation(ref);
                w->raise();
            });
}

LagerFormular* HauptFormular::lagerFormular() {
    // Created on the first call only; the connections below are therefore made once.
    if (!m_lagerFormular) {
        m_lagerFormular = new LagerFormular(m_session, this);
        // The flag makes the child a window of its own while it stays owned by the main window.
        m_lagerFormular->setWindowFlag(Qt::Window);
        connect(m_lagerFormular, &LagerFormular::showArticle, this, [this](const QString& nr) {
            // rowOf returns a negative row when the article is not in the list, for example under
            // a filter; then the selection stays.
            const int row = m_articleList->rowOf(nr);
            if (row >= 0)
                m_gridStammdaten->selectRow(row);
        });
        // The issue list window is opened, or brought forward, before it is re-read.
        connect(m_lagerFormular, &LagerFormular::issueListFilled, this,
                [this] { openMovementList(movements::ListMode::Issue)->reload(); });
        // After a location was saved or its stock moved, the article list is re-read (the current
        // article stays, its locations follow); an article being edited keeps its entry.
        connect(m_lagerFormular, &LagerFormular::locationsChanged, this, [this] {
            // While an article is edited only its locations are re-read, so the pending edit is
            // not replaced by a refresh.
            if (m_artikelSeite->isEditing())
                m_artikelLagerorte->reload();
            else
                m_artikelSeite->refresh();
        });
    }
    return m_lagerFormular;
}

ScannerImportFormular* HauptFormular::openMovementList(movements::ListMode mode) {
    // One window per mode, kept in m_lists by the mode's value. The QPointer becomes null when a
    // closed window deletes itself, so the next call makes a new one.
    QPointer<ScannerImportFormular>& w = m_lists[int(mode)];
    if (!w) {
        // Every list window gets the same m_listCustomer.
        w = new ScannerImportFormular(m_session, *m_current, mode, m_listCustomer, this);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void HauptFormular::buildMenus() {
    auto* beenden = new QAction(QStringLiteral("Beenden"), this);
    beenden->setObjectName(QStringLiteral("ActionBeenden"));
    connect(beenden, &QAction::triggered, this, &HauptFormular::programmBeenden);

    QMenu* datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* about = datei->addAction(QStringLiteral("Über TOLVEX Lager 2..."));
    about->setObjectName(QStringLiteral("ActionInfo"));
    connect(about, &QAction::triggered, this, [this] { showAbout(this); });
    datei->addAction(beenden);

    // The clipboard entries come first in "&Bearbeiten"; the table choice and the filter entry
    // follow them.
    buildClipboardEntries(menuOf(*this, QStringLiteral("&Bearbeiten")));

    // The table dialog for choosing an article; the chosen article becomes the current one.
    QAction* tabelle = menuOf(*this, QStringLiteral("&Bearbeiten"))
                           ->addAction(QStringLiteral("Tabellarische Artikelwahl..."));
    tabelle->setObjectName(QStringLiteral("ActionTabellarischeArtikelwahl"));
    connect(tabelle, &QAction::triggered, this, [this] {
        const std::optional<ChosenArticle> chosen = chooseArticleFromTable();
        // A cancelled dialog, or a choice without a number, leaves the current article unchanged.
        if (!chosen || chosen->number.isEmpty())
            return;
        const int row = m_articleList->rowOf(chosen->number);
        if (row >= 0)
            m_gridStammdaten->selectRow(row);
    });

    // Enabled and disabled by showFilterState(), which also sets its state at start.
    m_filterAusschalten =
        menuOf(*this, QStringLiteral("&Bearbeiten"))->addAction(QStringLiteral("Filter ausschalten"));
    m_filterAusschalten->setObjectName(QStringLiteral("ActionFilterAusschalten"));
    connect(m_filterAusschalten, &QAction::triggered, this, [this] { switchFilterOff(); });

    QToolBar* tools = addToolBar(QStringLiteral("Symbolleiste"));
    tools->setObjectName(QStringLiteral("ToolBarMain"));
    auto* programmBeendenAction = new QAction(QStringLiteral("Programm beenden"), this);
    programmBeendenAction->setObjectName(QStringLiteral("SpeedBtnProgrammBeenden"));
    programmBeendenAction->setToolTip(QStringLiteral("Programm beenden"));
    connect(programmBeendenAction, &QAction::triggered, this, &HauptFormular::programmBeenden);
    tools->addAction(m_artikelSeite->copyAction());
    tools->addAction(m_artikelSeite->readModeAction());
    // Movement history; the serial and batch numbers when the workstation has them switched on.
    auto* warenbewegungen = new QAction(QStringLiteral("Warenbewg."), this);
    warenbewegungen->setObjectName(QStringLiteral("SpeedBtnWarenbewegungen"));
    warenbewegungen->setToolTip(
        QStringLiteral("Warenbewegungsformular öffnen (zeigt alle bisherigen Warenein-, "
                       "Warenausgänge und Umbuchungen des Artikels)"));
    connect(warenbewegungen, &QAction::triggered, this, [this] {
        // Modal on the stack; the dialog is gone when exec() returns.
        WarenbewegungenFormular w(m_session, *m_current, this);
        w.exec();
    });
    tools->addAction(warenbewegungen);
    // Without the serials right the entry is not created at all, so arrangeMenus() only sorts the
    // entries that exist.
    if (app::WarehouseRights::from(m_session.rights()).serials) {
        QAction* serien = menuOf(*this, QStringLiteral("&Optionen"))
                              ->addAction(QStringLiteral("Serien-/Chargennr. Verwaltung"));
        serien->setObjectName(QStringLiteral("ActionSerienChargen"));
        connect(serien, &QAction::triggered, this, [this] {
            SerienChargenFormular w(m_session, *m_current, this);
            w.exec();
        });
    }
    auto* lagerorte = new QAction(QStringLiteral("Lagerorte"), this);
    lagerorte->setObjectName(QStringLiteral("SpeedBtnLagerorte"));
    lagerorte->setToolTip(QStringLiteral("Formular zur Verwaltung aller Lagerorte öffnen"));
    connect(lagerorte, &QAction::triggered, this, [this] {
        LagerFormular* w = lagerFormular();
        w->show();
        w->raise();
        w->activateWindow();
    });
    tools->addAction(lagerorte);
    QAction* stammdatenLagerorte =
        subMenuOf(datei, QStringLiteral("Stammdaten"))->addAction(QStringLiteral("Lagerorte"));
    stammdatenLagerorte->setObjectName(QStringLiteral("ActionStammdatenLagerorte"));
    // The menu entry triggers the toolbar action, so both run the same handler.
    connect(stammdatenLagerorte, &QAction::triggered, lagerorte, &QAction::trigger);
    // The issue and receipt lists.
    auto* waListe = new QAction(QStringLiteral("Wa./Liste"), this);
    waListe->setObjectName(QStringLiteral("SpeedBtnWaListe"));
    waListe->setToolTip(QStringLiteral("Mehrere Warenausgänge tabellarisch erfassen"));
    connect(waListe, &QAction::triggered, this, [this] { openMovementList(movements::ListMode::Issue); });
    tools->addAction(waListe);
    auto* weListe = new QAction(QStringLiteral("We./Liste"), this);
    weListe->setObjectName(QStringLiteral("SpeedBtnWeListe"));
    weListe->setToolTip(QStringLiteral("Mehrere Wareneingänge tabellarisch erfassen"));
    connect(weListe, &QAction::triggered, this, [this] { openMovementList(movements::ListMode::Receipt); });
    tools->addAction(weListe);
    // Added last so the exit button ends the toolbar before arrangeToolBar() sorts it.
    tools->addAction(programmBeendenAction);
    // "&Optionen" -> "Datenimport/Warenbewegungen/Scanner": the scanner list.
    QAction* scanner = menuOf(*this, QStringLiteral("&Optionen"))
                           ->addAction(QStringLiteral("Datenimport/Warenbewegungen/Scanner"));
    scanner->setObjectName(QStringLiteral("ActionDatenimportScanner"));
    connect(scanner, &QAction::triggered, this, [this] { openMovementList(movements::ListMode::Scanner); });
    // "&Optionen" -> "Stücklistenverwaltung": the bills of materials, modal.
    QAction* stueckliste =
        menuOf(*this, QStringLiteral("&Optionen"))->addAction(QStringLiteral("Stücklistenverwaltung"));
    stueckliste->setObjectName(QStringLiteral("ActionStuecklistenverwaltung"));
    connect(stueckliste, &QAction::triggered, this, [this] {
        StuecklistenFormular w(m_session, *m_current, this);
        w.exec();
    });
    addStocktakingEntries(*this, m_session, *m_current);
}

std::optional<ChosenArticle> HauptFormular::chooseArticleFromTable() {
    // A modal dialog on the stack; the connection below ends when it is destroyed at return.
    TabSuchFormular dialog(m_session, m_gridStammdaten, this);
    // A search in the dialog switches the article filter off first.
    connect(&dialog, &TabSuchFormular::searchStarted, this, [this] {
        // Only a filtered list is switched off, so a search over the full list does not reload it.
        if (m_articleList->isFiltered())
            switchFilterOff();
    });
    return dialog.choose();
}

void HauptFormular::showFilterState(bool on) {
    // The label is empty when the filter is off; eventFilter() relies on that to ignore clicks on
    // it.
    m_statusFilter->setText(on ? settings::MessageCatalogue::builtIn().text(msgkey::ReportFilterAktiv)
                               : QString());
    // The action may not exist yet when this runs early, hence the null check.
    if (m_filterAusschalten)
        m_filterAusschalten->setEnabled(on);
    // The grid only takes the focus when it is on screen.
    if (on && m_gridStammdaten->isVisible())
        m_gridStammdaten->setFocus();
}

void HauptFormular::switchFilterOff() {
    // Back to all articles in the current order; the current article stays current.
    const QString nr = currentArticleNumber();
    try {
        m_articleList->switchFilterOff();
    } catch (const db::DbError& e) {
        showDbError(this, QStringLiteral("Fehler beim Ausschalten des Filters"), e);
        return;
    }
    // The article is found again by number: at row 3 of the filtered list it may be row 120 of the
    // full list. If it is missing (-1) or there was none, row 0 becomes current; an empty list
    // selects nothing.
    const int row = nr.isEmpty() ? 0 : m_articleList->rowOf(nr);
    if (m_articleList->rowCount() > 0)
        m_gridStammdaten->selectRow(row >= 0 ? row : 0);
}

bool HauptFormular::eventFilter(QObject* watched, QEvent* event) {
    // A click on the filter panel switches the filter off; on the empty panel it does nothing.
    if (watched == m_statusFilter && event->type() == QEvent::MouseButtonRelease &&
        !m_statusFilter->text().isEmpty()) {
        switchFilterOff();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

CurrentArticle& HauptFormular::currentArticle() const {
    return *m_current;
}

void HauptFormular::changesCommitted(const app::ChangeSet& change) {
    // Only changes to articles or to locations re-read the list.
    if (change.articles.isEmpty() && !change.locations)
        return;
    // Re-read the article list with its statement (order and filter stay) at the same position.
    const int row = m_gridStammdaten->currentIndex().row();
    m_articleList->refresh();
    if (row >= 0 && row < m_articleList->rowCount())
        m_gridStammdaten->selectRow(row);
    // An article being edited is not refreshed, so only its locations are re-read.
    if (change.locations && m_artikelSeite->isEditing())
        m_artikelLagerorte->reload();
}

void HauptFormular::setInfoLineColours(const QColor& text, const QColor& background) {
    // Stored as well as applied to the info line.
    m_infoText = text;
    m_infoBackground = background;
    m_infoLine->setColours(text, background);
}

ArtikelInfoZeile* HauptFormular::infoLine() const {
    return m_infoLine;
}

void HauptFormular::updateInfoLine() {
    const QWidget* stock = m_artikelSeite->field(QStringLiteral("LAGERBESTAND"));
    // The stock field's colour comes from its dynamic property; without that field an invalid
    // QColor is passed.
    m_infoLine->showArticle(m_artikelSeite->record(),
                            stock ? stock->property("stockColour").value<QColor>() : QColor());
}

QString HauptFormular::currentArticleNumber() const {
    const QModelIndex i = m_gridStammdaten->currentIndex();
    return i.isValid() ? m_articleList->articleNumber(i.row()) : QString();
}

void HauptFormular::updateStatus() {
    const QModelIndex i = m_gridStammdaten->currentIndex();
    // Counts from 1: current row index 4 shows "Artikel 5"; no current row shows 0.
    m_statusInfo->setText(QStringLiteral("Artikel ") + QString::number(i.isValid() ? i.row() + 1 : 0));
}

void HauptFormular::programmBeenden() {
    const QString text =
        settings::MessageCatalogue::builtIn().lookup(m_session.language(), msg::ProgrammBeenden);
    if (askYesNo(this, text))
        close();
}

void HauptFormular::closeEvent(QCloseEvent* event) {
    // The search history is written on every close.
    m_historyMain.save(m_session.privat()); // failures are ignored
    event->accept();
}

namespace {

// The controls the clipboard entries serve: an edit field or memo of a page, not the editor of a
// grid cell and not a grid.
bool isDataField(QWidget* w) {
    // Only line edits, text edits and plain text edits count. Walking up the parents rejects any
    // widget inside an item view, such as a cell editor or the grid itself.
    if (!w ||
        !(qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)))
        return false;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return false;
    return true;
}

bool hasSelection(QWidget* w) {
    // Line edits report selected text; the two text edits report it through their cursor.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->hasSelectedText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->textCursor().hasSelection();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return t->textCursor().hasSelection();
    return false;
}

template <typename F> void onField(QWidget* w, F&& f) {
    // Dispatches to the matching type, so the generic lambdas are instantiated for each edit
    // class; a null or other widget gets no call.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        f(e);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        f(t);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        f(t);
}

} // namespace

void HauptFormular::buildClipboardEntries(QMenu* bearbeiten) {
    auto* cut = bearbeiten->addAction(QStringLiteral("Ausschneiden"));
    cut->setObjectName(QStringLiteral("ActionAusschneiden"));
    auto* copy = bearbeiten->addAction(QStringLiteral("Kopieren"));
    copy->setObjectName(QStringLiteral("ActionKopieren"));
    auto* paste = bearbeiten->addAction(QStringLiteral("Einfügen"));
    paste->setObjectName(QStringLiteral("ActionEinfuegen"));
    bearbeiten->addSeparator();
    // The entries follow the focused control each time the menu opens.
    auto update = [this, cut, copy, paste] {
        QWidget* w = QApplication::focusWidget();
        // The target is fixed when the menu opens, because the focused widget then decides what
        // the entries act on.
        m_clipboardTarget = isDataField(w) ? w : nullptr;
        const bool selected = m_clipboardTarget && hasSelection(w);
        cut->setEnabled(selected);
        copy->setEnabled(selected);
        // Paste needs a data field and text on the clipboard; cut and copy need a selection in the
        // field.
        paste->setEnabled(m_clipboardTarget && !QApplication::clipboard()->text().isEmpty());
    };
    connect(bearbeiten, &QMenu::aboutToShow, this, update);
    // Sets the entries' state before the menu is first opened.
    update();
    connect(cut, &QAction::triggered, this,
            [this] { onField(m_clipboardTarget, [](auto* e) { e->cut(); }); });
    connect(copy, &QAction::triggered, this,
            [this] { onField(m_clipboardTarget, [](auto* e) { e->copy(); }); });
    connect(paste, &QAction::triggered, this,
            [this] { onField(m_clipboardTarget, [](auto* e) { e->paste(); }); });
}

QString HauptFormular::programFolder() const {
    const QString folder = m_session.folders().program;
    // Without a configured program folder the working directory is used.
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

void HauptFormular::buildHelpMenu() {
    QMenu* hilfe = menuOf(*this, QStringLiteral("&Hilfe"));
    hilfe->menuAction()->setObjectName(QStringLiteral("MenuHilfe"));
    // Ctrl+H opens the menu as Ctrl+R runs "&Report".
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(shortcut, &QShortcut::activated, this,
            [this, hilfe] { menuBar()->setActiveAction(hilfe->menuAction()); });
    QAction* ersteSchritte = hilfe->addAction(QStringLiteral("ErsteSchritte"));
    ersteSchritte->setObjectName(QStringLiteral("ActionErsteSchritte"));
    connect(ersteSchritte, &QAction::triggered, this, [this] {
        // Created on first use; later triggers show and raise it.
        if (!m_hilfe) {
            m_hilfe = new HilfeFormular(programFolder(), this);
            m_hilfe->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_hilfe->show();
        m_hilfe->raise();
    });
    QAction* handbuch = hilfe->addAction(QStringLiteral("Handbuch"));
    handbuch->setObjectName(QStringLiteral("ActionHandbuch"));
    connect(handbuch, &QAction::triggered, this, [this] { openManual(this, programFolder()); });
    QAction* kalender = hilfe->addAction(QStringLiteral("Kalender"));
    kalender->setObjectName(QStringLiteral("ActionKalender"));
    connect(kalender, &QAction::triggered, this, [this] {
        if (!m_kalender) {
            m_kalender = new KalenderFormular(this);
            m_kalender->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_kalender->show();
        m_kalender->raise();
    });
}

// The menus in the order of the program: "&Datei" ("Stammdaten" with "Kunden", "Lieferanten",
// "Lagerorte"; the about entry; "Beenden"), "&Bearbeiten", "&Optionen", "&Report", "&Hilfe". The
// windows add their entries where they are made; here they are put in their places.
void HauptFormular::arrangeMenus() {
    // Stable sort by each action's rank in names, using a submenu's title or else the action's
    // object name. Actions not listed get rank names.size(): with three names they all rank 3 and
    // keep their own order after the listed ones. Removing and re-adding all actions applies the
    // new order.
    const auto order = [](QWidget* owner, const QStringList& names) {
        QList<QAction*> actions = owner->actions();
        std::stable_sort(actions.begin(), actions.end(), [&names](QAction* a, QAction* b) {
            auto rank = [&names](QAction* x) {
                const QString key = x->menu() ? x->menu()->title() : x->objectName();
                const qsizetype i = names.indexOf(key);
                return i < 0 ? names.size() : i;
            };
            return rank(a) < rank(b);
        });
        for (QAction* a : actions)
            owner->removeAction(a);
        owner->addActions(actions);
    };
    QMenu* datei = menuOf(*this, QStringLiteral("&Datei"));
    // The "Stammdaten" submenu is sorted before "&Datei" itself, which ranks it by its title.
    order(subMenuOf(datei, QStringLiteral("Stammdaten")),
          {QStringLiteral("ActionStammdatenKunden"), QStringLiteral("ActionStammdatenLieferanten"),
           QStringLiteral("ActionStammdatenLagerorte")});
    order(datei,
          {QStringLiteral("Stammdaten"), QStringLiteral("ActionInfo"), QStringLiteral("ActionBeenden")});
    order(menuOf(*this, QStringLiteral("&Optionen")),
          {QStringLiteral("ActionEinstellungen"), QStringLiteral("ActionSerienChargen"),
           QStringLiteral("ActionStuecklistenverwaltung"), QStringLiteral("ActionDatenexport"),
           QStringLiteral("ActionDatenimportScanner"), QStringLiteral("ActionInventur"),
           QStringLiteral("Bestellüberwachung")});
    order(menuBar(), {QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"), QStringLiteral("&Optionen"),
                      QStringLiteral("ActionReport"), QStringLiteral("&Hilfe")});
}

// The toolbar in the order of the program; buttons without a caption show their icon only.
void HauptFormular::arrangeToolBar() {
    // The toolbar is found by object name; without it nothing is arranged.
    auto* tools = findChild<QToolBar*>(QStringLiteral("ToolBarMain"));
    if (!tools)
        return;
    struct Button {
        const char* name;
        QStyle::StandardPixmap icon;
        bool caption;
    };
    // The toolbar order; caption false makes a button show its icon only.
    static const Button buttons[] = {
        {"SpeedBtnArtikelSuchen", QStyle::SP_FileDialogContentsView, false},
        {"SpeedBtnSortierung", QStyle::SP_TitleBarUnshadeButton, false},
        {"SpeedBtnKopieren", QStyle::SP_FileDialogNewFolder, false},
        {"SpeedBtnSchreibschutz", QStyle::SP_DialogApplyButton, false},
        {"SpeedBtnLagerorte", QStyle::SP_DirIcon, true},
        {"SpeedBtnLieferanten", QStyle::SP_DirHomeIcon, true},
        {"SpeedBtnWarenbewegungen", QStyle::SP_FileDialogDetailedView, true},
        {"SpeedBtnKunden", QStyle::SP_DirLinkIcon, true},
        {"SpeedBtnBestellwesen", QStyle::SP_FileDialogListView, true},
        {"SpeedBtnWaListe", QStyle::SP_ArrowLeft, true},
        {"SpeedBtnWeListe", QStyle::SP_ArrowRight, true},
        {"SpeedBtnProgrammBeenden", QStyle::SP_DialogCloseButton, false},
    };
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QList<QAction*> rest = tools->actions();
    QList<QAction*> ordered;
    for (const Button& b : buttons) {
        for (QAction* a : std::as_const(rest)) {
            if (a->objectName() != QLatin1String(b.name))
                continue;
            // Only actions without an icon get the style's standard icon.
            if (a->icon().isNull())
                a->setIcon(style()->standardIcon(b.icon));
            // An action with no tooltip of its own gets its text as tooltip.
            if (a->toolTip() == a->text() || a->toolTip().isEmpty())
                a->setToolTip(a->text());
            ordered << a;
            // Each action is taken at most once; the break stops after the first one with that
            // name.
            rest.removeOne(a);
            break;
        }
    }
    // Actions not in the table keep their relative order after the listed buttons.
    ordered << rest;
    for (QAction* a : std::as_const(ordered))
        tools->removeAction(a);
    tools->addActions(ordered);
    // The buttons exist only after addActions, so the icon-only style is set in a second pass
    // after re-adding.
    for (const Button& b : buttons)
        for (QAction* a : std::as_const(ordered))
            if (a->objectName() == QLatin1String(b.name) && !b.caption)
                if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(a)))
                    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

} // namespace tolvex::ui
