// The supplier commands of tolvex-cli on an installation of their own: creating with the
// proposed or a given number, changing by --feld (fixed column list), deleting with its
// question, and the pool commands.
#include "clitool.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

namespace {

// Passes the catalogue text through displayText before it is compared with the CLI's error output,
// which the plain catalogue text is not run through.
QString text(std::string_view key) {
    return settings::displayText(settings::MessageCatalogue::builtIn().text(key));
}

} // namespace

class TestSupplierCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

    // Runs a single-value query on the lager database of this installation.
    QVariant value(const QString& sql) { return test::scalar(m_cli->lager(), sql); }

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        // Sets the supplier counter to 4, so the first supplier created without --nummer is
        // proposed and saved as 5.
        test::sql(m_cli->lager(), QStringLiteral("UPDATE ALSYSTEM SET LIEFERANTENNUMMER = 4"));
        // Adds article A1 with no supplier data, for the pool commands further down.
        test::sql(m_cli->lager(),
                  QStringLiteral(
                      "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1) VALUES ('A1', 'Eins')"));
    }
    void cleanupTestCase() { m_cli.reset(); }

    void commands() {
        // a new supplier takes the proposal and prints it; a given number is kept
        test::CliRun r = m_cli->run({"lieferant-neu", "--name1", "Alpha", "--feld", "ORT=Musterstadt"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("5"));
        QCOMPARE(value("SELECT LIEFERANTENNUMMER FROM ALSYSTEM").toInt(), 5);
        // A number given with --nummer is saved and printed as it is.
        r = m_cli->run({"lieferant-neu", "--nummer", "9", "--name1", "Beta"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("9"));

        // refusals: a duplicate name (1), an unknown or unchangeable column (2)
        r = m_cli->run({"lieferant-neu", "--name1", "Beta"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(text(msgkey::LieferantNameVorhanden)), qPrintable(r.err));
        // KENNWORT is not on the column list, so the command exits with 2 and the error names the
        // column.
        r = m_cli->run({"lieferant-aendern", "--nummer", "5", "--feld", "KENNWORT=x"});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("KENNWORT")), qPrintable(r.err));
        // The supplier number is not a changeable column either, and this also exits with 2.
        r = m_cli->run({"lieferant-aendern", "--nummer", "5", "--feld", "LIEFERANTENNUMMER=7"});
        QCOMPARE(r.code, 2);
        // NAME1 is on the list but cannot change for a saved supplier, so the command exits with 1
        // and not 2.
        r = m_cli->run({"lieferant-aendern", "--nummer", "5", "--feld", "NAME1=Gamma"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(text(msgkey::LieferantNameFest)), qPrintable(r.err));
        // The lowercase "ort" is accepted as the column ORT.
        r = m_cli->run({"lieferant-aendern", "--nummer", "5", "--feld", "ort=Neustadt"});
        QCOMPARE(r.code, 0);
        QCOMPARE(value("SELECT ORT FROM Lieferanten WHERE LIEFERANTENNUMMER = 5").toString(),
                 QStringLiteral("Neustadt"));

        // the pool: assign with values, twice refused, make current, delete clears the names
        r = m_cli->run({"lieferant-zuordnen", "--nummer", "5", "--artikel", "A1"});
        QCOMPARE(r.code, 3); // the question is not answered
        // The price "3,5" is stored as the text "3,50", and the minimum quantity 10 is carried to
        // the article once Alpha is made current.
        r = m_cli->run({"lieferant-zuordnen", "--nummer", "5", "--artikel", "A1", "--preis", "3,5",
                        "--artikelnummer-lieferant", "AL-1", "--mindestbestellmenge", "10", "--ja"});
        QCOMPARE(r.code, 0);
        QCOMPARE(value("SELECT PREIS FROM ZugLiefer WHERE ARTIKELNUMMER = 'A1'").toString(),
                 QStringLiteral("3,50"));
        // A second assignment of the same supplier to A1 is refused with exit code 1 and the pool
        // message.
        r = m_cli->run({"lieferant-zuordnen", "--nummer", "5", "--artikel", "A1", "--ja"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(text(msgkey::LieferantPoolVorhanden)), qPrintable(r.err));
        r = m_cli->run({"lieferant-aktuell", "--nummer", "5", "--artikel", "A1", "--ja"});
        QCOMPARE(r.code, 0);
        QCOMPARE(value("SELECT LIEFERANT_NAME1 FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'").toString(),
                 QStringLiteral("Alpha"));
        QCOMPARE(value("SELECT MINDESTBESTELLMENGE FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'").toDouble(),
                 10.0);
        // Alpha is A1's current supplier, so deleting its pool row asks question 77; "--antwort
        // 77=ja" answers it, the article's supplier name is cleared and the pool is left empty.
        r = m_cli->run({"lieferant-pool-loeschen", "--nummer", "5", "--artikel", "A1", "--antwort", "77=ja"});
        QCOMPARE(r.code, 0);
        QVERIFY(value("SELECT LIEFERANT_NAME1 FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'").isNull());
        QCOMPARE(value("SELECT COUNT(*) FROM ZugLiefer").toInt(), 0);

        // deleting asks 253; an unknown supplier is refused
        r = m_cli->run({"lieferant-loeschen", "--nummer", "9", "--nein"});
        QCOMPARE(r.code, 1);
        r = m_cli->run({"lieferant-loeschen", "--nummer", "9", "--ja"});
        QCOMPARE(r.code, 0);
        // Only supplier 5 is left after Beta is deleted.
        QCOMPARE(value("SELECT COUNT(*) FROM Lieferanten").toInt(), 1);
        // Deleting number 9 again fails with 1 and the message for a supplier that does not exist.
        r = m_cli->run({"lieferant-loeschen", "--nummer", "9", "--ja"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(text(msgkey::LieferantNichtVorhanden)), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestSupplierCli)
#include "tst_suppliercli.moc"
