// The open-items commands of tolvex-cli, run as the program on an installation of their own:
// the list, payments (partial, refused, settling), a dunning letter as PDF raising the level, and
// lowering the level with its question.
#include "clitool.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QFileInfo>
#include <QTest>

using namespace tolvex;

// Each row runs the tolvex-cli binary named by TOLVEX_CLI against an installation of its own and
// compares the exit code and output. All rows act on one order and item, so their order matters.
class TestOpenItemsCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        // The open-items commands need the customer module; an empty string means it was enabled.
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The customer's name appears in the list row checked below.
        test::sql(m_cli->kunden(), "INSERT INTO Kunden (KDNR, NAME) VALUES ('K1', 'Gärtnerei Blum')");
        // An invoiced order of 100,00 and its open item.
        for (const char* table : {"AUFTRAG", "OPOSTEN"})
            test::sql(
                m_cli->lager(),
                QStringLiteral("INSERT INTO %1 (AUFTRAGSNUMMER, KUNDENNUMMER, KUNDENNAME, GESAMTBRUTTO, "
                               "RECHNUNGSDATUM) VALUES ('8001', 'K1', 'Gärtnerei Blum', '100,00', :P1)")
                    .arg(QLatin1String(table)),
                {QDateTime(QDate(2026, 10, 1), QTime(0, 0))});
    }
    void cleanupTestCase() { m_cli.reset(); }

    // The rows run in order on the same item.
    void commands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("check"); // SQL on the warehouse database whose value must be 1
        // Output is matched with contains, so the expected text is the header plus the start of
        // the only row.
        QTest::newRow("list")
            << QStringList{"offene-posten"} << 0
            << "Rechnungsdatum;Auftragsnummer;Kundennummer;Kunde/Name;Rechnungsbetrag;Zahlbar "
               "bis;Mahnstufe;Gez. Betrag;Bezahlt am:;Kunde/Name2;Kunde/Name3;1. Mahndatum;2. "
               "Mahndatum;3. Mahndatum;4. Mahndatum\n01.10.2026;8001;K1;Gärtnerei Blum;100,00;"
            << ""
            << "SELECT COUNT(*) FROM OPOSTEN";
        // 40 of 100,00 leaves 60,00. The date is given explicitly here and omitted in later
        // payments.
        QTest::newRow("partial payment")
            << QStringList{"zahlung", "--auftrag", "8001", "--betrag", "40", "--datum", "20.11.2026"} << 0
            << settings::message(msgkey::CliOffenerPostenTeilzahlung).arg("40,00", "60,00") << ""
            << "SELECT COUNT(*) FROM AUFTRAG WHERE ZAHLBETRAG = '40,00' AND BEZAHLT IS NULL AND "
               "EXISTS (SELECT * FROM OPOSTEN WHERE ZAHLBETRAG = '40,00')";
        // Exit code 1 and nothing written: the item still shows the 40,00 from the previous row.
        QTest::newRow("amount not a number")
            << QStringList{"zahlung", "--auftrag", "8001", "--betrag", "vierzig"} << 1 << ""
            << settings::message(msg::ZahlungsbetragNichtNumerisch)
            << "SELECT COUNT(*) FROM OPOSTEN WHERE ZAHLBETRAG = '40,00'";
        // Order 404 has no item. The message names the number, and the one existing item remains.
        QTest::newRow("order without item")
            << QStringList{"zahlung", "--auftrag", "404", "--betrag", "1"} << 1 << ""
            << settings::message(msgkey::CliOffenerPostenFehlt).arg("404") << "SELECT COUNT(*) FROM OPOSTEN";
        // Exit code 2 sets this refusal apart from the failed payments, and the level stays NULL.
        QTest::newRow("level outside 1 to 4") << QStringList{"mahnung", "--auftrag", "8001", "--stufe", "5"}
                                              << 2 << "" << settings::message(msg::MahnstufeFehlerhaft)
                                              << "SELECT COUNT(*) FROM OPOSTEN WHERE MAHNSTUFE IS NULL";
        // Level 2 is written with its own date only, and the letter goes to mahnung.pdf in the
        // installation folder.
        QTest::newRow("dunning letter")
            << QStringList{"mahnung", "--auftrag", "8001", "--stufe", "2", "--pdf", "mahnung.pdf"} << 0
            << settings::message(msgkey::CliOffenerPostenMahnstufe).arg(2) << ""
            << "SELECT COUNT(*) FROM OPOSTEN WHERE MAHNSTUFE = 2 AND MAHNDATUM2 IS "
               "NOT NULL AND MAHNDATUM1 IS NULL";
        // Without --ja the question stays unanswered: exit code 3, the question text on stderr,
        // and the level still 2.
        QTest::newRow("lowering unanswered") << QStringList{"mahnstufe-reduzieren", "--auftrag", "8001"} << 3
                                             << "" << settings::message(msg::MahnstufeReduzieren)
                                             << "SELECT COUNT(*) FROM OPOSTEN WHERE MAHNSTUFE = 2";
        // --ja answers Yes: the level drops to 1 and the date of level 2 is cleared.
        QTest::newRow("lowering")
            << QStringList{"mahnstufe-reduzieren", "--auftrag", "8001", "--ja"} << 0
            << settings::message(msgkey::CliOffenerPostenMahnstufe).arg(1) << ""
            << "SELECT COUNT(*) FROM OPOSTEN WHERE MAHNSTUFE = 1 AND MAHNDATUM2 IS NULL";
        // 40 + 60 settles 100,00. The order gets BEZAHLT 'J' and the item's level 1, and the item
        // is deleted.
        QTest::newRow("settling payment")
            << QStringList{"zahlung", "--auftrag", "8001", "--betrag", "60"} << 0
            << settings::message(msgkey::CliOffenerPostenAusgeglichen).arg("100,00") << ""
            << "SELECT COUNT(*) FROM AUFTRAG WHERE ZAHLBETRAG = '100,00' AND BEZAHLT = 'J' AND MAHNSTUFE = 1 "
               "AND "
               "NOT EXISTS (SELECT * FROM OPOSTEN)";
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, check);
        const test::CliRun r = m_cli->run(args);
        QVERIFY2(r.code == exitCode,
                 qPrintable(QStringLiteral("exit %1: %2 %3").arg(r.code).arg(r.out, r.err)));
        // An empty expected text matches any output.
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // Each check query must yield exactly 1, confirming the database state the row leaves
        // behind.
        QCOMPARE(test::scalar(m_cli->lager(), check).toInt(), 1);
        // Only the dunning-letter row writes a file, and it lands in the installation folder.
        if (args.contains("--pdf")) {
            const QFileInfo pdf(m_cli->folder() + QStringLiteral("/mahnung.pdf"));
            QVERIFY(pdf.exists() && pdf.size() > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestOpenItemsCli)
#include "tst_openitemscli.moc"
