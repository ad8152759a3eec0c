// The entry of issue and receipt list lines without the dialog: the checks of "OK" in their
// order, the presets, the counter taken over line by line, the serial choice, the article choice
// over a filtered article list, and the copy of a location's stock into the issue list.
#include "app/numbers.h"
#include "articles/articlelist.h"
#include "movements/listentry.h"
#include "movements/locationcopy.h"
#include "movfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;

namespace {
// Tests the list-entry functions of movements directly against a BookingFixture, with neither the
// CLI nor the dialog involved. Before every slot, init resets the fixture, empties all three
// lists, and adds location 1 | R01 and article A1 with 10 at R01 plus serial S1 of quantity 3
// there. The input helper builds a complete EntryInput for a mode, and each slot changes only the
// fields it is about. checkEntry judges an input and may put questions through a ScriptedAsker;
// entryPreset and chooseArticle supply the defaults; commitEntry writes or changes a line;
// copyLocationToIssueList fills the issue list from one location.
const QString kArtikel = QStringLiteral("A1");
// The location text as entry shows it, with the stock of 10 from init in brackets; chooseArticle
// is expected to offer exactly this text.
const QString kOrt = QStringLiteral("1 | R01 [Bstd.: 10]");
} // namespace

class TestListEntry : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

    const db::Connection& privat() const { return fx.session->privat(); }

    EntryInput input(ListMode mode) const {
        EntryInput in;
        in.mode = mode;
        // Receipts get operation type E and every other mode gets A; only receipts have the price
        // switched off.
        in.vorgang = mode == ListMode::Receipt ? QStringLiteral("E") : QStringLiteral("A");
        in.datum = QDate(2024, 5, 2);
        in.artikelnummer = kArtikel;
        in.lagerort = kOrt;
        in.menge = QStringLiteral("2");
        in.preis = QStringLiteral("0,00");
        in.preisEnabled = mode != ListMode::Receipt;
        in.sachbearbeiter = QStringLiteral("Meier");
        return in;
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }
    void init() {
        // Runs before each slot, so no slot sees lines, counters or rows left over by another.
        fx.reset();
        fx.setSetting("WEWAWU_NACHSCHLAGEFELDER_MODUS", "O");
        for (ListMode m : {ListMode::Issue, ListMode::Receipt, ListMode::Scanner})
            clearList(privat(), m);
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addArticle(kArtikel);
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 10);
        // Serial S1 with quantity 3 at 1 | R01; the quantity 3 reappears at the end of the
        // too-much message below.
        fx.addSerial(kArtikel, QStringLiteral("S1"), 3, 1, QStringLiteral("R01"), QDate(2024, 1, 5));
    }

    // Each row breaks one field and every field checked after it: the message is that of the
    // first broken field.
    void checks_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("fields"); // vorgang, artikel, lagerort, menge, preis, serie
        QTest::addColumn<bool>("serials");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        const int issue = int(ListMode::Issue);
        const int receipt = int(ListMode::Receipt);
        // Too-much message: the catalogue text followed by S1's quantity of 3.
        const QString zuviel = catText(msg::SerienMengeZuGross) + QStringLiteral("3");
        // On a receipt, S1 already existing is refused with its number framed by two catalogue
        // texts.
        const QString vorhanden =
            catText(msgkey::SerienNummerAnfang) + QStringLiteral("S1") + catText(msgkey::ListeSerieVorhanden);
        // Every later field is broken as well, yet the message names the operation type, which
        // shows that it is checked first.
        QTest::newRow("Vorgang") << issue << QStringList{"X", "", "", "x", "", "S1"} << true
                                 << catText(msg::ListeVorgangWaehlen) << int(EntryField::Vorgang);
        // S is accepted as an operation type on the issue list, so the first fault found is the
        // empty article.
        QTest::newRow("Vorgang S gilt") << issue << QStringList{"S", "", "", "x", "", ""} << false
                                        << catText(msg::ListeArtikelWaehlen) << int(EntryField::Artikel);
        QTest::newRow("Lagerort") << issue << QStringList{"A", kArtikel, "", "x", "", ""} << false
                                  << catText(msg::ListeLagerortWaehlen) << int(EntryField::Lagerort);
        QTest::newRow("Menge keine Zahl") << issue << QStringList{"A", kArtikel, kOrt, "x", "", ""} << false
                                          << catText(msg::ListeMengeNichtNumerisch) << int(EntryField::Menge);
        QTest::newRow("Menge 0") << receipt << QStringList{"E", kArtikel, kOrt, "0", "", ""} << false
                                 << catText(msg::ListeMengeGroesserNull) << int(EntryField::Menge);
        // With serials on and the serial left empty, the price still fails first, so the price is
        // checked before the serial.
        QTest::newRow("Ausgang ohne Preis") << issue << QStringList{"A", kArtikel, kOrt, "2", "", ""} << true
                                            << catText(msg::PreisGroesserNull) << int(EntryField::Preis);
        QTest::newRow("Ausgang Preis unlesbar")
            << issue << QStringList{"A", kArtikel, kOrt, "2", "1,x", ""} << false
            << catText(msg::PreisUngueltig) << int(EntryField::Preis);
        QTest::newRow("Eingang Preis 0") << receipt << QStringList{"E", kArtikel, kOrt, "2", "0", ""} << false
                                         << catText(msg::PreisGroesserNull) << int(EntryField::Preis);
        // With serials on and no number given, the single question is asked. The Yes answer ends
        // in a refusal with an empty message that puts the focus on Serie.
        QTest::newRow("Serie gewünscht") << issue << QStringList{"A", kArtikel, kOrt, "5", "0,00", ""} << true
                                         << QString() << int(EntryField::Serie);
        // A quantity of 5 is more than S1's 3, and the focus goes to Menge rather than Serie.
        QTest::newRow("Ausgang über Serienmenge")
            << issue << QStringList{"A", kArtikel, kOrt, "5", "0,00", "S1"} << true << zuviel
            << int(EntryField::Menge);
        QTest::newRow("Eingang Serie vorhanden")
            << receipt << QStringList{"E", kArtikel, kOrt, "5", "2", "S1"} << true << vorhanden
            << int(EntryField::Serie);
        // A dash marks the row expected to pass: quantity 3 equals S1's stock, and a price of 0,00
        // is accepted on an issue.
        QTest::newRow("Ausgang 0,00 angenommen")
            << issue << QStringList{"A", kArtikel, kOrt, "3", "0,00", "S1"} << true << QStringLiteral("-")
            << int(EntryField::None);
    }
    void checks() {
        QFETCH(int, mode);
        QFETCH(QStringList, fields);
        QFETCH(bool, serials);
        QFETCH(QString, message);
        QFETCH(int, focus);
        // SERCHARGE_ZEIGEN switches serial handling on or off per row. WE_PREIS_MODUS J makes
        // receipts check the price, so a receipt price of 0 is refused.
        fx.setRight("SERCHARGE_ZEIGEN", serials ? "J" : "N");
        fx.setSetting("WE_PREIS_MODUS", "J");
        EntryInput in = input(ListMode(mode));
        // Forced on so that the receipt rows also reach their price check.
        in.preisEnabled = true;
        in.vorgang = fields[0];
        in.artikelnummer = fields[1];
        in.lagerort = fields[2];
        in.menge = fields[3];
        in.preis = fields[4];
        in.serie = fields[5];
        // Answers the first question with Yes; asker.asked records every question text.
        test::ScriptedAsker asker({app::Answer::Yes});
        const std::optional<EntryRefusal> r = checkEntry(*fx.session, asker, in);
        // A dash means checkEntry must return no refusal at all.
        if (message == QLatin1String("-")) {
            QVERIFY2(!r, qPrintable(r ? r->message : QString()));
            return;
        }
        QVERIFY(r);
        QCOMPARE(r->message, message);
        QCOMPARE(int(r->focus), focus);
        // The serial question is asked only when no number is given.
        QCOMPARE(asker.asked.size(), int(message.isEmpty()));
    }

    void priceRewrite() {
        EntryInput in = input(ListMode::Issue);
        // A price with a decimal point passes and is rewritten in place to a comma with two
        // decimals, 1.5 becoming 1,50. Unreadable text comes back from rewritePrice unchanged.
        in.preis = QStringLiteral("1.5");
        test::ScriptedAsker asker;
        QVERIFY(!checkEntry(*fx.session, asker, in));
        QCOMPARE(in.preis, QStringLiteral("1,50"));
        QCOMPARE(rewritePrice(QStringLiteral("abc")), QStringLiteral("abc"));
    }

    void presets_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("serials");
        QTest::addColumn<QString>("preisModus");
        QTest::addColumn<double>("vorgabe");
        QTest::addColumn<QString>("presetMenge");
        QTest::addColumn<QString>("fillMenge");
        QTest::addColumn<bool>("preisEnabled");
        QTest::addColumn<QString>("fillPreis");
        const int issue = int(ListMode::Issue);
        const int receipt = int(ListMode::Receipt);
        // Issue with default 0: the preset quantity is 1 and the fill price is VK_EURO 4.5 as
        // 4,50. With serials on and default 5, the preset is 0 but choosing the article fills in
        // 5. Receipts never fill a price, and mode N switches the receipt price off while M keeps
        // it on.
        QTest::newRow("Ausgang Vorgabe 0") << issue << false << "N" << 0.0 << "1"
                                           << "1" << true << "4,50";
        QTest::newRow("Ausgang Vorgabe 5, Serien") << issue << true << "N" << 5.0 << "0"
                                                   << "5" << true << "4,50";
        QTest::newRow("Eingang Preis aus") << receipt << false << "N" << 0.0 << "1"
                                           << "1" << false << "";
        QTest::newRow("Eingang Preis M") << receipt << true << "M" << 2.5 << "0"
                                         << "2,5" << true << "";
    }
    void presets() {
        QFETCH(int, mode);
        QFETCH(bool, serials);
        QFETCH(QString, preisModus);
        QFETCH(double, vorgabe);
        fx.setRight("SERCHARGE_ZEIGEN", serials ? "J" : "N");
        fx.setSetting("WE_PREIS_MODUS", preisModus);
        fx.setArticle(kArtikel, "VK_EURO", 4.5);
        fx.setArticle(kArtikel, ListMode(mode) == ListMode::Receipt ? "VORGABE_WE_MENGE" : "VORGABE_WA_MENGE",
                      vorgabe);
        // In every row the preset price is 0,00 and the proposed number is 1.
        const EntryPreset p = entryPreset(*fx.session, ListMode(mode));
        QTEST(p.menge, "presetMenge");
        QTEST(p.preisEnabled, "preisEnabled");
        QCOMPARE(p.preis, QStringLiteral("0,00"));
        QCOMPARE(p.nummer, QStringLiteral("1"));
        const ArticleFill f = chooseArticle(*fx.session, ListMode(mode), kArtikel);
        QVERIFY(f.found);
        QTEST(f.menge, "fillMenge");
        QTEST(f.preis, "fillPreis");
        if (ListMode(mode) == ListMode::Issue) {
            // An issue offers only the location with stock, in kOrt form. With serials on there
            // are 2 choices: an empty entry plus S1.
            QCOMPARE(f.issueLocations.texts(), QStringList{kOrt});
            QCOMPARE(f.serials.size(), serials ? 2 : 0);
        } else {
            // A receipt offers its locations without the stock suffix.
            QVERIFY(f.receiptLocations.texts().contains(QStringLiteral("1 | R01")));
        }
        // An unknown article number gives found == false.
        QVERIFY(!chooseArticle(*fx.session, ListMode(mode), QStringLiteral("fehlt")).found);
    }

    // The proposal taken unchanged advances the counter line by line; a changed number leaves it.
    void counterAndPositions() {
        // enter passes the preset number to commitEntry as the proposal, so commitEntry can tell
        // whether the number was taken unchanged.
        const auto enter = [&](const QString& nummer) {
            const EntryPreset p = entryPreset(*fx.session, ListMode::Issue);
            EntryInput in = input(ListMode::Issue);
            in.nummer = nummer.isEmpty() ? p.nummer : nummer;
            in.bemerkungen[0] = QStringLiteral("Baustelle");
            commitEntry(*fx.session, in, {}, p.nummer);
        };
        // Proposals 1 and 2 are taken as they are, then 77 is typed over the next one. The counter
        // stops at 2, while positions run from 1 to 3 regardless.
        enter({});
        enter({});
        enter(QStringLiteral("77"));
        const QList<ListLine> lines = readList(privat(), ListMode::Issue);
        QCOMPARE(lines.size(), 3);
        QStringList numbers;
        QList<int> positions;
        for (const ListLine& l : lines) {
            numbers << l.eauNummer;
            positions << l.zaehler;
            // The description comes from the fixture's article, not from the input.
            QCOMPARE(l.bezeichnungen[0], QStringLiteral("Artikel A1"));
            QCOMPARE(l.lager.toInt(), 1);
            QCOMPARE(l.lagerort, QStringLiteral("R01"));
            QCOMPARE(l.preis.toDouble(), 0.0);
            QVERIFY(l.gebucht.isEmpty());
        }
        // Both lists are sorted before comparing, so the test does not rely on the order readList
        // returns.
        numbers.sort();
        std::sort(positions.begin(), positions.end());
        QCOMPARE(numbers, (QStringList{"1", "2", "77"}));
        QCOMPARE(positions, (QList<int>{1, 2, 3}));
        QCOMPARE(test::scalar(fx.lager(), QStringLiteral("SELECT WANUMMER FROM ALSYSTEM")).toInt(), 2);
        // Three lines carry the same remark Baustelle, yet only one row exists in WA_BEMERKUNGEN.
        QCOMPARE(fx.count(QStringLiteral("WA_BEMERKUNGEN")), 1);
    }

    // A changed line keeps its position, customer and mark; the receipt's disabled price is empty.
    void changeLine() {
        EntryInput in = input(ListMode::Receipt);
        // A receipt line with a new serial and a shelf-life date.
        in.serie = QStringLiteral("NEU");
        in.haltbar = QDate(2025, 1, 31);
        commitEntry(*fx.session, in, {}, QString());
        ListLine stored = readList(privat(), ListMode::Receipt).value(0);
        // The customer is set outside commitEntry, to check that changing the line keeps it.
        stored.kundennummer = QStringLiteral("K9");
        updateLine(privat(), ListMode::Receipt, stored);
        in.menge = QStringLiteral("7");
        // Passing the stored line as the second argument makes this a change of that line; the
        // list still holds one line, at position 1.
        commitEntry(*fx.session, in, readList(privat(), ListMode::Receipt).value(0), QString());
        const QList<ListLine> lines = readList(privat(), ListMode::Receipt);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].menge.toDouble(), 7.0);
        QCOMPARE(lines[0].zaehler, 1);
        QCOMPARE(lines[0].kundennummer, QStringLiteral("K9"));
        // The shelf-life date is stored as text in dd.MM.yyyy form.
        QCOMPARE(lines[0].haltbarkeitsdatum, QStringLiteral("31.01.2025"));
        // The receipt input has its price switched off, so the stored price is null rather than 0.
        QVERIFY(lines[0].preis.isNull());
    }

    void serialChoice() {
        // S0 has quantity 1.5 and an older date; the choices are the empty entry first, then S0,
        // then S1.
        fx.addSerial(kArtikel, QStringLiteral("S0"), 1.5, 1, QStringLiteral("R01"), QDate(2023, 12, 1));
        const QList<SerialChoice> list = serialChoices(fx.lager(), kArtikel);
        QCOMPARE(list.size(), 3);
        QVERIFY(list[0].nummer.isEmpty() && list[0].text.isEmpty());
        QCOMPARE(list[1].text, QStringLiteral("S0 / 01.12.2023 / 1,5 / [S0]"));
        QCOMPARE(list[2].nummer, QStringLiteral("S1"));
        // Choosing a serial fills in its quantity only when the quantity is 0; any other quantity
        // is kept, and the empty choice leaves the 0 as it is.
        QCOMPARE(quantityAfterSerialChoice(QStringLiteral("0"), list[1]), QStringLiteral("1,5"));
        QCOMPARE(quantityAfterSerialChoice(QStringLiteral("2"), list[1]), QStringLiteral("2"));
        QCOMPARE(quantityAfterSerialChoice(QStringLiteral("0"), list[0]), QStringLiteral("0"));
    }

    // "Artikelnummer" over a filtered list reads that list again in the fixed order, with its values.
    void articleChoice() {
        // B2 gets group G1, and C3 is excluded by the filter bound to :P1.
        fx.addArticle(QStringLiteral("B2"));
        fx.addArticle(QStringLiteral("C3"));
        fx.setArticle(QStringLiteral("B2"), "GRUPPE", QStringLiteral("G1"));
        ArticleStatement filtered{
            QStringLiteral("SELECT * FROM Stammdaten WHERE ARTIKELNUMMER <> :P1 ORDER BY "
                           "ARTIKELBEZEICHNUNG1 DESC"),
            {QStringLiteral("C3")},
            true};
        // The statement orders by description descending, yet sorting by Artikelnummer puts A1
        // first, so the fixed order replaces the statement's own. An entry's text runs number /
        // description / two empty fields / group [number].
        QList<ArticleEntry> e = readArticleEntries(fx.lager(), ArticleSort::Artikelnummer, filtered);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].nummer, kArtikel);
        QCOMPARE(e[1].text, QStringLiteral("B2 / Artikel B2 /  /  / G1 [B2]"));
        // Sorting by Gruppe puts the group first and drops it from the end of the text.
        e = readArticleEntries(fx.lager(), ArticleSort::Gruppe, filtered, kArtikel);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[1].text, QStringLiteral("G1 / Artikel B2 /  /  [B2]"));
        // The main window's list in one of its orders is read as the plain table.
        articles::ArticleListModel list(*fx.session);
        // In one of its own orders the main window's list counts as unfiltered; after open with
        // the filtered statement it counts as filtered.
        list.reload(QStringLiteral("GRUPPE"));
        QVERIFY(!articleStatementOf(*fx.session, list).filtered);
        list.open(filtered.statement, filtered.values);
        QVERIFY(articleStatementOf(*fx.session, list).filtered);
        ArticleChoiceModel model;
        model.setEntries(e);
        // rowOf and NumberRole both locate B2 by its article number.
        QCOMPARE(model.rowOf(QStringLiteral("B2")), 1);
        QCOMPARE(model.index(1).data(ArticleChoiceModel::NumberRole).toString(), QStringLiteral("B2"));
    }

    void locationCopy_data() {
        // blocked marks the row of A1, B2 and C3 at R05, in that order.
        QTest::addColumn<QList<bool>>("blocked"); // A1, B2, C3
        QTest::addColumn<QVariant>("counter");
        QTest::addColumn<QStringList>("lines"); // article:number
        QTest::addColumn<QVariant>("counterAfter");
        QTest::addColumn<QString>("question");
        const QString some = catText(msg::GesperrteInListenAusgang);
        const QString none = catText(msg::BestaendeInListenAusgang);
        QTest::newRow("alle frei") << QList<bool>{false, false, false} << QVariant(4)
                                   << QStringList{"A1:5", "B2:6", "C3:7"} << QVariant(7) << none;
        QTest::newRow("einer gesperrt") << QList<bool>{false, true, false} << QVariant(4)
                                        << QStringList{"A1:5", "C3:6"} << QVariant(6) << some;
        QTest::newRow("alle gesperrt")
            << QList<bool>{true, true, true} << QVariant(4) << QStringList{} << QVariant(4) << some;
        QTest::newRow("ohne Zähler") << QList<bool>{false, false, false} << QVariant()
                                     << QStringList{"A1:0", "B2:0", "C3:0"} << QVariant() << none;
    }
    void locationCopy() {
        QFETCH(QList<bool>, blocked);
        QFETCH(QVariant, counter);
        QFETCH(QStringList, lines);
        QFETCH(QString, question);
        fx.addLocation(1, QStringLiteral("R05"));
        fx.addArticle(QStringLiteral("B2"));
        fx.addArticle(QStringLiteral("C3"));
        fx.setArticle(QStringLiteral("B2"), "VK_EURO", 2.5);
        const QStringList articles{kArtikel, QStringLiteral("B2"), QStringLiteral("C3")};
        // The stock is i + 1, so A1 has 1, B2 2 and C3 3; each copied line's quantity must equal
        // its article's stock.
        for (int i = 0; i < 3; ++i)
            fx.addRow(articles[i], 1, QStringLiteral("R05"), i + 1, blocked[i]);
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WANUMMER = :P1"),
                  {counter.isValid() ? counter : test::nullNumber()});
        // Whatever the issue list held before is replaced.
        commitEntry(*fx.session, input(ListMode::Issue), {}, QString());

        test::ScriptedAsker asker({app::Answer::Yes});
        // Exactly one question must be asked, and its text depends on whether any row at R05 is
        // blocked.
        const LocationCopy r = copyLocationToIssueList(*fx.session, asker, {1, QStringLiteral("R05")});
        QCOMPARE(int(r.status), int(LocationCopy::Status::Copied));
        QCOMPARE(asker.asked, QStringList{question});
        QStringList got;
        for (const ListLine& l : readList(privat(), ListMode::Issue)) {
            got << l.artikelnummer + QLatin1Char(':') + l.eauNummer;
            QCOMPARE(l.vorgang, QStringLiteral("A"));
            QCOMPARE(l.lagerort, QStringLiteral("R05"));
            QCOMPARE(l.menge.toDouble(), double(articles.indexOf(l.artikelnummer) + 1));
            QCOMPARE(l.datum, QDate::currentDate());
            // B2's price comes from its VK_EURO of 2.5.
            if (l.artikelnummer == QLatin1String("B2"))
                QCOMPARE(l.preis.toDouble(), 2.5);
        }
        got.sort();
        QCOMPARE(got, lines);
        const QVariant after = test::scalar(fx.lager(), QStringLiteral("SELECT WANUMMER FROM ALSYSTEM"));
        QFETCH(QVariant, counterAfter);
        // A null counter must stay null, and a set one must match.
        QCOMPARE(after.isNull(), counterAfter.isNull());
        if (!counterAfter.isNull())
            QCOMPARE(after.toInt(), counterAfter.toInt());
    }

    void locationCopyStops() {
        fx.addLocation(1, QStringLiteral("R05"));
        // Every question is answered with No.
        test::ScriptedAsker asker({app::Answer::No});
        // R05 holds no rows, so the user is only informed and nothing is asked.
        QCOMPARE(int(copyLocationToIssueList(*fx.session, asker, {1, QStringLiteral("R05")}).status),
                 int(LocationCopy::Status::NoArticles));
        QCOMPARE(asker.informed, QStringList{catText(msgkey::LagerortOhneArtikel)});
        commitEntry(*fx.session, input(ListMode::Issue), {}, QString());
        // R01 holds A1, so the question comes, and No stops the copy.
        QCOMPARE(int(copyLocationToIssueList(*fx.session, asker, {1, QStringLiteral("R01")}).status),
                 int(LocationCopy::Status::Stopped));
        QCOMPARE(lineCount(privat(), ListMode::Issue), 1); // "No" leaves the list as it was
    }
};

QTEST_GUILESS_MAIN(TestListEntry)
#include "tst_listentry.moc"
