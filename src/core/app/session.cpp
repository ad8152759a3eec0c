/*
 * Builds the running Session and its derived answers. Start-up installs the database failure texts
 * and reads the start configuration, then opens the warehouse and private connections and loads
 * the ALSYSTEM and ALSYSTEMPRV rows. When asked and allowed, it also opens the three customer
 * connections and reads the customer rights. start() turns every DbError into a StartError, while
 * open() and openCustomerModule() let DbError through. The read-only and master-data answers all
 * come from the held ALSYSTEMPRV and ALSYSTEM rows, not from the database again.
 */
#include "session.h"

#include "db/log.h"
#include "db/schema.h"
#include "settings/messages.h"

namespace tolvex::app {

// The column list comes from the built-in schema, not from the database. For example, columns ID,
// NAME, Memo give "SELECT ID, NAME FROM Stammdaten", because the MEMO test ignores case.
QString makeBaseArticleQuery() {
    QStringList columns;
    const db::TableDef* t =
        db::Schema::builtIn().table(db::DatabaseKind::Lager, QStringLiteral("Stammdaten"));
    if (t) {
        for (const db::ColumnDef& c : t->columns)
            if (c.name.compare(QLatin1String("MEMO"), Qt::CaseInsensitive) != 0)
                columns << c.name;
    }
    // When the schema has no Stammdaten, or Stammdaten has only MEMO, the query falls back to "*",
    // which then does include MEMO.
    if (columns.isEmpty())
        columns << QStringLiteral("*");
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Stammdaten");
}

namespace {

// The database layer's failures carry the catalogue's words for a lost connection.
void setDatabaseFailureTexts() {
    db::setFailureTexts(
        {settings::message(msgkey::VerbindungVerloren), settings::message(msgkey::AusgangUnbekannt)});
}

} // namespace

std::unique_ptr<Session> Session::start(const StartOptions& options) {
    // Installed before any connection opens, so a failure in the opens below already carries the
    // catalogue's words.
    setDatabaseFailureTexts();
    const ConfigResult read = readStartConfig(options.folders);
    // A missing or unreadable configuration ends start-up with the configuration's own key and an
    // empty detail.
    if (!read.config)
        throw StartError{read.errorKey, {}};

    std::unique_ptr<Session> s(new Session);
    s->m_folders = options.folders;
    s->m_config = *read.config;
    const QString prefix = options.connectionPrefix;
    // All targets are set first, then the warehouse and then the private connection open.
    const db::ConnectionParams lager = connectionTarget(s->m_config, s->m_folders, Target::Lager);
    const db::ConnectionParams privat = connectionTarget(s->m_config, s->m_folders, Target::Privat);
    // A failure opening either connection or loading the rows becomes one StartError. The
    // unique_ptr then destroys the partly built session together with any connection already
    // opened.
    try {
        s->m_lager = db::Connection::open(lager, prefix + QStringLiteral("ZConMain"));
        s->m_privat = db::Connection::open(privat, prefix + QStringLiteral("ZConPrv"));
        s->loadRows();
    } catch (const db::DbError& e) {
        throw StartError{QStringLiteral("start.keine_verbindung"), e.message()};
    }
    // Tests the raw ALSYSTEMPRV row rather than a WarehouseRights value. The customer module opens
    // only when both the option and the workstation's right hold.
    if (options.openCustomerModule && s->m_rights.flag(QStringLiteral("KUNDEN_ZEIGEN"))) {
        try {
            s->m_kundeMain =
                db::Connection::open(connectionTarget(s->m_config, s->m_folders, Target::KundeMain),
                                     prefix + QStringLiteral("ZConKundeMain"));
            s->m_kundePrivat =
                db::Connection::open(connectionTarget(s->m_config, s->m_folders, Target::KundePrivat),
                                     prefix + QStringLiteral("ZConKundePriv"));
            s->m_kundeLager =
                db::Connection::open(connectionTarget(s->m_config, s->m_folders, Target::KundeLager),
                                     prefix + QStringLiteral("ZConKundeLager"));
        } catch (const db::DbError& e) {
            throw StartError{QStringLiteral("start.kunden_keine_verbindung"), e.message()};
        }
        // Never throws a DbError: an unreadable AKSYSTEMPRV only withholds the customer rights.
        s->loadCustomerRights();
    }
    return s;
}

std::unique_ptr<Session> Session::open(const db::ConnectionParams& lager, const db::ConnectionParams& privat,
                                       const QString& connectionPrefix) {
    setDatabaseFailureTexts();
    std::unique_ptr<Session> s(new Session);
    // Only the first configuration line is synthesised, the one that names the mode. It becomes
    // "MYSQL" for a MySQL target, "LOKAL/U" for a target without a host, and otherwise the host
    // itself. m_folders stays empty.
    s->m_config.lines[0] = lager.backend == db::Backend::MySql ? QStringLiteral("MYSQL")
                           : lager.host.isEmpty()              ? QStringLiteral("LOKAL/U")
                                                               : lager.host;
    s->m_lager = db::Connection::open(lager, connectionPrefix + QStringLiteral("ZConMain"));
    s->m_privat = db::Connection::open(privat, connectionPrefix + QStringLiteral("ZConPrv"));
    s->loadRows();
    return s;
}

void Session::openCustomerModule(const db::ConnectionParams& kunden, const db::ConnectionParams& kundenPrivat,
                                 const db::ConnectionParams& lager, const QString& connectionPrefix) {
    // Must open before loadCustomerRights, which reads AKSYSTEMPRV through m_kundePrivat.
    m_kundeMain = db::Connection::open(kunden, connectionPrefix + QStringLiteral("ZConKundeMain"));
    m_kundePrivat = db::Connection::open(kundenPrivat, connectionPrefix + QStringLiteral("ZConKundePriv"));
    m_kundeLager = db::Connection::open(lager, connectionPrefix + QStringLiteral("ZConKundeLager"));
    loadCustomerRights();
}

void Session::loadCustomerRights() {
    try {
        // On failure m_customerRights keeps its earlier value, which in a fresh session is the
        // all-false initialiser.
        m_customerRightsRow = SettingsRow::load(m_kundePrivat, QStringLiteral("AKSYSTEMPRV"));
        m_customerRights = CustomerRights::from(m_customerRightsRow);
    } catch (const db::DbError& e) {
        db::logHandled(e, "customer rights not read; every customer right is withheld");
    }
}

void Session::loadRows() {
    // ALSYSTEM comes from the warehouse connection and ALSYSTEMPRV from the private one.
    m_settings = SettingsRow::load(m_lager, QStringLiteral("ALSYSTEM"));
    m_rights = SettingsRow::load(m_privat, QStringLiteral("ALSYSTEMPRV"));
    m_baseArticleQuery = makeBaseArticleQuery();
}

QString Session::windowTitle() const {
    QString title = QStringLiteral("TOLVEX Lager 2");
    if (isLocal())
        title += QStringLiteral(" (Lokal)");
    return title;
}

bool Session::startsReadOnly() const {
    // Read-only holds when the setting is exactly "N" or the workstation lacks RIGHTS. A
    // workstation without RIGHTS therefore starts read-only whatever the setting says.
    return m_settings.text(QStringLiteral("DATEN_SOFORT_AENDERN_MOEGLICH")) == QLatin1String("N") ||
           !mayChangeMasterData();
}

bool Session::mayChangeMasterData() const {
    return m_rights.flag(QStringLiteral("RIGHTS"));
}

QString Session::masterDataRefusal() const {
    // An empty string means the right is held, so a caller can test the result with isEmpty().
    return mayChangeMasterData() ? QString() : settings::message(msgkey::ArtikelKeinRechtStammdaten);
}

} // namespace tolvex::app
