// The article commands of tolvex-cli, run as the program on an installation of their own:
// same checks and messages as the window, questions answered by --ja / --nein or exit code 3,
// changes refused on a workstation without the right.
#include "clitool.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

// Each test row starts the tool as its own process through m_cli->run, then judges it by exit
// code, by substrings of its standard output and error, and by one SQL value read back from the
// installation's lager database.
class TestArticleCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

    // Runs the statement on the installation's lager database through test::scalar and returns its
    // single value; every row check is compared against 1 with it.
    QVariant scalar(const QString& sql) { return test::scalar(m_cli->lager(), sql); }

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/true);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        db::Query q(m_cli->lager(), QStringLiteral("test"));
        // Fixes the number counter so that the first artikel-neu without --nummer draws 8001: 8000
        // here gives the 8001 that the first row expects in its output and in its check.
        q.exec(QStringLiteral("UPDATE ALSYSTEM SET ARTIKELNUMMER = 8000"));
    }
    void cleanupTestCase() { m_cli.reset(); }

    // The rows run in order on the same installation.
    void commands_data() {
        // An empty out or err expects nothing, because QString::contains with an empty string is
        // true for any output.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("check"); // SQL whose single value must be "1"
        // The decimal comma in "12,5" has to arrive in the database as 12.5, as the check's
        // MINDESTBESTAND = 12.5 shows; later rows build on the article 8001 made here.
        QTest::newRow("new with drawn number")
            << QStringList{"artikel-neu", "--bezeichnung1", "Kabelbinder 200 mm", "--gruppe",
                           "Elektro",     "--feld",         "MINDESTBESTAND=12,5"}
            << 0 << "Artikel 8001 gespeichert"
            << ""
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001' AND MINDESTBESTAND = 12.5";
        // Exit 1 together with a count of exactly 1 shows that the refused duplicate wrote no
        // second row.
        QTest::newRow("number exists") << QStringList{"artikel-neu", "--nummer", "8001"} << 1 << ""
                                       << settings::message(msg::ArtikelnummerVorhanden)
                                       << "SELECT COUNT(*) FROM Stammdaten WHERE "
                                          "ARTIKELNUMMER = '8001'";
        // The message is filled with the refused field name; stock still 0 shows the new article
        // was left untouched.
        QTest::newRow("stock is not the page's")
            << QStringList{"artikel-aendern", "--nummer", "8001", "--feld", "LAGERBESTAND=5"} << 1 << ""
            << settings::message(msgkey::ArtikelFeldNichtAenderbar).arg("LAGERBESTAND")
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001' AND LAGERBESTAND = 0";
        // The ARTIKELBEZEICHNUNG2 written here is what the copy row expects to find carried over.
        QTest::newRow("change") << QStringList{"artikel-aendern", "--nummer", "8001", "--feld",
                                               "ARTIKELBEZEICHNUNG2=schwarz"}
                                << 0 << "Artikel 8001 gespeichert"
                                << ""
                                << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001' AND "
                                   "ARTIKELBEZEICHNUNG2 = 'schwarz'";
        // The check proves that the copy takes the second description from the change row and the
        // minimum stock from the first row, and that MEMO stays NULL.
        QTest::newRow("copy") << QStringList{"artikel-kopieren", "--von", "8001", "--nach", "8001-K"} << 0
                              << "Artikel 8001-K gespeichert"
                              << ""
                              << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001-K' AND "
                                 "ARTIKELBEZEICHNUNG2 = 'schwarz' AND MINDESTBESTAND = 12.5 AND MEMO IS NULL";
        // Neither --ja nor --nein: the tool prints the question on stderr and ends with exit code
        // 3, and the article stays.
        QTest::newRow("delete unanswered") << QStringList{"artikel-loeschen", "--nummer", "8001"} << 3 << ""
                                           << settings::message(msg::ArtikelWirklichLoeschen)
                                           << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001'";
        // Answering no ends with exit 1, and the article 8001 must still be there for the last
        // row.
        QTest::newRow("delete answered no")
            << QStringList{"artikel-loeschen", "--nummer", "8001", "--nein"} << 1 << ""
            << ""
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001'";
        // Article 1001 of the demo data holds stock (withoutRight's reversal row checks
        // LAGERBESTAND > 0 on it), so even a confirmed delete is refused with the stock message as
        // displayed.
        QTest::newRow("delete with stock")
            << QStringList{"artikel-loeschen", "--nummer", "1001", "--ja"} << 1 << ""
            << settings::displayText(settings::message(msgkey::ArtikelLagerbestandVorhanden))
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '1001'";
        // 1 - COUNT(*) turns "no row left" into the 1 that commands expects from every check.
        QTest::newRow("delete") << QStringList{"artikel-loeschen", "--nummer", "8001", "--ja"} << 0
                                << "Artikel 8001 gelöscht"
                                << ""
                                << "SELECT 1 - COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001'";
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, check);
        // The rows share one installation and run in data order, so each row sees what the rows
        // before it left.
        const test::CliRun r = m_cli->run(args);
        // On a wrong exit code the tool's stderr is printed, which usually holds the reason.
        QVERIFY2(r.code == exitCode, qPrintable(r.err));
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(scalar(check).toInt(), 1);
    }

    // Without the right to change master data (RIGHTS) or to book (WEWA_BUCHEN) the tool refuses
    // as the window does, with the same message, and writes nothing; reading stays allowed.
    void withoutRight_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("check"); // SQL whose single value must be "1" afterwards
        QTest::newRow("new") << "RIGHTS" << QStringList{"artikel-neu", "--nummer", "8100"}
                             << "SELECT 1 - COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8100'";
        QTest::newRow("change") << "RIGHTS"
                                << QStringList{"artikel-aendern", "--nummer", "1001", "--bezeichnung1", "X"}
                                << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '1001' AND "
                                   "ARTIKELBEZEICHNUNG1 <> 'X'";
        QTest::newRow("copy") << "RIGHTS"
                              << QStringList{"artikel-kopieren", "--von", "1001", "--nach", "8101"}
                              << "SELECT 1 - COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8101'";
        // 8001-K is the copy made in commands, so this row relies on commands having run first and
        // left it in place.
        QTest::newRow("delete") << "RIGHTS" << QStringList{"artikel-loeschen", "--nummer", "8001-K", "--ja"}
                                << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001-K'";
        // With WEWA_BUCHEN withheld, a confirmed reversal on 1001 must leave its stock above 0.
        QTest::newRow("reversal") << "WEWA_BUCHEN" << QStringList{"storno", "--artikel", "1001", "--ja"}
                                  << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '1001' AND "
                                     "LAGERBESTAND > 0";
    }
    void withoutRight() {
        QFETCH(QString, right);
        QFETCH(QStringList, args);
        QFETCH(QString, check);
        // Both table counts are joined as "n/m" so that one comparison afterwards catches a
        // booking written into either table.
        const QString before = scalar(QStringLiteral("SELECT COUNT(*) FROM Eingang")).toString() +
                               QLatin1Char('/') +
                               scalar(QStringLiteral("SELECT COUNT(*) FROM Ausgang")).toString();
        m_cli->withhold(right);
        const test::CliRun r = m_cli->run(args);
        // Run while the right is still withheld, to prove that reading needs no right.
        const test::CliRun show = m_cli->run({"artikel-zeigen", "--nummer", "1001"});
        // Restored before any check, since a failing QVERIFY returns at once and would otherwise
        // leave later rows without the right.
        m_cli->withhold({});
        QVERIFY2(r.code == 1, qPrintable(r.err));
        // The expected message depends on the withheld right: RIGHTS maps to the master data
        // message, and anything else to the booking message.
        QVERIFY2(r.err.contains(settings::displayText(
                     right == QLatin1String("RIGHTS") ? settings::message(msgkey::ArtikelKeinRechtStammdaten)
                                                      : settings::message(msgkey::KeineWeWaBuchungsrechte))),
                 qPrintable(r.err));
        QCOMPARE(scalar(check).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Eingang")).toString() + QLatin1Char('/') +
                     scalar(QStringLiteral("SELECT COUNT(*) FROM Ausgang")).toString(),
                 before);
        QVERIFY2(show.code == 0 && show.out.contains(QStringLiteral("ARTIKELNUMMER = 1001")),
                 qPrintable(show.err));
    }
};

// Builds main on a QCoreApplication; the tests need no window.
QTEST_GUILESS_MAIN(TestArticleCli)
#include "tst_articlecli.moc"
