// The scanner file import: records mapped to lines of the scanner list, the numbers per kind,
// all or nothing, the questions and the file's text encoding.
#include "listfixture.h"
#include "movements/scannerimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace tolvex;
using namespace tolvex::test;
using movements::ListMode;
using Status = movements::ScannerImportResult::Status;
using app::Answer;

// Runs importScannerFile against the ListFixture database with a file written into a temporary
// directory, then reads back the scanner list and the counters in ALSYSTEM; memory carries clerk
// and customer from one import to the next within a test.
class TestScannerImport : public QObject {
    Q_OBJECT

    ListFixture fx;
    // writeFile always uses the same file name and truncates it, so each write replaces the file
    // of the previous import.
    QTemporaryDir dir;
    // Filled by S and K records and read by later imports; init empties it so no test inherits a
    // clerk or customer.
    movements::ScannerMemory memory;

    // A file that cannot be written ends the whole run via qFatal, so an import is never run
    // against a file that was not written.
    QString writeFile(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("Warbew.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

    // Only the path is set; every other import option keeps its default.
    movements::ScannerImportResult import(ScriptedAsker& asker, const QString& path) {
        movements::ScannerImportOptions o;
        o.path = path;
        return movements::importScannerFile(*fx.session, asker, memory, o);
    }

    // The lines by position, as text.
    QStringList lines() {
        // The list is sorted by zaehler, the position, so comparisons go by position and not by
        // the order readList returns.
        QList<movements::ListLine> all = movements::readList(fx.privat(), ListMode::Scanner);
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.zaehler < b.zaehler; });
        QStringList out;
        for (const auto& l : all)
            out << ListFixture::text(l);
        return out;
    }

    // One UPDATE without WHERE sets all three counters at once; nullNumber() makes a counter
    // empty.
    void setCounters(const QVariant& we, const QVariant& wa, const QVariant& wu) {
        sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = :P1, WANUMMER = :P2, WUNUMMER = :P3"),
            {we, wa, wu});
    }
    // Renders the counters as WE/WA/WU, with "-" for an empty one; 43.0 prints as "43", giving for
    // example "43/9/1".
    QString counters() const {
        QStringList out;
        for (const char* c : {"WENUMMER", "WANUMMER", "WUNUMMER"}) {
            const QVariant v =
                scalar(fx.lager(), QStringLiteral("SELECT %1 FROM ALSYSTEM").arg(QLatin1String(c)));
            out << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
        }
        return out.join(QLatin1Char('/'));
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }

    // Article 4711 gets a proposed receipt quantity of 12 and a proposed issue quantity of 3; 4712
    // has no proposals; all counters start empty.
    void init() {
        fx.resetLists();
        memory = {};
        fx.addArticle(QStringLiteral("4711"));
        fx.setArticle(QStringLiteral("4711"), "VORGABE_WE_MENGE", 12.0);
        fx.setArticle(QStringLiteral("4711"), "VORGABE_WA_MENGE", 3.0);
        fx.addArticle(QStringLiteral("4712"));
        setCounters(nullNumber(), nullNumber(), nullNumber());
    }

    // Each record becomes one line with the values of its kind; S and K records set clerk and
    // customer for the records after them.
    void records_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QVariantList>("counters"); // WENUMMER, WANUMMER, WUNUMMER
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("countersAfter");
        const QVariantList none{nullNumber(), nullNumber(), nullNumber()};
        // With counters 41/7/0, E takes 42 and A takes 8, U takes 1 from WU's 0, ES takes 43 and
        // AS takes 9, so batch kinds continue their plain kind's counter, ending at 43/9/1. S and
        // K records make no line, so seven records give five lines at positions 1 to 5; the U line
        // carries no customer; prices 12.50 and 19.90 show as 12,5 and 19,9, and the date loses
        // its blanks.
        QTest::newRow("the example file")
            << QByteArray("x,x,Lager1,x,x,S\r\nx,x,10023,x,x,K\r\n1,R01-02,4711,5,Lieferung,E\r\n"
                          "1,R01-02,4711,2,Verkauf,A\r\n1,R01-02,4711,3,Umlagerung,U,2,R05-01\r\n"
                          "1,R01-03,4712,10,Charge,ES,CH-0815, 31.12.2026 ,12.50\r\n"
                          "1,R01-03,4712,4,Charge,AS,CH-0815,19.90\r\n")
            << QVariantList{41.0, 7.0, 0.0}
            << QStringList{"E|1|R01-02|||5|0|Lager1|Lieferung|42|10023|||1|",
                           "A|1|R01-02|||2|0|Lager1|Verkauf|8|10023|||2|",
                           "U|1|R01-02|2|R05-01|3|0|Lager1|Umlagerung|1||||3|",
                           "ES|1|R01-03|||10|12,5|Lager1|Charge|43|10023|CH-0815|31.12.2026|4|",
                           "AS|1|R01-03|||4|19,9|Lager1|Charge|9|10023|CH-0815||5|"}
            << "43/9/1";
        // Each E record raises WE by one from 41: lines get 42, 43 and 44, and the counter ends at
        // 44 while the empty ones stay "-".
        QTest::newRow("numbers per kind, counters in use")
            << QByteArray("x,x,Lager1,x,x,S\n1,R,4712,1,-,E\n1,R,4712,1,-,E\n1,R,4712,1,-,E\n")
            << QVariantList{41.0, nullNumber(), nullNumber()}
            << QStringList{"E|1|R|||1|0|Lager1|-|42||||1|", "E|1|R|||1|0|Lager1|-|43||||2|",
                           "E|1|R|||1|0|Lager1|-|44||||3|"}
            << "44/-/-";
        QTest::newRow("empty counter numbers 0 and stays empty")
            << QByteArray("x,x,Lager1,x,x,S\n1,R,4712,1,-,E\n1,R,4712,1,-,E\n1,R,4712,1,-,E\n") << none
            << QStringList{"E|1|R|||1|0|Lager1|-|0||||1|", "E|1|R|||1|0|Lager1|-|0||||2|",
                           "E|1|R|||1|0|Lager1|-|0||||3|"}
            << "-/-/-";
        // A quantity of 0 takes the kind's proposal (4711: 12 for E), or 0 for 4712, which has
        // none; -2 on A also takes the proposal 3, while the unreadable "viel" gives 0. U and ES
        // with 0 leave the quantity empty; "1.5" is shown as 1,5. Without an S record the clerk
        // column stays empty.
        QTest::newRow("quantity 0: proposals, 0 or empty; unreadable: 0")
            << QByteArray("1,R,4711,0,a,E\n1,R,4712,0,b,E\n1,R,4711,-2,c,A\n1,R,4711,viel,d,E\n"
                          "1,R,4711,0,e,U,2,S\n1,R,4711,0,f,ES,N1,x,1\n1,R,4711,1.5,g,AS,N1,2\n")
            << none << QStringList{"E|1|R|||12|0||a|0||||1|",    "E|1|R|||0|0||b|0||||2|",
                                   "A|1|R|||3|0||c|0||||3|",     "E|1|R|||0|0||d|0||||4|",
                                   "U|1|R|2|S||0||e|0||||5|",    "ES|1|R||||1||f|0||N1|x|6|",
                                   "AS|1|R|||1,5|2||g|0||N1||7|"}
            << "-/-/-";
        // Empty lines make no record, the quoted location keeps its quotes and comma, " 1 " is
        // read as warehouse 1, and the remark loses its outer blanks.
        QTest::newRow("quotes, blanks and empty lines")
            << QByteArray("\r\n 1 ,\"R,1\",4712,2,  Rest  ,E\r\n\r\n") << none
            << QStringList{"E|1|\"R,1\"|||2|0||Rest|0||||1|"} << "-/-/-";
    }
    // Besides the text, every line must be dated today and carry a non-empty kennung, and the
    // first line's first designation starts with "Artikel ".
    void records() {
        QFETCH(QByteArray, file);
        QFETCH(QVariantList, counters);
        QFETCH(QStringList, expected);
        QFETCH(QString, countersAfter);
        setCounters(counters.at(0), counters.at(1), counters.at(2));
        ScriptedAsker asker({}, Answer::Yes);
        const auto r = import(asker, writeFile(file));
        QCOMPARE(int(r.status), int(Status::Imported));
        QCOMPARE(r.lines, expected.size());
        QCOMPARE(lines(), expected);
        QCOMPARE(this->counters(), countersAfter);
        QCOMPARE(asker.errors, QStringList());
        const auto all = movements::readList(fx.privat(), ListMode::Scanner);
        for (const auto& l : all) {
            QCOMPARE(l.datum, QDate::currentDate());
            QVERIFY(!l.kennung.isEmpty());
        }
        QCOMPARE(all.first().bezeichnungen[0].startsWith(QLatin1String("Artikel ")), true);
    }

    // One bad record rolls back the whole import; the counters stay; lines present before stay.
    void badRecord_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("errors");
        const QString unreadable = catText(msg::WarbewTxtLesefehler);
        // Each row with a good record before the bad one shows that the good record is not kept
        // either; without the empty remark the splitter leaves five fields, too few for E.
        QTest::newRow("empty remark: 5 fields")
            << QByteArray("1,R,4712,1,-,E\n1,R01,4711,5,,E\n") << QStringList{unreadable};
        QTest::newRow("lower-case kind")
            << QByteArray("1,R,4712,1,-,E\n1,R,4711,5,-,e\n") << QStringList{unreadable};
        // E needs six fields and U eight, so seven fields fail for both kinds.
        QTest::newRow("receipt with 7 fields") << QByteArray("1,R,4711,5,-,E,7\n") << QStringList{unreadable};
        QTest::newRow("transfer with 7 fields")
            << QByteArray("1,R,4711,5,-,U,2\n") << QStringList{unreadable};
        QTest::newRow("unknown kind") << QByteArray("1,R,4711,5,-,X\n") << QStringList{unreadable};
        QTest::newRow("warehouse no whole number")
            << QByteArray("1,R,4712,1,-,E\n1.5,R,4711,5,-,E\n") << QStringList{unreadable};
        QTest::newRow("target warehouse no number")
            << QByteArray("1,R,4711,5,-,U,zwei,S\n") << QStringList{unreadable};
        QTest::newRow("batch price unreadable")
            << QByteArray("1,R,4711,5,-,AS,N1,teuer\n") << QStringList{unreadable};
        // An unknown article raises two errors in this order: the article number, "\r" and the
        // unknown-article text, then the general unreadable text.
        QTest::newRow("unknown article")
            << QByteArray("1,R,4712,1,-,E\n1,R,9999,5,-,E\n")
            << QStringList{"9999\r" + catText(msg::WarbewTxtArtikelUnbekannt), unreadable};
        // The unknown article is reported first even when a later record's form is bad.
        QTest::newRow("unknown article before a bad form")
            << QByteArray("1,R,9999,5,-,E\n1,R,4711\n")
            << QStringList{"9999\r" + catText(msg::WarbewTxtArtikelUnbekannt), unreadable};
    }
    // Counters 41/5/- and one present line are set before the import; the asker answers Yes to
    // importing and No to deleting the present lines, and after the failure both must be as they
    // were.
    void badRecord() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, errors);
        setCounters(41.0, 5.0, nullNumber());
        auto present = fx.line(QStringLiteral("E"), QStringLiteral("4712"), 1, QStringLiteral("R"), 1.0);
        fx.append(ListMode::Scanner, present);
        const QStringList before = lines();
        ScriptedAsker asker({Answer::Yes, Answer::No}); // import, keep the present lines
        const auto r = import(asker, writeFile(file));
        QCOMPARE(int(r.status), int(Status::Failed));
        QCOMPARE(asker.errors, errors);
        QCOMPARE(lines(), before);
        QCOMPARE(counters(), QStringLiteral("41/5/-"));
    }

    void questionsAndPresentLines() {
        fx.append(ListMode::Scanner,
                  fx.line(QStringLiteral("E"), QStringLiteral("4712"), 1, QStringLiteral("R"), 1.0));
        const QString path = writeFile("x,x,Clerk,x,x,S\nx,x,K7,x,x,K\n1,R,4712,2,-,A\n");

        // "No" to the first question: nothing happens.
        ScriptedAsker no({Answer::No});
        // After No only the first question has been asked; the delete question never comes.
        QCOMPARE(int(import(no, path).status), int(Status::Stopped));
        QCOMPARE(no.asked, QStringList{catText(msg::WarbewTxtImportieren)});
        QCOMPARE(lines().size(), 1);

        // Keeping the present lines: positions go on after them; clerk and customer are
        // remembered for the next import of the run.
        ScriptedAsker keep({Answer::Yes, Answer::No});
        QCOMPARE(int(import(keep, path).status), int(Status::Imported));
        QCOMPARE(keep.asked,
                 (QStringList{catText(msg::WarbewTxtImportieren), catText(msg::TabellenDatenLoeschen)}));
        ScriptedAsker again({Answer::Yes, Answer::No});
        // This file has no S or K record, so Clerk and K7 can only come from memory, filled by the
        // import before.
        QCOMPARE(int(import(again, writeFile("1,R,4712,3,-,A\n")).status), int(Status::Imported));
        // The present line keeps position 1 and its empty columns; the imported lines follow at 2
        // and 3, numbered 0 because the counters are empty.
        QCOMPARE(lines(), (QStringList{"E|1|R|||1||||||||1|", "A|1|R|||2|0|Clerk|-|0|K7|||2|",
                                       "A|1|R|||3|0|Clerk|-|0|K7|||3|"}));

        // "Yes": the present lines go first, positions start at 1 again.
        ScriptedAsker replace({Answer::Yes, Answer::Yes});
        // With Yes the present lines are deleted, so the single new line takes position 1, still
        // with the remembered clerk and customer.
        QCOMPARE(int(import(replace, writeFile("1,R,4712,3,-,A\n")).status), int(Status::Imported));
        QCOMPARE(lines(), QStringList{"A|1|R|||3|0|Clerk|-|0|K7|||1|"});
    }

    void missingFile() {
        fx.append(ListMode::Scanner,
                  fx.line(QStringLiteral("E"), QStringLiteral("4712"), 1, QStringLiteral("R"), 1.0));
        ScriptedAsker asker({Answer::Yes, Answer::Yes});
        // Both questions come before the file is opened, so the present line is already deleted by
        // Yes when the import ends with NotFound.
        const auto r = import(asker, dir.filePath(QStringLiteral("fehlt.txt")));
        QCOMPARE(int(r.status), int(Status::NotFound));
        QCOMPARE(asker.errors, QStringList{catText(msg::WarbewTxtNichtGefunden)});
        QCOMPARE(lines(), QStringList()); // deleted by "Yes" before the file was opened
    }

    // A file that never ends (a link to a device) is refused, not read until the memory is gone.
    void endlessFile() {
        fx.append(ListMode::Scanner,
                  fx.line(QStringLiteral("E"), QStringLiteral("4712"), 1, QStringLiteral("R"), 1.0));
        const QString link = dir.filePath(QStringLiteral("endlos.txt"));
        // The link points to a device that never ends; the import must fail, and because the
        // delete question was answered No, the present line stays.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
        ScriptedAsker asker({Answer::Yes, Answer::No});
        const auto r = import(asker, link);
        QCOMPARE(int(r.status), int(Status::Failed));
        QCOMPARE(lines().size(), 1); // the present line stays
    }

    void encodings_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                                  "1,R,4712,1,M\xC3\xBCller,E\r\n");
        QTest::newRow("Windows-1252") << QByteArray("1,R,4712,1,M\xFCller,E\r\n");
    }
    // Both encodings must give the same line with the same remark text, so the decoding is checked
    // through the whole import and not only through decodeScannerFile.
    void encodings() {
        QFETCH(QByteArray, file);
        ScriptedAsker asker({}, Answer::Yes);
        QCOMPARE(int(import(asker, writeFile(file)).status), int(Status::Imported));
        QCOMPARE(lines(), QStringList{QString::fromUtf8("E|1|R|||1|0||Müller|0||||1|")});
    }
};

QTEST_GUILESS_MAIN(TestScannerImport)
#include "tst_scannerimport.moc"
