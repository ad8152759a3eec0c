// The booking commands of tolvex-cli on an installation reached through Tollgini.txt:
// wareneingang (with serial numbers), warenausgang (FIFO, location chosen from the numbers),
// umbuchung, hauptlagerort-zurueckbuchen, storno; refusals and unanswered questions write nothing.
#include "clitool.h"
#include "movfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace tolvex;
using test::catText;

using Run = test::CliRun;

// All test functions share one installation created in initTestCase, and each builds on the state
// left by the one before. The receipt of 5 A1 into R01 is used by issueFifo, and the remaining
// stock by transferAndBackToMain, so reordering or skipping them changes the expected stock.
class TestBookingCli : public QObject {
    Q_OBJECT
    std::unique_ptr<test::CliInstallation> inst;

    // Runs the command-line tool with the arguments and returns its exit code, stdout and stderr.
    Run cli(const QStringList& args) { return inst->run(args); }
    const db::Connection& lager() { return inst->lager(); }
    // Counts every row of the table across all articles, so these counts grow with the work of
    // earlier tests.
    int count(const QString& table) {
        return test::scalar(lager(), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    double stock(const QString& ort) {
        return test::scalar(
                   lager(),
                   QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = 'A1' AND "
                                  "LAGERORT = :P1"),
                   {ort})
            .toDouble();
    }

private slots:
    void cleanupTestCase() { inst.reset(); }
    // Sets up a non-demo installation: customers hidden, serial numbers shown, receipt counter 41,
    // first clerk Meier, locations R01 to R03 in store 1 unblocked, and article A1 with stock 0.
    void initTestCase() {
        inst = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        test::sql(inst->toolPrivat(),
                  QStringLiteral("UPDATE ALSYSTEMPRV SET KUNDEN_ZEIGEN = 'N', SERCHARGE_ZEIGEN = 'J'"));
        test::sql(lager(),
                  QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'N', LAGERORTVORSCHLAG = 'A', "
                                 "WENUMMER = 41, SACHBEARBEITER1 = 'Meier'"));
        // Locations R01, R02 and R03 are inserted in store 1, all unblocked.
        for (const char* ort : {"R01", "R02", "R03"})
            test::sql(lager(),
                      QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT, GESPERRT) VALUES (1, :P1, 'N')"),
                      {QLatin1String(ort)});
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES ('A1', 0)"));
    }

    // Books 5 of A1 into R01 with two serial numbers. C-ALT has 3 and a shelf life of 1.2.29, and
    // C-NEU has 2 with none, so 3+2 matches the quantity of 5.
    void receiptWithSerialNumbers() {
        const Run r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                           QStringLiteral("--menge"), QStringLiteral("5"), QStringLiteral("--lagerort"),
                           QStringLiteral("1 | R01"), QStringLiteral("--datum"), QStringLiteral("02.01.2024"),
                           QStringLiteral("--bemerkung1"), QStringLiteral("per Kommandozeile"),
                           QStringLiteral("--serie"), QStringLiteral("C-ALT;3;1.2.29"),
                           QStringLiteral("--serie"), QStringLiteral("C-NEU;2")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(catText(msg::WareneingangGebucht)));
        QCOMPARE(stock(QStringLiteral("R01")), 5.0);
        QCOMPARE(count(QStringLiteral("Seriennummern")), 2);
        // A shelf life given as "1.2.29" is stored as "01.02.2029".
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT HALTBARKEITSDATUM FROM Seriennummern WHERE "
                                                      "SERIENCHARGENNUMMER = 'C-ALT'"))
                     .toString(),
                 QStringLiteral("01.02.2029"));
        // The proposed number was used: the counter advanced; the first clerk was taken.
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT AUFTRAGSNUMMER FROM Eingang")).toString(),
                 QStringLiteral("42"));
        // No clerk option was passed, and the booking still carries Meier, the first clerk set in
        // initTestCase.
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT SACHBEARBEITER FROM Eingang")).toString(),
                 QStringLiteral("Meier"));
        // The counter moves from 41 to 42, the same number the receipt carries.
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT WENUMMER FROM ALSYSTEM")).toInt(), 42);
    }

    // Runs three failing receipts and checks that the receipt count and R02's stock are the same
    // as before.
    void refusedAndUnanswered() {
        const QStringList before = QStringList{QString::number(count(QStringLiteral("Eingang"))),
                                               QString::number(stock(QStringLiteral("R02")))};
        // The quantity "5/0" is refused with code 1, even though --ja would answer every question.
        Run r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                     QStringLiteral("--menge"), QStringLiteral("5/0"), QStringLiteral("--lagerort"),
                     QStringLiteral("1 | R02"), QStringLiteral("--ja")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(catText(msgkey::PalettenGroesserNull)), qPrintable(r.err));
        // No serial numbers: the question is not answered without --ja / --nein.
        r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                 QStringLiteral("--menge"), QStringLiteral("5"), QStringLiteral("--lagerort"),
                 QStringLiteral("1 | R02")});
        // Exit code 3 means a question was left unanswered because neither --ja nor --nein was
        // given.
        QCOMPARE(r.code, 3);
        QVERIFY(r.err.contains(catText(msgkey::SerienKeineEingegeben)));
        // Article X9 does not exist, so the receipt exits with code 1.
        r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("X9"),
                 QStringLiteral("--menge"), QStringLiteral("5"), QStringLiteral("--lagerort"),
                 QStringLiteral("1 | R02")});
        QCOMPARE(r.code, 1);
        QCOMPARE((QStringList{QString::number(count(QStringLiteral("Eingang"))),
                              QString::number(stock(QStringLiteral("R02")))}),
                 before);
    }

    // FIFO without a location: the location of the oldest number is chosen.
    void issueFifo() {
        // Issues 4 of A1 by FIFO for customer K1 without a location. R01 falls from 5 to 1, two
        // serial rows move to Seriennummern_alt, and one serial row stays with a quantity of 1.
        const Run r = cli({QStringLiteral("warenausgang"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                           QStringLiteral("--menge"), QStringLiteral("4"), QStringLiteral("--fifo"),
                           QStringLiteral("--kunde"), QStringLiteral("K1"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(stock(QStringLiteral("R01")), 1.0);
        QCOMPARE(count(QStringLiteral("Seriennummern_alt")), 2);
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT MENGE FROM Seriennummern")).toDouble(), 1.0);
    }

    // Transfers the last unit of A1 from R01 to R03 and then books R03 back to the main location.
    void transferAndBackToMain() {
        Run r = cli({QStringLiteral("umbuchung"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                     QStringLiteral("--menge"), QStringLiteral("1"), QStringLiteral("--von"),
                     QStringLiteral("1 | R01"), QStringLiteral("--nach"), QStringLiteral("1 | R03"),
                     QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(stock(QStringLiteral("R03")), 1.0);
        QCOMPARE(stock(QStringLiteral("R01")), 0.0);
        // Marks R01 as the main location for every article that has a row there.
        test::sql(lager(), QStringLiteral("UPDATE Lagerorte SET HAUPTLAGERORT = 'J' WHERE LAGERORT = 'R01'"));
        // Booking back from R03 returns its 1 of A1 to R01, and the output names the article.
        r = cli({QStringLiteral("hauptlagerort-zurueckbuchen"), QStringLiteral("--lagerort"),
                 QStringLiteral("1 | R03"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(catText(msgkey::CliZurueckgebucht).arg(QStringLiteral("A1"))));
        QCOMPARE(stock(QStringLiteral("R01")), 1.0);
        QCOMPARE(stock(QStringLiteral("R03")), 0.0);
    }

    // With serial numbers switched off in the private settings, --serie is refused with code 1.
    // The last line switches them back on.
    void serialsSwitchedOff() {
        test::sql(inst->toolPrivat(), QStringLiteral("UPDATE ALSYSTEMPRV SET SERCHARGE_ZEIGEN = 'N'"));
        const Run r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("A1"),
                           QStringLiteral("--menge"), QStringLiteral("1"), QStringLiteral("--lagerort"),
                           QStringLiteral("1 | R01"), QStringLiteral("--serie"), QStringLiteral("X;1"),
                           QStringLiteral("--ja")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(catText(msg::SerienverwaltungNichtAktiv)));
        test::sql(inst->toolPrivat(), QStringLiteral("UPDATE ALSYSTEMPRV SET SERCHARGE_ZEIGEN = 'J'"));
    }

    // vorlage-speichern, vorlage-liste, a receipt that starts from the template with an option
    // overriding its quantity, vorlage-loeschen.
    void templateCommands() {
        // Article V1 with stock 0 is used only by the template commands.
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES ('V1', 0)"));
        // These four arguments name the template kind and the article, and are reused by every
        // template command below.
        const QStringList art{QStringLiteral("--art"), QStringLiteral("eingang"), QStringLiteral("--artikel"),
                              QStringLiteral("V1")};
        // Saves a receipt template for V1 with location 1 | R03, quantity 4 and remark "aus
        // Vorlage"; the tool reports it under number 1.
        Run r = cli(QStringList{QStringLiteral("vorlage-speichern")}
                    << art
                    << QStringList{QStringLiteral("--lagerort"), QStringLiteral("1 | R03"),
                                   QStringLiteral("--menge"), QStringLiteral("4"),
                                   QStringLiteral("--bemerkung1"), QStringLiteral("aus Vorlage")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(catText(msgkey::CliVorlageGespeichert).arg(1)));
        r = cli(QStringList{QStringLiteral("vorlage-liste")} << art);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The template list has exactly two lines: the header and the one saved template.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("LFD_NUMMER;MENGE;AUSGANGSLAGER;")));
        // Template 1 holds quantity 4, an empty issue store, location R03 in store 1, clerk Meier
        // and the remark. Meier was not passed when saving.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("1;4;;;1;R03;Meier;aus Vorlage;")),
                 qPrintable(lines.at(1)));

        // The receipt starts from template 1 and --menge 3 replaces the template's quantity of 4.
        // The location R03 and the remark come from the template.
        r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("V1"),
                 QStringLiteral("--vorlage"), QStringLiteral("1"), QStringLiteral("--menge"),
                 QStringLiteral("3"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const auto booked = [this](const char* column) {
            return test::scalar(lager(), QStringLiteral("SELECT %1 FROM Eingang WHERE ARTIKELNUMMER = 'V1'")
                                             .arg(QLatin1String(column)));
        };
        QCOMPARE(booked("LIEFERMENGE").toDouble(), 3.0);
        QCOMPARE(booked("LAGERORT").toString(), QStringLiteral("R03"));
        QCOMPARE(booked("BEMERKUNG").toString(), QStringLiteral("aus Vorlage"));
        // There is no template 7 for V1, so the receipt exits with code 1 and a message naming 7
        // and V1.
        r = cli({QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("V1"),
                 QStringLiteral("--vorlage"), QStringLiteral("7"), QStringLiteral("--ja")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(
            catText(msgkey::CliVorlageNichtGefunden).arg(QStringLiteral("7"), QStringLiteral("V1"))));

        // After template 1 is deleted, the Quikbuch table is empty.
        r = cli(QStringList{QStringLiteral("vorlage-loeschen")}
                << art
                << QStringList{QStringLiteral("--nummer"), QStringLiteral("1"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT COUNT(*) FROM Quikbuch")).toInt(), 0);
    }

    // The bill of materials of PF (2 of PK each, taken from R02 holding 3) and its production
    // booking: 5 of PF would overdraw R02; "nein" to 1352 books nothing, "ja" books the receipt and
    // the issue of 10 of PK. An article is never its own component.
    void productionCommands() {
        // PF and PG start with no stock, while PK has 3, all held in a single row at R02 in store
        // 1.
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES ('PF', 0)"));
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES ('PG', 0)"));
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES ('PK', 3)"));
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                                 "VALUES ('PK', 1, 'R02', 3)"));
        // Counts the rows of one article in a table; the table name is spliced into the SQL and
        // the article is bound.
        const auto ofArticle = [this](const char* table, const char* nr) {
            return test::scalar(lager(),
                                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ARTIKELNUMMER = :P1")
                                    .arg(QLatin1String(table)),
                                {QLatin1String(nr)})
                .toInt();
        };
        // Adds PK to PF's bill of materials: 2 per PF, taken from 1 | R02.
        Run r = cli({QStringLiteral("stueckliste-komponente"), QStringLiteral("--fertigteil"),
                     QStringLiteral("PF"), QStringLiteral("--artikel"), QStringLiteral("PK"),
                     QStringLiteral("--menge"), QStringLiteral("2"), QStringLiteral("--lagerort"),
                     QStringLiteral("1 | R02")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // PF cannot be its own component, so this call exits with code 1.
        r = cli({QStringLiteral("stueckliste-komponente"), QStringLiteral("--fertigteil"),
                 QStringLiteral("PF"), QStringLiteral("--artikel"), QStringLiteral("PF"),
                 QStringLiteral("--menge"), QStringLiteral("1")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(catText(msg::StuecklisteEigenerArtikel)));
        // The output has three lines: the second starts with PK and the third holds the quantity
        // total, 2.
        r = cli({QStringLiteral("stueckliste-zeigen"), QStringLiteral("--fertigteil"), QStringLiteral("PF")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("PK;")));
        QVERIFY(lines.at(2).startsWith(catText(msgkey::StuecklisteSummenMenge) + QStringLiteral("2")));

        // Receipt of 5 PF into R01 with question 1351 answered Yes. The last --antwort has no
        // value yet; each call below appends the answer to 1352.
        const QStringList receipt{
            QStringLiteral("wareneingang"), QStringLiteral("--artikel"), QStringLiteral("PF"),
            QStringLiteral("--menge"),      QStringLiteral("5"),         QStringLiteral("--lagerort"),
            QStringLiteral("1 | R01"),      QStringLiteral("--ja"),      QStringLiteral("--antwort"),
            QStringLiteral("1351=ja"),      QStringLiteral("--antwort")};
        // Answering No to 1352 cancels the whole receipt, so neither a PF receipt nor a PK issue
        // is written.
        r = cli(QStringList(receipt) << QStringLiteral("1352=nein"));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(catText(msgkey::WareneingangStorniert)), qPrintable(r.err));
        QCOMPARE(ofArticle("Eingang", "PF"), 0);
        QCOMPARE(ofArticle("Ausgang", "PK"), 0);
        // Answering Yes books the receipt and the component issue. R02 goes from 3 to 3 − 5×2 =
        // −7.
        r = cli(QStringList(receipt) << QStringLiteral("1352=ja"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(ofArticle("Eingang", "PF"), 1);
        QCOMPARE(
            test::scalar(lager(),
                         QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = 'PK'"))
                .toDouble(),
            -7.0);

        // Copies PF's bill to PG and then deletes PK from PG, which leaves only PF's single
        // component row.
        r = cli({QStringLiteral("stueckliste-kopieren"), QStringLiteral("--von"), QStringLiteral("PF"),
                 QStringLiteral("--nach"), QStringLiteral("PG"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli({QStringLiteral("stueckliste-loeschen"), QStringLiteral("--fertigteil"), QStringLiteral("PG"),
                 QStringLiteral("--artikel"), QStringLiteral("PK"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT COUNT(*) FROM Stckliste")).toInt(), 1);
    }

    // storno --artikel NR: the newest receipt or issue of the article is reversed after the two
    // questions; "No", no movements and an unanswered question leave everything as it was.
    // Each case books its own article's movements first ("WE;menge;datum", "WA;menge;datum").
    void storno_data() {
        // Each row gives the article, its movements, the answer option, the expected exit code,
        // the receipt and issue counts, the total stock and a message expected on stderr.
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QStringList>("movements");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("receipts");
        QTest::addColumn<int>("issues");
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("message");
        const QString we = catText(msgkey::StornoArtWareneingang);
        const QString wa = catText(msgkey::StornoArtWarenausgang);
        const QString done = catText(msgkey::StornoErledigt);
        // Receipt 5, issue 2 and receipt 3 leave 6. Reversing the newest, the receipt of 3 on
        // 05.03, leaves 3 with one receipt and one issue.
        QTest::newRow("newest receipt")
            << QStringLiteral("S1")
            << QStringList{QStringLiteral("WE;5;01.03.2024"), QStringLiteral("WA;2;02.03.2024"),
                           QStringLiteral("WE;3;05.03.2024")}
            << QStringLiteral("--ja") << 0 << 1 << 1 << 3.0
            << done.arg(we, QStringLiteral("05.03.2024"), QStringLiteral("3"));
        // Receipts 5 and 1 and issue 2 leave 4. Reversing the issue of 2 on 04.03 gives 6, with
        // both receipts kept and no issue.
        QTest::newRow("newest issue")
            << QStringLiteral("S2")
            << QStringList{QStringLiteral("WE;5;01.03.2024"), QStringLiteral("WE;1;02.03.2024"),
                           QStringLiteral("WA;2;04.03.2024")}
            << QStringLiteral("--ja") << 0 << 2 << 0 << 6.0
            << done.arg(wa, QStringLiteral("04.03.2024"), QStringLiteral("2"));
        // Answering --nein ends with code 1 and leaves both receipts and the stock of 5+3=8.
        QTest::newRow("answered no") << QStringLiteral("S3")
                                     << QStringList{QStringLiteral("WE;5;01.03.2024"),
                                                    QStringLiteral("WE;3;05.03.2024")}
                                     << QStringLiteral("--nein") << 1 << 2 << 0 << 8.0
                                     << catText(msg::LetzteWarenbewegungStornieren);
        // An article with no movements gives code 1 and nothing to reverse.
        QTest::newRow("no movements") << QStringLiteral("S4") << QStringList{} << QStringLiteral("--ja") << 1
                                      << 0 << 0 << 0.0 << catText(msg::KeineWarenbewegungenZumStornieren);
        // With no answer option, the question stays open (code 3) and the receipt of 5 stays.
        QTest::newRow("unanswered") << QStringLiteral("S5") << QStringList{QStringLiteral("WE;5;01.03.2024")}
                                    << QString() << 3 << 1 << 0 << 5.0
                                    << catText(msg::LetzteWarenbewegungStornieren);
    }
    void storno() {
        // Each row creates its own article, so rows do not share movements.
        QFETCH(QString, artikel);
        QFETCH(QStringList, movements);
        QFETCH(QString, answer);
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES (:P1, 0)"),
                  {artikel});
        // Books each listed movement at 1 | R02 on its given date with --ja, for example
        // "WE;5;01.03.2024" books a receipt of 5 on 01.03.2024.
        for (const QString& m : movements) {
            const QStringList p = m.split(QLatin1Char(';'));
            QStringList args{p.at(0) == QLatin1String("WE") ? QStringLiteral("wareneingang")
                                                            : QStringLiteral("warenausgang"),
                             QStringLiteral("--artikel"),
                             artikel,
                             QStringLiteral("--menge"),
                             p.at(1),
                             QStringLiteral("--lagerort"),
                             QStringLiteral("1 | R02"),
                             QStringLiteral("--datum"),
                             p.at(2),
                             QStringLiteral("--ja")};
            const Run r = cli(args);
            QVERIFY2(r.code == 0, qPrintable(m + QLatin1Char(' ') + r.err));
        }
        const auto ofArticle = [&](const QString& table) {
            return test::scalar(lager(),
                                QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                    QStringLiteral(" WHERE ARTIKELNUMMER = :P1"),
                                {artikel})
                .toInt();
        };
        QStringList args{QStringLiteral("storno"), QStringLiteral("--artikel"), artikel};
        // An empty answer adds no option, which gives the unanswered case.
        if (!answer.isEmpty())
            args << answer;
        const Run r = cli(args);
        QTEST(r.code, "code");
        QFETCH(QString, message);
        // The expected message is passed through settings::displayText before it is searched for
        // in stderr.
        QVERIFY2(r.err.contains(settings::displayText(message)), qPrintable(r.err));
        QTEST(ofArticle(QStringLiteral("Eingang")), "receipts");
        QTEST(ofArticle(QStringLiteral("Ausgang")), "issues");
        QTEST(test::scalar(lager(),
                           QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                           {artikel})
                  .toDouble(),
              "stock");
        // The article's total and its location row agree afterwards.
        QCOMPARE(test::scalar(lager(),
                              QStringLiteral("SELECT COALESCE(SUM(LAGERORTBESTAND), 0) FROM Lagerorte WHERE "
                                             "ARTIKELNUMMER = :P1"),
                              {artikel})
                     .toDouble(),
                 test::scalar(lager(),
                              QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                              {artikel})
                     .toDouble());
    }

    // An option left out takes what the tab presets for the article: the issue's sales price,
    // the preset quantities, the number from the counter, today, the first clerk, the location
    // the tab's list chooses. An option given wins over the preset.
    void omittedOptionTakesPreset_data() {
        // Each row gives the command arguments, optional setup SQL, and the table, column and
        // value the booking should write.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        const QStringList issue{QStringLiteral("warenausgang"), QStringLiteral("--artikel"),
                                QStringLiteral("P1")};
        const QStringList receipt{QStringLiteral("wareneingang"), QStringLiteral("--artikel"),
                                  QStringLiteral("P1")};
        const QStringList transfer{QStringLiteral("umbuchung"), QStringLiteral("--artikel"),
                                   QStringLiteral("P1")};
        // Argument pieces that the rows combine: quantity 1, location 1 | R02 and target 1 | R03.
        const QStringList one{QStringLiteral("--menge"), QStringLiteral("1")};
        const QStringList at{QStringLiteral("--lagerort"), QStringLiteral("1 | R02")};
        const QStringList to{QStringLiteral("--nach"), QStringLiteral("1 | R03")};
        const QString a = QStringLiteral("Ausgang"), e = QStringLiteral("Eingang"),
                      u = QStringLiteral("Umbuch");
        // Without --preis, the issue takes VK_EURO, which is 12.5 in the setup.
        QTest::newRow("issue without --preis: VK_EURO")
            << issue + one + at << QString() << a << QStringLiteral("PREIS") << QVariant(12.5);
        QTest::newRow("issue with --preis")
            << issue + one + at + QStringList{QStringLiteral("--preis"), QStringLiteral("3")} << QString()
            << a << QStringLiteral("PREIS") << QVariant(3.0);
        // Without --menge, the issue takes VORGABE_WA_MENGE, which is 2.
        QTest::newRow("issue without --menge: VORGABE_WA_MENGE")
            << issue + at << QString() << a << QStringLiteral("LIEFERMENGE") << QVariant(2.0);
        // With WANUMMER set to 70, the issue number becomes "71".
        QTest::newRow("issue without --nummer: the counter")
            << issue + one + at << QStringLiteral("UPDATE ALSYSTEM SET WANUMMER = 70") << a
            << QStringLiteral("AUFTRAGSNUMMER") << QVariant(QStringLiteral("71"));
        QTest::newRow("issue without --lagerort: the only row")
            << issue + one << QString() << a << QStringLiteral("LAGERORT") << QVariant(QStringLiteral("R02"));
        // Without --menge, the receipt takes BESTELLMENGE, which is 7.
        QTest::newRow("receipt without --menge: BESTELLMENGE")
            << receipt + at << QString() << e << QStringLiteral("LIEFERMENGE") << QVariant(7.0);
        // Without --lagerort, the receipt is booked to R02, the article's only row.
        QTest::newRow("receipt without --lagerort: the own location")
            << receipt + one << QString() << e << QStringLiteral("LAGERORT")
            << QVariant(QStringLiteral("R02"));
        QTest::newRow("receipt without --sachbearbeiter: the first clerk")
            << receipt + one + at << QString() << e << QStringLiteral("SACHBEARBEITER")
            << QVariant(QStringLiteral("Meier"));
        // Without --datum, the receipt is dated today, compared as a date.
        QTest::newRow("receipt without --datum: today")
            << receipt + one + at << QString() << e << QStringLiteral("LIEFERDATUM")
            << QVariant(QDate::currentDate());
        QTest::newRow("transfer without --von: the only row")
            << transfer + one + to << QString() << u << QStringLiteral("AUSGANGSLAGERORT")
            << QVariant(QStringLiteral("R02"));
        // With WUNUMMER set to 5, the transfer number becomes "6".
        QTest::newRow("transfer without --nummer: the counter")
            << transfer + one + to + QStringList{QStringLiteral("--von"), QStringLiteral("1 | R02")}
            << QStringLiteral("UPDATE ALSYSTEM SET WUNUMMER = 5") << u << QStringLiteral("AUFTRAGSNUMMER")
            << QVariant(QStringLiteral("6"));
    }
    // Each row first removes P1's rows and master record, then recreates P1 with stock 100,
    // VK_EURO 12.5, BESTELLMENGE 7 and VORGABE_WA_MENGE 2, plus one row of 100 at R02. This way
    // every row starts from the same state and reads exactly one booking back.
    void omittedOptionTakesPreset() {
        QFETCH(QStringList, args);
        QFETCH(QString, setup);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        for (const char* t : {"Lagerorte", "Eingang", "Ausgang", "Umbuch"})
            test::sql(lager(),
                      QStringLiteral("DELETE FROM %1 WHERE ARTIKELNUMMER = 'P1'").arg(QLatin1String(t)));
        test::sql(lager(), QStringLiteral("DELETE FROM Stammdaten WHERE ARTIKELNUMMER = 'P1'"));
        test::sql(lager(), QStringLiteral(
                               "INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND, VK_EURO, BESTELLMENGE, "
                               "VORGABE_WA_MENGE) VALUES ('P1', 100, 12.5, 7, 2)"));
        test::sql(lager(),
                  QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) "
                                 "VALUES ('P1', 1, 'R02', 100)"));
        // Any setup SQL, such as a counter value, runs after P1 is recreated and before the tool
        // is run.
        if (!setup.isEmpty())
            test::sql(lager(), setup);

        // --ja is appended so no question is left open.
        const Run r = cli(args + QStringList{QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The column and table are spliced into the query, and it reads P1's only booking in that
        // table.
        const QVariant v = test::scalar(
            lager(), QStringLiteral("SELECT %1 FROM %2 WHERE ARTIKELNUMMER = 'P1'").arg(column, table));
        // The comparison follows the expected value's type: dates as dates, numbers as doubles,
        // and everything else as text.
        if (expected.typeId() == QMetaType::QDate)
            QCOMPARE(v.toDate(), expected.toDate());
        else if (expected.typeId() == QMetaType::Double)
            QCOMPARE(v.toDouble(), expected.toDouble());
        else
            QCOMPARE(v.toString(), expected.toString());
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestBookingCli)
#include "tst_bookingcli.moc"
