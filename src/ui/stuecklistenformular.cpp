/*
 * Builds the bill-of-materials dialog and keeps three things in step: the finished article
 * m_fertigteil, its component list m_components, and the grid's model. Every change of article
 * goes through showArticle, which fills the header labels and then calls reloadComponents. Every
 * new, changed or deleted component, paste and refresh also ends in reloadComponents, which
 * rereads the list, rebuilds the model rows from kColumns and selects a row through moveComponent.
 * Grid row n is always m_components[n], because the rows are appended in list order, and marked()
 * relies on that. Kopieren only remembers an article number, and Einfügen later copies that
 * article's list onto the visible one.
 */
#include "stuecklistenformular.h"

#include "articles/articlerecord.h"
#include "dialogs.h"
#include "locations/locationtext.h"
#include "movements/slips.h"
#include "reports/reportui.h"
#include "spaltenbreiten.h"
#include "warenbewegungeneditformular.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// The grid's columns: caption and what a component shows there.
struct GridColumn {
    // Column caption as UTF-8 text, turned into a QString by QString::fromUtf8 when the header is
    // built.
    const char* caption;
    // Plain function pointer; the captureless lambdas in kColumns convert to it implicitly.
    QVariant (*value)(const bom::Component&);
};

// A null database value stays an empty cell instead of showing 0; any other value is shown as a
// double.
QVariant numberOrEmpty(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

// The order of this table fixes both the header captions in build() and the cell order in
// reloadComponents(), so one entry added here adds a matching caption and cell.
const GridColumn kColumns[] = {
    {"Artikelnummer", [](const bom::Component& c) { return QVariant(c.komponente); }},
    {"Artikelbzeichnung", [](const bom::Component& c) { return QVariant(c.bezeichnungen[0]); }},
    {"Artikelbezeichnung2", [](const bom::Component& c) { return QVariant(c.bezeichnungen[1]); }},
    {"Artikelbezeichnung3", [](const bom::Component& c) { return QVariant(c.bezeichnungen[2]); }},
    {"Gruppe", [](const bom::Component& c) { return QVariant(c.gruppe); }},
    {"Menge",
     [](const bom::Component& c) {
         // A null quantity gives an empty cell; otherwise the number goes through
         // locations::plainNumber, the same text form used for the stock label.
         return c.menge.isNull() ? QVariant() : QVariant(locations::plainNumber(c.menge.toDouble()));
     }},
    {"Lager", [](const bom::Component& c) { return c.lager; }},
    {"Lagerort", [](const bom::Component& c) { return QVariant(c.lagerort); }},
    {"Bemerkung1", [](const bom::Component& c) { return QVariant(c.bemerkungen[0]); }},
    {"Bemerkung2", [](const bom::Component& c) { return QVariant(c.bemerkungen[1]); }},
    {"Bemerkung3", [](const bom::Component& c) { return QVariant(c.bemerkungen[2]); }},
    {"Bemerkung4", [](const bom::Component& c) { return QVariant(c.bemerkungen[3]); }},
    {"Erstellt",
     [](const bom::Component& c) { return QVariant(c.datum.toString(QStringLiteral("dd.MM.yyyy"))); }},
    {"Geändert",
     [](const bom::Component& c) {
         // Both dates are shown as day.month.year text, for example 07.03.2024, not as date
         // values.
         return QVariant(c.aenderungsdatum.toString(QStringLiteral("dd.MM.yyyy")));
     }},
    {"EK Preis/€", [](const bom::Component& c) { return numberOrEmpty(c.ekEuro); }},
    {"VK Preis/€", [](const bom::Component& c) { return numberOrEmpty(c.vkEuro); }},
    {"VE/Preis", [](const bom::Component& c) { return numberOrEmpty(c.verpackungseinheit); }},
};

// Creates one navigator tool button; the object name is set so the button can be found by name.
QToolButton* navButton(QWidget* parent, const QString& text, const QString& tip, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(name);
    b->setAutoRaise(false);
    return b;
}

} // namespace

// build() must run first, because geheZu and showArticle write into the labels and the model it
// creates.
StuecklistenFormular::StuecklistenFormular(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QDialog(parent), m_session(session), m_current(current) {
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Stücklistenverwaltung"));
    setObjectName(QStringLiteral("StuecklistenFormular"));
    build();
    // The main window's current article, else the first one.
    if (m_current.number().isEmpty() || !geheZu(m_current.number()))
        erstes();
}

// Lays out the dialog from top to bottom: article header, article navigator, component grid,
// component navigator, action row, then the message panel.
void StuecklistenFormular::build() {
    auto* top = new QVBoxLayout(this);

    // The finished article and its navigator.
    auto* kopf = new QGridLayout;
    // Header value labels are selectable with the mouse so numbers and names can be copied from
    // them.
    const auto label = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_nummer = label(QStringLiteral("LblFertigteilNummer"));
    m_gruppe = label(QStringLiteral("LblFertigteilGruppe"));
    m_bez1 = label(QStringLiteral("LblFertigteilBez1"));
    m_bez2 = label(QStringLiteral("LblFertigteilBez2"));
    m_bez3 = label(QStringLiteral("LblFertigteilBez3"));
    m_bestand = label(QStringLiteral("LblFertigteilBestand"));
    kopf->addWidget(new QLabel(QStringLiteral("Artikelnummer"), this), 0, 0);
    kopf->addWidget(m_nummer, 0, 1);
    kopf->addWidget(new QLabel(QStringLiteral("Artikelgruppe"), this), 0, 2);
    kopf->addWidget(m_gruppe, 0, 3);
    kopf->addWidget(new QLabel(QStringLiteral("Akt. Lagerbestand"), this), 0, 4);
    kopf->addWidget(m_bestand, 0, 5);
    kopf->addWidget(new QLabel(QStringLiteral("Artikelbezeichnung"), this), 1, 0);
    // The description labels span columns 1 to 5, the full width of the header grid.
    kopf->addWidget(m_bez1, 1, 1, 1, 5);
    kopf->addWidget(new QLabel(QStringLiteral("Artikelbezeichnung2"), this), 2, 0);
    kopf->addWidget(m_bez2, 2, 1, 1, 5);
    kopf->addWidget(new QLabel(QStringLiteral("Artikelbezeichnung3"), this), 3, 0);
    kopf->addWidget(m_bez3, 3, 1, 1, 5);
    kopf->setColumnStretch(1, 1);
    kopf->setColumnStretch(3, 1);
    top->addLayout(kopf);

    auto* nav = new QHBoxLayout;
    // Each entry pairs a button's text, tooltip and object name with the member slot it triggers,
    // so the loop below builds all four buttons the same way.
    const struct {
        const char* text;
        const char* tip;
        const char* name;
        void (StuecklistenFormular::*slot)();
    } fertigteilNav[] = {
        {"|<", "Erstes Fertigteil", "NavFertigteilErstes", &StuecklistenFormular::erstes},
        {"<", "Vorheriges Fertigteil", "NavFertigteilVorheriges", &StuecklistenFormular::vorheriges},
        {">", "Nächstes Fertigteil", "NavFertigteilNaechstes", &StuecklistenFormular::naechstes},
        {">|", "Letztes Fertigteil", "NavFertigteilLetztes", &StuecklistenFormular::letztes},
    };
    for (const auto& n : fertigteilNav) {
        QToolButton* b =
            navButton(this, QString::fromUtf8(n.text), QString::fromUtf8(n.tip), QLatin1String(n.name));
        connect(b, &QToolButton::clicked, this, n.slot);
        nav->addWidget(b);
    }
    auto* suchen = new QPushButton(QStringLiteral("Fertigteil &suchen"), this);
    suchen->setObjectName(QStringLiteral("BtnFertigteilSuchen"));
    suchen->setToolTip(QStringLiteral("Fertigteil suchen"));
    connect(suchen, &QPushButton::clicked, this, &StuecklistenFormular::fertigteilSuchen);
    nav->addWidget(suchen);
    nav->addStretch();
    top->addLayout(nav);

    // The components.
    auto* gridLabel = new QLabel(QStringLiteral("Komponenten-Tabelle"), this);
    top->addWidget(gridLabel);
    m_model = new QStandardItemModel(this);
    QStringList captions;
    for (const GridColumn& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    m_model->setHorizontalHeaderLabels(captions);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridKomponenten"));
    m_grid->setModel(m_model);
    keepColumnsReadable(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridLabel->setBuddy(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, &StuecklistenFormular::komponenteAendern);
    top->addWidget(m_grid, 1);

    auto* kompNav = new QHBoxLayout;
    const struct {
        const char* text;
        const char* tip;
        const char* name;
        void (StuecklistenFormular::*slot)();
    } komponentenNav[] = {
        {"+", "Neue Komponente", "NavKomponenteNeu", &StuecklistenFormular::neueKomponente},
        {"-", "Komponente löschen", "NavKomponenteLoeschen", &StuecklistenFormular::komponenteLoeschen},
        {"Ändern", "Komponente ändern", "NavKomponenteAendern", &StuecklistenFormular::komponenteAendern},
        {"Aktualisieren", "Aktualisieren", "NavKomponenteAktualisieren",
         &StuecklistenFormular::aktualisieren},
    };
    // Row moves are computed from the grid's current row when clicked, so they carry a direction
    // code instead of a slot.
    const struct {
        const char* text;
        const char* tip;
        const char* name;
        int direction; // 0 first, 1 prior, 2 next, 3 last
    } moves[] = {
        {"|<", "Erste Komponente", "NavKomponenteErste", 0},
        {"<", "Vorherige Komponente", "NavKomponenteVorherige", 1},
        {">", "Nächste Komponente", "NavKomponenteNaechste", 2},
        {">|", "Letzte Komponente", "NavKomponenteLetzte", 3},
    };
    for (const auto& m : moves) {
        QToolButton* b =
            navButton(this, QString::fromUtf8(m.text), QString::fromUtf8(m.tip), QLatin1String(m.name));
        const int direction = m.direction;
        // With no current index, row is -1, so "prior" asks for -2 and "next" for 0; moveComponent
        // clamps both. For example, with 5 rows and row 4 current, "next" asks for 5 and stays on
        // 4.
        connect(b, &QToolButton::clicked, this, [this, direction] {
            const int row = m_grid->currentIndex().row();
            const int last = m_model->rowCount() - 1;
            moveComponent(direction == 0 ? 0 : direction == 1 ? row - 1 : direction == 2 ? row + 1 : last);
        });
        kompNav->addWidget(b);
    }
    for (const auto& n : komponentenNav) {
        QToolButton* b =
            navButton(this, QString::fromUtf8(n.text), QString::fromUtf8(n.tip), QLatin1String(n.name));
        connect(b, &QToolButton::clicked, this, n.slot);
        kompNav->addWidget(b);
    }
    kompNav->addStretch();
    top->addLayout(kompNav);

    // Sums, copy and paste, printing.
    auto* aktionen = new QHBoxLayout;
    auto* summe = new QPushButton(QStringLiteral("Su&mme"), this);
    summe->setObjectName(QStringLiteral("BtnStuecklisteSumme"));
    summe->setToolTip(QStringLiteral("Summiert die Stücklistenmengen und -preise"));
    connect(summe, &QPushButton::clicked, this, &StuecklistenFormular::summe);
    auto* kopieren = new QPushButton(QStringLiteral("&Kopieren"), this);
    kopieren->setObjectName(QStringLiteral("BtnStuecklisteKopieren"));
    kopieren->setToolTip(QStringLiteral("Kopiert die aktuelle Stückliste für einen anderen Artikel"));
    connect(kopieren, &QPushButton::clicked, this, &StuecklistenFormular::kopieren);
    m_einfuegen = new QPushButton(QStringLiteral("&Einfügen"), this);
    m_einfuegen->setObjectName(QStringLiteral("BtnStuecklisteEinfuegen"));
    m_einfuegen->setToolTip(QStringLiteral("Fügt die kopierte Stückliste bei dem sichtbaren Artikel ein"));
    // Stays disabled until kopieren has remembered a source article.
    m_einfuegen->setEnabled(false);
    connect(m_einfuegen, &QPushButton::clicked, this, &StuecklistenFormular::einfuegen);
    m_kopiertLabel = new QLabel(this);
    m_kopiertLabel->setObjectName(QStringLiteral("LblStuecklisteKopiert"));
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("CmbBoxStuecklisteReport"));
    m_report->addItem(QStringLiteral("Stückliste"));
    auto* drucken = new QPushButton(QStringLiteral("Dr&ucken"), this);
    drucken->setObjectName(QStringLiteral("BtnStuecklisteDrucken"));
    connect(drucken, &QPushButton::clicked, this, &StuecklistenFormular::drucken);
    auto* schliessen = new QPushButton(QStringLiteral("Schl&ießen"), this);
    schliessen->setObjectName(QStringLiteral("BtnStuecklisteSchliessen"));
    // "Schließen" accepts the dialog; nothing is pending to save, because each component change is
    // saved at once in editAndSave.
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    aktionen->addWidget(summe);
    aktionen->addWidget(kopieren);
    aktionen->addWidget(m_einfuegen);
    aktionen->addWidget(m_kopiertLabel);
    aktionen->addStretch();
    aktionen->addWidget(m_report);
    aktionen->addWidget(drucken);
    aktionen->addWidget(schliessen);
    top->addLayout(aktionen);

    m_meldung = new QLabel(this);
    m_meldung->setObjectName(QStringLiteral("PanelStuecklisteMeldung"));
    m_meldung->setFrameShape(QFrame::StyledPanel);
    m_meldung->setMinimumHeight(m_meldung->fontMetrics().height() + 8);
    top->addWidget(m_meldung);

    resize(1000, 600);
}

QString StuecklistenFormular::meldung() const {
    return m_meldung->text();
}

// With fromEnd the current article is replaced by an empty number, which the header documents as
// giving the first (forward) or last (backward) article.
QString StuecklistenFormular::neighbour(bool forward, bool fromEnd) const {
    return bom::adjacentArticle(m_session.lager(), fromEnd ? QString() : m_fertigteil, forward);
}

// Existence is checked first, so an unknown number leaves the shown article and its grid unchanged
// and returns false.
bool StuecklistenFormular::geheZu(const QString& number) {
    if (!articles::articleExists(m_session.lager(), number))
        return false;
    showArticle(number);
    return true;
}

// m_fertigteil is set before reloadComponents, which reads it. If readArticle finds nothing, the
// number is still shown, the other labels go empty and the components are still loaded.
void StuecklistenFormular::showArticle(const QString& number) {
    m_fertigteil = number;
    const std::optional<articles::ArticleSummary> article = articles::readArticle(m_session.lager(), number);
    m_nummer->setText(number);
    m_bez1->setText(article ? article->bezeichnung1 : QString());
    m_bez2->setText(article ? article->bezeichnung2 : QString());
    m_bez3->setText(article ? article->bezeichnung3 : QString());
    m_gruppe->setText(article ? article->gruppe : QString());
    m_bestand->setText(article ? locations::plainNumber(article->lagerbestand) : QString());
    // Clears the sum line so a total from the previous article does not remain.
    m_meldung->clear();
    reloadComponents();
}

// keep names the component to reselect after reloading; if it is empty or not found, row 0 is
// selected.
void StuecklistenFormular::reloadComponents(const QString& keep) {
    try {
        // No finished article means no query and an empty list.
        m_components = m_fertigteil.isEmpty() ? QList<bom::Component>{}
                                              : bom::components(m_session.lager(), m_fertigteil);
    } catch (const db::DbError& e) {
        // On a read error the list is emptied, so the model built below still matches m_components
        // row for row.
        m_components.clear();
        showDbError(this, QStringLiteral("Fehler beim Lesen der Stückliste"), e);
    }
    m_model->removeRows(0, m_model->rowCount());
    int keepRow = 0;
    for (const bom::Component& c : m_components) {
        QList<QStandardItem*> items;
        for (const GridColumn& column : kColumns) {
            auto* item = new QStandardItem;
            item->setData(column.value(c), Qt::DisplayRole);
            items << item;
        }
        // The row count before appendRow is this component's future row; for example, a match on
        // the third component gives 2. With duplicate numbers the last one wins.
        if (c.komponente == keep)
            keepRow = m_model->rowCount();
        m_model->appendRow(items);
    }
    // Column widths follow the new contents on every reload.
    m_grid->resizeColumnsToContents();
    moveComponent(keepRow);
}

// An empty grid keeps no selection; otherwise out-of-range rows are clamped to the first or last
// row.
void StuecklistenFormular::moveComponent(int row) {
    if (m_model->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->selectRow(row);
}

// Null when there is no current row or when the row lies outside m_components.
const bom::Component* StuecklistenFormular::marked() const {
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_components.size() ? &m_components[row] : nullptr;
}

void StuecklistenFormular::erstes() {
    const QString n = neighbour(true, true);
    if (!n.isEmpty())
        showArticle(n);
}

void StuecklistenFormular::vorheriges() {
    const QString n = neighbour(false, false);
    if (!n.isEmpty())
        showArticle(n);
}

void StuecklistenFormular::naechstes() {
    const QString n = neighbour(true, false);
    if (!n.isEmpty())
        showArticle(n);
}

void StuecklistenFormular::letztes() {
    const QString n = neighbour(false, true);
    if (!n.isEmpty())
        showArticle(n);
}

// A cancelled or empty choice does nothing; an unknown number is silently ignored by geheZu.
void StuecklistenFormular::fertigteilSuchen() {
    const std::optional<QString> chosen =
        WarenbewegungenEditFormular::chooseFinishedPart(m_session, m_current, this);
    if (chosen && !chosen->isEmpty())
        geheZu(*chosen);
}

// Only a Refused outcome is shown to the user; any other status passes silently.
void StuecklistenFormular::showOutcome(const bom::Outcome& outcome) {
    if (outcome.status == bom::Outcome::Refused)
        showError(this, outcome.message, outcome.detail);
}

// Without a finished article there is nothing to attach a component to.
void StuecklistenFormular::neueKomponente() {
    if (m_fertigteil.isEmpty())
        return;
    editAndSave(std::nullopt);
}

// Fills the entry dialog with the marked component's data. lager and menge are converted from
// their variant values.
void StuecklistenFormular::komponenteAendern() {
    const bom::Component* c = marked();
    if (!c)
        return;
    ComponentEntry current;
    current.artikelnummer = c->komponente;
    current.lager = c->lager.toInt();
    current.lagerort = c->lagerort;
    current.menge = c->menge.toDouble();
    current.bemerkungen = c->bemerkungen;
    editAndSave(current);
}

// nullopt from the dialog means it was cancelled, and nothing is saved. After a save, even one
// that failed, the list is reread with the edited component selected.
void StuecklistenFormular::editAndSave(const std::optional<ComponentEntry>& component) {
    const std::optional<ComponentEntry> entry =
        WarenbewegungenEditFormular::editComponent(m_session, m_current, m_fertigteil, component, this);
    if (!entry)
        return;
    bom::ComponentInput in{entry->artikelnummer, entry->lager, entry->lagerort, entry->menge,
                           entry->bemerkungen};
    try {
        showOutcome(bom::saveComponent(m_session.lager(), m_fertigteil, in));
    } catch (const db::DbError& e) {
        showDbError(this, QStringLiteral("Fehler beim Speichern der Stückliste"), e);
    }
    reloadComponents(entry->artikelnummer);
}

// The component number is copied before the call. The GuiAsker lets deleteComponent ask the user
// for confirmation through this dialog.
void StuecklistenFormular::komponenteLoeschen() {
    const bom::Component* c = marked();
    if (!c)
        return;
    const QString komponente = c->komponente;
    GuiAsker asker(this);
    try {
        showOutcome(bom::deleteComponent(m_session.lager(), asker, m_fertigteil, komponente));
    } catch (const db::DbError& e) {
        showDbError(this, QStringLiteral("Fehler beim Löschen der Stücklistenkomponente"), e);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    reloadComponents();
}

// Rereads the list and keeps the marked component selected, so other users' changes become
// visible.
void StuecklistenFormular::aktualisieren() {
    const bom::Component* c = marked();
    reloadComponents(c ? c->komponente : QString());
}

// Sums the list as last loaded, not a fresh read.
void StuecklistenFormular::summe() {
    m_meldung->setText(bom::sumsOf(m_components).line());
}

// Only remembers the number. m_kopiert stays set after Einfügen, so the same list can be pasted
// onto several articles.
void StuecklistenFormular::kopieren() {
    if (m_fertigteil.isEmpty())
        return;
    m_kopiert = m_fertigteil;
    m_kopiertLabel->setText(m_kopiert);
    m_einfuegen->setEnabled(true);
}

// Copies the list of m_kopiert onto the visible article. The asker lets copyList ask questions,
// and an unanswered one ends without rereading.
void StuecklistenFormular::einfuegen() {
    if (m_kopiert.isEmpty() || m_fertigteil.isEmpty())
        return;
    GuiAsker asker(this);
    try {
        showOutcome(bom::copyList(m_session.lager(), asker, m_kopiert, m_fertigteil));
    } catch (const db::DbError& e) {
        showDbError(this, QStringLiteral("Fehler beim Kopieren der Stückliste"), e);
    } catch (const app::QuestionUnanswered&) {
        return;
    }
    reloadComponents();
}

// Always opens a preview of the visible article's list, passing "1" as a literal.
void StuecklistenFormular::drucken() {
    if (m_fertigteil.isEmpty())
        return;
    ReportUi frontend(this);
    movements::printBillOfMaterials(m_session, frontend, m_fertigteil, QStringLiteral("1"),
                                    reports::Target::Preview);
}

} // namespace tolvex::ui
