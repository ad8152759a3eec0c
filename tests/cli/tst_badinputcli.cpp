// Hostile and careless input on the command line: each call of the table is refused with its exit
// code and message and writes nothing; what is taken is taken as stored (a quantity rounded to six
// decimals is printed as booked, an article number typed with a trailing blank books the article
// as it is stored), and the database check still finds everything consistent.
#include "app/numbers.h"
#include "clitool.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

namespace {

// Messages are taken from the built-in catalogue, so the expected stderr text matches the
// catalogue wording.
QString text(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

// The out-of-range message fills in the argument exactly as typed, so beyond("1e15") expects
// "1e15" in the text and not a converted number; the limit is written with German thousands dots.
QString beyond(const QString& given) {
    return text(msgkey::ZahlAusserhalbBereich).arg(given, QStringLiteral("1.000.000.000"));
}

} // namespace

class TestBadInputCli : public QObject {
    Q_OBJECT
    std::unique_ptr<test::CliInstallation> m_cli;

    // The installation's stock database, read directly to see what the command-line tool wrote.
    const db::Connection& lager() { return m_cli->lager(); }
    QVariant scalar(const QString& sql) { return test::scalar(lager(), sql); }

    // What a refused call must leave as it was.
    QStringList state() {
        // Row counts alone would miss an update in place, so stock sums, A1's EK_EURO and
        // LETZTER_WE and ALSYSTEM's WENUMMER are added; every value goes through toString so the
        // lists compare as text.
        QStringList s;
        for (const char* t : {"Eingang", "Ausgang", "Umbuch", "Stammdaten", "Lagerorte", "Seriennummern"})
            s << scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toString();
        s << scalar(QStringLiteral("SELECT SUM(LAGERBESTAND) FROM Stammdaten")).toString()
          << scalar(QStringLiteral("SELECT SUM(LAGERORTBESTAND) FROM Lagerorte")).toString()
          << scalar(QStringLiteral("SELECT EK_EURO FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'")).toString()
          << scalar(QStringLiteral("SELECT LETZTER_WE FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'")).toString()
          << scalar(QStringLiteral("SELECT WENUMMER FROM ALSYSTEM")).toString();
        return s;
    }

private Q_SLOTS:
    // A non-demo installation is set up once for all cases: two locations R01 and R02 in storage 1
    // and the article A1 with stock 0 and purchase price 2.5.
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        test::sql(m_cli->toolPrivat(),
                  QStringLiteral("UPDATE ALSYSTEMPRV SET KUNDEN_ZEIGEN = 'N', SERCHARGE_ZEIGEN = 'J'"));
        test::sql(lager(), QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'N', LAGERORTVORSCHLAG = "
                                          "'A', WE_PREIS_MODUS = 'J', SACHBEARBEITER1 = 'Meier'"));
        for (const char* ort : {"R01", "R02"})
            test::sql(lager(),
                      QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT, GESPERRT) VALUES (1, :P1, 'N')"),
                      {QLatin1String(ort)});
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND, EK_EURO) VALUES "
                                 "('A1', 0, 2.5)"));
        const test::CliRun r = m_cli->run({"wareneingang", "--artikel", "A1", "--menge", "10", "--lagerort",
                                           "1 | R01", "--preis", "2,5", "--ja"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }
    void cleanupTestCase() { m_cli.reset(); }

    // The message column is only searched for in standard error, not compared whole.
    void refusedWritesNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // found on standard error

        // Shared receipt arguments without a quantity; each row appends its own --menge.
        const QStringList receipt{"wareneingang", "--artikel", "A1", "--lagerort",
                                  "1 | R01",      "--preis",   "1",  "--ja"};
        QTest::newRow("quantity 1e303") << (QStringList(receipt) << "--menge"
                                                                 << "1e303")
                                        << 1 << beyond(QStringLiteral("1e303"));
        QTest::newRow("quantity 1e15") << (QStringList(receipt) << "--menge"
                                                                << "1e15")
                                       << 1 << beyond(QStringLiteral("1e15"));
        QTest::newRow("quantity of twenty digits") << (QStringList(receipt) << "--menge"
                                                                            << "99999999999999999999")
                                                   << 1 << beyond(QStringLiteral("99999999999999999999"));
        QTest::newRow("quantity just beyond the range") << (QStringList(receipt) << "--menge"
                                                                                 << "1.000.000.000,5")
                                                        << 1 << beyond(QStringLiteral("1.000.000.000,5"));
        // Each quantity within the range, the total it would make beyond it.
        QTest::newRow("total beyond the range")
            << (QStringList(receipt) << "--menge"
                                     << "1.000.000.000")
            << 1
            << text(msgkey::BestandAusserhalbBereich)
                   .arg(QStringLiteral("A1"), QStringLiteral("1.000.000.010"),
                        QStringLiteral("1.000.000.000"));
        // The quantity after the semicolon of the serial entry is range-checked as well, with the
        // quantity 1 of the receipt itself in range.
        QTest::newRow("serial quantity 1e303") << (QStringList(receipt) << "--menge"
                                                                        << "1"
                                                                        << "--serie"
                                                                        << "S1;1e303")
                                               << 1 << beyond(QStringLiteral("1e303"));
        // Built in full rather than from receipt, which already carries --preis 1.
        QTest::newRow("price 1e308") << QStringList{"wareneingang", "--artikel", "A1", "--lagerort",
                                                    "1 | R01",      "--menge",   "1",  "--preis",
                                                    "1e308",        "--ja"}
                                     << 1 << beyond(QStringLiteral("1e308"));
        // Dates are accepted only from 01.01.1900 to 31.12.2199, the bounds the message names.
        QTest::newRow("date 31.12.9999")
            << (QStringList(receipt) << "--menge"
                                     << "1"
                                     << "--datum"
                                     << "31.12.9999")
            << 1
            << text(msgkey::DatumAusserhalbBereich)
                   .arg(QStringLiteral("31.12.9999"), QStringLiteral("01.01.1900"),
                        QStringLiteral("31.12.2199"));
        QTest::newRow("issue quantity 1e303")
            << QStringList{"warenausgang", "--artikel", "A1",    "--lagerort",
                           "1 | R01",      "--menge",   "1e303", "--ja"}
            << 1 << beyond(QStringLiteral("1e303"));
        // A negative quantity of huge size is reported with the same out-of-range message, the
        // sign kept as typed.
        QTest::newRow("transfer quantity -1e303")
            << QStringList{"umbuchung", "--artikel", "A1",      "--von", "1 | R01",
                           "--nach",    "1 | R02",   "--menge", "-1e303"}
            << 1 << beyond(QStringLiteral("-1e303"));
        // A surplus positional word gives exit code 2, unlike the 1 of the value refusals;
        // receipt.mid(1) drops the command name so "EXTRA" comes straight after it.
        QTest::newRow("extra word") << (QStringList{"wareneingang", "EXTRA"} << receipt.mid(1) << "--menge"
                                                                             << "1")
                                    << 2 << text(msgkey::CliUeberzaehligeAngabe).arg(QStringLiteral("EXTRA"));
        // Only the typed value in German quotation marks is expected, not a whole catalogue text.
        QTest::newRow("purchase price 1e308")
            << QStringList{"artikel-aendern", "--nummer", "A1", "--feld", "EK_EURO=1e308"} << 1
            << QStringLiteral("„1e308“");
        // A blank at either end of a new article number is refused, whereas articleNumberAsStored
        // books an existing article typed with a trailing blank.
        QTest::newRow("article number with a leading blank")
            << QStringList{"artikel-neu", "--nummer", " A1"} << 1 << text(msgkey::ArtikelnummerLeerzeichen);
        QTest::newRow("article number with a trailing blank")
            << QStringList{"artikel-neu", "--nummer", "B1 "} << 1 << text(msgkey::ArtikelnummerLeerzeichen);
        // The empty message matches any standard error, so this row checks only exit code 1 and
        // that nothing changed.
        QTest::newRow("reversal declined") << QStringList{"storno", "--artikel", "A1", "--nein"} << 1 << "";
    }
    void refusedWritesNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QStringList before = state();
        const test::CliRun r = m_cli->run(args);
        // On failure the code and standard error are both printed.
        QVERIFY2(r.code == exitCode, qPrintable(QStringLiteral("%1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The whole snapshot must be unchanged, so a partial write by a refused call is caught.
        QCOMPARE(state(), before);
    }

    // A seventh decimal is rounded away, and the line printed names what was booked.
    void quantityPrintedAsBooked() {
        // 0,0000005 rounded to six decimals becomes 0,000001, and the output must name that value
        // and not the one typed.
        const test::CliRun r = m_cli->run({"wareneingang", "--artikel", "A1", "--lagerort", "1 | R01",
                                           "--preis", "1", "--menge", "0,0000005", "--ja"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("0,000001")) && !r.out.contains(QStringLiteral("0,0000005")),
                 qPrintable(r.out));
        // The stored double is compared within a narrow range instead of for equality.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Eingang WHERE LIEFERMENGE > 0.0000009 AND "
                                       "LIEFERMENGE < 0.0000011"))
                     .toInt(),
                 1);
    }

    // The database compares without trailing blanks: "A1 " finds A1, and every row is written
    // under A1 as stored.
    void articleNumberAsStored() {
        // Booked into R02 so a new location row is written too; both Eingang and every Lagerorte
        // row must read exactly "A1".
        const test::CliRun r = m_cli->run({"wareneingang", "--artikel", "A1 ", "--lagerort", "1 | R02",
                                           "--preis", "1", "--menge", "2", "--ja"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const char* t : {"Eingang", "Lagerorte"}) {
            db::Query q(lager(), QStringLiteral("test"));
            q.exec(QStringLiteral("SELECT ARTIKELNUMMER FROM ") + QLatin1String(t));
            while (q.next())
                QCOMPARE(q.value(0).toString(), QStringLiteral("A1"));
        }
        // The consistency check over the locations must still end with exit code 0 after the
        // receipts above.
        const test::CliRun check = m_cli->run({"pruefen", "--lagerorte"});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    }

    // The export of one customer's data names an unknown customer instead of exporting nothing.
    void exportOfUnknownCustomer() {
        // An empty string means the customer module was enabled.
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString file = m_cli->folder() + QStringLiteral("/kunde.txt");
        const test::CliRun r = m_cli->run({"export", "--daten", QString::fromUtf8("Kundenwarenausgänge"),
                                           "--format", "TXT", "--datei", file, "--kunde", "99999"});
        // Exit code 1, the unknown number named, and no export file left behind.
        QVERIFY2(r.code == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(text(msgkey::CliKundeUnbekannt).arg(QStringLiteral("99999"))),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestBadInputCli)
#include "tst_badinputcli.moc"
