// The location-row rule of the bookings and the operations on an article's location list.
#include "locations/stockrule.h"
#include "locfixture.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "stock/locationrows.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::locations;
using stock::applyStockChange;
using stock::ChangeOutcome;
using stock::clearEmptyRows;
using stock::setIssueBlock;
using stock::setMainLocation;
using test::addRow;
using test::day;
using test::sql;

namespace {
// The article of every row these tests write, except the extra articles in freeStockAndCleanUp.
const QString kArtikel = QStringLiteral("A-100");
// The booking date; earlier, later and previous dates are offsets from it.
const QDate kDay(2024, 3, 10);

QString msgText(std::string_view key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

// Date columns of a row, in the order receipt, issue, transfer, and their previous dates.
struct RowDates {
    // Stays false when no row matched; then both date lists are empty and must not be indexed.
    bool exists = false;
    double bestand = 0;
    // Index order matches dateIndex: receipt 0, issue 1, transfer 2.
    QList<QDate> dates;    // EINGANGS-, AUSGANGS-, UMBUCHUNGSDATUM
    QList<QDate> previous; // VORLETZTES_...
};

// Reads the single row of kArtikel for one warehouse and location through a prepared query with
// bound values.
RowDates readRow(const db::Connection& c, int lager, const QString& ort) {
    db::Query q(c, QStringLiteral("test"));
    q.prepare(
         QStringLiteral("SELECT LAGERORTBESTAND, EINGANGSDATUM, AUSGANGSDATUM, UMBUCHUNGSDATUM, "
                        "VORLETZTES_EINGANGSDATUM, VORLETZTES_AUSGANGSDATUM, VORLETZTES_UMBUCHUNGSDATUM FROM "
                        "Lagerorte WHERE ARTIKELNUMMER = :P1 AND LAGER = :P2 AND LAGERORT = :P3"))
        .bind(QStringLiteral("P1"), kArtikel)
        .bind(QStringLiteral("P2"), lager)
        .bind(QStringLiteral("P3"), ort)
        .exec();
    RowDates r;
    if (!q.next())
        return r;
    r.exists = true;
    // Stock is read as a number, so rule() compares it directly against doubles.
    r.bestand = q.number(QStringLiteral("LAGERORTBESTAND"));
    for (const char* c : {"EINGANGSDATUM", "AUSGANGSDATUM", "UMBUCHUNGSDATUM"})
        r.dates << q.date(QLatin1String(c));
    for (const char* c :
         {"VORLETZTES_EINGANGSDATUM", "VORLETZTES_AUSGANGSDATUM", "VORLETZTES_UMBUCHUNGSDATUM"})
        r.previous << q.date(QLatin1String(c));
    return r;
}

// Both transfer movements, source and target, share the transfer columns at index 2.
int dateIndex(Movement m) {
    return m == Movement::Receipt ? 0 : m == Movement::Issue ? 1 : 2;
}

} // namespace

// Runs against a real installation database. init empties the location table before every slot, so
// each test builds its own rows.
class TestStockRule : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Shared by all slots and opened after the installation check. It is closed before the
    // installation it came from is released.
    db::Connection m_conn;

    // Always writes warehouse 1, location R1 for kArtikel. All three date columns get `date` and
    // all three previous columns get `previous`, which lets rule() check the untouched columns
    // against one value each.
    void insertRow(double bestand, const QDate& date, const QDate& previous, const QString& gesperrt = {}) {
        sql(m_conn,
            QStringLiteral(
                "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, EINGANGSDATUM, "
                "AUSGANGSDATUM, UMBUCHUNGSDATUM, VORLETZTES_EINGANGSDATUM, VORLETZTES_AUSGANGSDATUM, "
                "VORLETZTES_UMBUCHUNGSDATUM, GESPERRT) VALUES (:P1, 1, 'R1', :P2, :P3, :P4, :P5, :P6, "
                ":P7, :P8, :P9)"),
            {kArtikel, bestand, day(date), day(date), day(date), day(previous), day(previous), day(previous),
             test::textOrNull(gesperrt)});
    }

    // One booking of one change, as a booking runs it.
    ChangeOutcome book(ReleasePolicy policy, const StockChange& change, const ReleaseAnswers& answers) {
        // Locking, changing and committing happen inside one transaction. If applyStockChange
        // throws, commit is never reached.
        return db::withRetry([&] {
            db::Transaction t(m_conn);
            // The rows must be locked in the same transaction before the change. The list is
            // passed on non-const; severalChangesOneRow shows that later changes see earlier ones
            // through it.
            QList<LocationRow> rows = lockArticleRows(m_conn, change.key.artikelnummer);
            const ChangeOutcome out = applyStockChange(m_conn, policy, change, rows, answers);
            t.commit();
            return out;
        });
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_conn = m_inst->openLager();
    }
    void init() { test::clearLocations(m_conn); }
    void cleanupTestCase() {
        m_conn.close();
        m_inst.reset();
    }

    // One change of one row: date modes, previous dates, the three settings at stock 0.
    void rule_data() {
        // Setting strings go through releasePolicyOf. The rows show that "J" deletes a row that
        // reaches exactly 0, "F" asks first, and "N" as well as any other string keeps it.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("movement");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<double>("old");
        QTest::addColumn<QDate>("oldDate");
        QTest::addColumn<double>("delta");
        QTest::addColumn<int>("answer"); // -1 none, 0 No, 1 Yes
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QDate>("newDate");
        QTest::addColumn<QDate>("newPrevious");

        // Movements and actions are stored as int so they fit plain QTest columns.
        const int rc = int(Movement::Receipt), is = int(Movement::Issue), ts = int(Movement::TransferSource),
                  tt = int(Movement::TransferTarget);
        const int ins = int(ChangeOutcome::Action::Inserted), upd = int(ChangeOutcome::Action::Updated),
                  del = int(ChangeOutcome::Action::Deleted);
        // prev is also what rule() writes into every previous-date column of an existing row.
        const QDate earlier = kDay.addDays(-5), later = kDay.addDays(5), prev = kDay.addDays(-30);
        const QString steigt = msgText(msgkey::LagerortbestandSteigtAufNull);
        const QString sinkt = msgText(msgkey::LagerortbestandSinktAufNull);

        // Date modes (the previous date column here starts as `prev`).
        QTest::newRow("receipt, new row") << "N" << rc << false << 0.0 << QDate() << 5.0 << -1 << QString()
                                          << ins << 5.0 << kDay << QDate();
        // The stored date is older than the booking, so kDay replaces it and the old date moves to
        // the previous column.
        QTest::newRow("receipt, later: ersetzen")
            << "N" << rc << true << 3.0 << earlier << 5.0 << -1 << QString() << upd << 8.0 << kDay << earlier;
        // The stored date is newer than, or equal to, the booking, so both the date and the
        // previous date stay.
        QTest::newRow("receipt, earlier: nicht_ersetzen")
            << "N" << rc << true << 3.0 << later << 5.0 << -1 << QString() << upd << 8.0 << later << prev;
        QTest::newRow("receipt, same day: nicht_ersetzen")
            << "N" << rc << true << 3.0 << kDay << 5.0 << -1 << QString() << upd << 8.0 << kDay << prev;
        // With no stored date, kDay is set and the empty old date moves into the previous column,
        // which replaces prev with an empty date.
        QTest::newRow("receipt, no date: leer")
            << "N" << rc << true << 3.0 << QDate() << 5.0 << -1 << QString() << upd << 8.0 << kDay << QDate();
        QTest::newRow("issue, later: ersetzen") << "N" << is << true << 10.0 << earlier << -4.0 << -1
                                                << QString() << upd << 6.0 << kDay << earlier;
        // A negative result is allowed; under "J" only exactly 0 deletes, so -2 stays.
        QTest::newRow("issue below zero") << "J" << is << true << 2.0 << earlier << -4.0 << -1 << QString()
                                          << upd << -2.0 << kDay << earlier;
        QTest::newRow("transfer target, new row") << "J" << tt << false << 0.0 << QDate() << 2.0 << -1
                                                  << QString() << ins << 2.0 << kDay << QDate();
        // The transfer tab writes no previous dates.
        QTest::newRow("transfer source, later")
            << "N" << ts << true << 7.0 << earlier << -2.0 << -1 << QString() << upd << 5.0 << kDay << prev;
        // Unlike the receipt case, a transfer with no stored date keeps prev.
        QTest::newRow("transfer target, no date")
            << "N" << tt << true << 7.0 << QDate() << 2.0 << -1 << QString() << upd << 9.0 << kDay << prev;

        // Stock exactly 0 under the three settings.
        QTest::newRow("receipt -5 to 0, N") << "N" << rc << true << -5.0 << earlier << 5.0 << -1 << QString()
                                            << upd << 0.0 << kDay << earlier;
        // Deleted rows leave nothing to read, so their date columns are empty dates.
        QTest::newRow("receipt -5 to 0, J") << "J" << rc << true << -5.0 << earlier << 5.0 << -1 << QString()
                                            << del << 0.0 << QDate() << QDate();
        // Rising from -5 to 0 asks the "steigt" question. Falling to 0 by an issue or a transfer
        // source asks "sinkt".
        QTest::newRow("receipt -5 to 0, F yes")
            << "F" << rc << true << -5.0 << earlier << 5.0 << 1 << steigt << del << 0.0 << QDate() << QDate();
        QTest::newRow("receipt -5 to 0, F no")
            << "F" << rc << true << -5.0 << earlier << 5.0 << 0 << steigt << upd << 0.0 << kDay << earlier;
        QTest::newRow("issue to 0, N")
            << "N" << is << true << 5.0 << later << -5.0 << -1 << QString() << upd << 0.0 << later << prev;
        QTest::newRow("issue to 0, J") << "J" << is << true << 5.0 << later << -5.0 << -1 << QString() << del
                                       << 0.0 << QDate() << QDate();
        QTest::newRow("issue to 0, F yes")
            << "F" << is << true << 5.0 << earlier << -5.0 << 1 << sinkt << del << 0.0 << QDate() << QDate();
        QTest::newRow("issue to 0, F no")
            << "F" << is << true << 5.0 << earlier << -5.0 << 0 << sinkt << upd << 0.0 << kDay << earlier;
        QTest::newRow("transfer source to 0, F yes")
            << "F" << ts << true << 5.0 << earlier << -5.0 << 1 << sinkt << del << 0.0 << QDate() << QDate();
        QTest::newRow("F, not 0: no question") << "F" << is << true << 5.0 << earlier << -4.0 << -1
                                               << QString() << upd << 1.0 << kDay << earlier;
        QTest::newRow("other setting counts as N") << "X" << is << true << 5.0 << earlier << -5.0 << -1
                                                   << QString() << upd << 0.0 << kDay << earlier;
        // 0.1 + 0.2 - 0.3 is 0 once rounded to six decimals.
        QTest::newRow("rounding to 0, J") << "J" << is << true << 0.1 + 0.2 << earlier << -0.3 << -1
                                          << QString() << del << 0.0 << QDate() << QDate();
    }
    // Builds one change, checks the question foreseen before booking, books it with the scripted
    // answer, then checks the action, the stock and all six date columns.
    void rule() {
        QFETCH(QString, setting);
        QFETCH(int, movement);
        QFETCH(bool, exists);
        QFETCH(double, old);
        QFETCH(QDate, oldDate);
        QFETCH(double, delta);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(int, action);
        QFETCH(double, expected);
        QFETCH(QDate, newDate);
        QFETCH(QDate, newPrevious);

        const QDate prev = kDay.addDays(-30);
        if (exists)
            insertRow(old, oldDate, prev);
        const ReleasePolicy policy = releasePolicyOf(setting);
        const Movement m = Movement(movement);
        StockChange change;
        // The issue and transfer-source factories take a positive quantity, so a delta of -4
        // becomes issue(..., 4).
        switch (m) {
        case Movement::Receipt:
            change = StockChange::receipt(kArtikel, 1, QStringLiteral("R1"), delta, kDay);
            break;
        case Movement::Issue:
            change = StockChange::issue(kArtikel, 1, QStringLiteral("R1"), -delta, kDay);
            break;
        case Movement::TransferSource:
            change = StockChange::transferSource(kArtikel, 1, QStringLiteral("R1"), -delta, kDay);
            break;
        case Movement::TransferTarget:
            change = StockChange::transferTarget(kArtikel, 1, QStringLiteral("R1"), delta, kDay);
            break;
        }

        // Step 1: the question is known before the transaction.
        const QList<ReleaseQuestion> questions = pendingQuestions(m_conn, policy, {change});
        QCOMPARE(questions.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty())
            QCOMPARE(questions.first().question.text, question);

        ReleaseAnswers answers;
        // -1 leaves the answers empty; 0 and 1 record No or Yes for the change's key.
        if (answer >= 0)
            answers.set(change.key, answer == 1);
        const ChangeOutcome out = book(policy, change, answers);
        QCOMPARE(int(out.action), action);
        QCOMPARE(out.newBestand, expected);

        const RowDates row = readRow(m_conn, 1, QStringLiteral("R1"));
        // The row exists afterwards exactly when the action was not Deleted.
        QCOMPARE(row.exists, action != int(ChangeOutcome::Action::Deleted));
        if (!row.exists)
            return;
        QCOMPARE(row.bestand, expected);
        const int k = dateIndex(m);
        QCOMPARE(row.dates[k], newDate);
        QCOMPARE(row.previous[k], newPrevious);
        // The columns of the other kinds are untouched.
        for (int i = 0; i < 3; ++i) {
            if (i == k)
                continue;
            // insertRow filled every other column with oldDate and prev, and a new row has none.
            QCOMPARE(row.dates[i], exists ? oldDate : QDate());
            QCOMPARE(row.previous[i], exists ? prev : QDate());
        }
    }

    // Rows that are missing or blocked fail the booking; nothing is written.
    void refusals() {
        // An issue or a transfer out of a missing row throws DbError, and the check below confirms
        // nothing was inserted.
        QVERIFY_THROWS_EXCEPTION(
            db::DbError,
            book(ReleasePolicy::Keep, StockChange::issue(kArtikel, 1, QStringLiteral("R1"), 1, kDay), {}));
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, book(ReleasePolicy::Keep,
                              StockChange::transferSource(kArtikel, 1, QStringLiteral("R1"), 1, kDay), {}));
        QVERIFY(!readRow(m_conn, 1, QStringLiteral("R1")).exists);

        // A row marked "J" in GESPERRT blocks issues from it.
        insertRow(5, kDay.addDays(-3), {}, QStringLiteral("J"));
        try {
            book(ReleasePolicy::Keep, StockChange::issue(kArtikel, 1, QStringLiteral("R1"), 1, kDay), {});
            QFAIL("an issue from a blocked row was booked");
        } catch (const db::DbError& e) {
            // The error names the step from the catalogue and has the Refused kind, so callers can
            // tell a refusal apart from other database errors.
            QCOMPARE(e.step(), msgText(msgkey::BuchungFehlerLagerorte));
            QCOMPARE(e.kind(), db::ErrorKind::Refused);
        }
        // A receipt onto the blocked row is fine.
        book(ReleasePolicy::Keep, StockChange::receipt(kArtikel, 1, QStringLiteral("R1"), 1, kDay), {});
        // 5 + 1 = 6: the receipt reached the blocked row.
        QCOMPARE(readRow(m_conn, 1, QStringLiteral("R1")).bestand, 6.0);
    }

    // The transfer back to the main location: the target row goes without a question under
    // "F", the source row is never deleted.
    void zeroOverrides() {
        // -2 + 2 = 0 under Ask, yet DeleteUnlessKeep raises no question and deletes the row.
        insertRow(-2, kDay.addDays(-3), {});
        StockChange target = StockChange::receipt(kArtikel, 1, QStringLiteral("R1"), 2, kDay);
        target.movement = Movement::TransferTarget;
        target.onZero = StockChange::OnZero::DeleteUnlessKeep;
        QVERIFY(pendingQuestions(m_conn, ReleasePolicy::Ask, {target}).isEmpty());
        QCOMPARE(book(ReleasePolicy::Ask, target, {}).action, ChangeOutcome::Action::Deleted);

        // The row was deleted above, so it is written again. Under the Delete policy NeverDelete
        // keeps it at 2 - 2 = 0.
        insertRow(2, kDay.addDays(-3), {});
        StockChange source = StockChange::issue(kArtikel, 1, QStringLiteral("R1"), 2, kDay);
        source.movement = Movement::TransferSource;
        source.onZero = StockChange::OnZero::NeverDelete;
        QCOMPARE(book(ReleasePolicy::Delete, source, {}).action, ChangeOutcome::Action::Updated);
        const RowDates row = readRow(m_conn, 1, QStringLiteral("R1"));
        QCOMPARE(row.bestand, 0.0);
        // insertRow left the previous columns empty; the old transfer date kDay-3 is expected
        // there after this transfer.
        QCOMPARE(row.previous[2], kDay.addDays(-3)); // movement lists and this transfer keep it
    }

    // Several changes of one row in one booking see each other; the question comes once.
    void severalChangesOneRow() {
        // Stock 3: the issue leaves 0 and raises a question, and "out" appears twice but is asked
        // only once. Answering No keeps the row, so the receipt gives 4 and the second issue gives
        // 1.
        insertRow(3, kDay.addDays(-3), {});
        const StockChange out = StockChange::issue(kArtikel, 1, QStringLiteral("R1"), 3, kDay);
        const StockChange back = StockChange::receipt(kArtikel, 1, QStringLiteral("R1"), 4, kDay);
        const QList<ReleaseQuestion> q = pendingQuestions(m_conn, ReleasePolicy::Ask, {out, back, out});
        QCOMPARE(q.size(), 1);
        ReleaseAnswers answers;
        answers.set(out.key, false);
        // Called without book() so that all three changes share one transaction and one locked
        // list.
        db::Transaction t(m_conn);
        QList<LocationRow> rows = lockArticleRows(m_conn, kArtikel);
        QCOMPARE(applyStockChange(m_conn, ReleasePolicy::Ask, out, rows, answers).newBestand, 0.0);
        QCOMPARE(applyStockChange(m_conn, ReleasePolicy::Ask, back, rows, answers).newBestand, 4.0);
        QCOMPARE(applyStockChange(m_conn, ReleasePolicy::Ask, out, rows, answers).newBestand, 1.0);
        t.commit();
        QCOMPARE(readRow(m_conn, 1, QStringLiteral("R1")).bestand, 1.0);
    }

    // The premise of a question is checked again under the lock: another workstation changed
    // the row between the questions and the booking.
    void premiseChangedBetweenQuestionAndBooking() {
        // A second connection writes the row between the question and the booking.
        db::Connection other = m_inst->openLager(QStringLiteral("other"));
        const StockChange issue = StockChange::issue(kArtikel, 1, QStringLiteral("R1"), 5, kDay);
        auto booking = [&](const ReleaseAnswers& answers) {
            db::Transaction t(m_conn);
            QList<LocationRow> rows = lockArticleRows(m_conn, kArtikel);
            const ChangeOutcome out = applyStockChange(m_conn, ReleasePolicy::Ask, issue, rows, answers);
            t.commit();
            return out;
        };

        // No question foreseen (stock 8), but the row holds 5 when the booking locks it.
        insertRow(8, kDay.addDays(-3), {});
        QList<ReleaseQuestion> questions = pendingQuestions(m_conn, ReleasePolicy::Ask, {issue});
        QVERIFY(questions.isEmpty());
        sql(other, QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = 5"));
        test::ScriptedAsker yes({app::Answer::Yes});
        ChangeOutcome out = runBookingWithReleaseQuestions(yes, questions, booking);
        QCOMPARE(yes.asked, QStringList{msgText(msgkey::LagerortbestandSinktAufNull)});
        QCOMPARE(out.action, ChangeOutcome::Action::Deleted);
        QVERIFY(!readRow(m_conn, 1, QStringLiteral("R1")).exists);

        // Asked at stock 5, but the row holds 7 by then: the answer no longer applies.
        insertRow(5, kDay.addDays(-3), {});
        questions = pendingQuestions(m_conn, ReleasePolicy::Ask, {issue});
        QCOMPARE(questions.size(), 1);
        sql(other, QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = 7"));
        test::ScriptedAsker yesAgain({app::Answer::Yes});
        out = runBookingWithReleaseQuestions(yesAgain, questions, booking);
        QCOMPARE(yesAgain.asked.size(), 1);
        QCOMPARE(out.action, ChangeOutcome::Action::Updated);
        QCOMPARE(readRow(m_conn, 1, QStringLiteral("R1")).bestand, 2.0);

        // An unanswered question stops before anything is written.
        sql(other, QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = 5"));
        // An asker with no scripted answers leaves the question open. The booking throws
        // QuestionUnanswered, and the stock stays 5.
        test::ScriptedAsker none;
        QVERIFY_THROWS_EXCEPTION(app::QuestionUnanswered,
                                 runBookingWithReleaseQuestions(
                                     none, pendingQuestions(m_conn, ReleasePolicy::Ask, {issue}), booking));
        QCOMPARE(readRow(m_conn, 1, QStringLiteral("R1")).bestand, 5.0);
    }

    void mainLocationAndBlock() {
        // Three rows; only R1 gets "J" in the last argument, and mainLocation then reports R1.
        for (const char* ort : {"R1", "R2", "R3"})
            addRow(m_conn, kArtikel, 1, QLatin1String(ort), 1, {},
                   qstrcmp(ort, "R1") == 0 ? QStringLiteral("J") : QStringLiteral("N"));
        QVERIFY(mainLocation(m_conn, kArtikel) == (LocationRef{1, QStringLiteral("R1")}));

        // Moving the main location to R3 leaves exactly one row marked "J".
        setMainLocation(m_conn, {kArtikel, 1, QStringLiteral("R3")}, true);
        QVERIFY(mainLocation(m_conn, kArtikel) == (LocationRef{1, QStringLiteral("R3")}));
        QCOMPARE(
            test::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM Lagerorte WHERE HAUPTLAGERORT = 'J'"))
                .toInt(),
            1);
        // Clearing the flag on R3 leaves the article with no main location.
        setMainLocation(m_conn, {kArtikel, 1, QStringLiteral("R3")}, false);
        QVERIFY(!mainLocation(m_conn, kArtikel));
        try {
            // A location with no row is refused with the HauptlagerortFehler text, not with a
            // database error.
            setMainLocation(m_conn, {kArtikel, 1, QStringLiteral("R9")}, true);
            QFAIL("a missing row became the main location");
        } catch (const Refused& r) {
            QCOMPARE(r.text(), settings::MessageCatalogue::builtIn().text(msg::HauptlagerortFehler));
        }

        setIssueBlock(m_conn, {kArtikel, 1, QStringLiteral("R2")}, true);
        // articleLocations sorts by location descending, so R3, R2, R1 puts the blocked R2 at
        // index 1.
        QList<LocationRow> rows = articleLocations(m_conn, kArtikel);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].key.ort, QStringLiteral("R3")); // descending
        QVERIFY(rows[1].gesperrt && !rows[0].gesperrt && !rows[2].gesperrt);
        setIssueBlock(m_conn, {kArtikel, 1, QStringLiteral("R2")}, false);
        QVERIFY(!articleLocations(m_conn, kArtikel)[1].gesperrt);
        // Blocking a missing row throws DbError, unlike setMainLocation's Refused.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 setIssueBlock(m_conn, {kArtikel, 1, QStringLiteral("R9")}, true));
    }

    void freeStockAndCleanUp() {
        // Stock in warehouse 99 is kept out of the free figure: frei stays 0 and lager99 holds 7.
        addRow(m_conn, kArtikel, 99, QStringLiteral("Q"), 7);
        QCOMPARE(freeStock(m_conn, kArtikel).frei, 0.0);
        QCOMPARE(freeStock(m_conn, kArtikel).lager99, 7.0);
        addRow(m_conn, kArtikel, 2, QStringLiteral("R1"), 2.5);
        addRow(m_conn, kArtikel, 1, QStringLiteral("R1"), 0);
        addRow(m_conn, QStringLiteral("B-1"), 1, QStringLiteral("R1"), 0);
        addRow(m_conn, QStringLiteral("C-1"), 1, QStringLiteral("R1"), 4);
        // Only kArtikel counts: its 2.5 in warehouse 2 plus 0 in warehouse 1 gives "2,5". Without
        // a figure the title ends in "n.v.)".
        QCOMPARE(locationListTitle(freeStock(m_conn, kArtikel)),
                 msgText(msgkey::ArtikelLagerorteTitelAnfang) + QStringLiteral("2,5)"));
        QCOMPARE(locationListTitle(FreeStock{false, 0, 0}),
                 msgText(msgkey::ArtikelLagerorteTitelAnfang) + QStringLiteral("n.v.)"));

        // Keep deletes nothing. Ask deletes the two zero rows at 1 | R1, kArtikel's and B-1's,
        // while C-1 with 4 stays. Of five rows three remain.
        QCOMPARE(clearEmptyRows(m_conn, ReleasePolicy::Keep, {1, QStringLiteral("R1")}), 0);
        QCOMPARE(clearEmptyRows(m_conn, ReleasePolicy::Ask, {1, QStringLiteral("R1")}), 2);
        QCOMPARE(test::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM Lagerorte")).toInt(), 3);
    }
};

QTEST_GUILESS_MAIN(TestStockRule)
#include "tst_stockrule.moc"
