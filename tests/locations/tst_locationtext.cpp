// Location names, choice entries and the names of the generator (no database).
#include "locations/generator.h"
#include "locations/locationtext.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::locations;

// Checks the location-text helpers without a database. It covers name validation against the
// built-in message catalogue, parsing and formatting of choice entries such as "1 | R01-02 [Bstd.:
// 12]", and the names a GeneratorPlan builds from per-level counts, starts and separators. Each
// data slot fills a QTest table, and its partner slot fetches one row and compares. Expected
// problem texts come from the same catalogue the code under test uses, so the rows follow
// catalogue wording. generatorInputs checks kind defaults and the preview. For every unreadable
// input it checks that the preview shows the error text while the GeneratorPlan constructor throws
// Refused.
class TestLocationText : public QObject {
    Q_OBJECT

    static QString text(msg::Number n) { return settings::MessageCatalogue::builtIn().text(n); }
    // Lookup by string key, next to the lookup by msg::Number above; both read the built-in
    // catalogue.
    static QString text(std::string_view key) { return settings::MessageCatalogue::builtIn().text(key); }

private Q_SLOTS:
    // An empty expected problem means the name is accepted. Spelling an umlaut out as "ae" passes,
    // while the umlaut itself is refused.
    void nameRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        // All six forbidden characters below expect this same message, so it is fetched once.
        const QString chars = text(msg::LagerortSonderzeichenNichtErlaubt);
        QTest::newRow("plain") << QStringLiteral("R01-02") << QString();
        QTest::newRow("ae instead of umlaut") << QStringLiteral("Kaese1") << QString();
        QTest::newRow("empty") << QString() << text(msgkey::LagerortBezeichnungFehlt);
        QTest::newRow("blanks only") << QStringLiteral("   ") << text(msgkey::LagerortBezeichnungFehlt);
        // "|", "[" and "]" are the characters formatEntry uses for the separator and the stock
        // bracket. Each row name is "char " plus the character, passed through qPrintable because
        // newRow takes a C string.
        for (const QString& c : {QStringLiteral("ß"), QStringLiteral("|"), QStringLiteral("["),
                                 QStringLiteral("]"), QStringLiteral("Ä"), QStringLiteral("ü")})
            QTest::newRow(qPrintable(QStringLiteral("char ") + c)) << QStringLiteral("R1") + c << chars;
        // 50 is the limit: 50 characters pass, while 51 give TextZuLang filled with the whole name
        // and then the limit 50.
        QTest::newRow("50 characters") << QString(50, QLatin1Char('x')) << QString();
        QTest::newRow("51 characters") << QString(51, QLatin1Char('x'))
                                       << text(msgkey::TextZuLang).arg(QString(51, QLatin1Char('x'))).arg(50);
        // The euro sign lies outside Latin-1 and gets its own message with the name as argument.
        // ß, Ä and ü are inside Latin-1 and fall under the special-character rule instead.
        QTest::newRow("euro sign") << QStringLiteral("R€")
                                   << text(msgkey::TextNichtLatin1).arg(QStringLiteral("R€"));
    }
    void nameRules() {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        // checkLocationName returns the problem text, or an empty QString when the name is
        // accepted.
        QCOMPARE(checkLocationName(name), problem);
    }

    // parseEntry only splits at a separator outside the stock bracket, so "R01 [x | y]" fails. The
    // warehouse part is not required to be a number here ("A | B" parses), and a blank name after
    // the separator gives an empty ort.
    void entries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("lager");
        QTest::addColumn<QString>("ort");
        QTest::newRow("with stock") << QStringLiteral("1 | R01-02 [Bstd.: 12]") << true << QStringLiteral("1")
                                    << QStringLiteral("R01-02");
        QTest::newRow("without stock")
            << QStringLiteral("3 | R01-02") << true << QStringLiteral("3") << QStringLiteral("R01-02");
        QTest::newRow("no separator") << QStringLiteral("3 R01-02") << false << QString() << QString();
        QTest::newRow("separator only in stock part")
            << QStringLiteral("R01 [x | y]") << false << QString() << QString();
        QTest::newRow("warehouse not a number")
            << QStringLiteral("A | B") << true << QStringLiteral("A") << QStringLiteral("B");
        QTest::newRow("blank name") << QStringLiteral("2 | ") << true << QStringLiteral("2") << QString();
    }
    void entries() {
        QFETCH(QString, entry);
        QFETCH(bool, ok);
        QFETCH(QString, lager);
        QFETCH(QString, ort);
        const auto parts = parseEntry(entry);
        // A failed parse yields an empty optional; the parts are compared only when one is
        // expected.
        QCOMPARE(parts.has_value(), ok);
        if (ok) {
            QCOMPARE(parts->lager, lager);
            QCOMPARE(parts->ort, ort);
        }
    }

    // Stock is written with a comma decimal and no trailing zeros: 2.5 gives "2,5" and -0.125
    // gives "-0,125". Without a stock argument the bracket is left off.
    void entryRoundTrip() {
        QCOMPARE(formatEntry(1, QStringLiteral("R01-02"), 12), QStringLiteral("1 | R01-02 [Bstd.: 12]"));
        QCOMPARE(formatEntry(1, QStringLiteral("R01-02"), 2.5), QStringLiteral("1 | R01-02 [Bstd.: 2,5]"));
        QCOMPARE(formatEntry(99, QStringLiteral("X"), -0.125), QStringLiteral("99 | X [Bstd.: -0,125]"));
        QCOMPARE(formatEntry(3, QStringLiteral("R01-02")), QStringLiteral("3 | R01-02"));
        // 1e7 must come out as "10000000", not in exponent form, so the round trip reads back
        // lager 7 and the name "Fach 1" with its blank.
        const auto ref = parseEntryRef(formatEntry(7, QStringLiteral("Fach 1"), 1e7));
        QVERIFY(ref);
        QCOMPARE(ref->lager, 7);
        QCOMPARE(ref->ort, QStringLiteral("Fach 1"));
        QCOMPARE(plainNumber(1e7), QStringLiteral("10000000"));
        // parseEntryRef is stricter than parseEntry: it needs a numeric warehouse, so "A | B" is
        // refused here although parseEntry accepted it.
        QVERIFY(!parseEntryRef(QStringLiteral("A | B")));

        // findEntry compares warehouse and name and ignores the stock part. "1 | R01-02" finds
        // index 1 despite its "[Bstd.: 3]", and "1 | R01" matches index 0 rather than the prefix
        // of index 1. A missing entry gives -1.
        const QStringList list = {QStringLiteral("1 | R01"), QStringLiteral("1 | R01-02 [Bstd.: 3]")};
        QCOMPARE(findEntry(list, QStringLiteral("1 | R01-02")), 1);
        QCOMPARE(findEntry(list, QStringLiteral("1 | R01")), 0);
        QCOMPARE(findEntry(list, QStringLiteral("2 | R01")), -1);
    }

    // The names of each kind, from the first, the last and the count.
    void generatorNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QString>("sep1");
        QTest::addColumn<QString>("sep2");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("firstNames");
        QTest::addColumn<QString>("last");
        // The count is the product 2*3*4 = 24. The last level varies fastest, so names run Fach1,
        // Fach2 and so on, and the last name is Regal2-Boden3-Fach4.
        QTest::newRow("Kleinteile 2x3x4")
            << int(GeneratorKind::Kleinteile) << QList<int>{2, 3, 4} << QList<int>{1, 1, 1}
            << QStringLiteral("-") << QStringLiteral("-") << qint64(24)
            << QStringList{QStringLiteral("Regal1-Boden1-Fach1"), QStringLiteral("Regal1-Boden1-Fach2")}
            << QStringLiteral("Regal2-Boden3-Fach4");
        // A level count of 0 switches that level off. With start 0 the three names are Regal0 to
        // Regal2, and no separator appears.
        QTest::newRow("outer level only")
            << int(GeneratorKind::Kleinteile) << QList<int>{3, 0, 0} << QList<int>{0, 0, 0}
            << QStringLiteral("-") << QStringLiteral("-") << qint64(3)
            << QStringList{QStringLiteral("Regal0"), QStringLiteral("Regal1"), QStringLiteral("Regal2")}
            << QStringLiteral("Regal2");
        // With the middle level off, the second separator ":" joins levels one and three. Start 9
        // with count 2 gives Fach9 and Fach10, and the count is 2*2 = 4; the start 5 of the
        // missing level is not used.
        QTest::newRow("middle level left out")
            << int(GeneratorKind::Kleinteile) << QList<int>{2, 0, 2} << QList<int>{1, 5, 9}
            << QStringLiteral("-") << QStringLiteral(":") << qint64(4)
            << QStringList{QStringLiteral("Regal1:Fach9"), QStringLiteral("Regal1:Fach10"),
                           QStringLiteral("Regal2:Fach9")}
            << QStringLiteral("Regal2:Fach10");
        // Same layout with other level names. 1*2*2 = 4 names, and starts 10, 0 and 98 give
        // Reihe10, Regal0 to Regal1, and Boden98 to Boden99.
        QTest::newRow("Hochregal") << int(GeneratorKind::Hochregal) << QList<int>{1, 2, 2}
                                   << QList<int>{10, 0, 98} << QStringLiteral("/") << QStringLiteral(",")
                                   << qint64(4)
                                   << QStringList{QStringLiteral("Reihe10/Regal0,Boden98"),
                                                  QStringLiteral("Reihe10/Regal0,Boden99"),
                                                  QStringLiteral("Reihe10/Regal1,Boden98")}
                                   << QStringLiteral("Reihe10/Regal1,Boden99");
        // The third level of the two-level kind is off whatever its fields hold.
        QTest::newRow("Stellplätze(x,y)")
            << int(GeneratorKind::StellplaetzeXY) << QList<int>{2, 2, 5} << QList<int>{1, 1, 1}
            << QStringLiteral("-") << QStringLiteral("/") << qint64(4)
            << QStringList{QStringLiteral("Reihe1-Stellplatz1"), QStringLiteral("Reihe1-Stellplatz2")}
            << QStringLiteral("Reihe2-Stellplatz2");
        // A single level, so neither separator appears. 1000 names from 999999 run to 999999 + 999
        // = 1000998, which also has the most digits and so is the longest name.
        QTest::newRow("Stellplätze)x)")
            << int(GeneratorKind::StellplaetzeX) << QList<int>{1000, 7, 7} << QList<int>{999999, 0, 0}
            << QStringLiteral("x") << QStringLiteral("y") << qint64(1000)
            << QStringList{QStringLiteral("Stellplatz999999")} << QStringLiteral("Stellplatz1000998");
    }
    // Starts from the kind's defaults and overrides only counts, starts and separators, so level
    // names and warehouse come from defaults. In every row the last name is also the longest, and
    // the preview equals the first name.
    void generatorNames() {
        QFETCH(int, kind);
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, starts);
        QFETCH(QString, sep1);
        QFETCH(QString, sep2);
        QFETCH(qint64, count);
        QFETCH(QStringList, firstNames);
        QFETCH(QString, last);
        GeneratorInput in = GeneratorInput::defaults(GeneratorKind(kind));
        for (int i = 0; i < 3; ++i) {
            in.counts[i] = counts[i];
            in.starts[i] = starts[i];
        }
        in.separator1 = sep1;
        in.separator2 = sep2;
        const GeneratorPlan plan(in);
        QCOMPARE(plan.count(), count);
        for (int i = 0; i < firstNames.size(); ++i)
            QCOMPARE(plan.nameAt(i), firstNames[i]);
        QCOMPARE(plan.nameAt(count - 1), last);
        QCOMPARE(plan.longest(), last);
        QCOMPARE(firstLocationPreview(in), firstNames[0]);
    }

    void generatorInputs() {
        // Defaults and captions of the kinds.
        const GeneratorInput d = GeneratorInput::defaults(GeneratorKind::StellplaetzeXY);
        QCOMPARE(d.names[0], QStringLiteral("Reihe"));
        QCOMPARE(d.names[1], QStringLiteral("Stellplatz"));
        QCOMPARE(d.names[2], QStringLiteral("Deaktivert"));
        QCOMPARE(d.lager, 1);
        // kindLayout carries the kind's caption and which input fields are enabled. The
        // single-level kind disables the first separator.
        QCOMPARE(kindLayout(GeneratorKind::StellplaetzeX).choice, QStringLiteral("Stellplätze)x)"));
        QVERIFY(!kindLayout(GeneratorKind::StellplaetzeX).separator1Enabled);

        // Preview: empty while count 1 is 0, "FEHLER" when the inputs cannot be read.
        GeneratorInput in = GeneratorInput::defaults(GeneratorKind::Kleinteile);
        // The Kleinteile defaults leave the first count at 0, so there is nothing to preview and
        // generating is refused.
        QCOMPARE(firstLocationPreview(in), QString());
        QVERIFY(!canGenerate(in));
        // One name on the first level at its default start gives "Regal0".
        in.counts = {1, 0, 0};
        QCOMPARE(firstLocationPreview(in), QStringLiteral("Regal0"));
        const QString fehler = text(msgkey::LagerGeneratorFehler);
        // Each lambda puts one field of the readable input out of range. The unary + turns the
        // captureless lambdas into plain function pointers, so the initializer list has a single
        // element type.
        for (auto broken :
             {+[](GeneratorInput& i) { i.lager = 100; }, +[](GeneratorInput& i) { i.lager = 0; },
              +[](GeneratorInput& i) { i.counts[0] = 1001; }, +[](GeneratorInput& i) { i.counts[1] = 101; },
              +[](GeneratorInput& i) { i.starts[2] = 1000001; },
              +[](GeneratorInput& i) { i.separator1 = QStringLiteral("|"); }}) {
            // Work on a copy, so each lambda changes only one field against the valid input.
            GeneratorInput b = in;
            broken(b);
            QCOMPARE(firstLocationPreview(b), fehler);
            // The same input fails in two ways: the preview returns the catalogue error text
            // instead of throwing, while constructing the plan throws Refused.
            QVERIFY_THROWS_EXCEPTION(Refused, GeneratorPlan{b});
        }
    }
};

QTEST_GUILESS_MAIN(TestLocationText)
#include "tst_locationtext.moc"
