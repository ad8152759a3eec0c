// tolvex-cli auftrag-drucken on an installation of its own: an invoice of a booked order into a
// PDF stores its invoice date and due date and creates the open item; documents the order window
// does not offer for an unbooked order are refused, a wrong call is a usage error.
#include "clitool.h"
#include "settings/messages.h"

#include <QFileInfo>
#include <QTest>

using namespace tolvex;

// Runs the command-line tool as a separate program against an installation made for this test
// case, then inspects the databases directly.
class TestAuftragDruckCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

private Q_SLOTS:
    void initTestCase() {
        // The installation is built without demo data, so the tables hold only the rows inserted
        // below.
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        // An empty string means success; any error text fails the whole test case and is printed.
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        test::sql(m_cli->kunden(),
                  "INSERT INTO Kunden (KDNR, NAME, ORT) VALUES ('K1', 'Gärtnerei Sommer', 'Trier')");
        // Both orders use this statement. 4711 gets a booking mark and a booking date and is the
        // booked order; 4712 gets neither and stays unbooked.
        const QString order = QStringLiteral(
            "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, DATUM, GEBUCHT, BUCHUNGSDATUM, STEUER, "
            "INTERNES_KENNZEICHEN) VALUES (:P1, 'K1', :P2, :P3, :P4, '1', 'AUFTRAG')");
        const QDateTime day(QDate(2026, 3, 1), QTime(0, 0));
        test::sql(m_cli->lager(), order, {"4711", day, "G", "01.03.2026"});
        test::sql(m_cli->lager(), order, {"4712", day, "", ""});
        // Each order has one position: 2 × 50 = 100 net at 19 %, which gives the gross of 119,00
        // checked after the invoice.
        const QString position = QStringLiteral(
            "INSERT INTO AuftragsPos (AUFTRAGSNUMMER, KUNDENNUMMER, ZAEHLER, ARTIKELNUMMER, MENGE, PREIS, "
            "NETTOSUMME, RABATT_BETRAG, RABATT, MWST_SATZ, LAGER, LAGERORT, GEBUCHT) "
            "VALUES (:P1, 'K1', 1, 'A-1', 2, 50, 100, 0, 0, 19, 1, 'A-01', :P2)");
        test::sql(m_cli->lager(), position, {"4711", "J"});
        test::sql(m_cli->lager(), position, {"4712", ""});
    }
    void cleanupTestCase() { m_cli.reset(); }

    void invoice() {
        const QString pdf = m_cli->folder() + QStringLiteral("/rechnung-4711.pdf");
        // The due date checked below is the invoice date plus the 14 days passed with
        // --zahlbar-tage.
        const test::CliRun r =
            m_cli->run({"auftrag-drucken", "--auftrag", "4711", "--dokument", "rechnung", "--rechnungsdatum",
                        "05.03.2026", "--zahlbar-tage", "14", "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(pdf).size() > 0);
        // The notice that the open item was created is expected on standard error.
        QVERIFY(r.err.contains(settings::message(msg::OffenerPostenAngelegt)));
        const QString stored = QStringLiteral(
            "SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = '4711' AND RECHNUNGSDATUM = :P1 "
            "AND ZAHLUNGSDATUM = :P2 AND ZAHLUNGSZIEL = '14' AND GESAMTBRUTTO = '119,00' AND GEBUCHT = 'G'");
        // The row has to match invoice date, due date 14 days later, payment term, gross 119,00
        // and the unchanged booking mark all at once, so the count is 1 only if everything was
        // stored.
        QCOMPARE(test::scalar(
                     m_cli->lager(), stored,
                     {QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 19), QTime(0, 0))})
                     .toInt(),
                 1);
        QCOMPARE(test::scalar(m_cli->lager(), "SELECT COUNT(*) FROM OPOSTEN WHERE AUFTRAGSNUMMER = '4711'")
                     .toInt(),
                 1);
        // A second invoice keeps the one open item.
        QCOMPARE(
            m_cli->run({"auftrag-drucken", "--auftrag", "4711", "--dokument", "rechnung", "--pdf", pdf}).code,
            0);
        // This counts over the whole table, so a second open item for any order would show up
        // here.
        QCOMPARE(test::scalar(m_cli->lager(), "SELECT COUNT(*) FROM OPOSTEN").toInt(), 1);
    }

    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // These are the documents the order window offers for an unbooked order; the refusal
        // message lists them.
        const QString offered = "Pickliste, Angebot - Typ1, Angebot - Typ2, Angebot - Typ3";
        // Exit code 1 marks a refusal caused by the data. Exit code 2 marks a wrong call, whose
        // message names the faulty value or option.
        QTest::newRow("invoice of an unbooked order")
            << QStringList{"--auftrag", "4712", "--dokument", "rechnung", "--typ", "2"} << 1
            << settings::message(msgkey::AuftragDruckNurGebucht).arg("Rechnung - Typ2", offered);
        QTest::newRow("no such quote")
            << QStringList{"--auftrag", "4711", "--angebot", "--dokument", "angebot"} << 1
            << settings::message(msgkey::AuftragDruckAngebotFehlt).arg("4711");
        QTest::newRow("unknown document")
            << QStringList{"--auftrag", "4712", "--dokument", "brief"} << 2 << "brief";
        // The offered types run from 1 to 3, so 4 is refused as a usage error.
        QTest::newRow("type out of range")
            << QStringList{"--auftrag", "4712", "--dokument", "angebot", "--typ", "4"} << 2 << "--typ";
        // A day that does not exist in its month is no date, and it is refused even though the
        // document is a quote.
        QTest::newRow("invoice date no date")
            << QStringList{"--auftrag", "4712", "--dokument", "angebot", "--rechnungsdatum", "31.02.2026"}
            << 2 << settings::message(msgkey::CliKeinDatum).arg("31.02.2026");
    }
    void refused() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const QString pdf = m_cli->folder() + QStringLiteral("/abgelehnt.pdf");
        // Every row writes to the same PDF path, so the existence check below holds only if no
        // refused call creates the file.
        const test::CliRun r = m_cli->run(QStringList{"auftrag-drucken"} + args + QStringList{"--pdf", pdf});
        QVERIFY2(r.code == exitCode, qPrintable(r.err));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(pdf));
        // No refused call may store an invoice date on the unbooked order.
        QCOMPARE(test::scalar(m_cli->lager(), "SELECT COUNT(*) FROM AUFTRAG WHERE RECHNUNGSDATUM IS NOT NULL "
                                              "AND AUFTRAGSNUMMER = '4712'")
                     .toInt(),
                 0);
    }
};

// The GUI-less main is enough because the tool runs as its own process and nothing here shows
// widgets.
QTEST_GUILESS_MAIN(TestAuftragDruckCli)
#include "tst_auftragdruckcli.moc"
