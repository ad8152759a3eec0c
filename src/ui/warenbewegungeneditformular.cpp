/*
 * A modal dialog that edits one article entry in five modes: an issue or receipt list line, an
 * order position, a bill-of-materials component, or the choice of a finished part. The entry page
 * holds the fields, shown or hidden by mode. The search page opens a copy of the main article list
 * on first use and hands the marked article to the entry page. The constructor builds both pages,
 * applies the preset and fills the article box, and accept() checks the input before closing.
 * Loaders such as loadComponent fill the fields before exec() and readers such as component() read
 * them afterwards, as editComponent shows.
 */
#include "warenbewegungeneditformular.h"

#include "app/numbers.h"
#include "articles/articlelist.h"
#include "articles/articlerecord.h"
#include "articles/gridsearch.h"
#include "buchungsseite.h"
#include "currentarticle.h"
#include "db/log.h"
#include "dialogs.h"
#include "settings/messages.h"
#include "spaltenbreiten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tolvex::ui {

using movements::EntryField;

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

QString titleOf(WarenbewegungenEditFormular::Mode mode) {
    using Mode = WarenbewegungenEditFormular::Mode;
    // Each mode has its own window title. The empty return covers only values outside the enum.
    switch (mode) {
    case Mode::IssueLine:
        return QStringLiteral("TOLVEX Lager 2 - Warenausgang/Artikel wählen");
    case Mode::ReceiptLine:
        return QStringLiteral("TOLVEX Lager 2 - Wareneingang/Artikel wählen");
    case Mode::OrderPosition:
        return QStringLiteral("TOLVEX Lager 2 - Auftragsposition/Eingabe");
    case Mode::Component:
        return QStringLiteral("TOLVEX Lager 2 - Stücklistenkomponente/Artikel wählen");
    case Mode::FinishedPart:
        return QStringLiteral("TOLVEX Lager 2 - Stückliste/Fertigteil wählen");
    }
    return {};
}

// The search fields of "Tabelle/Suchen" and their columns.
const QList<QPair<QString, QString>>& searchFields() {
    // The first of each pair is shown in the field box; the second is the column name looked up in
    // the search model's record. The box's index equals the list index.
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("Artikelbezeichnung1"), QStringLiteral("ARTIKELBEZEICHNUNG1")},
        {QStringLiteral("Artikelbezeichnung2"), QStringLiteral("ARTIKELBEZEICHNUNG2")},
        {QStringLiteral("Artikelbezeichnung3"), QStringLiteral("ARTIKELBEZEICHNUNG3")},
        {QStringLiteral("Artikelnummer"), QStringLiteral("ARTIKELNUMMER")}};
    return fields;
}

// Shown as the location box's placeholder while no entry is current.
const QString kLocationHint = QStringLiteral("Bitte wählen Sie zunächst den Artikel");

} // namespace

WarenbewegungenEditFormular::WarenbewegungenEditFormular(app::Session& session, CurrentArticle& current,
                                                         Mode mode, QWidget* parent,
                                                         const QString& fertigteil)
    : QDialog(parent), m_session(session), m_current(current), m_mode(mode), m_fertigteil(fertigteil) {
    setObjectName(QStringLiteral("WarenbewegungenEditFormular"));
    setWindowTitle(titleOf(mode));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlWarenbewegungenEdit"));
    layout->addWidget(m_pages);
    m_entryPage = buildEntryPage();
    // In FinishedPart mode the entry page is still built but kept off the tabs and hidden, because
    // applyPreset() and articleChosen() go on using its widgets.
    if (mode != Mode::FinishedPart) {
        m_pages->addTab(m_entryPage, QStringLiteral("Artikel/Eingabe"));
    } else {
        m_entryPage->setParent(this);
        m_entryPage->hide();
    }
    m_pages->addTab(buildSearchPage(), QStringLiteral("Tabelle/Suchen"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Return is "OK" on the entry page and "Suchen" in the search term.
    connect(m_pages, &QTabWidget::currentChanged, this, [this, buttons] {
        const bool entry = m_pages->currentWidget() == m_entryPage;
        buttons->button(QDialogButtonBox::Ok)->setDefault(entry);
        // Leaving the entry page opens the search list on the first visit; later calls of
        // openSearchList() return at once.
        if (!entry)
            openSearchList();
    });
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnWarenbewegungenEditOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // FinishedPart shows no OK or Cancel. The choice is made in takeMarked(), which accepts the
    // dialog itself.
    buttons->setVisible(mode != Mode::FinishedPart);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &WarenbewegungenEditFormular::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    applyPreset();
    // FinishedPart starts on the search list, its only tab. The other modes fill the article box.
    if (mode == Mode::FinishedPart)
        openSearchList();
    else
        fillArticles();
}

WarenbewegungenEditFormular::~WarenbewegungenEditFormular() = default;

movements::ListMode WarenbewegungenEditFormular::listKind() const {
    // Only ReceiptLine reads and checks as a receipt. Every other mode, order positions and
    // components included, uses the issue kind.
    return m_mode == Mode::ReceiptLine ? movements::ListMode::Receipt : movements::ListMode::Issue;
}

app::Asker& WarenbewegungenEditFormular::asker() {
    // A test asker, when set, takes the place of the dialog boxes. The GUI asker is created on
    // first use and owned here.
    if (m_testAsker)
        return *m_testAsker;
    if (!m_guiAsker)
        m_guiAsker = std::make_unique<GuiAsker>(this);
    return *m_guiAsker;
}

QWidget* WarenbewegungenEditFormular::buildEntryPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int row = 0;
    // Puts a caption and its field on the current row. Column 0 or 2 places the pair in the left
    // or right half. The caption becomes the field's buddy, which applyPreset() later uses to hide
    // the captions of hidden fields.
    const auto add = [&](const QString& caption, QWidget* field, int column = 0, int span = 1) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(field);
        g->addWidget(label, row, column);
        g->addWidget(field, row, column + 1, 1, span);
        return label;
    };

    m_vorgang = new QComboBox(page);
    m_vorgang->setObjectName(QStringLiteral("CmbBoxWarenbewegungVorgang"));
    m_vorgang->setEditable(true);
    m_vorgang->addItems({QStringLiteral("A"), QStringLiteral("E")});
    add(QStringLiteral("Vorgang:"), m_vorgang);
    m_datum = new QDateEdit(page);
    m_datum->setObjectName(QStringLiteral("DateWarenbewegungDatum"));
    m_datum->setCalendarPopup(true);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    add(QStringLiteral("Datum:"), m_datum, 2);
    ++row;

    m_sort = new QComboBox(page);
    m_sort->setObjectName(QStringLiteral("CmbBoxWarenbewegungSortierung"));
    m_sort->addItems(movements::articleSortCaptions());
    add(QStringLiteral("Artikel sortieren nach:"), m_sort);
    ++row;
    m_artikel = new QComboBox(page);
    m_artikel->setObjectName(QStringLiteral("CmbBoxWarenbewegungArtikel"));
    m_artikel->setEditable(true);
    m_artikel->setInsertPolicy(QComboBox::NoInsert);
    m_articles = new movements::ArticleChoiceModel(this);
    setChoiceModel(m_artikel, m_articles);
    m_artikel->setMinimumContentsLength(50);
    // Typing finds an article by any part of its entry.
    auto* completer = new QCompleter(m_articles, this);
    // For example, typing "schraub" offers every entry that contains it, in any letter case.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(15);
    m_artikel->setCompleter(completer);
    add(QStringLiteral("Artikel:"), m_artikel, 0, 3);
    ++row;
    for (int i = 0; i < 3; ++i) {
        // The descriptions are read-only and take no focus, so Tab passes over them.
        m_bezeichnungen[i] = new QLineEdit(page);
        m_bezeichnungen[i]->setReadOnly(true);
        m_bezeichnungen[i]->setFocusPolicy(Qt::NoFocus);
        add(QStringLiteral("Artikelbezeichnung%1:").arg(i + 1), m_bezeichnungen[i], 0, 3);
        ++row;
    }
    m_lagerort = new QComboBox(page);
    m_lagerort->setObjectName(QStringLiteral("CmbBoxWarenbewegungLagerort"));
    m_lagerort->setPlaceholderText(kLocationHint);
    add(QStringLiteral("Lager/Lagerort:"), m_lagerort, 0, 3);
    ++row;
    m_menge = new QLineEdit(page);
    m_menge->setObjectName(QStringLiteral("EditWarenbewegungMenge"));
    add(QStringLiteral("Menge:"), m_menge);
    m_preis = new QLineEdit(page);
    m_preis->setObjectName(QStringLiteral("EditWarenbewegungPreis"));
    m_preis->setToolTip(QStringLiteral("Warenausgang/Preis"));
    add(QStringLiteral("Preis:"), m_preis, 2);
    ++row;
    m_rabatt = new QLineEdit(page);
    m_rabatt->setObjectName(QStringLiteral("EditWarenbewegungRabatt"));
    m_rabatt->setMaxLength(20);
    add(QStringLiteral("Rabatt %:"), m_rabatt);
    m_mwst = new QComboBox(page);
    m_mwst->setObjectName(QStringLiteral("CmbBoxWarenbewegungMwst"));
    m_mwst->addItems({QStringLiteral("Normal"), QStringLiteral("Ermäßigt")});
    add(QStringLiteral("Mwst.:"), m_mwst, 2);
    ++row;
    m_sachbearbeiter = new QComboBox(page);
    m_sachbearbeiter->setObjectName(QStringLiteral("CmbBoxWarenbewegungSachbearbeiter"));
    m_sachbearbeiter->setEditable(true);
    m_sachbearbeiter->lineEdit()->setMaxLength(30);
    add(QStringLiteral("Sachbearbearbeiter:"), m_sachbearbeiter);
    m_nummer = new QLineEdit(page);
    m_nummer->setObjectName(QStringLiteral("EditWarenbewegungNummer"));
    m_nummer->setMaxLength(30);
    m_nummerCaption = add(QStringLiteral("Vorgangsnummer:"), m_nummer, 2);
    ++row;
    // The remark boxes read their suggestions from the remark table of the list kind.
    const QString remarkTable = listKind() == movements::ListMode::Receipt ? QStringLiteral("WE_BEMERKUNGEN")
                                                                           : QStringLiteral("WA_BEMERKUNGEN");
    for (int i = 0; i < 4; ++i) {
        m_bemerkungen[i] = new RemarkBox(m_session.lager(), remarkTable, i + 1, page);
        m_bemerkungen[i]->setObjectName(QStringLiteral("CmbBoxWarenbewegungBemerkung%1").arg(i + 1));
        // (i % 2) * 2 puts remarks 1 and 3 in the left half and 2 and 4 in the right half. The row
        // advances after each right-hand remark.
        add(QStringLiteral("Bemerkung%1:").arg(i + 1), m_bemerkungen[i], (i % 2) * 2);
        if (i % 2 == 1)
            ++row;
    }
    m_serieWahl = new QComboBox(page);
    m_serieWahl->setObjectName(QStringLiteral("CmbBoxWarenbewegungSerie"));
    m_serieText = new QLineEdit(page);
    m_serieText->setObjectName(QStringLiteral("EditWarenbewegungSerie"));
    m_serieText->setMaxLength(50);
    // The serial row holds both a choice box for issues and free text for receipts. applyPreset()
    // shows one of them or hides the whole row.
    auto* serie = new QWidget(page);
    auto* serieLayout = new QHBoxLayout(serie);
    serieLayout->setContentsMargins(0, 0, 0, 0);
    serieLayout->addWidget(m_serieWahl);
    serieLayout->addWidget(m_serieText);
    add(QStringLiteral("Serien-/Chargennr:"), serie);
    m_haltbarAn = new QCheckBox(page);
    m_haltbarAn->setObjectName(QStringLiteral("CheckWarenbewegungHaltbar"));
    m_haltbar = new QDateEdit(page);
    m_haltbar->setCalendarPopup(true);
    m_haltbar->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_haltbar->setEnabled(false);
    auto* haltbar = new QWidget(page);
    auto* haltbarLayout = new QHBoxLayout(haltbar);
    haltbarLayout->setContentsMargins(0, 0, 0, 0);
    haltbarLayout->addWidget(m_haltbarAn);
    haltbarLayout->addWidget(m_haltbar, 1);
    add(QStringLiteral("Haltbarkeitsdatum:"), haltbar, 2);
    ++row;
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // The shelf-life date is enabled only while its box is checked. entryInput() also reads it
    // only then.
    connect(m_haltbarAn, &QCheckBox::toggled, m_haltbar, &QWidget::setEnabled);
    // Changing the sort refills the articles and keeps the current article if the new list has it.
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this] { fillArticles(); });
    connect(m_artikel, &QComboBox::currentIndexChanged, this, [this] { articleChosen(); });
    // activated fires only on a user's choice. Programmatic selections, such as those in
    // loadLine(), leave the quantity untouched.
    connect(m_serieWahl, &QComboBox::activated, this, &WarenbewegungenEditFormular::serialChosen);
    connect(m_preis, &QLineEdit::editingFinished, this,
            [this] { m_preis->setText(movements::rewritePrice(m_preis->text())); });

    // The fields of the other modes. An order position has no kind, date, clerk or number of
    // its own, but a discount and a VAT choice.
    const bool order = m_mode == Mode::OrderPosition;
    // These four fields show only when listMode() holds.
    for (QWidget* w : {static_cast<QWidget*>(m_vorgang), static_cast<QWidget*>(m_datum),
                       static_cast<QWidget*>(m_sachbearbeiter), static_cast<QWidget*>(m_nummer)})
        w->setVisible(listMode());
    // The price field shows in list mode and for order positions. Discount and VAT show only for
    // order positions.
    m_preis->setVisible(listMode() || order);
    m_rabatt->setVisible(order);
    m_mwst->setVisible(order);
    const QList<QWidget*> tabs{m_vorgang,        m_datum,          m_sort,           m_artikel,
                               m_lagerort,       m_menge,          m_preis,          m_rabatt,
                               m_mwst,           m_sachbearbeiter, m_nummer,         m_bemerkungen[0],
                               m_bemerkungen[1], m_bemerkungen[2], m_bemerkungen[3], m_serieWahl,
                               m_serieText,      m_haltbarAn,      m_haltbar};
    // The tab order follows the visual layout. Hidden widgets cannot take focus, so Tab passes
    // over them.
    for (int i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);
    return page;
}

QWidget* WarenbewegungenEditFormular::buildSearchPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    m_suchfeld = new QComboBox(page);
    m_suchfeld->setObjectName(QStringLiteral("CmbBoxWarenbewegungSuchfeld"));
    for (const auto& f : searchFields())
        m_suchfeld->addItem(f.first);
    m_suchbegriff = new QLineEdit(page);
    m_suchbegriff->setObjectName(QStringLiteral("EditWarenbewegungSuchbegriff"));
    m_suchen = new QPushButton(QStringLiteral("Suchen"), page);
    m_suchen->setObjectName(QStringLiteral("BtnWarenbewegungSuchen"));
    // Neither button is auto-default, so Return in the search term reaches returnPressed and
    // search() without pressing a button.
    m_suchen->setAutoDefault(false);
    m_waehlen = new QPushButton(QStringLiteral("Artikel wählen"), page);
    m_waehlen->setObjectName(QStringLiteral("BtnWarenbewegungArtikelWaehlen"));
    m_waehlen->setToolTip(QStringLiteral("Überträgt den markierten Artikel in die Artikelwahl"));
    m_waehlen->setAutoDefault(false);
    bar->addWidget(new QLabel(QStringLiteral("Suchfeld:"), page));
    bar->addWidget(m_suchfeld);
    bar->addWidget(new QLabel(QStringLiteral("Suchbegriff:"), page));
    bar->addWidget(m_suchbegriff, 1);
    bar->addWidget(m_suchen);
    bar->addWidget(m_waehlen);
    layout->addLayout(bar);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("DBGridWarenbewegungArtikel"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(m_grid, 1);
    // Any edit of the term, or any change of the field, makes the next search a fresh one and
    // relabels the button.
    const auto restart = [this] {
        m_restart = true;
        m_suchen->setText(QStringLiteral("Suchen"));
    };
    connect(m_suchbegriff, &QLineEdit::textEdited, this, restart);
    connect(m_suchfeld, &QComboBox::currentIndexChanged, this, restart);
    connect(m_suchbegriff, &QLineEdit::returnPressed, this, &WarenbewegungenEditFormular::search);
    connect(m_suchen, &QPushButton::clicked, this, &WarenbewegungenEditFormular::search);
    connect(m_waehlen, &QPushButton::clicked, this, &WarenbewegungenEditFormular::takeMarked);
    connect(m_grid, &QTableView::doubleClicked, this, &WarenbewegungenEditFormular::takeMarked);
    return page;
}

void WarenbewegungenEditFormular::applyPreset() {
    // List and order modes take their defaults from entryPreset. Components and finished parts
    // start with quantity 1, remark mode "N" and every location the master suggests.
    const bool list = listMode() || m_mode == Mode::OrderPosition;
    if (list) {
        m_preset = movements::entryPreset(m_session, listKind());
        m_vorgang->setCurrentText(m_preset.vorgang);
        m_datum->setDate(m_preset.datum);
        m_menge->setText(m_preset.menge);
        m_preis->setText(m_preset.preis);
        m_preis->setEnabled(m_preset.preisEnabled);
        m_sachbearbeiter->addItems(m_preset.sachbearbeiter);
        m_nummer->setText(m_preset.nummer);
        // An order position shows no number caption.
        m_nummerCaption->setText(m_mode == Mode::OrderPosition ? QString() : m_preset.nummerCaption);
        for (RemarkBox* b : m_bemerkungen)
            b->setMode(m_preset.remarkMode);
    } else {
        m_menge->setText(QStringLiteral("1"));
        for (RemarkBox* b : m_bemerkungen)
            b->setMode(QStringLiteral("N"));
        // A component is taken from any location of the master.
        m_receiptLocations = new locations::LocationChoiceModel(this);
        try {
            m_receiptLocations->setList(
                locations::suitableLocations(m_session.lager(), QString(), locations::ProposalMode::A));
        } catch (const db::DbError& e) {
            db::logHandled(e, "location choice of a component left empty");
        }
        setChoiceModel(m_lagerort, m_receiptLocations);
        m_lagerort->setCurrentIndex(-1);
    }
    // Serial widgets appear only in list and order modes whose preset has serials. Issues get a
    // choice box; receipts get free text and a shelf-life date.
    const bool serials = list && m_preset.serials;
    const bool issue = listKind() == movements::ListMode::Issue;
    m_serieWahl->setVisible(serials && issue);
    m_serieText->setVisible(serials && !issue);
    // The parent is the composite row widget, so hiding it hides both parts of the row.
    m_serieWahl->parentWidget()->setVisible(serials);
    m_haltbarAn->parentWidget()->setVisible(serials && !issue);
    m_haltbar->setDate(QDate::currentDate());
    m_haltbarAn->setChecked(false);
    // Captions of hidden fields go with them.
    for (QLabel* label : m_entryPage->findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy())
            label->setVisible(!buddy->isHidden());
}

void WarenbewegungenEditFormular::fillArticles() {
    // The chosen article is read before the refill and looked up afterwards. rowOf gives -1 when
    // the new list lacks it, which leaves none chosen. When the main window has a current article
    // list, its statement restricts the entries. Components also pass the finished part.
    const QString keep = currentArticle();
    movements::ArticleStatement list;
    if (articles::ArticleListModel* main = m_current.list())
        list = movements::articleStatementOf(m_session, *main);
    QList<movements::ArticleEntry> entries;
    try {
        entries =
            movements::readArticleEntries(m_session.lager(), movements::ArticleSort(m_sort->currentIndex()),
                                          list, m_mode == Mode::Component ? m_fertigteil : QString());
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    // Signals are blocked so the refill does not run articleChosen(), which would wipe the
    // location, price and serial choices.
    const QSignalBlocker block(m_artikel);
    m_articles->setEntries(std::move(entries));
    m_artikel->setCurrentIndex(m_articles->rowOf(keep));
}

QString WarenbewegungenEditFormular::currentArticle() const {
    const int i = m_artikel->currentIndex();
    // An entry counts only while the edit text still equals the item text. For example, if item
    // "A100 Schraube" is current but the text was edited to "A100", the result is empty.
    if (i < 0 || m_artikel->currentText() != m_artikel->itemText(i))
        return {};
    return m_artikel->itemData(i, movements::ArticleChoiceModel::NumberRole).toString();
}

void WarenbewegungenEditFormular::setArticle(const QString& nummer) {
    const int row = m_articles->rowOf(nummer);
    // When the row is already current, setCurrentIndex would emit nothing. articleChosen() is
    // called directly so the dependent fields are still refilled.
    if (row == m_artikel->currentIndex() && row >= 0)
        articleChosen();
    else
        m_artikel->setCurrentIndex(row);
}

void WarenbewegungenEditFormular::articleChosen() {
    const QString nummer = currentArticle();
    m_artikel->lineEdit()->setCursorPosition(0); // the entry is read from its start
    // Issue lines and order positions clear the location strings. Receipt lines swap the model
    // below. Components and finished parts keep the list from applyPreset().
    if (m_mode == Mode::IssueLine || m_mode == Mode::OrderPosition)
        m_lagerort->clear();
    m_serials.clear();
    m_serieWahl->clear();
    // Components and finished parts only show the descriptions; the rest of the fill is skipped.
    if (m_mode == Mode::Component || m_mode == Mode::FinishedPart) {
        for (QLineEdit* e : m_bezeichnungen)
            e->clear();
        try {
            // No article number, or no record found, leaves the descriptions empty.
            if (const auto a =
                    nummer.isEmpty() ? std::nullopt : articles::readArticle(m_session.lager(), nummer)) {
                m_bezeichnungen[0]->setText(a->bezeichnung1);
                m_bezeichnungen[1]->setText(a->bezeichnung2);
                m_bezeichnungen[2]->setText(a->bezeichnung3);
            }
        } catch (const db::DbError& e) {
            db::logHandled(e, "component descriptions left empty");
        }
        return;
    }
    const movements::ArticleFill fill = movements::chooseArticle(m_session, listKind(), nummer);
    for (int i = 0; i < 3; ++i)
        m_bezeichnungen[i]->setText(fill.bezeichnungen[i]);
    // An unknown article clears the price. A found article sets the price only for issues, and
    // sets the quantity only when the fill gives one.
    if (!fill.found) {
        m_preis->clear();
    } else {
        if (listKind() == movements::ListMode::Issue)
            m_preis->setText(fill.preis);
        if (!fill.menge.isEmpty())
            m_menge->setText(fill.menge);
    }
    if (listKind() == movements::ListMode::Issue) {
        m_lagerort->addItems(fill.issueLocations.texts());
        m_lagerort->setCurrentIndex(fill.issueLocations.selected);
    } else {
        // The receipt location model is created on first use. It is also created in applyPreset()
        // for components.
        if (!m_receiptLocations)
            m_receiptLocations = new locations::LocationChoiceModel(this);
        m_receiptLocations->setList(fill.receiptLocations);
        setChoiceModel(m_lagerort, m_receiptLocations);
        m_lagerort->setCurrentIndex(fill.receiptLocations.selected);
    }
    m_serials = fill.serials;
    // The serial number travels as item data; entryInput(), loadLine() and loadPosition() use the
    // data, not the text.
    for (const movements::SerialChoice& s : m_serials)
        m_serieWahl->addItem(s.text, s.nummer);
}

void WarenbewegungenEditFormular::serialChosen(int index) {
    // An index outside m_serials, such as -1, is ignored. Otherwise the quantity is recomputed
    // from its current text and the chosen serial.
    if (index < 0 || index >= m_serials.size())
        return;
    m_menge->setText(movements::quantityAfterSerialChoice(m_menge->text(), m_serials.at(index)));
}

void WarenbewegungenEditFormular::loadLine(const movements::ListLine& line) {
    m_vorgang->setCurrentText(line.vorgang);
    // An invalid date keeps the preset date.
    if (line.datum.isValid())
        m_datum->setDate(line.datum);
    // The article goes first, because setArticle() rebuilds the location and serial lists that
    // selectLocation() and the serial lookup below search.
    setArticle(line.artikelnummer);
    if (line.lager.isValid())
        selectLocation(line.lager.toInt(), line.lagerort);
    m_menge->setText(line.menge.isNull() ? QString() : app::formatGermanNumber(line.menge.toDouble()));
    // A disabled price field keeps the preset price. A loaded price is shown with two decimals.
    if (m_preis->isEnabled())
        m_preis->setText(line.preis.isNull() ? QString() : app::formatGermanNumber(line.preis.toDouble(), 2));
    m_sachbearbeiter->setCurrentText(line.sachbearbeiter);
    for (int i = 0; i < 4; ++i)
        m_bemerkungen[i]->setValue(line.bemerkungen[i]);
    m_nummer->setText(line.eauNummer);
    if (listKind() == movements::ListMode::Issue)
        m_serieWahl->setCurrentIndex(std::max(0, m_serieWahl->findData(line.serienchargennummer)));
    else
        m_serieText->setText(line.serienchargennummer);
    // The shelf life counts only when it parses as dd.MM.yyyy. Anything else unchecks the box.
    const std::optional<QString> haltbar =
        QDate::fromString(line.haltbarkeitsdatum, QStringLiteral("dd.MM.yyyy")).isValid()
            ? std::optional<QString>(line.haltbarkeitsdatum)
            : std::nullopt;
    m_haltbarAn->setChecked(haltbar.has_value());
    if (haltbar)
        m_haltbar->setDate(app::parseGermanDate(*haltbar));
}

void WarenbewegungenEditFormular::selectLocation(int lager, const QString& lagerort) {
    const QString entry = locations::formatEntry(lager, lagerort);
    // Matches an entry equal to the formatted location, or one starting with it plus " [". The
    // last match wins, and no match leaves the current entry.
    for (int i = 0; i < m_lagerort->count(); ++i)
        if (m_lagerort->itemText(i) == entry ||
            m_lagerort->itemText(i).startsWith(entry + QStringLiteral(" [")))
            m_lagerort->setCurrentIndex(i);
}

void WarenbewegungenEditFormular::presetPosition(const QString& discount) {
    // The VAT choice returns to "Normal" for each new position.
    m_rabatt->setText(discount);
    m_mwst->setCurrentIndex(0);
}

void WarenbewegungenEditFormular::loadPosition(const sales::OrderPosition& p, bool reduced) {
    // The article is set first, so the location and serial lists exist for the lookups that
    // follow.
    setArticle(p.article);
    selectLocation(p.warehouse, p.location);
    m_menge->setText(app::formatGermanNumber(p.quantity));
    m_preis->setText(p.price.toText(2));
    // A zero discount shows as an empty field. `reduced` picks the second VAT entry.
    m_rabatt->setText(p.discount.isZero() ? QString() : p.discount.toText());
    m_mwst->setCurrentIndex(reduced ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        m_bemerkungen[i]->setValue(p.remarks.value(i));
    m_serieWahl->setCurrentIndex(std::max(0, m_serieWahl->findData(p.serial)));
    // The position keeps the descriptions it was saved with.
    for (int i = 0; i < 3; ++i)
        m_bezeichnungen[i]->setText(p.descriptions.value(i));
}

sales::PositionInput WarenbewegungenEditFormular::positionInput() const {
    // Built on entryInput(). A location that parseEntryRef cannot read leaves the warehouse and
    // location unset.
    const movements::EntryInput in = entryInput();
    sales::PositionInput p;
    p.article = in.artikelnummer;
    if (const auto ref = locations::parseEntryRef(in.lagerort)) {
        p.warehouse = QString::number(ref->lager);
        p.location = ref->ort;
    }
    p.quantity = in.menge;
    p.price = in.preis;
    // The discount is passed on as trimmed text; accept() has checked only that it is not above
    // 100.
    p.discount = m_rabatt->text().trimmed();
    p.reducedRate = m_mwst->currentIndex() == 1;
    p.serial = in.serie;
    for (int i = 0; i < 3; ++i)
        p.descriptions[i] = m_bezeichnungen[i]->text();
    for (int i = 0; i < 4; ++i)
        p.remarks[i] = in.bemerkungen[i];
    return p;
}

movements::EntryInput WarenbewegungenEditFormular::entryInput() const {
    movements::EntryInput in;
    in.mode = listKind();
    in.vorgang = m_vorgang->currentText();
    in.datum = m_datum->date();
    in.artikelnummer = currentArticle();
    // Location text is used only when an entry is current, so the placeholder counts as no
    // location.
    in.lagerort = m_lagerort->currentIndex() >= 0 ? m_lagerort->currentText() : QString();
    in.menge = m_menge->text();
    in.preis = m_preis->text();
    in.preisEnabled = m_preis->isEnabled();
    in.nummer = m_nummer->text();
    in.sachbearbeiter = m_sachbearbeiter->currentText();
    for (int i = 0; i < 4; ++i)
        in.bemerkungen[i] = m_bemerkungen[i]->value();
    if (m_preset.serials) {
        if (in.mode == movements::ListMode::Issue)
            in.serie = m_serieWahl->currentData().toString();
        else
            in.serie = m_serieText->text();
    }
    // The shelf-life date is sent only for receipts with serials whose box is checked.
    if (in.mode == movements::ListMode::Receipt && m_preset.serials && m_haltbarAn->isChecked())
        in.haltbar = m_haltbar->date();
    return in;
}

void WarenbewegungenEditFormular::loadComponent(const ComponentEntry& c) {
    setArticle(c.artikelnummer);
    // An exact text match, unlike selectLocation(). A missing location gives -1, which leaves none
    // chosen.
    const int at = m_lagerort->findText(locations::formatEntry(c.lager, c.lagerort));
    m_lagerort->setCurrentIndex(at);
    m_menge->setText(app::formatGermanNumber(c.menge));
    for (int i = 0; i < 4; ++i)
        m_bemerkungen[i]->setValue(c.bemerkungen[i]);
}

ComponentEntry WarenbewegungenEditFormular::component() const {
    ComponentEntry c;
    c.artikelnummer = currentArticle();
    if (const auto ref = locations::parseEntryRef(m_lagerort->currentIndex() >= 0 ? m_lagerort->currentText()
                                                                                  : QString())) {
        c.lager = ref->lager;
        c.lagerort = ref->ort;
    }
    // An unreadable quantity becomes 0.
    c.menge = app::parseGermanNumber(m_menge->text()).value_or(0);
    for (int i = 0; i < 4; ++i)
        c.bemerkungen[i] = m_bemerkungen[i]->value();
    return c;
}

QString WarenbewegungenEditFormular::chosenArticle() const {
    return m_chosen;
}

void WarenbewegungenEditFormular::focusField(EntryField field, int index) {
    QWidget* w = nullptr;
    switch (field) {
    case EntryField::Vorgang:
        w = m_vorgang;
        break;
    case EntryField::Artikel:
        w = m_artikel;
        break;
    case EntryField::Lagerort:
        w = m_lagerort;
        break;
    case EntryField::Menge:
        w = m_menge;
        break;
    case EntryField::Preis:
        w = m_preis;
        break;
    case EntryField::Nummer:
        w = m_nummer;
        break;
    case EntryField::Sachbearbeiter:
        w = m_sachbearbeiter;
        break;
    case EntryField::Bemerkung:
        // The remark index is clamped to 0..3; for example, 7 focuses remark 4.
        w = m_bemerkungen.at(std::clamp(index, 0, 3));
        break;
    case EntryField::Serie:
        w = listKind() == movements::ListMode::Issue ? static_cast<QWidget*>(m_serieWahl) : m_serieText;
        break;
    case EntryField::None:
        break;
    }
    if (w) {
        // The entry page is made current first, since the field may sit on a tab that is not
        // shown. EntryField::None changes nothing.
        m_pages->setCurrentWidget(m_entryPage);
        w->setFocus();
    }
}

void WarenbewegungenEditFormular::accept() {
    // FinishedPart accepts only after takeMarked() has stored a choice.
    if (m_mode == Mode::FinishedPart) {
        if (!m_chosen.isEmpty())
            QDialog::accept();
        return;
    }
    std::optional<movements::EntryRefusal> refusal;
    try {
        if (m_mode == Mode::Component) {
            // Components are checked without the session or asker, using only the article, the
            // location text and the quantity.
            refusal = movements::checkComponent(
                currentArticle(), m_lagerort->currentIndex() >= 0 ? m_lagerort->currentText() : QString(),
                m_menge->text());
        } else {
            movements::EntryInput in = entryInput();
            refusal = movements::checkEntry(m_session, asker(), in);
            // On success the checked price replaces the field text, so any change checkEntry makes
            // to in.preis shows.
            if (!refusal && in.preisEnabled)
                m_preis->setText(in.preis);
            if (!refusal && m_mode == Mode::OrderPosition) {
                // A discount that is no number counts as none; above 100 % it is refused.
                const auto d = app::Decimal::parseGerman(m_rabatt->text().trimmed());
                // For example, "150" is refused, while "abc" counts as no discount.
                if (d && *d > app::Decimal::fromInt(100)) {
                    asker().warn(cat().text(msg::ArtikelrabattUeber100));
                    m_pages->setCurrentWidget(m_entryPage);
                    m_rabatt->setFocus();
                    return;
                }
            }
        }
    } catch (const db::DbError& e) {
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        return;
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    if (refusal) {
        // A refusal with an empty message only moves the focus.
        if (!refusal->message.isEmpty()) {
            if (refusal->severity == stock::Severity::Error)
                asker().error(refusal->message);
            else
                asker().inform(refusal->message);
        }
        focusField(refusal->focus, refusal->index);
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// "Tabelle/Suchen"

void WarenbewegungenEditFormular::openSearchList() {
    // The search model is built once; later calls return at once. With a main list, its statement
    // and bound values are opened again, so the grid shows the same articles. Without one,
    // reload() is used.
    if (m_searchModel)
        return;
    m_searchModel = new articles::ArticleListModel(m_session, this);
    try {
        if (articles::ArticleListModel* main = m_current.list())
            m_searchModel->open(main->statement(), main->boundValues());
        else
            m_searchModel->reload();
    } catch (const db::DbError& e) {
        // On a database error the model is still installed, and the grid stays empty.
        showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
    }
    m_grid->setModel(m_searchModel);
    keepColumnsReadable(m_grid);
    for (int c = 0; c < m_searchModel->columnCount(); ++c)
        m_grid->setColumnHidden(c, m_searchModel->isHiddenColumn(m_searchModel->record().fieldName(c)));
    // The main window's current article is marked when the list contains it.
    const int row = m_searchModel->rowOf(m_current.number());
    if (row >= 0)
        m_grid->selectRow(row);
}

void WarenbewegungenEditFormular::search() {
    openSearchList();
    articles::GridSearch s;
    s.term = m_suchbegriff->text();
    // m_restart tells searchGrid whether this press starts a fresh search or continues from the
    // current row.
    s.restart = m_restart;
    // The box index maps to a column name through searchFields(). indexOf gives -1 when the record
    // lacks that column.
    s.field = m_searchModel->record().indexOf(searchFields().value(m_suchfeld->currentIndex()).second);
    // Only visible columns are searched.
    for (int c = 0; c < m_searchModel->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            s.fields << c;
    s.currentRow = m_grid->currentIndex().row();
    s.currentField = s.field;
    const std::optional<articles::GridHit> hit = articles::searchGrid(*m_searchModel, s);
    // No hit: after the message, the next press starts a fresh search.
    if (!hit) {
        inform(this, settings::message(msg::SuchbegriffNichtGefunden));
        m_restart = true;
        m_suchen->setText(QStringLiteral("Suchen"));
        return;
    }
    m_grid->setCurrentIndex(m_searchModel->index(hit->row, hit->column));
    m_grid->selectRow(hit->row);
    m_restart = false;
    // After a hit the button reads "Weiter" and the next press continues from the hit.
    m_suchen->setText(QStringLiteral("&Weiter"));
}

void WarenbewegungenEditFormular::takeMarked() {
    const QModelIndex i = m_grid->currentIndex();
    // Nothing happens until the list is open and a row is current.
    if (!m_searchModel || !i.isValid())
        return;
    const QString nummer = m_searchModel->articleNumber(i.row());
    if (m_mode == Mode::FinishedPart) {
        m_chosen = nummer;
        QDialog::accept();
        return;
    }
    // A component may not be its own finished part.
    if (m_mode == Mode::Component && nummer == m_fertigteil) {
        asker().error(cat().text(msg::StuecklisteEigenerArtikel));
        return;
    }
    // If the current sort's list lacks the article, the sort returns to index 0. m_sort's signal
    // is blocked so the list is refilled exactly once.
    if (m_articles->rowOf(nummer) < 0 && m_sort->currentIndex() != 0) {
        const QSignalBlocker block(m_sort);
        m_sort->setCurrentIndex(0);
        fillArticles();
    }
    setArticle(nummer);
    m_pages->setCurrentWidget(m_entryPage);
    m_artikel->setFocus();
}

// ---------------------------------------------------------------------------------------------

std::optional<ComponentEntry>
WarenbewegungenEditFormular::editComponent(app::Session& session, CurrentArticle& current,
                                           const QString& fertigteil,
                                           const std::optional<ComponentEntry>& component, QWidget* parent) {
    // The dialog lives on the stack. An existing component is loaded before exec() and read back
    // only on OK.
    WarenbewegungenEditFormular dialog(session, current, Mode::Component, parent, fertigteil);
    if (component)
        dialog.loadComponent(*component);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.component();
}

std::optional<QString> WarenbewegungenEditFormular::chooseFinishedPart(app::Session& session,
                                                                       CurrentArticle& current,
                                                                       QWidget* parent) {
    WarenbewegungenEditFormular dialog(session, current, Mode::FinishedPart, parent);
    // An accepted dialog without a chosen article also counts as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenArticle().isEmpty())
        return std::nullopt;
    return dialog.chosenArticle();
}

} // namespace tolvex::ui
