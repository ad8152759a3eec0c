// tolvex-cli artikel-liste and filter-speichern on an installation of their own: a filter file
// written as the dialog writes it and applied to the list; names off the fixed lists refused
// with nothing written; the list sorted and searched.
#include "clitool.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

// Runs the command-line tool named by TOLVEX_CLI against an installation of its own. Each run
// returns an exit code plus captured stdout and stderr. initTestCase replaces the article table
// with three known rows, and every expected output below is derived from their groups and stock
// values. filter-speichern writes a filter file under the installation folder and artikel-liste
// reads it back. A refused or faulty input is expected to give a non-zero code (2 for rejected
// arguments, 1 for a broken file) and no output.
class TestArticleListCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

    // Builds a file name inside the installation's folder, so filter files stay with this
    // installation.
    QString path(const char* name) const { return m_cli->folder() + QLatin1Char('/') + QLatin1String(name); }

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        // The three rows are A100 and C300 in group Holz and B200 in Werkzeug, with stocks 9, 10
        // and 100.
        test::sql(m_cli->lager(), QStringLiteral("DELETE FROM Stammdaten"));
        const QList<QVariantList> rows = {{"A100", "Holzschraube 4x40", "Holz", 9.0},
                                          {"B200", "Schraubendreher", "Werkzeug", 10.0},
                                          {"C300", "Dübel 6 mm", "Holz", 100.0}};
        for (const QVariantList& r : rows)
            test::sql(m_cli->lager(),
                      QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, GRUPPE, "
                                     "LAGERBESTAND) VALUES (:P1, :P2, :P3, :P4)"),
                      r);
    }
    void cleanupTestCase() { m_cli.reset(); }

    void saveAndApply() {
        // The first --zeile is column;operator;value, and each later row starts with its link
        // ("and") before those three parts.
        const test::CliRun saved = m_cli->run({"filter-speichern", "--datei", path("holz.tlf"), "--zeile",
                                               "GRUPPE;=;Holz", "--zeile", "and;LAGERBESTAND;<;50"});
        QVERIFY2(saved.code == 0, qPrintable(saved.err));
        QFile f(path("holz.tlf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is compared byte for byte, CR-LF line ends included, so any change to its
        // layout or order fails here.
        QCOMPARE(f.readAll(), QByteArray("TVLG2_Filter\r\n\r\n\r\nand\r\nand\r\n=\r\n<\r\n=\r\n"
                                         "Artikelgruppe [GRUPPE]\r\nHolz\r\nChecked\r\n\r\n"
                                         "Lagerbestand [LAGERBESTAND]\r\n50\r\n"));
        const test::CliRun listed =
            m_cli->run({"artikel-liste", "--filterdatei", path("holz.tlf"), "--sortierung", "LAGERBESTAND"});
        QCOMPARE(listed.code, 0);
        // Only A100 is in Holz with stock under 50, since C300 holds 100 and B200 is in another
        // group.
        QCOMPARE(listed.out, QStringLiteral("A100\n"));
        // A partial, negated filter: "schraube" wrapped in "%".
        QCOMPARE(m_cli
                     ->run({"filter-speichern", "--datei", path("nicht.tlf"), "--teilstring", "--nicht",
                            "--zeile", "ARTIKELBEZEICHNUNG1;=;schraube"})
                     .code,
                 0);
        // The negated partial filter drops A100 ("Holzschraube") and B200 ("Schraubendreher"),
        // which shows the match ignores case, and leaves only C300.
        QCOMPARE(m_cli->run({"artikel-liste", "--filterdatei", path("nicht.tlf")}).out,
                 QStringLiteral("C300\n"));
    }

    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        // Every refused row exits with 2, and stderr names the offending token: the column, the
        // operator, the link, or the option itself for a row without an operator.
        QTest::newRow("unknown column") << QStringList{"--zeile", "PASSWORT;=;x"} << 2 << "PASSWORT";
        QTest::newRow("hidden column") << QStringList{"--zeile", "LIEFERANT_NR;=;1"} << 2 << "LIEFERANT_NR";
        QTest::newRow("unknown operator") << QStringList{"--zeile", "GRUPPE;LIKE;x"} << 2 << "LIKE";
        QTest::newRow("unknown link")
            << QStringList{"--zeile", "GRUPPE;=;x", "--zeile", "xor;GRUPPE;=;y"} << 2 << "xor";
        QTest::newRow("row without operator") << QStringList{"--zeile", "GRUPPE"} << 2 << "--zeile";
    }
    void refused() {
        QFETCH(QStringList, args);
        const test::CliRun r =
            m_cli->run(QStringList{"filter-speichern", "--datei", path("refused.tlf")} + args);
        QTEST(r.code, "code");
        QFETCH(QString, err);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // One shared file name is used for every row, so this also proves that no earlier refused
        // row left a file behind.
        QVERIFY(!QFile::exists(path("refused.tlf")));
    }

    void faultyFile() {
        QFile f(path("kaputt.tlf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A header followed by a lone "Checked" line is not a readable filter. It exits with 1
        // rather than the argument code 2, prints the FilterdateiFehlerhaft message, and lists
        // nothing.
        f.write("TVLG2_Filter\r\nChecked\r\n");
        f.close();
        const test::CliRun r = m_cli->run({"artikel-liste", "--filterdatei", path("kaputt.tlf")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(settings::message(msg::FilterdateiFehlerhaft)));
        QVERIFY(r.out.isEmpty());
    }

    void sortAndSearch() {
        // Ascending by stock: 9, 10 and 100. MEMO is not a sortable column, so that run exits with
        // 2.
        QCOMPARE(m_cli->run({"artikel-liste", "--sortierung", "LAGERBESTAND"}).out,
                 QStringLiteral("A100\nB200\nC300\n"));
        QCOMPARE(m_cli->run({"artikel-liste", "--sortierung", "MEMO"}).code, 2);
        // The hits in the order of "&Weiter": a second column of the same row comes first.
        test::sql(m_cli->lager(),
                  QStringLiteral("UPDATE Stammdaten SET GRUPPE = 'Schrauben' WHERE ARTIKELNUMMER = 'A100'"));
        // Each hit is printed as number, tab, column. After the update, A100 matches in both its
        // description and its group, and both hits come before B200's.
        QCOMPARE(m_cli->run({"artikel-liste", "--suche", "schraube"}).out,
                 QStringLiteral("A100\tARTIKELBEZEICHNUNG1\nA100\tGRUPPE\nB200\tARTIKELBEZEICHNUNG1\n"));
        // --feld limits the search to one column, so only A100's group hit remains.
        QCOMPARE(m_cli->run({"artikel-liste", "--suche", "schraube", "--feld", "GRUPPE"}).out,
                 QStringLiteral("A100\tGRUPPE\n"));
    }
};

QTEST_GUILESS_MAIN(TestArticleListCli)
#include "tst_articlelistcli.moc"
