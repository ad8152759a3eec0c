// The stock ledger on its own: postings of every kind as one table (what the article, its rows and
// the journals hold afterwards, or that nothing was written), the change announced after the
// commit only, several articles in one posting, and two workstations posting opposite transfers at
// once without a deadlock reaching the user.
#include "../movements/movfixture.h"
#include "stock/ledger.h"

#include <QProcess>
#include <QSignalSpy>

using namespace tolvex;
using namespace tolvex::test;
using locations::ReleasePolicy;
using locations::StockChange;

namespace {

// The article most postings act on. init gives it 10 pieces at R1.
const QString kArt = QStringLiteral("L-1");
// Second article, used only where one posting or workstation handles two articles.
const QString kArt2 = QStringLiteral("L-2");
// One date serves both the setup rows and every planned posting, so stamps and journal dates can
// be compared.
const QDate kDay(2026, 3, 2);

// The scenarios plan turns into a single posting. The postings_data rows pass them as int.
enum class Kind {
    Receipt,
    Issue,
    IssueToZero,
    Transfer,
    ReverseReceipt,
    IssueNegative,
    IssueBlocked,
    SerialShort
};

// Builds one posting of the given kind for artikel in warehouse 1. It starts from a journal row at
// R1 on kDay, which each kind adjusts or replaces. Every kind ends with stampDate set to kDay.
stock::Posting plan(Kind kind, const QString& artikel = kArt) {
    stock::Posting p;
    p.artikelnummer = artikel;
    stock::StockJournalRow row;
    row.artikelnummer = artikel;
    row.datum = kDay;
    row.lager = 1;
    row.ort = QStringLiteral("R1");
    switch (kind) {
    // 4 pieces go into R2, where init creates no location row, so the posting has to add one. The
    // journal row moves to R2 as well.
    case Kind::Receipt:
        p.changes << StockChange::receipt(artikel, 1, QStringLiteral("R2"), 4, kDay);
        p.stamp = stock::DateStamp::Receipt;
        row.kind = stock::JournalKind::Receipt;
        row.menge = 4;
        row.ort = QStringLiteral("R2");
        p.journal << row;
        break;
    case Kind::Issue:
    case Kind::IssueToZero:
    case Kind::IssueNegative:
    case Kind::IssueBlocked:
    case Kind::SerialShort: {
        // Issue takes 3 of the 10 at R1. IssueNegative takes 12, two below zero. IssueToZero,
        // IssueBlocked and SerialShort take exactly 10, which empties R1.
        const double menge = kind == Kind::Issue ? 3 : kind == Kind::IssueNegative ? 12 : 10;
        p.changes << StockChange::issue(artikel, 1, QStringLiteral("R1"), menge, kDay);
        p.stamp = stock::DateStamp::Issue;
        row.kind = stock::JournalKind::Issue;
        row.menge = menge;
        p.journal << row;
        // Runs under the article lock. While stock is below 12 and question 1 has no answer in
        // own, it throws AskAgain with the question. An answer of No becomes a Refusal with a
        // stopped result, and Yes lets the posting book. The rows "negativ, Ja" and "negativ,
        // Nein" expect this question to reach the asker exactly once.
        if (kind == Kind::IssueNegative) {
            p.underLock = [](const db::Connection&, const stock::LockedArticle& locked,
                             const stock::OwnAnswers& own, stock::Posting&) {
                if (locked.article.lagerbestand < 12 && !own.contains(1))
                    throw stock::AskAgain{1, {QStringLiteral("Bestand sinkt unter Null?"), {}}};
                if (!own.value(1))
                    throw stock::Refusal{stock::Result::stopped()};
                return true;
            };
        }
        // The serial issue names only S1. The row "zu wenig Seriennummern" expects the whole
        // posting to be refused with nothing written.
        if (kind == Kind::SerialShort)
            p.serialIssue =
                stock::SerialIssue{artikel, kDay, {}, {}, {}, {{QStringLiteral("S1"), QStringLiteral("10")}}};
        break;
    }
    case Kind::Transfer: {
        // Moves 6 pieces from R1 to R2 in warehouse 1, with the target change listed first.
        // writeTotal is off, and the row expects the total to stay at 10. The journal gets a
        // single transfer row instead of the receipt template.
        p.changes << StockChange::transferTarget(artikel, 1, QStringLiteral("R2"), 6, kDay)
                  << StockChange::transferSource(artikel, 1, QStringLiteral("R1"), 6, kDay);
        p.writeTotal = false;
        p.stamp = stock::DateStamp::Transfer;
        stock::TransferJournalRow move;
        move.artikelnummer = artikel;
        move.datum = kDay;
        move.menge = 6;
        move.von = {1, QStringLiteral("R1")};
        move.nach = {1, QStringLiteral("R2")};
        p.journal << move;
        break;
    }
    case Kind::ReverseReceipt: {
        // Reverses the receipt from init with a change of -10 at R1. That row must already exist,
        // since insertWhenMissing is off. The journal deletion has id 0 here, and postings fills
        // in the real Eingang ID before posting.
        StockChange c = StockChange::receipt(artikel, 1, QStringLiteral("R1"), -10, kDay);
        c.insertWhenMissing = false;
        c.restore = StockChange::Restore{kDay, false};
        p.changes << c;
        p.journal << stock::JournalDeletion{stock::JournalKind::Receipt, 0, artikel, {}};
        break;
    }
    }
    p.stampDate = kDay;
    return p;
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT

    BookingFixture fx;

    // A fresh ledger is built for each call on the fixture's warehouse connection. It carries the
    // session's change notifier, so a spy on that notifier sees what the ledger announces.
    stock::Posted post(QList<stock::Posting> postings, ReleasePolicy policy, app::Asker& asker) {
        stock::Ledger ledger(fx.lager(), policy, &fx.session->changes());
        return ledger.post(asker, std::move(postings));
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }
    // Resets the database before each test function, so no row or function sees another's
    // postings.
    void init() {
        fx.reset();
        fx.addLocation(1, QStringLiteral("R1"));
        fx.addLocation(1, QStringLiteral("R2"));
        // Article: 10 at R1 (received on kDay, journal row present), nothing elsewhere.
        fx.addArticle(kArt, 10);
        fx.addRow(kArt, 1, QStringLiteral("R1"), 10);
        fx.setRowDate(kArt, QStringLiteral("R1"), "EINGANGSDATUM", kDay);
        // This Eingang row is the one journal row present before any posting. journalRows is
        // therefore 1 when nothing is booked, 2 after one new journal row, and 0 after the
        // reversal deletes it.
        sql(fx.lager(),
            QStringLiteral(
                "INSERT INTO Eingang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, LAGER, LAGERORT, "
                "AKTGESAMTLAGERBESTAND) VALUES (:P1, :P2, '08:00:00', 10, 1, 'R1', 10)"),
            {kArt, day(kDay)});
        fx.addSerial(kArt, QStringLiteral("S1"), 4, 1, QStringLiteral("R1"), kDay);
    }

    void postings_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QList<app::Answer>>("answers");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("r1"); // stock at R1; invalid: no row
        QTest::addColumn<QVariant>("r2");
        QTest::addColumn<int>("journalRows"); // Eingang + Ausgang + Umbuch
        using A = app::Answer;
        // Policies for a location row emptied to zero. Keep leaves the row at 0 and Delete removes
        // it. Ask puts one question: Yes removes the row and No keeps it.
        const int keep = int(ReleasePolicy::Keep), del = int(ReleasePolicy::Delete),
                  ask = int(ReleasePolicy::Ask);
        // An invalid QVariant stands for "no row at this location".
        const QVariant none;
        // 10 + 4 = 14 in total. R1 stays at 10, a new R2 row holds 4, and the journal has 1 + 1 =
        // 2 rows.
        QTest::newRow("Wareneingang, neue Zeile") << int(Kind::Receipt) << keep << QList<A>{} << true << 14.0
                                                  << QVariant(10.0) << QVariant(4.0) << 2;
        QTest::newRow("Warenausgang")
            << int(Kind::Issue) << keep << QList<A>{} << true << 7.0 << QVariant(7.0) << none << 2;
        QTest::newRow("auf Null, N behält")
            << int(Kind::IssueToZero) << keep << QList<A>{} << true << 0.0 << QVariant(0.0) << none << 2;
        QTest::newRow("auf Null, J löscht")
            << int(Kind::IssueToZero) << del << QList<A>{} << true << 0.0 << none << none << 2;
        QTest::newRow("auf Null, F Ja")
            << int(Kind::IssueToZero) << ask << QList<A>{A::Yes} << true << 0.0 << none << none << 2;
        QTest::newRow("auf Null, F Nein")
            << int(Kind::IssueToZero) << ask << QList<A>{A::No} << true << 0.0 << QVariant(0.0) << none << 2;
        // R1 drops to 10 - 6 = 4 and a new R2 row gets 6. The article total stays at 10.
        QTest::newRow("Umbuchung") << int(Kind::Transfer) << keep << QList<A>{} << true << 10.0
                                   << QVariant(4.0) << QVariant(6.0) << 2;
        // 10 - 10 = 0. Keep leaves R1 at 0, and the deleted Eingang row leaves no journal rows.
        QTest::newRow("Storno Wareneingang")
            << int(Kind::ReverseReceipt) << keep << QList<A>{} << true << 0.0 << QVariant(0.0) << none << 0;
        // 10 - 12 = -2, allowed after Yes. Both the R1 row and the total show -2.
        QTest::newRow("negativ, Ja") << int(Kind::IssueNegative) << keep << QList<A>{A::Yes} << true << -2.0
                                     << QVariant(-2.0) << none << 2;
        // After No, the posting is refused and every table equals the snapshot, including the
        // single Eingang row.
        QTest::newRow("negativ, Nein") << int(Kind::IssueNegative) << keep << QList<A>{A::No} << false << 10.0
                                       << QVariant(10.0) << none << 1;
        // A blocked row is refused without any question, since the row gives no answers.
        QTest::newRow("gesperrte Zeile")
            << int(Kind::IssueBlocked) << keep << QList<A>{} << false << 10.0 << QVariant(10.0) << none << 1;
        QTest::newRow("zu wenig Seriennummern")
            << int(Kind::SerialShort) << keep << QList<A>{} << false << 10.0 << QVariant(10.0) << none << 1;
    }
    void postings() {
        QFETCH(int, kind);
        QFETCH(int, policy);
        QFETCH(QList<app::Answer>, answers);
        QFETCH(bool, booked);
        QFETCH(double, total);
        QFETCH(QVariant, r1);
        QFETCH(QVariant, r2);
        QFETCH(int, journalRows);
        // Blocks every location row of kArt before the posting is planned.
        if (Kind(kind) == Kind::IssueBlocked)
            sql(fx.lager(), QStringLiteral("UPDATE Lagerorte SET GESPERRT = 'J' WHERE ARTIKELNUMMER = :P1"),
                {kArt});
        stock::Posting p = plan(Kind(kind));
        // The reversal must name the Eingang row created in init, whose ID is known only from the
        // database.
        if (Kind(kind) == Kind::ReverseReceipt)
            std::get<stock::JournalDeletion>(p.journal[0]).id =
                scalar(fx.lager(), QStringLiteral("SELECT ID FROM Eingang WHERE ARTIKELNUMMER = :P1"), {kArt})
                    .toLongLong();
        // Taken before posting, so that a refused posting can be shown to have left every table
        // unchanged.
        const QStringList before = fx.snapshot();

        ScriptedAsker asker(answers);
        QSignalSpy announced(&fx.session->changes(), &app::ChangeNotifier::changed);
        bool ok = false;
        // Refusal and DbError both count as "not booked". Any other exception escapes and fails
        // the test.
        try {
            const stock::Posted posted = post({p}, ReleasePolicy(policy), asker);
            ok = true;
            QCOMPARE(posted.totalOf(kArt), total);
        } catch (const stock::Refusal&) {
        } catch (const db::DbError&) {
        }
        QCOMPARE(ok, booked);
        // Every scripted answer must be used exactly once. A row without answers thereby proves
        // that no question was asked.
        QCOMPARE(asker.asked.size(), answers.size());
        if (!booked) {
            QCOMPARE(fx.snapshot(), before);
            // A refused posting announces nothing.
            QCOMPARE(announced.size(), 0);
            return;
        }
        // Exactly one announcement is made, and its change set names kArt.
        QCOMPARE(announced.size(), 1);
        QVERIFY(announced.at(0).at(0).value<app::ChangeSet>().articles.contains(kArt));
        QCOMPARE(fx.article(kArt, "LAGERBESTAND").toDouble(), total);
        auto rowOf = [&](const QString& ort) {
            const std::optional<double> s = fx.rowStock(kArt, 1, ort);
            return s ? QVariant(*s) : QVariant();
        };
        QCOMPARE(rowOf(QStringLiteral("R1")), r1);
        QCOMPARE(rowOf(QStringLiteral("R2")), r2);
        QCOMPARE(fx.count(QStringLiteral("Eingang")) + fx.count(QStringLiteral("Ausgang")) +
                     fx.count(QStringLiteral("Umbuch")),
                 journalRows);
        // A receipt or issue row carries the new total.
        if (Kind(kind) == Kind::Receipt || Kind(kind) == Kind::Issue)
            QCOMPARE(
                scalar(fx.lager(),
                       QStringLiteral("SELECT MAX(AKTGESAMTLAGERBESTAND) FROM %1 WHERE ARTIKELNUMMER = :P1")
                           .arg(Kind(kind) == Kind::Receipt ? QStringLiteral("Eingang")
                                                            : QStringLiteral("Ausgang")),
                       {kArt})
                    .toDouble(),
                total);
    }

    // Several articles in one posting: all or nothing, each article's total of its own.
    void severalArticles() {
        fx.addArticle(kArt2, 5);
        fx.addRow(kArt2, 1, QStringLiteral("R1"), 5);
        ScriptedAsker asker;
        // The second article's issue is refused under the lock: nothing of the first stays.
        stock::Posting refused = plan(Kind::Issue, kArt2);
        refused.underLock = [](const db::Connection&, const stock::LockedArticle&, const stock::OwnAnswers&,
                               stock::Posting&) -> bool { throw stock::Refusal{stock::Result::stopped()}; };
        const QStringList before = fx.snapshot();
        // kArt's receipt comes first and would succeed on its own. kArt2's refusal under the lock
        // must undo it too, as the snapshot comparison shows.
        QVERIFY_THROWS_EXCEPTION(stock::Refusal,
                                 post({plan(Kind::Receipt), refused}, ReleasePolicy::Keep, asker));
        QCOMPARE(fx.snapshot(), before);

        // Both articles are booked in one call, in reverse order. kArt reaches 10 + 4 = 14 and
        // kArt2 reaches 5 - 3 = 2, and the issue row for kArt2 carries that total of 2.
        const stock::Posted posted =
            post({plan(Kind::Issue, kArt2), plan(Kind::Receipt)}, ReleasePolicy::Keep, asker);
        QCOMPARE(posted.totalOf(kArt), 14.0);
        QCOMPARE(posted.totalOf(kArt2), 2.0);
        QCOMPARE(fx.article(kArt2, "LAGERBESTAND").toDouble(), 2.0);
        QCOMPARE(fx.count(QStringLiteral("Ausgang"), QStringLiteral("AKTGESAMTLAGERBESTAND = 2")), 1);
    }

    // Two workstations post transfers of the same two articles between the same two locations in
    // opposite directions and in opposite article order, at once: every posting is booked (no
    // deadlock reaches the user), and the stock adds up.
    void oppositeTransfers() {
        // Both articles get 10 at R1 and 10 at R2, with a total of 20 each, so either direction
        // has stock to move.
        fx.addArticle(kArt2, 10);
        fx.addRow(kArt2, 1, QStringLiteral("R1"), 10);
        fx.addRow(kArt, 1, QStringLiteral("R2"), 10);
        fx.addRow(kArt2, 1, QStringLiteral("R2"), 10);
        fx.setArticle(kArt, "LAGERBESTAND", 20);
        fx.setArticle(kArt2, "LAGERBESTAND", 20);
        const db::ConnectionParams& p = fx.inst->lager();
        const int operations = 60;
        QList<QProcess*> workers;
        // Two worker processes run at once, "ab" and "ba". Each gets 60 operations and the same
        // connection parameters.
        for (const QString& direction : {QStringLiteral("ab"), QStringLiteral("ba")}) {
            auto* proc = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The database password is handed over in the environment, not in the argument list.
            env.insert(QStringLiteral("TOLVEX_WORKER_PASSWORD"), p.password);
            proc->setProcessEnvironment(env);
            // The backend is named by a word. An empty host becomes "-" so the later arguments
            // keep their positions.
            const QString backend = p.backend == db::Backend::MySql            ? QStringLiteral("mysql")
                                    : p.backend == db::Backend::FirebirdServer ? QStringLiteral("fbserver")
                                                                               : QStringLiteral("embedded");
            proc->start(QStringLiteral(TOLVEX_MOVEMENT_WORKER),
                        {backend, p.host.isEmpty() ? QStringLiteral("-") : p.host, QString::number(p.port),
                         p.database, p.user, fx.inst->privat().database, QString::number(7),
                         QString::number(operations), direction});
            workers << proc;
        }
        // Each worker has 300000 ms to finish and must exit with 0. Its last output line must
        // report all 60 operations booked and none failed. Standard error is added to the failure
        // text.
        for (QProcess* proc : workers) {
            QVERIFY(proc->waitForFinished(300000));
            const QString out = QString::fromLocal8Bit(proc->readAllStandardOutput()).trimmed();
            QVERIFY2(proc->exitCode() == 0,
                     qPrintable(out + QString::fromLocal8Bit(proc->readAllStandardError())));
            QCOMPARE(out, QStringLiteral("gebucht %1 fehlgeschlagen 0").arg(operations));
        }
        qDeleteAll(workers);
        // Transfers only move stock between rows, so each article's total and the sum over its
        // rows stay at 20. 2 × 60 = 120 transfer rows per article fits each operation of each
        // worker moving both articles.
        for (const QString& a : {kArt, kArt2}) {
            QCOMPARE(fx.article(a, "LAGERBESTAND").toDouble(), 20.0);
            QCOMPARE(
                scalar(fx.lager(),
                       QStringLiteral("SELECT SUM(LAGERORTBESTAND) FROM Lagerorte WHERE ARTIKELNUMMER = :P1"),
                       {a})
                    .toDouble(),
                20.0);
            QCOMPARE(fx.count(QStringLiteral("Umbuch"), QStringLiteral("ARTIKELNUMMER = :P1"), {a}),
                     2 * operations);
        }
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
