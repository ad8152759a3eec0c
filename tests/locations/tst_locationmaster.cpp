// The location master: saving, blocking, deleting, the search modes, the sums, the generator.
#include "articles/gridsearch.h"
#include "locations/generator.h"
#include "locations/master.h"
#include "locfixture.h"
#include "scriptedasker.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::locations;
using test::addArticle;
using test::addLocation;
using test::addRow;

namespace {
// Returns the built-in catalogue wording for a numbered message, so the expected texts come from
// the same catalogue the code under test reads instead of being copied into the test.
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}
// Same lookup for the message keys, which the msgkey constants supply; some of these texts carry
// placeholders that the rows below fill with arg().
QString text(std::string_view key) {
    return settings::MessageCatalogue::builtIn().text(key);
}
// Sets only the warehouse number and the name; every other field keeps the default from
// LocationRecord.
LocationRecord record(int lager, const QString& ort) {
    LocationRecord r;
    r.lager = lager;
    r.ort = ort;
    return r;
}
} // namespace

// One installation and one connection serve every test function, and init empties the locations
// before each function and each data row. Every count in a test therefore starts from the rows
// that test adds itself.
class TestLocationMaster : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Opened once in initTestCase and shared by all tests; closed again in cleanupTestCase.
    db::Connection m_conn;

    // The table name is appended to the SQL text unchanged, so only the fixed names from this file
    // are passed in.
    int count(const QString& table) {
        return test::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Loads the statement into a fresh model and lists each row as "warehouse/name", for example
    // warehouse 2 and location P01 give "2/P01". The list keeps the model's row order, so the
    // expected lists in the data rows depend on that order.
    QStringList names(const Statement& s) {
        LocationMasterModel model;
        model.load(m_conn, s);
        QStringList n;
        for (int i = 0; i < model.rowCount(); ++i)
            n << QString::number(model.ref(i).lager) + QLatin1Char('/') + model.ref(i).ort;
        return n;
    }

private Q_SLOTS:
    // The connection opened here is reused by every test until cleanupTestCase.
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_conn = m_inst->openLager();
    }
    // Runs before every test function and every data row, so rows left by an earlier case, whether
    // refused or failed, cannot change later counts.
    void init() { test::clearLocations(m_conn); }
    // The connection is closed before the installation it was opened from is released.
    void cleanupTestCase() {
        m_conn.close();
        m_inst.reset();
    }

    // Each row is a create that must be refused with the given text. createRefusals first saves R1
    // in warehouse 1, so the first row shows that a name is refused even when it exists only in
    // another warehouse.
    void createRefusals_data() {
        QTest::addColumn<int>("lager");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("beschreibung");
        QTest::addColumn<QString>("message");
        QTest::newRow("same name in another warehouse")
            << 2 << QStringLiteral("R1") << QString() << text(msgkey::LagerortBezeichnungVorhanden);
        QTest::newRow("same name, same warehouse")
            << 1 << QStringLiteral("R1") << QString() << text(msgkey::LagerortBezeichnungVorhanden);
        QTest::newRow("empty name") << 1 << QString() << QString() << text(msgkey::LagerortBezeichnungFehlt);
        QTest::newRow("sharp s") << 1 << QStringLiteral("Straße") << QString()
                                 << text(msg::LagerortSonderzeichenNichtErlaubt);
        QTest::newRow("bar") << 1 << QStringLiteral("A|B") << QString()
                             << text(msg::LagerortSonderzeichenNichtErlaubt);
        QTest::newRow("warehouse 0") << 0 << QStringLiteral("R2") << QString()
                                     << text(msg::LagernummerUngueltig);
        QTest::newRow("warehouse 100")
            << 100 << QStringLiteral("R2") << QString() << text(msg::LagernummerUngueltig);
        // Thirty-one characters is one more than the limit of 30, and the expected message is
        // filled with the refused text and that limit.
        QTest::newRow("description too long")
            << 1 << QStringLiteral("R2") << QString(31, QLatin1Char('d'))
            << text(msgkey::TextZuLang).arg(QString(31, QLatin1Char('d'))).arg(30);
    }
    void createRefusals() {
        QFETCH(int, lager);
        QFETCH(QString, ort);
        QFETCH(QString, beschreibung);
        QFETCH(QString, message);
        // The row that the duplicate cases collide with. Because it exists, a count of exactly one
        // afterwards proves that the refused create wrote nothing.
        createLocation(m_conn, record(1, QStringLiteral("R1")));
        LocationRecord r = record(lager, ort);
        r.beschreibung = beschreibung;
        try {
            createLocation(m_conn, r);
            // Reached only if createLocation returned without throwing Refused.
            QFAIL("saved");
        } catch (const Refused& e) {
            QCOMPARE(e.text(), message);
        }
        QCOMPARE(count(QStringLiteral("Lager")), 1);
    }

    // Takes one location through create, read, update, block, unblock and delete, reading it back
    // after each step.
    void createChangeBlockDelete() {
        LocationRecord r = record(3, QStringLiteral("Kaese-1"));
        r.beschreibung = QStringLiteral("Kühlraum");
        r.typ = QStringLiteral("Kühlung");
        r.bestandMax = 12.5;
        createLocation(m_conn, r);
        // readLocation gives an empty optional for a key that does not exist, as the check at the
        // end of this test shows.
        std::optional<LocationRecord> back = readLocation(m_conn, r.ref());
        QVERIFY(back);
        QCOMPARE(back->beschreibung, QStringLiteral("Kühlraum"));
        QCOMPARE(back->bestandMax, 12.5);
        QVERIFY(!back->gesperrt && !back->blocklager);
        // A new type goes into LAGERORTTYP, once.
        QCOMPARE(locationTypes(m_conn), QStringList{QStringLiteral("Kühlung")});
        // Index 3 is the fourth free field. Saving again with the same type must not add a second
        // type entry.
        r.freifeld[3] = QStringLiteral("frei 4");
        updateLocation(m_conn, r);
        QCOMPARE(locationTypes(m_conn).size(), 1);
        QCOMPARE(readLocation(m_conn, r.ref())->freifeld[3], QStringLiteral("frei 4"));

        // Blocking and unblocking are checked by reading the record back, so each call must be
        // persisted.
        setLocationBlocked(m_conn, r.ref(), true);
        QVERIFY(readLocation(m_conn, r.ref())->gesperrt);
        setLocationBlocked(m_conn, r.ref(), false);
        QVERIFY(!readLocation(m_conn, r.ref())->gesperrt);

        // An article row with stock 0 keeps the location.
        addRow(m_conn, QStringLiteral("A"), 3, QStringLiteral("Kaese-1"), 0);
        // The delete must fail while any article row names this location, even one with zero
        // stock.
        try {
            deleteLocation(m_conn, r.ref());
            QFAIL("deleted");
        } catch (const Refused& e) {
            QCOMPARE(e.text(), text(msgkey::LagerortLoeschenArtikelVorhanden));
        }
        // Once the article rows are removed the same delete succeeds, and the location can no
        // longer be read.
        test::sql(m_conn, QStringLiteral("DELETE FROM Lagerorte"));
        deleteLocation(m_conn, r.ref());
        QVERIFY(!readLocation(m_conn, r.ref()));
    }

    // The fixture built in searchModes is R01, R02 (blocked, dated 01.02.2024), P01 (description
    // Tom's) and P02 (maximum stock 2.5). The exact search is case-sensitive, so "r01" finds
    // nothing, while the part search ignores case. Numbers and dates are entered in German form,
    // such as "2,5" and "01.02.2024".
    void searchModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("result");
        const int exakt = int(SearchMode::FilterExakt), teil = int(SearchMode::FilterTeilstring);
        QTest::newRow("exact text") << exakt << QStringLiteral("LAGERORT") << QStringLiteral("R01")
                                    << QStringList{QStringLiteral("1/R01")};
        QTest::newRow("exact integer") << exakt << QStringLiteral("LAGER") << QStringLiteral("2")
                                       << QStringList{QStringLiteral("2/P01"), QStringLiteral("2/P02")};
        QTest::newRow("exact float, German") << exakt << QStringLiteral("BESTAND_MAX")
                                             << QStringLiteral("2,5") << QStringList{QStringLiteral("2/P02")};
        QTest::newRow("exact date") << exakt << QStringLiteral("DATUM") << QStringLiteral("01.02.2024")
                                    << QStringList{QStringLiteral("1/R02")};
        QTest::newRow("exact, nothing")
            << exakt << QStringLiteral("LAGERORT") << QStringLiteral("r01") << QStringList();
        QTest::newRow("part, any case") << teil << QStringLiteral("LAGERORT") << QStringLiteral("r0")
                                        << QStringList{QStringLiteral("1/R01"), QStringLiteral("1/R02")};
        QTest::newRow("part of an integer") << teil << QStringLiteral("LAGER") << QStringLiteral("2")
                                            << QStringList{QStringLiteral("2/P01"), QStringLiteral("2/P02")};
        // The single quote in the term must match the stored text Tom's and must not break the
        // statement.
        QTest::newRow("part, quote in term") << teil << QStringLiteral("LAGERORTBESCHREIBUNG")
                                             << QStringLiteral("'") << QStringList{QStringLiteral("2/P01")};
        // Only P02 counts as free. R01 and P01 have article rows, R01 even with zero stock, and
        // R02 is the blocked location.
        QTest::newRow("free locations") << int(SearchMode::FreieLagerorte) << QString() << QString()
                                        << QStringList{QStringLiteral("2/P02")};
        QTest::newRow("blocked locations") << int(SearchMode::GesperrteLagerorte) << QString() << QString()
                                           << QStringList{QStringLiteral("1/R02")};
    }
    void searchModes() {
        QFETCH(int, mode);
        QFETCH(QString, column);
        QFETCH(QString, term);
        QFETCH(QStringList, result);
        // R02 is passed "J" and is the location that the blocked search returns. P01 and P02 are
        // passed an empty value and "N".
        addLocation(m_conn, 1, QStringLiteral("R01"));
        addLocation(m_conn, 1, QStringLiteral("R02"), {}, QStringLiteral("J"));
        addLocation(m_conn, 2, QStringLiteral("P01"), {}, QString());
        addLocation(m_conn, 2, QStringLiteral("P02"), {}, QStringLiteral("N"), 2.5);
        // Only R02 gets a date and only P01 gets a description containing a quote, so each filter
        // row can hit exactly the locations expected.
        test::sql(m_conn, QStringLiteral("UPDATE Lager SET DATUM = :P1 WHERE LAGERORT = 'R02'"),
                  {test::day(QDate(2024, 2, 1))});
        test::sql(m_conn,
                  QStringLiteral("UPDATE Lager SET LAGERORTBESCHREIBUNG = 'Tom''s' WHERE LAGERORT = 'P01'"));
        addRow(m_conn, QStringLiteral("A"), 1, QStringLiteral("R01"), 0);
        addRow(m_conn, QStringLiteral("A"), 2, QStringLiteral("P01"), 1);

        const MasterFilter f{SearchMode(mode), column, term};
        QCOMPARE(names(filterStatement(m_conn.dialect(), f)), result);
        // The unfiltered statement still lists all four locations, so the filter rows are compared
        // against a complete fixture.
        QCOMPARE(names(masterStatement()).size(), 4);
    }

    // Bad terms are refused while the statement is built, before any query runs: 31.02.2024 is no
    // real date, and "1,5" is not an integer for the LAGER column.
    void searchRefusals() {
        try {
            filterStatement(m_conn.dialect(),
                            {SearchMode::FilterExakt, QStringLiteral("DATUM"), QStringLiteral("31.02.2024")});
            QFAIL("converted");
        } catch (const Refused& e) {
            QCOMPARE(e.text(), text(msgkey::LagerWertNichtKonvertierbar).arg(QStringLiteral("31.02.2024")));
        }
        QVERIFY_THROWS_EXCEPTION(
            Refused, filterStatement(m_conn.dialect(), {SearchMode::FilterExakt, QStringLiteral("LAGER"),
                                                        QStringLiteral("1,5")}));
        // Only the columns of the fixed list reach the statement.
        QVERIFY_THROWS_EXCEPTION(Refused, filterStatement(m_conn.dialect(), {SearchMode::FilterTeilstring,
                                                                             QStringLiteral("LAGER) OR (1=1"),
                                                                             QStringLiteral("x")}));
        // A RESERVE column with an empty term is refused as well.
        QVERIFY_THROWS_EXCEPTION(
            Refused, filterStatement(m_conn.dialect(),
                                     {SearchMode::FilterExakt, QStringLiteral("RESERVE"), QString()}));
        // For a column search the empty-result text names the term and the column. For the
        // free-locations mode, which has neither, the catalogue text is used instead.
        QCOMPARE(emptyFilterMessage(
                     {SearchMode::FilterTeilstring, QStringLiteral("LAGERORT"), QStringLiteral("Q")}),
                 QStringLiteral("Der Wert \"Q\" wurde in dem Feld LAGERORT nicht gefunden"));
        QCOMPARE(emptyFilterMessage({SearchMode::FreieLagerorte, {}, {}}),
                 text(msgkey::LagerFilterKeinErgebnis));
    }

    // The grid's edit role gives typed values, so the shared grid search compares integers,
    // texts and dates by their own rules.
    void gridSearchSteps() {
        // Three locations cover an integer warehouse (1, 12, 2), a text type, a date on PR1 and a
        // decimal maximum stock on R02.
        addLocation(m_conn, 1, QStringLiteral("R01"), QStringLiteral("Regal"));
        addLocation(m_conn, 12, QStringLiteral("R02"), QStringLiteral("Palette"), QStringLiteral("N"), 2.5);
        addLocation(m_conn, 2, QStringLiteral("PR1"), QStringLiteral("Regal"));
        test::sql(m_conn, QStringLiteral("UPDATE Lager SET DATUM = :P1 WHERE LAGERORT = 'PR1'"),
                  {test::day(QDate(2024, 2, 1))});
        LocationMasterModel model;
        model.load(m_conn, masterStatement());
        articles::GridSearch s;
        // Every column takes part in the search.
        for (int c = 0; c < model.columnCount(); ++c)
            s.fields << c;
        // Returns "name/column header" for the hit found by searchGrid, or an empty string when
        // nothing matches.
        auto find = [&](const QString& term) {
            s.term = term;
            const auto hit = articles::searchGrid(model, s);
            return hit ? model.ref(hit->row).ort + QLatin1Char('/') +
                             model.headerData(hit->column, Qt::Horizontal).toString()
                       : QString();
        };
        QCOMPARE(find(QStringLiteral("2")), QStringLiteral("PR1/Lager")); // the integer 2, not 12
        // The lower-case term still finds the type "Palette".
        QCOMPARE(find(QStringLiteral("palette")), QStringLiteral("R02/Lagerorttyp"));
        // The German date text matches the date stored for PR1.
        QCOMPARE(find(QStringLiteral("01.02.2024")), QStringLiteral("PR1/Datum"));
        // The decimal comma matches the stored value 2.5 in the maximum-stock column.
        QCOMPARE(find(QStringLiteral("2,5")), QStringLiteral("R02/Max. Lagerortbestand"));
    }

    // The last argument of addArticle is the price unit. Stock is 5 + 8 + 1.5 = 14.5. Purchase is
    // 5·2 + 8·10/4 = 30, while C's purchase price is 0. Sale is 5·3 + 1.5·1 = 16.5, so C's unit of
    // 0 acts like 1 and B's sale price is 0. The zero prices explain the "Fehlende" notes in the
    // line, and the blocked row B is still summed.
    void articlesAndSums() {
        addLocation(m_conn, 1, QStringLiteral("R01"));
        addArticle(m_conn, QStringLiteral("A"), {}, {}, 2.0, 3.0, 1);
        addArticle(m_conn, QStringLiteral("B"), {}, {}, 10.0, 0.0, 4); // price per 4
        addArticle(m_conn, QStringLiteral("C"), {}, {}, 0.0, 1.0, 0);
        addRow(m_conn, QStringLiteral("A"), 1, QStringLiteral("R01"), 5);
        addRow(m_conn, QStringLiteral("B"), 1, QStringLiteral("R01"), 8, QStringLiteral("J"));
        addRow(m_conn, QStringLiteral("C"), 1, QStringLiteral("R01"), 1.5);
        const QList<ArticleAtLocation> rows = articlesAt(m_conn, {1, QStringLiteral("R01")});
        QCOMPARE(rows.size(), 3);
        // Row 1 is B, the only row added with "J".
        QVERIFY(rows[1].gesperrt && !rows[0].gesperrt);
        const LocationSums s = sumsOf(rows);
        QCOMPARE(s.bestand, 14.5);
        QCOMPARE(s.ek, 5 * 2.0 + 8 * 10.0 / 4);
        QCOMPARE(s.vk, 5 * 3.0 + 1.5);
        QCOMPARE(s.line(),
                 QStringLiteral("Summen: Lagerortbestände: 14,5 /  EK/Euro: 30,00 € (Fehlende EK)  /  "
                                "VK/Euro: 16,50 € (Fehlende VK) "));
        // A location with no article rows has no sum at all rather than zero.
        QCOMPARE(stockSumAt(m_conn, {1, QStringLiteral("R01")}), std::optional<double>(14.5));
        QVERIFY(!stockSumAt(m_conn, {1, QStringLiteral("R02")}));

        ArticlesAtLocationModel model;
        model.setRows(rows);
        // The blocked row is shown with a red background.
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    }

    // Three levels with counts 2, 3 and 4, each starting at 1, give 2·3·4 = 24 names, from
    // Regal1-Boden1-Fach1 to Regal2-Boden3-Fach4. One scripted Yes answers the single
    // confirmation.
    void generatorCreates() {
        GeneratorInput in = GeneratorInput::defaults(GeneratorKind::Kleinteile);
        in.lager = 4;
        in.counts = {2, 3, 4};
        in.starts = {1, 1, 1};
        in.datum = QDate(2024, 5, 6);
        test::ScriptedAsker asker({app::Answer::Yes});
        QList<qint64> progress;
        // The callback receives the number done and a second value this test ignores. The first
        // and last calls must report 0 and 24.
        QCOMPARE(generateLocations(m_conn, in, asker, [&](qint64 done, qint64) { progress << done; }),
                 GeneratorOutcome::Created);
        // The question shows the first generated name and the total, and it is asked exactly once.
        QCOMPARE(asker.asked,
                 QStringList{QStringLiteral("Der erste Lagerort lautet: Regal1-Boden1-Fach1\r\rMöchten "
                                            "Sie jetzt insgesamt 24 Lagerorte nach diesem Schema "
                                            "erstellen")});
        QCOMPARE(asker.informed, QStringList{text(msg::LagerorteAngelegt)});
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.last(), 24);
        QCOMPARE(count(QStringLiteral("Lager")), 24);
        // The last name generated is stored in warehouse 4 with the date taken from the input.
        const auto last = readLocation(m_conn, {4, QStringLiteral("Regal2-Boden3-Fach4")});
        QVERIFY(last);
        QCOMPARE(last->datum, QDate(2024, 5, 6));
        QVERIFY(!last->gesperrt);
    }

    // Refusals and "No": nothing is written.
    void generatorRefusals_data() {
        // Answer 1 is Yes, 0 is No, and -1 scripts no answer at all. In the too-long row, 40
        // characters plus "2-Boden3-Fach4" give 54 characters, over the limit of 50, and the
        // message quotes that last name.
        QTest::addColumn<QString>("name1");
        QTest::addColumn<int>("start3");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message"); // empty: declined or unanswered
        QTest::newRow("one name exists")
            << QStringLiteral("Regal") << 1 << true << 1 << text(msg::LagerortSchonVorhanden);
        QTest::newRow("forbidden character")
            << QStringLiteral("Fach|") << 1 << false << 1 << text(msg::LagerortSonderzeichenNichtErlaubt);
        QTest::newRow("umlaut") << QStringLiteral("Böden") << 1 << false << 1
                                << text(msg::LagerortSonderzeichenNichtErlaubt);
        const QString longName = QString(40, QLatin1Char('x'));
        QTest::newRow("too long")
            << longName << 1 << false << 1
            << text(msgkey::TextZuLang).arg(longName + QStringLiteral("2-Boden3-Fach4")).arg(50);
        QTest::newRow("declined") << QStringLiteral("Regal") << 1 << false << 0 << QString();
        QTest::newRow("unanswered") << QStringLiteral("Regal") << 1 << false << -1 << QString();
    }
    void generatorRefusals() {
        QFETCH(QString, name1);
        QFETCH(int, start3);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(QString, message);
        // The existing location is in warehouse 9, yet it still blocks the generated name in the
        // default warehouse.
        if (existing)
            addLocation(m_conn, 9, QStringLiteral("Regal2-Boden2-Fach3")); // other warehouse
        GeneratorInput in = GeneratorInput::defaults(GeneratorKind::Kleinteile);
        in.counts = {2, 3, 4};
        in.starts = {1, 1, start3};
        in.names[0] = name1;
        // An empty script leaves the asker with no answer to give, which the unanswered row
        // expects as QuestionUnanswered.
        test::ScriptedAsker asker(answer < 0
                                      ? QList<app::Answer>{}
                                      : QList<app::Answer>{answer ? app::Answer::Yes : app::Answer::No});
        // Each row ends in one branch: a refusal before the question, a declined question, or no
        // answer at all.
        try {
            const GeneratorOutcome out = generateLocations(m_conn, in, asker);
            QVERIFY(message.isEmpty());
            QCOMPARE(out, GeneratorOutcome::Declined);
        } catch (const Refused& e) {
            QCOMPARE(e.text(), message);
            QVERIFY(asker.asked.isEmpty()); // refused before the question
        } catch (const app::QuestionUnanswered&) {
            QCOMPARE(answer, -1);
        }
        // Afterwards only the pre-existing row, if any, remains in Lager.
        QCOMPARE(count(QStringLiteral("Lager")), existing ? 1 : 0);
    }
};

// Runs the tests with a core application only, so no GUI is needed.
QTEST_GUILESS_MAIN(TestLocationMaster)
#include "tst_locationmaster.moc"
