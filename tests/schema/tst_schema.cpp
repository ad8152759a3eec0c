// The schema definition: its parser, the generated files, and the tables, keys and widths that
// the rest of the program relies on.
#include "db/names.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace tolvex;
using db::DatabaseKind;
using db::Dialect;
using db::Schema;

// Registers DatabaseKind with Qt's meta-type system. QTest stores data-table cells in QVariant,
// and the addColumn<DatabaseKind> and QFETCH(DatabaseKind, ...) calls below need this registration
// to compile and to fetch values.
Q_DECLARE_METATYPE(tolvex::db::DatabaseKind)

namespace {

// "A B1..3 C" -> A, B1, B2, B3, C
QStringList expand(const QString& spec) {
    // Splits a token of the form prefix, start number, "..", end number. The lazy prefix stops at
    // the first digit run before "..", so "FREIFELD1..10" gives prefix "FREIFELD", start 1 and end
    // 10. The pattern is static, so it is compiled once for all calls.
    static const QRegularExpression range(QStringLiteral("^(.*?)(\\d+)\\.\\.(\\d+)$"));
    QStringList names;
    // Skipping empty parts means doubled spaces between the concatenated literals in the data
    // tables produce no empty names.
    for (const QString& token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = range.match(token);
        // A token with no "..N" suffix is kept verbatim. Examples are "GRUPPE" and
        // "LIEFERANTENNAME1", which ends in a digit but is not a range.
        if (!m.hasMatch()) {
            names << token;
            continue;
        }
        // Both ends are inclusive and numbers are not padded, so "B1..3" yields B1, B2, B3. If
        // start exceeds end, as in "C5..2", the loop adds nothing.
        for (int i = m.captured(2).toInt(); i <= m.captured(3).toInt(); ++i)
            names << m.captured(1) + QString::number(i);
    }
    return names;
}

// Returns an empty string when the variable is unset. QDir on an empty path then refers to the
// working directory, so the lookups below resolve relative to wherever the test runs.
QString sourceDir() {
    return qEnvironmentVariable("TOLVEX_SOURCE_DIR");
}

// Failure to open and an empty file both come back as an empty string. Callers cannot tell them
// apart, and generatedFilesUpToDate treats empty as "not found". Content is decoded as UTF-8.
QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A valid little definition that the error cases below change one line of.
const char* const minimalDef = "database TOLVEXLG\n"
                               "table T\n"
                               "  A text(10) required\n"
                               "  B integer\n"
                               "  primary key (A)\n";

} // namespace

// QtTest runs each private slot as a test function. A slot named X_data fills a table whose rows
// are fed one at a time to the slot X through QFETCH.
class TestSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The checked-in DDL files and names.h are what the generator makes of tables.def now,
    // and the compiled-in definition is that file.
    void generatedFilesUpToDate() {
        // The path is built from TOLVEX_SOURCE_DIR so the test reads the definition file from the
        // source tree, not from the build directory.
        const QString def = readFile(QDir(sourceDir()).filePath(QStringLiteral("schema/tables.def")));
        // Relies on readFile returning empty for a missing file, so a wrong or unset source
        // directory fails here with a hint rather than inside the parser.
        QVERIFY2(!def.isEmpty(), "schema/tables.def not found; set TOLVEX_SOURCE_DIR");
        // Schema::parse throws std::runtime_error on any malformed line (see parserRejects), so a
        // broken tables.def aborts this test with that exception.
        const Schema fromFile = Schema::parse(def);
        const QMap<QString, QString> files = db::generatedSchemaFiles(fromFile);
        // The generator is expected to produce exactly nine files. Adding or removing a generated
        // file requires changing this number.
        QCOMPARE(files.size(), 9);
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            const QString onDisk = readFile(QDir(sourceDir()).filePath(it.key()));
            // Compares the whole decoded text. A missing file reads as empty and so also reports
            // "out of date".
            QVERIFY2(onDisk == it.value(),
                     qPrintable(it.key() + QStringLiteral(" is out of date: run "
                                                          "'cmake --build build --target regenerate-schema' "
                                                          "and commit the regenerated files")));
        }
        // Equality of the compiled-in schema and the file is judged on the Firebird DDL of every
        // database kind in db::allDatabaseKinds.
        for (DatabaseKind kind : db::allDatabaseKinds)
            QVERIFY2(Schema::builtIn().ddl(kind, Dialect::Firebird) == fromFile.ddl(kind, Dialect::Firebird),
                     "the compiled-in tables.def differs from the file: rebuild");
    }

    void parserRejects_data() {
        // Each row gives a definition, the line number the error must name, and a substring the
        // error text must contain.
        QTest::addColumn<QString>("def");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QString base = QLatin1String(minimalDef);
        // Row names passed to QTest::newRow identify failures in the output, so each must describe
        // its case.
        auto add = [&](const char* name, const QString& def, int line, const char* message) {
            QTest::newRow(name) << def << line << QString::fromLatin1(message);
        };
        add("unknown type", QString(base).replace(QLatin1String("B integer"), QLatin1String("B number")), 4,
            "unknown type");
        add("text without width", QString(base).replace(QLatin1String("text(10)"), QLatin1String("text")), 3,
            "unknown type");
        add("unknown flag",
            QString(base).replace(QLatin1String("B integer"), QLatin1String("B integer nullable")), 4,
            "unknown column flag");
        add("column outside a table", QStringLiteral("database TOLVEXLG\n  A text(10)\n"), 2,
            "inside a table");
        add("table before database", QStringLiteral("table T\n  A integer\n"), 1, "'database' line");
        add("unknown database", QStringLiteral("database TOLVEX\n"), 1, "unknown database");
        // Lower-case "a" collides with the existing "A", so column names are compared without
        // regard to case.
        add("column twice", base + QStringLiteral("  a integer\n"), 6, "appears twice");
        add("reserved word", base + QStringLiteral("  POSITION integer\n"), 6, "reserved word");
        // The name is A, thirty digits and X: 32 characters, one more than the 31 allowed.
        add("name too long", base + QStringLiteral("  A234567890123456789012345678901X integer\n"), 6,
            "longer than 31");
        add("key column not required", QString(base).replace(QLatin1String("(A)"), QLatin1String("(B)")), 5,
            "must be required");
        add("index of unknown column", base + QStringLiteral("  index IX_T (A, C)\n"), 6, "has no column C");
        add("mixed index directions", base + QStringLiteral("  index IX_T (A desc, B)\n"), 6,
            "same direction");
        add("index name twice in a database",
            base + QStringLiteral("  index IX_T (B)\ntable U\n  C integer\n  index IX_T (C)\n"), 9,
            "used twice");
        add("identity not the key", base + QStringLiteral("  N bigint identity\n"), 6, "whole primary key");
        add("columns of unknown table", base + QStringLiteral("  columns of X\n"), 6, "unknown table");
        add("columns of itself", base + QStringLiteral("  columns of T\n"), 2, "loop");
        add("row of unknown table", base + QStringLiteral("row X\n"), 6, "unknown table");
        add("row misses a required column", base + QStringLiteral("row T\n  B = 1\n"), 6,
            "required column A");
        add("row text too long", base + QStringLiteral("row T\n  A = '12345678901'\n"), 7, "longer than 10");
        add("row number into text", base + QStringLiteral("row T\n  A = 5\n"), 7, "'text' value");
        add("row text into number", base + QStringLiteral("row T\n  A = 'x'\n  B = 'y'\n"), 8,
            "whole number");
        add("unclosed quote", base + QStringLiteral("row T\n  A = 'x\n"), 7, "closing quote");
        add("backslash in text", base + QStringLiteral("row T\n  A = 'a\\b'\n"), 7, "without backslash");
        // The parser rejects a descending series such as 5..2, whereas the local expand helper
        // would silently produce nothing for it.
        add("bad series", base + QStringLiteral("  C5..2 integer\n"), 6, "numbered series");
        // Column U.b conflicts with T.B in spelling only, so a name must be spelled identically in
        // every table of the database.
        add("spelling differs between tables", base + QStringLiteral("table U\n  b integer\n"), 7,
            "spelled B");
    }
    // Passes only if parse throws std::runtime_error whose text starts with "tables.def line N:"
    // and contains the expected substring. QFAIL runs only when parse returns normally.
    void parserRejects() {
        QFETCH(QString, def);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            Schema::parse(def);
            QFAIL("accepted");
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.startsWith(QStringLiteral("tables.def line %1:").arg(line)), qPrintable(text));
            QVERIFY2(text.contains(message), qPrintable(text));
        }
    }

    // Series, "columns of ... except", comments and quoted "#" in one small definition.
    void parserFeatures() {
        // One definition covers several features: two databases, a series, a copy of another
        // table's columns minus some, an all-descending index, and a seed row. The seed row has a
        // doubled quote and a "#" inside quotes, followed by a real trailing comment.
        const Schema s = Schema::parse(QStringLiteral("# header\n"
                                                      "database TOLKDPRV\n"
                                                      "table P  # positions\n"
                                                      "  ID bigint identity\n"
                                                      "  X1..3 text(5) required\n"
                                                      "  primary key (ID)\n"
                                                      "database TOLVEXLG\n"
                                                      "table Q\n"
                                                      "  K text(5) required\n"
                                                      "  columns of P except ID, X2\n"
                                                      "  index IX_Q (K desc, X3 desc)\n"
                                                      "row Q\n"
                                                      "  K = 'a#''b'  # comment\n"
                                                      "  X1 = 'z'\n"
                                                      "  X3 = 'y'\n"));
        // The lookup uses lower-case "q" for table Q declared under TOLVEXLG, so table lookup
        // ignores case and TOLVEXLG maps to DatabaseKind::Lager.
        const db::TableDef* q = s.table(DatabaseKind::Lager, QStringLiteral("q"));
        QVERIFY(q);
        // K is declared first. The copied columns follow in P's order, with ID and X2 removed and
        // the series X1..3 already expanded.
        QCOMPARE(q->columnNames(), QStringList({"K", "X1", "X3"}));
        // The "required" flag travels with a column copied by "columns of". The lower-case lookup
        // "x3" also shows column lookup ignores case.
        QVERIFY(q->column(QStringLiteral("x3"))->required);
        // An index whose columns are all "desc" is stored with one descending flag, which is why
        // mixed directions are rejected.
        QCOMPARE(q->indexes.first().descending, true);
        // Q belongs only to the database it was declared under. The same name looked up in the
        // TOLKDPRV database (KundenPrivat) yields null.
        QCOMPARE(s.table(DatabaseKind::KundenPrivat, QStringLiteral("Q")), nullptr);
        const db::SeedRow row = s.rows(DatabaseKind::Lager).first();
        // The quoted text 'a#''b' keeps the "#" and turns the doubled quote into one, giving a#'b.
        // The trailing "# comment" outside the quotes is dropped.
        QCOMPARE(row.value(QStringLiteral("K")).toString(), QStringLiteral("a#'b"));
        // A seed row records its columns in the order they were given, not in table order.
        QCOMPARE(row.columns, QStringList({"K", "X1", "X3"}));
    }

    // Every table of the warehouse, private, customer and customer private databases with the
    // columns they are described with (surrogate keys named where the schema adds one).
    void tablesAndColumns_data() {
        QTest::addColumn<DatabaseKind>("kind");
        QTest::addColumn<QString>("table");
        // "columns" uses the expand format, so "NAME1..3" stands for NAME1, NAME2, NAME3.
        QTest::addColumn<QString>("columns");
        const DatabaseKind lg = DatabaseKind::Lager, prv = DatabaseKind::LagerPrivat,
                           kd = DatabaseKind::Kunden, kdp = DatabaseKind::KundenPrivat;
        // Rows are named after the table, so each table appears once in this list.
        auto row = [](DatabaseKind kind, const char* table, const char* columns) {
            QTest::newRow(table) << kind << QString::fromLatin1(table) << QString::fromLatin1(columns);
        };
        row(lg, "Stammdaten",
            "ARTIKELNUMMER ARTIKELBEZEICHNUNG1..3 GRUPPE MENGENEINHEIT EK_EURO VK_EURO EK_2W VK_2W "
            "LAGERBESTAND "
            "MINDESTBESTAND BESTELLBESTAND MAXIMALBESTAND RESERVIERTERBESTAND LETZTER_WE LETZTER_WA "
            "LETZTE_UMB "
            "BESTELLNUMMER BESTELLDATUM BESTELLMENGE LIEFERZEIT LIEFERTERMIN RABATT_AUFSCHLAG "
            "HALTBARKEIT_TAGE "
            "ERFORD_LAGER ERFORD_LAGERORTTYP VERPACKUNGSEINHEIT LIEFERANT_NAME1..3 LIEFERANT_STRASSE "
            "LIEFERANT_PLZ "
            "LIEFERANT_ORT LIEFERANT_LAND LIEFERANT_NR ARTIKELNR_LIEFERANT MINDESTBESTELLMENGE "
            "ARTIKEL_ANGELEGT "
            "ARTIKEL_GEAENDERT FREIFELD1..10 VORGABE_WE_MENGE VORGABE_WA_MENGE VORGABE_WA_MINDESTMENGE "
            "VORLAGE_TERMIN "
            "VORLAGE_GRUND LAGERBESTAND_PALETTEN VERPACKUNGSEINHEIT_PALETTEN LAENGE_MM BREITE_MM HOEHE_MM "
            "GEWICHT_KG "
            "MEMO");
        row(lg, "ARTIKELGRUPPEN", "GRUPPE");
        row(lg, "ARTIKELMENGENEINHEITEN", "MENGENEINHEIT");
        row(lg, "LAGERORTTYP", "LAGERORTTYP");
        row(lg, "Lager",
            "LAGER LAGERORT LAGERORTBESCHREIBUNG LAGERORTBESCHREIBUNG2 LAGERORTTYP BESTAND_MAX GESPERRT "
            "FREIFELD1..5 DATUM RESERVE BLOCKLAGER");
        row(lg, "Lagerorte",
            "ARTIKELNUMMER LAGER LAGERORT LAGERORTBESCHREIBUNG LAGERORTBESTAND EINGANGSDATUM AUSGANGSDATUM "
            "UMBUCHUNGSDATUM VORLETZTES_EINGANGSDATUM VORLETZTES_AUSGANGSDATUM VORLETZTES_UMBUCHUNGSDATUM "
            "BELEGT "
            "HAUPTLAGERORT GESPERRT");
        row(lg, "Eingang",
            "ARTIKELNUMMER LIEFERDATUM UHRZEIT LIEFERMENGE PALETTEN LAGER LAGERORT AKTGESAMTLAGERBESTAND "
            "SACHBEARBEITER BEMERKUNG BEMERKUNG2..10 KUNDENNUMMER AUFTRAGSNUMMER PREIS LIEFERANTENNUMMER "
            "LIEFERANTENNAME1 ID");
        row(lg, "Ausgang",
            "ARTIKELNUMMER LIEFERDATUM UHRZEIT LIEFERMENGE PALETTEN LAGER LAGERORT AKTGESAMTLAGERBESTAND "
            "SACHBEARBEITER BEMERKUNG BEMERKUNG2..10 KUNDENNUMMER AUFTRAGSNUMMER PREIS ID");
        row(lg, "Umbuch",
            "ARTIKELNUMMER UMBUCHDATUM UHRZEIT MENGE PALETTEN AUSGANGSLAGER AUSGANGSLAGERORT EINGANGSLAGER "
            "EINGANGSLAGERORT SACHBEARBEITER BEMERKUNG BEMERKUNG2..10 KUNDENNUMMER AUFTRAGSNUMMER ID");
        row(lg, "Seriennummern",
            "ARTIKELNUMMER SERIENCHARGENNUMMER EINGANGSDATUM E_UHRZEIT MENGE LAGER LAGERORT "
            "HALTBARKEITSDATUM "
            "E_BEMERKUNG1..10 PREIS AUSGANGSDATUM A_UHRZEIT KUNDENNUMMER");
        row(lg, "Seriennummern_alt",
            "ARTIKELNUMMER SERIENCHARGENNUMMER EINGANGSDATUM E_UHRZEIT AUSGANGSDATUM A_UHRZEIT MENGE "
            "HALTBARKEITSDATUM KUNDENNUMMER AUFTRAGSNUMMER E_BEMERKUNG1..10 A_BEMERKUNG1..10 LAGER LAGERORT "
            "PREIS ID");
        row(lg, "LISTENBUCHUNG", "KENNUNG GEBUCHT_AM");
        row(lg, "BESTELLBUCHUNG", "KENNUNG ARTIKELNUMMER MENGE GEBUCHT_AM");
        row(lg, "Lieferanten",
            "LIEFERANTENNUMMER NAME1..3 STRASSE PLZ ORT LAND TELEFON1..2 FAX1..2 MOBIL1..2 INTERNET1..2 "
            "ANSPRECHPARTNER1 ANSP1_DURCHWAHL ANSPRECHPARTNER2 ANSP2_DURCHWAHL EIGENE_KDNR FREIFELD1..5");
        row(lg, "ZugLiefer",
            "ARTIKELNUMMER LIEFERANTENNUMMER NAME1 PREIS LIEFERZEITTAGE MINDESTBESTELLMENGE "
            "LIEFERANTENARTIKELNUMMER");
        row(lg, "Quikbuch",
            "ARTIKELNUMMER LFD_NUMMER EINGANG_AUSGANG_UMBUCH MENGE PALETTEN AUSGANGSLAGER AUSGANGSLAGERORT "
            "EINGANGSLAGER EINGANGSLAGERORT SACHBEARBEITER BEMERKUNG BEMERKUNG2..10 ANLAGEDATUM");
        row(lg, "Bilder", "ARTIKELNUMMER SORTIERUNG BEMERKUNG BILDPFAD DATUM");
        row(lg, "Dokumente", "ARTIKELNUMMER SORTIERUNG BEMERKUNG DOKUMENTENPFAD DATUM");
        row(lg, "Inventur",
            "ARTIKELNUMMER LAGER LAGERORT SOLLBESTAND ISTBESTAND ARTIKELBEZEICHNUNG1..3 SACHBEARBEITER "
            "BEMERKUNG GEBUCHT");
        row(lg, "Stckliste",
            "FERTIGTEIL_ARTNUMMER KOMP_ARTNUMMER KOMP_ARTBEZEICHNUNG1..3 KOMP_GRUPPE KOMP_MENGE KOMP_LAGER "
            "KOMP_LAGERORT KOMP_BEMERKUNG1..4 DATUM AENDERUNGSDATUM AD_USER AD_APLATZ");
        row(lg, "WE_BEMERKUNGEN", "WELCHES_FELD BEMERKUNG");
        row(lg, "WA_BEMERKUNGEN", "WELCHES_FELD BEMERKUNG");
        row(lg, "WU_BEMERKUNGEN", "WELCHES_FELD BEMERKUNG");
        row(lg, "ALSYSTEM",
            "ARTIKELNUMMER LIEFERANTENNUMMER WENUMMER WANUMMER WUNUMMER MAX_MENGE_PRO_LAGERORT "
            "LAGERORTVORSCHLAG "
            "LAGERORT_FREIGEBEN BEZEICHNUNG_FREIFELD1..10 BEZEICHNUNG_WE_BEMERKUNG1..10 "
            "BEZEICHNUNG_WA_BEMERKUNG1..10 "
            "BEZEICHNUNG_WU_BEMERKUNG1..10 BEZEICHNUNG_WE_NUMMER BEZEICHNUNG_WA_NUMMER BEZEICHNUNG_WU_NUMMER "
            "BEZEICHNUNG_ARTIKELBEZEICHNUNG BEZEICHNUNG_ARTIKELBEZEICHNUNG2 BEZEICHNUNG_ARTIKELBEZEICHNUNG3 "
            "WE_ANZ_SICHTB_BEMERKUNGSFELDER WA_ANZ_SICHTB_BEMERKUNGSFELDER WU_ANZ_SICHTB_BEMERKUNGSFELDER "
            "STAMMD_ANZ_SICHTB_FREIFELDER ZWEITEWAEHRUNGZEIGEN WARENBEWEGUNGEN_GRAFISCH "
            "DATEN_SOFORT_AENDERN_MOEGLICH "
            "AUSGANG_DRUCKEN EINGANG_DRUCKEN UMBUCHUNG_DRUCKEN WARENAUSGANG_MANUELL_FIFO_LIFO "
            "NACHSCHLAGEFELDER_ABSCHLIESSEN WEWAWU_NACHSCHLAGEFELDER_MODUS WE_PREIS_MODUS "
            "EURO_UMRECHNUNGSFAKTOR "
            "BEZEICHNUNG_P SACHBEARBEITER1..10 BILDVERWALTUNG_SORTZAHL DOKUMENTENVERWALTUNG_SORTZAHL "
            "ARTIKELHALTBARKEIT_VORLAUF_TAGE FIRMA_NAME1..4 FIRMA_STRASSE FIRMA_PLZ FIRMA_ORT FIRMA_LAND");
        row(lg, "AUFTRAG",
            "AUFTRAGSNUMMER KUNDENNUMMER DATUM SACHBEARBEITER BEMERKUNG1..4 LIEFERTERMIN BUCHUNGSDATUM "
            "AUFTRAGSBESTAETIGUNG ANGEBOTSDATUM LIEFERSCHEINDATUM RECHNUNGSDATUM AENDERUNGSDATUM "
            "FREIFELD1..4 STEUER "
            "RABATT SKONTO SKONTOTAGE ZAHLUNGSZIEL KOMISSION PACKMASSE GEBUCHT GESAMTNETTO GESAMTBRUTTO "
            "GESAMTMWST "
            "GESAMTRABATT KUNDENNAME KUNDENNAME2 KUNDENNAME3 ZAHLUNGSDATUM INTERNES_KENNZEICHEN ZAHLBETRAG "
            "ZAHLDATUM "
            "MAHNSTUFE BEZAHLT MAHNDATUM1..5 VORLAGEDATUM ZUGEHOERIG_AUFTRAG_ANGEBOT");
        row(lg, "AuftragsPos",
            "AUFTRAGSNUMMER KUNDENNUMMER ZAEHLER ARTIKELNUMMER ARTIKELBEZEICHNUNG1..3 MENGE MENGENEINHEIT "
            "PREIS "
            "NETTOSUMME RABATT_BETRAG RABATT MWST_SATZ LAGER LAGERORT SERIENCHARGENNUMMER BEMERKUNG1..4 "
            "GEBUCHT "
            "VERPACKUNGSEINHEIT");
        row(prv, "ALSYSTEMPRV",
            "RIGHTS EK_ZEIGEN VK_ZEIGEN STATISTIK_ZEIGEN BESTELLWESEN_ZEIGEN WEWA_BUCHEN BILD_ZEIGEN "
            "DOKUMENT_ZEIGEN "
            "MEMO_ZEIGEN KUNDEN_ZEIGEN SERCHARGE_ZEIGEN DRUCKDIALOG_ZEIGEN SACHBEARBEITER1..10 BEMERKUNG1..4 "
            "FARBE_INFOZEILE_FONT FARBE_INFOZEILE_HINTERGRUND MELDUNG1..5");
        // One list serves the three movement tables. sameColumns additionally checks that their
        // full definitions match.
        const char* movementList =
            "EINGANG_AUSGANG_UMBUCH DATUM ARTIKELNUMMER ARTIKELBEZEICHNUNG1..3 LAGER LAGERORT "
            "LAGER2 LAGERORT2 MENGE PREIS SACHBEARBEITER BEMERKUNG1..4 EAU_NUMMER KUNDENNUMMER "
            "SERIENCHARGENNUMMER HALTBARKEITSDATUM ZAEHLER GEBUCHT KENNUNG ID";
        row(prv, "WB_IMPORTPRV", movementList);
        row(prv, "WB_WARENEINGANGPRV", movementList);
        row(prv, "WB_WARENAUSGANGPRV", movementList);
        row(prv, "Bestell",
            "ARTIKELNUMMER ARTIKELBEZEICHNUNG1..3 MENGE MENGENEINHEIT VERPACKUNGSEINHEIT PREIS_EURO PREIS "
            "RABATT "
            "TERMIN BESTELLNUMMER LIEFERANTENARTIKELNUMMER LIEFERANTENNUMMER LIEFERANTENNAME1..3 "
            "LIEFERANTENSTRASSE "
            "LIEFERANTENPLZ LIEFERANTENORT LIEFERANTENLAND LIEFERANTENANSPRECHPARTNER1 "
            "LIEFERANTENEIGENE_KDNR "
            "LIEFERANTENFAX1 DATUM BEMERKUNG1..5 BESTELLT KENNUNG ID");
        row(prv, "Feldpositionen", "TabKz Feldname Feldbreite Feldpos");
        row(prv, "Suchbegriffe", "SUCHFELD SUCHBEGRIFF ID");
        row(kd, "Kunden",
            "KDNR NAME NAME2 NAME3 VORNAME STRASSE LAND PLZ ORT TELEFON1..2 MOBIL FAX EMAIL INTERNET GRUPPE "
            "ANREDE "
            "STEUERINKL ZAHLUNGIN SKONTO SKONTOTAGE BANK BLZ BIC BANKKTONR USTIDNR RABATT LETZTERKONTAKT "
            "VORLAGEAM "
            "FREIFELD1..10 SEIT GEAENDERTAM BEMERKUNG1..4 MEMO");
        row(kd, "AKSystem",
            "LETZTE_KDNUMMER NAME_FREIFELD1..10 BEZEICHNUNG_P MWST_NORMAL MWST_ERMAESSIGT "
            "LETZTE_AUFTRAGSNUMMER "
            "LETZTE_ANGEBOTSNUMMER NAME_AUFTRAG_FREIFELD1..4 AUFTRAGSNUMMER_FREI_VERGEBEN");
        row(kd, "N_GRUPPEN", "GRUPPE");
        row(kdp, "AKSYSTEMPRV", "R1 R2 R_AUFTRAGOPSEHEN R_AUFTRAGAENDERN R_OPAENDERN R_OPSEHEN R_OPLOESCHEN");
        row(kdp, "WB_AUFTRAG",
            "ZAEHLER ARTIKELNUMMER ARTIKELBEZEICHNUNG1..3 MENGE MENGENEINHEIT PREIS NETTOSUMME RABATT_BETRAG "
            "RABATT "
            "MWST_SATZ LAGER LAGERORT SERIENCHARGENNUMMER BEMERKUNG1..4 KUNDENNUMMER GEBUCHT "
            "VERPACKUNGSEINHEIT ID");
    }
    // Checks that the built-in schema has the table and exactly the expected column set. Order is
    // ignored because both lists are sorted before comparing.
    void tablesAndColumns() {
        QFETCH(DatabaseKind, kind);
        QFETCH(QString, table);
        QFETCH(QString, columns);
        const db::TableDef* t = Schema::builtIn().table(kind, table);
        QVERIFY2(t, "table missing");
        // The lookup ignores case, so this exact comparison is what proves the declared mixed-case
        // spelling, such as "Stammdaten", is kept.
        QCOMPARE(t->name, table); // spelling kept
        QStringList expected = expand(columns);
        QStringList actual = t->columnNames();
        expected.sort();
        actual.sort();
        // Extra and missing columns both fail, since the sorted lists must be equal element by
        // element.
        QCOMPARE(actual, expected);
    }

    void everyTableIsListed() {
        // Counts every table over all database kinds. Worked count of tablesAndColumns_data: 26
        // Lager, 7 LagerPrivat, 3 Kunden and 2 KundenPrivat rows make 38, and OPOSTEN brings it to
        // 39. A new table requires a row there as well as a change here.
        int tables = 0;
        for (DatabaseKind kind : db::allDatabaseKinds)
            tables += Schema::builtIn().tables(kind).size();
        QCOMPARE(tables, 39); // the rows of tablesAndColumns plus OPOSTEN
    }

    // The keys by which the program identifies rows are declared, so that a duplicate fails.
    void keys_data() {
        QTest::addColumn<DatabaseKind>("kind");
        QTest::addColumn<QString>("table");
        // Columns are space-separated in declaration-independent order, because keys() sorts both
        // sides.
        QTest::addColumn<QString>("columns");
        const DatabaseKind lg = DatabaseKind::Lager;
        auto row = [](DatabaseKind kind, const char* name, const char* table, const char* columns) {
            QTest::newRow(name) << kind << QString::fromLatin1(table) << QString::fromLatin1(columns);
        };
        row(lg, "article", "Stammdaten", "ARTIKELNUMMER");
        row(lg, "location", "Lager", "LAGER LAGERORT");
        // Lager carries two keys, the pair LAGER, LAGERORT and LAGERORT alone. keys() accepts a
        // match against the primary key or any unique constraint.
        row(lg, "location name over all warehouses", "Lager", "LAGERORT");
        row(lg, "stock row", "Lagerorte", "ARTIKELNUMMER LAGER LAGERORT");
        row(lg, "serial number", "Seriennummern", "ARTIKELNUMMER SERIENCHARGENNUMMER");
        row(lg, "supplier number", "Lieferanten", "LIEFERANTENNUMMER");
        row(lg, "supplier name", "Lieferanten", "NAME1");
        row(lg, "supplier pool", "ZugLiefer", "ARTIKELNUMMER LIEFERANTENNUMMER NAME1");
        row(lg, "template", "Quikbuch", "ARTIKELNUMMER LFD_NUMMER");
        row(lg, "picture", "Bilder", "ARTIKELNUMMER BILDPFAD");
        row(lg, "document", "Dokumente", "ARTIKELNUMMER DOKUMENTENPFAD");
        row(lg, "count row", "Inventur", "ARTIKELNUMMER LAGER LAGERORT");
        row(lg, "component", "Stckliste", "FERTIGTEIL_ARTNUMMER KOMP_ARTNUMMER");
        row(lg, "group", "ARTIKELGRUPPEN", "GRUPPE");
        row(lg, "receipt remark", "WE_BEMERKUNGEN", "WELCHES_FELD BEMERKUNG");
        row(lg, "order number", "AUFTRAG", "AUFTRAGSNUMMER");
        // OPOSTEN has no row in tablesAndColumns_data, but its key is still checked here.
        row(lg, "one open item per order", "OPOSTEN", "AUFTRAGSNUMMER KUNDENNUMMER");
        row(lg, "receipt row", "Eingang", "ID");
        row(lg, "booked list line", "LISTENBUCHUNG", "KENNUNG");
        row(lg, "booked order line", "BESTELLBUCHUNG", "KENNUNG");
        row(DatabaseKind::LagerPrivat, "layout", "Feldpositionen", "TabKz Feldname");
        row(DatabaseKind::Kunden, "customer", "Kunden", "KDNR");
        row(DatabaseKind::Kunden, "customer group", "N_GRUPPEN", "GRUPPE");
    }
    // Passes if the primary key or any unique constraint has exactly the listed columns. A key
    // that merely contains them, or has extra columns, does not count.
    void keys() {
        QFETCH(DatabaseKind, kind);
        QFETCH(QString, table);
        QFETCH(QString, columns);
        const db::TableDef* t = Schema::builtIn().table(kind, table);
        QVERIFY(t);
        // Split without skipping empty parts, so the specs above use single spaces.
        QStringList wanted = columns.split(QLatin1Char(' '));
        wanted.sort();
        // The primary key is always tried. If a table has none, its empty list cannot match a
        // non-empty wanted list.
        QList<QStringList> keys = {t->primaryKey};
        for (const db::IndexDef& u : t->uniques)
            keys << u.columns;
        bool found = false;
        // Each key is taken by copy, so sorting it here leaves the TableDef's own lists unchanged.
        for (QStringList k : keys) {
            k.sort();
            found = found || k == wanted;
        }
        QVERIFY2(found, qPrintable(QStringLiteral("no key (%1)").arg(columns)));
    }

    // A column that receives the values of another column holds them: its width is not smaller.
    void widths_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        // Both cells are "Table.Column". The row is named after the target, so failures show which
        // receiving column is too narrow.
        auto row = [](const char* target, const char* source) {
            QTest::newRow(target) << QString::fromLatin1(target) << QString::fromLatin1(source);
        };
        row("Eingang.LIEFERANTENNAME1", "Stammdaten.LIEFERANT_NAME1");
        row("Eingang.SACHBEARBEITER", "ALSYSTEM.SACHBEARBEITER1");
        row("Ausgang.SACHBEARBEITER", "Quikbuch.SACHBEARBEITER");
        row("Umbuch.SACHBEARBEITER", "ALSYSTEM.SACHBEARBEITER10");
        row("Inventur.SACHBEARBEITER", "ALSYSTEM.SACHBEARBEITER1");
        row("AUFTRAG.SACHBEARBEITER", "ALSYSTEM.SACHBEARBEITER1");
        row("WB_IMPORTPRV.SACHBEARBEITER", "ALSYSTEM.SACHBEARBEITER1");
        row("WB_IMPORTPRV.LAGERORT", "Lager.LAGERORT");
        row("WB_WARENAUSGANGPRV.LAGERORT", "Lagerorte.LAGERORT");
        row("Eingang.LAGERORT", "WB_WARENEINGANGPRV.LAGERORT");
        row("Bestell.ARTIKELBEZEICHNUNG3", "Stammdaten.ARTIKELBEZEICHNUNG3");
        row("Stammdaten.BESTELLNUMMER", "Bestell.BESTELLNUMMER");
        row("LAGERORTTYP.LAGERORTTYP", "Lager.LAGERORTTYP");
        row("Stammdaten.ERFORD_LAGERORTTYP", "LAGERORTTYP.LAGERORTTYP");
        row("ARTIKELGRUPPEN.GRUPPE", "Stammdaten.GRUPPE");
        row("ARTIKELMENGENEINHEITEN.MENGENEINHEIT", "Stammdaten.MENGENEINHEIT");
        row("N_GRUPPEN.GRUPPE", "Kunden.GRUPPE");
        row("Ausgang.KUNDENNUMMER", "Kunden.KDNR");
        row("Ausgang.AUFTRAGSNUMMER", "AUFTRAG.AUFTRAGSNUMMER");
        row("Seriennummern_alt.AUFTRAGSNUMMER", "AUFTRAG.AUFTRAGSNUMMER");
        row("AUFTRAG.KUNDENNAME", "Kunden.NAME");
        row("Ausgang.BEMERKUNG", "AuftragsPos.BEMERKUNG1");
        row("Eingang.AUFTRAGSNUMMER", "WB_IMPORTPRV.EAU_NUMMER");
        row("Seriennummern.SERIENCHARGENNUMMER", "WB_IMPORTPRV.SERIENCHARGENNUMMER");
        row("Seriennummern_alt.SERIENCHARGENNUMMER", "WB_AUFTRAG.SERIENCHARGENNUMMER");
        row("Seriennummern.HALTBARKEITSDATUM", "WB_IMPORTPRV.HALTBARKEITSDATUM");
        row("WE_BEMERKUNGEN.BEMERKUNG", "Eingang.BEMERKUNG");
        row("Bestell.LIEFERANTENLAND", "Lieferanten.LAND");
        row("Stammdaten.LIEFERANT_LAND", "Lieferanten.LAND");
        row("Stammdaten.ARTIKELNR_LIEFERANT", "ZugLiefer.LIEFERANTENARTIKELNUMMER");
        row("Inventur.ARTIKELBEZEICHNUNG3", "Stammdaten.ARTIKELBEZEICHNUNG3");
        row("Stckliste.KOMP_GRUPPE", "Stammdaten.GRUPPE");
        row("WB_AUFTRAG.MENGENEINHEIT", "Stammdaten.MENGENEINHEIT");
    }
    void widths() {
        QFETCH(QString, target);
        QFETCH(QString, source);
        // Searches the database kinds in db::allDatabaseKinds order and stops at the first one
        // with a table of that name. It returns that table's column, or null, without trying later
        // kinds, so table names are treated as unique across databases.
        auto find = [](const QString& qualified) -> const db::ColumnDef* {
            const QStringList parts = qualified.split(QLatin1Char('.'));
            for (DatabaseKind kind : db::allDatabaseKinds)
                if (const db::TableDef* t = Schema::builtIn().table(kind, parts[0]))
                    return t->column(parts[1]);
            return nullptr;
        };
        // Example: "WB_AUFTRAG.SERIENCHARGENNUMMER" resolves to the WB_AUFTRAG table of whichever
        // kind holds it, here KundenPrivat.
        const db::ColumnDef* t = find(target);
        const db::ColumnDef* s = find(source);
        // A misspelled table or column on either side fails here rather than being compared.
        QVERIFY(t && s);
        // Only the receiving column must be text. The width comparison then requires it to be at
        // least as wide as the source, whose type is not checked.
        QCOMPARE(t->type, QStringLiteral("text"));
        // The message prints target width then source width, for example "20 < 30".
        QVERIFY2(t->width >= s->width, qPrintable(QStringLiteral("%1 < %2").arg(t->width).arg(s->width)));
    }

    // Passwords are stored as a salted PBKDF2 hash.
    void passwordColumnsHoldAHash() {
        // The same column name exists in Lager's ALSYSTEM and Kunden's AKSystem, and both must
        // allow at least 200 characters.
        QVERIFY(Schema::builtIn()
                    .table(DatabaseKind::Lager, QStringLiteral("ALSYSTEM"))
                    ->column(QStringLiteral("BEZEICHNUNG_P"))
                    ->width >= 200);
        QVERIFY(Schema::builtIn()
                    .table(DatabaseKind::Kunden, QStringLiteral("AKSystem"))
                    ->column(QStringLiteral("BEZEICHNUNG_P"))
                    ->width >= 200);
    }

    // "INSERT INTO OPOSTEN SELECT * FROM AUFTRAG" needs the same columns in the same order; the
    // movement lists share their columns; the saved positions carry the working table's columns.
    void sameColumns() {
        // builtIn is bound by reference and queried repeatedly, so the same Schema object serves
        // every lookup in this test.
        const Schema& s = Schema::builtIn();
        const auto lg = DatabaseKind::Lager, prv = DatabaseKind::LagerPrivat;
        // Compares whole ColumnDef lists, so names, types, widths, flags and order must all match.
        QCOMPARE(s.table(lg, QStringLiteral("OPOSTEN"))->columns,
                 s.table(lg, QStringLiteral("AUFTRAG"))->columns);
        // The import table's columns are the reference that the receipt and issue lists are
        // compared against.
        const auto import = s.table(prv, QStringLiteral("WB_IMPORTPRV"))->columns;
        QCOMPARE(s.table(prv, QStringLiteral("WB_WARENEINGANGPRV"))->columns, import);
        QCOMPARE(s.table(prv, QStringLiteral("WB_WARENAUSGANGPRV"))->columns, import);
        // AuftragsPos lives in Lager, while WB_AUFTRAG lives in KundenPrivat, so this check
        // crosses databases.
        const db::TableDef* pos = s.table(lg, QStringLiteral("AuftragsPos"));
        for (const db::ColumnDef& c :
             s.table(DatabaseKind::KundenPrivat, QStringLiteral("WB_AUFTRAG"))->columns) {
            // ID is WB_AUFTRAG's own surrogate key. It is not among AuftragsPos's columns, so it
            // is skipped.
            if (c.name == QLatin1String("ID"))
                continue;
            QVERIFY2(pos->column(c.name), qPrintable(c.name));
            // KUNDENNUMMER must exist in AuftragsPos, but its definition may differ there. Every
            // other column must be identical.
            if (c.name != QLatin1String("KUNDENNUMMER"))
                QCOMPARE(*pos->column(c.name), c);
        }
    }

    // The first rows of a new installation.
    void seedRows_data() {
        QTest::addColumn<DatabaseKind>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // A null QVariant as the value means the seeded column must be null. A string compares as
        // text, and anything else compares as a number.
        QTest::addColumn<QVariant>("value");
        const DatabaseKind lg = DatabaseKind::Lager;
        auto row = [](DatabaseKind kind, const char* table, const char* column, const QVariant& value) {
            // Rows are named "Table.Column", for example "ALSYSTEM.WENUMMER", so each table and
            // column pair may be listed once.
            QTest::addRow("%s.%s", table, column)
                << kind << QString::fromLatin1(table) << QString::fromLatin1(column) << value;
        };
        // All five ALSYSTEM counters must start at 0.
        for (const char* counter : {"ARTIKELNUMMER", "LIEFERANTENNUMMER", "WENUMMER", "WANUMMER", "WUNUMMER"})
            row(lg, "ALSYSTEM", counter, 0);
        row(lg, "ALSYSTEM", "LAGERORTVORSCHLAG", QStringLiteral("A"));
        row(lg, "ALSYSTEM", "LAGERORT_FREIGEBEN", QStringLiteral("F"));
        row(lg, "ALSYSTEM", "AUSGANG_DRUCKEN", QStringLiteral("N"));
        row(lg, "ALSYSTEM", "WE_PREIS_MODUS", QStringLiteral("N"));
        row(lg, "ALSYSTEM", "WARENAUSGANG_MANUELL_FIFO_LIFO", QStringLiteral("M"));
        row(lg, "ALSYSTEM", "WEWAWU_NACHSCHLAGEFELDER_MODUS", QStringLiteral("O"));
        row(lg, "ALSYSTEM", "DATEN_SOFORT_AENDERN_MOEGLICH", QStringLiteral("J"));
        row(lg, "ALSYSTEM", "WE_ANZ_SICHTB_BEMERKUNGSFELDER", 5);
        row(lg, "ALSYSTEM", "STAMMD_ANZ_SICHTB_FREIFELDER", 5);
        row(lg, "ALSYSTEM", "EURO_UMRECHNUNGSFAKTOR", 1.95583);
        row(lg, "ALSYSTEM", "SACHBEARBEITER1", QStringLiteral("Lager"));
        // BEZEICHNUNG_P is seeded null, so a new installation starts with no stored password hash.
        row(lg, "ALSYSTEM", "BEZEICHNUNG_P", QVariant());
        for (const char* right :
             {"RIGHTS", "WEWA_BUCHEN", "KUNDEN_ZEIGEN", "SERCHARGE_ZEIGEN", "MELDUNG1", "MELDUNG5"})
            row(DatabaseKind::LagerPrivat, "ALSYSTEMPRV", right, QStringLiteral("J"));
        for (const char* counter : {"LETZTE_KDNUMMER", "LETZTE_AUFTRAGSNUMMER", "LETZTE_ANGEBOTSNUMMER"})
            row(DatabaseKind::Kunden, "AKSystem", counter, 0);
        row(DatabaseKind::Kunden, "AKSystem", "BEZEICHNUNG_P", QVariant());
        for (const char* right :
             {"R1", "R_AUFTRAGOPSEHEN", "R_AUFTRAGAENDERN", "R_OPSEHEN", "R_OPAENDERN", "R_OPLOESCHEN"})
            row(DatabaseKind::KundenPrivat, "AKSYSTEMPRV", right, QStringLiteral("J"));
    }
    void seedRows() {
        QFETCH(DatabaseKind, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        // Collects the seed rows of the given database.
        const QList<db::SeedRow> rows = Schema::builtIn().rows(kind);
        const auto it =
            std::find_if(rows.begin(), rows.end(), [&](const db::SeedRow& r) { return r.table == table; });
        QVERIFY2(it != rows.end(), "no row");
        QCOMPARE(
            std::count_if(rows.begin(), rows.end(), [&](const db::SeedRow& r) { return r.table == table; }),
            1);
        const QVariant actual = it->value(column);
        if (value.isNull())
            QVERIFY(actual.isNull());
        else if (value.typeId() == QMetaType::QString)
            QCOMPARE(actual.toString(), value.toString());
        else
            QCOMPARE(actual.toDouble(), value.toDouble());
    }

    // What each engine is told: types, keys, identity, descending indexes, character set, literals.
    void ddlOfBothDialects() {
        // Covers each column type, an identity primary key, a named unique constraint, two indexes
        // over the same columns differing only in direction, and a seed row holding a doubled
        // quote.
        const Schema s = Schema::parse(QStringLiteral("database TOLVEXLG\n"
                                                      "table J\n"
                                                      "  A text(30) required\n"
                                                      "  F float\n"
                                                      "  T timestamp\n"
                                                      "  M longtext\n"
                                                      "  ID bigint identity\n"
                                                      "  primary key (ID)\n"
                                                      "  unique UQ_J_A (A)\n"
                                                      "  index IX_J (A desc, T desc)\n"
                                                      "  index IX_J_ASC (A, T)\n"
                                                      "row J\n"
                                                      "  A = 'O''Neil'\n"
                                                      "  F = 1.5\n"));
        // Statements are joined so substrings can be searched across them. The expected strings
        // show column names padded to the longest name's length, two here, plus one space: "A
        // VARCHAR" and "ID BIGINT".
        const QString fb = s.ddl(DatabaseKind::Lager, Dialect::Firebird).join(QLatin1Char('\n'));
        const QString my = s.ddl(DatabaseKind::Lager, Dialect::MySql).join(QLatin1Char('\n'));
        // Firebird expects DOUBLE PRECISION, BLOB SUB_TYPE TEXT and GENERATED BY DEFAULT AS
        // IDENTITY. A descending index is written as CREATE DESCENDING INDEX with a plain column
        // list, and the constraint names come from the definition.
        for (const char* part :
             {"A  VARCHAR(30) NOT NULL", "F  DOUBLE PRECISION", "T  TIMESTAMP", "M  BLOB SUB_TYPE TEXT",
              "ID BIGINT GENERATED BY DEFAULT AS IDENTITY NOT NULL", "CONSTRAINT PK_J PRIMARY KEY (ID)",
              "CONSTRAINT UQ_J_A UNIQUE (A)", "CREATE DESCENDING INDEX IX_J ON J (A, T)",
              "VALUES ('O''Neil', 1.5)"})
            QVERIFY2(fb.contains(QLatin1String(part)), part);
        // MySQL expects DATETIME, LONGTEXT and AUTO_INCREMENT, a latin1 table with binary
        // collation, and DESC written after each indexed column.
        for (const char* part :
             {"A  VARCHAR(30) NOT NULL", "F  DOUBLE", "T  DATETIME", "M  LONGTEXT",
              "ID BIGINT NOT NULL AUTO_INCREMENT", "ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_bin",
              "CREATE INDEX IX_J ON J (A DESC, T DESC)", "VALUES ('O''Neil', 1.5)"})
            QVERIFY2(my.contains(QLatin1String(part)), part);
        // Firebird receives the ascending twin index as an ordinary CREATE INDEX.
        QVERIFY(fb.contains(QLatin1String("CREATE INDEX IX_J_ASC ON J (A, T)")));
        QVERIFY(!my.contains(QLatin1String("IX_J_ASC"))); // InnoDB scans IX_J both ways
        // The input is a\'b. For MySQL the backslash is doubled and the quote doubled, giving
        // 'a\\''b'.
        QCOMPARE(db::sqlLiteral(QStringLiteral("a\\'b"), Dialect::MySql), QStringLiteral("'a\\\\''b'"));
        // For Firebird the backslash stays as is and only the quote is doubled, giving 'a\''b'.
        QCOMPARE(db::sqlLiteral(QStringLiteral("a\\'b"), Dialect::Firebird), QStringLiteral("'a\\''b'"));
        // A null QVariant becomes the bare keyword NULL in both cases, without quotes.
        QCOMPARE(db::sqlLiteral(QVariant(), Dialect::Firebird), QStringLiteral("NULL"));
    }

    void names() {
        // The generated name constants must keep the declared spelling, including mixed case such
        // as "Stammdaten" and "TabKz".
        QCOMPARE(QLatin1String(db::tbl::Stammdaten), QLatin1String("Stammdaten"));
        QCOMPARE(QLatin1String(db::tbl::AuftragsPos), QLatin1String("AuftragsPos"));
        QCOMPARE(QLatin1String(db::col::TabKz), QLatin1String("TabKz"));
        QCOMPARE(QLatin1String(db::col::ARTIKELNUMMER), QLatin1String("ARTIKELNUMMER"));
        // KundenPrivat's file name is TOLKDPRV.GDB, the database name with a .GDB suffix.
        QCOMPARE(db::fileNameOf(DatabaseKind::KundenPrivat), QStringLiteral("TOLKDPRV.GDB"));
        // Reserved-word checks ignore case: "position" in lower case is reserved, while DATUM is
        // not.
        QVERIFY(db::isReservedWord(QStringLiteral("position")));
        QVERIFY(db::isReservedWord(QStringLiteral("KEY")));
        QVERIFY(!db::isReservedWord(QStringLiteral("DATUM")));
    }
};

// Generates main with a QCoreApplication, which is enough since nothing here needs widgets. The
// .moc include is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
