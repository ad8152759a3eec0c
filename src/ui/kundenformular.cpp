/*
 * Implements the customer master-data window. It lists customers with CustomerListModel over the
 * main customer connection, edits one record with editors built from customers::customerColumns
 * and a memo, and shows the current customer's goods issues with CustomerIssuesModel on the stock
 * connection. The grid's current row drives showRecord, which loads a CustomerRecord through
 * m_store and fills the editors. markEdited, setEditing and applyMode keep read/change mode, the
 * editing flag and the widgets' enabled state in step, and speichern writes through collectFields
 * and m_store.save. Search either steps through grid cells or filters the list. Goods issues
 * reload only while their grid is visible, and m_issuesStale records a skipped reload.
 */
#include "kundenformular.h"

#include "articles/gridsearch.h"
#include "auftraegeseite.h"
#include "db/log.h"
#include "dialogs.h"
#include "gridlayout.h"
#include "journalgrid.h"
#include "kundeneinstellungenformular.h"
#include "reports/datenexportformular.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "ungespeichert.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <iterator>

namespace tolvex::ui {

namespace {

using customers::CustomerListModel;

QString customerText(int number) {
    // Customer texts come from the built-in catalogue, in the program language.
    return settings::MessageCatalogue::builtIn().lookupCustomer(settings::kProgramLanguage, number);
}

// Pseudo-field offered only in "Suchen" mode; suchen turns it into field -1.
const QString kAlleFelder = QStringLiteral("< Alle Datenfelder >");

// The printed customer lists: choice caption, report title, project, kind, current customer only.
struct CustomerPrint {
    const char* choice;
    const char* title;
    const char* project;
    reports::ProjectType type;
    bool currentOnly;
};
// Array order is the order of the "Drucken" menu, and drucken(i) indexes this array directly.
const CustomerPrint kPrints[] = {
    {"Kunden-Liste", "Kundenliste", "KdListe.lst", reports::ProjectType::List, false},
    {"Kunden-Datenblatt", "Kundendatenblatt", "KdCard.crd", reports::ProjectType::Card, true},
    {"Kunden-Liste m. Barcode", "Kundenliste m. Barcode", "KdListeBarcode.lst", reports::ProjectType::List,
     false},
    {"Kunden-Etikett/Akt. Kunde", "Kundenetikett", "KdEtikett1.lbl", reports::ProjectType::Label, true},
    {"Kunden-Etiketten", "Kundenetikett", "KdEtikett1.lbl", reports::ProjectType::Label, false},
};
// Each entry is a menu caption and a project file; the index reaches warenausgaengeDrucken, and
// index 1 ("Artikel") forces the article-number sort.
const char* const kIssuePrints[][2] = {
    {"Liste", "KdWarenag.lst"}, {"Artikel", "KdArtikel.lst"}, {"Lieferschein", "KdLiefer.lst"}};

void setFieldReadOnly(QWidget* w, bool readOnly) {
    // Read-only line edits stay selectable, so their text can still be copied; other editors such
    // as combo boxes are disabled instead.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(readOnly);
    else
        w->setEnabled(!readOnly);
}

} // namespace

KundenFormular::KundenFormular(app::Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_store(session.kundeMain()) {
    setObjectName(QStringLiteral("TKundenFormular"));
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Kunden") +
                   (session.kundeMain().hasHost() ? QString() : QStringLiteral(" (Lokal)")));
    // The edit right is read once, at construction.
    m_mayEdit = customers::mayEditCustomers(session);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    setCentralWidget(central);
    m_header = new QLabel(central);
    m_header->setObjectName(QStringLiteral("KundenInfozeile"));
    applyInfoLineColours(m_header, session);
    m_header->setMargin(3);
    layout->addWidget(m_header);

    m_list = new customers::CustomerListModel(session.kundeMain(), this);
    // Grid headers show the configured free-field names.
    m_list->setCaptions(customers::freeFieldCaptions(session.kundeMain()));
    m_issues = new customers::CustomerIssuesModel(session.kundeLager(), this);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("PageControlKunden"));
    layout->addWidget(m_pages);
    auto* kunden = new QWidget(m_pages);
    auto* kundenLayout = new QVBoxLayout(kunden);
    m_inner = new QTabWidget(kunden);
    m_inner->setObjectName(QStringLiteral("PageControlKundenInnen"));
    kundenLayout->addWidget(m_inner);
    m_pages->addTab(kunden, QStringLiteral("Kunden"));
    // The orders of the customer join this tab.
    m_auftraege = new QWidget(m_pages);
    m_auftraege->setObjectName(QStringLiteral("TabAuftraege"));
    m_pages->addTab(m_auftraege, QStringLiteral("Aufträge"));

    auto* stammdaten = new QWidget(m_inner);
    auto* tabelle = new QWidget(m_inner);
    auto* memo = new QWidget(m_inner);
    auto* warenausgaenge = new QWidget(m_inner);
    m_inner->addTab(stammdaten, QStringLiteral("Stammdaten"));
    m_inner->addTab(tabelle, QStringLiteral("Tabelle/Suchen"));
    m_inner->addTab(memo, QStringLiteral("Memo"));
    m_inner->addTab(warenausgaenge, QStringLiteral("Warenausgänge"));
    buildStammdaten(stammdaten);
    buildTabelle(tabelle);
    auto* memoLayout = new QVBoxLayout(memo);
    m_memo = new QPlainTextEdit(memo);
    m_memo->setObjectName(QStringLiteral("DBMemoKunde"));
    memoLayout->addWidget(m_memo);
    // Only changes while the memo has focus count, so setPlainText in showRecord does not start
    // editing.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_memo->hasFocus())
            markEdited();
    });
    buildWarenausgaenge(warenausgaenge);
    // The red panel beside the memo tab while the memo holds a line.
    m_memoIndicator = new QLabel(QStringLiteral("  "), m_inner);
    m_memoIndicator->setObjectName(QStringLiteral("PanelMemo"));
    m_memoIndicator->setStyleSheet(QStringLiteral("QLabel { background: red; }"));
    m_inner->setCornerWidget(m_memoIndicator, Qt::TopRightCorner);

    buildToolbar();
    buildMenus();

    m_statusKunde = new QLabel(this);
    m_statusKunde->setObjectName(QStringLiteral("StatusKunde"));
    m_statusFilter = new QLabel(this);
    m_statusFilter->setObjectName(QStringLiteral("StatusKundenFilter"));
    m_statusFilter->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    m_statusFilter->setToolTip(QStringLiteral("Filter ein/aus"));
    // Lets a click on the filter label turn the filter off; see eventFilter.
    m_statusFilter->installEventFilter(this);
    m_modePanel = new QLabel(this);
    m_modePanel->setObjectName(QStringLiteral("PanelLesenAendern"));
    statusBar()->addWidget(m_statusKunde, 1);
    statusBar()->addWidget(m_statusFilter);
    statusBar()->addWidget(m_modePanel);

    // A new, unsaved customer keeps the user on the Kunden page: the switch is undone and a
    // warning is shown. The re-emitted signal with index 0 passes the check.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0 && m_record && m_record->isNew()) {
            m_pages->setCurrentIndex(0);
            warn(this, customerText(msg::kunde::NeuenKundenZuerstSpeichern));
        }
    });
    connect(m_inner, &QTabWidget::currentChanged, this, [this](int) {
        // Leaving the search tab empties the term.
        if (m_inner->currentIndex() != 1)
            m_term->setCurrentText(QString());
        // Index 3 is "Warenausgänge"; its list reloads when that tab becomes current.
        if (m_inner->currentIndex() == 3)
            reopenIssues();
    });
    connect(m_list, &CustomerListModel::filterChanged, this, &KundenFormular::showFilterState);

    // The search history comes from the private database, and the destructor saves it back.
    m_history.load(session.privat());
    m_term->addItems(m_history.terms());
    m_term->setCurrentText(QString());

    // Without the edit right the window starts in read mode and can't leave it;
    // lesenAendernUmschalten refuses.
    m_readMode = !m_mayEdit;
    // m_grid already exists from buildTabelle. Row changes are ignored while editing, so they
    // cannot replace the edited record.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_editing)
            showRecord();
    });
    connect(&m_session.changes(), &app::ChangeNotifier::changed, this, [this] {
        // Change notices reload issues only while the window is visible, and reopenIssues itself
        // defers while the grid is hidden.
        if (isVisible())
            reopenIssues();
    });
    // The first sort also selects a row and shows its record.
    sortieren(QStringLiteral("KDNR"));
    applyMode();
    showFilterState(false);
    addOrdersTab(*this, session);
    // The guard gets three callbacks: whether edits are pending, a save that counts as done once
    // editing has ended, and a discard.
    new UnsavedEditGuard(this, {[this] { return m_editing; },
                                [this] {
                                    speichern();
                                    return !m_editing;
                                },
                                [this] { abbrechen(); }});
}

KundenFormular::~KundenFormular() {
    // The search history is written when the window is destroyed.
    m_history.save(m_session.privat());
}

void KundenFormular::buildStammdaten(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* form = new QWidget(scroll);
    scroll->setWidget(form);
    auto* grid = new QGridLayout(form);
    const QHash<QString, QString> free = customers::freeFieldCaptions(m_session.kundeMain());
    int i = 0;
    for (const QString& c : customers::customerColumns()) {
        // MEMO has its own tab and no field in this grid.
        if (c == QLatin1String("MEMO"))
            continue;
        QString caption = customers::columnCaption(c);
        if (c.startsWith(QLatin1String("FREIFELD")))
            caption = free.value(c, QStringLiteral("Freifeld ") + c.mid(8));
        auto* label = new QLabel(caption, form);
        QWidget* w = nullptr;
        if (c == QLatin1String("GRUPPE")) {
            auto* box = new QComboBox(form);
            box->setEditable(true);
            // The groups are read when the list is opened.
            box->installEventFilter(this);
            connect(box, &QComboBox::editTextChanged, this, [this, box] {
                // The focus check keeps programmatic text changes, such as refilling the group
                // list, from starting an edit.
                if (box->hasFocus())
                    markEdited();
            });
            w = box;
        } else if (c == QLatin1String("STEUERINKL")) {
            auto* box = new QComboBox(form);
            box->addItems({QStringLiteral("I"), QStringLiteral("Z"), QStringLiteral("O")});
            box->setToolTip(QStringLiteral("I = inkl., Z = zzgl., O = ohne Mehrwertsteuer"));
            // activated fires only on a user's choice, not on setCurrentIndex.
            connect(box, &QComboBox::activated, this, [this] { markEdited(); });
            w = box;
        } else {
            auto* edit = new QLineEdit(form);
            // Input length is limited to the column width when one is known, that is when it is
            // positive.
            if (const int width = customers::fieldWidth(c); width > 0)
                edit->setMaxLength(width);
            // textEdited ignores setText, so only typing marks the record edited.
            connect(edit, &QLineEdit::textEdited, this, [this] { markEdited(); });
            w = edit;
        }
        w->setObjectName(QStringLiteral("DBEdit") + c);
        if (c == QLatin1String("KDNR"))
            w->setToolTip(
                QStringLiteral("Sie können die Kundennummer eines gespeicherten Kunden nicht mehr ändern"));
        label->setBuddy(w);
        m_fields.insert(c, w);
        m_labels.insert(c, label);
        // 24 fields per column pair. Field i goes to row i%24, with its label in column (i/24)*2:
        // i=30 gives row 6, label column 2 and editor column 3.
        const int row = i % 24, col = (i / 24) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(w, row, col + 1);
        ++i;
    }
}

void KundenFormular::buildTabelle(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* search = new QHBoxLayout;
    layout->addLayout(search);
    m_mode = new QComboBox(page);
    m_mode->setObjectName(QStringLiteral("CmbBoxSuchmodus"));
    m_mode->addItems(
        {QStringLiteral("Suchen"), QStringLiteral("Filter/Exakt"), QStringLiteral("Filter/Teilstring")});
    m_mode->setToolTip(QStringLiteral("Suchmodus"));
    m_field = new QComboBox(page);
    m_field->setObjectName(QStringLiteral("CmbBoxSuchfeld"));
    m_operator = new QComboBox(page);
    m_operator->setObjectName(QStringLiteral("CmbBoxOperator"));
    m_operator->addItems(CustomerListModel::operators());
    m_fixedOperator = new QLabel(QStringLiteral("="), page);
    m_term = new QComboBox(page);
    m_term->setObjectName(QStringLiteral("CmbBoxSuchbegriff"));
    m_term->setEditable(true);
    m_term->setMinimumWidth(200);
    m_suchen = new QPushButton(QStringLiteral("Suchen"), page);
    m_suchen->setObjectName(QStringLiteral("BtnSuchen"));
    m_filterAusPanel = new QPushButton(QStringLiteral("&Filter aus"), page);
    m_filterAusPanel->setObjectName(QStringLiteral("BtnFilterAus"));
    auto* wieder = new QPushButton(QStringLiteral("&Wiedervorlage"), page);
    wieder->setObjectName(QStringLiteral("BtnWiedervorlage"));
    m_vorlageDatum = new QDateEdit(QDate::currentDate(), page);
    m_vorlageDatum->setObjectName(QStringLiteral("DateVorlage"));
    m_vorlageDatum->setCalendarPopup(true);
    m_vorlageDatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_vorlageDatum->setToolTip(QStringLiteral("Vorlage-Datum"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_mode, m_field, m_operator, m_fixedOperator, m_term,
                                                      m_suchen, m_filterAusPanel, wieder, m_vorlageDatum})
        search->addWidget(w);
    search->addStretch();

    auto fillFields = [this] {
        const QString was = m_field->currentText();
        m_field->clear();
        // "< Alle Datenfelder >" is offered only in mode 0 (Suchen). The previous field stays
        // selected if it is still listed, otherwise the first entry is.
        if (m_mode->currentIndex() == 0)
            m_field->addItem(kAlleFelder);
        m_field->addItems(CustomerListModel::searchColumns());
        const int at = m_field->findText(was);
        m_field->setCurrentIndex(at >= 0 ? at : 0);
        // A choice of operator appears only for Filter/Exakt; other modes show a fixed "=".
        m_operator->setVisible(m_mode->currentIndex() == 1);
        m_fixedOperator->setVisible(m_mode->currentIndex() != 1);
    };
    fillFields();
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this, fillFields] {
        fillFields();
        resetSearch();
    });
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { resetSearch(); });
    // Any change to mode, field or term restarts the search from the beginning.
    connect(m_term, &QComboBox::editTextChanged, this, [this] { resetSearch(); });
    connect(m_suchen, &QPushButton::clicked, this, &KundenFormular::suchen);
    connect(m_filterAusPanel, &QPushButton::clicked, this, &KundenFormular::filterAus);
    connect(wieder, &QPushButton::clicked, this, &KundenFormular::wiedervorlage);

    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("DBGridKunden"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setModel(m_list);
    layout->addWidget(m_grid);
    // The memo has its own tab; the grid shows the other columns.
    connect(m_list, &QAbstractItemModel::modelReset, this, [this] {
        // The MEMO column is looked up by name after every reset, because a reset brings hidden
        // columns back.
        const int memo = m_list->record().indexOf(QStringLiteral("MEMO"));
        if (memo >= 0)
            m_grid->setColumnHidden(memo, true);
    });
    // The layout saved under "Kunden" is applied on the first show, in showEvent.
    m_gridLayout = new GridLayoutKeeper(m_session, m_grid, QStringLiteral("Kunden"));
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_inner->setCurrentIndex(0); });
    resetSearch();
}

void KundenFormular::buildWarenausgaenge(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(QStringLiteral("Kunden-Warenausgänge"), page);
    heading->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    layout->addWidget(heading);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    m_zeitFilter = new QComboBox(page);
    m_zeitFilter->setObjectName(QStringLiteral("CmbBoxZeitFilter"));
    m_zeitFilter->addItems({QStringLiteral("Aus"), QStringLiteral("Zeitraum"), QStringLiteral("Jahr"),
                            QStringLiteral("Monat"), QStringLiteral("Tag")});
    m_jahr = new QComboBox(page);
    m_jahr->setObjectName(QStringLiteral("CmbBoxJahr"));
    m_jahr->addItems(customers::yearChoices());
    // Selects the current year if yearChoices contains it; otherwise findText gives -1 and nothing
    // is selected.
    m_jahr->setCurrentIndex(m_jahr->findText(QString::number(QDate::currentDate().year())));
    m_monat = new QComboBox(page);
    m_monat->setObjectName(QStringLiteral("CmbBoxMonat"));
    m_monat->addItems(customers::monthNames());
    // Month names are 0-based in the box, and zeitFilterGewaehlt adds 1.
    m_monat->setCurrentIndex(QDate::currentDate().month() - 1);
    m_tagVon = new QDateEdit(QDate::currentDate(), page);
    m_tagBis = new QDateEdit(QDate::currentDate(), page);
    for (QDateEdit* d : {m_tagVon, m_tagBis}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    m_tagVon->setToolTip(QStringLiteral("Tag (von)"));
    m_tagBis->setToolTip(QStringLiteral("Tag (bis)"));
    m_datenfeldButton = new QPushButton(QStringLiteral("Datenfeld-Filter einschalten"), page);
    m_datenfeldButton->setObjectName(QStringLiteral("BtnDatenfeldFilter"));
    m_datenfeldLabel = new QLabel(QStringLiteral("Datenfeld-Filter"), page);
    m_issueSort = new QComboBox(page);
    m_issueSort->setObjectName(QStringLiteral("CmbBoxSortierung"));
    for (const customers::IssueSort& s : customers::issueSortChoices())
        m_issueSort->addItem(s.caption);
    auto* drucken = new QToolButton(page);
    drucken->setText(QStringLiteral("Drucken"));
    drucken->setToolTip(QStringLiteral("Druckt die angezeigten Warenausgänge entsprechend Ihrer Wahl"));
    drucken->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(drucken);
    for (int i = 0; i < 3; ++i)
        connect(menu->addAction(QString::fromUtf8(kIssuePrints[i][0])), &QAction::triggered, this,
                [this, i] { warenausgaengeDrucken(i); });
    drucken->setMenu(menu);
    bar->addWidget(new QLabel(QStringLiteral("Zeit-Filter .."), page));
    for (QWidget* w : std::initializer_list<QWidget*>{m_zeitFilter, m_jahr, m_monat, m_tagVon, m_tagBis})
        bar->addWidget(w);
    bar->addWidget(m_datenfeldLabel);
    bar->addWidget(m_datenfeldButton);
    bar->addWidget(new QLabel(QStringLiteral("Sortieren nach .."), page));
    bar->addWidget(m_issueSort);
    bar->addWidget(drucken);
    bar->addStretch();

    m_issueGrid = new QTableView(page);
    m_issueGrid->setObjectName(QStringLiteral("DBGridKundenWA"));
    m_issueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_issueGrid->setModel(m_issues);
    layout->addWidget(m_issueGrid);
    m_issueLayout = new GridLayoutKeeper(m_session, m_issueGrid, QStringLiteral("KundenWA"));
    connect(m_issueGrid, &QTableView::doubleClicked, this, [this] { m_inner->setCurrentIndex(0); });

    connect(m_zeitFilter, &QComboBox::currentIndexChanged, this, &KundenFormular::zeitFilterGewaehlt);
    for (QComboBox* b : {m_jahr, m_monat})
        connect(b, &QComboBox::currentIndexChanged, this, &KundenFormular::zeitFilterGewaehlt);
    connect(m_tagVon, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // Keeps from ≤ to: moving "von" past "bis" drags "bis" along. That setDate runs the other
        // handler, which finds equal dates and stops, so the filter is applied twice.
        if (d > m_tagBis->date())
            m_tagBis->setDate(d);
        zeitFilterGewaehlt();
    });
    connect(m_tagBis, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // Same rule from the other side: moving "bis" before "von" pulls "von" back.
        if (d < m_tagVon->date())
            m_tagVon->setDate(d);
        zeitFilterGewaehlt();
    });
    connect(m_issueSort, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The chosen sort index goes into the filter, and the list is reopened with it.
        m_issueFilter.sort = i;
        reopenIssues();
    });
    connect(m_datenfeldButton, &QPushButton::clicked, this, &KundenFormular::datenfeldFilter);
    // The grid's Show event triggers a deferred reload once stale; see eventFilter.
    m_issueGrid->installEventFilter(this);
    // Sets the initial visibility and filter values. The grid is not visible yet, so this only
    // marks the issues stale.
    zeitFilterGewaehlt();
}

void KundenFormular::buildToolbar() {
    QToolBar* tools = addToolBar(QStringLiteral("Navigator"));
    tools->setObjectName(QStringLiteral("ToolBarKunden"));
    struct Nav {
        const char* text;
        const char* tip;
        const char* name;
        std::function<void()> slot;
    };
    const Nav nav[] = {
        {"|<", "Erster Kunde", "NavKundeErster", [this] { gotoRow(0); }},
        {"<", "Vorheriger Kunde", "NavKundeVorheriger",
         [this] { gotoRow(m_grid->currentIndex().row() - 1); }},
        {">", "Nächster Kunde", "NavKundeNaechster", [this] { gotoRow(m_grid->currentIndex().row() + 1); }},
        {">|", "Letzter Kunde", "NavKundeLetzter",
         [this] {
             // Fetches every remaining row, so the last row of the query is chosen, not the last
             // one loaded.
             while (m_list->canFetchMore())
                 m_list->fetchMore();
             // gotoRow rejects rows out of range, so "<" at the first row and ">" at the last do
             // nothing.
             gotoRow(m_list->rowCount() - 1);
         }},
        {"+", "Neuer Kunde", "NavKundeNeu", [this] { neu(); }},
        {"-", "Kunde löschen", "NavKundeLoeschen", [this] { loeschen(); }},
        {"Ändern", "Kunde bearbeiten", "NavKundeAendern", [this] { setEditing(true); }},
        {"✓", "Speichern", "NavKundeSpeichern", [this] { speichern(); }},
        {"X", "Abbrechen", "NavKundeAbbrechen", [this] { abbrechen(); }},
        {"↻", "Aktualisieren", "NavKundeAktualisieren", [this] { aktualisieren(); }},
    };
    for (const Nav& n : nav) {
        QAction* a = tools->addAction(QString::fromUtf8(n.text));
        a->setToolTip(QString::fromUtf8(n.tip));
        a->setObjectName(QLatin1String(n.name));
        connect(a, &QAction::triggered, this, n.slot);
        const QString name = QLatin1String(n.name);
        // Neu, Löschen and Ändern are enabled and disabled together by applyMode; Speichern and
        // Abbrechen are kept separately.
        if (name.endsWith(QLatin1String("Neu")) || name.endsWith(QLatin1String("Loeschen")) ||
            name.endsWith(QLatin1String("Aendern")))
            m_editActions << a;
        if (name.endsWith(QLatin1String("Speichern")))
            m_save = a;
        if (name.endsWith(QLatin1String("Abbrechen")))
            m_cancel = a;
    }
    tools->addSeparator();
    m_copy = tools->addAction(QStringLiteral("Kopieren"));
    m_copy->setObjectName(QStringLiteral("SpeedBtnKundeKopieren"));
    m_copy->setToolTip(QStringLiteral("Stammdaten des akt. Kunden in einen neuen Kunden kopieren"));
    connect(m_copy, &QAction::triggered, this, &KundenFormular::kopieren);
    m_switch = tools->addAction(QStringLiteral("Lesen/Ändern"));
    m_switch->setObjectName(QStringLiteral("SpeedBtnLesenAendern"));
    m_switch->setToolTip(QStringLiteral("Stammdaten ändern möglich/nicht möglich"));
    connect(m_switch, &QAction::triggered, this, &KundenFormular::lesenAendernUmschalten);
    QAction* suchen = tools->addAction(QStringLiteral("Suchen"));
    suchen->setObjectName(QStringLiteral("SpeedBtnKundenSuchen"));
    suchen->setToolTip(QStringLiteral("Kunden Suchfunktion und Wiedervorlage"));
    connect(suchen, &QAction::triggered, this, [this] {
        m_pages->setCurrentIndex(0);
        m_inner->setCurrentIndex(1);
        m_term->setFocus();
    });
    auto* sortButton = new QToolButton(tools);
    sortButton->setText(QStringLiteral("Sortierung"));
    sortButton->setObjectName(QStringLiteral("SpeedBtnKundenSortierung"));
    sortButton->setToolTip(QStringLiteral("Sortierung der Kunden festlegen"));
    sortButton->setPopupMode(QToolButton::InstantPopup);
    auto* sortMenu = new QMenu(sortButton);
    for (const CustomerListModel::SortChoice& s : CustomerListModel::sortChoices()) {
        QAction* a = sortMenu->addAction(s.caption);
        a->setCheckable(true);
        // The column is stored so sortieren can check the entry that matches the active sort.
        a->setData(s.column);
        connect(a, &QAction::triggered, this, [this, column = s.column] { sortieren(column); });
        m_sortActions << a;
    }
    sortButton->setMenu(sortMenu);
    tools->addWidget(sortButton);
    auto* printButton = new QToolButton(tools);
    printButton->setText(QStringLiteral("Drucken"));
    printButton->setObjectName(QStringLiteral("SpeedBtnKundenDrucken"));
    printButton->setToolTip(QStringLiteral("Druckt die Kunden-Stammdaten entsprechend Ihrer Wahl"));
    printButton->setPopupMode(QToolButton::InstantPopup);
    auto* printMenu = new QMenu(printButton);
    for (int i = 0; i < int(std::size(kPrints)); ++i)
        connect(printMenu->addAction(QString::fromUtf8(kPrints[i].choice)), &QAction::triggered, this,
                [this, i] { drucken(i); });
    printButton->setMenu(printMenu);
    tools->addWidget(printButton);
    QAction* schliessen = tools->addAction(QStringLiteral("&Schließen"));
    schliessen->setObjectName(QStringLiteral("BtnSchliessen"));
    connect(schliessen, &QAction::triggered, this, &QWidget::close);
}

void KundenFormular::buildMenus() {
    QMenu* bearbeiten = menuBar()->addMenu(QStringLiteral("Bearbeiten"));
    QAction* cut = bearbeiten->addAction(QStringLiteral("Ausschneiden"));
    QAction* copy = bearbeiten->addAction(QStringLiteral("Kopieren"));
    QAction* paste = bearbeiten->addAction(QStringLiteral("Einfügen"));
    // Clipboard operations on the focused data field or the memo.
    connect(bearbeiten, &QMenu::aboutToShow, this, [cut, copy, paste] {
        QWidget* f = QApplication::focusWidget();
        bool hasText = false;
        if (auto* e = qobject_cast<QLineEdit*>(f))
            hasText = !e->text().isEmpty();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(f))
            hasText = !m->toPlainText().isEmpty();
        cut->setEnabled(hasText);
        copy->setEnabled(hasText);
        paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    });
    // Builds a slot that calls the given member function on the focused QLineEdit or
    // QPlainTextEdit; it does nothing for any other widget.
    auto onFocused = [](auto line, auto memo) {
        return [line, memo] {
            QWidget* f = QApplication::focusWidget();
            if (auto* e = qobject_cast<QLineEdit*>(f))
                (e->*line)();
            else if (auto* m = qobject_cast<QPlainTextEdit*>(f))
                (m->*memo)();
        };
    };
    connect(cut, &QAction::triggered, this, onFocused(&QLineEdit::cut, &QPlainTextEdit::cut));
    connect(copy, &QAction::triggered, this, onFocused(&QLineEdit::copy, &QPlainTextEdit::copy));
    connect(paste, &QAction::triggered, this, onFocused(&QLineEdit::paste, &QPlainTextEdit::paste));
    bearbeiten->addSeparator();
    QAction* suchen = bearbeiten->addAction(QStringLiteral("Suchen..."));
    connect(suchen, &QAction::triggered, this, [this] {
        m_pages->setCurrentIndex(0);
        m_inner->setCurrentIndex(1);
        m_term->setFocus();
    });
    m_filterAusAction = bearbeiten->addAction(QStringLiteral("Suchfilter ausschalten"));
    m_filterAusAction->setObjectName(QStringLiteral("ActionSuchfilterAusschalten"));
    connect(m_filterAusAction, &QAction::triggered, this, &KundenFormular::filterAus);

    QMenu* optionen = menuBar()->addMenu(QStringLiteral("Optionen"));
    QAction* export_ = optionen->addAction(QStringLiteral("Datenexport"));
    connect(export_, &QAction::triggered, this, [this] {
        // The export dialog lives on the stack and is destroyed after exec returns.
        DatenexportFormular w(m_session, /*customer=*/true, {}, this);
        w.exec();
    });
    // Called after the Optionen menu exists, so the settings entry can be added to it.
    addCustomerSettingsEntries(*this, m_session);
}

QString KundenFormular::currentNumber() const {
    return m_list->number(m_grid->currentIndex().row());
}

void KundenFormular::gotoRow(int row) {
    // Refuses while editing, so navigation cannot drop unsaved input.
    if (m_editing || row < 0 || row >= m_list->rowCount())
        return;
    m_grid->selectRow(row);
    m_grid->scrollTo(m_list->index(row, 0));
    showRecord();
}

void KundenFormular::showRecord() {
    const QString nr = currentNumber();
    // The record is reset first, so a failed load leaves no stale record and the fields are
    // emptied.
    m_record.reset();
    if (!nr.isEmpty()) {
        try {
            m_record = m_store.load(nr);
        } catch (const db::DbError& e) {
            showDbError(this, settings::message(msgkey::Datenbankfehler) + e.databaseText(), e);
        }
    }
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        setFieldText(it.value(), m_record ? m_record->text(it.key()) : QString());
    m_memo->setPlainText(m_record ? m_record->text(QStringLiteral("MEMO")) : QString());
    updateStatus();
    // Issues reload only while their tab (index 3) is current.
    if (m_inner->currentIndex() == 3)
        reopenIssues();
}

void KundenFormular::updateStatus() {
    const int row = m_grid->currentIndex().row();
    // Shown 1-based: row 0 gives "Kunde 1"; with no current row only "Kunde " remains.
    m_statusKunde->setText(QStringLiteral("Kunde ") + (row >= 0 ? QString::number(row + 1) : QString()));
    auto t = [this](const char* c) { return m_record ? m_record->text(QLatin1String(c)) : QString(); };
    // Header in the form "KDNR  |  NAME  |  VORNAME  |  STRASSE  |  PLZ ORT".
    m_header->setText(
        QStringList{t("KDNR"), t("NAME"), t("VORNAME"), t("STRASSE"), t("PLZ") + QLatin1Char(' ') + t("ORT")}
            .join(QStringLiteral("  |  ")));
    // The red memo panel shows only when the memo has more than whitespace.
    m_memoIndicator->setVisible(!m_memo->toPlainText().trimmed().isEmpty());
}

void KundenFormular::markEdited() {
    // Typing does nothing in read mode, and setEditing further needs a loaded record.
    if (!m_editing && !m_readMode)
        setEditing(true);
}

void KundenFormular::setEditing(bool on) {
    // Switching editing on is refused in read mode or without a record; switching it off is always
    // allowed.
    if (on && (m_readMode || !m_record))
        return;
    m_editing = on;
    applyMode();
}

void KundenFormular::applyMode() {
    const bool isNew = m_record && m_record->isNew();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        setFieldReadOnly(it.value(), m_readMode || (it.key() == QLatin1String("KDNR") && !isNew));
    m_memo->setReadOnly(m_readMode);
    if (QWidget* nr = m_fields.value(QStringLiteral("KDNR")))
        nr->setToolTip(
            isNew
                ? QString()
                : QStringLiteral("Sie können die Kundennummer eines gespeicherten Kunden nicht mehr ändern"));
    // Edit actions need change mode and no edit in progress. Save and cancel are enabled only
    // while editing. The mode switch needs the right and no edit. The grid is disabled while
    // editing so the row can't change.
    for (QAction* a : m_editActions)
        a->setEnabled(!m_readMode && !m_editing);
    m_save->setEnabled(m_editing);
    m_cancel->setEnabled(m_editing);
    m_copy->setEnabled(!m_readMode && !m_editing);
    m_switch->setEnabled(m_mayEdit && !m_editing);
    m_grid->setEnabled(!m_editing);
    m_modePanel->setText(m_readMode ? QStringLiteral("Lesen") : QStringLiteral("Ändern"));
    m_modePanel->setStyleSheet(m_readMode ? QStringLiteral("QLabel { color: white; background: green; }")
                                          : QStringLiteral("QLabel { color: white; background: red; }"));
}

void KundenFormular::lesenAendernUmschalten() {
    // The refusal shows only when switching from read to change without the right.
    if (m_readMode && !m_mayEdit) {
        inform(this, customers::editRefusal());
        return;
    }
    // No mode switch in the middle of an edit.
    if (m_editing)
        return;
    m_readMode = !m_readMode;
    applyMode();
}

void KundenFormular::neu() {
    if (m_readMode || m_editing)
        return;
    m_record = customers::CustomerStore::create();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        setFieldText(it.value(), m_record->text(it.key()));
    if (auto* box = qobject_cast<QComboBox*>(m_fields.value(QStringLiteral("GRUPPE"))))
        box->setCurrentText(QString());
    m_memo->clear();
    m_editing = true;
    applyMode();
    m_pages->setCurrentIndex(0);
    m_inner->setCurrentIndex(0);
    // KDNR can take focus because applyMode made it editable for the new record.
    m_fields.value(QStringLiteral("KDNR"))->setFocus();
}

void KundenFormular::kopieren() {
    if (m_readMode || m_editing || !m_record)
        return;
    m_record = customers::CustomerStore::copyOf(*m_record);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        setFieldText(it.value(), m_record->text(it.key()));
    // The memo is cleared, so unless text is typed, collectFields stores a null MEMO for the copy.
    m_memo->clear();
    m_editing = true;
    applyMode();
    m_pages->setCurrentIndex(0);
    m_inner->setCurrentIndex(0);
}

bool KundenFormular::collectFields() {
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString& c = it.key();
        // The number of a stored customer is never taken from the field.
        if (c == QLatin1String("KDNR") && !m_record->isNew())
            continue;
        const QString text = fieldText(it.value());
        // Unchanged text is skipped, so only edited fields are parsed and stored values keep their
        // type.
        if (text == m_record->text(c))
            continue;
        const std::optional<QVariant> v = customers::parseInput(c, text);
        if (!v) {
            // The warning names the text and the field's caption. Fields set before the failing
            // one stay set in m_record.
            warn(this,
                 settings::message(msgkey::ArtikelUngueltigerWert).arg(text, m_labels.value(c)->text()));
            it.value()->setFocus();
            return false;
        }
        m_record->set(c, *v);
    }
    const QString memo = m_memo->toPlainText();
    if (memo != m_record->text(QStringLiteral("MEMO")))
        m_record->set(QStringLiteral("MEMO"), memo.isEmpty() ? QVariant() : QVariant(memo));
    return true;
}

void KundenFormular::speichern() {
    if (!m_editing || !m_record)
        return;
    if (!collectFields())
        return;
    const customers::SaveResult res = m_store.save(*m_record);
    if (!res.ok()) {
        // Failed shows an error with detail, and other refusals show a warning. A known column is
        // focused on the Stammdaten tab.
        if (res.outcome == customers::SaveResult::Failed)
            showError(this, res.message, res.detail);
        else
            warn(this, res.message);
        if (QWidget* w = m_fields.value(res.column)) {
            m_inner->setCurrentIndex(0);
            w->setFocus();
        }
        return;
    }
    // Editing is cleared first, so the row change inside reopenAt is not ignored.
    m_editing = false;
    // Reloads the list and reselects by number, so a new customer is found at its sorted place.
    reopenAt(m_record->number());
}

void KundenFormular::abbrechen() {
    m_editing = false;
    // Dropping the record and reloading from the current row discards all input, including a new
    // customer that was never saved.
    m_record.reset();
    showRecord();
    applyMode();
}

void KundenFormular::loeschen() {
    if (m_readMode || m_editing || currentNumber().isEmpty())
        return;
    // GuiAsker lets remove ask the user for confirmation; every outcome except Deleted returns
    // below.
    GuiAsker asker(this);
    // The row is taken before the refresh so the view stays near the deleted customer.
    const int row = m_grid->currentIndex().row();
    const customers::DeleteResult r = m_store.remove(currentNumber(), asker);
    if (r.outcome == customers::DeleteResult::Failed)
        showError(this, r.message, r.detail);
    if (r.outcome != customers::DeleteResult::Deleted)
        return;
    try {
        m_list->refresh();
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    // Goes to the same index or the new last row: deleting row 9 of 10 goes to 8. With an empty
    // list gotoRow rejects -1, so showRecord is called to clear the fields.
    gotoRow(std::min(row, m_list->rowCount() - 1));
    if (m_list->rowCount() == 0)
        showRecord();
}

void KundenFormular::aktualisieren() {
    if (m_editing)
        return;
    // Reloads and stays on the current customer.
    reopenAt(currentNumber());
    reopenIssues();
}

void KundenFormular::reopenAt(const QString& number) {
    try {
        m_list->refresh();
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
    }
    const int row = number.isEmpty() ? -1 : m_list->rowOf(number);
    // A missing or empty number falls back to the first row.
    m_grid->selectRow(std::max(row, 0));
    showRecord();
    // Mode is applied again because the record may have changed from new to stored.
    applyMode();
}

void KundenFormular::sortieren(const QString& column) {
    // The number is taken before sorting so the same customer is reselected in the new order.
    const QString nr = currentNumber();
    try {
        m_list->sortBy(column);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    // The checked sort entry and the bold, underlined label both mark the sort column.
    for (QAction* a : m_sortActions)
        a->setChecked(a->data().toString() == m_list->sortColumn());
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        QFont f = it.value()->font();
        const bool sortField = it.key() == m_list->sortColumn();
        f.setBold(sortField);
        f.setUnderline(sortField);
        it.value()->setFont(f);
    }
    const int row = nr.isEmpty() ? 0 : m_list->rowOf(nr);
    m_grid->selectRow(std::max(row, 0));
    showRecord();
}

void KundenFormular::filterAus() {
    // Reuses sortieren with the current sort column, which also reselects the current customer.
    sortieren(m_list->sortColumn());
}

void KundenFormular::showFilterState(bool on) {
    // The red status text, the menu action and the red button all follow the filter state.
    m_statusFilter->setText(on ? settings::message(msgkey::ReportFilterAktiv) : QString());
    m_filterAusAction->setEnabled(on);
    m_filterAusPanel->setStyleSheet(on ? QStringLiteral("QPushButton { color: white; background: red; }")
                                       : QString());
}

void KundenFormular::resetSearch() {
    // The next Suchen click starts from the beginning.
    m_newSearch = true;
    m_suchen->setText(QStringLiteral("Suchen"));
    // The button is enabled only while a term is entered.
    m_suchen->setEnabled(!m_term->currentText().isEmpty());
}

void KundenFormular::suchen() {
    const QString term = m_term->currentText();
    if (term.isEmpty())
        return;
    // The term is added to the history, and the destructor saves it.
    takeSearchTerm(m_term, m_history);
    const int mode = m_mode->currentIndex();
    const QString field = m_field->currentText();
    // Mode 0 steps through grid cells. restart, currentRow and currentField let "Weiter" continue
    // after the last hit instead of starting over.
    if (mode == 0) {
        articles::GridSearch s;
        s.term = term;
        s.restart = m_newSearch;
        s.currentRow = m_grid->currentIndex().row();
        s.currentField = m_grid->currentIndex().column();
        s.fields = shownColumns(m_grid);
        s.field = field == kAlleFelder ? -1 : m_list->record().indexOf(field);
        const std::optional<articles::GridHit> hit = articles::searchGrid(*m_list, s);
        if (!hit) {
            inform(this, settings::message(msg::SuchbegriffNichtGefunden));
            resetSearch();
            return;
        }
        m_grid->setCurrentIndex(m_list->index(hit->row, hit->column));
        showRecord();
        m_newSearch = false;
        // Any edit to mode, field or term sets the label back to "Suchen" through resetSearch.
        m_suchen->setText(QStringLiteral("Weiter"));
        return;
    }
    CustomerListModel::FilterResult r;
    try {
        // Mode 1 filters exactly with the chosen operator; mode 2 filters by substring.
        r = mode == 1 ? m_list->filterExact(field, m_operator->currentText(), term)
                      : m_list->filterPartial(field, term);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    // The term does not fit the field. The selection stays, and focus returns to the term.
    if (r.outcome == CustomerListModel::FilterResult::Unconvertible) {
        showError(this, r.message);
        m_term->setFocus();
        return;
    }
    // An empty result is reported, and row 0 is still selected and shown.
    if (r.outcome == CustomerListModel::FilterResult::Nothing)
        inform(this, r.message);
    m_grid->selectRow(0);
    showRecord();
}

void KundenFormular::wiedervorlage() {
    CustomerListModel::FilterResult r;
    try {
        r = m_list->resubmission(m_vorlageDatum->date());
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler), e);
        return;
    }
    if (r.outcome == CustomerListModel::FilterResult::Nothing)
        inform(this, r.message);
    // Like a search filter, the resubmission result starts at row 0.
    m_grid->selectRow(0);
    showRecord();
}

void KundenFormular::zeitFilterGewaehlt() {
    using Time = customers::IssueFilter::Time;
    // The combo index is cast to Time, so the item order Aus, Zeitraum, Jahr, Monat, Tag must
    // match the enum's values.
    const Time time = Time(m_zeitFilter->currentIndex());
    // Year shows for Jahr and Monat, month for Monat, "von" for Zeitraum and Tag, and "bis" for
    // Zeitraum only.
    m_jahr->setVisible(time == Time::Year || time == Time::Month);
    m_monat->setVisible(time == Time::Month);
    m_tagVon->setVisible(time == Time::Period || time == Time::Day);
    m_tagBis->setVisible(time == Time::Period);
    // The data-field filter can be switched on only with the time filter off, and datenfeldFilter
    // disables the time filter while it is on.
    m_datenfeldButton->setEnabled(time == Time::Off);
    m_issueFilter.time = time;
    m_issueFilter.year = m_jahr->currentText().toInt();
    m_issueFilter.month = m_monat->currentIndex() + 1;
    m_issueFilter.from = m_tagVon->date();
    m_issueFilter.to = m_tagBis->date();
    reopenIssues();
}

void KundenFormular::datenfeldFilter() {
    // Toggles: a second click clears the data-field filter and enables the time filter again.
    if (!m_issueFilter.fieldColumn.isEmpty()) {
        m_issueFilter.fieldColumn.clear();
        m_issueFilter.fieldValue.clear();
        m_datenfeldLabel->setText(QStringLiteral("Datenfeld-Filter"));
        m_datenfeldButton->setText(QStringLiteral("Datenfeld-Filter einschalten"));
        m_zeitFilter->setEnabled(true);
        reopenIssues();
        return;
    }
    const QModelIndex cell = m_issueGrid->currentIndex();
    const QVariant value = cell.isValid() ? m_issues->record(cell.row()).value(cell.column()) : QVariant();
    // Empty or null cells can't be filtered on.
    if (value.isNull() || value.toString().isEmpty()) {
        inform(this, settings::message(msg::FilterungNichtMoeglich));
        return;
    }
    // The upper-cased column name and the raw value drive the filter, while the label shows the
    // displayed text.
    m_issueFilter.fieldColumn = m_issues->record().fieldName(cell.column()).toUpper();
    m_issueFilter.fieldValue = value;
    m_datenfeldLabel->setText(QStringLiteral("Datenfeld-Filter (") + m_issues->data(cell).toString() +
                              QLatin1Char(')'));
    m_datenfeldButton->setText(QStringLiteral("Datenfeld-Filter ausschalten"));
    m_zeitFilter->setEnabled(false);
    reopenIssues();
}

void KundenFormular::reopenIssues() {
    // Guards calls made before buildWarenausgaenge has created the grid.
    if (!m_issueGrid)
        return;
    // The goods issues are read when their page is shown: with millions of journal rows they
    // would be the costly part of opening the window and of moving through the customers.
    if (!m_issueGrid->isVisible()) {
        // Hidden: only mark stale, and the grid's Show event reloads later.
        m_issuesStale = true;
        return;
    }
    m_issuesStale = false;
    // Opens for the current customer number with the current filter.
    m_issues->open(currentNumber(), m_issueFilter);
}

void KundenFormular::drucken(int choice) {
    const CustomerPrint& p = kPrints[choice];
    const QString nr = currentNumber();
    // Nothing is printed when the list is empty, or when a current-customer print has no customer.
    if (m_list->rowCount() == 0 || (p.currentOnly && nr.isEmpty())) {
        inform(this, settings::message(msg::KeineWarenausgaengeZuDrucken));
        return;
    }
    ReportUi frontend(this);
    const std::unique_ptr<reports::ReportControl> control =
        reports::customerReportControl(m_session, frontend);
    reports::PrintJobSpec job;
    job.title = QString::fromUtf8(p.title);
    job.project = QLatin1String(p.project);
    job.type = p.type;
    job.data.connection = 0;
    if (p.currentOnly) {
        // The current customer's row, its number bound.
        job.data.statement = QStringLiteral("SELECT * FROM Kunden WHERE KDNR = :P1");
        job.data.params = {qMakePair(QStringLiteral("P1"), QVariant(nr))};
    } else {
        // List prints reuse the model's own statement and bound values, so the current filter and
        // order apply.
        job.data.statement = m_list->statement();
        job.data.params = reports::namedParams(m_list->statement(), m_list->boundValues());
    }
    job.target = reports::Target::Preview;
    control->run(job);
}

void KundenFormular::warenausgaengeDrucken(int choice) {
    if (m_issues->rowCount() == 0) {
        inform(this, settings::message(msg::KeineWarenausgaengeZuDrucken));
        return;
    }
    // The article print needs sort index 1. Changing it runs reopenIssues first, so the query read
    // below already carries the new order.
    if (choice == 1 && m_issueSort->currentIndex() != 1) {
        m_issueSort->setCurrentIndex(1);
        inform(this, customerText(msg::kunde::SortierungWarenausgaengeArtikelnummer));
    }
    const customers::IssueQuery& q = m_issues->current();
    ReportUi frontend(this);
    const std::unique_ptr<reports::ReportControl> control =
        reports::customerReportControl(m_session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Warenausgaenge");
    job.project = QLatin1String(kIssuePrints[choice][1]);
    job.data.connection = 2;
    job.data.statement = q.baseWithFilter;
    job.data.params = q.params;
    job.data.sort = q.orderBy;
    job.target = reports::Target::Preview;
    control->run(job);
}

void KundenFormular::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The saved layouts and the first selection are applied only on the first show.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The saved column layouts, the first time the window is shown.
    m_gridLayout->apply();
    m_issueLayout->apply();
    // Selects the first customer when rows exist and none is current.
    if (m_list->rowCount() > 0 && !m_grid->currentIndex().isValid())
        gotoRow(0);
}

bool KundenFormular::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_issueGrid && event->type() == QEvent::Show && m_issuesStale) {
        // Shown after the customer or the filter changed while it was hidden.
        QTimer::singleShot(0, this, [this] {
            if (m_issuesStale)
                reopenIssues();
        });
        // Returns false so the grid still handles its own Show event.
        return false;
    }
    if (watched == m_statusFilter && event->type() == QEvent::MouseButtonRelease) {
        if (m_list->isFiltered())
            filterAus();
        // A click on the filter label is consumed; it turns the filter off only when one is
        // active.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // The group box offers the groups, read when it is used.
        if (auto* box = qobject_cast<QComboBox*>(watched);
            box && box == m_fields.value(QStringLiteral("GRUPPE"))) {
            // The group list is refilled from m_store on press or focus. Signals are blocked so
            // the refill does not mark the record edited, and the typed text is restored.
            const QString text = box->currentText();
            const QSignalBlocker block(box);
            box->clear();
            box->addItems(m_store.groups());
            box->setCurrentText(text);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// "&Datei" -> "Stammdaten": found among the menu's entries by its title, made when missing.
QMenu* stammdatenMenu(QMainWindow& main) {
    // Looks the submenu up by its exact title, so repeated calls reuse it instead of adding a
    // second one.
    QMenu* datei = menuOf(main, QStringLiteral("&Datei"));
    for (QAction* a : datei->actions())
        if (a->menu() && a->menu()->title() == QLatin1String("Stammdaten"))
            return a->menu();
    return datei->addMenu(QStringLiteral("Stammdaten"));
}

} // namespace

KundenFormular* showCustomerWindow(QWidget& main, app::Session& session) {
    // The customer window is made once and shown modally: the call returns when it is closed.
    auto* w = main.window()->findChild<KundenFormular*>();
    if (!w)
        w = new KundenFormular(session, main.window());
    w->setWindowModality(Qt::ApplicationModal);
    // A nested loop blocks the caller until the window hides. Closed quits the loop on Hide and
    // returns false so the hide proceeds.
    QEventLoop loop;
    struct Closed : QObject {
        QEventLoop& loop;
        explicit Closed(QEventLoop& l) : loop(l) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide)
                loop.quit();
            return false;
        }
    } closed(loop);
    w->installEventFilter(&closed);
    w->show();
    w->raise();
    w->activateWindow();
    loop.exec();
    // The stack-allocated filter is removed before it goes out of scope.
    w->removeEventFilter(&closed);
    return w;
}

QPushButton* customerChoiceButton(QLineEdit* field, app::Session& session, QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("A.K."), parent);
    button->setObjectName(field->objectName() + QStringLiteral("AK"));
    button->setToolTip(QStringLiteral("Aktueller Kunde"));
    // parent is the context; session is captured by reference and must outlive the button.
    QObject::connect(button, &QPushButton::clicked, parent, [field, &session, parent] {
        const auto refuse = [parent] {
            warn(parent, settings::MessageCatalogue::builtIn().text(msg::KeinZugriffKundennummer));
        };
        if (!session.hasCustomerModule())
            return refuse();
        // After the customer window closes, its current customer is taken.
        const QString number = showCustomerWindow(*parent, session)->currentNumber();
        std::optional<customers::CustomerRecord> customer;
        try {
            // An empty number loads nothing and ends in the refusal.
            if (!number.isEmpty())
                customer = customers::CustomerStore(session.kundeMain()).load(number);
        } catch (const db::DbError& e) {
            // A read failure is logged and treated as no customer.
            db::logHandled(e, "the current customer could not be read for \"A.K.\"");
        }
        if (!customer)
            return refuse();
        field->setText(customer->number());
        QStringList hint;
        for (const char* c : {"KDNR", "NAME", "NAME2", "ORT"})
            hint << customer->text(QLatin1String(c));
        // The tooltip joins number, name, second name and town with '/'.
        field->setToolTip(hint.join(QLatin1Char('/')));
    });
    return button;
}

void addCustomerEntries(QMainWindow& main, app::Session& session) {
    if (!session.hasCustomerModule())
        return;
    // One lambda serves both toolbar and menu. It captures main and session by reference, so both
    // must outlive the actions.
    auto open = [&main, &session] { showCustomerWindow(main, session); };
    auto* button = new QAction(QStringLiteral("Kunden"), &main);
    button->setObjectName(QStringLiteral("SpeedBtnKunden"));
    button->setToolTip(QStringLiteral("Formular zur Verwaltung aller Kunden/Aufträge öffnen"));
    QObject::connect(button, &QAction::triggered, &main, open);
    // The toolbar button is added only if ToolBarMain exists; the menu entry is always added.
    if (auto* tools = main.findChild<QToolBar*>(QStringLiteral("ToolBarMain")))
        tools->addAction(button);
    QAction* entry = stammdatenMenu(main)->addAction(QStringLiteral("Kunden"));
    entry->setObjectName(QStringLiteral("ActionStammdatenKunden"));
    QObject::connect(entry, &QAction::triggered, &main, open);
}

} // namespace tolvex::ui
