// The help text's rich-text reading: what a word processor writes becomes its readable text.
#include "app/richtext.h"

#include <QTest>

using namespace tolvex;

class TestRichText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toText_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text stays")
            << QByteArray("Erste Schritte\n{x}") << QStringLiteral("Erste Schritte\n{x}");
        QTest::newRow("tables left out, paragraphs")
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\n"
                          "\\pard\\f0\\fs20 Zeile 1\\par\nZeile\\tab 2\\par}")
            << QStringLiteral("Zeile 1\nZeile\t2\n");
        QTest::newRow("code page and unicode")
            << QByteArray("{\\rtf1\\ansi M\\'e4rz \\'80 \\u8364?\\uc2\\u8364xy!}")
            << QStringLiteral("März € €€!");
        // \* marks an ignorable destination, so the whole generator group vanishes, while the
        // escaped backslash and braces become literal characters.
        QTest::newRow("escaped symbols, ignorable group")
            << QByteArray("{\\rtf1 a\\\\b\\{c\\}{\\*\\generator Writer;}d}") << QStringLiteral("a\\b{c}d");
    }
    void toText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(app::rtfToText(rtf), text);
    }

    // The sample holds braces, a backslash followed by n, a newline, a tab and characters outside
    // ASCII, so textToRtf has to escape each one for rtfToText to give back exactly the same
    // string.
    void roundTrip() {
        const QString text = QStringLiteral("Über {Lager}\\n\n\tEnde €");
        QCOMPARE(app::rtfToText(app::textToRtf(text)), text);
    }
};

QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
