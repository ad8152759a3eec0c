// Sales orders and quotes on the database: numbers drawn from the counters and typed, the
// positions of the working table with their amounts, deleting and moving them by their own key,
// the totals, saving header and positions, quotes and orders with the same number, converting a
// quote once, and deleting an order with its open item.
#include "sales/orders.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::sales;
using app::Decimal;

namespace {

// The customer of every document saved here; rows written directly to make numbers clash belong to
// customer X, so the number checks are shown to ignore the customer.
const QString kCustomer = QStringLiteral("K1");

// Builds a position in warehouse 1 at R1 with the amounts as typed text; an empty discount means
// none, and reduced selects the 7 % rate instead of 19 %.
PositionInput input(const QString& article, const QString& quantity, const QString& price,
                    const QString& discount = {}, bool reduced = false) {
    PositionInput in;
    in.article = article;
    in.warehouse = QStringLiteral("1");
    in.location = QStringLiteral("R1");
    in.quantity = quantity;
    in.price = price;
    in.discount = discount;
    in.reducedRate = reduced;
    return in;
}

// A QVariant of type Int without a value, bound as an integer NULL, where a default QVariant would
// carry no type.
QVariant nullInt() {
    return QVariant(QMetaType(QMetaType::Int));
}

} // namespace

class TestOrders : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

    const app::Session& session() const { return *m_session; }
    // Documents, positions and open items live on this connection; customers and the number
    // counters on kunden().
    const db::Connection& lager() const { return m_session->kundeLager(); }
    const db::Connection& kunden() const { return m_session->kundeMain(); }

    // Each case starts without documents, open items and positions.
    void fresh() {
        // Open items, positions and headers, then the working table, so no case sees documents of
        // an earlier one.
        test::sql(lager(), "DELETE FROM OPOSTEN");
        test::sql(lager(), "DELETE FROM AuftragsPos");
        test::sql(lager(), "DELETE FROM AUFTRAG");
        OrderWorkTable(session()).clear();
    }

    // Writes the positions into the working table.
    void fill(OrderWorkTable& work, const QList<PositionInput>& inputs) {
        // Emptied first, so the counters of the new positions start at 1.
        work.clear();
        for (const PositionInput& in : inputs) {
            // Without an id the position is appended with the next counter.
            const Outcome o = work.write(in, kCustomer);
            // A failing QVERIFY2 returns from fill only; the calling test is marked failed but
            // goes on.
            QVERIFY2(o.ok, qPrintable(o.message));
        }
    }

    // Saves a new document with the given positions.
    OrderHeader saveNew(DocumentKind kind, const QString& number, const QList<PositionInput>& inputs) {
        OrderWorkTable work(session());
        fill(work, inputs);
        // A fixed document date keeps the stored dates alike between runs.
        OrderHeader h = newHeader(session(), kind, kCustomer, QDate(2026, 3, 2));
        h.number = number;
        // Totals are computed with the header's tax mode; on failure only a warning is logged and
        // the header comes back with isNew still set, so callers find the failure through their
        // own counts.
        const Outcome o = saveOrder(session(), h, work.totals(h.tax), work.positions());
        if (!o.ok)
            qWarning("%s", qPrintable(o.message + o.detail));
        return h;
    }

    int count(const QString& sql, const QVariantList& params = {}) const {
        return test::scalar(lager(), sql, params).toInt();
    }

    // Pairs counter and article, as 1:P1, so the order and the numbering are compared at once.
    QStringList articlesInOrder(const OrderWorkTable& work) const {
        QStringList l;
        for (const OrderPosition& p : work.positions())
            l << QStringLiteral("%1:%2").arg(p.counter).arg(p.article);
        return l;
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openCustomerSession();
        // Customer K1: discount 2.5, tax flag I (inclusive), payment in 14 days and a first
        // remark, which newHeader copies into new headers.
        test::sql(kunden(),
                  "INSERT INTO Kunden (KDNR, NAME, NAME2, RABATT, SKONTO, SKONTOTAGE, ZAHLUNGIN, STEUERINKL, "
                  "BEMERKUNG1) VALUES (:P1, 'Muster GmbH', 'Einkauf', 2.5, 3, 10, 14, 'I', 'frei Haus')",
                  {kCustomer});
        // Article A1 goes into the master data through lager(), not kundeLager(); positions take
        // its unit Stk and package unit 50 from here.
        test::sql(
            m_session->lager(),
            "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, MENGENEINHEIT, VERPACKUNGSEINHEIT) "
            "VALUES ('A1', 'Schraube', 'Stk', 50)");
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    void storedAndShown() {
        // Quotes are stored with the ANG prefix and orders as typed; shownNumber drops the prefix
        // in any letter case but leaves other letters, as in A12.
        QCOMPARE(storedNumber(DocumentKind::Quote, "12"), QStringLiteral("ANG12"));
        QCOMPARE(storedNumber(DocumentKind::Order, "12"), QStringLiteral("12"));
        QCOMPARE(shownNumber("ang12"), QStringLiteral("12"));
        QCOMPARE(shownNumber("A12"), QStringLiteral("A12"));
    }

    // Only "J" lets the workstation see orders; only "N" withholds changing them.
    void rights_data() {
        QTest::addColumn<QVariant>("value"); // both columns; null: NULL
        QTest::addColumn<bool>("see");
        QTest::addColumn<bool>("change");

        QTest::newRow("J") << QVariant("J") << true << true;
        QTest::newRow("N") << QVariant("N") << false << false;
        // Empty and NULL behave alike: nothing to see, changes allowed.
        QTest::newRow("empty") << QVariant("") << false << true;
        QTest::newRow("NULL") << QVariant() << false << true;
    }
    void rights() {
        QFETCH(QVariant, value);
        QFETCH(bool, see);
        QFETCH(bool, change);
        const db::Connection& privat = m_session->kundePrivat();
        // A null row becomes a null QString, so both columns are set to NULL.
        const QVariant v = value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : value;
        test::sql(privat, "UPDATE AKSYSTEMPRV SET R_AUFTRAGOPSEHEN = :P1, R_AUFTRAGAENDERN = :P2", {v, v});
        // The rights are read when the customer module opens: the running session keeps its copy.
        QVERIFY(maySeeOrders(session()) && mayChangeOrders(session()));
        // A newly opened session reads the values just written.
        const std::unique_ptr<app::Session> started = m_inst->openCustomerSession();
        QCOMPARE(maySeeOrders(*started), see);
        QCOMPARE(mayChangeOrders(*started), change);
        // Restores J in both columns, so later rows and functions start with full rights.
        test::sql(privat, "UPDATE AKSYSTEMPRV SET R_AUFTRAGOPSEHEN = 'J', R_AUFTRAGAENDERN = 'J'");
    }

    void drawing_data() {
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QVariant>("counter"); // before; null: empty
        QTest::addColumn<QString>("existing"); // a stored document number that exists
        QTest::addColumn<QString>("number");   // drawn; empty: refused
        QTest::addColumn<int>("message");      // catalogue number of the refusal
        QTest::addColumn<QVariant>("after");   // the counter after

        // Counter 100 gives 101, and the counter moves to 101.
        QTest::newRow("order") << false << QVariant(100) << ""
                               << "101" << 0 << QVariant(101);
        QTest::newRow("quote") << true << QVariant(50) << ""
                               << "51" << 0 << QVariant(51);
        // Order 101 does not block quote 101, which is stored as ANG101.
        QTest::newRow("quote beside an order of that number") << true << QVariant(100) << "101"
                                                              << "101" << 0 << QVariant(101);
        // The existing row belongs to customer X: a taken number is refused whoever owns it, and
        // the counter keeps its old value.
        QTest::newRow("order number taken") << false << QVariant(100) << "101"
                                            << "" << int(msg::AuftragsnummerSchonVorhanden) << QVariant(100);
        QTest::newRow("quote number taken") << true << QVariant(50) << "ANG51"
                                            << "" << int(msg::AngebotsnummerSchonVorhanden) << QVariant(50);
        // A NULL counter refuses the draw with its own message and stays NULL.
        QTest::newRow("order counter empty") << false << QVariant() << ""
                                             << "" << int(msg::KeineAuftragsnummer) << QVariant();
        QTest::newRow("quote counter empty") << true << QVariant() << ""
                                             << "" << int(msg::KeineAngebotsnummer) << QVariant();
    }
    void drawing() {
        QFETCH(bool, quote);
        QFETCH(QVariant, counter);
        QFETCH(QString, existing);
        QFETCH(QString, number);
        QFETCH(int, message);
        QFETCH(QVariant, after);
        fresh();
        const QString column = quote ? "LETZTE_ANGEBOTSNUMMER" : "LETZTE_AUFTRAGSNUMMER";
        // Both counters start at 0, so only the column under test carries the row's value.
        test::sql(kunden(), "UPDATE AKSystem SET LETZTE_AUFTRAGSNUMMER = 0, LETZTE_ANGEBOTSNUMMER = 0");
        test::sql(kunden(), QStringLiteral("UPDATE AKSystem SET %1 = :P1").arg(column),
                  {counter.isNull() ? nullInt() : counter});
        if (!existing.isEmpty())
            test::sql(lager(), "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER) VALUES (:P1, 'X')",
                      {existing});

        const NumberDraw draw = drawNumber(session(), quote ? DocumentKind::Quote : DocumentKind::Order);
        QCOMPARE(draw.ok, !number.isEmpty());
        QCOMPARE(draw.number, number);
        QCOMPARE(draw.message, message ? settings::message(message) : QString());
        const QVariant now = test::scalar(kunden(), QStringLiteral("SELECT %1 FROM AKSystem").arg(column));
        // A counter expected NULL must still be NULL; otherwise its value is compared.
        QCOMPARE(now.isNull(), after.isNull());
        if (!after.isNull())
            QCOMPARE(now.toInt(), after.toInt());
    }

    // Typed numbers are saved as they are, above or below the counter, which they leave alone.
    void typedNumbers_data() {
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("saved");

        QTest::newRow("above the counter") << false << "500"
                                           << "" << true;
        QTest::newRow("below the counter") << false << "3"
                                           << "" << true;
        QTest::newRow("quote below the counter") << true << "3"
                                                 << "" << true;
        // Order 3 of customer X blocks a typed order 3 of K1; quote 3, stored as ANG3, does not.
        QTest::newRow("order exists") << false << "3"
                                      << "3" << false;
        QTest::newRow("quote exists") << true << "3"
                                      << "ANG3" << false;
        QTest::newRow("quote beside the order") << true << "3"
                                                << "3" << true;
        // An order typed as ANG3 keeps that number and loads back as ANG3.
        QTest::newRow("order that looks like a quote") << false << "ANG3"
                                                       << "" << true;
    }
    void typedNumbers() {
        QFETCH(bool, quote);
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(bool, saved);
        fresh();
        // Both counters at 100, so the sum of 200 at the end shows neither was moved.
        test::sql(kunden(), "UPDATE AKSystem SET LETZTE_AUFTRAGSNUMMER = 100, LETZTE_ANGEBOTSNUMMER = 100");
        if (!existing.isEmpty())
            test::sql(lager(), "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER) VALUES (:P1, 'X')",
                      {existing});
        OrderHeader h = newHeader(session(), quote ? DocumentKind::Quote : DocumentKind::Order, kCustomer);
        h.number = typed;
        // No totals and no positions: only the header and its number are saved.
        const Outcome o = saveOrder(session(), h, {}, {});
        QCOMPARE(o.ok, saved);
        // A refused typed number gives this one message for orders and quotes alike, and the
        // header stays new.
        QCOMPARE(o.message, saved ? QString() : settings::message(msg::AuftragsnummerSchonGespeichert));
        QCOMPARE(h.isNew, !saved);
        // Counted by stored number and K1: a refused number leaves only customer X's row, which
        // this does not count.
        QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = :P1 AND KUNDENNUMMER = :P2",
                       {h.stored(), kCustomer}),
                 saved ? 1 : 0);
        if (saved) {
            const std::optional<OrderHeader> loaded = loadHeader(session(), h.stored());
            QVERIFY(loaded);
            QCOMPARE(loaded->number, typed);
            QCOMPARE(loaded->stored(), h.stored());
        }
        QCOMPARE(test::scalar(kunden(), "SELECT LETZTE_AUFTRAGSNUMMER + LETZTE_ANGEBOTSNUMMER FROM AKSystem")
                     .toInt(),
                 200);
    }

    void positionAmounts_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QString>("netSum");
        QTest::addColumn<QString>("discountAmount");
        QTest::addColumn<int>("rate");

        // 3 × 10 = 30, less 5 % = 1,50, leaves 28,50.
        QTest::newRow("10 x 3 at 5 %") << "3"
                                       << "10"
                                       << "5" << false << "28,50"
                                       << "1,50" << 19;
        // A discount that is no number counts as none: 30,00 and a discount amount of 0,00.
        QTest::newRow("discount not a number") << "3"
                                               << "10"
                                               << "fünf" << false << "30,00"
                                               << "0,00" << 19;
        // With the decimal comma, 2 × 1,005 gives exactly 2,01, at the reduced 7 %.
        QTest::newRow("reduced rate") << "2"
                                      << "1,005"
                                      << "" << true << "2,01"
                                      << "0,00" << 7;
        // A price that is no number still writes the position, with a net sum of 0,00.
        QTest::newRow("price not a number") << "2"
                                            << "zehn"
                                            << "5" << false << "0,00"
                                            << "0,00" << 19;
    }
    void positionAmounts() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(bool, reduced);
        QFETCH(QString, netSum);
        QFETCH(QString, discountAmount);
        QFETCH(int, rate);
        fresh();
        OrderWorkTable work(session());
        fill(work, {input("A1", quantity, price, discount, reduced)});
        const QList<OrderPosition> p = work.positions();
        QCOMPARE(p.size(), 1);
        // The only position has counter 1 because fill empties the table first.
        QCOMPARE(p[0].counter, 1);
        QCOMPARE(p[0].netSum.toText(2), netSum);
        QCOMPARE(p[0].discountAmount.toText(2), discountAmount);
        QCOMPARE(p[0].vatRate, rate);
        QCOMPARE(p[0].unit, QStringLiteral("Stk")); // from the article
        QCOMPARE(p[0].packageUnit, 50.0);
    }

    // A quantity that is no number writes nothing; a booked position is not changed.
    void positionRefusals() {
        fresh();
        OrderWorkTable work(session());
        // A quantity that is no number is refused and nothing is written.
        Outcome o = work.write(input("A1", "drei", "10"), kCustomer);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, settings::message(msg::ListeMengeNichtNumerisch));
        QCOMPARE(work.count(), 0);

        fill(work, {input("A1", "1", "10")});
        const qint64 id = work.positions().at(0).id;
        // With the position marked booked, a write with its id is refused and the quantity stays
        // 1.
        work.markBooked(id);
        o = work.write(input("A1", "5", "10"), kCustomer, id);
        QCOMPARE(o.message, settings::message(msg::ListeBewegungSchonGebucht));
        QCOMPARE(work.positions().at(0).quantity, 1.0);
        // Once the mark is gone, the same write updates the position in place: 5 × 10 = 50,00.
        work.clearBookedMarks();
        QVERIFY(work.write(input("A1", "5", "10"), kCustomer, id).ok);
        QCOMPARE(work.positions().at(0).quantity, 5.0);
        QCOMPARE(work.positions().at(0).netSum.toText(2), QStringLiteral("50,00"));
    }

    void removeRenumbers() {
        fresh();
        OrderWorkTable work(session());
        fill(work,
             {input("P1", "1", "1"), input("P2", "1", "1"), input("P3", "1", "1"), input("P4", "1", "1")});
        // Removing P2 closes the gap: P3 and P4 move up to counters 2 and 3.
        QVERIFY(work.remove(work.positions().at(1).id).ok);
        QCOMPARE(articlesInOrder(work), (QStringList{"1:P1", "2:P3", "3:P4"}));
        QVERIFY(work.remove(work.positions().at(0).id).ok);
        QCOMPARE(articlesInOrder(work), (QStringList{"1:P3", "2:P4"}));
        // A new position follows the renumbered ones.
        QVERIFY(work.write(input("P5", "1", "1"), kCustomer).ok);
        // The new position takes counter 3, right after the renumbered ones, not 5.
        QCOMPARE(articlesInOrder(work), (QStringList{"1:P3", "2:P4", "3:P5"}));
    }

    // Two positions alike in article, location and quantity: only the marked one moves.
    void move_data() {
        QTest::addColumn<int>("marked"); // row of the marked position
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("after"); // remark of each row after the move
        QTest::addColumn<int>("message");

        // Rows 1 and 2 are both article T, quantity 2 at R1, and differ only in their remarks b
        // and c; moving row 2 up or row 1 down swaps them.
        QTest::newRow("second twin up") << 2 << true << QStringList{"a", "c", "b"} << 0;
        QTest::newRow("first twin down") << 1 << false << QStringList{"a", "c", "b"} << 0;
        // The first row cannot go up and the last cannot go down: a message and no change.
        QTest::newRow("first up") << 0 << true << QStringList{"a", "b", "c"}
                                  << int(msg::TabellenanfangKeinTausch);
        QTest::newRow("last down") << 2 << false << QStringList{"a", "b", "c"}
                                   << int(msg::TabellenendeKeinTausch);
    }
    void move() {
        QFETCH(int, marked);
        QFETCH(bool, up);
        QFETCH(QStringList, after);
        QFETCH(int, message);
        fresh();
        OrderWorkTable work(session());
        QList<PositionInput> inputs = {input("X", "1", "5"), input("T", "2", "5"), input("T", "2", "5")};
        // Remarks a, b and c tell the rows apart in the result.
        for (int i = 0; i < 3; ++i)
            inputs[i].remarks[0] = QString(QChar('a' + i));
        fill(work, inputs);
        const qint64 id = work.positions().at(marked).id;
        // Moves by id, the one key that differs between the twins.
        const Outcome o = work.move(id, up);
        QCOMPARE(o.message, message ? settings::message(message) : QString());
        QStringList remarks;
        QList<int> counters;
        for (const OrderPosition& p : work.positions()) {
            remarks << p.remarks[0];
            counters << p.counter;
        }
        QCOMPARE(remarks, after);
        // Counters stay 1, 2, 3: the rows change places and the numbering keeps its order.
        QCOMPARE(counters, (QList<int>{1, 2, 3}));
    }

    void totals_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("label");

        // Inclusive (0): 119 at 19 % is 100,00 net and 10,70 at 7 % is 10,00, so net 110,00 and
        // gross 129,70.
        QTest::newRow("inkl.") << 0 << "110,00"
                               << "129,70"
                               << "ges. Mwst.: ";
        // Added (1): VAT 22,61 and 0,75 on the 129,70 gives gross 153,06.
        QTest::newRow("zzgl.") << 1 << "129,70"
                               << "153,06"
                               << "ges. Mwst.: ";
        // None (2): net and gross alike, with its own label.
        QTest::newRow("ohne") << 2 << "129,70"
                              << "129,70"
                              << "ohne Mwst.: ";
    }
    void totals() {
        QFETCH(int, mode);
        QFETCH(QString, net);
        QFETCH(QString, gross);
        QFETCH(QString, label);
        fresh();
        OrderWorkTable work(session());
        fill(work, {input("A1", "1", "119"), input("A1", "1", "10,70", "", true), input("A1", "1", "0")});
        // The int column is cast to TaxMode: 0 inclusive, 1 added, 2 none.
        const customers::OrderTotals t = work.totals(customers::TaxMode(mode));
        QCOMPARE(t.net.toText(2), net);
        QCOMPARE(t.gross.toText(2), gross);
        QCOMPARE(t.vatLabel, label);
        // The third position, priced 0, sets missingPrice in every mode.
        QVERIFY(t.missingPrice);
    }

    // Insert and update write the texts the other programs read; loading gives the header back.
    void saveRoundTrip() {
        fresh();
        OrderWorkTable work(session());
        // 3 × 10 less 5 % is 28,50 with 1,50 discount, plus 7,50, both at 19 %.
        fill(work, {input("A1", "3", "10", "5"), input("A1", "1", "7,50")});
        OrderHeader h = newHeader(session(), DocumentKind::Order, kCustomer, QDate(2026, 3, 2));
        // newHeader takes tax mode, name, first remark and payment term from customer K1.
        QCOMPARE(h.tax, customers::TaxMode::Inclusive); // the customer's "I"
        QCOMPARE(h.customerName, QStringLiteral("Muster GmbH"));
        QCOMPARE(h.remarks[0], QStringLiteral("frei Haus"));
        QCOMPARE(h.paymentTerm, QStringLiteral("14"));
        h.number = "4711";
        h.invoiceDate = "10.03.2026";
        // Switched to added tax, which is stored as STEUER 1.
        h.tax = customers::TaxMode::Added;
        Outcome o = saveOrder(session(), h, work.totals(h.tax), work.positions());
        QVERIFY2(o.ok, qPrintable(o.message + o.detail));
        QVERIFY(!h.isNew);
        // GESAMTMWST 6,85 is the per-position VAT 5,42 and 1,43 summed, where 19 % of the 36,00
        // net would be 6,84; header amounts and the customer discount are stored as texts with a
        // decimal comma, and GEBUCHT is empty while not booked.
        QCOMPARE(
            count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = '4711' AND KUNDENNUMMER = 'K1' AND "
                  "STEUER = '1' AND GESAMTNETTO = '36,00' AND GESAMTBRUTTO = '42,85' AND GESAMTMWST = '6,85' "
                  "AND GESAMTRABATT = '1,50' AND RABATT = '2,5' AND ZAHLUNGSZIEL = '14' AND GEBUCHT = '' AND "
                  "INTERNES_KENNZEICHEN = 'AUFTRAG' AND KUNDENNAME2 = 'Einkauf' AND AENDERUNGSDATUM = "
                  "'02.03.2026' AND AUFTRAGSBESTAETIGUNG = ''"),
            1);
        // The payment date is the invoice date plus the 14-day payment term.
        QCOMPARE(test::scalar(lager(), "SELECT ZAHLUNGSDATUM FROM AUFTRAG").toDate(), QDate(2026, 3, 24));
        // Positions are stored with numeric amounts, under the order number and customer.
        QCOMPARE(
            count(
                "SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '4711' AND KUNDENNUMMER = 'K1' AND "
                "((ZAEHLER = 1 AND NETTOSUMME = 28.5 AND RABATT_BETRAG = 1.5) OR (ZAEHLER = 2 AND "
                "NETTOSUMME = 7.5))"),
            2);

        // Update: one position less, another clerk, no invoice date.
        QVERIFY(work.remove(work.positions().at(1).id).ok);
        // Saving with the same header, now no longer new, updates the stored order.
        h.clerk = "Meier";
        // An invoice date that is no date stores NULL for both the invoice and the payment date.
        h.invoiceDate = "kein Datum";
        // Booked is stored as G, together with its booking date.
        h.booked = true;
        h.bookingDate = "11.03.2026";
        o = saveOrder(session(), h, work.totals(h.tax), work.positions());
        QVERIFY2(o.ok, qPrintable(o.message + o.detail));
        QCOMPARE(
            count("SELECT COUNT(*) FROM AUFTRAG WHERE SACHBEARBEITER = 'Meier' AND GESAMTNETTO = '28,50' AND "
                  "RECHNUNGSDATUM IS NULL AND ZAHLUNGSDATUM IS NULL AND GEBUCHT = 'G' AND BUCHUNGSDATUM = "
                  "'11.03.2026'"),
            1);
        // The removed position is gone from the database as well: saving replaces the stored
        // positions.
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos"), 1);

        const std::optional<OrderHeader> loaded = loadHeader(session(), "4711");
        QVERIFY(loaded);
        QVERIFY(!loaded->isNew);
        QVERIFY(loaded->booked);
        QCOMPARE(loaded->date, QDate(2026, 3, 2));
        QCOMPARE(loaded->clerk, QStringLiteral("Meier"));
        QCOMPARE(loaded->tax, customers::TaxMode::Added);
        QCOMPARE(loaded->customerName, QStringLiteral("Muster GmbH"));
        // Gross after the update: 28,50 plus 5,42 VAT.
        QCOMPARE(loaded->storedGross, QStringLiteral("33,92"));
        // An unknown number gives no header.
        QVERIFY(!loadHeader(session(), "4712"));

        // A text its column cannot hold is refused before anything is written.
        h.commission = QString(51, QLatin1Char('x'));
        o = saveOrder(session(), h, work.totals(h.tax), work.positions());
        QVERIFY(!o.ok);
        // The message names the text and the column's limit of 50.
        QCOMPARE(o.message, settings::message(msgkey::TextZuLang).arg(h.commission).arg(50));
    }

    // The quote is stored as "ANG" + number, header and positions: an order of the same number
    // keeps its own positions through saving, loading and deleting.
    void quoteBesideOrder() {
        fresh();
        // Order 7 first, then quote 7 with two positions under the same shown number.
        saveNew(DocumentKind::Order, "7", {input("O1", "1", "1")});
        const OrderHeader quote =
            saveNew(DocumentKind::Quote, "7", {input("Q1", "1", "1"), input("Q2", "1", "1")});
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '7'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = 'ANG7'"), 2);
        QCOMPARE(
            count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = 'ANG7' AND INTERNES_KENNZEICHEN = "
                  "'ANGEBOT'"),
            1);

        const std::optional<OrderHeader> loaded = loadHeader(session(), "ANG7");
        QVERIFY(loaded);
        QCOMPARE(loaded->kind, DocumentKind::Quote);
        QCOMPARE(loaded->number, QStringLiteral("7"));
        OrderWorkTable work(session());
        work.loadFrom(*loaded, false);
        QCOMPARE(articlesInOrder(work), (QStringList{"1:Q1", "2:Q2"}));

        // The delete asks once; Yes lets it go on.
        test::ScriptedAsker yes({app::Answer::Yes});
        const Outcome o = deleteOrder(session(), yes, quote.stored(), kCustomer);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = 'ANG7'"), 0);
        // Deleting ANG7 leaves order 7 with its header and its one position.
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '7'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG"), 1);
    }

    void convertOnce() {
        fresh();
        // Order counter at 20, so the converted order draws 21.
        test::sql(kunden(), "UPDATE AKSystem SET LETZTE_AUFTRAGSNUMMER = 20");
        OrderHeader quote = saveNew(DocumentKind::Quote, "5", {input("A1", "2", "10")});
        quote.clerk = "Angebot";
        // Saved again with the positions read back and no totals; the changed clerk later shows
        // that conversion takes the header as stored.
        QVERIFY(saveOrder(session(), quote, {}, storedPositions(session(), quote)).ok);

        OrderWorkTable work(session());
        // On a quote, startCopy converts: it draws a new order number and fills work with the
        // quote's positions.
        CopyStart start = startCopy(session(), work, "ANG5");
        QVERIFY2(start.outcome.ok, qPrintable(start.outcome.message));
        QVERIFY(start.converted);
        QCOMPARE(start.quote, QStringLiteral("5"));
        QCOMPARE(start.header.number, QStringLiteral("21"));
        QCOMPARE(start.header.kind, DocumentKind::Order);
        QVERIFY(start.header.isNew);
        QCOMPARE(start.header.clerk, QStringLiteral("Angebot")); // the header stays as loaded
        QCOMPARE(work.count(), 1);
        QVERIFY(saveOrder(session(), start.header, work.totals(start.header.tax), work.positions()).ok);
        // Each document gets the other's number: the quote 21, the order the shown quote number 5.
        QVERIFY(linkConversion(session(), start.header.number, start.quote, kCustomer).ok);
        QCOMPARE(loadHeader(session(), "ANG5")->related, QStringLiteral("21"));
        QCOMPARE(loadHeader(session(), "21")->related, QStringLiteral("5"));
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '21'"), 1);

        // A second conversion of the quote is refused with the order number appended, and no
        // number is drawn: the counter stays 21.
        start = startCopy(session(), work, "ANG5");
        QVERIFY(!start.outcome.ok);
        QCOMPARE(start.outcome.message, settings::message(msg::AngebotSchonUmgewandelt) + "21");
        QCOMPARE(test::scalar(kunden(), "SELECT LETZTE_AUFTRAGSNUMMER FROM AKSystem").toInt(), 21);

        // Copying an order makes a new order with the customer's terms; its positions are unbooked.
        test::sql(lager(), "UPDATE AuftragsPos SET GEBUCHT = 'J' WHERE AUFTRAGSNUMMER = '21'");
        // Copying order 21 is no conversion: it draws 22, and clerk and related number come from a
        // fresh header, not from order 21.
        start = startCopy(session(), work, "21");
        QVERIFY(start.outcome.ok);
        QVERIFY(!start.converted);
        QCOMPARE(start.header.number, QStringLiteral("22"));
        QCOMPARE(start.header.clerk, QStringLiteral("Lager"));
        QCOMPARE(start.header.related, QString());
        QVERIFY(!work.positions().at(0).booked);
    }

    void remove_data() {
        QTest::addColumn<bool>("openItem");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<int>("answer"); // app::Answer
        QTest::addColumn<int>("question");
        QTest::addColumn<bool>("deleted");

        // A plain order asks AuftragLoeschen; one with an open item asks the cancel question
        // instead.
        QTest::newRow("plain") << false << false << int(app::Answer::Yes) << int(msg::AuftragLoeschen)
                               << true;
        QTest::newRow("with open item")
            << true << false << int(app::Answer::Yes) << int(msg::AuftragMitOffenemPostenStornieren) << true;
        // No deletes nothing and sets cancelled.
        QTest::newRow("no") << true << false << int(app::Answer::No)
                            << int(msg::AuftragMitOffenemPostenStornieren) << false;
        // A booked order is refused without any question.
        QTest::newRow("booked") << false << true << int(app::Answer::Yes) << 0 << false;
    }
    void remove() {
        QFETCH(bool, openItem);
        QFETCH(bool, booked);
        QFETCH(int, answer);
        QFETCH(int, question);
        QFETCH(bool, deleted);
        fresh();
        saveNew(DocumentKind::Order, "9", {input("A1", "1", "10"), input("A1", "2", "10")});
        if (booked)
            test::sql(lager(), "UPDATE AUFTRAG SET GEBUCHT = 'G'");
        // The open item is a copy of the header row of order 9.
        if (openItem)
            test::sql(lager(),
                      "INSERT INTO OPOSTEN SELECT * FROM AUFTRAG WHERE (AUFTRAG.Auftragsnummer = '9') and "
                      "(AUFTRAG.Kundennummer = 'K1')");
        test::ScriptedAsker asker({app::Answer(answer)});
        const Outcome o = deleteOrder(session(), asker, "9", kCustomer);
        QCOMPARE(o.ok, deleted);
        QCOMPARE(asker.asked, question ? QStringList{settings::message(question)} : QStringList());
        if (booked)
            QCOMPARE(o.message, settings::message(msgkey::AuftragGebuchtNurStornieren).arg("9"));
        // Only a No answer sets cancelled; the booked refusal does not.
        QCOMPARE(o.cancelled, answer == int(app::Answer::No));
        const int left = deleted ? 0 : 1;
        QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG"), left);
        // Both positions of order 9 go with it or stay with it.
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos"), 2 * left);
        // The open item is deleted along with its order and kept when the order is.
        QCOMPARE(count("SELECT COUNT(*) FROM OPOSTEN"), openItem ? left : 0);
    }
};

QTEST_GUILESS_MAIN(TestOrders)
#include "tst_orders.moc"
