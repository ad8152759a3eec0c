// Reversing the newest receipt or issue: what it restores, which movement it offers, and that it
// changes nothing when the newest movement changed after the user confirmed it.
#include "histfixture.h"
#include "movements/reversal.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QTest>
#include <functional>

using namespace tolvex;
using namespace tolvex::movements;
using locations::ReleasePolicy;
using test::addRow;
using test::day;
using test::JournalRow;
using test::scalar;
using test::sql;

namespace {

const QString kArt = QStringLiteral("R-1");
const QDate d1(2024, 3, 1);
const QDate d2(2024, 3, 5);

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

struct Article {
    double bestand = 0;
    double paletten = 0;
    QDate letzterWe, letzterWa;
};

Article readArticle(const db::Connection& c) {
    db::Query q(c, QStringLiteral("test"));
    q.prepare(
         QStringLiteral("SELECT LAGERBESTAND, LAGERBESTAND_PALETTEN, LETZTER_WE, LETZTER_WA FROM Stammdaten "
                        "WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), kArt)
        .exec();
    Article a;
    if (q.next())
        a = {q.number(QStringLiteral("LAGERBESTAND")), q.number(QStringLiteral("LAGERBESTAND_PALETTEN")),
             q.date(QStringLiteral("LETZTER_WE")), q.date(QStringLiteral("LETZTER_WA"))};
    return a;
}

struct Row {
    bool exists = false;
    double bestand = 0;
    QDate eingang, vorEingang, ausgang, vorAusgang;
};

Row readRow(const db::Connection& c, const QString& ort = QStringLiteral("R1")) {
    db::Query q(c, QStringLiteral("test"));
    q.prepare(
         QStringLiteral("SELECT LAGERORTBESTAND, EINGANGSDATUM, VORLETZTES_EINGANGSDATUM, AUSGANGSDATUM, "
                        "VORLETZTES_AUSGANGSDATUM FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND LAGER = 1 AND "
                        "LAGERORT = :P2"))
        .bind(QStringLiteral("P1"), kArt)
        .bind(QStringLiteral("P2"), ort)
        .exec();
    Row r;
    if (q.next())
        r = {true,
             q.number(QStringLiteral("LAGERORTBESTAND")),
             q.date(QStringLiteral("EINGANGSDATUM")),
             q.date(QStringLiteral("VORLETZTES_EINGANGSDATUM")),
             q.date(QStringLiteral("AUSGANGSDATUM")),
             q.date(QStringLiteral("VORLETZTES_AUSGANGSDATUM"))};
    return r;
}

// An asker that runs an action when it is asked a question (another workstation at work).
class InterferingAsker : public test::ScriptedAsker {
public:
    using ScriptedAsker::ScriptedAsker;
    std::function<void()> onAsk;
    app::Answer ask(const app::Question& q, bool* off) override {
        if (onAsk) {
            onAsk();
            onAsk = nullptr;
        }
        return ScriptedAsker::ask(q, off);
    }
};

JournalRow row(const QDate& d, const QString& t, double menge, double akt,
               const QString& ort = QStringLiteral("R1")) {
    JournalRow r;
    r.artikel = kArt;
    r.datum = d;
    r.uhrzeit = t;
    r.menge = menge;
    r.aktGesamt = akt;
    r.ort = ort;
    return r;
}

} // namespace

class TestReversal : public QObject {
    Q_OBJECT

    test::SharedInstallation m_db;
    const db::Connection& c() const { return m_db.lager(); }

private Q_SLOTS:
    void initTestCase() { TOLVEX_OPEN_SHARED(m_db); }

    void init() {
        for (const char* t : {"Eingang", "Ausgang", "Umbuch"})
            sql(c(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        test::clearLocations(c());
        test::addArticle(c(), kArt);
    }

    void cleanupTestCase() { m_db.close(); }

    // The only receipt: stock and pallets back to 0, LETZTER_WE empty; the location row keeps
    // stock 0 without a receipt date ("N") or goes ("J").
    void onlyReceipt_data() {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("rowStays");
        QTest::newRow("N") << int(ReleasePolicy::Keep) << true;
        QTest::newRow("J") << int(ReleasePolicy::Delete) << false;
    }
    void onlyReceipt() {
        QFETCH(int, policy);
        QFETCH(bool, rowStays);
        test::setArticle(c(), kArt, 5, d1, {});
        addRow(c(), kArt, 1, QStringLiteral("R1"), 5);
        test::setRowDates(c(), kArt, 1, QStringLiteral("R1"), d1, {});
        test::addReceipt(c(), row(d1, QStringLiteral("10:00:00"), 5, 5));

        test::ScriptedAsker asker({app::Answer::Yes});
        const StornoResult r = stornieren(c(), ReleasePolicy(policy), asker, kArt);
        QCOMPARE(int(r.outcome), int(StornoOutcome::Reversed));
        QCOMPARE(asker.asked.value(0),
                 QStringLiteral("Möchten Sie den letzten Wareneingang vom 01.03.2024 mit "
                                "einer Liefermenge von 5 wirklich stornieren (löschen)"));
        QCOMPARE(asker.informed.value(0),
                 QStringLiteral(
                     "Der letzte Wareneingang vom 01.03.2024 mit einer Liefermenge von 5 wurde gelöscht "
                     "und der Lagerbestand des Artikels entsprechend korrigiert"));
        const Article a = readArticle(c());
        QCOMPARE(a.bestand, 0.0);
        QCOMPARE(a.paletten, 0.0);
        QVERIFY(!a.letzterWe.isValid());
        const Row lr = readRow(c());
        QCOMPARE(lr.exists, rowStays);
        if (rowStays) {
            QCOMPARE(lr.bestand, 0.0);
            QVERIFY(!lr.eingang.isValid());
        }
        QCOMPARE(test::countRows(c(), QStringLiteral("Eingang")), 0);
    }

    // Two receipts on different days, the newer reversed: LETZTER_WE the older day, the
    // location's receipt date its previous date, which becomes empty. A second reversal then
    // empties the date (one previous date per direction).
    void twoReceiptsThenTwoReversals() {
        test::setArticle(c(), kArt, 8, d2, {});
        addRow(c(), kArt, 1, QStringLiteral("R1"), 8);
        test::setRowDates(c(), kArt, 1, QStringLiteral("R1"), d2, d1);
        test::addReceipt(c(), row(d1, QStringLiteral("09:00:00"), 3, 3));
        test::addReceipt(c(), row(d2, QStringLiteral("08:00:00"), 5, 8));

        test::ScriptedAsker asker({app::Answer::Yes, app::Answer::Yes});
        QCOMPARE(int(stornieren(c(), ReleasePolicy::Keep, asker, kArt).outcome),
                 int(StornoOutcome::Reversed));
        Article a = readArticle(c());
        QCOMPARE(a.bestand, 3.0);
        QCOMPARE(a.paletten, 1.0); // 3 / 10 rounded up
        QCOMPARE(a.letzterWe, d1);
        Row lr = readRow(c());
        QCOMPARE(lr.bestand, 3.0);
        QCOMPARE(lr.eingang, d1);
        QVERIFY(!lr.vorEingang.isValid());

        QCOMPARE(int(stornieren(c(), ReleasePolicy::Keep, asker, kArt).outcome),
                 int(StornoOutcome::Reversed));
        a = readArticle(c());
        QCOMPARE(a.bestand, 0.0);
        QVERIFY(!a.letzterWe.isValid());
        lr = readRow(c());
        QCOMPARE(lr.bestand, 0.0);
        QVERIFY(!lr.eingang.isValid());
        QCOMPARE(test::countRows(c(), QStringLiteral("Eingang")), 0);
    }

    // Two issues on one day, the newer reversed: LETZTER_WA keeps that day, and so does the
    // location's issue date (the earlier issue of that day is still booked).
    void twoIssuesSameDay() {
        test::setArticle(c(), kArt, 4, d1, d2);
        addRow(c(), kArt, 1, QStringLiteral("R1"), 4);
        test::setRowDates(c(), kArt, 1, QStringLiteral("R1"), d1, {}, d2, d1);
        test::addReceipt(c(), row(d1, QStringLiteral("08:00:00"), 10, 10));
        test::addIssue(c(), row(d1, QStringLiteral("12:00:00"), 2, 8));
        test::addIssue(c(), row(d2, QStringLiteral("10:00:00"), 1, 7));
        test::addIssue(c(), row(d2, QStringLiteral("11:00:00"), 3, 4));

        test::ScriptedAsker asker({app::Answer::Yes});
        QCOMPARE(int(stornieren(c(), ReleasePolicy::Keep, asker, kArt).outcome),
                 int(StornoOutcome::Reversed));
        QVERIFY(asker.asked.value(0).contains(
            QStringLiteral("Warenausgang vom 05.03.2024 mit einer Liefermenge von 3")));
        const Article a = readArticle(c());
        QCOMPARE(a.bestand, 7.0);
        QCOMPARE(a.letzterWa, d2);
        QCOMPARE(a.letzterWe, d1);
        const Row lr = readRow(c());
        QCOMPARE(lr.bestand, 7.0);
        QCOMPARE(lr.ausgang, d2);
        QCOMPARE(lr.vorAusgang, d1);
        QCOMPARE(test::countRows(c(), QStringLiteral("Ausgang")), 2);
    }

    // The only issue had emptied its row, which was deleted: the row comes back with the issued
    // quantity and no dates; LETZTER_WA becomes empty.
    void issueThatDeletedItsRow() {
        test::setArticle(c(), kArt, 0, d1, d2);
        test::addReceipt(c(), row(d1, QStringLiteral("08:00:00"), 5, 5));
        test::addIssue(c(), row(d2, QStringLiteral("08:00:00"), 5, 0));

        test::ScriptedAsker asker({app::Answer::Yes});
        QCOMPARE(int(stornieren(c(), ReleasePolicy::Delete, asker, kArt).outcome),
                 int(StornoOutcome::Reversed));
        const Article a = readArticle(c());
        QCOMPARE(a.bestand, 5.0);
        QVERIFY(!a.letzterWa.isValid());
        const Row lr = readRow(c());
        QVERIFY(lr.exists);
        QCOMPARE(lr.bestand, 5.0);
        QVERIFY(!lr.eingang.isValid());
        QVERIFY(!lr.ausgang.isValid());
    }

    // Which movement is offered: the later of the newest receipt and issue; equal date and time
    // choose the issue; transfers are never offered.
    void offeredMovement_data() {
        QTest::addColumn<QString>("receiptTime");
        QTest::addColumn<QString>("issueTime");
        QTest::addColumn<bool>("transferLater");
        QTest::addColumn<int>("expected");
        QTest::newRow("same time") << "10:00:00"
                                   << "10:00:00" << false << int(ReversalKind::Issue);
        QTest::newRow("receipt later") << "10:00:01"
                                       << "10:00:00" << false << int(ReversalKind::Receipt);
        QTest::newRow("issue later") << "09:59:59"
                                     << "10:00:00" << false << int(ReversalKind::Issue);
        QTest::newRow("transfer newest") << "10:00:01"
                                         << "10:00:00" << true << int(ReversalKind::Receipt);
    }
    void offeredMovement() {
        QFETCH(QString, receiptTime);
        QFETCH(QString, issueTime);
        QFETCH(bool, transferLater);
        QFETCH(int, expected);
        test::addReceipt(c(), row(d2, receiptTime, 4, 4));
        test::addIssue(c(), row(d2, issueTime, 1, 3));
        if (transferLater)
            test::addTransfer(c(), kArt, d2.addDays(3), QStringLiteral("23:00:00"), 1, QStringLiteral("R1"),
                              QStringLiteral("R2"));
        const std::optional<ReversalCandidate> m = newestMovement(c(), kArt);
        QVERIFY(m);
        QCOMPARE(int(m->kind), expected);
        QCOMPARE(m->lieferdatum, d2);
    }

    // Receipts sharing the newest date and time, around the size of the first window read: the
    // one with the highest ID is offered, and while others of its group remain the next-newest
    // date is that same date (the older receipt only counts when the group is one row).
    void newestGroup_data() {
        QTest::addColumn<int>("groupSize");
        for (int n : {1, 2, 7, 8, 9, 20})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void newestGroup() {
        QFETCH(int, groupSize);
        test::addReceipt(c(), row(d1, QStringLiteral("09:00:00"), 1, 1));
        for (int i = 0; i < groupSize; ++i)
            test::addReceipt(c(), row(d2, QStringLiteral("10:00:00"), 1, 2 + i));
        const std::optional<ReversalCandidate> m = newestMovement(c(), kArt);
        QVERIFY(m);
        QCOMPARE(int(m->kind), int(ReversalKind::Receipt));
        QCOMPARE(m->id, scalar(c(), QStringLiteral("SELECT MAX(ID) FROM Eingang")).toLongLong());
        QCOMPARE(m->lieferdatum, d2);
        QCOMPARE(m->previousDate, groupSize == 1 ? d1 : d2);
    }

    // No movements: the message, nothing asked. "No" to the movement's question: nothing changes.
    void refusals() {
        test::ScriptedAsker none;
        QCOMPARE(int(stornieren(c(), ReleasePolicy::Keep, none, kArt).outcome),
                 int(StornoOutcome::NoMovements));
        QVERIFY(none.asked.isEmpty());
        QCOMPARE(none.informed, QStringList{cat().text(msg::KeineWarenbewegungenZumStornieren)});

        test::setArticle(c(), kArt, 5, d1, {});
        addRow(c(), kArt, 1, QStringLiteral("R1"), 5);
        test::addReceipt(c(), row(d1, QStringLiteral("10:00:00"), 5, 5));
        test::ScriptedAsker no({app::Answer::No});
        QCOMPARE(int(stornieren(c(), ReleasePolicy::Keep, no, kArt).outcome),
                 int(StornoOutcome::NotConfirmed));
        QCOMPARE(no.informed, QStringList{cat().text(msg::WarenbewegungNichtStorniert)});
        QCOMPARE(readArticle(c()).bestand, 5.0);
        QCOMPARE(test::countRows(c(), QStringLiteral("Eingang")), 1);
    }

    // Between the question and the transaction another workstation books a newer receipt, or
    // reverses the confirmed one: nothing is written and the user is told.
    void newestChangedMeanwhile_data() {
        QTest::addColumn<bool>("bookNewer");
        QTest::newRow("newer receipt booked") << true;
        QTest::newRow("confirmed row reversed") << false;
    }
    void newestChangedMeanwhile() {
        QFETCH(bool, bookNewer);
        test::setArticle(c(), kArt, 8, d2, {});
        addRow(c(), kArt, 1, QStringLiteral("R1"), 8);
        test::setRowDates(c(), kArt, 1, QStringLiteral("R1"), d2, d1);
        test::addReceipt(c(), row(d1, QStringLiteral("09:00:00"), 3, 3));
        test::addReceipt(c(), row(d2, QStringLiteral("08:00:00"), 5, 8));

        db::Connection other = m_db.installation().openLager(QStringLiteral("other"));
        InterferingAsker asker({app::Answer::Yes});
        asker.onAsk = [&] {
            if (bookNewer)
                test::addReceipt(other, row(d2, QStringLiteral("08:30:00"), 1, 9));
            else
                sql(other, QStringLiteral("DELETE FROM Eingang WHERE LIEFERDATUM = :P1"), {day(d2)});
        };
        const StornoResult r = stornieren(c(), ReleasePolicy::Keep, asker, kArt);
        QCOMPARE(int(r.outcome), int(StornoOutcome::Changed));
        QCOMPARE(asker.informed, QStringList{cat().text(msgkey::StornoGeaendert)});
        const Article a = readArticle(c());
        QCOMPARE(a.bestand, 8.0);
        QCOMPARE(a.letzterWe, d2);
        const Row lr = readRow(c());
        QCOMPARE(lr.bestand, 8.0);
        QCOMPARE(lr.eingang, d2);
        QCOMPARE(lr.vorEingang, d1);
        QCOMPARE(test::countRows(c(), QStringLiteral("Eingang")), bookNewer ? 3 : 1);
    }

    // "F": the location row would reach 0; the question of the kind is asked before the
    // transaction, "Yes" deletes the row, "No" keeps it with stock 0.
    void releaseQuestion_data() {
        QTest::addColumn<bool>("issue");
        QTest::addColumn<bool>("release");
        QTest::newRow("receipt, yes") << false << true;
        QTest::newRow("receipt, no") << false << false;
        QTest::newRow("issue below zero, yes") << true << true;
    }
    void releaseQuestion() {
        QFETCH(bool, issue);
        QFETCH(bool, release);
        if (issue) {
            // The issue had taken the row from 0 to -2.
            test::setArticle(c(), kArt, -2, {}, d1);
            addRow(c(), kArt, 1, QStringLiteral("R1"), -2);
            test::addIssue(c(), row(d1, QStringLiteral("10:00:00"), 2, -2));
        } else {
            test::setArticle(c(), kArt, 5, d1, {});
            addRow(c(), kArt, 1, QStringLiteral("R1"), 5);
            test::addReceipt(c(), row(d1, QStringLiteral("10:00:00"), 5, 5));
        }
        test::ScriptedAsker asker({app::Answer::Yes, release ? app::Answer::Yes : app::Answer::No});
        QCOMPARE(int(stornieren(c(), ReleasePolicy::Ask, asker, kArt).outcome), int(StornoOutcome::Reversed));
        QCOMPARE(asker.asked.value(1), cat().text(issue ? msgkey::LagerortbestandSteigtAufNull
                                                        : msgkey::LagerortbestandSinktAufNull));
        QCOMPARE(readRow(c()).exists, !release);
        QCOMPARE(readArticle(c()).bestand, 0.0);
    }

    // A receipt whose location row is gone cannot be reversed: the error, nothing changed.
    void failureLeavesNothing() {
        test::setArticle(c(), kArt, 5, d1, {});
        test::addReceipt(c(), row(d1, QStringLiteral("10:00:00"), 5, 5));
        test::ScriptedAsker asker({app::Answer::Yes});
        const StornoResult r = stornieren(c(), ReleasePolicy::Keep, asker, kArt);
        QCOMPARE(int(r.outcome), int(StornoOutcome::Failed));
        QCOMPARE(asker.errors, QStringList{cat().text(msg::StornoFehler)});
        QVERIFY(r.detail.contains(cat().text(msg::StornoWeLagerorteFehler)));
        const Article a = readArticle(c());
        QCOMPARE(a.bestand, 5.0);
        QCOMPARE(a.letzterWe, d1);
        QCOMPARE(test::countRows(c(), QStringLiteral("Eingang")), 1);
    }
};

QTEST_GUILESS_MAIN(TestReversal)
#include "tst_reversal.moc"
