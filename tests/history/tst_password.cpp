// The settings password: hashed, compared without regard to the case of a-z only, a clear value
// of an earlier version accepted once and replaced by its hash.
#include "../locations/locfixture.h"
#include "settings/password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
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

    // A stored hash counts only with an iteration count within fixed bounds; outside them (or
    // damaged) it matches nothing, not even as clear text.
    void iterationBounds_data() {
        QTest::addColumn<int>("iterations");
        QTest::addColumn<bool>("matches");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("999") << 999 << false;
        QTest::newRow("1000") << 1000 << true;
        QTest::newRow("1000000") << 1000000 << true;
        QTest::newRow("1000001") << 1000001 << false;
        QTest::newRow("2^31-1") << 2147483647 << false;
    }
    void iterationBounds() {
        QFETCH(int, iterations);
        QFETCH(bool, matches);
        const QByteArray salt("0123456789abcdef");
        // The key is derived only where it is cheap; a huge count gets a key that would not match.
        const QByteArray key = iterations <= 1000000
                                   ? QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "GEHEIM",
                                                                        salt, iterations, 32)
                                   : QByteArray(32, 'k');
        const QString stored =
            QStringLiteral("PBKDF2-SHA256$%1$%2$%3")
                .arg(iterations)
                .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
        QCOMPARE(isPasswordHash(stored), matches);
        QCOMPARE(passwordMatches(stored, QStringLiteral("geheim")), matches);
        QVERIFY(!passwordMatches(stored, stored));
        QVERIFY(!passwordMatches(QStringLiteral("PBKDF2-SHA256$1$$"), QStringLiteral("PBKDF2-SHA256$1$$")));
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
