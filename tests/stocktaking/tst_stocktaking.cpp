// The stocktaking: building the count list, counting, and booking the counts through the stock
// ledger (each article all or nothing, computed from the rows locked at booking time, booked
// articles marked so that a second booking passes them over).
#include "locfixture.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "stocktaking/stocktaking.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::stocktaking;
using test::addArticle;
using test::addRow;

namespace {
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}
QString text(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}
const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");
const QString R1 = QStringLiteral("R1");
const QString R2 = QStringLiteral("R2");
} // namespace

class TestStocktaking : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

    const db::Connection& conn() const { return m_session->lager(); }

    // Article with its location rows; the total is their sum.
    void article(const QString& nr, const QList<QPair<QString, double>>& rows) {
        addArticle(conn(), nr);
        double total = 0;
        for (const auto& [ort, bestand] : rows) {
            addRow(conn(), nr, 1, ort, bestand);
            total += bestand;
        }
        setTotal(nr, total);
    }
    void setTotal(const QString& nr, double total) {
        test::sql(conn(),
                  QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1 WHERE ARTIKELNUMMER = :P2"),
                  {total, nr});
    }
    void build() {
        test::ScriptedAsker yes({}, app::Answer::Yes);
        QVERIFY(rebuildList(*m_session, yes).ok());
    }
    void count(const QString& nr, const QString& ort, double ist) {
        const Outcome o = setCount(*m_session, {nr, 1, ort}, ist);
        QVERIFY2(o.ok(), qPrintable(o.message));
    }
    Outcome book(test::ScriptedAsker& asker, const BookOptions& options = {}) {
        return bookList(*m_session, asker,
                        Header{QDate(2026, 3, 31), QStringLiteral("Meier"), QStringLiteral("Inventur")},
                        options);
    }
    Outcome book() {
        test::ScriptedAsker yes({}, app::Answer::Yes);
        return book(yes);
    }
    // "R1=10;R2=3" in key order.
    QString rows(const QString& nr) {
        db::Query q(conn(), QStringLiteral("test"));
        q.prepare(QStringLiteral("SELECT LAGERORT, LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = :P1 "
                                 "ORDER BY LAGER, LAGERORT"))
            .bind(QStringLiteral("P1"), nr)
            .exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("LAGERORT")) + QLatin1Char('=') +
                       QString::number(q.number(QStringLiteral("LAGERORTBESTAND")));
        return out.join(QLatin1Char(';'));
    }
    double total(const QString& nr) {
        return test::scalar(conn(),
                            QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                            {nr})
            .toDouble();
    }
    // The journal rows of the article: "A 2 13 Inventur" (kind, quantity, new total, remark).
    QStringList journal(const QString& nr) {
        QStringList out;
        for (const QString& table : {QStringLiteral("Eingang"), QStringLiteral("Ausgang")}) {
            db::Query q(conn(), QStringLiteral("test"));
            q.prepare(
                 QStringLiteral("SELECT LIEFERMENGE, AKTGESAMTLAGERBESTAND, BEMERKUNG, LAGER, LIEFERDATUM, "
                                "SACHBEARBEITER FROM ") +
                 table + QStringLiteral(" WHERE ARTIKELNUMMER = :P1"))
                .bind(QStringLiteral("P1"), nr)
                .exec();
            while (q.next()) {
                if (!q.value(QStringLiteral("LAGER")).isNull() ||
                    q.date(QStringLiteral("LIEFERDATUM")) != QDate(2026, 3, 31) ||
                    q.text(QStringLiteral("SACHBEARBEITER")) != QLatin1String("Meier"))
                    out << QStringLiteral("unexpected columns");
                out << table.left(1) + QLatin1Char(' ') +
                           QString::number(q.number(QStringLiteral("LIEFERMENGE"))) + QLatin1Char(' ') +
                           QString::number(q.number(QStringLiteral("AKTGESAMTLAGERBESTAND"))) +
                           QLatin1Char(' ') + q.text(QStringLiteral("BEMERKUNG"));
            }
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }
    void init() {
        test::clearLocations(conn());
        for (const char* t : {"Inventur", "Eingang", "Ausgang"})
            test::sql(conn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        m_session->settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), QStringLiteral("N"));
        article(A, {{R1, 10}, {R2, 5}});
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    // The list holds every location row with its stock as both book and counted stock; an article
    // without rows is not in it. Over a list with counts not booked yet the warning comes first,
    // then 100 and 101; "No" to any keeps the list.
    void buildList() {
        addArticle(conn(), B);
        test::sql(
            conn(),
            QStringLiteral("UPDATE Stammdaten SET ARTIKELBEZEICHNUNG2 = 'zwei' WHERE ARTIKELNUMMER = 'A'"));
        test::ScriptedAsker none;
        QVERIFY(rebuildList(*m_session, none).ok());
        QVERIFY(none.asked.isEmpty());
        QCOMPARE(none.informed, QStringList{text(msg::InventurdatenEingelesen)});
        const QList<CountRow> list = readList(conn(), Sort::Artikelnummer);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].lagerort, R2);
        QCOMPARE(list[1].soll, 5.0);
        QCOMPARE(list[1].ist, 5.0);
        QCOMPARE(list[1].bezeichnung1, QStringLiteral("Artikel A"));
        QCOMPARE(list[1].bezeichnung2, QStringLiteral("zwei"));

        // Uncounted list: 100 and 101 only.
        test::ScriptedAsker plain({app::Answer::Yes, app::Answer::No});
        QCOMPARE(rebuildList(*m_session, plain).status, Status::Stopped);
        QCOMPARE(plain.asked,
                 (QStringList{text(msg::InventurdatenEinlesen), text(msg::InventurdatenWirklichEinlesen)}));

        count(A, R2, 3);
        test::ScriptedAsker no({app::Answer::No});
        QCOMPARE(rebuildList(*m_session, no).status, Status::Stopped);
        QCOMPARE(no.asked, QStringList{text(msgkey::InventurZaehlungenVerloren)});
        QCOMPARE(readList(conn(), Sort::Artikelnummer)[1].ist, 3.0);

        test::ScriptedAsker yes({}, app::Answer::Yes);
        QVERIFY(rebuildList(*m_session, yes).ok());
        QCOMPARE(yes.asked,
                 (QStringList{text(msgkey::InventurZaehlungenVerloren), text(msg::InventurdatenEinlesen),
                              text(msg::InventurdatenWirklichEinlesen)}));
        QCOMPARE(readList(conn(), Sort::Artikelnummer)[1].ist, 5.0);
    }

    // Only finite quantities of 0 or more; rounded to 6 decimals; a booked row keeps its count.
    void counting() {
        build();
        QCOMPARE(setCount(*m_session, {A, 1, R1}, -1).status, Status::Refused);
        QCOMPARE(setCount(*m_session, {A, 1, R1}, qQNaN()).status, Status::Refused);
        QCOMPARE(setCount(*m_session, {A, 1, QStringLiteral("R9")}, 1).status, Status::Refused);
        count(A, R1, 2.0000004);
        QCOMPARE(readList(conn(), Sort::Artikelnummer)[0].ist, 2.0);
        QVERIFY(book().ok());
        const Outcome booked = setCount(*m_session, {A, 1, R1}, 7);
        QCOMPARE(booked.status, Status::Refused);
        QCOMPARE(booked.message, text(msgkey::InventurZeileGebucht));
    }

    // Book stock 10 and 5 (total 15), counted as given, under LAGERORT_FREIGEBEN.
    void bookCounts_data() {
        QTest::addColumn<QString>("freigeben");
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<QString>("rowsAfter");
        QTest::addColumn<double>("totalAfter");
        QTest::addColumn<QStringList>("journalRows");
        QTest::addColumn<int>("corrected");
        QTest::newRow("down") << "N" << 10.0 << 3.0 << "R1=10;R2=3" << 13.0 << QStringList{"A 2 13 Inventur"}
                              << 1;
        QTest::newRow("up") << "N" << 12.5 << 5.0 << "R1=12.5;R2=5" << 17.5
                            << QStringList{"E 2.5 17.5 Inventur"} << 1;
        QTest::newRow("unchanged") << "J" << 10.0 << 5.0 << "R1=10;R2=5" << 15.0 << QStringList{} << 0;
        QTest::newRow("moved, same total") << "N" << 7.0 << 8.0 << "R1=7;R2=8" << 15.0 << QStringList{} << 2;
        QTest::newRow("zero, N keeps")
            << "N" << 10.0 << 0.0 << "R1=10;R2=0" << 10.0 << QStringList{"A 5 10 Inventur"} << 1;
        QTest::newRow("zero, F keeps unasked")
            << "F" << 10.0 << 0.0 << "R1=10;R2=0" << 10.0 << QStringList{"A 5 10 Inventur"} << 1;
        QTest::newRow("zero, J removes")
            << "J" << 10.0 << 0.0 << "R1=10" << 10.0 << QStringList{"A 5 10 Inventur"} << 1;
        QTest::newRow("all zero, J") << "J" << 0.0 << 0.0 << "" << 0.0 << QStringList{"A 15 0 Inventur"} << 2;
    }
    void bookCounts() {
        QFETCH(QString, freigeben);
        QFETCH(double, r1);
        QFETCH(double, r2);
        m_session->settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), freigeben);
        build();
        count(A, R1, r1);
        count(A, R2, r2);
        test::ScriptedAsker asker({app::Answer::Yes});
        const Outcome o = book(asker);
        QVERIFY2(o.ok(), qPrintable(o.message + o.detail));
        QCOMPARE(asker.asked, QStringList{text(msg::InventurBuchen)});
        QFETCH(int, corrected);
        QCOMPARE(o.corrected, corrected);
        QCOMPARE(asker.informed, QStringList{bookedMessage(2, corrected)});
        QTEST(rows(A), "rowsAfter");
        QTEST(total(A), "totalAfter");
        QTEST(journal(A), "journalRows");
    }

    // Computed from the rows as locked at booking time, not from the book stock of the list: a
    // receipt at a counted row after the list was built is corrected back to the count (and the
    // difference journaled); a row created after the list keeps its stock and stays in the total;
    // a counted row removed meanwhile comes back when counted above 0 and stays away at 0.
    void bookAgainstLockedRows_data() {
        QTest::addColumn<double>("r2");
        QTest::addColumn<QString>("rowsAfter");
        QTest::addColumn<double>("totalAfter");
        QTest::addColumn<QStringList>("journalRows");
        QTest::newRow("removed row counted 4")
            << 4.0 << "R1=10;R2=4;R3=7" << 21.0 << QStringList{"A 4 21 Inventur"};
        QTest::newRow("removed row counted 0")
            << 0.0 << "R1=10;R3=7" << 17.0 << QStringList{"A 8 17 Inventur"};
    }
    void bookAgainstLockedRows() {
        build();
        QFETCH(double, r2);
        count(A, R2, r2);
        // After the list: +8 at R1, R2 issued out and removed, R3 received with 7.
        test::sql(conn(), QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = 18 WHERE LAGERORT = 'R1'"));
        test::sql(conn(), QStringLiteral("DELETE FROM Lagerorte WHERE LAGERORT = 'R2'"));
        addRow(conn(), A, 1, QStringLiteral("R3"), 7);
        setTotal(A, 25);
        QVERIFY(book().ok());
        QTEST(rows(A), "rowsAfter");
        QTEST(total(A), "totalAfter");
        QTEST(journal(A), "journalRows");
    }

    // A count changed on another workstation after the booking read the list is booked as it
    // stands when the article is locked, not as it was read.
    void countChangedWhileBooking() {
        build();
        count(A, R2, 3);
        const std::unique_ptr<app::Session> other = m_inst->openSession();
        BookOptions options;
        bool changed = false;
        options.articleHook = [&](const QString&) {
            if (!changed) {
                changed = true;
                QVERIFY(setCount(*other, {A, 1, R2}, 4).ok());
            }
        };
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Outcome o = book(asker, options);
        QVERIFY2(o.ok(), qPrintable(o.message + o.detail));
        QVERIFY(changed);
        QCOMPARE(rows(A), QStringLiteral("R1=10;R2=4"));
        QCOMPARE(total(A), 14.0);
        QCOMPARE(journal(A), QStringList{QStringLiteral("A 1 14 Inventur")});
    }

    // The second booking of the same list books nothing, whatever moved in between.
    void bookTwice() {
        build();
        count(A, R2, 3);
        QVERIFY(book().ok());
        test::sql(conn(), QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = 20 WHERE LAGERORT = 'R1'"));
        setTotal(A, 23);
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Outcome again = book(asker);
        QVERIFY(again.ok());
        QCOMPARE(again.rows, 0);
        QCOMPARE(again.articles, 0);
        QCOMPARE(asker.informed, QStringList{bookedMessage(0, 0)});
        QCOMPARE(rows(A), QStringLiteral("R1=20;R2=3"));
        QCOMPARE(total(A), 23.0);
        QCOMPARE(journal(A).size(), 1);
    }

    // An article failing after its rows, total and journal row were written is undone alone;
    // the other articles are booked, the failure is reported, and booking again books it.
    void articleFailsAlone_data() {
        QTest::addColumn<int>("perTransaction");
        QTest::newRow("each article alone") << 1;
        QTest::newRow("both in one transaction") << 2;
    }
    void articleFailsAlone() {
        article(B, {{QStringLiteral("R3"), 4}});
        build();
        count(A, R2, 3);
        count(B, QStringLiteral("R3"), 6);
        BookOptions options;
        QFETCH(int, perTransaction);
        options.articlesPerTransaction = perTransaction;
        bool failed = false;
        options.stepHook = [&failed](stock::Step s) {
            if (s == stock::Step::JournalWritten && !failed) {
                failed = true;
                throw db::DbError(QStringLiteral("Testfehler"), QStringLiteral("absichtlich"));
            }
        };
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Outcome o = book(asker, options);
        QVERIFY(o.ok());
        QCOMPARE(o.articles, 1);
        QCOMPARE(o.failedArticles, 1);
        QCOMPARE(asker.errors.size(), 1);
        QVERIFY2(asker.errors[0].startsWith(text(msgkey::InventurArtikelFehler).arg(A)),
                 qPrintable(asker.errors[0]));
        QCOMPARE(rows(A), QStringLiteral("R1=10;R2=5"));
        QCOMPARE(total(A), 15.0);
        QVERIFY(journal(A).isEmpty());
        QCOMPARE(rows(B), QStringLiteral("R3=6"));
        QCOMPARE(journal(B), QStringList{QStringLiteral("E 2 6 Inventur")});

        QVERIFY(book().ok());
        QCOMPARE(rows(A), QStringLiteral("R1=10;R2=3"));
        QCOMPARE(journal(B).size(), 1);
    }

    // Refused before anything is asked or written: an empty list (109), an invalid date, a clerk
    // that Latin-1 cannot hold.
    void refusals_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("clerk");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty list") << true << QDate(2026, 3, 31) << "Meier" << text(msg::InventurlisteLeer);
        QTest::newRow("no date") << false << QDate() << "Meier" << text(msgkey::InventurDatumUngueltig);
        QTest::newRow("clerk") << false << QDate(2026, 3, 31) << QStringLiteral("M€ier") << QString();
    }
    void refusals() {
        QFETCH(bool, empty);
        QFETCH(QDate, datum);
        QFETCH(QString, clerk);
        QFETCH(QString, message);
        if (!empty) {
            build();
            count(A, R2, 3);
        }
        test::ScriptedAsker asker({}, app::Answer::Yes);
        const Outcome o = bookList(*m_session, asker, Header{datum, clerk, QStringLiteral("Inventur")});
        QCOMPARE(o.status, Status::Refused);
        if (!message.isEmpty())
            QCOMPARE(o.message, message);
        QVERIFY(asker.asked.isEmpty());
        QCOMPARE(rows(A), QStringLiteral("R1=10;R2=5"));
        QVERIFY(journal(A).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStocktaking)
#include "tst_stocktaking.moc"
