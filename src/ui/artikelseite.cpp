/*
 * Implements the master-data page of one article: entry fields grouped by topic, a "Vorgabewerte"
 * sub-tab, a memo page, a navigator row and two actions, all bound to a record loaded through the
 * article store. The page follows the shared list grid, so each change of current row loads that
 * row's article. While an edit is open, the change first saves it and moves back if the save
 * fails. State moves between browsing, editing and inserting. Edited columns are collected as
 * dirty, parsed into the record when a field is left or before saving, and saved through the
 * store. m_loading and m_moving mute the edit and row handlers while the code itself fills fields
 * or moves the grid.
 */
#include "artikelseite.h"

#include "app/rights.h"
#include "articles/articlelist.h"
#include "dialogs.h"
#include "fenstergroesse.h"
#include "settings/messages.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace tolvex::ui {

namespace {

// The key column; its field is editable only while inserting.
const QString kNummer = QStringLiteral("ARTIKELNUMMER");
const QString kNummerTip =
    QStringLiteral("Sie können die Artikelnummer eines gespeicherten Artikels nicht mehr ändern");

// Colours of the stock field: negative, below the minimum, otherwise.
const QColor kRed(255, 0, 0);
// Stock below MINDESTBESTAND.
const QColor kYellow(255, 255, 0);
// Stock that is neither negative nor below the minimum, and the field with no article shown.
const QColor kSkyBlue(166, 202, 240);
// Background of the mode panel in read mode; kRed marks change mode there.
const QColor kGreen(0, 128, 0);

// Columns the page shows but never lets the user change.
const QStringList& displayOnly() {
    // These columns are locked in updateButtons whatever the mode or state.
    static const QStringList c = {
        QStringLiteral("LAGERBESTAND"),     QStringLiteral("LETZTER_WE"),
        QStringLiteral("LETZTER_WA"),       QStringLiteral("LETZTE_UMB"),
        QStringLiteral("ARTIKEL_ANGELEGT"), QStringLiteral("ARTIKEL_GEAENDERT"),
        QStringLiteral("LIEFERANT_NAME1"),  QStringLiteral("LIEFERANT_NAME2"),
        QStringLiteral("LIEFERANT_NAME3"),  QStringLiteral("LAGERBESTAND_PALETTEN"),
    };
    return c;
}

// The names the program gives the entry fields that other code refers to.
QString objectNameOf(const QString& column) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("DBEditArtikelnr")},
        {QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("DBEditArtikelbezeichnung")},
        {QStringLiteral("EK_EURO"), QStringLiteral("DBEditEKEuro")},
        {QStringLiteral("EK_2W"), QStringLiteral("DBEditEK")},
        {QStringLiteral("VK_EURO"), QStringLiteral("DBEditVKEuro")},
        {QStringLiteral("VK_2W"), QStringLiteral("DBEditVK")},
        {QStringLiteral("BESTELLDATUM"), QStringLiteral("DBEditBestelltAm")},
        {QStringLiteral("LIEFERZEIT"), QStringLiteral("DBEditLieferZeit")},
        {QStringLiteral("LAGERBESTAND"), QStringLiteral("DBEditLagerbestand")},
        {QStringLiteral("GRUPPE"), QStringLiteral("DBCmbBoxGruppe")},
        {QStringLiteral("MENGENEINHEIT"), QStringLiteral("DBCmbBoxMengeneinheit")},
        {QStringLiteral("ERFORD_LAGER"), QStringLiteral("DBCmbBoxErfordLager")},
        {QStringLiteral("ERFORD_LAGERORTTYP"), QStringLiteral("DBCmbBoxErfordLagerorttyp")},
        {QStringLiteral("MEMO"), QStringLiteral("DBMemoArtikel")},
    };
    // Columns without an entry get "DBEdit_" plus the column, for example FREIFELD1 becomes
    // DBEdit_FREIFELD1.
    return names.value(column, QStringLiteral("DBEdit_") + column);
}

// A choice box whose list is rebuilt from its source each time it is opened.
class ChoiceBox : public QComboBox {
public:
    ChoiceBox(std::function<QStringList()> source, QWidget* parent)
        : QComboBox(parent), m_source(std::move(source)) {}
    void rebuild() {
        if (!m_source)
            return;
        // The shown text survives the rebuild. It is selected if it is still in the list;
        // otherwise it is set as text, which only sticks in an editable box. Signals are blocked
        // so refilling is not taken for an edit.
        const QString current = currentText();
        const QSignalBlocker block(this);
        clear();
        addItems(m_source());
        const int i = findText(current, Qt::MatchExactly);
        if (i >= 0)
            setCurrentIndex(i);
        else
            setCurrentText(current);
    }
    // Rebuilt on every opening, so new groups, units or location types appear without reloading
    // the page.
    void showPopup() override {
        rebuild();
        QComboBox::showPopup();
    }

private:
    std::function<QStringList()> m_source;
};

// Reads the three field kinds the page uses; any other widget gives an empty string.
QString widgetText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    return {};
}

void setWidgetText(QWidget* w, const QString& text) {
    // Blocked signals keep filling from reaching fieldEdited or the memo handler, which is why
    // display() updates the memo indicator itself.
    const QSignalBlocker block(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // The cursor goes to the start, so a long value shows its beginning.
        e->setCursorPosition(0);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A value missing from a fixed list is appended as an item, so the stored value is shown
        // rather than lost.
        const int i = c->findText(text, Qt::MatchExactly);
        if (i >= 0) {
            c->setCurrentIndex(i);
        } else if (c->isEditable()) {
            c->setCurrentText(text);
        } else {
            c->addItem(text);
            c->setCurrentIndex(c->count() - 1);
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(text);
    }
}

// Makes the tab pages that hold `w` current, up to the window.
void bringToFront(QWidget* w) {
    // Walks up the parents, and wherever a page sits in a tab widget's stack, that tab is made
    // current, so nested tabs open from the inside out.
    for (QWidget* page = w; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
    }
}

} // namespace

ArtikelSeite::ArtikelSeite(app::Session& session, articles::ArticleListModel* list, QTableView* grid,
                           QWidget* parent)
    : QWidget(parent), m_session(session), m_store(session), m_list(list), m_grid(grid) {
    setObjectName(QStringLiteral("TabSheetArtikel"));
    buildUi();
    applySettings();
    // Row changes of the shared grid drive the page; the previous row is passed so that a failed
    // save can move back.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                currentRowChanged(now.row(), before.isValid() ? before.row() : -1);
            });
    // The grid shows the columns of the list that the settings and the rights let it show.
    auto hideColumns = [this] {
        for (int c = 0; c < m_list->columnCount(); ++c)
            m_grid->setColumnHidden(c, m_list->isHiddenColumn(m_list->record().fieldName(c)));
    };
    // Column visibility is reapplied after every reset of the list and once now.
    connect(m_list, &QAbstractItemModel::modelReset, this, hideColumns);
    hideColumns();
    // Set false before setReadOnly so that a refused change permission still runs the full
    // read-mode setup instead of returning early.
    m_readOnly = false;
    setReadOnly(m_session.startsReadOnly());
    const QModelIndex current = m_grid->currentIndex();
    // The first article shown is that of the grid's current row, or none.
    showArticle(current.isValid() ? m_list->articleNumber(current.row()) : QString());
}

ArtikelSeite::~ArtikelSeite() = default;

void ArtikelSeite::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    QWidget* fields = buildFields();

    m_subTabs = new QTabWidget(this);
    m_subTabs->setObjectName(QStringLiteral("PageControlArtikel"));
    m_vorgabenPage = buildVorgabewerte();
    m_subTabs->addTab(m_vorgabenPage, QStringLiteral("Vorgabewerte"));
    // Opening the "Vorgabewerte" tab puts the focus on its first field.
    connect(m_subTabs, &QTabWidget::currentChanged, this, [this](int) {
        if (m_subTabs->currentWidget() == m_vorgabenPage)
            if (QWidget* f = field(QStringLiteral("VORGABE_WE_MENGE")))
                f->setFocus();
    });
    layout->addWidget(scrolledAbove(fields, m_subTabs, 210, this), 1); // the sub-tabs stay on screen

    // The page "Memo" and its indicator next to the tabs.
    m_memoPage = new QWidget;
    m_memoPage->setObjectName(QStringLiteral("TabSheetMemo"));
    auto* memoLayout = new QVBoxLayout(m_memoPage);
    m_memo = new QPlainTextEdit(m_memoPage);
    m_memo->setObjectName(objectNameOf(QStringLiteral("MEMO")));
    memoLayout->addWidget(m_memo);
    m_fields.insert(QStringLiteral("MEMO"), m_memo);
    // Memo typing counts as an edit only outside loading, but the indicator follows every text
    // change.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            fieldEdited(QStringLiteral("MEMO"));
        updateMemoIndicator();
    });
    m_memoIndicator = new QLabel(QStringLiteral("Memo"), this);
    m_memoIndicator->setObjectName(QStringLiteral("ShapeMemo"));
    m_memoIndicator->setAlignment(Qt::AlignCenter);
    m_memoIndicator->setMinimumWidth(48);

    m_modePanel = new QLabel(this);
    m_modePanel->setObjectName(QStringLiteral("PanelSchreibschutz"));
    m_modePanel->setToolTip(QStringLiteral("Lagerdaten ändern ein/aus"));
    m_modePanel->setAlignment(Qt::AlignCenter);
    m_modePanel->setMinimumWidth(60);
    m_modePanel->setAutoFillBackground(true);

    m_copyAction = new QAction(QStringLiteral("Kopieren"), this);
    m_copyAction->setObjectName(QStringLiteral("SpeedBtnKopieren"));
    m_copyAction->setToolTip(QStringLiteral("Stammdaten des akt. Artikels in einen neuen Artikel kopieren"));
    connect(m_copyAction, &QAction::triggered, this, &ArtikelSeite::copyArticle);
    m_readModeAction = new QAction(QStringLiteral("Schreibschutz"), this);
    m_readModeAction->setObjectName(QStringLiteral("SpeedBtnSchreibschutz"));
    m_readModeAction->setToolTip(QStringLiteral("Stammdaten ändern möglich/nicht möglich"));
    connect(m_readModeAction, &QAction::triggered, this, &ArtikelSeite::toggleReadMode);

    buildNavigator();
}

void ArtikelSeite::addField(QGridLayout* grid, int row, int col, const QString& column) {
    // Builds the caption and editor of one column in grid columns col*2 and col*2+1, for example
    // col 1 uses grid columns 2 and 3.
    const QString caption = articles::fieldCaption(m_session.settings(), column);
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setObjectName(QStringLiteral("Label_") + column);
    QWidget* w = nullptr;
    // Group and unit are editable lists filled from the store, with their text limited to the
    // column width.
    if (column == QLatin1String("GRUPPE") || column == QLatin1String("MENGENEINHEIT")) {
        auto* box = new ChoiceBox(
            [this, column] { return column == QLatin1String("GRUPPE") ? m_store.groups() : m_store.units(); },
            grid->parentWidget());
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(articles::fieldWidth(column));
        w = box;
    } else if (column == QLatin1String("ERFORD_LAGER")) {
        auto* box = new QComboBox(grid->parentWidget());
        box->addItem(QString());
        // Entries are an empty one plus 0 to 99, 101 items in all.
        for (int i = 0; i <= 99; ++i)
            box->addItem(QString::number(i));
        w = box;
    } else if (column == QLatin1String("ERFORD_LAGERORTTYP")) {
        w = new ChoiceBox([this] { return m_store.locationTypes(); }, grid->parentWidget());
    } else {
        auto* edit = new QLineEdit(grid->parentWidget());
        const int width = articles::fieldWidth(column);
        // A width of 0 or less leaves the length unlimited.
        if (width > 0)
            edit->setMaxLength(width);
        // Every non-text column is right-aligned.
        if (articles::fieldType(column) != articles::FieldType::Text)
            edit->setAlignment(Qt::AlignRight);
        w = edit;
    }
    w->setObjectName(objectNameOf(column));
    label->setBuddy(w);
    grid->addWidget(label, row, col * 2);
    grid->addWidget(w, row, col * 2 + 1);
    m_fields.insert(column, w);
    m_captions.insert(column, label);
    connectField(column, w);
}

void ArtikelSeite::connectField(const QString& column, QWidget* w) {
    // textEdited fires only on typing, not on setText, so filling a field never marks it dirty;
    // editingFinished commits it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        connect(e, &QLineEdit::textEdited, this, [this, column] { fieldEdited(column); });
        connect(e, &QLineEdit::editingFinished, this, [this, column] { fieldLeft(column); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, column] { fieldEdited(column); });
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, column] { fieldLeft(column); });
        }
        // Picking from the list is both an edit and a leave, so the choice is committed at once.
        connect(c, &QComboBox::activated, this, [this, column] {
            fieldEdited(column);
            fieldLeft(column);
        });
    }
}

QWidget* ArtikelSeite::buildFields() {
    auto* page = new QWidget(this);
    auto* outer = new QGridLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    struct Group {
        const char* title;
        QStringList columns;
    };
    const QList<Group> groups = {
        {"Artikel",
         {"ARTIKELNUMMER", "ARTIKELBEZEICHNUNG1", "ARTIKELBEZEICHNUNG2", "ARTIKELBEZEICHNUNG3", "GRUPPE",
          "MENGENEINHEIT"}},
        {"Preise", {"EK_EURO", "VK_EURO", "EK_2W", "VK_2W", "RABATT_AUFSCHLAG", "VERPACKUNGSEINHEIT"}},
        {"Bestand",
         {"LAGERBESTAND", "MINDESTBESTAND", "BESTELLBESTAND", "MAXIMALBESTAND", "LAGERBESTAND_PALETTEN",
          "VERPACKUNGSEINHEIT_PALETTEN"}},
        {"Bestellung",
         {"BESTELLNUMMER", "BESTELLDATUM", "BESTELLMENGE", "MINDESTBESTELLMENGE", "LIEFERZEIT",
          "LIEFERTERMIN"}},
        {"Lieferant", {"LIEFERANT_NAME1", "LIEFERANT_NAME2", "LIEFERANT_NAME3", "ARTIKELNR_LIEFERANT"}},
        {"Lager",
         {"ERFORD_LAGER", "ERFORD_LAGERORTTYP", "LETZTER_WE", "LETZTER_WA", "LETZTE_UMB", "ARTIKEL_ANGELEGT",
          "ARTIKEL_GEAENDERT"}},
        {"Maße", {"LAENGE_MM", "BREITE_MM", "HOEHE_MM", "GEWICHT_KG"}},
        {"Freifelder",
         {"FREIFELD1", "FREIFELD2", "FREIFELD3", "FREIFELD4", "FREIFELD5", "FREIFELD6", "FREIFELD7",
          "FREIFELD8", "FREIFELD9", "FREIFELD10"}},
    };
    const int perRow = 3;
    for (int g = 0; g < groups.size(); ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(groups.at(g).title), page);
        auto* grid = new QGridLayout(box);
        grid->setVerticalSpacing(2);
        const QStringList& cols = groups.at(g).columns;
        // Groups with more than seven fields use two field columns; for example the ten Freifelder
        // fill 5 rows, field i at row i/2 and column i%2.
        const bool twoColumns = cols.size() > 7;
        for (int i = 0; i < cols.size(); ++i) {
            const int row = twoColumns ? i / 2 : i;
            const int col = twoColumns ? i % 2 : 0;
            addField(grid, row, col, cols.at(i));
        }
        // Three groups per row, and the last group spans the rest of its row; the eighth group (g
        // = 7) sits at row 2, column 1, spanning 2 columns.
        outer->addWidget(box, g / perRow, g % perRow, 1, g == groups.size() - 1 ? perRow - g % perRow : 1);
    }

    // Fixed tooltips of the fields.
    field(QStringLiteral("LAGERBESTAND"))
        ->setToolTip(QStringLiteral("Der Bestand wird über Warenein- bzw. Warenausgänge geändert"));
    m_captions.value(QStringLiteral("VERPACKUNGSEINHEIT"))
        ->setToolTip(QStringLiteral("Verpackungseinheit auf die sich der Preis bezieht"));
    field(QStringLiteral("VERPACKUNGSEINHEIT"))
        ->setToolTip(QStringLiteral("Verpackungseinheit auf die sich der Preis bezieht"));
    return page;
}

QWidget* ArtikelSeite::buildVorgabewerte() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetVorgabewerte"));
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Artikel-Vorgabewerte"), page);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* holder = new QWidget(page);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const char* c : {"VORGABE_WE_MENGE", "VORGABE_WA_MENGE", "VORLAGE_TERMIN", "VORLAGE_GRUND",
                          "VORGABE_WA_MINDESTMENGE"})
        addField(grid, row++, 0, QLatin1String(c));
    // The monthly issue quantity of the statistics is kept but not shown here.
    field(QStringLiteral("VORGABE_WA_MINDESTMENGE"))->hide();
    m_captions.value(QStringLiteral("VORGABE_WA_MINDESTMENGE"))->hide();
    layout->addWidget(holder);
    m_vorgabenSpeichern = new QPushButton(QStringLiteral("&Speichern  "), page);
    m_vorgabenSpeichern->setObjectName(QStringLiteral("BtnVorgabenSpeichern"));
    m_vorgabenSpeichern->setToolTip(QStringLiteral("Speichert die Artikelvorgaben"));
    // Saves only an open edit and does nothing while browsing.
    connect(m_vorgabenSpeichern, &QPushButton::clicked, this, [this] {
        if (isEditing())
            saveArticle();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_vorgabenSpeichern);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

void ArtikelSeite::buildNavigator() {
    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("DBNavigatorMain"));
    auto* l = new QHBoxLayout(m_navigator);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    struct Button {
        const char* name;
        const char* text;
        const char* tip;
        void (ArtikelSeite::*slot)();
    };
    // NavPost has no member pointer because saveArticle returns bool; the loop connects it through
    // a lambda instead.
    const Button buttons[] = {
        {"NavFirst", "|◀", "Erster Datensatz", &ArtikelSeite::first},
        {"NavPrior", "◀", "Vorheriger Datensatz", &ArtikelSeite::prior},
        {"NavNext", "▶", "Nächster Datensatz", &ArtikelSeite::next},
        {"NavLast", "▶|", "Letzter Datensatz", &ArtikelSeite::last},
        {"NavInsert", "+", "Neuer Artikel", &ArtikelSeite::newArticle},
        {"NavDelete", "−", "Artikel löschen", &ArtikelSeite::deleteArticle},
        {"NavPost", "✓", "Artikel/Änderung speichern", nullptr},
        {"NavCancel", "✗", "Artikel/Änderung nicht speichern", &ArtikelSeite::cancelEdit},
        {"NavRefresh", "↻", "Artikel-Daten vom Server aktualisieren", &ArtikelSeite::refresh},
    };
    for (const Button& b : buttons) {
        auto* t = new QToolButton(m_navigator);
        t->setObjectName(QLatin1String(b.name));
        t->setText(QString::fromUtf8(b.text));
        t->setToolTip(QString::fromUtf8(b.tip));
        t->setAutoRaise(true);
        t->setMinimumWidth(28);
        if (b.slot)
            connect(t, &QToolButton::clicked, this, b.slot);
        else
            connect(t, &QToolButton::clicked, this, [this] { saveArticle(); });
        l->addWidget(t);
        m_navButtons.insert(QLatin1String(b.name), t);
    }
    l->addStretch();
}

void ArtikelSeite::applySettings() {
    const app::SettingsRow& s = m_session.settings();
    const app::SettingsRow& r = m_session.rights();
    bool ok = false;
    // A missing or unreadable count shows all ten free fields; a value of 3 shows FREIFELD1 to
    // FREIFELD3.
    int visible = s.integer(QStringLiteral("STAMMD_ANZ_SICHTB_FREIFELDER"), &ok);
    if (!ok)
        visible = 10;
    for (int i = 1; i <= 10; ++i) {
        const QString c = QStringLiteral("FREIFELD%1").arg(i);
        field(c)->setVisible(i <= visible);
        m_captions.value(c)->setVisible(i <= visible);
    }
    const bool second = s.flag(QStringLiteral("ZWEITEWAEHRUNGZEIGEN"));
    const app::WarehouseRights rights = app::WarehouseRights::from(r);
    const bool ek = rights.purchasePrices;
    const bool vk = rights.salesPrices;
    // A second-currency price needs both its price right and ZWEITEWAEHRUNGZEIGEN. With the
    // purchase right but no second currency, EK_EURO shows and EK_2W is hidden.
    const QHash<QString, bool> prices = {{QStringLiteral("EK_EURO"), ek},
                                         {QStringLiteral("EK_2W"), ek && second},
                                         {QStringLiteral("VK_EURO"), vk},
                                         {QStringLiteral("VK_2W"), vk && second}};
    for (auto it = prices.begin(); it != prices.end(); ++it) {
        field(it.key())->setVisible(it.value());
        m_captions.value(it.key())->setVisible(it.value());
    }
    m_memoIndicator->setVisible(rights.memo);
    // With this setting on, group and unit become fixed lists that take no free text.
    if (s.flag(QStringLiteral("NACHSCHLAGEFELDER_ABSCHLIESSEN"))) {
        for (const char* c : {"GRUPPE", "MENGENEINHEIT"})
            if (auto* box = qobject_cast<QComboBox*>(field(QLatin1String(c))))
                box->setEditable(false);
    }
    // Filled once now, so the stored values are found in the lists before they are first opened.
    for (const char* c : {"GRUPPE", "MENGENEINHEIT", "ERFORD_LAGERORTTYP"})
        if (auto* box = dynamic_cast<ChoiceBox*>(field(QLatin1String(c))))
            box->rebuild();
    setSortColumn(QStringLiteral("ARTIKELNUMMER"));
}

void ArtikelSeite::setSortColumn(const QString& column) {
    for (auto it = m_captions.begin(); it != m_captions.end(); ++it) {
        QFont f = it.value()->font();
        // Only the caption of the sort column is underlined; the name is compared in upper case.
        f.setUnderline(it.key() == column.toUpper());
        it.value()->setFont(f);
    }
}

// --- showing the article --------------------------------------------------------------------

void ArtikelSeite::showArticle(const QString& number) {
    // Ignored during an edit, so loading never overwrites unsaved input.
    if (isEditing())
        return;
    std::optional<articles::ArticleRecord> r;
    if (!number.isEmpty()) {
        try {
            // On a database error the message is shown and the page falls back to an empty record.
            r = m_store.load(number);
        } catch (const db::DbError& e) {
            showDbError(this, settings::message(msgkey::Datenbankfehler) + e.databaseText(), e);
        }
    }
    m_record = r ? *r : articles::ArticleRecord();
    m_dirty.clear();
    display();
    // An empty number is emitted when no article is shown.
    emit articleChanged(m_record.number());
}

void ArtikelSeite::display() {
    // m_loading keeps fieldEdited and fieldLeft out while the fields are filled.
    m_loading = true;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        displayField(it.key());
    m_loading = false;
    updateNumberField();
    updateColours();
    updateMemoIndicator();
    updateButtons();
}

void ArtikelSeite::displayField(const QString& column) {
    QWidget* w = m_fields.value(column);
    if (!w)
        return;
    const QString text = articles::formatValue(column, m_record.value(column));
    // m_loading is restored rather than cleared, so the method works both inside display() and
    // alone after a computed value.
    const bool wasLoading = m_loading;
    m_loading = true;
    setWidgetText(w, text);
    m_loading = wasLoading;
    if (column.startsWith(QLatin1String("ARTIKELBEZEICHNUNG")))
        w->setToolTip(text); // each description shows its full text
}

void ArtikelSeite::updateNumberField() {
    auto* nr = qobject_cast<QLineEdit*>(field(kNummer));
    const bool inserting = m_state == State::Inserting;
    nr->setReadOnly(!inserting);
    nr->setToolTip(inserting ? QString() : kNummerTip);
    m_copyAction->setEnabled(!inserting && !m_readOnly && !m_record.number().isEmpty());
}

void ArtikelSeite::updateColours() {
    const QVariant stockValue = m_record.value(QStringLiteral("LAGERBESTAND"));
    const double stock = stockValue.toDouble();
    QColor c = kSkyBlue;
    // With no article and no edit the field stays sky blue. Otherwise negative stock is red and
    // stock below MINDESTBESTAND yellow: stock 3 with minimum 5 is yellow, stock -1 is red.
    if (!m_record.number().isEmpty() || isEditing()) {
        if (stock < 0)
            c = kRed;
        else if (m_record.value(QStringLiteral("MINDESTBESTAND")).toDouble() > stock)
            c = kYellow;
    }
    QWidget* w = field(QStringLiteral("LAGERBESTAND"));
    w->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(c.name()));
    w->setProperty("stockColour", c);
}

void ArtikelSeite::updateMemoIndicator() {
    const bool hasText = !m_memo->toPlainText().isEmpty();
    m_memoIndicator->setStyleSheet(hasText ? QStringLiteral("QLabel { background-color: red; color: white; }")
                                           : QString());
    m_memoIndicator->setProperty("memoFilled", hasText);
}

void ArtikelSeite::updateButtons() {
    const bool editing = isEditing();
    const bool hasArticle = !m_record.number().isEmpty() || editing;
    m_navButtons.value(QStringLiteral("NavInsert"))->setEnabled(!m_readOnly);
    m_navButtons.value(QStringLiteral("NavDelete"))->setEnabled(!m_readOnly && hasArticle);
    m_navButtons.value(QStringLiteral("NavPost"))->setEnabled(editing);
    m_navButtons.value(QStringLiteral("NavCancel"))->setEnabled(editing);
    m_navButtons.value(QStringLiteral("NavRefresh"))->setEnabled(!editing);
    m_vorgabenSpeichern->setEnabled(!m_readOnly);
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const QString& c = it.key();
        // A field is locked in read mode, for display-only columns, for the number outside
        // inserting, and when there is neither an article nor an edit.
        const bool locked = m_readOnly || displayOnly().contains(c) ||
                            (c == kNummer && m_state != State::Inserting) ||
                            (m_record.number().isEmpty() && !editing);
        // Line and memo edits turn read-only so their text can still be selected; other widgets
        // are disabled.
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setReadOnly(locked);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value()))
            m->setReadOnly(locked);
        else
            it.value()->setEnabled(!locked);
    }
    m_copyAction->setEnabled(!editing && !m_readOnly && !m_record.number().isEmpty());
}

// --- editing --------------------------------------------------------------------------------

void ArtikelSeite::fieldEdited(const QString& column) {
    // During loading and in read mode nothing is recorded as an edit.
    if (m_loading || m_readOnly)
        return;
    m_dirty.insert(column);
    if (column.startsWith(QLatin1String("ARTIKELBEZEICHNUNG")))
        field(column)->setToolTip(widgetText(field(column)));
    // The first edit of a shown article switches to editing; while inserting the state stays as it
    // is, and with no article the state does not change.
    if (m_state == State::Browsing && !m_record.number().isEmpty())
        setState(State::Editing);
}

bool ArtikelSeite::commitField(const QString& column) {
    if (!m_dirty.contains(column))
        return true;
    QWidget* w = field(column);
    const QString text = widgetText(w);
    const std::optional<QVariant> v = articles::parseInput(column, text);
    if (!v) {
        // The column is out of m_dirty while the warning is open, so a fieldLeft reached meanwhile
        // returns at once instead of warning again.
        m_dirty.remove(column); // asked once; the field keeps the text until corrected
        warn(this, settings::message(msgkey::ArtikelUngueltigerWert)
                       .arg(text, articles::fieldCaption(m_session.settings(), column)));
        m_dirty.insert(column);
        w->setFocus();
        return false;
    }
    m_record.set(column, *v);
    m_dirty.remove(column);
    // A changed minimum can switch the stock colour to or from yellow at once.
    if (column == QLatin1String("MINDESTBESTAND"))
        updateColours();
    return true;
}

bool ArtikelSeite::commitAll() {
    // Copied first because commitField changes m_dirty; stops at the first invalid field.
    const QStringList dirty = m_dirty.values();
    for (const QString& c : dirty)
        if (!commitField(c))
            return false;
    return true;
}

void ArtikelSeite::fieldLeft(const QString& column) {
    if (m_loading || !isEditing())
        return;
    if (!commitField(column))
        return;
    if (column == kNummer) {
        // Leaving an empty number while inserting fills in the store's proposal, if it gives one.
        if (m_state == State::Inserting && widgetText(field(kNummer)).isEmpty()) {
            const QString proposal = m_store.proposeNumber();
            if (!proposal.isEmpty()) {
                m_record.set(kNummer, proposal);
                displayField(kNummer);
            }
        }
    } else if (articles::fieldType(column) == articles::FieldType::Price) {
        // The factor is read now, so that a changed setting applies at once.
        const QString changed = articles::convertPrice(m_record, column, m_store.conversionFactor());
        // convertPrice returns the column it recomputed, or an empty string, and only that column
        // is redisplayed.
        if (!changed.isEmpty())
            displayField(changed);
    } else if (column == QLatin1String("BESTELLDATUM") || column == QLatin1String("LIEFERZEIT")) {
        // LIEFERTERMIN is redisplayed only when updateDeliveryDate reports a change after a new
        // order date or delivery time.
        if (articles::updateDeliveryDate(m_record))
            displayField(QStringLiteral("LIEFERTERMIN"));
    }
}

void ArtikelSeite::setState(State s) {
    // Same state is a no-op, so stateChanged fires only on a real change.
    if (m_state == s)
        return;
    m_state = s;
    updateNumberField();
    updateButtons();
    emit stateChanged(s);
}

void ArtikelSeite::showResult(const articles::SaveResult& r) {
    if (r.ok())
        return;
    if (r.kind == articles::MessageKind::Error)
        showError(this, r.message);
    else
        warn(this, r.message);
    // The field named in the result is brought to the front across sub-tabs and focused.
    if (QWidget* f = field(r.column)) {
        bringToFront(f);
        f->setFocus();
    }
}

bool ArtikelSeite::saveRecord() {
    if (!commitAll())
        return false;
    // On failure the state stays as it is, so the user can correct the input and save again.
    const articles::SaveResult r = m_store.save(m_record);
    if (!r.ok()) {
        displayField(kNummer); // a number drawn by the save stays
        showResult(r);
        return false;
    }
    m_dirty.clear();
    // Only after a successful save does the page return to browsing and announce the saved number.
    setState(State::Browsing);
    emit articleSaved(m_record.number());
    return true;
}

bool ArtikelSeite::saveArticle() {
    if (!isEditing())
        return true;
    // Taken before saving so the list can be placed near the old row if the number is not found
    // again.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    if (!saveRecord())
        return false;
    reloadList(m_record.number(), row);
    return true;
}

void ArtikelSeite::cancelEdit() {
    if (!isEditing())
        return;
    m_dirty.clear();
    // The state is set to browsing first because showArticle ignores calls during an edit;
    // reloading then drops every unsaved value.
    setState(State::Browsing);
    const QModelIndex i = m_grid->currentIndex();
    showArticle(i.isValid() ? m_list->articleNumber(i.row()) : QString());
}

void ArtikelSeite::newArticle() {
    if (m_readOnly)
        return;
    // An open edit is saved first; if that save fails, the edit stays and no new article is
    // started.
    if (isEditing() && !saveArticle())
        return;
    bringToFront(this);
    m_record = m_store.create();
    m_dirty.clear();
    setState(State::Inserting);
    display();
    QWidget* nr = field(kNummer);
    // The number gets the focus only if the field can take it.
    if (nr->isVisible() && nr->isEnabled())
        nr->setFocus();
}

void ArtikelSeite::copyArticle() {
    if (isEditing() || m_readOnly || m_record.number().isEmpty())
        return;
    // Copied by value before m_record is replaced by the store's copy.
    const articles::ArticleRecord source = m_record;
    bringToFront(this);
    m_record = m_store.copyOf(source);
    m_dirty.clear();
    setState(State::Inserting);
    display();
    field(kNummer)->setFocus();
}

void ArtikelSeite::deleteArticle() {
    if (m_readOnly)
        return;
    // Deleting while inserting only discards the unsaved article.
    if (m_state == State::Inserting) {
        cancelEdit();
        return;
    }
    const QString number = m_record.number();
    if (number.isEmpty())
        return;
    GuiAsker asker(this);
    // The store asks its questions through the dialog helper and reports one of four outcomes.
    const articles::DeleteResult r = m_store.remove(number, asker);
    switch (r.outcome) {
    case articles::DeleteResult::Cancelled:
        return;
    case articles::DeleteResult::Refused:
        warn(this, r.message);
        return;
    case articles::DeleteResult::Failed:
        showError(this, r.message);
        return;
    case articles::DeleteResult::Deleted:
        break;
    }
    m_dirty.clear();
    setState(State::Browsing);
    // The same row index is selected again, which is the next article or, after deleting the last
    // one, the new last row. Deleting row 4 of rows 0 to 4 leaves four rows, and row 3 is
    // selected.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    // m_moving mutes currentRowChanged while the grid is moved; showArticle then loads the target
    // once.
    m_moving = true;
    m_list->refresh();
    // Rows are fetched until the remembered row exists or the list is complete.
    while (row >= m_list->rowCount() && m_list->canFetchMore())
        m_list->fetchMore();
    const int target = std::min(row, m_list->rowCount() - 1);
    if (target >= 0)
        m_grid->setCurrentIndex(m_list->index(target, std::max(0, m_grid->currentIndex().column())));
    m_moving = false;
    emit articleDeleted(number);
    showArticle(target >= 0 ? m_list->articleNumber(target) : QString());
}

void ArtikelSeite::refresh() {
    if (isEditing())
        return;
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    reloadList(m_record.number(), row);
}

void ArtikelSeite::reloadList(const QString& keepNumber, int hintRow) {
    m_moving = true;
    m_list->refresh();
    // The kept article is searched with the old row as hint. If it is gone, the row at the hint
    // index is taken, or the last row if the list has become shorter.
    int row = keepNumber.isEmpty() ? -1 : m_list->rowOf(keepNumber, hintRow);
    if (row < 0 && hintRow >= 0) {
        while (hintRow >= m_list->rowCount() && m_list->canFetchMore())
            m_list->fetchMore();
        row = std::min(hintRow, m_list->rowCount() - 1);
    }
    if (row >= 0)
        m_grid->setCurrentIndex(m_list->index(row, std::max(0, m_grid->currentIndex().column())));
    m_moving = false;
    showArticle(row >= 0 ? m_list->articleNumber(row) : QString());
}

bool ArtikelSeite::setReadOnly(bool readOnly) {
    // Change mode without the right shows the refusal and falls back to read mode. If the page was
    // already read-only, nothing changes and false is returned.
    if (!readOnly && !m_session.mayChangeMasterData()) {
        inform(this, m_session.masterDataRefusal());
        readOnly = true;
        if (m_readOnly)
            return false;
    }
    // Entering read mode discards an open edit without saving.
    if (readOnly && isEditing())
        cancelEdit();
    m_readOnly = readOnly;
    m_modePanel->setText(readOnly ? QStringLiteral("Lesen") : QStringLiteral("Ändern"));
    QPalette p = m_modePanel->palette();
    p.setColor(QPalette::Window, readOnly ? kGreen : kRed);
    p.setColor(QPalette::WindowText, Qt::white);
    m_modePanel->setPalette(p);
    updateButtons();
    updateNumberField();
    emit readOnlyChanged(readOnly);
    return true;
}

// --- navigation -----------------------------------------------------------------------------

void ArtikelSeite::currentRowChanged(int row, int previous) {
    // Ignored while the page moves the grid itself.
    if (m_moving)
        return;
    const QString target = m_list->articleNumber(row);
    if (isEditing()) {
        // Leaving an edited article saves it. On failure the grid goes back to the previous row
        // and the edit stays open.
        if (!saveRecord()) {
            m_moving = true;
            if (previous >= 0)
                m_grid->setCurrentIndex(
                    m_list->index(previous, std::max(0, m_grid->currentIndex().column())));
            m_moving = false;
            return;
        }
        // After the save the list is refreshed and the target article located again by number,
        // with the clicked row as hint.
        reloadList(target, row);
        return;
    }
    showArticle(target);
}

bool ArtikelSeite::moveTo(int row) {
    // Rows are fetched until the wanted row exists; a row still out of range returns false without
    // moving.
    while (row >= m_list->rowCount() && m_list->canFetchMore())
        m_list->fetchMore();
    if (row < 0 || row >= m_list->rowCount())
        return false;
    m_grid->setCurrentIndex(m_list->index(row, std::max(0, m_grid->currentIndex().column())));
    return true;
}

void ArtikelSeite::first() {
    moveTo(0);
}

void ArtikelSeite::prior() {
    const QModelIndex i = m_grid->currentIndex();
    // At the first row prior stays there; with no current row, prior and next both go to row 0.
    moveTo(i.isValid() ? std::max(0, i.row() - 1) : 0);
}

void ArtikelSeite::next() {
    const QModelIndex i = m_grid->currentIndex();
    moveTo(i.isValid() ? i.row() + 1 : 0);
}

void ArtikelSeite::last() {
    // All rows are loaded first so the last row is the true end of the list; an empty list gives
    // -1, and moveTo then does nothing.
    while (m_list->canFetchMore())
        m_list->fetchMore();
    moveTo(m_list->rowCount() - 1);
}

} // namespace tolvex::ui
