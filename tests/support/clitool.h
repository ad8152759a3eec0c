// An installation that tolvex-cli reaches as the program does, for the tests of its commands:
// Tollgini.txt in the program folder, the shared data folder "gemeinsam" (TOLVEX_GEMEINSAM),
// and the workstation's private database where the tool looks for it (beside Tollgini.txt for
// local files, in the shared data folder for the server modes). The test keeps a session of its
// own on the warehouse and a connection to the tool's private database, to set the
// workstation's rights.
#pragma once

#include "db/query.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <optional>

namespace tolvex::test {

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

class CliInstallation {
public:
    // `tool`: path of tolvex-cli. On MySQL the databases get the names the program uses.
    CliInstallation(const QString& tool, bool demo) : m_tool(tool) {
        const db::Backend backend = backendUnderTest();
        m_inst = std::make_unique<TestInstallation>(demo, backend, backend == db::Backend::MySql);
        if (!m_inst->isValid()) {
            m_error = m_inst->error();
            return;
        }
        QFile tollgini(m_inst->folder() + QStringLiteral("/Tollgini.txt"));
        if (!tollgini.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("Tollgini.txt: ") + tollgini.errorString();
            return;
        }
        tollgini.write(m_inst->tollginiLines().join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        tollgini.close();
        QDir().mkpath(shared());
        db::ConnectionParams privat = m_inst->privat();
        if (backend != db::Backend::FirebirdEmbedded) {
            // A copy of the (still closed) private database where the tool looks for it.
            const QString folder = shared() + QStringLiteral("/Tolvex/Datenbk");
            QDir().mkpath(folder);
            privat.database = folder + QStringLiteral("/TOLLGPRV.GDB");
            if (!QFile::copy(m_inst->privat().database, privat.database)) {
                m_error = QStringLiteral("Kopie misslungen: ") + privat.database;
                return;
            }
        }
        try {
            m_session = m_inst->openSession();
            m_cliPrivat = db::Connection::open(privat, uniqueName(QStringLiteral("cliprv")));
            // The customer module is not part of these commands.
            db::Query q(m_cliPrivat, QStringLiteral("test"));
            q.exec(QStringLiteral("UPDATE ALSYSTEMPRV SET KUNDEN_ZEIGEN = 'N'"));
        } catch (const db::DbError& e) {
            m_error = e.message();
        }
    }
    ~CliInstallation() {
        m_kunden.close();
        m_cliPrivat.close();
        m_session.reset();
    }

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    const db::Connection& lager() const { return m_session->lager(); }
    // The program folder (the tool's working directory).
    QString folder() const { return m_inst->folder(); }
    // The workstation's private database as the tool opens it.
    const db::Connection& toolPrivat() const { return m_cliPrivat; }

    // Withholds one right of the tool's workstation ("RIGHTS", "WEWA_BUCHEN"; empty: none).
    void withhold(const QString& right) {
        db::Query q(m_cliPrivat, QStringLiteral("test"));
        q.prepare(QStringLiteral("UPDATE ALSYSTEMPRV SET RIGHTS = :P1, WEWA_BUCHEN = :P2"))
            .bind(QStringLiteral("P1"),
                  right == QLatin1String("RIGHTS") ? QStringLiteral("N") : QStringLiteral("J"))
            .bind(QStringLiteral("P2"),
                  right == QLatin1String("WEWA_BUCHEN") ? QStringLiteral("N") : QStringLiteral("J"))
            .exec();
    }

    // Switches the customer module on for the tool's workstation: its customer private database
    // where the tool looks for it, KUNDEN_ZEIGEN "J", and a connection of the test to the customer
    // database (kunden()). Returns an error text, empty on success.
    QString enableCustomerModule() {
        try {
            if (backendUnderTest() != db::Backend::FirebirdEmbedded) {
                const QString target = shared() + QStringLiteral("/Tolvex/Datenbk/TOLKDPRV.GDB");
                if (!QFile::exists(target) && !QFile::copy(m_inst->kundenPrivat().database, target))
                    return QStringLiteral("Kopie misslungen: ") + target;
            }
            db::Query q(m_cliPrivat, QStringLiteral("test"));
            q.exec(QStringLiteral("UPDATE ALSYSTEMPRV SET KUNDEN_ZEIGEN = 'J'"));
            m_kunden = db::Connection::open(m_inst->kunden(), uniqueName(QStringLiteral("clikd")));
        } catch (const db::DbError& e) {
            return e.message();
        }
        return {};
    }
    const db::Connection& kunden() const { return m_kunden; }

    // `input`: written to the tool's standard input, which is then closed.
    CliRun run(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt) const {
        QProcess p;
        p.setWorkingDirectory(m_inst->folder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVEX_GEMEINSAM"), shared());
        p.setProcessEnvironment(env);
        p.start(m_tool, args);
        CliRun r;
        if (p.waitForStarted() && input) {
            p.write(*input);
            p.closeWriteChannel();
        }
        if (!p.waitForStarted() || !p.waitForFinished(120000)) {
            r.err = p.errorString();
            return r;
        }
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private:
    QString shared() const { return m_inst->folder() + QStringLiteral("/gemeinsam"); }

    QString m_tool;
    QString m_error;
    std::unique_ptr<TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
    db::Connection m_cliPrivat;
    db::Connection m_kunden;
};

} // namespace tolvex::test
