// The stocktaking commands of tolvex-cli: inventur-einlesen, inventur-zaehlen, inventur-buchen on
// an installation reached through Tollgini.txt.
#include "clitool.h"
#include "locfixture.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

namespace {
// Looks up a message by number in the built-in catalogue and prepares it with displayText, so
// contains() compares it with the text the command prints.
QString text(int n) {
    return settings::displayText(settings::MessageCatalogue::builtIn().text(n));
}
// The same lookup by catalogue key.
QString text(settings::MessageCatalogue::Key key) {
    return settings::displayText(settings::MessageCatalogue::builtIn().text(key));
}
} // namespace

// A single test function runs its steps in order on one installation, and each step depends on
// what the one before left.
class TestInventurCli : public QObject {
    Q_OBJECT
    std::unique_ptr<test::CliInstallation> inst;

    test::CliRun cli(const QStringList& args) { return inst->run(args); }
    // Reads one value from the warehouse database.
    QVariant value(const QString& statement) { return test::scalar(inst->lager(), statement); }

private slots:
    void cleanupTestCase() { inst.reset(); }
    void initTestCase() {
        inst = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        // LAGERORT_FREIGEBEN 'J': the booking later releases a location counted at zero, so only
        // R01's row remains.
        test::sql(inst->lager(), QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'J'"));
        // A1 has 10 at warehouse 1 R01 and 5 at warehouse 2 R02, with a total of 15.
        test::addArticle(inst->lager(), QStringLiteral("A1"));
        test::addRow(inst->lager(), QStringLiteral("A1"), 1, QStringLiteral("R01"), 10);
        test::addRow(inst->lager(), QStringLiteral("A1"), 2, QStringLiteral("R02"), 5);
        test::sql(inst->lager(), QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = 15"));
    }

    void buildCountBook() {
        // Reading in creates one count row per location row, 2 here.
        test::CliRun r = cli({QStringLiteral("inventur-einlesen")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(text(msg::InventurdatenEingelesen)), qPrintable(r.err));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Inventur")).toInt(), 2);

        // --lagerort takes "warehouse | location". R02 is counted as 0.
        r = cli({QStringLiteral("inventur-zaehlen"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                 QStringLiteral("--lagerort"), QStringLiteral("2 | R02"), QStringLiteral("--ist"),
                 QStringLiteral("0")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // R01 is counted as 12,5, with a decimal comma.
        r = cli({QStringLiteral("inventur-zaehlen"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                 QStringLiteral("--lagerort"), QStringLiteral("1 | R01"), QStringLiteral("--ist"),
                 QStringLiteral("12,5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A count that is not a number is a usage error, exit code 2.
        r = cli({QStringLiteral("inventur-zaehlen"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                 QStringLiteral("--lagerort"), QStringLiteral("1 | R01"), QStringLiteral("--ist"),
                 QStringLiteral("zwölf")});
        QCOMPARE(r.code, 2);

        // Over counts: the warning, then 100 and 101; unanswered, nothing changes.
        r = cli({QStringLiteral("inventur-einlesen")});
        // Reading in again would lose the counts, so it asks first. With no answer, it stops with
        // exit code 3 and the warning.
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(text(msgkey::InventurZaehlungenVerloren)), qPrintable(r.err));
        // Answering question 100 with no cancels even with --ja. The exit code is 1 and R01 keeps
        // its 12.5.
        r = cli({QStringLiteral("inventur-einlesen"), QStringLiteral("--antwort"), QStringLiteral("100=nein"),
                 QStringLiteral("--ja")});
        QCOMPARE(r.code, 1);
        QCOMPARE(value(QStringLiteral("SELECT ISTBESTAND FROM Inventur WHERE LAGER = 1")).toDouble(), 12.5);

        // A bad date is refused before the question.
        r = cli({QStringLiteral("inventur-buchen"), QStringLiteral("--datum"), QStringLiteral("31.02.2026"),
                 QStringLiteral("--sachbearbeiter"), QStringLiteral("Meier")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(text(msgkey::InventurDatumUngueltig)), qPrintable(r.err));
        QVERIFY(!r.err.contains(text(msg::InventurBuchen)));

        // A valid date without --ja leaves the question unanswered, exit code 3.
        r = cli({QStringLiteral("inventur-buchen"), QStringLiteral("--datum"), QStringLiteral("31.03.2026"),
                 QStringLiteral("--sachbearbeiter"), QStringLiteral("Meier")});
        QCOMPARE(r.code, 3);
        // With --ja, both rows are processed and both corrections booked. The total becomes 12.5 +
        // 0 = 12.5, and R02, counted 0, is released, leaving one row. An Ausgang row marked
        // Inventur holds 2.5, the drop from 15 to 12.5.
        r = cli({QStringLiteral("inventur-buchen"), QStringLiteral("--datum"), QStringLiteral("31.03.2026"),
                 QStringLiteral("--sachbearbeiter"), QStringLiteral("Meier"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("2") + text(msg::InventurBearbeitet) + QStringLiteral("2") +
                                text(msg::InventurKorrekturGebucht)),
                 qPrintable(r.err));
        QCOMPARE(value(QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten")).toDouble(), 12.5);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Lagerorte")).toInt(), 1); // R02 released ("J")
        QCOMPARE(
            value(QStringLiteral("SELECT LIEFERMENGE FROM Ausgang WHERE BEMERKUNG = 'Inventur'")).toDouble(),
            2.5);

        // The booked rows keep their counts.
        r = cli({QStringLiteral("inventur-zaehlen"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                 QStringLiteral("--lagerort"), QStringLiteral("1 | R01"), QStringLiteral("--ist"),
                 QStringLiteral("3")});
        // Counting a row that is already booked is refused with exit code 1.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(text(msgkey::InventurZeileGebucht)), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestInventurCli)
#include "tst_inventurcli.moc"
