/*
 * Provides a row of controls under the article list that filters the shared list to a shelf-life
 * date, shows whether that filter is in force, prints it and switches it off. It keeps the
 * statement text of its own filter. The filter counts as on only while the list's current
 * statement still equals that text, so any other re-reading of the list hides the indicator and
 * the two buttons. The list and its selection are reached through CurrentArticle.
 */
#include "artikelhaltbarkeit.h"

#include "currentarticle.h"

#include "articles/articlelist.h"
#include "dialogs.h"
#include "reports/catalogue.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace tolvex::ui {

ArtikelHaltbarkeitLeiste::ArtikelHaltbarkeitLeiste(app::Session& session, CurrentArticle& current,
                                                   QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("PanelArtHaltbarkeit"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(QStringLiteral("Art.&Haltbarkeit"), this);
    m_button->setObjectName(QStringLiteral("BtnArtHaltbarkeit"));
    // The date starts at the day the row is built and is not reset afterwards.
    m_datum = new QDateEdit(QDate::currentDate(), this);
    m_datum->setObjectName(QStringLiteral("DatePickerArtHaltbarkeit"));
    m_datum->setCalendarPopup(true);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_aktiv = new QLabel(settings::MessageCatalogue::builtIn().text(msgkey::ReportFilterAktiv), this);
    m_aktiv->setObjectName(QStringLiteral("LabelArtHaltbarkeitFilter"));
    m_aktiv->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_drucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    m_drucken->setObjectName(QStringLiteral("BtnArtHaltbarkeitDrucken"));
    m_drucken->setToolTip(QStringLiteral("Artikel-Haltbarkeitsüberwachung"));
    m_aus = new QPushButton(QStringLiteral("&Filter aus"), this);
    m_aus->setObjectName(QStringLiteral("BtnArtHaltbarkeitFilterAus"));
    row->addWidget(m_button);
    row->addWidget(m_datum);
    row->addWidget(m_aktiv);
    row->addWidget(m_drucken);
    row->addWidget(m_aus);
    row->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, [this] { filtern(); });
    connect(m_drucken, &QPushButton::clicked, this, [this] { drucken(); });
    connect(m_aus, &QPushButton::clicked, this, [this] { filterAus(); });
    // Any other re-reading of the list (another filter, a booking) may have replaced it.
    connect(m_current.list(), &QAbstractItemModel::modelReset, this, [this] { updateState(); });
    // Called once at build; with m_statement still empty, the indicator and both buttons start
    // hidden.
    updateState();
}

bool ArtikelHaltbarkeitLeiste::isActive() const {
    // An empty m_statement means no filter was set or it was cleared. Otherwise the list has to
    // run exactly that statement.
    return !m_statement.isEmpty() && m_current.list()->statement() == m_statement;
}

void ArtikelHaltbarkeitLeiste::updateState() {
    const bool on = isActive();
    m_aktiv->setVisible(on);
    m_drucken->setVisible(on);
    m_aus->setVisible(on);
}

bool ArtikelHaltbarkeitLeiste::filtern() {
    articles::ArticleListModel* list = m_current.list();
    // The statement is taken before the list is filtered, so it is already in place when the
    // filtering re-reads the model.
    m_statement = articles::shelfLifeFilter(m_datum->date(), 0).statement;
    const bool found = list->openShelfLifeFilter(m_datum->date());
    // With no hits the remembered statement is dropped, so the indicator stays hidden.
    if (!found)
        m_statement.clear();
    updateState();
    if (found) {
        m_current.select(0);
        m_current.focusList();
    } else {
        // Without hits the first row is selected only if the list has rows; with hits the focus
        // also moves to the list.
        if (list->rowCount() > 0)
            m_current.select(0);
        inform(this, settings::MessageCatalogue::builtIn().text(msgkey::ArtikelHaltbarkeitKeinErgebnis));
    }
    return found;
}

void ArtikelHaltbarkeitLeiste::drucken() {
    // Printing does nothing unless the filter is still on, so only the filtered list is printed.
    if (!isActive())
        return;
    const articles::ArticleListModel* list = m_current.list();
    ReportUi frontend(this);
    std::unique_ptr<reports::ReportControl> control = reports::warehouseReportControl(m_session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Artikel-Haltbarkeitsüberwachung");
    job.project = QStringLiteral("ART_HALTBAR.lst");
    job.data.statement = list->statement();
    // The report gets the list's own statement, with its bound values turned into named
    // parameters, so it prints the same rows the list shows.
    job.data.params = reports::namedParams(list->statement(), list->boundValues());
    job.target = reports::Target::Printer;
    job.extras.variables = reports::shelfLifeVariables(m_session);
    control->run(job);
}

void ArtikelHaltbarkeitLeiste::filterAus() {
    // Cleared before the list is switched back, so the state check after the re-read already sees
    // the filter off.
    m_statement.clear();
    m_current.list()->switchFilterOff();
    if (m_current.list()->rowCount() > 0)
        m_current.select(0);
    updateState();
}

} // namespace tolvex::ui
