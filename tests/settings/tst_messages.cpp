/*
 * Tests the built-in message catalogue and its text-file parser. Lookups go by section, language
 * and number: a stored text wins, numbers in the catalogue without a translation get one of two
 * per-range untranslated notes, and unknown numbers or languages return the caller's text. Further
 * tests check the catalogue's size and translated numbers, verbatim texts, the conversion of
 * carriage returns by displayText, agreement of the generated identifiers in msgids.h with the
 * catalogue, keyed texts and window captions. Most tests share MessageCatalogue::builtIn() through
 * cat(), while the parser tests build their own catalogues from byte arrays and check the
 * line-numbered errors that parse throws.
 */
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QtTest>

using tolvex::settings::MessageCatalogue;
using Section = MessageCatalogue::Section;

namespace {

// kNote and kNoteTwice are the two untranslated notes the lookup tables expect for numbers without
// a translation; kPassed is the caller's fallback, so getting it back shows that neither a text
// nor a note applied.
const QString kNote = QStringLiteral("Diese Meldung wurde noch nicht übersetzt");
const QString kNoteTwice = QStringLiteral("Diese Meldung wurde noch nicht nicht übersetzt");
const QString kPassed = QStringLiteral("<vom Aufrufer>");

// Gives the lookup, shape, text and caption tests one shared built-in catalogue.
const MessageCatalogue& cat() {
    return MessageCatalogue::builtIn();
}

} // namespace

class TstMessages : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void catalogueShape();
    void verbatimTexts_data();
    void verbatimTexts();
    void joinedFragmentReadsAsTwoLines();
    void displayText_data();
    void displayText();
    void idsMatchFile();
    void keyedTexts();
    void windowCaptions();
    void malformed_data();
    void malformed();
    void invalidUtf8();
    void lineEndingsAndBom();
};

// Section and language travel as plain ints and are cast back to Section in lookup(); language 0
// is German, 1 Spanish and 2 English in these rows.
void TstMessages::lookup_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    const int main = int(Section::Main);
    const int customer = int(Section::Customer);
    QTest::newRow("1 German") << main << 0 << 1 << QStringLiteral("Möchten Sie das Programm beenden");
    QTest::newRow("1 English") << main << 2 << 1 << QStringLiteral("Would you like to quit the program");
    QTest::newRow("2 English") << main << 2 << 2 << QStringLiteral("Would you post the goods receipt");
    // Number 3 has no English text, and English has no untranslated note, so the passed text comes
    // back; English texts exist only for 1 and 2.
    QTest::newRow("3 English keeps passed") << main << 2 << 3 << kPassed;
    QTest::newRow("1606 English keeps passed") << main << 2 << 1606 << kPassed;
    // Language 1 without a Spanish text: the two notes by number range.
    for (int n : {21, 27, 35, 42, 253, 1500, 1503, 1600, 1606})
        QTest::addRow("%d Spanish note", n) << main << 1 << n << kNote;
    for (int n : {73, 79, 152, 202, 302, 615, 1200, 1401})
        QTest::addRow("%d Spanish second note", n) << main << 1 << n << kNoteTwice;
    // Unknown numbers and languages leave the passed text.
    for (int lang : {-1, 0, 1, 2, 3})
        QTest::addRow("30 language %d", lang) << main << lang << 30 << kPassed;
    // 28 lies between 27 and 35, which both get the note, yet it returns the passed text: a note
    // applies only to numbers the catalogue contains, and 0 and 1607 lie outside 1 to 1606.
    for (int n : {0, 28, 1499, 1607})
        QTest::addRow("%d not in catalogue", n) << main << 1 << n << kPassed;
    // Number 1 has a German text, but languages outside 0 to 2 get the passed text and do not fall
    // back to German.
    QTest::newRow("1 language 3") << main << 3 << 1 << kPassed;
    QTest::newRow("1 language -1") << main << -1 << 1 << kPassed;

    // Customer catalogue: same rule, its own texts and notes.
    QTest::newRow("customer 2 German")
        << customer << 0 << 2 << QStringLiteral("Möchten Sie diesen Kunden wirklich löschen");
    // In the customer section, unlike the main one, English also gets an untranslated note for a
    // number that exists.
    QTest::newRow("customer 2 Spanish") << customer << 1 << 2 << kNote;
    QTest::newRow("customer 2 English") << customer << 2 << 2 << kNote;
    // 6 is a customer number, but English gets the passed text here, so the customer notes cover
    // only some ranges.
    QTest::newRow("customer 6 English") << customer << 2 << 6 << kPassed;
    QTest::newRow("customer 550 Spanish") << customer << 1 << 550 << kNoteTwice;
    QTest::newRow("customer 1000 Spanish") << customer << 1 << 1000 << kNoteTwice;
    QTest::newRow("customer 1000 German")
        << customer << 0 << 1000
        << QStringLiteral(
               "Für diesen Report wird die Sortierung der Warenausgänge auf \"Artikelnummer\" gestellt");
    // 1 and 21 are not customer numbers, so even German returns the passed text.
    QTest::newRow("customer 1 unknown") << customer << 0 << 1 << kPassed;
    QTest::newRow("customer 21 unknown") << customer << 1 << 21 << kPassed;
}

// Each row is checked twice: through the lookup that takes a section and through the shorthand for
// that section, and both must agree.
void TstMessages::lookup() {
    QFETCH(int, section);
    QFETCH(int, language);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(cat().lookup(Section(section), language, number, kPassed), expected);
    if (Section(section) == Section::Main)
        QCOMPARE(cat().lookup(language, number, kPassed), expected);
    else
        QCOMPARE(cat().lookupCustomer(language, number, kPassed), expected);
}

// 300 numbers spread from 1 to 1606, so numbering has gaps, and every number must have a non-empty
// German text.
void TstMessages::catalogueShape() {
    const QList<int> numbers = cat().numbers();
    QCOMPARE(numbers.size(), 300);
    QCOMPARE(numbers.front(), 1);
    QCOMPARE(numbers.back(), 1606);

    QList<int> spanish;
    QList<int> english;
    for (int n : numbers) {
        QVERIFY2(!cat().text(n).isEmpty(), qPrintable(QString::number(n)));
        if (cat().hasText(Section::Main, n, 1))
            spanish << n;
        if (cat().hasText(Section::Main, n, 2))
            english << n;
    }
    QList<int> expectedSpanish;
    // The ranges hold 20 + 3 + 3 + 10 + 2 + 2 + 3 + 2 + 1 = 46 numbers, which is the Spanish count
    // checked below.
    const std::initializer_list<std::pair<int, int>> ranges = {
        {1, 20}, {50, 52}, {70, 72}, {100, 109}, {150, 151}, {200, 201}, {250, 252}, {300, 301}, {614, 614}};
    for (auto [first, last] : ranges) {
        for (int n = first; n <= last; ++n)
            expectedSpanish << n;
    }
    QCOMPARE(spanish, expectedSpanish);
    QCOMPARE(spanish.size(), 46);
    QCOMPARE(english, (QList<int>{1, 2}));
    // Spanish fragments are joined like the German ones.
    for (int n : {103, 104, 108, 109, 150}) {
        const QString de = cat().lookup(0, n);
        const QString es = cat().lookup(1, n);
        QCOMPARE(es.startsWith(u' '), de.startsWith(u' '));
        QCOMPARE(es.endsWith(u' '), de.endsWith(u' '));
    }

    // The customer section has exactly these five numbers, in ascending order.
    QCOMPARE(cat().numbers(Section::Customer), (QList<int>{2, 6, 9, 550, 1000}));
}

void TstMessages::verbatimTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    // Fragments keep their blanks; typos stay; \r is a carriage return.
    QTest::newRow("103") << 103 << QStringLiteral(" Artikel/Lagerorte bearbeitet - ");
    QTest::newRow("158") << 158 << QStringLiteral(" Bestellung(en) gebucht");
    QTest::newRow("159") << 159 << QStringLiteral("Artikelnr.: ");
    QTest::newRow("161")
        << 161
        << QStringLiteral(
               "  Fehler beim buchen der Bestelldaten - bitte tragen Sie die Bestelldaten per Hand nach");
    QTest::newRow("612") << 612 << QStringLiteral("Es wurden ");
    QTest::newRow("1105") << 1105 << QStringLiteral("Es wurden ");
    QTest::newRow("1131") << 1131
                          << QStringLiteral(
                                 "Dieses Angebot wurde schon in einen Auftrag umgewandelt, Auftragsnummer: ");
    QTest::newRow("1306") << 1306 << QStringLiteral("Möchten Sie jetzt insgesamt ");
    QTest::newRow("1307") << 1307 << QStringLiteral(" Lagerorte nach diesem Schema erstellen");
    // Two carriage returns in a row stay as stored and make a blank line only when displayed.
    QTest::newRow("17")
        << 17
        << QStringLiteral("Das gewünschte Bild konnte nicht geladen werden\r\rTIP: überprüfen Sie, ob das "
                          "Bild gelöscht wurde oder der Bildpfad sich geändert hat.");
    QTest::newRow("106") << 106 << QStringLiteral("Tabelle \"Inventur.txt\" nicht gefunden...");
    // The double blanks around the list of special characters are kept exactly.
    QTest::newRow("302 double blanks")
        << 302
        << QStringLiteral(
               "Folgende Umlaute/Sonderzeichen:  Ä Ö Ü ä ö ü ß | [ ]  sind in der Lagerortbezeichnung "
               "nicht erlaubt - bitte entfernen Sie die Umlaute, um den Lagerort zu speichern oder "
               "brechen Sie die Eingabe des neuen Lagerortes ab, indem Sie auf den X-Symbolknopf "
               "klicken\r\rHINWEIS: Ersetzen Sie die Umlaute, wenn unbedingt nötig, durch die "
               "Kombinationen \"ae\", \"oe\", \"ue\" oder \"ss\"");
    QTest::newRow("751 typo")
        << 751
        << QStringLiteral("Die tabellarischen Ansichten wurden zurückgesetzt - bitte benden Sie "
                          "das Programm und starten es erneut, damit die Änderungen wirksam werden");
    QTest::newRow("790") << 790 << QStringLiteral("Falsches Paßwort");
    // The carriage return before "dem" in the middle of a sentence is kept as stored.
    QTest::newRow("1109 break before dem")
        << 1109
        << QStringLiteral(
               "Es ist keine Auftragssnummer in den Kunden-Einstellungen gespeichert\r\rTIP: bitte "
               "speichern Sie zunächst eine gültige Auftragsnummer im Kunden-Formular unter \rdem Menü "
               "<Optionen> <Einstellungen> <Auftrag> -> Letzte Auftragsnummer");
    QTest::newRow("1401") << 1401
                          << QStringLiteral("Verbindung zur Datenbank ausgelastet (ZQueryVar1 nicht frei)");
}

void TstMessages::verbatimTexts() {
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(cat().text(number), expected);
}

// Joins the fragments with a count between them; the only carriage return comes from the
// fragments, and displayText turns it into the single break between the two expected lines.
void TstMessages::joinedFragmentReadsAsTwoLines() {
    using namespace tolvex::msg;
    const QString joined =
        cat().text(ListeEsWurden) + QString::number(7) + cat().text(ListeWarenbewegungenGebucht);
    QCOMPARE(joined.count(QChar(13)), 1);
    const QStringList lines = tolvex::settings::displayText(joined).split(u'\n');
    QCOMPARE(lines, (QStringList{QStringLiteral("Es wurden 7 Warenbewegungen gebucht"),
                                 QStringLiteral("Alle gebuchten Warenbewegungen wurden grün hinterlegt")}));
}

// displayText turns each CR or CR LF into one LF, so "a\r\n\rb" gives two breaks; blanks after a
// break are kept.
void TstMessages::displayText_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // A null input gives a null output.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain") << QStringLiteral("Text") << QStringLiteral("Text");
    QTest::newRow("break") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("blank line") << QStringLiteral("a\r\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("CR LF CR") << QStringLiteral("a\r\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("blank after break") << QStringLiteral("a.\r Bitte") << QStringLiteral("a.\n Bitte");
}

void TstMessages::displayText() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(tolvex::settings::displayText(in), out);
}

// The generated identifiers in msgids.h must match the catalogue file exactly.
void TstMessages::idsMatchFile() {
    QList<int> mainIds;
    // Order matters on both sides: each generated list must list the numbers in the catalogue's
    // order, and each id's name must equal the catalogue's name for that number.
    for (const auto& id : tolvex::msg::kAll) {
        mainIds << id.number;
        QCOMPARE(cat().name(Section::Main, id.number), QString::fromLatin1(id.name));
    }
    QCOMPARE(mainIds, cat().numbers(Section::Main));

    QList<int> customerIds;
    for (const auto& id : tolvex::msg::kunde::kAll) {
        customerIds << id.number;
        QCOMPARE(cat().name(Section::Customer, id.number), QString::fromLatin1(id.name));
    }
    QCOMPARE(customerIds, cat().numbers(Section::Customer));

    // Keys are sorted before comparing, so kAll may be in any order, but cat().keys() must be
    // sorted.
    QStringList keys;
    for (const auto& k : tolvex::msgkey::kAll) {
        keys << QString::fromLatin1(k.key);
        // On failure the key itself is printed as the message.
        QVERIFY2(cat().hasKey(k.key), k.key);
        QCOMPARE(cat().keyName(k.key), QString::fromLatin1(k.name));
        QVERIFY(!cat().text(k.key).isEmpty());
    }
    keys.sort();
    QCOMPARE(keys, cat().keys());

    // message() for the generated id ProgrammBeenden must give the same text as catalogue number
    // 1.
    QCOMPARE(tolvex::settings::message(tolvex::msg::ProgrammBeenden), cat().text(1));
}

void TstMessages::keyedTexts() {
    using namespace tolvex::msgkey;
    QCOMPARE(
        cat().text(TollginiFehlt),
        QStringLiteral("Tollgini.txt - Datei wurde nicht gefunden - Programm kannn nicht gestartet werden"));
    QCOMPARE(cat().text(KeineVerbindung), QStringLiteral("Keine Verbindung zur Datenbank, Fehlercode: "));
    QCOMPARE(cat().text(WarenumbuchungStorniert),
             QStringLiteral("Warenumbuchung - Fehler bei der Buchung, Umbuchung wurde komplett storniert"));
    // TextNichtLatin1 carries a %1 placeholder that the caller fills with arg().
    QCOMPARE(cat().text(TextNichtLatin1).arg(QStringLiteral("5 €")),
             QStringLiteral("Der Text „5 €“ enthält Zeichen, die nicht gespeichert werden können."));

    // An unknown key must log a warning matching this pattern and return the key itself; QTest
    // fails the test if the expected warning is not logged.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("unknown message key.*gibt\\.es_nicht")));
    QCOMPARE(cat().text("gibt.es_nicht"), QStringLiteral("gibt.es_nicht"));
}

void TstMessages::windowCaptions() {
    // captions() returns role-to-text pairs for one window and language.
    const QMap<QString, QString> es = cat().captions(10, 1);
    QCOMPARE(es.value(QStringLiteral("title")), QStringLiteral("Control de reporte"));
    QCOMPARE(es.value(QStringLiteral("auswahl")), QStringLiteral("Seleccione un reporte"));
    QCOMPARE(es.value(QStringLiteral("checkbox.druckdialog")),
             QStringLiteral("Mostrar impresión de diálogo"));
    QCOMPARE(es.value(QStringLiteral("label.etiketten_anzahl")),
             QStringLiteral("Cantidad de etiqu./artíc.actuales"));
    QStringList buttons;
    for (const char* role : {"button.vorschau", "button.drucken", "button.designer", "button.speichern"})
        buttons << es.value(QString::fromLatin1(role));
    QCOMPARE(buttons, (QStringList{QStringLiteral("Vista previa"), QStringLiteral("Imprimir"),
                                   QStringLiteral("Diseñador"), QStringLiteral("Guardar")}));
    QStringList entries;
    // Entries auswahl.1, auswahl.2, and so on are read up to the first missing index, so a gap in
    // the numbering would cut the list short.
    for (int i = 1; es.contains(QStringLiteral("auswahl.%1").arg(i)); ++i)
        entries << es.value(QStringLiteral("auswahl.%1").arg(i));
    QCOMPARE(
        entries,
        (QStringList{QStringLiteral("Vista de artículos"), QStringLiteral("Lugar de almac.del artíc."),
                     QStringLiteral("Hoja de datos"), QStringLiteral("Proveedores"),
                     QStringLiteral("Sujerencias de pedido"), QStringLiteral("Inventario"),
                     QStringLiteral("Evaluación"), QStringLiteral("Etiquetas/todos los artíc."),
                     QStringLiteral("Etiquetas/artículos act."), QStringLiteral("Control de caducidad")}));

    // Only window 10 in language 1 is served: the purchasing window (4) and German change nothing.
    QVERIFY(cat().captions(4, 1).isEmpty());
    QVERIFY(cat().captions(10, 0).isEmpty());
    QVERIFY(cat().captions(10, 2).isEmpty());
    // Without any captions for window 4, caption() returns the passed default, as it does for an
    // unknown role in window 10.
    QCOMPARE(cat().caption(4, 1, u"title", kPassed), kPassed);
    QCOMPARE(cat().caption(10, 1, u"gibt.es_nicht", kPassed), kPassed);
    QCOMPARE(cat().caption(10, 1, u"title"), QStringLiteral("Control de reporte"));
}

// Each row holds a file, the line number the error must cite and a piece of text the error must
// contain.
void TstMessages::malformed_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    const QByteArray ok = "[main]\n1 Eins\n    de \"eins\"\n";
    QTest::newRow("unknown section") << QByteArray("# x\n[haupt]\n") << 2
                                     << QStringLiteral("unknown section");
    QTest::newRow("section twice") << ok + "[main]\n" << 4 << QStringLiteral("twice");
    QTest::newRow("outside section") << QByteArray("1 Eins\n") << 1 << QStringLiteral("outside");
    QTest::newRow("indented outside entry")
        << QByteArray("[main]\n    de \"x\"\n") << 2 << QStringLiteral("outside");
    QTest::newRow("duplicate number") << ok + "\n1 Noch\n    de \"x\"\n" << 5 << QStringLiteral("twice");
    QTest::newRow("duplicate name") << ok + "2 Eins\n    de \"x\"\n" << 4 << QStringLiteral("already used");
    QTest::newRow("bad number") << QByteArray("[main]\n-3 Minus\n") << 2 << QStringLiteral("invalid number");
    QTest::newRow("leading zero") << QByteArray("[main]\n01 Null\n") << 2 << QStringLiteral("invalid number");
    QTest::newRow("bad name") << QByteArray("[main]\n3 klein\n") << 2 << QStringLiteral("invalid name");
    QTest::newRow("missing name") << QByteArray("[main]\n3\n") << 2 << QStringLiteral("expected");
    QTest::newRow("no German, next entry")
        << QByteArray("[main]\n1 Eins\n    es \"uno\"\n2 Zwei\n") << 2 << QStringLiteral("no German");
    QTest::newRow("no German, end of file")
        << QByteArray("[main]\n1 Eins\n    es \"uno\"\n") << 2 << QStringLiteral("no German");
    QTest::newRow("two German texts") << ok + "    de \"noch\"\n" << 4 << QStringLiteral("two de");
    QTest::newRow("unknown language")
        << QByteArray("[main]\n1 Eins\n    fr \"un\"\n") << 3 << QStringLiteral("unknown language");
    QTest::newRow("unterminated") << QByteArray("[main]\n1 Eins\n    de \"eins\n") << 3
                                  << QStringLiteral("closing quote");
    QTest::newRow("unknown escape") << QByteArray("[main]\n1 Eins\n    de \"a\\nb\"\n") << 3
                                    << QStringLiteral("unknown escape");
    QTest::newRow("after quote") << QByteArray("[main]\n1 Eins\n    de \"a\" b\n") << 3
                                 << QStringLiteral("after the closing");
    QTest::newRow("unquoted") << QByteArray("[main]\n1 Eins\n    de eins\n") << 3
                              << QStringLiteral("double quotes");
    QTest::newRow("raw tab in text") << QByteArray("[main]\n1 Eins\n    de \"a\tb\"\n") << 3
                                     << QStringLiteral("control");
    // 27-21 ends before it starts and so holds no numbers.
    QTest::newRow("empty range") << QByteArray("[main]\nuntranslated es 27-21 \"n\"\n") << 2
                                 << QStringLiteral("empty range");
    // Ranges are inclusive: 5 is already covered by 1-5.
    QTest::newRow("overlapping ranges")
        << QByteArray("[main]\nuntranslated es 1-5 \"n\"\nuntranslated es 5 \"m\"\n") << 3
        << QStringLiteral("overlaps");
    QTest::newRow("default note twice")
        << QByteArray("[main]\nuntranslated es \"n\"\nuntranslated es \"m\"\n") << 3
        << QStringLiteral("twice");
    // Both a capitalised first part and a key without a dot are rejected as invalid.
    QTest::newRow("bad key") << QByteArray("[texts]\nStart.x Name\n    de \"x\"\n") << 2
                             << QStringLiteral("invalid key");
    QTest::newRow("key without dot") << QByteArray("[texts]\nstart Name\n    de \"x\"\n") << 2
                                     << QStringLiteral("invalid key");
    QTest::newRow("duplicate key") << QByteArray("[texts]\na.b Ab\n    de \"x\"\na.b Ac\n    de \"y\"\n") << 4
                                   << QStringLiteral("twice");
    QTest::newRow("key without text")
        << QByteArray("[texts]\na.b Ab\n\n# c\n") << 2 << QStringLiteral("without German");
    QTest::newRow("keyed not German")
        << QByteArray("[texts]\na.b Ab\n    es \"x\"\n") << 3 << QStringLiteral("German only");
    QTest::newRow("captions header") << QByteArray("[captions]\nfenster 10 es\n") << 2
                                     << QStringLiteral("expected");
    QTest::newRow("captions twice") << QByteArray("[captions]\nwindow 10 es\nwindow 10 es\n") << 3
                                    << QStringLiteral("twice");
    QTest::newRow("bad role") << QByteArray("[captions]\nwindow 10 es\n    Titel \"x\"\n") << 3
                              << QStringLiteral("invalid role");
}

// The error text must contain "line N:" with the expected number and the reason text; a parse that
// does not throw fails the row.
void TstMessages::malformed() {
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, reason);
    try {
        MessageCatalogue::parse(file);
        QFAIL("no error");
    } catch (const std::runtime_error& e) {
        const QString what = QString::fromUtf8(e.what());
        QVERIFY2(what.contains(QStringLiteral("line %1:").arg(line)), qPrintable(what));
        QVERIFY2(what.contains(reason), qPrintable(what));
    }
}

void TstMessages::invalidUtf8() {
    // The single byte \xF6 is not valid UTF-8, so parse must throw.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             MessageCatalogue::parse(QByteArray("[main]\n1 Eins\n    de \"M\xF6glich\"\n")));
}

void TstMessages::lineEndingsAndBom() {
    // Accepts a UTF-8 byte order mark, CR LF endings, tab indentation and blanks after the closing
    // quote, and decodes the escapes \r, \" and \\.
    const auto c = MessageCatalogue::parse(
        "\xEF\xBB\xBF[main]\r\n1 Eins\r\n\tde \"a\\rb \\\"c\\\" \\\\ \"\r\n\ten \"one\"  \r\n");
    QCOMPARE(c.text(1), QStringLiteral("a\rb \"c\" \\ "));
    QCOMPARE(c.lookup(2, 1), QStringLiteral("one"));
    // This file gives no untranslated note for language 1, so the passed text is returned.
    QCOMPARE(c.lookup(1, 1, kPassed), kPassed); // no note given: the passed text stays
}

// Runs the tests under a core application without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstMessages)
#include "tst_messages.moc"
