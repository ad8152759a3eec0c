/*
 * Shows the stock movements of one article, of another chosen article or of all articles in three
 * journal grids (receipts, issues, transfers), narrowed by a scope, a time filter and a sort order
 * kept in m_state. Every control writes its part of m_state and calls reload, which hands the
 * state and the current article to MovementHistory and then fits each grid's columns. fromState
 * goes the other way and sets the controls from m_state with m_updating raised, so their handlers
 * neither write back nor run statements. The state outlives the window in a process-wide RunState
 * saved in done and read back by the constructor, and the first reload waits for showEvent. The
 * window can also reverse the last movement of the current article and print the chosen report in
 * the preview.
 */
#include "warenbewegungenformular.h"

#include "analysis/lazyquerymodel.h"
#include "articles/articlelist.h"
#include "db/log.h"
#include "db/names.h"
#include "dialogs.h"
#include "hauptformular.h"
#include "journalgrid.h"
#include "locations/stockrule.h"
#include "movements/reversal.h"
#include "reports/catalogue.h"
#include "reports/reportcontrol.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace tolvex::ui {

using analysis::Journal;
using analysis::Scope;
using analysis::TimeFilter;

namespace {

// Every message and notice text of this window comes from the built-in catalogue.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The choices of the window for the program run.
struct RunState {
    // Stays false until a window has closed once; only then is state worth restoring.
    bool set = false;
    analysis::HistoryState state;
};
// Function-local static, so all windows of one program run share it until resetRunState clears it.
RunState& runState() {
    static RunState s;
    return s;
}

// The article list of the main window as the article choice shows it: number and description 1.
class ArticleChoiceModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display text is rewritten, e.g. a row with number A1 and description Bolt shows as
    // "A1  Bolt"; other roles, and any source that is not an ArticleListModel, pass through
    // unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        auto* list = qobject_cast<articles::ArticleListModel*>(sourceModel());
        if (!list)
            return QIdentityProxyModel::data(index, role);
        // The proxy is an identity proxy, so the mapped row is the same row of the source list.
        const QSqlRecord r = list->record(mapToSource(index).row());
        return r.value(QStringLiteral("ARTIKELNUMMER")).toString() + QStringLiteral("  ") +
               r.value(QStringLiteral("ARTIKELBEZEICHNUNG1")).toString();
    }
};

// These three arrays are indexed by int(Journal) in buildGrids; kCaptions is also indexed by
// check-box position and by report table position.
const char* const kGridNames[] = {"DBGridWareneingang", "DBGridWarenausgang", "DBGridWarenumbuchung"};
const char* const kLayoutKeys[] = {"WarbewWE", "WarbewWA", "WarbewWU"};
const char* const kCaptions[] = {"Wareneingänge", "Warenausgänge", "Warenumbuchungen"};

} // namespace

// The order matters: the history must exist before buildGrids takes its models, and fromState
// touches the grid sections, so it comes after both; no statement runs before the first show.
WarenbewegungenFormular::WarenbewegungenFormular(app::Session& session, CurrentArticle& current,
                                                 QWidget* parent)
    : QDialog(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("WarenbewegungenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Warenbewegungen"));
    setModal(true);
    resize(1100, 760);
    m_history = new analysis::MovementHistory(session, this);
    // A later window of the same run starts with the choices the last one closed with; otherwise
    // the initial state is built for today.
    m_state = runState().set ? runState().state : analysis::HistoryState::initial(QDate::currentDate());
    buildControls();
    buildGrids();
    fromState();
    connect(&m_current, &CurrentArticle::changed, this, &WarenbewegungenFormular::mainArticleChanged);
    // A change committed anywhere (this window's reversal, another window) is read again.
    connect(&m_session.changes(), &app::ChangeNotifier::changed, this, [this] {
        // Changes that arrive while the window is closed are ignored; the next showEvent reads
        // everything anew anyway.
        if (m_opened)
            reload();
    });
}

WarenbewegungenFormular::~WarenbewegungenFormular() = default;

// After this the next window opens with the initial state again.
void WarenbewegungenFormular::resetRunState() {
    runState() = RunState{};
}

void WarenbewegungenFormular::buildControls() {
    auto* layout = new QVBoxLayout(this);
    m_kopf = new ArtikelKopf(m_session, this);
    layout->addWidget(m_kopf);

    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    m_scopeBox = new QGroupBox(QStringLiteral("Welche(n) Artikel zeigen .."), this);
    m_scopeBox->setObjectName(QStringLiteral("RadioGrpArtikel"));
    auto* scopeLayout = new QVBoxLayout(m_scopeBox);
    m_scope = new QButtonGroup(this);
    // A button's id is its position in scopeChoices and is cast straight to Scope, so that list
    // must follow the enum order.
    const QStringList scopes = analysis::scopeChoices();
    for (int i = 0; i < scopes.size(); ++i) {
        auto* b = new QRadioButton(scopes.at(i), m_scopeBox);
        m_scope->addButton(b, i);
        scopeLayout->addWidget(b);
    }
    m_articleChoice = new QComboBox(m_scopeBox);
    m_articleChoice->setObjectName(QStringLiteral("CmbBoxArtikel"));
    m_articleChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_articleChoice->setMinimumContentsLength(30);
    auto* choice = new ArticleChoiceModel(this);
    // The choice wraps the main window's article list, so picking a row here selects that row
    // there (see articleChosen).
    choice->setSourceModel(m_current.list());
    m_articleChoice->setModel(choice);
    scopeLayout->addWidget(m_articleChoice);
    row->addWidget(m_scopeBox);
    connect(m_scope, &QButtonGroup::idClicked, this, [this](int id) { setScope(Scope(id)); });
    connect(m_articleChoice, qOverload<int>(&QComboBox::activated), this,
            &WarenbewegungenFormular::articleChosen);

    m_filterBox = new QGroupBox(QStringLiteral("Zeit-Filter .."), this);
    m_filterBox->setObjectName(QStringLiteral("RadioGrpZeitFilter"));
    m_filterBox->setToolTip(QStringLiteral("Bestimmen Sie den Zeitraum der sichtbaren Warenbewegungen"));
    auto* filterLayout = new QGridLayout(m_filterBox);
    m_filter = new QButtonGroup(this);
    const QStringList filters = analysis::timeFilterChoices();
    for (int i = 0; i < filters.size(); ++i) {
        auto* b = new QRadioButton(filters.at(i), m_filterBox);
        m_filter->addButton(b, i);
        // Three radio buttons per column: choice 4, for example, goes to row 1, column 1, leaving
        // columns 2 to 5 for the date, year and month fields.
        filterLayout->addWidget(b, i % 3, i / 3);
    }
    m_vonLabel = new QLabel(QStringLiteral("Tag (von)"), m_filterBox);
    m_bisLabel = new QLabel(QStringLiteral("Tag (bis)"), m_filterBox);
    m_jahrLabel = new QLabel(QStringLiteral("Jahr"), m_filterBox);
    m_monatLabel = new QLabel(QStringLiteral("Monat"), m_filterBox);
    m_von = new QDateEdit(m_filterBox);
    m_von->setObjectName(QStringLiteral("DateEditVon"));
    m_bis = new QDateEdit(m_filterBox);
    m_bis->setObjectName(QStringLiteral("DateEditBis"));
    for (QDateEdit* d : {m_von, m_bis}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    m_jahr = new QComboBox(m_filterBox);
    m_jahr->setObjectName(QStringLiteral("CmbBoxJahr"));
    m_jahr->addItems(analysis::yearChoices(QDate::currentDate()));
    m_monat = new QComboBox(m_filterBox);
    m_monat->setObjectName(QStringLiteral("CmbBoxMonat"));
    m_monat->addItems(analysis::monthNames());
    filterLayout->addWidget(m_vonLabel, 0, 2);
    filterLayout->addWidget(m_von, 0, 3);
    filterLayout->addWidget(m_bisLabel, 1, 2);
    filterLayout->addWidget(m_bis, 1, 3);
    filterLayout->addWidget(m_jahrLabel, 0, 4);
    filterLayout->addWidget(m_jahr, 0, 5);
    filterLayout->addWidget(m_monatLabel, 1, 4);
    filterLayout->addWidget(m_monat, 1, 5);
    row->addWidget(m_filterBox);
    connect(m_filter, &QButtonGroup::idClicked, this, [this](int id) { setFilter(TimeFilter(id)); });
    // m_updating keeps fromState and setFilter from rerunning statements. A start date past the
    // end date drags the end date along; the end field's signal is blocked so its handler does not
    // run as well. Only the filters that use this date (Zeitraum, Tag) read again.
    connect(m_von, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_updating)
            return;
        m_state.von = d;
        if (m_state.bis < d) {
            m_state.bis = d;
            const QSignalBlocker b(m_bis);
            m_bis->setDate(d);
        }
        if (m_state.filter == TimeFilter::Zeitraum || m_state.filter == TimeFilter::Tag)
            reload();
    });
    connect(m_bis, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_updating)
            return;
        // An end date before the start is clamped and the field corrected: start 10.05., entered
        // 03.05. gives 10.05. in both state and field.
        m_state.bis = d < m_state.von ? m_state.von : d;
        if (m_state.bis != d) {
            const QSignalBlocker b(m_bis);
            m_bis->setDate(m_state.bis);
        }
        if (m_state.filter == TimeFilter::Zeitraum)
            reload();
    });
    connect(m_jahr, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (m_updating)
            return;
        // No selection (index -1) stores year 0, which fromState turns back into no selection.
        m_state.jahr = i < 0 ? 0 : m_jahr->itemText(i).toInt();
        if (m_state.filter == TimeFilter::Jahr || m_state.filter == TimeFilter::Monat)
            reload();
    });
    connect(m_monat, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (m_updating)
            return;
        // The month is kept 1-based: index 0 stores 1, and fromState subtracts 1 again.
        m_state.monat = i + 1;
        if (m_state.filter == TimeFilter::Monat)
            reload();
    });

    auto* right = new QGridLayout;
    row->addLayout(right);
    right->addWidget(new QLabel(QStringLiteral("Sortieren nach .."), this), 0, 0);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("CmbBoxSortierung"));
    m_sort->setToolTip(QStringLiteral("Wählen Sie die Sortierung der Daten"));
    m_sort->addItems(analysis::sortChoices());
    right->addWidget(m_sort, 0, 1);
    connect(m_sort, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (m_updating)
            return;
        // Sort ids are positions in sortChoices, cast straight to SortOrder.
        m_state.sort = analysis::SortOrder(i);
        reload();
    });
    auto* checks = new QHBoxLayout;
    const char* const checkNames[] = {"ChkBoxWareneingang", "ChkBoxWarenausgang", "ChkBoxWarenumbuchung"};
    for (int i = 0; i < 3; ++i) {
        m_shown[i] = new QCheckBox(QString::fromUtf8(kCaptions[i]), this);
        m_shown[i]->setObjectName(QLatin1String(checkNames[i]));
        checks->addWidget(m_shown[i]);
        // No m_updating guard is needed: a toggle only records the choice and hides or shows a
        // section, and runs no statement. The null check covers toggles that arrive before
        // buildGrids has made the sections.
        connect(m_shown[i], &QCheckBox::toggled, this, [this, i](bool on) {
            m_state.shown[i] = on;
            if (m_sections[i])
                m_sections[i]->setVisible(on);
        });
    }
    right->addLayout(checks, 1, 0, 1, 2);
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("CmbBoxReport"));
    m_report->setToolTip(QStringLiteral("Wählen Sie den zu druckenden Report"));
    m_report->addItems(analysis::reportChoices());
    // Only remembered; drucken reads it when printing.
    connect(m_report, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { m_state.report = i; });
    right->addWidget(m_report, 2, 0);
    m_drucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    m_drucken->setObjectName(QStringLiteral("BtnDrucken"));
    m_drucken->setToolTip(QStringLiteral("Druckt den gewählten Report in der Vorschau"));
    m_drucken->setAutoDefault(false);
    connect(m_drucken, &QPushButton::clicked, this, &WarenbewegungenFormular::drucken);
    right->addWidget(m_drucken, 2, 1);
    m_storno = new QPushButton(QStringLiteral("St&ornieren"), this);
    m_storno->setObjectName(QStringLiteral("BtnStornieren"));
    m_storno->setToolTip(QStringLiteral("Storno des letzten Warenein- oder Warenausgangs"));
    m_storno->setAutoDefault(false);
    connect(m_storno, &QPushButton::clicked, this, &WarenbewegungenFormular::stornieren);
    right->addWidget(m_storno, 3, 1);

    // Shown only while reload runs.
    m_notice = new QLabel(cat().text(msgkey::WarenbewegungenEinlesen), this);
    m_notice->setObjectName(QStringLiteral("LabelEinlesen"));
    m_notice->hide();
    layout->addWidget(m_notice);
}

// Appends below the controls to the layout buildControls put on the dialog, so it must run after
// buildControls.
void WarenbewegungenFormular::buildGrids() {
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    for (Journal j : analysis::kJournals) {
        const int i = int(j);
        auto* section = new QWidget(this);
        auto* l = new QVBoxLayout(section);
        l->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(QString::fromUtf8(kCaptions[i]), section);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        l->addWidget(caption);
        m_grids[i] = new JournalGrid(m_session, QLatin1String(kLayoutKeys[i]), section);
        m_grids[i]->setObjectName(QLatin1String(kGridNames[i]));
        m_grids[i]->setModel(m_history->model(j));
        l->addWidget(m_grids[i]);
        m_sections[i] = section;
        // Equal stretch for each section, so hiding one gives its height to the others.
        layout->addWidget(section, 1); // the shown grids share the height
    }
}

// Puts the controls to the state, without running statements.
void WarenbewegungenFormular::fromState() {
    // While raised, every control handler and reload return at once, so setting all controls costs
    // no statement.
    m_updating = true;
    m_scope->button(int(m_state.scope))->setChecked(true);
    m_filter->button(int(m_state.filter))->setChecked(true);
    m_von->setDate(m_state.von);
    m_bis->setDate(m_state.bis);
    // A stored year no longer in the list gives -1 from findText and leaves the box empty.
    m_jahr->setCurrentIndex(m_state.jahr > 0 ? m_jahr->findText(QString::number(m_state.jahr)) : -1);
    m_monat->setCurrentIndex(m_state.monat - 1);
    m_sort->setCurrentIndex(int(m_state.sort));
    m_report->setCurrentIndex(m_state.report);
    for (int i = 0; i < 3; ++i) {
        m_shown[i]->setChecked(m_state.shown[i]);
        m_sections[i]->setVisible(m_state.shown[i]);
    }
    m_updating = false;
    updateFilterControls();
}

// m_opened is cleared in done, so every reopening of the same window reads afresh.
void WarenbewegungenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        reload();
    }
}

// The history models are closed and the current choices saved as the starting point of the next
// window in this run.
void WarenbewegungenFormular::done(int result) {
    m_history->close();
    m_opened = false;
    runState() = RunState{true, m_state};
    QDialog::done(result);
}

QString WarenbewegungenFormular::currentArticle() const {
    return m_current.number();
}

void WarenbewegungenFormular::updateHeading() {
    // A red group title warns that the grids do not show the current article alone.
    const bool red = m_state.scope != Scope::AktuellerArtikel;
    m_scopeBox->setStyleSheet(red ? QStringLiteral("QGroupBox::title { color: red; }") : QString());
    m_articleChoice->setEnabled(m_state.scope == Scope::AndererArtikel);
    // The choice shows the article the grids show (not the list's first row): choosing there
    // moves the grids at once.
    const QString shown = currentArticle();
    // Without a list or an article number the choice is cleared with -1.
    m_articleChoice->setCurrentIndex(m_current.list() && !shown.isEmpty()
                                         ? m_current.list()->rowOf(shown, m_articleChoice->currentIndex())
                                         : -1);
    // With all articles shown there is no single article to head the page, so nothing is read.
    if (m_state.scope == Scope::Alle) {
        m_kopf->show(std::nullopt);
        return;
    }
    std::optional<analysis::ArticleHeading> a;
    // A database failure is logged and leaves the heading empty instead of stopping the reload.
    try {
        a = analysis::readArticleHeading(m_session.lager(), currentArticle());
    } catch (const db::DbError& e) {
        // the heading stays empty; the journal below reports its own failures
        db::logHandled(e, "article heading not shown");
    }
    m_kopf->show(a);
}

// Which date fields a filter uses: Zeitraum shows both days, Tag and Heute only the start day
// (disabled for Heute, which is always today), Jahr the year, and Monat year and month.
void WarenbewegungenFormular::updateFilterControls() {
    const TimeFilter f = m_state.filter;
    m_filterBox->setStyleSheet(f != TimeFilter::Aus ? QStringLiteral("QGroupBox::title { color: red; }")
                                                    : QString());
    const bool von = f == TimeFilter::Zeitraum || f == TimeFilter::Tag || f == TimeFilter::Heute;
    const bool bis = f == TimeFilter::Zeitraum;
    const bool jahr = f == TimeFilter::Jahr || f == TimeFilter::Monat;
    const bool monat = f == TimeFilter::Monat;
    m_vonLabel->setVisible(von);
    m_von->setVisible(von);
    m_von->setEnabled(f != TimeFilter::Heute);
    m_bisLabel->setVisible(bis);
    m_bis->setVisible(bis);
    m_jahrLabel->setVisible(jahr);
    m_jahr->setVisible(jahr);
    m_monatLabel->setVisible(monat);
    m_monat->setVisible(monat);
}

void WarenbewegungenFormular::setScope(Scope scope) {
    m_state.scope = scope;
    reload();
}

void WarenbewegungenFormular::setFilter(TimeFilter filter) {
    m_state.filter = filter;
    // Heute pins the start to today; m_updating stops the date handler's own reload, so only the
    // one reload below runs.
    if (filter == TimeFilter::Heute) {
        m_updating = true;
        m_state.von = QDate::currentDate();
        m_von->setDate(m_state.von);
        m_updating = false;
    }
    updateFilterControls();
    reload();
}

void WarenbewegungenFormular::articleChosen(int row) {
    // -1 means no row and is ignored.
    if (row < 0)
        return;
    // The main window's list moves to the article; the statements follow its selection.
    m_current.select(row);
}

void WarenbewegungenFormular::mainArticleChanged() {
    // With all articles shown the article selection has no effect on the statements.
    if (m_opened && m_state.scope != Scope::Alle)
        reload();
}

void WarenbewegungenFormular::reload() {
    // Ignores calls made while fromState or setFilter set controls.
    if (m_updating)
        return;
    m_notice->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    updateHeading();
    // The statements are rebuilt from the whole state and run for today's date and the current
    // article.
    m_history->apply(m_state, currentArticle(), QDate::currentDate());
    for (Journal j : analysis::kJournals) {
        JournalGrid* g = m_grids[int(j)];
        QStringList shown;
        // Columns are kept only where columnShown allows them for this journal and scope.
        for (const QString& c : m_history->model(j)->columnNames())
            if (analysis::columnShown(j, c, m_state.scope))
                shown << c;
        g->showColumns(shown);
        g->applyLayout();
        // The first row is selected at the column shown leftmost, which logicalIndex(0) finds even
        // after columns were moved.
        if (g->model()->rowCount() > 0)
            g->setCurrentIndex(g->model()->index(0, g->horizontalHeader()->logicalIndex(0)));
    }
    QApplication::restoreOverrideCursor();
    m_notice->hide();
}

void WarenbewegungenFormular::stornieren() {
    // The order is fixed: confirm first, then insist on the current article, because the reversal
    // acts on that article alone.
    if (!askYesNo(this, cat().text(msg::LetzteWarenbewegungStornieren)))
        return;
    if (m_state.scope != Scope::AktuellerArtikel) {
        inform(this, cat().text(msg::StornoNurAktuellerArtikel));
        return;
    }
    bool changed = false;
    // The filter is switched off and the sort reset so the grids show the article's full history
    // in number-and-date order; the controls and grids are refreshed before reversing.
    if (m_state.filter != TimeFilter::Aus) {
        inform(this, cat().text(msg::FilterWirdAusgeschaltet));
        m_state.filter = TimeFilter::Aus;
        changed = true;
    }
    if (m_state.sort != analysis::SortOrder::ArtikelnummerDatum) {
        m_state.sort = analysis::SortOrder::ArtikelnummerDatum;
        changed = true;
    }
    if (changed) {
        fromState();
        reload();
    }
    // Questions the reversal asks go to message boxes over this window.
    GuiAsker asker(this);
    movements::StornoResult result;
    try {
        result = movements::stornieren(m_session.lager(), locations::releasePolicy(m_session.settings()),
                                       asker, currentArticle(), &m_session.changes());
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    // A reversal is announced by the session: the article list and these grids are read again then.
    // Otherwise another workstation may have moved the article meanwhile.
    if (result.outcome != movements::StornoOutcome::Reversed)
        reload();
}

void WarenbewegungenFormular::drucken() {
    const analysis::HistoryPrint p = analysis::historyPrint(
        m_state.report, m_state, currentArticle(), QDate::currentDate(), m_session.lager().dialect());
    // A lazy model counts as empty only when it holds no rows and has none left to fetch.
    auto empty = [this](Journal j) {
        analysis::LazyQueryModel* m = m_history->model(j);
        return m->rowCount() == 0 && !m->canFetchMore();
    };
    // A report over all three journals is skipped only when all three are empty.
    const bool nothing = p.multiTable
                             ? empty(Journal::Eingang) && empty(Journal::Ausgang) && empty(Journal::Umbuch)
                             : empty(p.journal);
    if (nothing) {
        inform(this, cat().text(p.emptyMessage));
        return;
    }
    ReportUi frontend(this);
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(m_session, frontend);
    if (p.multiTable) {
        reports::MultiTableSpec spec;
        spec.project = p.project;
        spec.target = reports::Target::Preview;
        // The caption is taken by position, so table i gets the caption of journal i.
        for (int i = 0; i < p.tables.size(); ++i) {
            reports::TableSource t;
            t.id = p.tables.at(i).first;
            t.caption = QString::fromUtf8(kCaptions[i]);
            t.query.statement = p.tables.at(i).second.sql;
            t.query.params = p.tables.at(i).second.params;
            spec.tables << t;
        }
        control->run(spec);
        return;
    }
    // A single-table report goes to the preview with its own title and statement.
    reports::PrintJobSpec job;
    job.title = p.druckName;
    job.project = p.project;
    job.data.statement = p.data.sql;
    job.data.params = p.data.params;
    job.target = reports::Target::Preview;
    control->run(job);
}

} // namespace tolvex::ui
