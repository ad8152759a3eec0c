// Filters and sorts of the article list on the database: the statement a filter definition
// builds, its values by column type, partial and negated filters, refusals before any
// statement, conversion errors, and sorting (numbers by value, empty values first, the
// current article kept).
#include "articles/articlefilter.h"
#include "articles/articlelist.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

namespace {

// Field and operator are Latin-1 literals; the value is a QString so that non-ASCII text such as
// dates or decimal commas can be passed as is.
FilterRow row(const char* field, const char* op, const QString& value) {
    return {QString::fromLatin1(field), QString::fromLatin1(op), value};
}

// Both links get the same word, and the rows are copied by index. Two rows give row2Active true
// and row3Active false, three rows set both, and one row leaves both off; callers here pass one to
// three rows.
FilterDefinition define(bool partial, bool negate, const QList<FilterRow>& rows,
                        const QString& link = "and") {
    FilterDefinition d;
    d.partial = partial;
    d.negate = negate;
    d.link1 = d.link2 = link;
    for (int i = 0; i < rows.size(); ++i)
        d.rows[i] = rows[i];
    d.row2Active = rows.size() >= 2;
    d.row3Active = rows.size() == 3;
    return d;
}

// Fetches every remaining batch first, so that the returned numbers are the whole list and not
// only what the model has loaded so far.
QStringList numbers(ArticleListModel& list) {
    while (list.canFetchMore())
        list.fetchMore();
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.articleNumber(r);
    return out;
}

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry a FilterDefinition in test data.
Q_DECLARE_METATYPE(FilterDefinition)

class TestArticleFilter : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

    // Values are bound as :P1 to :P6; a typed null QVariant stores NULL in that column.
    void article(const QString& nr, const QVariant& bez, const QVariant& gruppe, double bestand,
                 const QVariant& lieferzeit, const QVariant& letzterWe) {
        test::sql(
            m_session->lager(),
            QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, GRUPPE, "
                           "LAGERBESTAND, LIEFERZEIT, LETZTER_WE) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)"),
            {nr, bez, gruppe, bestand, lieferzeit, letzterWe});
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        // Empties the table so that only the four articles below exist and every expected list can
        // name all of them.
        test::sql(m_session->lager(), QStringLiteral("DELETE FROM Stammdaten"));
        // Typed but empty QVariants: C300 gets no group, delivery time or last receipt date, and
        // D400 no description.
        const QVariant noText(QMetaType(QMetaType::QString));
        const QVariant noInt(QMetaType(QMetaType::Int));
        const QVariant noDate(QMetaType(QMetaType::QDateTime));
        article(QStringLiteral("A100"), QStringLiteral("Holzschraube 4x40"), QStringLiteral("Holz"), 9, 5,
                QDateTime(QDate(2024, 3, 1), QTime(10, 30)));
        article(QStringLiteral("B200"), QStringLiteral("Schraubendreher"), QStringLiteral("Werkzeug"), 10, 12,
                QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
        article(QStringLiteral("C300"), QStringLiteral("Dübel 6 mm"), noText, 100, noInt, noDate);
        // D400 deliberately has the group in lower case, "holz", to tell exact from
        // case-insensitive matching apart.
        article(QStringLiteral("D400"), noText, QStringLiteral("holz"), 2.5, noInt, noDate);
    }
    void cleanupTestCase() { m_session.reset(); }

    // The text of an exact filter: operators glued between field and parameter, an empty NOT
    // leaving the condition's blank, numbers sorted by value with the article number after.
    void statementText() {
        // The "or" link joins the two conditions, and the parameters are numbered in row order,
        // which is why values lists "A" and then "Holz".
        const FilterStatement st = buildFilterStatement(
            define(false, false, {row("ARTIKELNUMMER", ">=", "A"), row("GRUPPE", "<>", "Holz")}, "or"),
            visibleListColumns(*m_session), QStringLiteral("SELECT X FROM Stammdaten"),
            QStringLiteral("LAGERBESTAND"), m_session->lager().dialect());
        QCOMPARE(st.outcome, FilterStatement::Built);
        QCOMPARE(st.filter.statement,
                 QStringLiteral("SELECT X FROM Stammdaten WHERE  ((ARTIKELNUMMER>=:P1) or "
                                "(GRUPPE<>:P2)) ORDER BY LAGERBESTAND, ARTIKELNUMMER"));
        QCOMPARE(st.filter.values, QVariantList({QStringLiteral("A"), QStringLiteral("Holz")}));
    }

    void filters_data() {
        QTest::addColumn<FilterDefinition>("definition");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("expected"); // the list afterwards
        const int filtered = FilterResult::Filtered;
        const int empty = FilterResult::Empty;
        const QString nr = QStringLiteral("ARTIKELNUMMER");
        const QStringList all = {"A100", "B200", "C300", "D400"};
        // "schraube" is searched as %schraube% without regard to case: it matches "Holzschraube
        // 4x40" and "Schraubendreher", while D400's NULL description matches nothing.
        QTest::newRow("partial wrapped in %")
            << define(true, false, {row("ARTIKELBEZEICHNUNG1", "=", "schraube")}) << nr << filtered
            << QStringList{"A100", "B200"};
        // "schr%" is taken as typed, so only descriptions starting with "schr" match: B200, but
        // not "Holzschraube".
        QTest::newRow("partial with % as typed")
            << define(true, false, {row("ARTIKELBEZEICHNUNG1", "=", "schr%")}) << nr << filtered
            << QStringList{"B200"};
        // "%" in row 2 keeps row 1 unwrapped: "schraube" alone matches no description.
        QTest::newRow("% in row 2 stops wrapping of row 1")
            << define(true, false, {row("ARTIKELBEZEICHNUNG1", "=", "schraube"), row("GRUPPE", "=", "holz%")},
                      "or")
            << nr << filtered << QStringList{"A100", "D400"};
        // No article is numbered "a100", so the result is Empty and the list afterwards is
        // unfiltered, showing all four.
        QTest::newRow("exact text is case-sensitive")
            << define(false, false, {row("ARTIKELNUMMER", "=", "a100")}) << nr << empty << all;
        QTest::newRow("partial ignores case") << define(true, false, {row("ARTIKELNUMMER", "=", "a100")})
                                              << nr << filtered << QStringList{"A100"};
        // An exact "holz" matches D400 only, not A100's "Holz".
        QTest::newRow("exact group") << define(false, false, {row("GRUPPE", "=", "holz")}) << nr << filtered
                                     << QStringList{"D400"};
        // 02.03.2024 becomes midnight of that day. B200, at exactly 00:00, passes; A100 (1 March)
        // does not; and NULL dates never match.
        QTest::newRow("date from dd.MM.yyyy") << define(false, false, {row("LETZTER_WE", ">=", "02.03.2024")})
                                              << nr << filtered << QStringList{"B200"};
        // "9,5" becomes 9.5: stocks 10 and 100 are greater, but 9 and 2.5 are not.
        QTest::newRow("float with decimal comma") << define(false, false, {row("LAGERBESTAND", ">", "9,5")})
                                                  << nr << filtered << QStringList{"B200", "C300"};
        // Only B200 (12) is unequal to 5, because the NULL delivery times of C300 and D400 compare
        // as unknown and drop out.
        QTest::newRow("integer") << define(false, false, {row("LIEFERZEIT", "<>", "5")}) << nr << filtered
                                 << QStringList{"B200"};
        // NOT around %schraube% keeps C300. D400's NULL description stays unknown under NOT, so it
        // is not listed either.
        QTest::newRow("negated partial") << define(true, true, {row("ARTIKELBEZEICHNUNG1", "=", "schraube")})
                                         << nr << filtered << QStringList{"C300"};
        // The "and" pair matches A100 alone (9 < 10 and "Holz"), and negation keeps the other
        // three: D400 fails "Holz" by case, and C300 fails the stock test.
        QTest::newRow("negated exact, two rows")
            << define(false, true, {row("LAGERBESTAND", "<", "10"), row("GRUPPE", "=", "Holz")}) << nr
            << filtered << QStringList{"B200", "C300", "D400"};
        // "Holz" gives A100, delivery time 12 gives B200 and stock 2.5 < 3 gives D400, all joined
        // by "or".
        QTest::newRow("three rows") << define(false, false,
                                              {row("GRUPPE", "=", "Holz"), row("LIEFERZEIT", "=", "12"),
                                               row("LAGERBESTAND", "<", "3")},
                                              "or")
                                    << nr << filtered << QStringList{"A100", "B200", "D400"};
        // Sorted by a number column: by value (2.5 < 9 < 10 < 100), not as text.
        QTest::newRow("number sort 9 before 10")
            << define(true, false, {row("ARTIKELNUMMER", "=", "%")}) << "LAGERBESTAND" << filtered
            << QStringList{"D400", "A100", "B200", "C300"};
        // The groups compare upper-cased: NULL (C300) first, then "HOLZ" for both A100 and D400,
        // with the tie broken by article number, then "WERKZEUG" (B200).
        QTest::newRow("text sort upper-cased, empty first")
            << define(true, false, {row("ARTIKELNUMMER", "=", "%")}) << "GRUPPE" << filtered
            << QStringList{"C300", "A100", "D400", "B200"};
    }
    void filters() {
        QFETCH(FilterDefinition, definition);
        QFETCH(QString, sort);
        QFETCH(int, outcome);
        ArticleListModel list(*m_session);
        // The sort is set before filtering, because the filter statement takes its ORDER BY from
        // the list.
        list.sortBy(sort);
        const FilterResult r = applyFilter(list, *m_session, definition);
        QCOMPARE(int(r.outcome), outcome);
        // Only a Filtered outcome leaves the list filtered; Empty shows the full list again.
        QCOMPARE(list.isFiltered(), outcome == FilterResult::Filtered);
        if (outcome == FilterResult::Empty)
            QVERIFY(r.message.startsWith(QStringLiteral("Die Stammdaten-Filterung lieferte kein Ergebnis")));
        QTEST(numbers(list), "expected");
    }

    // Refused before any statement: the list stays as it was (here: still filtered).
    void refusals_data() {
        QTest::addColumn<FilterDefinition>("definition");
        QTest::addColumn<QString>("name");
        QTest::newRow("not a column")
            << define(false, false, {row("BEZEICHNUNG_P", "=", "x")}) << "BEZEICHNUNG_P";
        // LIEFERANT_NR is a real column but not among the visible list columns, and it is refused
        // by name all the same.
        QTest::newRow("hidden column")
            << define(false, false, {row("LIEFERANT_NR", "=", "1")}) << "LIEFERANT_NR";
        // Field text carrying statement parts is refused like any unknown column name and never
        // reaches the statement.
        QTest::newRow("statement as field")
            << define(true, false, {row("ARTIKELNUMMER) OR (1=1", "=", "x")}) << "ARTIKELNUMMER) OR (1=1";
        QTest::newRow("operator") << define(false, false, {row("GRUPPE", "LIKE", "x")}) << "LIKE";
        QTest::newRow("link") << define(false, false, {row("GRUPPE", "=", "x"), row("GRUPPE", "=", "y")},
                                        "xor")
                              << "xor";
    }
    void refusals() {
        QFETCH(FilterDefinition, definition);
        ArticleListModel list(*m_session);
        list.sortBy(QStringLiteral("ARTIKELNUMMER"));
        // A valid filter goes first, so that "unchanged" can be told apart from "reset to the
        // unfiltered list".
        QCOMPARE(applyFilter(list, *m_session, define(false, false, {row("GRUPPE", "=", "Holz")})).outcome,
                 FilterResult::Filtered);
        const QString statement = list.statement();
        const FilterResult r = applyFilter(list, *m_session, definition);
        QCOMPARE(r.outcome, FilterResult::NotAllowed);
        QFETCH(QString, name);
        QVERIFY(r.message.contains(name));
        QVERIFY(list.isFiltered());
        // The same statement text proves that the refused definition never replaced the active
        // filter.
        QCOMPARE(list.statement(), statement);
    }

    // A value that does not convert: the error text, and the filter is off.
    void conversion_data() {
        QTest::addColumn<FilterDefinition>("definition");
        // 31 February is no date, so dd.MM.yyyy conversion fails.
        QTest::newRow("31.02.2024") << define(false, false, {row("LETZTER_WE", "=", "31.02.2024")});
        QTest::newRow("not a number") << define(false, false, {row("LAGERBESTAND", ">", "viel")});
        // "1,5" is not an integer for LIEFERZEIT; a bad value in the second row also fails the
        // whole filter.
        QTest::newRow("in row 2") << define(false, false,
                                            {row("GRUPPE", "=", "Holz"), row("LIEFERZEIT", "=", "1,5")});
    }
    void conversion() {
        QFETCH(FilterDefinition, definition);
        ArticleListModel list(*m_session);
        list.sortBy(QStringLiteral("ARTIKELNUMMER"));
        // Filtered first, so that switching the filter off on conversion failure is visible: all
        // four articles come back.
        applyFilter(list, *m_session, define(false, false, {row("GRUPPE", "=", "Holz")}));
        const FilterResult r = applyFilter(list, *m_session, definition);
        QCOMPARE(r.outcome, FilterResult::Conversion);
        QVERIFY(r.message.startsWith(QStringLiteral("Ein Filterwert konnte nicht")));
        QVERIFY(!list.isFiltered());
        QCOMPARE(numbers(list).size(), 4);
    }

    // Sorting while filtered shows all articles again in the new order, the current one kept;
    // an article no longer there leaves the list on its first row.
    void sortKeepsCurrentArticle() {
        ArticleListModel list(*m_session);
        list.sortBy(QStringLiteral("ARTIKELNUMMER"));
        applyFilter(list, *m_session, define(true, false, {row("ARTIKELBEZEICHNUNG1", "=", "schraube")}));
        QVERIFY(list.isFiltered());
        // In the new order D400 (2.5), A100 (9), B200 (10), C300 (100), B200 sits on row 2, and
        // the returned row must point at it.
        const int row = sortKeeping(list, QStringLiteral("LAGERBESTAND"), QStringLiteral("B200"));
        QVERIFY(!list.isFiltered());
        QCOMPARE(list.sortColumn(), QStringLiteral("LAGERBESTAND"));
        QCOMPARE(list.articleNumber(row), QStringLiteral("B200"));
        QCOMPARE(numbers(list), QStringList({"D400", "A100", "B200", "C300"}));
        // X999 is not in the list, so the returned row is 0.
        QCOMPARE(sortKeeping(list, QStringLiteral("GRUPPE"), QStringLiteral("X999")), 0);
        QCOMPARE(list.articleNumber(0), QStringLiteral("C300")); // empty group first
    }
};

// Builds main on a QCoreApplication; the tests need no window.
QTEST_GUILESS_MAIN(TestArticleFilter)
#include "tst_articlefilter.moc"
