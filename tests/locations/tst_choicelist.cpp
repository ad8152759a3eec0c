// The location choice lists of the bookings on a small master.
#include "locations/choicelist.h"
#include "locfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::locations;
using test::addArticle;
using test::addLocation;
using test::addRow;

class TestChoiceList : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    db::Connection m_conn;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_conn = m_inst->openLager();
        test::clearLocations(m_conn);
        const QString regal = QStringLiteral("Regal");
        addLocation(m_conn, 1, QStringLiteral("R01"), regal);
        addLocation(m_conn, 1, QStringLiteral("R02"), regal, QStringLiteral("J"));
        addLocation(m_conn, 1, QStringLiteral("R03"), regal, QStringLiteral("N"), 50);
        addLocation(m_conn, 1, QStringLiteral("R04"), QStringLiteral("Palette"));
        addLocation(m_conn, 2, QStringLiteral("P01"), regal);
        addLocation(m_conn, 2, QStringLiteral("P02"), regal);
        addLocation(m_conn, 2, QStringLiteral("P03"));
        addLocation(m_conn, 3, QStringLiteral("X01"), regal, QString()); // block flag empty
        addLocation(m_conn, 4, QStringLiteral("X02"), QString(""));      // empty type

        // A: three rows, one blocked in the master, one whose location is gone from it.
        addArticle(m_conn, QStringLiteral("A"), {}, regal);
        addRow(m_conn, QStringLiteral("A"), 1, QStringLiteral("R01"), 5);
        addRow(m_conn, QStringLiteral("A"), 1, QStringLiteral("R02"), 2);
        addRow(m_conn, QStringLiteral("A"), 5, QStringLiteral("GONE"), 1);
        // B holds stock 0 at P01: the location is not free.
        addArticle(m_conn, QStringLiteral("B"));
        addRow(m_conn, QStringLiteral("B"), 2, QStringLiteral("P01"), 0);
        // C requires warehouse 2; D warehouse 2 and no type; F a warehouse text that is no plain number.
        addArticle(m_conn, QStringLiteral("C"), QStringLiteral("2"), regal);
        addArticle(m_conn, QStringLiteral("D"), QStringLiteral("2"));
        addArticle(m_conn, QStringLiteral("F"), QStringLiteral("02"), regal);
        // E has exactly one row; G exactly one, blocked in the master.
        addArticle(m_conn, QStringLiteral("E"), {}, regal);
        addRow(m_conn, QStringLiteral("E"), 1, QStringLiteral("R01"), 3);
        addArticle(m_conn, QStringLiteral("G"), {}, regal);
        addRow(m_conn, QStringLiteral("G"), 1, QStringLiteral("R02"), 1);
    }
    void cleanupTestCase() {
        m_conn.close();
        m_inst.reset();
    }

    void modes_data() {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("ownCount");
        QTest::addColumn<int>("selected");
        auto l = [](std::initializer_list<const char*> e) {
            QStringList s;
            for (const char* x : e)
                s << QString::fromUtf8(x);
            return s;
        };
        // "A": own locations even when blocked or missing in the master, then everything else.
        QTest::newRow("A, article A") << "A"
                                      << "A"
                                      << l({"5 | GONE", "1 | R02", "1 | R01", "1 | R03", "1 | R04", "2 | P01",
                                            "2 | P02", "2 | P03", "3 | X01", "4 | X02"})
                                      << 3 << -1;
        QTest::newRow("unknown value counts as A")
            << "A"
            << "Q"
            << l({"5 | GONE", "1 | R02", "1 | R01", "1 | R03", "1 | R04", "2 | P01", "2 | P02", "2 | P03",
                  "3 | X01", "4 | X02"})
            << 3 << -1;
        // "AST": own unblocked locations of the master, then unblocked ones of the required type.
        QTest::newRow("AST, article A")
            << "A"
            << "AST" << l({"1 | R01", "1 | R03", "2 | P01", "2 | P02", "3 | X01"}) << 1 << -1;
        QTest::newRow("AST, required warehouse 2") << "C"
                                                   << "AST" << l({"2 | P01", "2 | P02"}) << 0 << -1;
        QTest::newRow("AST, warehouse text 02 matches nothing") << "F"
                                                                << "AST" << QStringList() << 0 << -1;
        // "AF": only free locations; a row with stock 0 makes a location not free.
        QTest::newRow("AF, article A") << "A"
                                       << "AF" << l({"1 | R03", "2 | P02", "3 | X01"}) << 0 << -1;
        QTest::newRow("AF1 as AF") << "A"
                                   << "AF1" << l({"1 | R03", "2 | P02", "3 | X01"}) << 0 << -1;
        QTest::newRow("AF, one suitable location is chosen") << "C"
                                                             << "AF" << l({"2 | P02"}) << 0 << 0;
        QTest::newRow("AF, no type: only locations without type") << "D"
                                                                  << "AF" << l({"2 | P03"}) << 0 << 0;
        // "AFZ": own unblocked locations, then free ones.
        QTest::newRow("AFZ, article A")
            << "A"
            << "AFZ" << l({"1 | R01", "1 | R03", "2 | P02", "3 | X01"}) << 1 << -1;
        // One location row: it is chosen.
        QTest::newRow("A, one row") << "E"
                                    << "A"
                                    << l({"1 | R01", "1 | R02", "1 | R03", "1 | R04", "2 | P01", "2 | P02",
                                          "2 | P03", "3 | X01", "4 | X02"})
                                    << 1 << 0;
        QTest::newRow("AST, one row")
            << "E"
            << "AST" << l({"1 | R01", "1 | R03", "2 | P01", "2 | P02", "3 | X01"}) << 1 << 0;
        // The one row is blocked in the master: nothing is chosen for the user.
        QTest::newRow("AST, one blocked row")
            << "G"
            << "AST" << l({"1 | R01", "1 | R03", "2 | P01", "2 | P02", "3 | X01"}) << 0 << -1;
    }
    void modes() {
        QFETCH(QString, article);
        QFETCH(QString, mode);
        QFETCH(QStringList, entries);
        QFETCH(int, ownCount);
        QFETCH(int, selected);
        for (bool totals : {false, true}) {
            const ChoiceList list = suitableLocations(m_conn, article, proposalModeOf(mode), totals);
            QCOMPARE(list.texts(), entries);
            QCOMPARE(list.ownCount, ownCount);
            QCOMPARE(list.selected, selected);
            for (const ChoiceEntry& e : list.entries)
                QCOMPARE(parseEntryRef(e.text()), std::optional<LocationRef>(e.ref));
        }
    }

    void totalsAndModel() {
        const ChoiceList list = suitableLocations(m_conn, QStringLiteral("A"), ProposalMode::A, true);
        auto entry = [&](const QString& text) { return list.entries.at(findEntry(list.texts(), text)); };
        QCOMPARE(entry(QStringLiteral("1 | R01")).ownStock, 5.0);
        QCOMPARE(entry(QStringLiteral("1 | R01")).totalStock, 8.0); // A 5, E 3
        QVERIFY(!entry(QStringLiteral("5 | GONE")).inMaster);
        QCOMPARE(entry(QStringLiteral("1 | R03")).bestandMax, 50.0);
        QCOMPARE(entry(QStringLiteral("1 | R03")).totalStock, 0.0);

        LocationChoiceModel model;
        model.setList(list);
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.data(model.index(2), Qt::BackgroundRole).value<QColor>(), ownEntryColour());
        QVERIFY(!model.data(model.index(3), Qt::BackgroundRole).isValid());
        QCOMPARE(model.data(model.index(3)).toString(), QStringLiteral("1 | R03"));
        QCOMPARE(model.data(model.index(3), LocationChoiceModel::OrtRole).toString(), QStringLiteral("R03"));
    }
};

QTEST_GUILESS_MAIN(TestChoiceList)
#include "tst_choicelist.moc"
