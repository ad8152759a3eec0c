/*
 * Lists an article's booking templates of one kind in a read-only grid and lets the user pick one
 * or delete one. columnsOf decides the columns by kind and visible remarks. The constructor turns
 * them into headers and keeps their value functions in m_values, which reload() applies to each
 * template of m_list. copyMarked stores the chosen template and accepts. deleteMarked hands the
 * list and current row to movements::deleteTemplate and reloads on success. Questions go through
 * asker().
 */
#include "quickbuchformular.h"

#include "app/numbers.h"
#include "db/log.h"
#include "dialogs.h"
#include "settings/messages.h"
#include "spaltenbreiten.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tolvex::ui {

using movements::Kind;

namespace {

// A column of the grid: its caption and the value of a template.
struct Column {
    QString caption;
    std::function<QString(const movements::BookingTemplate&)> value;
};

// Order: quantity, then the source store and place unless it is a receipt, then the target unless
// it is an issue, then the clerk and the remarks. A transfer with two visible remarks thus gives 1
// + 2 + 2 + 1 + 2 = 8 columns.
QList<Column> columnsOf(Kind kind, int visibleRemarks, const QStringList& captions) {
    QList<Column> c;
    c << Column{QStringLiteral("Menge"), [](const auto& t) { return app::formatGermanNumber(t.menge); }};
    if (kind != Kind::Receipt) {
        c << Column{QStringLiteral("Ausgangslager"),
                    [](const auto& t) { return QString::number(t.ausgang.lager); }}
          << Column{QStringLiteral("Auasgangslagerort"), [](const auto& t) { return t.ausgang.ort; }};
    }
    if (kind != Kind::Issue) {
        c << Column{QStringLiteral("Eingangslager"),
                    [](const auto& t) { return QString::number(t.eingang.lager); }}
          << Column{QStringLiteral("Eingangslagerort"), [](const auto& t) { return t.eingang.ort; }};
    }
    c << Column{QStringLiteral("Sachbearbeiter"), [](const auto& t) { return t.sachbearbeiter; }};
    // Remark columns are capped at ten, whatever visibleRemarks says. captions.value(i) yields an
    // empty header when fewer captions are given.
    for (int i = 0; i < visibleRemarks && i < 10; ++i)
        c << Column{captions.value(i), [i](const auto& t) { return t.bemerkungen[i]; }};
    return c;
}

} // namespace

QString quickbuchTitle(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("TOLVEX Lager 2 - Buchungsvorlagen f. Wareneingänge");
    case Kind::Issue:
        return QStringLiteral("TOLVEX Lager 2 - Buchungsvorlagen f. Warenausgänge");
    case Kind::Transfer:
        // Transfer falls out of the switch, so the final return also covers any value outside the
        // enum.
        break;
    }
    return QStringLiteral("TOLVEX Lager 2 - Buchungsvorlagen f. Warenumbuchungen");
}

QuickbuchFormular::QuickbuchFormular(app::Session& session, Kind kind, QString artikelnummer,
                                     int visibleRemarks, const QStringList& remarkCaptions, QWidget* parent)
    : QDialog(parent), m_session(session), m_kind(kind), m_artikel(std::move(artikelnummer)) {
    setObjectName(QStringLiteral("QuickbuchFormular"));
    setWindowTitle(quickbuchTitle(kind));
    setModal(true);
    resize(760, 360);
    auto* layout = new QVBoxLayout(this);

    const QList<Column> columns = columnsOf(kind, visibleRemarks, remarkCaptions);
    // The grid's column c and m_values[c] come from the same columns list in the same order, which
    // reload() relies on when filling cells.
    m_grid = new QTableWidget(0, int(columns.size()), this);
    m_grid->setObjectName(QStringLiteral("DBGridQuickbuch"));
    QStringList headers;
    for (const Column& c : columns)
        headers << c.caption;
    m_grid->setHorizontalHeaderLabels(headers);
    keepColumnsReadable(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* loeschen = button("SpeedBtnVorgabeLoeschen", QStringLiteral("L&öschen      "),
                                   QStringLiteral("Löscht die markierte Buchungsvorlage"));
    QPushButton* kopieren = button("SpeedBtnQuickbuchKopieren", QStringLiteral("&Kopieren"),
                                   QStringLiteral("Kopiert die markierte Vorlage in die Buchungsfelder"));
    QPushButton* abbrechen =
        button("SpeedBtnQuickbuchCancel", QStringLiteral("&Abbrechen"),
               QStringLiteral("Schließt das Formular ohne eine Buchungsvorlage zu kopieren"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(loeschen, &QPushButton::clicked, this, &QuickbuchFormular::deleteMarked);
    connect(kopieren, &QPushButton::clicked, this, &QuickbuchFormular::copyMarked);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // This must come before reload(), whose cell loop is bounded by m_values.size(). Reversed, the
    // rows would be created without items.
    for (const Column& c : columns)
        m_values.push_back(c.value);
    reload();
}

QuickbuchFormular::~QuickbuchFormular() = default;

app::Asker& QuickbuchFormular::asker() {
    // A test asker takes precedence. The GUI asker is made on first need and lives as long as the
    // dialog.
    if (m_testAsker)
        return *m_testAsker;
    if (!m_guiAsker)
        m_guiAsker = std::make_unique<GuiAsker>(this);
    return *m_guiAsker;
}

void QuickbuchFormular::reload() {
    // Rows are dropped first, so a failed read shows an empty grid rather than stale rows.
    m_grid->setRowCount(0);
    try {
        m_list = movements::listTemplates(m_session.lager(), m_artikel, m_kind);
    } catch (const db::DbError& e) {
        // After a database error the list is empty, so copyMarked reports that there are no
        // templates instead of using old ones.
        m_list.clear();
        showDbError(this,
                    settings::MessageCatalogue::builtIn().text(msgkey::Datenbankfehler) + QLatin1Char(' ') +
                        e.databaseText(),
                    e);
    }
    m_grid->setRowCount(int(m_list.size()));
    for (int r = 0; r < m_list.size(); ++r)
        for (int c = 0; c < int(m_values.size()); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(m_values[c](m_list.at(r))));
    if (!m_list.isEmpty())
        m_grid->selectRow(0);
}

void QuickbuchFormular::copyMarked() {
    // With no templates there is nothing to choose: the user is told so, and the dialog closes as
    // rejected with chosen() still empty.
    if (m_list.isEmpty()) {
        asker().inform(settings::MessageCatalogue::builtIn().text(msg::KeineVorlagenZumKopieren));
        reject();
        return;
    }
    const int row = m_grid->currentRow();
    // A current row outside the list falls back to the first template. For example, row -1 when no
    // row is current gives index 0.
    m_chosen = m_list.at(row >= 0 && row < m_list.size() ? row : 0);
    accept();
}

void QuickbuchFormular::deleteMarked() {
    try {
        // The grid is read again only when deleteTemplate reports a deletion. Any confirmation it
        // needs goes through asker().
        if (movements::deleteTemplate(m_session.lager(), asker(), m_list, m_grid->currentRow()))
            reload();
    } catch (const app::QuestionUnanswered&) {
        return; // a closed question box: nothing deleted
    } catch (const db::DbError& e) {
        showDbError(this,
                    settings::MessageCatalogue::builtIn().text(msgkey::Datenbankfehler) + QLatin1Char(' ') +
                        e.databaseText(),
                    e);
        // After a database error the list is read again, so the grid matches what the database
        // holds now.
        reload();
    }
}

} // namespace tolvex::ui
