// Booking templates: saving (the tab's checks with the template flag, the duplicate test, the
// running number drawn from the article's highest one) and copying back into a tab (the entries
// found in the tab's lists by warehouse and location exactly).
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/templates.h"
#include "movements/transfer.h"
#include "movfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;
using test::why;

namespace {
const QString kArtikel = QStringLiteral("A1");

// Builds a receipt input for A1 with a fixed clerk "Meier". Only the first remark field is set.
// Two calls with the same quantity, location and remark therefore produce the same entries, which
// the duplicate test relies on.
ReceiptInput receipt(const QString& menge, const QString& lagerort, const QString& bemerkung = {}) {
    ReceiptInput in;
    in.artikelnummer = kArtikel;
    in.menge = menge;
    in.lagerort = lagerort;
    in.sachbearbeiter = QStringLiteral("Meier");
    in.bemerkungen[0] = bemerkung;
    return in;
}

// Collects the running numbers in the order listTemplates returns them. Comparing with {1, 2, 3}
// therefore checks the order as well as the values.
QList<int> numbersOf(const QList<BookingTemplate>& list) {
    QList<int> n;
    for (const BookingTemplate& t : list)
        n << t.lfdNummer;
    return n;
}
} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

    // The asker has no scripted answers and Yes as its second argument, so the "save as template"
    // question is answered yes. The input is taken by value, so whatever the save rewrites in it
    // (checks shows the quantity shortened) stays in this copy.
    Result saveReceipt(ReceiptInput in) {
        test::ScriptedAsker asker({}, app::Answer::Yes);
        return saveReceiptTemplate(*fx.session, asker, in);
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }
    // Every test counts or lists rows of Quikbuch, so the table is emptied after the reset. The
    // article A1 gets a stock of 20, all of it in one row at R10 of warehouse 1.
    void init() {
        fx.reset();
        test::sql(fx.lager(), QStringLiteral("DELETE FROM Quikbuch"));
        for (const char* ort : {"R1", "R10", "R2"})
            fx.addLocation(1, QLatin1String(ort));
        fx.addArticle(kArtikel, 20);
        fx.addRow(kArtikel, 1, QStringLiteral("R10"), 20);
    }

    // The same entries are a duplicate (an empty remark equals a missing one); one remark more is
    // a new template.
    void duplicates_data() {
        QTest::addColumn<QString>("bemerkung");
        QTest::addColumn<bool>("storedWithNull"); // the first template written with NULL remarks
        QTest::addColumn<bool>("duplicate");
        // The first template is saved through the same function with an empty remark, then the
        // same receipt is saved again.
        QTest::newRow("dieselben Angaben") << "" << false << true;
        // The first template is written directly with no remark columns, so they are NULL. The
        // second save, with an empty remark, must still count as a duplicate.
        QTest::newRow("NULL wie leer") << "" << true << true;
        // A remark the first template lacks makes the second save a new template.
        QTest::newRow("andere Bemerkung") << "eilig" << false << false;
    }
    void duplicates() {
        QFETCH(QString, bemerkung);
        QFETCH(bool, storedWithNull);
        QFETCH(bool, duplicate);
        if (storedWithNull) {
            // Same entries as receipt("5", "1 | R2"): running number 1, kind 'E', quantity 5,
            // warehouse 1, location R2, clerk Meier. The remark columns are left out.
            test::sql(
                fx.lager(),
                QStringLiteral("INSERT INTO Quikbuch (ARTIKELNUMMER, LFD_NUMMER, EINGANG_AUSGANG_UMBUCH, "
                               "MENGE, EINGANGSLAGER, EINGANGSLAGERORT, SACHBEARBEITER) VALUES (:P1, 1, "
                               "'E', 5, 1, 'R2', 'Meier')"),
                {kArtikel});
        } else {
            const Result first = saveReceipt(receipt(QStringLiteral("5"), QStringLiteral("1 | R2")));
            QVERIFY2(first.ok(), qPrintable(why(first)));
        }
        test::ScriptedAsker asker({}, app::Answer::Yes);
        ReceiptInput in = receipt(QStringLiteral("5"), QStringLiteral("1 | R2"), bemerkung);
        const Result second = saveReceiptTemplate(*fx.session, asker, in);
        // In both cases the only question is the save confirmation. A duplicate ends Stopped with
        // VorlageSchonGespeichert and leaves one row. A new template is Booked with no message and
        // makes a second row.
        QCOMPARE(asker.asked, QStringList{catText(msg::WareneingangAlsVorlage)});
        QCOMPARE(second.status, duplicate ? Status::Stopped : Status::Booked);
        QCOMPARE(second.message, duplicate ? catText(msg::VorlageSchonGespeichert) : QString());
        QCOMPARE(fx.count(QStringLiteral("Quikbuch")), duplicate ? 1 : 2);
    }

    // The save runs the tab's checks with the template flag: capacity and customer are not
    // checked, the entries are.
    void checks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<QString>("message"); // empty: saved
        // "50/2" carries a pallet part. With BESTAND_MAX at 10, the 50 is over capacity, yet the
        // save succeeds because capacity is not checked.
        QTest::newRow("Eingang über Kapazität") << int(Kind::Receipt) << "50/2"
                                                << ""
                                                << "1 | R2"
                                                << "";
        // A receipt template without a target location is refused with LagerortWaehlen.
        QTest::newRow("Eingang ohne Lagerort") << int(Kind::Receipt) << "5"
                                               << ""
                                               << "" << catText(msg::LagerortWaehlen);
        // The article has no row at R2, so R2 is no valid issue source even for a template.
        QTest::newRow("Ausgang ohne Zeile") << int(Kind::Issue) << "5"
                                            << "1 | R2"
                                            << "" << catText(msg::LagerortUngueltig);
        // Source and target are both R10 (the source as the list text with its stock), so the
        // transfer is refused.
        QTest::newRow("Umbuchung auf sich selbst") << int(Kind::Transfer) << "5"
                                                   << "1 | R10 [Bstd.: 20]"
                                                   << "1 | R10" << catText(msg::ListeAusgangGleichEingang);
    }
    void checks() {
        QFETCH(int, kind);
        QFETCH(QString, menge);
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(QString, message);
        // Lowers the capacity of every location row to 10 so that the 50 of the first data row
        // exceeds it.
        test::sql(fx.lager(), QStringLiteral("UPDATE Lager SET BESTAND_MAX = 10"));
        // With this right set, the first data row checks that the save still asks only the
        // template question and no customer question.
        fx.setRight("KUNDEN_ZEIGEN", "J");
        test::ScriptedAsker asker({}, app::Answer::Yes);
        Result r;
        // Each kind fills the input its tab uses: a receipt takes only the target location, an
        // issue only the source, a transfer both.
        switch (Kind(kind)) {
        case Kind::Receipt: {
            ReceiptInput in = receipt(menge, nach);
            r = saveReceiptTemplate(*fx.session, asker, in);
            if (message.isEmpty()) {
                QCOMPARE(in.menge, QStringLiteral("50")); // the pallet part dropped
                // No question about the missing customer.
                QCOMPARE(asker.asked, QStringList{catText(msg::WareneingangAlsVorlage)});
            }
            break;
        }
        case Kind::Issue: {
            IssueInput in;
            in.artikelnummer = kArtikel;
            in.menge = menge;
            in.lagerort = von;
            r = saveIssueTemplate(*fx.session, asker, in);
            break;
        }
        case Kind::Transfer: {
            TransferInput in;
            in.artikelnummer = kArtikel;
            in.menge = menge;
            in.von = von;
            in.nach = nach;
            r = saveTransferTemplate(*fx.session, asker, in);
            break;
        }
        }
        QCOMPARE(r.message, message);
        // A refused save writes no template. A saved one writes exactly one, whose quantity is 50,
        // the pallet part dropped.
        QCOMPARE(fx.count(QStringLiteral("Quikbuch")), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QCOMPARE(test::scalar(fx.lager(), QStringLiteral("SELECT MENGE FROM Quikbuch")).toDouble(), 50.0);
    }

    // The running number is the article's highest + 1 (over all kinds), not the count + 1: after
    // the middle template is deleted the next one does not take the last one's number.
    void runningNumber() {
        // Three different remarks keep the saves from being duplicates, so they get running
        // numbers 1, 2 and 3.
        for (const char* b : {"eins", "zwei", "drei"})
            QVERIFY(
                saveReceipt(receipt(QStringLiteral("5"), QStringLiteral("1 | R2"), QLatin1String(b))).ok());
        QList<BookingTemplate> list = listTemplates(fx.lager(), kArtikel, Kind::Receipt);
        QCOMPARE(numbersOf(list), (QList<int>{1, 2, 3}));
        test::ScriptedAsker yes({}, app::Answer::Yes);
        // Index 1 of the list is the template with number 2. The deletion asks
        // BuchungsvorlageLoeschen first, and the Yes default confirms it.
        QVERIFY(deleteTemplate(fx.lager(), yes, list, 1));
        QCOMPARE(yes.asked, QStringList{catText(msg::BuchungsvorlageLoeschen)});
        // Two templates remain (1 and 3). The next number is the highest 3 + 1 = 4, not the count
        // 2 + 1 = 3, which would repeat an existing number.
        QVERIFY(
            saveReceipt(receipt(QStringLiteral("5"), QStringLiteral("1 | R2"), QStringLiteral("vier"))).ok());
        QCOMPARE(numbersOf(listTemplates(fx.lager(), kArtikel, Kind::Receipt)), (QList<int>{1, 3, 4}));

        // An issue template of the article continues the same numbers.
        IssueInput issue;
        // The issue template's number comes back through the last argument. It is 5, the highest
        // number of the article over all kinds (4, a receipt) + 1.
        issue.artikelnummer = kArtikel;
        issue.menge = QStringLiteral("2");
        issue.lagerort = QStringLiteral("1 | R10 [Bstd.: 20]");
        int lfd = 0;
        QVERIFY(saveIssueTemplate(*fx.session, yes, issue, true, &lfd).ok());
        QCOMPARE(lfd, 5);

        // "L&öschen" on an empty list only informs.
        test::ScriptedAsker asker;
        // An empty list with index -1 returns false and informs with KeineVorlagenZumLoeschen.
        QVERIFY(!deleteTemplate(fx.lager(), asker, {}, -1));
        QCOMPARE(asker.informed, QStringList{catText(msg::KeineVorlagenZumLoeschen)});
    }

    // "&Kopieren" finds the template's entries in the tab's lists by warehouse and location
    // exactly: "1 | R1" is not the entry of R10; an issue source without a row is not offered.
    void copy_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("von");  // template's source location, "" none
        QTest::addColumn<QString>("nach"); // template's target location
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("usable");
        // The issue source entry is the list text with the row's stock, "1 | R10 [Bstd.: 20]".
        QTest::newRow("Ausgang R10") << int(Kind::Issue) << "R10"
                                     << ""
                                     << "1 | R10 [Bstd.: 20]"
                                     << "" << true;
        // A1 has no row at R1. The only row is at R10, which must not match, so no source entry
        // exists and the template is not usable.
        QTest::newRow("Ausgang R1 ist nicht R10") << int(Kind::Issue) << "R1"
                                                  << ""
                                                  << ""
                                                  << "" << false;
        // A receipt target needs no existing row, and its entry is "1 | R1" without a stock part.
        QTest::newRow("Eingang R1") << int(Kind::Receipt) << ""
                                    << "R1"
                                    << ""
                                    << "1 | R1" << true;
        QTest::newRow("Umbuchung R10 nach R2") << int(Kind::Transfer) << "R10"
                                               << "R2"
                                               << "1 | R10 [Bstd.: 20]"
                                               << "1 | R2" << true;
        // A1 has no row at R2, so the transfer's source cannot be found and no fill is returned.
        QTest::newRow("Umbuchung ohne Bestand am Ausgang") << int(Kind::Transfer) << "R2"
                                                           << "R1"
                                                           << ""
                                                           << "" << false;
    }
    void copy() {
        QFETCH(int, kind);
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, usable);
        // Sets six visible remark fields. The same 6 is passed to fillFromTemplate below.
        fx.session->settings().setValue(QStringLiteral("WE_ANZ_SICHTB_BEMERKUNGSFELDER"),
                                        QStringLiteral("6"));
        BookingTemplate t;
        t.artikelnummer = kArtikel;
        t.kind = Kind(kind);
        t.menge = 2.5;
        // Warehouse 1 goes with a given location, 0 with none.
        t.ausgang = {von.isEmpty() ? 0 : 1, von};
        t.eingang = {nach.isEmpty() ? 0 : 1, nach};
        t.sachbearbeiter = QStringLiteral("Meier");
        // These are the sixth and seventh remark fields (indexes 5 and 6).
        t.bemerkungen[5] = QStringLiteral("sechs");
        t.bemerkungen[6] = QStringLiteral("sieben");
        // The lists are built for the template's kind and article, as the tab would show them.
        // fillFromTemplate returns no value when a location of the template has no entry in them.
        const std::optional<TemplateFill> fill =
            fillFromTemplate(t, templateLists(*fx.session, t.kind, kArtikel), 6);
        QCOMPARE(fill.has_value(), usable);
        if (!usable)
            return;
        QCOMPARE(fill->source, source);
        QCOMPARE(fill->target, target);
        // The stored quantity 2.5 is written back as text with a decimal comma.
        QCOMPARE(fill->menge, QStringLiteral("2,5"));
        QCOMPARE(fill->sachbearbeiter, QStringLiteral("Meier"));
        // Remark 7 stays out: only six remark fields are visible.
        QCOMPARE(fill->bemerkungen[5], QStringLiteral("sechs"));
        // Index 6 is the seventh field. With six visible fields (indexes 0 to 5) it is left empty.
        QCOMPARE(fill->bemerkungen[6], QString());
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
