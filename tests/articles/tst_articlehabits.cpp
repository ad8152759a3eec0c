// What an installation remembers of its users' habits: grid layouts, search histories,
// remembered remarks and switched-off questions.
#include "articles/histories.h"
#include "articles/layouts.h"
#include "articles/switchoff.h"
#include "db/query.h"
#include "scriptedasker.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

// Checks what the installation keeps of a user's habits between runs: grid layouts, search
// histories, remembered remarks and switched-off questions. One installation and one session are
// made in initTestCase and shared by every case except switchOff, which opens a fresh session for
// each data row. Layouts and histories go through the session's privat connection, and remarks
// through its lager connection. Results are checked through the module's read functions and also
// by counting rows with test::scalar. Cases share tables and do not clear them, so the counts
// depend on what earlier saves wrote.
class TestArticleHabits : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    // Saved, replaced by the next save, read back in position order; "Leeren" deletes all.
    void layoutRoundTrip() {
        const db::Connection& p = m_session->privat();
        saveLayout(p, "Main", {{"GRUPPE", 120, 0}, {"ARTIKELNUMMER", 80, 1}, {"HALTBARKEIT_TAGE", 0, 2}});
        saveLayout(p, "ZugLiefer", {{"NAME1", 200, 0}});
        // Saving "Main" again replaces its first three rows, so the read shows the second order:
        // ARTIKELNUMMER first with width 90. The "ZugLiefer" save in between shows that each grid
        // key keeps its own rows.
        saveLayout(p, "Main", {{"ARTIKELNUMMER", 90, 0}, {"GRUPPE", 110, 1}, {"HALTBARKEIT_TAGE", 0, 2}});
        const QList<LayoutColumn> main = readLayout(p, "Main");
        QCOMPARE(main.size(), 3);
        QCOMPARE(main.at(0).name, QStringLiteral("ARTIKELNUMMER"));
        QCOMPARE(main.at(0).width, 90);
        QCOMPARE(main.at(1).position, 1);
        QCOMPARE(main.at(2).width, 0); // hidden
        QCOMPARE(readLayout(p, "ZugLiefer").size(), 1);
        // A known grid with nothing saved reads as an empty list, whereas an unknown key throws in
        // unknownGridKeyRefused.
        QVERIFY(readLayout(p, "WE").isEmpty());

        // layoutsReset stays false until kLayoutsClear is saved. After that save, Feldpositionen
        // is empty for every grid key, not just one.
        QVERIFY(!layoutsReset());
        saveLayout(p, kLayoutsClear, {});
        QCOMPARE(test::scalar(p, "SELECT COUNT(*) FROM Feldpositionen").toInt(), 0);
        QVERIFY(layoutsReset());
    }

    void unknownGridKeyRefused() {
        // Both a key carrying quote and comment characters and a key outside the known grids are
        // refused with db::DbError, on save and on read alike.
        QVERIFY_THROWS_EXCEPTION(db::DbError, saveLayout(m_session->privat(), "Main'--", {}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, readLayout(m_session->privat(), "Sonstwas"));
        // layoutQuestion maps a grid key to a fixed question number, and this pins two of those
        // pairs.
        QCOMPARE(layoutQuestion("Main"), 850);
        QCOMPARE(layoutQuestion("WarbewWU"), 219);
    }

    // 25 terms used in one run: the next run offers the 20 newest, newest first. The table
    // dialog reads them and never writes them.
    void historyRoundTrip() {
        const db::Connection& p = m_session->privat();
        SearchHistory main("Main");
        QVERIFY(main.load(p));
        for (int i = 1; i <= 25; ++i)
            main.moveToTop(QStringLiteral("Begriff %1").arg(i));
        // Trace: the loop leaves 25, 24 … 1, and moving 3 to the top gives 3, 25 … 4, 2, 1. The
        // save keeps the first 20, which are 3 and then 25 down to 7.
        main.moveToTop("Begriff 3"); // used again: moves up, not added twice
        QVERIFY(main.save(p));

        SearchHistory next("Main");
        QVERIFY(next.load(p));
        QCOMPARE(next.terms().size(), 20);
        QCOMPARE(next.terms().first(), QStringLiteral("Begriff 3"));
        QCOMPARE(next.terms().at(1), QStringLiteral("Begriff 25"));
        QCOMPARE(next.terms().last(), QStringLiteral("Begriff 7"));

        // "TabSuch" reads the same stored list as "Main", but its save returns false and stores
        // nothing.
        SearchHistory tab("TabSuch");
        QVERIFY(tab.load(p));
        QCOMPARE(tab.terms(), next.terms());
        tab.moveToTop("nur im Dialog");
        QVERIFY(!tab.save(p));
        SearchHistory kunde("Kunde");
        kunde.setTerms({"Meier"});
        QVERIFY(kunde.save(p));
        next.load(p);
        QCOMPARE(next.terms().first(), QStringLiteral("Begriff 3"));
        // The 20 "Main" terms plus the one "Kunde" term make 21; "nur im Dialog" was never stored.
        QCOMPARE(test::scalar(p, "SELECT COUNT(*) FROM Suchbegriffe").toInt(), 21);
    }

    // Remark 1 "eilig" twice is stored once under B1; in remark 2 again under B2. The list
    // starts with an empty entry and is sorted.
    void remarks() {
        const db::Connection& l = m_session->lager();
        // Each list position is one remark slot. Here "eilig" goes to B1, the empty second remark
        // is not stored, and "Zoll" goes to the third slot.
        rememberRemarks(l, "WE_BEMERKUNGEN", {"eilig", "", "Zoll"});
        // The duplicate "eilig" in B1 adds nothing, while the same text in B2 adds a row. This
        // brings the table to four rows after the next call.
        rememberRemarks(l, "WE_BEMERKUNGEN", {"eilig", "eilig"});
        rememberRemarks(l, "WE_BEMERKUNGEN", {"Abholung"});
        rememberRemarks(l, "Stammdaten", {"nicht hier"});
        QCOMPARE(test::scalar(l, "SELECT COUNT(*) FROM WE_BEMERKUNGEN").toInt(), 4);
        QCOMPARE(readRemarks(l, "WE_BEMERKUNGEN", "B1"), (QStringList{"", "Abholung", "eilig"}));
        QCOMPARE(readRemarks(l, "WE_BEMERKUNGEN", "B2"), (QStringList{"", "eilig"}));
        // A known table with no rows still yields the leading empty entry, while "Stammdaten" is
        // not a remark table and yields nothing at all.
        QCOMPARE(readRemarks(l, "WA_BEMERKUNGEN", "B1"), QStringList{""});
        QCOMPARE(readRemarks(l, "Stammdaten", "B1"), QStringList());
    }

    // A ticked box switches the question off, whatever the answer; for the run and the next.
    void switchOff_data() {
        // answer is what the scripted asker replies, tick is whether it ticks the switch-off box,
        // and off is the expected state afterwards.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("off");
        QTest::newRow("yes, not ticked") << int(app::Answer::Yes) << false << false;
        QTest::newRow("no, ticked") << int(app::Answer::No) << true << true;
        // An unanswered question is not switched off, even with the box ticked.
        QTest::newRow("unanswered") << int(app::Answer::Unanswered) << true << false;
    }
    void switchOff() {
        QFETCH(int, answer);
        QFETCH(bool, tick);
        QFETCH(bool, off);
        auto s = m_inst->openSession();
        // Each row first sets MELDUNG2 back to 'J' in both the stored row and the session's
        // rights. Without this, a previous row's 'N' would carry over.
        db::Query reset(s->privat(), "test");
        reset.exec("UPDATE ALSYSTEMPRV SET MELDUNG2 = 'J'");
        s->rights().setValue("MELDUNG2", QStringLiteral("J"));
        test::ScriptedAsker asker({}, static_cast<app::Answer>(answer));
        asker.tickSwitchOff = tick;
        // The answer is passed through unchanged, and the asker records which column was offered
        // for switching off.
        QCOMPARE(int(askWithSwitchOff(*s, asker, "Noch ein Warenausgang?", "MELDUNG2")), answer);
        QCOMPARE(asker.columns, QStringList{"MELDUNG2"});
        QCOMPARE(questionSwitchedOff(*s, "MELDUNG2"), off);
        // The stored flag is 'N' exactly when the question is off, which is what carries it into
        // the next run.
        QCOMPARE(test::scalar(s->privat(), "SELECT MELDUNG2 FROM ALSYSTEMPRV").toString(),
                 off ? QStringLiteral("N") : QStringLiteral("J"));
        // Only the named question changes; MELDUNG1 stays on.
        QVERIFY(!questionSwitchedOff(*s, "MELDUNG1"));
    }
};

QTEST_GUILESS_MAIN(TestArticleHabits)
#include "tst_articlehabits.moc"
