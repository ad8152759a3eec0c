// passwort-pruefen and passwort-aendern of tolvex-cli, run as the program on an installation of
// their own: the case rule, wrong old passwords, the length limit, passwords from standard input,
// the customer password only with the customer module, and no password ever printed.
#include "clitool.h"
#include "settings/messages.h"
#include "settings/password.h"

#include <QTest>

using namespace tolvex;

// One installation serves every test function and every data row, so each row sees the passwords
// left by the rows before it. The private slots run in the order they are declared.
class TestPasswortCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

private Q_SLOTS:
    // The installation is built once rather than per function, because the rows of commands depend
    // on what earlier rows stored.
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
    }
    // Resetting the pointer ends the installation after the last test function.
    void cleanupTestCase() { m_cli.reset(); }

    // Runs first, while the workstation has no customer module.
    void customerPasswordWithoutModule() {
        // Asking for the customer password must fail with exit code 1 and the missing-module
        // message while the module is still off, even with an empty password.
        const test::CliRun r = m_cli->run({"passwort-pruefen", "--art", "kunden", "--passwort", ""});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(settings::message(msgkey::CliKeinKundenmodul)), qPrintable(r.err));
        // enableCustomerModule reports success as an empty string and failure as an error text, as
        // the check below expects.
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Plants the clear customer password "Bär" and the counter LETZTE_KDNUMMER 77. Later rows
        // check that the counter survives when the clear value is rewritten as a hash.
        test::sql(m_cli->kunden(), "UPDATE AKSystem SET BEZEICHNUNG_P = :P1, LETZTE_KDNUMMER = 77",
                  {QStringLiteral("Bär")});
        // With WENUMMER at 4711, the lagerHash check can show that changing the warehouse password
        // leaves the other columns of the system row alone.
        test::sql(m_cli->lager(), "UPDATE ALSYSTEM SET WENUMMER = 4711");
    }

    // The rows run in order on the same installation; the warehouse password starts empty, the
    // customer password as the clear value "Bär" of an earlier version.
    void commands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input"); // standard input; "none": left open
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("check"); // SQL whose value must be 1; "K:" on the customer database
        // Success message of passwort-aendern; rows expect it on standard error, because standard
        // output must stay empty.
        const QString saved = settings::message(msgkey::PasswortGespeichert);
        // Matches only while the warehouse password is stored in PBKDF2-SHA256 form and WENUMMER
        // is still 4711. Most later rows reuse it to show the hash is still there after their
        // command.
        const QString lagerHash = "SELECT COUNT(*) FROM ALSYSTEM WHERE BEZEICHNUNG_P LIKE 'PBKDF2-SHA256$%' "
                                  "AND WENUMMER = 4711";
        // There is no warehouse password yet. An empty password is accepted, and NULL or an empty
        // string both count as empty.
        QTest::newRow("empty password unlocks")
            << QStringList{"passwort-pruefen", "--art", "lager", "--passwort", ""} << QByteArray("none") << 0
            << ""
            << "SELECT COUNT(*) FROM ALSYSTEM WHERE COALESCE(BEZEICHNUNG_P, '') = ''";
        // Old password empty, new "Lager7". The check query proves a hash was written and the
        // counter kept.
        QTest::newRow("new password stored as hash, counter kept")
            << QStringList{"passwort-aendern", "--art", "lager", "--alt", "", "--neu", "Lager7"}
            << QByteArray("none") << 0 << saved << lagerHash;
        // The comparison ignores case: "Lager7" was stored and "LAGER7" is accepted with nothing
        // printed.
        QTest::newRow("lower stored, upper typed")
            << QStringList{"passwort-pruefen", "--art", "lager", "--passwort", "LAGER7"} << QByteArray("none")
            << 0 << "" << lagerHash;
        // "Lager8" differs in a character, not only in case, so the check fails with exit code 1.
        QTest::newRow("wrong password")
            << QStringList{"passwort-pruefen", "--art", "lager", "--passwort", "Lager8"} << QByteArray("none")
            << 1 << settings::message(msg::FalschesPasswort) << lagerHash;
        // A wrong old password refuses the change with exit code 1 and the area's own message. The
        // stored hash stays, so "x" never replaces it.
        QTest::newRow("wrong old password")
            << QStringList{"passwort-aendern", "--art", "lager", "--alt", "Lager8", "--neu", "x"}
            << QByteArray("none") << 1 << settings::wrongOldPasswordMessage(settings::PasswordArea::Lager)
            << lagerHash;
        // The value "-" reads the password from standard input. The trailing CR LF must not count
        // as part of it, since "lager7" then matches.
        QTest::newRow("from standard input")
            << QStringList{"passwort-pruefen", "--art", "lager", "--passwort", "-"}
            << QByteArray("lager7\r\n") << 0 << "" << lagerHash;
        // With both options set to "-", the first line is the old password and the second line,
        // "ZehnZeiche", becomes the new one.
        QTest::newRow("both from standard input")
            << QStringList{"passwort-aendern", "--art", "lager", "--alt", "-", "--neu", "-"}
            << QByteArray("lager7\nZehnZeiche\n") << 0 << saved << lagerHash;
        // An empty standard input for a "-" value is a usage error, exit code 2, and the message
        // names the option that asked for it.
        QTest::newRow("standard input empty")
            << QStringList{"passwort-pruefen", "--art", "lager", "--passwort", "-"} << QByteArray() << 2
            << settings::message(msgkey::CliPasswortEingabe).arg("--passwort") << lagerHash;
        // "ElfZeichen1" has eleven characters, one more than the "ZehnZeiche" stored by the row
        // before. It is refused with exit code 2, and the message names --neu and
        // kPasswordMaxLength.
        QTest::newRow("new password of 11 characters")
            << QStringList{"passwort-aendern", "--art", "lager",      "--alt",
                           "zehnzeiche",       "--neu", "ElfZeichen1"}
            << QByteArray("none") << 2
            << settings::message(msgkey::CliPasswortZuLang).arg("--neu").arg(settings::kPasswordMaxLength)
            << lagerHash;
        // The ten-character password from standard input was stored whole, and the refused change
        // left it in place.
        QTest::newRow("ten characters kept")
            << QStringList{"passwort-pruefen", "--art", "lager", "--passwort", "ZEHNZEICHE"}
            << QByteArray("none") << 0 << "" << lagerHash;
        // The customer password is still the clear "Bär". An upper-case Ä against the stored ä is
        // refused, and the check shows the clear value was not rewritten on failure.
        QTest::newRow("umlaut in the other case")
            << QStringList{"passwort-pruefen", "--art", "kunden", "--passwort", "BÄR"} << QByteArray("none")
            << 1 << settings::wrongPasswordMessage(settings::PasswordArea::Kunden)
            << "K:SELECT COUNT(*) FROM AKSystem WHERE BEZEICHNUNG_P NOT LIKE 'PBKDF2%'";
        // "Bar" without the umlaut is a wrong old customer password, and the clear value stays as
        // it was.
        QTest::newRow("wrong old customer password")
            << QStringList{"passwort-aendern", "--art", "kunden", "--alt", "Bar", "--neu", "x"}
            << QByteArray("none") << 1 << settings::wrongOldPasswordMessage(settings::PasswordArea::Kunden)
            << "K:SELECT COUNT(*) FROM AKSystem WHERE BEZEICHNUNG_P NOT LIKE 'PBKDF2%'";
        // "bäR" matches the clear "Bär" because only B and R differ in case. A successful check
        // replaces the clear value by its hash and keeps LETZTE_KDNUMMER at 77.
        QTest::newRow("clear value replaced by its hash")
            << QStringList{"passwort-pruefen", "--art", "kunden", "--passwort", "bäR"} << QByteArray("none")
            << 0 << ""
            << "K:SELECT COUNT(*) FROM AKSystem WHERE BEZEICHNUNG_P LIKE 'PBKDF2-SHA256$%' AND "
               "LETZTE_KDNUMMER = 77";
        // "BäR" matches the hash written by the row before. An empty new password is stored as
        // NULL rather than as a hash.
        QTest::newRow("empty new customer password")
            << QStringList{"passwort-aendern", "--art", "kunden", "--alt", "BäR", "--neu", ""}
            << QByteArray("none") << 0 << saved
            << "K:SELECT COUNT(*) FROM AKSystem WHERE BEZEICHNUNG_P IS NULL";
        // The misspelled area "lagr" is a usage error, exit code 2.
        QTest::newRow("unknown area")
            << QStringList{"passwort-pruefen", "--art", "lagr", "--passwort", ""} << QByteArray("none") << 2
            << settings::message(msgkey::CliPasswortArt) << lagerHash;
        // Leaving out --passwort altogether is a usage error that names the option.
        QTest::newRow("password missing")
            << QStringList{"passwort-pruefen", "--art", "lager"} << QByteArray("none") << 2
            << settings::message(msgkey::CliFehlendeAngabe).arg("--passwort") << lagerHash;
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QFETCH(QString, check);
        // Any value other than "none" is passed as standard input, even the empty array of the
        // "standard input empty" row.
        const test::CliRun r = input == "none" ? m_cli->run(args) : m_cli->run(args, input);
        // The failure text shows the actual exit code and standard error, so a wrong code can be
        // traced.
        QVERIFY2(r.code == exitCode, qPrintable(QStringLiteral("%1: %2").arg(r.code).arg(r.err)));
        // An empty expected message means standard error must itself be empty, not merely
        // unchecked.
        if (err.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // No password is ever printed.
        QVERIFY(r.out.isEmpty());
        // Each value given after --passwort, --alt or --neu must be absent from standard error.
        // Values shorter than two characters, such as "" or "x", are skipped, since they could
        // occur in any message. The i + 1 bound keeps the value index inside the list.
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args.at(i) == "--passwort" || args.at(i) == "--alt" || args.at(i) == "--neu")
                QVERIFY2(args.at(i + 1).size() < 2 || !r.err.contains(args.at(i + 1)), qPrintable(r.err));
        // A "K:" prefix sends the query to the customer database and is cut off before it runs.
        // The result must be exactly 1, so each COUNT query asserts that the single system row
        // matches.
        const bool customer = check.startsWith("K:");
        QCOMPARE(test::scalar(customer ? m_cli->kunden() : m_cli->lager(), customer ? check.mid(2) : check)
                     .toInt(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestPasswortCli)
#include "tst_passwortcli.moc"
