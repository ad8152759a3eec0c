// The settings password: hashed, compared without regard to the case of a-z only, a clear value
// of an earlier version accepted once and replaced by its hash.
#include "../locations/locfixture.h"
#include "settings/password.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::settings;

class TestPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparison_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("matches");
        QTest::newRow("lower typed upper") << "geheim"
                                           << "GEHEIM" << true;
        QTest::newRow("upper typed lower") << "GeHeim"
                                           << "geheim" << true;
        QTest::newRow("umlaut same case") << "Bär"
                                          << "BäR" << true;
        QTest::newRow("umlaut other case") << "Bär"
                                           << "BÄR" << false;
        QTest::newRow("other text") << "geheim"
                                    << "geheim1" << false;
        QTest::newRow("empty matches empty") << ""
                                             << "" << true;
        QTest::newRow("empty stored, text typed") << ""
                                                  << "x" << false;
        QTest::newRow("text stored, nothing typed") << "x"
                                                    << "" << false;
    }
    void comparison() {
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, matches);
        // The clear value of an earlier version and the hash compare alike.
        QCOMPARE(passwordMatches(stored, entered), matches);
        const QString hash = hashPassword(stored);
        QCOMPARE(hash.isEmpty(), stored.isEmpty());
        QVERIFY(hash.isEmpty() || (isPasswordHash(hash) && hash != stored));
        QCOMPARE(passwordMatches(hash, entered), matches);
    }

    void saltedHashes() {
        const QString a = hashPassword(QStringLiteral("lager"));
        const QString b = hashPassword(QStringLiteral("lager"));
        QVERIFY(a != b);
        QVERIFY(a.size() <= 200); // fits BEZEICHNUNG_P
        QVERIFY(!isPasswordHash(QStringLiteral("PBKDF2-SHA256$x$y$z")));
    }

    // In the database: a clear value works once and is then stored as hash; a new password is
    // stored as hash; an empty one as NULL.
    void storedInTheSettingsRow() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        const db::Connection& c = s->lager();
        const QString table = QStringLiteral("ALSYSTEM");
        QVERIFY(checkSettingsPassword(c, table, QString()));
        QVERIFY(!checkSettingsPassword(c, table, QStringLiteral("x")));

        test::sql(c, QStringLiteral("UPDATE ALSYSTEM SET BEZEICHNUNG_P = :P1"), {QStringLiteral("Lager7")});
        QVERIFY(!checkSettingsPassword(c, table, QStringLiteral("lager")));
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT BEZEICHNUNG_P FROM ALSYSTEM")).toString(),
                 QStringLiteral("Lager7"));
        QVERIFY(checkSettingsPassword(c, table, QStringLiteral("LAGER7")));
        const QString stored =
            test::scalar(c, QStringLiteral("SELECT BEZEICHNUNG_P FROM ALSYSTEM")).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(checkSettingsPassword(c, table, QStringLiteral("lager7")));
        QVERIFY(!checkSettingsPassword(c, table, QStringLiteral("Lager8")));

        storeSettingsPassword(c, table, QStringLiteral("neu"));
        QVERIFY(checkSettingsPassword(c, table, QStringLiteral("NEU")));
        storeSettingsPassword(c, table, QString());
        QVERIFY(test::scalar(c, QStringLiteral("SELECT BEZEICHNUNG_P FROM ALSYSTEM")).isNull());
        QVERIFY(checkSettingsPassword(c, table, QString()));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
