/*
 * Builds and runs the warehouse settings dialog, whose nine tabs edit two rows through one
 * SettingsBinder. One SettingsEdit works on ALSYSTEM over the lager connection and the other on
 * the workstation's ALSYSTEMPRV over the private connection. The dialog also holds the rights
 * page, the lookup-table editor and the info-line colour choice. The constructor builds every page
 * and then loads all bound fields once; showEvent refreshes the colours, the serial-number choice
 * and the lookup table each time the dialog appears. save writes the fields, the changed rights
 * and the colours; done discards unsaved edits, closes the lookup table and hands the colours to
 * the main window.
 */
#include "einstellungenformular.h"

#include "artikelinfozeile.h"

#include "app/rights.h"
#include "arbeitsplatzrechteseite.h"
#include "articles/articlelist.h"
#include "articles/lookuptables.h"
#include "db/log.h"
#include "dialogs.h"
#include "hauptformular.h"
#include "lagerdefinitionformular.h"
#include "reports/catalogue.h"
#include "reports/reportcontrol.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// Literals are read as UTF-8, so captions with umlauts such as "Straße" keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Reads the built-in message catalogue directly rather than going through settings::message.
QString catalogueText(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

// Captions and stored codes are paired by index: "Ja" stores "J", "Nein" stores "N" and "Fragen"
// stores "F". Both lists must keep the same order and length.
const QStringList kJaNeinFragen = {S("Ja"), S("Nein"), S("Fragen")};
const QVariantList kJNF = {S("J"), S("N"), S("F")};

} // namespace

// In the header, the rows are declared before the SettingsEdit members, so m_systemRow and
// m_privateRow already exist when m_system and m_private take them.
EinstellungenFormular::EinstellungenFormular(app::Session& session, HauptFormular& main)
    : QDialog(&main), m_session(session), m_main(main), m_systemRow(session.settings()),
      m_privateRow(session.rights()), m_system(session.lager(), QStringLiteral("ALSYSTEM"), m_systemRow),
      m_private(session.privat(), QStringLiteral("ALSYSTEMPRV"), m_privateRow) {
    setObjectName(QStringLiteral("EinstellungenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Einstellungen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControlEinstellungen"));
    layout->addWidget(m_tabs, 1);

    // The rights page gets no parent here. scrolled() puts it into a scroll area, and setWidget
    // makes the area its owner.
    m_rights = new ArbeitsplatzrechteSeite(session, ArbeitsplatzrechteSeite::Art::Lager);
    // This flag sits on the rights page, but it is bound to the shared row, not to the workstation
    // row.
    m_rights->extraArea()->addWidget(m_fields.flag(m_system, QStringLiteral("DATEN_SOFORT_AENDERN_MOEGLICH"),
                                                   S("Stammdaten ändern sofort möglich"), m_rights));
    m_tabs->addTab(scrolled(m_rights), S("Arbeitsplatzrechte"));
    m_tabs->addTab(scrolled(buildGeneral()), S("Allgemeine Vorgaben"));
    m_tabs->addTab(scrolled(buildMovements()), S("Warenein-/-ausgang/-umbuch."));
    m_tabs->addTab(scrolled(buildMultiLocation()), S("Multilagerort"));
    m_tabs->addTab(scrolled(buildPrinting()), S("Drucken/Designer"));
    m_tabs->addTab(scrolled(buildUsers()), S("Benutzerdaten"));
    m_tabs->addTab(scrolled(buildDatabase()), S("Datenbank"));
    m_tabs->addTab(scrolled(buildColours()), S("Farbmenü"));
    m_tabs->addTab(scrolled(buildMessages()), S("Meldungen"));

    // Closing goes through reject() and so through done(), which discards unsaved edits. Save
    // leaves the dialog open.
    layout->addWidget(settingsButtons(
        this, [this] { save(); }, [this] { reject(); }));
    // load() fills only the fields already bound, so it must come after every build call. A field
    // bound later would stay empty until the next discard.
    m_fields.load();
    resize(1200, 700);
}

EinstellungenFormular::~EinstellungenFormular() = default;

QWidget* EinstellungenFormular::buildGeneral() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(S("Letzte Artikelnummer"), m_fields.number(m_system, QStringLiteral("ARTIKELNUMMER"), page));
    form->addRow(S("Letzte Lieferantennummer"),
                 m_fields.number(m_system, QStringLiteral("LIEFERANTENNUMMER"), page));
    QLineEdit* factor = m_fields.number(m_system, QStringLiteral("EURO_UMRECHNUNGSFAKTOR"), page);
    factor->setToolTip(S("1 EURO = x 2. Währung"));
    form->addRow(S("EURO Umrechnungsfaktor"), factor);
    form->addRow(QString(), m_fields.flag(m_system, QStringLiteral("ZWEITEWAEHRUNGZEIGEN"),
                                          S("2. Währung zeigen"), page));
    form->addRow(S("Haltbarkeit Vorwarnzeit/Tage"),
                 m_fields.number(m_system, QStringLiteral("ARTIKELHALTBARKEIT_VORLAUF_TAGE"), page));
    form->addRow(S("Anzahl sichtb. Freifelder"),
                 m_fields.count(m_system, QStringLiteral("STAMMD_ANZ_SICHTB_FREIFELDER"), page));
    form->addRow(S("Bezeichnung Artikelbezeichnung"),
                 m_fields.text(m_system, QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG"), page));
    // Covers the suffixed columns BEZEICHNUNG_ARTIKELBEZEICHNUNG2 and …3; the first column has no
    // suffix.
    for (int n : {2, 3})
        form->addRow(
            S("Bezeichnung Artikelbezeichnung") + QString::number(n),
            m_fields.text(m_system, QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG%1").arg(n), page));
    // Binds the columns BEZEICHNUNG_FREIFELD1 through BEZEICHNUNG_FREIFELD10.
    for (int n = 1; n <= 10; ++n)
        form->addRow(S("Bezeichnung Freifeld") + QString::number(n),
                     m_fields.text(m_system, QStringLiteral("BEZEICHNUNG_FREIFELD%1").arg(n), page));
    form->addRow(QString(), m_fields.flag(m_system, QStringLiteral("NACHSCHLAGEFELDER_ABSCHLIESSEN"),
                                          S("Nachschlagefelder abschließen"), page));
    return page;
}

QWidget* EinstellungenFormular::buildMovements() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    form->addRow(S("Report drucken"),
                 m_fields.choice(m_system, QStringLiteral("AUSGANG_DRUCKEN"), kJaNeinFragen, kJNF, page));
    // The combo is kept in a member so that updateSerialChoice can enable or disable it on every
    // show.
    m_serialChoice = m_fields.choice(m_system, QStringLiteral("WARENAUSGANG_MANUELL_FIFO_LIFO"),
                                     {S("Manuell"), S("FiFo")}, {S("M"), S("F")}, page);
    form->addRow(S("Serien- / Chargennummern ausbuchen"), m_serialChoice);
    form->addRow(S("Bemerkungsfelder m. Nachschlagefunktion"),
                 m_fields.choice(m_system, QStringLiteral("WEWAWU_NACHSCHLAGEFELDER_MODUS"),
                                 {S("Ja / Offen (Neue Werte zufügen)"),
                                  S("Ja / Geschlossen (Keine mehr zufügen)"), S("Nein")},
                                 {S("O"), S("G"), S("N")}, page));
    form->addRow(S("Lagerorte grafisch"),
                 m_fields.choice(m_system, QStringLiteral("WARENBEWEGUNGEN_GRAFISCH"), {S("Ja"), S("Nein")},
                                 {S("J"), S("N")}, page));
    form->addRow(S("Preisfeld aktivieren"),
                 m_fields.choice(m_system, QStringLiteral("WE_PREIS_MODUS"),
                                 {S("Ja / Preis in EK"), S("Ja / Mischpreis in EK"), S("Nein")},
                                 {S("J"), S("M"), S("N")}, page));
    form->addRow(S("Letzte vergeb. Wareneingangsnummer"),
                 m_fields.number(m_system, QStringLiteral("WENUMMER"), page));
    form->addRow(S("Letzte vergeb. Warenausgangsnummer"),
                 m_fields.number(m_system, QStringLiteral("WANUMMER"), page));
    form->addRow(S("Letzte vergeb. Warenumbuchungsnummer"),
                 m_fields.number(m_system, QStringLiteral("WUNUMMER"), page));
    layout->addLayout(form);

    auto* kinds = new QHBoxLayout;
    // Each movement kind's code builds its column names. For "WE" these are
    // WE_ANZ_SICHTB_BEMERKUNGSFELDER, BEZEICHNUNG_WE_BEMERKUNG1 to 10 and BEZEICHNUNG_WE_NUMMER.
    struct Kind {
        const char* title;
        const char* code;
        const char* numberCaption;
    };
    for (const Kind& k :
         {Kind{"Wareneingang", "WE", "Wareneingangs-Nr."}, Kind{"Warenausgang", "WA", "Warenausgangs-Nr."},
          Kind{"Warenumbuchung", "WU", "Warenumbuchungs-Nr."}}) {
        auto* box = new QGroupBox(S(k.title), page);
        auto* f = new QFormLayout(box);
        const QString code = QLatin1String(k.code);
        f->addRow(S("Anzahl sichtb. Bem.Felder"),
                  m_fields.count(m_system, code + QStringLiteral("_ANZ_SICHTB_BEMERKUNGSFELDER"), box));
        // The first caption has no number ("Bemerkung"), while its column is BEMERKUNG1. From n =
        // 2 on, caption and column carry the same number.
        for (int n = 1; n <= 10; ++n)
            f->addRow(
                S("Bemerkung") + (n > 1 ? QString::number(n) : QString()),
                m_fields.text(m_system, QStringLiteral("BEZEICHNUNG_%1_BEMERKUNG%2").arg(code).arg(n), box));
        f->addRow(S(k.numberCaption),
                  m_fields.text(m_system, QStringLiteral("BEZEICHNUNG_%1_NUMMER").arg(code), box));
        kinds->addWidget(box);
    }
    layout->addLayout(kinds);
    layout->addStretch(1);
    return page;
}

QWidget* EinstellungenFormular::buildMultiLocation() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The captions are long, so every field is placed below its label instead of beside it.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(
        S("Welche Lagerorte beim Wareneingang/Warenumbuchung vorschlagen"),
        m_fields.choice(m_system, QStringLiteral("LAGERORTVORSCHLAG"),
                        {S("Alle (keine Einschränkungen)"),
                         S("Alle (Sperren, Lager und Lagerorttypen beachten)"), S("Alle freien (dto.)"),
                         S("Alle freien (dto., max. Menge Artikel pro Lagerort = 1)"),
                         S("Alle freien und dem Artikel bereits zugeordneten (dto)")},
                        {S("A"), S("AST"), S("AF"), S("AF1"), S("AFZ")}, page));
    form->addRow(S("Lagerort bei Nullbestand freigeben"),
                 m_fields.choice(m_system, QStringLiteral("LAGERORT_FREIGEBEN"), kJaNeinFragen, kJNF, page));
    return page;
}

QWidget* EinstellungenFormular::buildPrinting() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // customer=false makes the box use the warehouse report control and the main designer choices.
    layout->addWidget(new DesignerBox(m_session, reports::mainDesignerChoices(), /*customer=*/false, page));
    layout->addWidget(
        m_fields.flag(m_private, QStringLiteral("DRUCKDIALOG_ZEIGEN"), S("Druckdialog vor Ausdruck"), page));
    layout->addStretch(1);
    return page;
}

QWidget* EinstellungenFormular::buildUsers() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* clerks = new QGroupBox(S("Sachbearbeiter"), page);
    auto* cf = new QFormLayout(clerks);
    // The ten clerk edits are collected in order 1 to 10. printClerks relies on that order to name
    // its variables.
    for (int n = 1; n <= 10; ++n) {
        QLineEdit* e = m_fields.text(m_system, QStringLiteral("SACHBEARBEITER%1").arg(n), clerks);
        m_clerks << e;
        cf->addRow(S("Sachbearbeiter") + QString::number(n), e);
    }
    auto* print = new QPushButton(S("Dr&ucken"), clerks);
    print->setObjectName(QStringLiteral("ButtonSachbearbeiterDrucken"));
    print->setToolTip(S("Druckt die angezeigten Sachbearbeiter als Barcodes"));
    connect(print, &QPushButton::clicked, this, &EinstellungenFormular::printClerks);
    cf->addRow(QString(), print);
    layout->addWidget(clerks, 0, Qt::AlignTop);

    auto* company = new QGroupBox(S("Firma"), page);
    auto* ff = new QFormLayout(company);
    for (int n = 1; n <= 4; ++n)
        ff->addRow(S("Name") + QString::number(n),
                   m_fields.text(m_system, QStringLiteral("FIRMA_NAME%1").arg(n), company));
    ff->addRow(S("Straße"), m_fields.text(m_system, QStringLiteral("FIRMA_STRASSE"), company));
    ff->addRow(S("Plz."), m_fields.text(m_system, QStringLiteral("FIRMA_PLZ"), company));
    ff->addRow(S("Ort"), m_fields.text(m_system, QStringLiteral("FIRMA_ORT"), company));
    ff->addRow(S("Land"), m_fields.text(m_system, QStringLiteral("FIRMA_LAND"), company));
    layout->addWidget(company, 0, Qt::AlignTop);
    return page;
}

QWidget* EinstellungenFormular::buildDatabase() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The box is not opened here; showEvent opens the chosen table when the dialog is shown.
    m_lookup = new NachschlageBox(m_session.lager(), articles::warehouseLookupTables(), page);
    // Before a location-type entry is deleted, this hook switches off the main window's filter.
    m_lookup->beforeLocationTypeCheck = [this] { m_main.switchFilterOff(); };
    layout->addWidget(m_lookup, 1);

    const db::ConnectionParams& lager = m_session.lager().params();
    // The tooltip repeats the label text, so host and database stay readable when the label is cut
    // off.
    auto* db = new QLabel(S("Datenbank: ") + lager.host + S(" - ") + lager.database, page);
    db->setObjectName(QStringLiteral("LabelDatenbank"));
    db->setToolTip(db->text());
    auto* dbPrivate = new QLabel(S("Datenbank/Priv.: ") + m_session.privat().params().database, page);
    dbPrivate->setObjectName(QStringLiteral("LabelDatenbankPriv"));
    dbPrivate->setToolTip(dbPrivate->text());
    layout->addWidget(db);
    layout->addWidget(dbPrivate);

    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(S("Tab. Ansichten Reset"), page);
    reset->setObjectName(QStringLiteral("ButtonAnsichtenReset"));
    reset->setToolTip(
        S("Macht alle Änderungen der tab. Ansichten (Breite, Sortierung) im Programm rückgängig"));
    connect(reset, &QPushButton::clicked, this, &EinstellungenFormular::resetLayouts);
    auto* define = new QPushButton(S("Lager/Lagerorte definieren"), page);
    define->setObjectName(QStringLiteral("ButtonLagerDefinieren"));
    // An existing LagerDefinitionFormular child is reused, so repeated clicks raise one window
    // instead of making more. Qt::Window makes it a top-level window while it remains a child of
    // the dialog, which keeps ownership and lets findChild find it.
    connect(define, &QPushButton::clicked, this, [this] {
        auto* w = findChild<LagerDefinitionFormular*>();
        if (!w)
            w = new LagerDefinitionFormular(m_session, this);
        w->setWindowFlag(Qt::Window);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
    });
    buttons->addWidget(reset);
    buttons->addWidget(define);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QWidget* EinstellungenFormular::buildColours() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(S("Artikel-Infozeile"), page);
    auto* row = new QHBoxLayout(box);
    m_sample = new QLabel(S("Artikelnummer"), box);
    m_sample->setObjectName(QStringLiteral("LabelFarbmuster"));
    m_sample->setAutoFillBackground(true);
    m_sample->setMinimumWidth(160);
    m_sample->setContentsMargins(8, 4, 8, 4);
    auto* text = new QPushButton(S("  Text-Farbe"), box);
    text->setObjectName(QStringLiteral("ButtonTextFarbe"));
    auto* background = new QPushButton(S("Hintergrund-Farbe"), box);
    background->setObjectName(QStringLiteral("ButtonHintergrundFarbe"));
    connect(text, &QPushButton::clicked, this, [this] {
        // The colour dialog starts from the current colour. An invalid result means it was
        // cancelled, and nothing changes.
        const QColor c = QColorDialog::getColor(m_text, this);
        if (c.isValid())
            takeTextColour(c);
    });
    connect(background, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_background, this);
        if (c.isValid())
            takeBackgroundColour(c);
    });
    row->addWidget(m_sample);
    row->addWidget(text);
    row->addWidget(background);
    row->addStretch(1);
    layout->addWidget(box);
    layout->addStretch(1);
    // The starting colours come from the main window; showEvent reads them again on every show.
    m_text = m_main.infoLineTextColour();
    m_background = m_main.infoLineBackgroundColour();
    showSample();
    return page;
}

QWidget* EinstellungenFormular::buildMessages() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Caption n-1 belongs to column MELDUNG n. There are five captions for five workstation flags.
    const char* captions[] = {"WE - Frage: Noch einen Wareneingang erfassen",
                              "WA - Frage: Noch einen Warenausgang erfassen",
                              "WU - Frage: Noch eine Warenumbuchung erfassen",
                              "WE - Frage: Keinen Kunden gewählt", "WA - Frage: Keinen Kunden gewählt"};
    for (int n = 1; n <= 5; ++n)
        layout->addWidget(
            m_fields.flag(m_private, QStringLiteral("MELDUNG%1").arg(n), S(captions[n - 1]), page));
    layout->addStretch(1);
    return page;
}

// Paints the sample through the WindowText and Window palette roles. The background shows only
// because autoFillBackground was switched on for the label.
void EinstellungenFormular::showSample() {
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, m_text);
    p.setColor(QPalette::Window, m_background);
    m_sample->setPalette(p);
}

// Changes only the dialog's copy; done() passes it to the main window.
void EinstellungenFormular::takeTextColour(const QColor& colour) {
    m_text = colour;
    showSample();
}

void EinstellungenFormular::takeBackgroundColour(const QColor& colour) {
    m_background = colour;
    showSample();
}

// Prefers the rights panel's current, possibly unsaved, value and otherwise falls back to the
// rights the session read at start. For example, a panel value of "N" disables the choice even if
// the session rights allow serials.
void EinstellungenFormular::updateSerialChoice() {
    const QMap<QString, QString> panel = m_rights->values();
    const bool serials = panel.contains(QStringLiteral("SERCHARGE_ZEIGEN"))
                             ? panel.value(QStringLiteral("SERCHARGE_ZEIGEN")) == QLatin1String("J")
                             : app::WarehouseRights::from(m_session.rights()).serials;
    m_serialChoice->setEnabled(serials);
}

// Each show starts from the main window's current colours. The lookup table is reopened only when
// done() has closed it.
void EinstellungenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_text = m_main.infoLineTextColour();
    m_background = m_main.infoLineBackgroundColour();
    showSample();
    updateSerialChoice();
    if (!m_lookup->isOpen())
        m_lookup->openChosen();
}

// Runs however the dialog ends. Both rows are discarded and the fields reloaded, and the chosen
// colours are applied to the main window whether or not they were saved.
void EinstellungenFormular::done(int result) {
    discardSettings(m_fields, m_system, m_private);
    m_lookup->closeTable();
    m_main.setInfoLineColours(m_text, m_background);
    QDialog::done(result);
}

// writeSettings saves the shared row before the workstation row, then the colours are set and the
// workstation row is saved again. A DbError at any step shows the error and returns false; steps
// already done stay written.
bool EinstellungenFormular::save() {
    try {
        writeSettings(m_fields, m_system, m_private, m_rights->changedValues());
        m_private.set(QStringLiteral("FARBE_INFOZEILE_FONT"), storedColourNumber(m_text));
        m_private.set(QStringLiteral("FARBE_INFOZEILE_HINTERGRUND"), storedColourNumber(m_background));
        m_private.save();
    } catch (const db::DbError& e) {
        showDbError(this, catalogueText(msgkey::EinstellungenNichtGespeichert), e);
        return false;
    }
    inform(this, catalogueText(msgkey::EinstellungenGespeichert));
    return true;
}

void EinstellungenFormular::resetLayouts() {
    // Nothing is reset unless the user answers yes.
    if (!askYesNo(this, settings::message(msg::AnsichtenZuruecksetzen)))
        return;
    try {
        articles::resetLayouts(m_session);
    } catch (const db::DbError& e) {
        showDbError(this, catalogueText(msgkey::EinstellungenNichtGespeichert), e);
        return;
    }
    inform(this, settings::message(msg::AnsichtenZurueckgesetzt));
}

// The report data is the main window's current article list statement with its bound values.
// Without an article list, the session's base article query is used instead.
void EinstellungenFormular::printClerks() {
    ReportUi frontend(this);
    std::unique_ptr<reports::ReportControl> control = reports::warehouseReportControl(m_session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Sachbearbeiter");
    job.project = QStringLiteral("Sachbearbeiter.lst");
    if (const articles::ArticleListModel* list = m_main.articleList()) {
        job.data.statement = list->statement();
        job.data.params = reports::namedParams(list->statement(), list->boundValues());
    } else {
        job.data.statement = m_session.baseArticleQuery();
    }
    job.target = reports::Target::Preview;
    job.printOptions = false;
    // Passes the clerk texts as shown, saved or not, as variables Sachbearbeiter1 to
    // Sachbearbeiter10, in m_clerks order.
    for (int n = 1; n <= m_clerks.size(); ++n)
        job.extras.variables.append({QStringLiteral("Sachbearbeiter%1").arg(n), m_clerks.at(n - 1)->text()});
    control->run(job);
}

void addSettingsEntries(HauptFormular& main) {
    // The main window is the dialog's parent and owns it. Each menu trigger calls exec() on this
    // same instance, so the tab, the lookup table and the rights panel stay as they were between
    // openings.
    auto* dialog = new EinstellungenFormular(main.session(), main);
    QAction* entry = menuOf(main, QStringLiteral("&Optionen"))->addAction(QStringLiteral("Einstellungen"));
    entry->setObjectName(QStringLiteral("ActionEinstellungen"));
    QObject::connect(entry, &QAction::triggered, dialog, [dialog] { dialog->exec(); });
}

} // namespace tolvex::ui
