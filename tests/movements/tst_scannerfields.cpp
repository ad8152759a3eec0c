// The scanner file's field splitter and its text decoding: pure functions, no database.
#include "movements/scannerimport.h"

#include <QTest>

using namespace tolvex;

// Table-driven checks of splitScannerFields and decodeScannerFile: each *_data slot fills named
// columns row by row, and QTest runs the matching slot once per row, reading the row with QFETCH.
class TestScannerFields : public QObject {
    Q_OBJECT
private slots:
    // The rows show the splitter's rules: empty fields are dropped rather than kept as empty
    // strings, a quote opens a protected part only at a field's start and stays in the field, and
    // blanks are kept as they are.
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("receipt") << "1,R01-02,4711,5,Lieferung,E"
                                 << QStringList{"1", "R01-02", "4711", "5", "Lieferung", "E"};
        // The empty field between the two commas vanishes, so a six-field record comes back with
        // five fields.
        QTest::newRow("empty remark dropped")
            << "1,R01,4711,5,,E" << QStringList{"1", "R01", "4711", "5", "E"};
        QTest::newRow("leading and trailing comma")
            << ",1,R01,4711,5,-,E," << QStringList{"1", "R01", "4711", "5", "-", "E"};
        QTest::newRow("double quotes keep commas and quotes")
            << "1,\"R01,links\",4711,5,x,E" << QStringList{"1", "\"R01,links\"", "4711", "5", "x", "E"};
        QTest::newRow("single quotes") << "1,'a,b',4711" << QStringList{"1", "'a,b'", "4711"};
        // Text after a closing quote still belongs to the same field; only the next unquoted comma
        // ends it, giving "\"a,b\"c" and then "d".
        QTest::newRow("text after the closing quote") << "\"a,b\"c,d" << QStringList{"\"a,b\"c", "d"};
        // Inside a field a quote is an ordinary character, so both commas split here.
        QTest::newRow("quote not at the start splits") << "a\"b,c\",d" << QStringList{"a\"b", "c\"", "d"};
        QTest::newRow("unclosed quote runs to the end") << "1,\"R01,4711" << QStringList{"1", "\"R01,4711"};
        // CR and LF are skipped only where a field starts, so the trailing "\r" of the last field
        // stays in it.
        QTest::newRow("CR and LF at a field's start skipped")
            << "\r\n1,\rR01,x\r" << QStringList{"1", "R01", "x\r"};
        QTest::newRow("blanks stay") << " 1 , R01 ,  ,E" << QStringList{" 1 ", " R01 ", "  ", "E"};
        QTest::newRow("empty line") << "" << QStringList{};
        // Three commas hold only empty fields, and all of them are dropped, so the result is empty
        // like the empty line's.
        QTest::newRow("commas only") << ",,," << QStringList{};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(movements::splitScannerFields(line), fields);
    }

    // Only a leading UTF-8 byte-order mark switches to UTF-8, and the mark itself is not part of
    // the text; every other file is read as Windows-1252.
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Windows-1252") << QByteArray("M\xFC"
                                                    "ller \x80 \x84x\x93")
                                      << QString::fromUtf8("Müller € „x“");
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBFM\xC3\xBCller \xE2\x82\xAC") << QString::fromUtf8("Müller €");
        // Valid UTF-8 without the mark is still read byte by byte as Windows-1252, so each
        // multi-byte character becomes two characters in the expected text.
        QTest::newRow("UTF-8 bytes without mark are Windows-1252")
            << QByteArray("M\xC3\xBC") << QString::fromUtf8("MÃ¼");
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(movements::decodeScannerFile(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestScannerFields)
#include "tst_scannerfields.moc"
