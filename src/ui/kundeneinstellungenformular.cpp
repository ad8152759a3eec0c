/*
 * Builds the modal customer settings dialog. Its tabs cover workstation rights, general defaults,
 * printing designer, the customer-group lookup table and orders, bound to the AKSystem row of the
 * main customer connection and the AKSYSTEMPRV row of the private one. Fields made in buildGeneral
 * and buildOrders register with the SettingsBinder m_fields, which the constructor loads only
 * after every page exists. save writes the binder values through both edits together with the
 * rights page's changed values. done discards pending edits and closes the lookup table whenever
 * the dialog finishes. addCustomerSettingsEntries makes one dialog per call and opens it from the
 * Optionen menu.
 */
#include "kundeneinstellungenformular.h"

#include "arbeitsplatzrechteseite.h"
#include "articles/lookuptables.h"
#include "db/log.h"
#include "dialogs.h"
#include "kundenformular.h"
#include "reports/catalogue.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

QString S(const char* text) {
    // Converts UTF-8 literals, so captions with umlauts such as "ermäßigt" come out right.
    return QString::fromUtf8(text);
}

app::SettingsRow loadRow(const db::Connection& connection, const QString& table) {
    try {
        return app::SettingsRow::load(connection, table);
    } catch (const db::DbError& e) {
        // A failed read is logged and yields an empty row, so the dialog still opens.
        db::logHandled(e, "customer settings row not read; the dialog starts empty");
        return {};
    }
}

} // namespace

// m_systemRow and m_rightsRow are declared before m_system and m_private, so the rows are read
// before the edits that refer to them are built. Reordering those declarations would hand the
// edits unread rows.
KundenEinstellungenFormular::KundenEinstellungenFormular(app::Session& session, KundenFormular& customers)
    : QDialog(&customers), m_session(session), m_customers(customers),
      m_systemRow(loadRow(session.kundeMain(), QStringLiteral("AKSystem"))),
      m_rightsRow(loadRow(session.kundePrivat(), QStringLiteral("AKSYSTEMPRV"))),
      m_system(session.kundeMain(), QStringLiteral("AKSystem"), m_systemRow),
      m_private(session.kundePrivat(), QStringLiteral("AKSYSTEMPRV"), m_rightsRow) {
    setObjectName(QStringLiteral("KundenEinstellungenFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Kunden-Einstellungen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControlKundenEinstellungen"));
    layout->addWidget(m_tabs, 1);

    m_rights = new ArbeitsplatzrechteSeite(session, ArbeitsplatzrechteSeite::Art::Kunden);
    m_tabs->addTab(scrolled(m_rights), S("Arbeitsplatzrechte"));
    m_tabs->addTab(scrolled(buildGeneral()), S("Allgemeine Vorgaben"));

    auto* printing = new QWidget;
    auto* pl = new QVBoxLayout(printing);
    pl->addWidget(new DesignerBox(session, reports::customerDesignerChoices(), /*customer=*/true, printing));
    pl->addStretch(1);
    m_tabs->addTab(scrolled(printing), S("Drucken/Designer"));

    auto* database = new QWidget;
    auto* dl = new QVBoxLayout(database);
    m_lookup = new NachschlageBox(session.kundeMain(), {articles::customerGroupTable()}, database);
    dl->addWidget(m_lookup);
    m_tabs->addTab(scrolled(database), S("Datenbank"));
    m_tabs->addTab(scrolled(buildOrders()), S("Auftrag"));
    // Index 1 is "Allgemeine Vorgaben", following the order of the addTab calls above.
    m_tabs->setCurrentIndex(1);

    layout->addWidget(settingsButtons(
        this, [this] { save(); }, [this] { reject(); }));
    // Runs after all pages are built, because the pages register their fields while being built;
    // loading earlier would leave later fields empty.
    m_fields.load();
    resize(760, 600);
}

KundenEinstellungenFormular::~KundenEinstellungenFormular() = default;

QWidget* KundenEinstellungenFormular::buildGeneral() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(S("Letzte Kundennummer"),
                 m_fields.number(m_system, QStringLiteral("LETZTE_KDNUMMER"), page));
    // Ten captions bound to NAME_FREIFELD1 through NAME_FREIFELD10.
    for (int n = 1; n <= 10; ++n)
        form->addRow(S("Bezeichnung Freifeld") + QString::number(n),
                     m_fields.text(m_system, QStringLiteral("NAME_FREIFELD%1").arg(n), page));
    form->addRow(S("Mwst.-Satz normal"), m_fields.number(m_system, QStringLiteral("MWST_NORMAL"), page));
    form->addRow(S("Mwst.-Satz ermäßigt"),
                 m_fields.number(m_system, QStringLiteral("MWST_ERMAESSIGT"), page));
    return page;
}

QWidget* KundenEinstellungenFormular::buildOrders() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (int n = 1; n <= 4; ++n)
        form->addRow(S("Bezeichnung Freifeld") + QString::number(n),
                     m_fields.text(m_system, QStringLiteral("NAME_AUFTRAG_FREIFELD%1").arg(n), page));
    form->addRow(S("Letzte Auftragsnummer"),
                 m_fields.number(m_system, QStringLiteral("LETZTE_AUFTRAGSNUMMER"), page));
    form->addRow(S("Letzte Angebotsnummer"),
                 m_fields.number(m_system, QStringLiteral("LETZTE_ANGEBOTSNUMMER"), page));
    form->addRow(QString(), m_fields.flag(m_system, QStringLiteral("AUFTRAGSNUMMER_FREI_VERGEBEN"),
                                          S("Auftragsnr. änderbar"), page));
    return page;
}

void KundenEinstellungenFormular::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The lookup table opens on the first show, and again after done closed it.
    if (!m_lookup->isOpen())
        m_lookup->openChosen();
}

void KundenEinstellungenFormular::done(int result) {
    // Runs for every result, so edits not written by save are dropped. The lookup is closed here,
    // and showEvent reopens it on the next show.
    discardSettings(m_fields, m_system, m_private);
    m_lookup->closeTable();
    QDialog::done(result);
}

bool KundenEinstellungenFormular::save() {
    try {
        // The rights page's changed values are written together with the two settings rows.
        writeSettings(m_fields, m_system, m_private, m_rights->changedValues());
    } catch (const db::DbError& e) {
        showDbError(this, settings::MessageCatalogue::builtIn().text(msgkey::EinstellungenNichtGespeichert),
                    e);
        // On a database error the message is shown and false returned; the dialog stays open with
        // its edits.
        return false;
    }
    // Success only informs; closing is left to the dialog's buttons.
    inform(this, settings::MessageCatalogue::builtIn().text(msgkey::KundenEinstellungenGespeichert));
    return true;
}

void addCustomerSettingsEntries(KundenFormular& customers, app::Session& session) {
    // Without the customer module neither the dialog nor the menu entry is made.
    if (!session.hasCustomerModule())
        return;
    // Parented to the customer window, so the dialog lives as long as that window.
    auto* dialog = new KundenEinstellungenFormular(session, customers);
    QAction* entry =
        menuOf(customers, QStringLiteral("Optionen"))->addAction(QStringLiteral("Einstellungen"));
    entry->setObjectName(QStringLiteral("ActionKundenEinstellungen"));
    // The dialog is the connection's context, so the entry is disconnected if the dialog is
    // destroyed.
    QObject::connect(entry, &QAction::triggered, dialog, [dialog] { dialog->exec(); });
}

} // namespace tolvex::ui
