// The purchasing commands of tolvex-cli: the proposals as the window lists them, ordering,
// showing and changing the order list, booking it; the Bestell.txt import; the right.
#include "clitool.h"
#include "purchfixture.h"
#include "settings/messages.h"

#include <QFile>
#include <QTest>

using namespace tolvex;

class TestPurchasingCli : public QObject {
    Q_OBJECT
    std::unique_ptr<test::CliInstallation> inst;

    // Starts tolvex-cli on the one installation made in initTestCase and returns its exit code,
    // standard output and error text, so every command sees what the earlier commands wrote.
    test::CliRun cli(const QStringList& args) { return inst->run(args); }
    // Reads BESTELLMENGE of one article from the lager database; a null value shows that nothing
    // has been booked for it yet.
    QVariant onOrder(const char* nr) {
        return test::scalar(inst->lager(),
                            QStringLiteral("SELECT BESTELLMENGE FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                            {QLatin1String(nr)});
    }

private slots:
    void cleanupTestCase() { inst.reset(); }
    void initTestCase() {
        // Both test functions share this installation and run in the order they are declared, so
        // importAndRight starts from the order list that proposalsOrderBook left behind.
        inst = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        // Supplier 3 "Holz AG" is the one that the list rows later show as ";3;Holz AG;" for
        // article B.
        test::addSupplier(inst->lager(), 3, QStringLiteral("Holz AG"), QStringLiteral("Bremen"));
        test::addOrderArticle(inst->lager(), QStringLiteral("A"), 8, 10, 50, {}, {},
                              QStringLiteral("Holz AG"));
        test::addOrderArticle(inst->lager(), QStringLiteral("B"), 4, 10, {}, 5, 20,
                              QStringLiteral("Holz AG"));
        // Article C is given no supplier, and the default proposal list leaves it out.
        test::addOrderArticle(inst->lager(), QStringLiteral("C"), 30, 10);
    }

    void proposalsOrderBook() {
        test::CliRun r = cli({QStringLiteral("bestellvorschlaege")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The default view lists only A and B, with quantities in the decimal comma form and a
        // header line first.
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("ARTIKELNUMMER;MENGE;LIEFERANT"),
                              QStringLiteral("A;42,00;Holz AG"), QStringLiteral("B;20,00;Holz AG")}));
        r = cli({QStringLiteral("bestellvorschlaege"), QStringLiteral("--anzeigen"), QStringLiteral("alle")});
        // With "--anzeigen alle" the list has four lines: the header and all three articles, C
        // included.
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).size(), 4);

        r = cli({QStringLiteral("bestellen"), QStringLiteral("--artikel"), QStringLiteral("A")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A is ordered alone first; "--alle" then adds B, and the list below has only two data
        // rows, so A is not entered a second time.
        r = cli({QStringLiteral("bestellen"), QStringLiteral("--alle")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli({QStringLiteral("bestellung-aendern"), QStringLiteral("--artikel"), QStringLiteral("B"),
                 QStringLiteral("--feld"), QStringLiteral("MENGE=7,5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The article number cannot be changed through --feld, so the command exits with 1.
        r = cli({QStringLiteral("bestellung-aendern"), QStringLiteral("--artikel"), QStringLiteral("B"),
                 QStringLiteral("--feld"), QStringLiteral("ARTIKELNUMMER=C")});
        QCOMPARE(r.code, 1);
        r = cli({QStringLiteral("bestellungen-zeigen")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList rows = r.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(rows.size(), 3);
        // The change to B shows as 7,50 next to supplier number 3 in the second data row.
        QVERIFY(rows.at(2).contains(QStringLiteral(";B;7,50;3;Holz AG;")));

        // Without --ja the question is left open, the command exits with 3, and A's BESTELLMENGE
        // stays null.
        r = cli({QStringLiteral("bestellungen-buchen")});
        QCOMPARE(r.code, 3); // 157 unanswered: nothing booked
        QVERIFY(onOrder("A").isNull());
        r = cli({QStringLiteral("bestellungen-buchen"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // After booking, A holds 42, its proposed quantity, and B holds 12.5 while the list showed
        // 7,50.
        QCOMPARE(onOrder("A").toDouble(), 42.0);
        QCOMPARE(onOrder("B").toDouble(), 12.5);
        r = cli({QStringLiteral("bestellungen-zeigen")});
        // The first data row ends with ";J" once the list has been booked.
        QVERIFY(r.out.trimmed().split(QLatin1Char('\n')).at(1).endsWith(QLatin1String(";J")));
    }

    void importAndRight() {
        // Writes a single comma-separated line with CRLF into Bestell.txt in the installation
        // folder, where the import command reads it.
        QFile f(inst->folder() + QStringLiteral("/Bestell.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1,x,C,3.5,y,B\r\n");
        f.close();
        test::CliRun r = cli({QStringLiteral("bestellung-importieren"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The import prints 1 for the one line it took.
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        r = cli({QStringLiteral("bestellungen-zeigen")});
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).size(), 2); // replaced: "--ja" to 603 as well

        // Sets BESTELLWESEN_ZEIGEN to 'N' in the private tool database, and nothing sets it back;
        // this is the last step of the last test function, so no later command is affected.
        test::sql(inst->toolPrivat(), QStringLiteral("UPDATE ALSYSTEMPRV SET BESTELLWESEN_ZEIGEN = 'N'"));
        r = cli({QStringLiteral("bestellungen-zeigen")});
        // With the right withdrawn, showing the list exits with 1, and the error text holds the
        // catalogue message for it.
        QCOMPARE(r.code, 1);
        QVERIFY(
            r.err.contains(settings::MessageCatalogue::builtIn().text(msgkey::BestellungNichtFreigegeben)));
    }
};

QTEST_GUILESS_MAIN(TestPurchasingCli)
#include "tst_purchasingcli.moc"
