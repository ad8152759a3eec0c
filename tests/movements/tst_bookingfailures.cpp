// A failure at any step of a booking's transaction leaves nothing behind: article, location rows,
// journal, serial rows, counter and remembered remarks stay as they were, and the user gets the
// booking's summary message. A transient failure (update conflict) is retried and books once.
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/transfer.h"
#include "movfixture.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;

// These registrations let the enums be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(tolvex::movements::Kind)
Q_DECLARE_METATYPE(tolvex::movements::Step)

namespace {
const QString kArtikel = QStringLiteral("A1");
// This is the booking date for every case. Batch C1 is dated the day before.
const QDate kDay(2024, 3, 10);

// An empty type, thrown to stand for an exception that is not a database error.
struct Injected {};
} // namespace

class TestBookingFailures : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

    // Books one movement of the given kind for A1 with number 6 and one remark, passing the hook
    // into the booking flow. A receipt brings in 1 to R02 with a new serial. An issue takes out
    // all 10 of R01 from batch C1. A transfer moves all 10 from R01 to R02. Kind::Transfer leaves
    // the switch and reaches the shared transfer code after it.
    Result book(Kind kind, const StepHook& hook, app::Asker& asker) {
        Remarks remarks;
        remarks[0] = QStringLiteral("gemerkt?");
        switch (kind) {
        case Kind::Receipt: {
            ReceiptInput in;
            in.artikelnummer = kArtikel;
            in.datum = kDay;
            in.menge = QStringLiteral("1");
            in.lagerort = QStringLiteral("1 | R02");
            in.nummer = QStringLiteral("6");
            in.bemerkungen = remarks;
            in.serien = {{QStringLiteral("S-NEU"), QStringLiteral("1"), QStringLiteral("1.1.30")}};
            return bookReceipt(*fx.session, asker, in, test::BookingFixture::flow(hook));
        }
        case Kind::Issue: {
            IssueInput in;
            in.artikelnummer = kArtikel;
            in.datum = kDay;
            in.menge = QStringLiteral("10");
            in.lagerort = QStringLiteral("1 | R01");
            in.nummer = QStringLiteral("6");
            in.bemerkungen = remarks;
            in.serien = {{QStringLiteral("C1"), QStringLiteral("10")}};
            return bookIssue(*fx.session, asker, in, test::BookingFixture::flow(hook));
        }
        case Kind::Transfer:
            break;
        }
        TransferInput in;
        in.artikelnummer = kArtikel;
        in.datum = kDay;
        in.menge = QStringLiteral("10");
        in.von = QStringLiteral("1 | R01");
        in.nach = QStringLiteral("1 | R02");
        in.nummer = QStringLiteral("6");
        in.bemerkungen = remarks;
        return bookTransfer(*fx.session, asker, in, test::BookingFixture::flow(hook));
    }

private slots:
    void initTestCase() {
        qputenv("TOLVEX_LOCK_TIMEOUT", "1"); // a held row fails each attempt after a second
        TOLVEX_OPEN_FIXTURE(fx);
    }
    void init() {
        fx.reset();
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        fx.setSetting("LAGERORT_FREIGEBEN", QStringLiteral("J")); // the issue and transfer delete a row
        // All three counters start at 5, and every input asks for number 6. A successful booking
        // moves a counter, and counterAdvanced reports it.
        test::sql(fx.lager(), QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = 5, WANUMMER = 5, WUNUMMER = 5"));
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addLocation(1, QStringLiteral("R02"));
        // The total of 10 matches the single R01 row and batch C1. An issue or transfer of 10
        // therefore empties R01, and with LAGERORT_FREIGEBEN = J that row is deleted inside the
        // transaction.
        fx.addArticle(kArtikel, 10);
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 10);
        fx.addSerial(kArtikel, QStringLiteral("C1"), 10, 1, QStringLiteral("R01"), kDay.addDays(-1));
    }

    void failureAtEachStep_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Step>("step");
        // Every kind passes these five steps, giving 15 rows. Three more rows add the
        // kind-specific steps: serials for receipt and issue, the target row for transfer.
        const QList<QPair<const char*, Step>> common{{"Artikel gesperrt", Step::ArticleLocked},
                                                     {"Artikel geschrieben", Step::ArticleWritten},
                                                     {"Lagerort geschrieben", Step::LocationWritten},
                                                     {"Journal geschrieben", Step::JournalWritten},
                                                     {"vor dem Commit", Step::BeforeCommit}};
        for (const auto& [name, step] : common) {
            QTest::addRow("Wareneingang, %s", name) << Kind::Receipt << step;
            QTest::addRow("Warenausgang, %s", name) << Kind::Issue << step;
            QTest::addRow("Warenumbuchung, %s", name) << Kind::Transfer << step;
        }
        QTest::newRow("Wareneingang, Seriennummern geschrieben") << Kind::Receipt << Step::SerialsWritten;
        QTest::newRow("Warenausgang, Seriennummern geschrieben") << Kind::Issue << Step::SerialsWritten;
        QTest::newRow("Warenumbuchung, Zielzeile geschrieben") << Kind::Transfer << Step::TargetWritten;
    }
    void failureAtEachStep() {
        QFETCH(Kind, kind);
        QFETCH(Step, step);
        const QStringList before = fx.snapshot();
        bool hit = false;
        // With no scripted answers, every question gets Yes, so no prompt can end the booking
        // before the hook fires.
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Result r = book(
            kind,
            [&](Step s) {
                // The hook throws only at the chosen step. The hit flag proves that step was
                // reached; otherwise a row could pass with no failure injected at all.
                if (s == step) {
                    hit = true;
                    throw db::DbError(QStringLiteral("Test"), QStringLiteral("eingeschleuster Fehler"));
                }
            },
            asker);
        QVERIFY(hit);
        QCOMPARE(r.status, Status::Failed);
        QCOMPARE(r.message, failureMessage(kind));
        // The summary message is the fixed text for each kind. The database error's own text
        // appears only in detail.
        QVERIFY(r.detail.contains(QStringLiteral("eingeschleuster Fehler")));
        QCOMPARE(fx.snapshot(), before);
        QVERIFY(!r.counterAdvanced);
    }

    // Something other than a database error (a bug, an exception of a hook) rolls back as well.
    void otherExceptionRollsBack() {
        const QStringList before = fx.snapshot();
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Result r = book(
            Kind::Issue,
            [](Step s) {
                // The hook throws at SerialsWritten, late in the issue, after the article, row and
                // journal writes.
                if (s == Step::SerialsWritten)
                    throw Injected{};
            },
            asker);
        QCOMPARE(r.status, Status::Failed);
        QCOMPARE(fx.snapshot(), before);
    }

    void transientFailureIsRetried_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("Wareneingang") << Kind::Receipt;
        QTest::newRow("Warenausgang") << Kind::Issue;
        QTest::newRow("Warenumbuchung") << Kind::Transfer;
    }
    void transientFailureIsRetried() {
        QFETCH(Kind, kind);
        int attempts = 0;
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Result r = book(
            kind,
            [&](Step s) {
                // The first two passes through JournalWritten fail, and the third succeeds, so
                // attempts ends at 3. A single journal row afterwards shows the two failed
                // attempts left nothing behind.
                if (s == Step::JournalWritten && ++attempts < 3)
                    throw db::DbError(QStringLiteral("Test"), QStringLiteral("update conflict"),
                                      db::ErrorKind::UpdateConflict);
            },
            asker);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QCOMPARE(attempts, 3);
        const QString journal = kind == Kind::Receipt ? QStringLiteral("Eingang")
                                : kind == Kind::Issue ? QStringLiteral("Ausgang")
                                                      : QStringLiteral("Umbuch");
        QCOMPARE(fx.count(journal), 1);
        QVERIFY(r.counterAdvanced);
        // The expected totals are: receipt 10 + 1 = 11, issue 10 − 10 = 0, and transfer 10, since
        // a transfer moves stock within the article.
        const double expected = kind == Kind::Receipt ? 11 : kind == Kind::Issue ? 0 : 10;
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), expected);
    }

    // The article row held by an uncommitted change of another workstation: the row that cannot
    // be locked is a lock conflict (repeated, then the booking's failure with the database's
    // text), never an article that is not there.
    void heldArticleRowIsRetriedThenFails() {
        // A second connection holds an uncommitted update on A1's Stammdaten row. The update stays
        // held until the rollback after the booking has returned.
        db::Connection other = fx.inst->openLager(QStringLiteral("halter"));
        db::Transaction held(other);
        test::sql(other,
                  QStringLiteral("UPDATE Stammdaten SET ARTIKELBEZEICHNUNG2 = 'x' WHERE ARTIKELNUMMER = :P1"),
                  {kArtikel});
        test::ScriptedAsker asker({}, app::Answer::Yes);
        QElapsedTimer timer;
        timer.start();
        // No hook is passed, so the held row is the only cause of failure.
        const Result r = book(Kind::Receipt, {}, asker);
        const qint64 waited = timer.elapsed();
        held.rollback();
        QCOMPARE(r.status, Status::Failed);
        QCOMPARE(r.message, failureMessage(Kind::Receipt));
        QVERIFY2(!r.detail.contains(catText(msg::ArtikelnummerNichtGefunden)), qPrintable(r.detail));
        QVERIFY2(waited >= 3000, qPrintable(QString::number(waited))); // six attempts of a second each
        QCOMPARE(fx.count(QStringLiteral("Eingang")), 0);
        // The failed receipt left the total at its starting 10.
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 10.0);
    }
};

QTEST_GUILESS_MAIN(TestBookingFailures)
#include "tst_bookingfailures.moc"
