#pragma once

#include "changes.h"
#include "db/connection.h"
#include "rights.h"
#include "startconfig.h"
#include "systemsettings.h"

#include <QString>
#include <memory>
#include <optional>

namespace tolvex::app {

// Start-up failed: the message that ends the program (catalogue key) and, for the log only,
// what the database said. Nothing further is read, tried or shown after it.
struct StartError {
    QString messageKey;
    QString detail;
};

struct StartOptions {
    Folders folders;
    // Prefix of the QtSql connection names; lets tests run several sessions in one process.
    QString connectionPrefix;
    // Open the customer module's connections when the workstation's right allows it.
    bool openCustomerModule = true;
};

// Everything a running program holds: configuration, connections, the settings row and the
// workstation's rights, the runtime values. Windows and the command-line tool get it passed in.
class Session {
public:
    // Reads Tollgini.txt, opens the warehouse and the private connection, loads ALSYSTEM and
    // ALSYSTEMPRV, and the customer connections when KUNDEN_ZEIGEN is "J". Throws StartError.
    static std::unique_ptr<Session> start(const StartOptions& options);
    // Opens a session on given targets (tests, tools); the configuration is synthesised.
    static std::unique_ptr<Session> open(const db::ConnectionParams& lager,
                                         const db::ConnectionParams& privat,
                                         const QString& connectionPrefix = {});

    // Opens the customer module's three connections on given targets (tests, tools).
    void openCustomerModule(const db::ConnectionParams& kunden, const db::ConnectionParams& kundenPrivat,
                            const db::ConnectionParams& lager, const QString& connectionPrefix = {});

    const Folders& folders() const { return m_folders; }
    const StartConfig& config() const { return m_config; }
    const db::Connection& lager() const { return m_lager; }
    const db::Connection& privat() const { return m_privat; }
    bool hasCustomerModule() const { return m_kundeMain.isOpen(); }
    const db::Connection& kundeMain() const { return m_kundeMain; }
    const db::Connection& kundePrivat() const { return m_kundePrivat; }
    const db::Connection& kundeLager() const { return m_kundeLager; }

    // The workstation's copies of ALSYSTEM and ALSYSTEMPRV, read once at start.
    const SettingsRow& settings() const { return m_settings; }
    SettingsRow& settings() { return m_settings; }
    const SettingsRow& rights() const { return m_rights; }
    SettingsRow& rights() { return m_rights; }
    // The workstation's customer rights (AKSYSTEMPRV), read once when the customer module opens,
    // and the row as read. Without the module, or when the row could not be read, every right is
    // withheld. A right changed and saved takes effect at the next start.
    const CustomerRights& customerRights() const { return m_customerRights; }
    const SettingsRow& customerRightsRow() const { return m_customerRightsRow; }
    RunningNumbers numbers() const { return RunningNumbers(m_lager); }

    // Announces committed changes (stock, location rows, journals) to the windows.
    ChangeNotifier& changes() const { return m_changes; }

    int language() const { return 0; }
    // "TOLVEX Lager 2", with " (Lokal)" when the warehouse connection has no host.
    QString windowTitle() const;
    bool isLocal() const { return !m_lager.hasHost(); }
    // Read-only mode: DATEN_SOFORT_AENDERN_MOEGLICH = "N" or the workstation lacks RIGHTS.
    bool startsReadOnly() const;
    // The workstation's right to change master data (ALSYSTEMPRV.RIGHTS = "J"): articles, storage
    // locations and the article's location rows. Every window and command that writes them asks
    // here.
    bool mayChangeMasterData() const;
    // Empty with that right; otherwise the refusal "Sie haben nicht das Recht, die Stammdaten zu
    // ändern".
    QString masterDataRefusal() const;

    // The SELECT of the article list without ORDER BY (all columns of Stammdaten but MEMO).
    const QString& baseArticleQuery() const { return m_baseArticleQuery; }

    // Set for the rest of the run when the saved grid layouts were reset in the settings: no
    // grid asks to save its layout until the next start.
    bool layoutsReset() const { return m_layoutsReset; }
    void markLayoutsReset() { m_layoutsReset = true; }

private:
    Session() = default;
    void loadRows();
    void loadCustomerRights();

    Folders m_folders;
    StartConfig m_config;
    db::Connection m_lager;
    db::Connection m_privat;
    db::Connection m_kundeMain;
    db::Connection m_kundePrivat;
    db::Connection m_kundeLager;
    SettingsRow m_settings;
    SettingsRow m_rights;
    SettingsRow m_customerRightsRow;
    CustomerRights m_customerRights{false, false, false, false, false, false};
    QString m_baseArticleQuery;
    bool m_layoutsReset = false;
    mutable ChangeNotifier m_changes;
};

// The SELECT of the article list: all columns of Stammdaten but MEMO, without ORDER BY.
QString makeBaseArticleQuery();

} // namespace tolvex::app
