// The article shelf-life monitoring on the database: the articles in stock whose shelf-life date
// is on or before the chosen date plus the lead days, the earliest first; without any the full
// list comes back.
#include "articles/articlelist.h"
#include "db/query.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

class TestShelfLife : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

    void exec(const QString& sql, const QVariantList& params = {}) {
        db::Query q(m_session->lager(), QStringLiteral("test"));
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bind(QStringLiteral("P%1").arg(i + 1), params.at(i));
        q.exec();
    }
    void article(const QString& nr, double stock, const QDate& termin) {
        exec(QStringLiteral(
                 "INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND, VORLAGE_TERMIN) VALUES (:P1, "
                 ":P2, :P3)"),
             {nr, stock,
              termin.isValid() ? QVariant(QDateTime(termin, QTime(0, 0)))
                               : QVariant(QMetaType(QMetaType::QDateTime))});
    }
    static QStringList numbers(const ArticleListModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.articleNumber(r);
        return out;
    }

private slots:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        exec(QStringLiteral("DELETE FROM Stammdaten"));
        const QDate day(2025, 6, 10);
        article(QStringLiteral("A-LEER"), 0, day.addDays(-20));     // past the date, no stock
        article(QStringLiteral("A-ALT"), 4, day.addDays(-20));      // past the date, in stock
        article(QStringLiteral("A-VORLAUF"), 1, day.addDays(30));   // inside the lead days
        article(QStringLiteral("A-SPAETER"), 9, day.addDays(31));   // after the lead days
        article(QStringLiteral("A-OHNE"), 5, QDate());              // no shelf-life date
        article(QStringLiteral("A-NEGATIV"), -2, day.addDays(-40)); // negative stock
    }
    void cleanupTestCase() { m_session.reset(); }

    void leadDays_data() {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("days");
        QTest::newRow("number") << QVariant(30) << 30;
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << 0;
        QTest::newRow("null") << QVariant() << 0;
    }
    void leadDays() {
        QFETCH(QVariant, setting);
        m_session->settings().setValue(QStringLiteral("ARTIKELHALTBARKEIT_VORLAUF_TAGE"), setting);
        QTEST(shelfLifeLeadDays(m_session->settings()), "days");
    }

    // With 30 lead days the articles in stock up to 30 days after the date, the earliest first.
    void filter_data() {
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QVariant>("lead");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("30 lead days") << QDate(2025, 6, 10) << QVariant(30)
                                      << QStringList{QStringLiteral("A-ALT"), QStringLiteral("A-VORLAUF")};
        QTest::newRow("no lead days")
            << QDate(2025, 6, 10) << QVariant(QStringLiteral("?")) << QStringList{QStringLiteral("A-ALT")};
        QTest::newRow("one day later")
            << QDate(2025, 6, 11) << QVariant(30)
            << QStringList{QStringLiteral("A-ALT"), QStringLiteral("A-VORLAUF"), QStringLiteral("A-SPAETER")};
    }
    void filter() {
        QFETCH(QDate, chosen);
        QFETCH(QVariant, lead);
        QFETCH(QStringList, expected);
        m_session->settings().setValue(QStringLiteral("ARTIKELHALTBARKEIT_VORLAUF_TAGE"), lead);
        ArticleListModel list(*m_session);
        list.reload();
        QVERIFY(list.openShelfLifeFilter(chosen));
        QCOMPARE(numbers(list), expected);
        QCOMPARE(list.statement(), shelfLifeFilter(chosen, 0).statement);
        // What the list was opened with prints the same rows.
        QCOMPARE(list.boundValues(),
                 shelfLifeFilter(chosen, shelfLifeLeadDays(m_session->settings())).values);
    }

    // Nothing found: the filter is removed, all articles in article number order.
    void noResult() {
        m_session->settings().setValue(QStringLiteral("ARTIKELHALTBARKEIT_VORLAUF_TAGE"), 0);
        ArticleListModel list(*m_session);
        QVERIFY(!list.openShelfLifeFilter(QDate(2025, 1, 1)));
        QCOMPARE(list.rowCount(), 6);
        QCOMPARE(list.articleNumber(0), QStringLiteral("A-ALT"));
        QVERIFY(list.statement() != shelfLifeFilter(QDate(2025, 1, 1), 0).statement);
    }
};

QTEST_GUILESS_MAIN(TestShelfLife)
#include "tst_shelflife.moc"
