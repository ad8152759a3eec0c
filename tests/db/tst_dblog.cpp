// The database layer's log: a failed statement leaves one warning with its step, its text and
// the database's cause, the bound values only at debug level and never a password; a statement
// on a connection that is gone fails as a lost connection.
#include "db/log.h"
#include "db/query.h"
#include "testdb.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QTest>

using namespace tolvex;

namespace {

struct Line {
    QtMsgType type;
    QString text;
};

QList<Line>* g_lines = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_lines && context.category && qstrcmp(context.category, "tolvex.db") == 0)
        g_lines->append({type, text});
}

// Collects the lines of "tolvex.db" while it lives.
class LogCapture {
public:
    explicit LogCapture(bool debug) {
        QLoggingCategory::setFilterRules(debug ? QStringLiteral("tolvex.db.debug=true")
                                               : QStringLiteral("tolvex.db.debug=false"));
        g_lines = &m_lines;
        m_previous = qInstallMessageHandler(capture);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        g_lines = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList texts(QtMsgType type) const {
        QStringList t;
        for (const Line& l : m_lines)
            if (l.type == type)
                t << l.text;
        return t;
    }
    QString all() const {
        QStringList t;
        for (const Line& l : m_lines)
            t << l.text;
        return t.join(QLatin1Char('\n'));
    }

private:
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestDbLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedStatement_data() {
        QTest::addColumn<bool>("debug");
        QTest::newRow("warnings only") << false;
        QTest::newRow("with debug") << true;
    }
    // A duplicate key, which fails when the statement runs (after its values are bound); the
    // description is bound but is no part of the key the database names in its text.
    void failedStatement() {
        QFETCH(bool, debug);
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        db::Connection c = inst.openLager();
        const QString sql = QStringLiteral(
            "INSERT INTO Lager (LAGER, LAGERORT, LAGERORTBESCHREIBUNG) VALUES (:P1, :P2, :P3)");
        const QString value = QStringLiteral("Beschreibung-4711");
        const QString step = QStringLiteral("Fehler beim Anlegen des Lagerorts");
        auto insert = [&] {
            db::Query(c, step)
                .prepare(sql)
                .bind(QStringLiteral("P1"), 1)
                .bind(QStringLiteral("P2"), QStringLiteral("R1"))
                .bind(QStringLiteral("P3"), value)
                .exec();
        };
        insert();

        LogCapture log(debug);
        try {
            insert();
            QFAIL("the duplicate was written");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::ErrorKind::UniqueViolation);
            QCOMPARE(e.step(), step);
            QCOMPARE(e.sql(), sql);
            QVERIFY(!e.nativeCode().isEmpty());
            QVERIFY(e.detail().contains(sql));
            QVERIFY(e.detail().contains(e.nativeCode()));

            const QStringList warnings = log.texts(QtWarningMsg);
            QCOMPARE(warnings.size(), 1);
            const QString& w = warnings.first();
            for (const QString& part : {step, sql, e.databaseText(), e.nativeCode()})
                QVERIFY2(w.contains(part), qPrintable(part + QStringLiteral(" missing in: ") + w));
            QVERIFY2(!w.contains(value), qPrintable(w));
            const QStringList debugLines = log.texts(QtDebugMsg);
            QCOMPARE(debugLines.join(QLatin1Char('\n')).contains(value), debug);
            if (!inst.lager().password.isEmpty())
                QVERIFY(!log.all().contains(inst.lager().password));
        }
    }

    // A statement hitting another number of rows than it had to is logged like a failure.
    void unexpectedRowCount() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        db::Connection c = inst.openLager();
        const QString sql = QStringLiteral("DELETE FROM ARTIKELGRUPPEN WHERE GRUPPE = :P1");
        LogCapture log(false);
        try {
            db::Query(c, QStringLiteral("Löschen"))
                .prepare(sql)
                .bind(QStringLiteral("P1"), 1)
                .exec()
                .expectOneRow();
            QFAIL("no row, no failure");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::ErrorKind::NoRow);
            QCOMPARE(e.sql(), sql);
            QCOMPARE(log.texts(QtWarningMsg).size(), 1);
            QVERIFY(log.texts(QtWarningMsg).first().contains(sql));
        }
    }

    // A failed connect names the target and the user, never the password.
    void failedConnect() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        if (inst.backend() == db::Backend::FirebirdEmbedded)
            QSKIP("the embedded engine does not check passwords");
        db::ConnectionParams p = inst.lager();
        p.password = QStringLiteral("Falsches-Geheimnis-0815");
        LogCapture log(true);
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::Connection::open(p, test::uniqueName()));
        const QStringList warnings = log.texts(QtWarningMsg);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(p.describe()), qPrintable(warnings.first()));
        QVERIFY2(warnings.first().contains(p.user), qPrintable(warnings.first()));
        QVERIFY2(!log.all().contains(p.password), qPrintable(log.all()));
    }

    // A statement on a connection that is gone is a lost connection, logged with its step.
    void lostConnection() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        db::Connection c = inst.openLager();
        QSqlDatabase::database(c.name(), false).close();
        LogCapture log(false);
        try {
            db::Query(c, QStringLiteral("Fehler beim Lesen"))
                .exec(QStringLiteral("SELECT WENUMMER FROM ALSYSTEM"));
            QFAIL("a closed connection answered");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::ErrorKind::ConnectionLost);
            QVERIFY(e.isConnectionLost());
            QVERIFY(log.texts(QtWarningMsg)
                        .join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Fehler beim Lesen")));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbLog)
#include "tst_dblog.moc"
