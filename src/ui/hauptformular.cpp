#include "hauptformular.h"

#include "articles/articlelist.h"
#include "dialogs.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace tolvex::ui {

HauptFormular::HauptFormular(app::Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session) {
    setObjectName(QStringLiteral("HauptFormular"));
    setWindowTitle(m_session.windowTitle());
    buildPages();
    buildMenus();
    m_statusInfo = new QLabel(this);
    m_statusInfo->setToolTip(QStringLiteral("Statusinformationen"));
    m_statusMeldungen = new QLabel(this);
    m_statusMeldungen->setToolTip(QStringLiteral("Meldungen"));
    statusBar()->addWidget(m_statusInfo, 1);
    statusBar()->addWidget(m_statusMeldungen, 2);

    m_articleList->reload();
    if (m_articleList->rowCount() > 0)
        m_gridStammdaten->selectRow(0);
    updateStatus();
}

HauptFormular::~HauptFormular() = default;

void HauptFormular::buildPages() {
    m_pagesMain = new QTabWidget(this);
    m_pagesMain->setObjectName(QStringLiteral("PageControlMain"));
    setCentralWidget(m_pagesMain);

    m_pagesStammdaten = new QTabWidget(m_pagesMain);
    m_pagesStammdaten->setObjectName(QStringLiteral("PageControlStammdaten"));
    m_pagesMain->addTab(m_pagesStammdaten, QStringLiteral("Stammdaten"));

    auto* tabelle = new QWidget(m_pagesStammdaten);
    auto* layout = new QVBoxLayout(tabelle);
    m_gridStammdaten = new QTableView(tabelle);
    m_gridStammdaten->setObjectName(QStringLiteral("DBGridStammdaten"));
    m_gridStammdaten->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gridStammdaten->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridStammdaten->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridStammdaten->setAlternatingRowColors(true);
    m_gridStammdaten->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(m_gridStammdaten);
    m_pagesStammdaten->addTab(tabelle, QStringLiteral("Tabelle/Suchen"));

    m_articleList = new articles::ArticleListModel(m_session, this);
    m_gridStammdaten->setModel(m_articleList);
    connect(m_gridStammdaten->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateStatus(); });
}

void HauptFormular::buildMenus() {
    auto* beenden = new QAction(QStringLiteral("Beenden"), this);
    beenden->setObjectName(QStringLiteral("ActionBeenden"));
    connect(beenden, &QAction::triggered, this, &HauptFormular::programmBeenden);

    QMenu* datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    datei->addAction(beenden);

    QToolBar* tools = addToolBar(QStringLiteral("Symbolleiste"));
    tools->setObjectName(QStringLiteral("ToolBarMain"));
    auto* programmBeendenAction = new QAction(QStringLiteral("Programm beenden"), this);
    programmBeendenAction->setObjectName(QStringLiteral("SpeedBtnProgrammBeenden"));
    programmBeendenAction->setToolTip(QStringLiteral("Programm beenden"));
    connect(programmBeendenAction, &QAction::triggered, this, &HauptFormular::programmBeenden);
    tools->addAction(programmBeendenAction);
}

QString HauptFormular::currentArticleNumber() const {
    const QModelIndex i = m_gridStammdaten->currentIndex();
    return i.isValid() ? m_articleList->articleNumber(i.row()) : QString();
}

void HauptFormular::updateStatus() {
    const QModelIndex i = m_gridStammdaten->currentIndex();
    m_statusInfo->setText(QStringLiteral("Artikel ") + QString::number(i.isValid() ? i.row() + 1 : 0));
}

void HauptFormular::programmBeenden() {
    const QString text =
        settings::MessageCatalogue::builtIn().lookup(m_session.language(), msg::ProgrammBeenden);
    if (askYesNo(this, text))
        close();
}

void HauptFormular::closeEvent(QCloseEvent* event) {
    event->accept();
}

} // namespace tolvex::ui
