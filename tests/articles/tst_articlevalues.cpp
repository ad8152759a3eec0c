// Field input, price conversion, delivery date, grid search, layout arrangement, histories:
// the parts of the article master that need no database.
#include "articles/articlerecord.h"
#include "articles/gridsearch.h"
#include "articles/histories.h"
#include "articles/layouts.h"

#include <QStandardItemModel>
#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

// Checks the article master's value functions without a database: each slot builds its own
// records, settings or models, so the slots share no state and may run in any order.
class TestArticleValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a column name, the text as typed, whether parsing must succeed and the value
    // expected. The column name picks the rule: price, quantity, whole number, date or plain text.
    // For example, a quantity "1.234,5" becomes 1234.5, while a price "1.234.5" is refused.
    void parseInput_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("price comma") << "EK_EURO"
                                     << "10,5" << true << QVariant(10.5);
        // In a price column a single dot counts as the decimal comma, so "12.50" gives 12.5 and
        // not 1250.
        QTest::newRow("price first dot is the comma") << "VK_EURO"
                                                      << "12.50" << true << QVariant(12.5);
        QTest::newRow("price with two dots") << "VK_EURO"
                                             << "1.234.5" << false << QVariant();
        QTest::newRow("quantity with thousands") << "MINDESTBESTAND"
                                                 << "1.234,5" << true << QVariant(1234.5);
        QTest::newRow("quantity not a number") << "MINDESTBESTAND"
                                               << "zehn" << false << QVariant();
        // Empty text is accepted but yields a null variant, so the field is stored as NULL and not
        // as zero.
        QTest::newRow("empty number is NULL") << "MAXIMALBESTAND"
                                              << "" << true << QVariant();
        QTest::newRow("integer") << "LIEFERZEIT"
                                 << "14" << true << QVariant(14);
        // A whole-number column refuses a fraction instead of cutting it to 1.
        QTest::newRow("integer with fraction") << "LIEFERZEIT"
                                               << "1,5" << false << QVariant();
        QTest::newRow("date") << "BESTELLDATUM"
                              << "28.02.2024" << true << QVariant(QDate(2024, 2, 28));
        // 31 February does not exist, and the date is refused rather than rolled into March.
        QTest::newRow("impossible date") << "BESTELLDATUM"
                                         << "31.02.2024" << false << QVariant();
        // Text columns keep leading and trailing blanks exactly as typed.
        QTest::newRow("text kept as typed") << "ARTIKELBEZEICHNUNG1"
                                            << " Schraube " << true << QVariant(QStringLiteral(" Schraube "));
    }
    void parseInput() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QVariant, value);
        // parseInput returns an optional: empty means refused, and a present value may itself be a
        // null variant.
        const auto v = articles::parseInput(column, text);
        QCOMPARE(v.has_value(), valid);
        if (valid) {
            // Nullness is compared first, because the empty number is valid yet null. The values
            // are compared only when a non-null value is expected.
            QCOMPARE(v->isNull(), value.isNull());
            if (!value.isNull())
                QCOMPARE(*v, value);
        }
    }

    // Prices always get two decimals with a comma (19.5 gives "19,50"). Quantities drop trailing
    // zeros (12.5 gives "12,5", -3.0 gives "-3"). A remainder as small as 1e-9 shows as "0". A
    // date-time column shows only the date. A null value gives an empty string.
    void formatValue() {
        QCOMPARE(articles::formatValue("EK_EURO", 19.5), QStringLiteral("19,50"));
        QCOMPARE(articles::formatValue("LAGERBESTAND", 12.5), QStringLiteral("12,5"));
        QCOMPARE(articles::formatValue("LAGERBESTAND", 1e-9), QStringLiteral("0"));
        QCOMPARE(articles::formatValue("LAGERBESTAND", -3.0), QStringLiteral("-3"));
        QCOMPARE(articles::formatValue("LIEFERTERMIN", QDateTime(QDate(2024, 3, 1), QTime(10, 0))),
                 QStringLiteral("01.03.2024"));
        QCOMPARE(articles::formatValue("MAXIMALBESTAND", QVariant()), QString());
    }

    // left is the edited price column and factor is the exchange factor. target is the column
    // convertPrice must name and fill; an empty target means nothing was converted. Example: 10
    // EUR × 1.95583 = 19.5583 is rounded to 19.56 in EK_2W, and 19.56 / 1.95583 ≈ 10.0009 rounds
    // back to 10.00.
    void convertPrice_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<double>("value");
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("result");
        QTest::newRow("EK euro to 2W") << "EK_EURO" << 10.0 << QVariant(1.95583) << "EK_2W" << 19.56;
        QTest::newRow("VK 2W to euro") << "VK_2W" << 19.56 << QVariant(1.95583) << "VK_EURO" << 10.0;
        // 1.005 cannot be held exactly as a double and lies just below 1.005, yet the row expects
        // 1.01. The rounding must therefore go half away from zero despite the binary
        // representation.
        QTest::newRow("half away from zero") << "VK_EURO" << 1.005 << QVariant(1.0) << "VK_2W" << 1.01;
        // A factor of zero, or no factor at all, leaves the record untouched and returns an empty
        // target.
        QTest::newRow("factor zero") << "EK_2W" << 5.0 << QVariant(0.0) << "" << 0.0;
        QTest::newRow("no factor") << "EK_EURO" << 5.0 << QVariant() << "" << 0.0;
    }
    void convertPrice() {
        QFETCH(QString, left);
        QFETCH(double, value);
        QFETCH(QVariant, factor);
        QFETCH(QString, target);
        QFETCH(double, result);
        ArticleRecord r;
        // set returns false for a column the page may not write; the price columns used here must
        // be accepted.
        QVERIFY(r.set(left, value));
        const std::optional<double> f =
            factor.isNull() ? std::nullopt : std::optional<double>(factor.toDouble());
        QCOMPARE(articles::convertPrice(r, left, f), target);
        if (!target.isEmpty()) {
            QCOMPARE(r.value(target).toDouble(), result);
            // The converted column must count as edited, or saving the record would not write it.
            QVERIFY(r.edited().contains(target));
        }
    }

    // updateDeliveryDate returns false while LIEFERZEIT is unset. With an order date of 28.02.2024
    // and 2 days it gives 01.03.2024, because 2024 has a 29 February.
    void deliveryDate() {
        ArticleRecord r;
        r.set("BESTELLDATUM", QDate(2024, 2, 28));
        QVERIFY(!updateDeliveryDate(r)); // no delivery time yet
        r.set("LIEFERZEIT", 2);
        QVERIFY(updateDeliveryDate(r));
        QCOMPARE(r.value("LIEFERTERMIN").toDate(), QDate(2024, 3, 1));
    }

    // Stock, movement dates and supplier names are not the page's to write.
    void editableColumns() {
        ArticleRecord r;
        // The value "1" would parse for most of these columns, so each refusal comes from the
        // column itself and not from the value.
        for (const char* c : {"LAGERBESTAND", "LETZTER_WE", "LIEFERANT_NAME1", "ARTIKEL_GEAENDERT",
                              "ARTIKELNUMMER", "LAGERBESTAND_PALETTEN"})
            QVERIFY2(!r.set(QLatin1String(c), QStringLiteral("1")), c);
        // Editable columns accept a null variant, so a field may be cleared.
        for (const char* c :
             {"ARTIKELBEZEICHNUNG1", "MEMO", "BESTELLDATUM", "ARTIKELNR_LIEFERANT", "FREIFELD10"})
            QVERIFY2(r.set(QLatin1String(c), QVariant()), c);
    }

    // Without a BEZEICHNUNG_ setting the caption is the column name with only its first letter
    // upper-case. A setting named BEZEICHNUNG_ plus the column name replaces it.
    void captionsFromSettings() {
        app::SettingsRow s;
        QCOMPARE(fieldCaption(s, "FREIFELD3"), QStringLiteral("Freifeld3"));
        QCOMPARE(fieldCaption(s, "ARTIKELBEZEICHNUNG2"), QStringLiteral("Artikelbezeichnung2"));
        s.setValue("BEZEICHNUNG_FREIFELD3", QStringLiteral("Farbe"));
        s.setValue("BEZEICHNUNG_ARTIKELBEZEICHNUNG2", QStringLiteral("Norm"));
        QCOMPARE(fieldCaption(s, "FREIFELD3"), QStringLiteral("Farbe"));
        QCOMPARE(fieldCaption(s, "ARTIKELBEZEICHNUNG2"), QStringLiteral("Norm"));
        s.setValue("BEZEICHNUNG_FREIFELD1", QStringLiteral("Hersteller"));
        // sortColumns takes its captions from the same settings; its entry at index 5 carries the
        // FREIFELD1 caption.
        QCOMPARE(sortColumns(s).at(5).caption, QStringLiteral("Hersteller"));
    }

    // field -1 searches every listed field, and any other value restricts the search to that one.
    // restart begins at the top. Otherwise the search continues after currentRow and currentField,
    // the place of the last hit. It does not wrap: after the last hit there is none.
    void gridSearch_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("currentField");
        QTest::addColumn<int>("hitRow"); // -1: no hit
        QTest::addColumn<int>("hitColumn");
        QTest::newRow("text anywhere, upper-cased") << "schraube" << -1 << true << 0 << 0 << 1 << 1;
        QTest::newRow("second hit in a later column of the same row")
            << "schraube" << -1 << false << 1 << 1 << 1 << 2;
        QTest::newRow("then the next row") << "schraube" << -1 << false << 1 << 2 << 2 << 1;
        QTest::newRow("after the last hit nothing") << "schraube" << -1 << false << 2 << 1 << -1 << -1;
        QTest::newRow("one field only") << "schraube" << 2 << true << 0 << 0 << 1 << 2;
        // "5" finds 5.0 in row 2 and not 2.5 in row 0, so numbers are compared by value and not as
        // substrings.
        QTest::newRow("number 5 finds 5.0") << "5" << -1 << true << 0 << 0 << 2 << 3;
        QTest::newRow("no number never matches a number") << "abc" << 3 << true << 0 << 0 << -1 << -1;
        // The search finds the date at 15:30 in row 0, so only the day counts and the time of day
        // is ignored.
        QTest::newRow("date of any time of day") << "01.03.2024" << -1 << true << 0 << 0 << 0 << 4;
        QTest::newRow("integer as text") << "14" << -1 << true << 0 << 0 << 2 << 5;
        QTest::newRow("hidden field is skipped") << "geheim" << -1 << true << 0 << 0 << -1 << -1;
    }
    void gridSearch() {
        QFETCH(QString, term);
        QFETCH(int, field);
        QFETCH(bool, restart);
        QFETCH(int, currentRow);
        QFETCH(int, currentField);
        QFETCH(int, hitRow);
        QFETCH(int, hitColumn);
        // The model holds 3 rows of 7 columns, and the data is set in the edit role that the
        // search reads.
        QStandardItemModel m(3, 7);
        const QVariantList rows[3] = {
            {"A1", "Mutter", "Blech", 2.5, QDateTime(QDate(2024, 3, 1), QTime(15, 30)), 3, "x"},
            {"A2", "Holzschraube", "Schraube 4x40", 7.0, QVariant(QMetaType(QMetaType::QDateTime)), 0,
             "geheim"},
            {"A3", "Schraubendreher", "Satz", 5.0, QDateTime(QDate(2024, 3, 2), QTime()), 14, "y"},
        };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c)
                m.setData(m.index(r, c), rows[r].at(c), Qt::EditRole);
        GridSearch s;
        s.term = term;
        s.field = field;
        s.restart = restart;
        s.fields = {0, 1, 2, 3, 4, 5}; // column 6 is hidden
        s.currentRow = currentRow;
        s.currentField = currentField;
        // searchGrid returns an optional hit with row and column; no hit leaves it empty.
        const auto hit = searchGrid(m, s);
        QCOMPARE(hit.has_value(), hitRow >= 0);
        if (hit) {
            QCOMPARE(hit->row, hitRow);
            QCOMPARE(hit->column, hitColumn);
        }
    }

    // The saved entries give a name, a width and a position. Saved names are placed by their
    // position, names the list lacks are dropped, and the rest follow in their old order. Example:
    // C at 0, A at 1 and B at 2, with GONE dropped and D appended, gives C, A, B, D.
    void arrangeColumns() {
        const QStringList order = {"A", "B", "C", "D"};
        // C dragged to the front; a saved column the list no longer has is skipped.
        QCOMPARE(articles::arrangeColumns(order, {{"C", 80, 0}, {"GONE", 10, 1}, {"A", 50, 1}, {"B", 0, 2}}),
                 (QStringList{"C", "A", "B", "D"}));
        // With no saved entries the order comes back unchanged.
        QCOMPARE(articles::arrangeColumns(order, {}), order);
    }

    // moveToTop moves a known term to the front and puts a new term in front of the rest. A term
    // that is already at the top is not added a second time, so the list keeps 4 entries.
    void historyMoveToTop() {
        SearchHistory h;
        h.setTerms({"a", "b", "c"});
        h.moveToTop("c");
        QCOMPARE(h.terms(), (QStringList{"c", "a", "b"}));
        h.moveToTop("neu");
        QCOMPARE(h.terms(), (QStringList{"neu", "c", "a", "b"}));
        h.moveToTop("neu");
        QCOMPARE(h.terms().size(), 4);
    }
};

// Runs under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestArticleValues)
#include "tst_articlevalues.moc"
