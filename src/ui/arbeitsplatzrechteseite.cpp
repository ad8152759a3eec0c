/*
 * Builds a settings page of check boxes for either the warehouse rights or the customer rights of
 * the workstation. Each box is named after its right column and is ticked from the session's
 * rights at construction. The panel starts disabled; aendern() toggles it and unlocks only after
 * the entered password matches the one stored for the area, checked on the warehouse or customer
 * connection. values() and changedValues() turn the boxes into "J"/"N" per column, the latter only
 * for boxes that differ from their start tick. Clicks on an unlocked customer panel enable or
 * disable dependent boxes. neuesPasswort() requires the old password before it stores a new one.
 */
#include "arbeitsplatzrechteseite.h"

#include "app/rights.h"
#include "dialogs.h"
#include "passwortdialog.h"
#include "settings/messages.h"
#include "settings/password.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// The captions of the boxes, in the order of warehouseRightColumns() / customerRightColumns().
const char* const kLagerCaptions[] = {
    "Stammdaten neu/ändern",      "WE/WA buchen",
    "EK Preis Stammdaten zeigen", "VK Preis Stammdaten zeigen",
    "Bildverwaltung freigeben",   "Dokumentenverwaltung freigeben",
    "Artikelmemo freigeben",      "Bestellwesen freigeben",
    "Kundenverwaltung freigeben", "Seriennummer-/Chargenverwaltung freigeben"};
// The first four are rights within the warehouse; the others switch whole modules on.
constexpr int kLagerModulesFrom = 4;
// Captions of the customer boxes, indexed like customerRightColumns(); the constructor reads one
// caption per column by that index.
const char* const kKundenCaptions[] = {"Stammdaten bearbeiten",    "Aufträge / Offene Posten sehen",
                                       "Aufträge bearbeiten",      "Offene Posten sehen",
                                       "Offene Posten bearbeiten", "Offene Posten löschen"};

// Maps the page kind to its password area, which picks both the password table and the
// wrong-password messages.
settings::PasswordArea areaOf(ArbeitsplatzrechteSeite::Art art) {
    return art == ArbeitsplatzrechteSeite::Art::Lager ? settings::PasswordArea::Lager
                                                      : settings::PasswordArea::Kunden;
}

} // namespace

ArbeitsplatzrechteSeite::ArbeitsplatzrechteSeite(app::Session& session, Art art, QWidget* parent)
    : QWidget(parent), m_session(session), m_art(art) {
    setObjectName(QStringLiteral("ArbeitsplatzrechteSeite"));
    auto* layout = new QVBoxLayout(this);
    m_panel = new QGroupBox(art == Art::Lager ? QStringLiteral("Geschützte Arbeitsplatzeinstellungen")
                                              : QStringLiteral("Geschützte Kundeneinstellungen"),
                            this);
    m_panel->setObjectName(QStringLiteral("PanelGeschuetzt"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    layout->addWidget(m_panel);

    // The boxes start from the rights read at start, with the same rules the windows apply.
    QList<bool> ticks;
    QStringList columns;
    if (art == Art::Lager) {
        const app::WarehouseRights r = app::WarehouseRights::from(session.rights());
        // The order of this list has to match warehouseRightColumns() and kLagerCaptions, because
        // the loop pairs ticks, columns and captions by index.
        ticks = {r.masterData, r.booking, r.purchasePrices, r.salesPrices, r.pictures,
                 r.documents,  r.memo,    r.purchasing,     r.customers,   r.serials};
        columns = app::warehouseRightColumns();
    } else {
        const app::CustomerRights& r = session.customerRights();
        ticks = {r.changeCustomers, r.seeOrders,       r.changeOrders,
                 r.seeOpenItems,    r.changeOpenItems, r.deleteOpenItems};
        columns = app::customerRightColumns();
    }
    // The first boxes, indexes 0 to 3, sit directly in the panel. At index kLagerModulesFrom a
    // "Programm-Module" group is created once, and every later warehouse box goes into it because
    // boxLayout stays switched.
    QVBoxLayout* boxLayout = panelLayout;
    for (int i = 0; i < columns.size(); ++i) {
        if (art == Art::Lager && i == kLagerModulesFrom) {
            auto* modules = new QGroupBox(QStringLiteral("Programm-Module"), m_panel);
            modules->setObjectName(QStringLiteral("GroupProgrammModule"));
            boxLayout = new QVBoxLayout(modules);
            panelLayout->addWidget(modules);
        }
        const QString caption = QString::fromUtf8(art == Art::Lager ? kLagerCaptions[i] : kKundenCaptions[i]);
        // The box's parent is the widget of the current layout, so module boxes are children of
        // the nested group.
        auto* box = new QCheckBox(caption, boxLayout->parentWidget());
        box->setObjectName(columns.at(i));
        box->setChecked(ticks.at(i));
        boxLayout->addWidget(box);
        // atStart keeps the tick read at construction. Because changedValues() compares against
        // it, a box toggled twice back to its start value is not reported.
        m_rights.append({columns.at(i), box, ticks.at(i)});
        // Only customer boxes have dependencies. Each lambda captures its own column so
        // customerBoxClicked knows which box was clicked.
        if (art == Art::Kunden)
            connect(box, &QCheckBox::clicked, this,
                    [this, column = columns.at(i)](bool ticked) { customerBoxClicked(column, ticked); });
    }

    auto* buttons = new QHBoxLayout;
    m_aendern = new QPushButton(QStringLiteral("Än&dern"), this);
    m_aendern->setObjectName(QStringLiteral("BtnAendern"));
    m_aendern->setToolTip(
        QStringLiteral("Aktiviert nach einer Paßwortabfrage die diversen Arbeitsplatzrechte zur Änderung"));
    connect(m_aendern, &QPushButton::clicked, this, &ArbeitsplatzrechteSeite::aendern);
    m_neuesPasswort = new QPushButton(QStringLiteral("&Neues Paßwort vergeben"), this);
    m_neuesPasswort->setObjectName(QStringLiteral("BtnNeuesPasswort"));
    m_neuesPasswort->setToolTip(
        QStringLiteral("Zur Eingabe eines neuen Paßwortes für die Arbeitsplatzrechte"));
    connect(m_neuesPasswort, &QPushButton::clicked, this, &ArbeitsplatzrechteSeite::neuesPasswort);
    buttons->addWidget(m_aendern);
    buttons->addWidget(m_neuesPasswort);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_extra = new QVBoxLayout;
    layout->addLayout(m_extra);
    layout->addStretch(1);
    // The page starts locked, so isUnlocked() is false until aendern() accepts a password.
    lock();
}

ArbeitsplatzrechteSeite::~ArbeitsplatzrechteSeite() = default;

// Linear search over m_rights by column name; the same names are the boxes' object names.
QCheckBox* ArbeitsplatzrechteSeite::box(const QString& column) const {
    for (const Right& r : m_rights)
        if (r.column == column)
            return r.box;
    return nullptr;
}

QMap<QString, QString> ArbeitsplatzrechteSeite::values() const {
    QMap<QString, QString> out;
    // Every box is included whether the panel is locked or not: ticked gives "J", unticked "N".
    for (const Right& r : m_rights)
        out.insert(r.column, r.box->isChecked() ? QStringLiteral("J") : QStringLiteral("N"));
    return out;
}

QMap<QString, QString> ArbeitsplatzrechteSeite::changedValues() const {
    QMap<QString, QString> out;
    // Example: a box that started ticked and is now unticked yields its column with "N", and an
    // unchanged box yields nothing, so an untouched page gives an empty map.
    for (const Right& r : m_rights)
        if (r.box->isChecked() != r.atStart)
            out.insert(r.column, r.box->isChecked() ? QStringLiteral("J") : QStringLiteral("N"));
    return out;
}

bool ArbeitsplatzrechteSeite::isUnlocked() const {
    // The panel's enabled state is the lock flag itself; no separate member holds it.
    return m_panel->isEnabled();
}

const db::Connection& ArbeitsplatzrechteSeite::passwordConnection() const {
    // Warehouse passwords are checked on the warehouse connection, customer passwords on the main
    // customer connection.
    return m_art == Art::Lager ? m_session.lager() : m_session.kundeMain();
}

bool ArbeitsplatzrechteSeite::askPassword(QString* text) {
    return PasswortDialog::ask(this, text);
}

bool ArbeitsplatzrechteSeite::accepted(const QString& entered, const QString& refusal) {
    // A database failure is reported with the database text and counts as a refusal, so on error
    // the caller neither unlocks nor stores.
    try {
        if (settings::checkSettingsPassword(passwordConnection(), settings::passwordTable(areaOf(m_art)),
                                            entered))
            return true;
        // Reached only on a mismatch; the caller's refusal text says which password was wrong.
        showError(this, refusal);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler) + e.databaseText(), e);
    }
    return false;
}

void ArbeitsplatzrechteSeite::lock() {
    m_panel->setEnabled(false);
    // Boxes are disabled one by one as well as through the panel, so unlock() has to re-enable
    // each of them.
    for (const Right& r : m_rights)
        r.box->setEnabled(false);
}

void ArbeitsplatzrechteSeite::unlock() {
    m_panel->setEnabled(true);
    for (const Right& r : m_rights)
        r.box->setEnabled(true);
    // On unlock only this dependency is reapplied: R_OPLOESCHEN is usable only while R_OPAENDERN
    // is ticked. The other dependencies are set only by clicks.
    if (m_art == Art::Kunden)
        box(QStringLiteral("R_OPLOESCHEN"))->setEnabled(box(QStringLiteral("R_OPAENDERN"))->isChecked());
}

void ArbeitsplatzrechteSeite::aendern() {
    // A second press relocks at once; locking asks for no password.
    if (isUnlocked()) {
        lock();
        return;
    }
    QString entered;
    // Cancelling the password dialog leaves the panel locked and shows nothing.
    if (!askPassword(&entered))
        return;
    if (accepted(entered, settings::wrongPasswordMessage(areaOf(m_art))))
        unlock();
}

void ArbeitsplatzrechteSeite::neuesPasswort() {
    // The same cancel message is shown whichever of the two dialogs is cancelled.
    const QString cancelled = settings::message(msgkey::VorgangAbgebrochen);
    inform(this, settings::message(msgkey::PasswortBisherigesEingeben));
    QString old;
    if (!askPassword(&old)) {
        inform(this, cancelled);
        return;
    }
    // The old password has to match before a new one is asked for. On a mismatch or database
    // error, accepted() has already shown the message.
    if (!accepted(old, settings::wrongOldPasswordMessage(areaOf(m_art))))
        return;
    inform(this, settings::message(msgkey::PasswortNeuesEingeben));
    QString neu;
    if (!askPassword(&neu)) {
        inform(this, cancelled);
        return;
    }
    try {
        // Stored in the password table of this page's area, on the same connection the check used.
        settings::storeSettingsPassword(passwordConnection(), settings::passwordTable(areaOf(m_art)), neu);
    } catch (const db::DbError& e) {
        showDbError(this, settings::message(msgkey::Datenbankfehler) + e.databaseText(), e);
        return;
    }
    inform(this, settings::message(msgkey::PasswortGespeichert));
}

void ArbeitsplatzrechteSeite::enableBoxes(std::initializer_list<const char*> columns, bool enabled) {
    // Each name has to be a column of this page, since box() returns null for any other.
    for (const char* column : columns)
        box(QLatin1String(column))->setEnabled(enabled);
}

// Enables and disables only; a tick stays as it is and is stored as it stands.
void ArbeitsplatzrechteSeite::customerBoxClicked(const QString& column, bool ticked) {
    // Ignored while locked, so only clicks on an unlocked panel change which boxes can be used.
    if (!isUnlocked())
        return;
    // R_AUFTRAGOPSEHEN gates four boxes, R_OPSEHEN gates two and R_OPAENDERN gates R_OPLOESCHEN.
    // For example, unticking R_OPSEHEN disables R_OPAENDERN and R_OPLOESCHEN but leaves their
    // ticks, so values() still reports them as they are ticked.
    if (column == QLatin1String("R_AUFTRAGOPSEHEN"))
        enableBoxes({"R_OPSEHEN", "R_AUFTRAGAENDERN", "R_OPAENDERN", "R_OPLOESCHEN"}, ticked);
    else if (column == QLatin1String("R_OPSEHEN"))
        enableBoxes({"R_OPAENDERN", "R_OPLOESCHEN"}, ticked);
    else if (column == QLatin1String("R_OPAENDERN"))
        enableBoxes({"R_OPLOESCHEN"}, ticked);
}

} // namespace tolvex::ui
