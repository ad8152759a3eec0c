#pragma once

#include "app/session.h"
#include "db/connection.h"
#include "db/schema.h"

#include <QTemporaryDir>
#include <memory>

namespace tolvex::test {

// Backend of this test run, from TOLVEX_TEST_BACKEND ("embedded", "fbserver", "mysql");
// embedded when unset. A server backend whose settings are missing fails the test run.
db::Backend backendUnderTest();
QString backendName(db::Backend backend);

// Points the embedded Firebird engine at a configuration of the test run (Classic mode), once.
void prepareFirebird();

// A fresh installation for one test: the warehouse and customer databases on the backend under
// test (embedded files in a temporary folder, files on the test Firebird server, or schemas
// on the test MariaDB server), the two private databases as local files, all with their tables
// and settings rows; optionally with the demo data. Server databases are dropped at the end.
class TestInstallation {
public:
    // With `productionNames` the MySQL databases get the names the program uses ("Tolvexlg",
    // "Tolvexkd"; existing ones are dropped first), for tests of the start-up through Tollgini.txt.
    explicit TestInstallation(bool demo = false, db::Backend backend = backendUnderTest(),
                              bool productionNames = false);
    ~TestInstallation();
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    db::Backend backend() const { return m_backend; }

    const db::ConnectionParams& lager() const { return m_lager; }
    const db::ConnectionParams& privat() const { return m_privat; }
    const db::ConnectionParams& kunden() const { return m_kunden; }
    const db::ConnectionParams& kundenPrivat() const { return m_kundenPrivat; }
    // Temporary folder of this installation (program folder for start-up tests).
    QString folder() const { return m_dir.path(); }

    // Opens a session on the warehouse and private database under unique connection names.
    std::unique_ptr<app::Session> openSession() const;
    // The same with the customer module's three connections open.
    std::unique_ptr<app::Session> openCustomerSession() const;
    // Opens one more connection to the warehouse database (a second workstation).
    db::Connection openLager(const QString& tag = {}) const;

    // Lines of a Tollgini.txt that reaches this installation's warehouse database.
    QStringList tollginiLines() const;

private:
    db::Backend m_backend;
    QTemporaryDir m_dir;
    QString m_error;
    db::ConnectionParams m_lager, m_privat, m_kunden, m_kundenPrivat;
    QString m_serverTag;
};

// Runs a statement; the values are bound as :P1, :P2 ... A failure throws db::DbError.
void sql(const db::Connection& c, const QString& statement, const QVariantList& params = {});
// The first column of the first row of a query; invalid when there is no row.
QVariant scalar(const db::Connection& c, const QString& statement, const QVariantList& params = {});

// A unique connection name for tests.
QString uniqueName(const QString& prefix = QStringLiteral("test"));

} // namespace tolvex::test

// Fails the current test with the installation's error.
#define TOLVEX_REQUIRE_INSTALLATION(inst)                                                                    \
    do {                                                                                                     \
        if (!(inst).isValid())                                                                               \
            QFAIL(qPrintable((inst).error()));                                                               \
    } while (false)
