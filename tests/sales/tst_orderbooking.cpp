// Booking a sales order into stock and reversing it: every position a goods issue of the customer
// in one transaction (all or nothing), never twice, and the reversal taking all of it back.
#include "app/numbers.h"
#include "db/query.h"
#include "sales/orderbooking.h"
#include "sales/orders.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "stock/outcome.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;

namespace {

// The built-in catalogue whose texts the booking results are compared with.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Converts a date into the form bound for the date columns of Stammdaten and Lagerorte.
QVariant day(const QDate& d) {
    return stock::dateValue(d);
}

// One position of the working table; the price is 0 and there is no batch unless given.
struct Pos {
    QString article;
    int lager;
    QString ort;
    double menge;
    double preis = 0;
    QString serial = {};
};

// Every order and position in these tests belongs to this customer.
const QString kCustomer = QStringLiteral("K1");

} // namespace

// All slots share one installation and session, and each slot begins with reset. reset empties the
// stock, order and open-item tables and the working table, and sets the two switches the booking
// reads.
class TestOrderBooking : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_s;

    const db::Connection& lager() const { return m_s->kundeLager(); }

    // freigeben sets LAGERORT_FREIGEBEN, which decides what happens to a location brought to 0:
    // "N" keeps the row, while "J" and "F" delete it. serials sets the SERCHARGE_ZEIGEN right to J
    // or N, and only bookAndReverse turns it on.
    void reset(const QString& freigeben = QStringLiteral("N"), bool serials = false) {
        for (const char* t : {"Lagerorte", "Stammdaten", "Ausgang", "Seriennummern", "Seriennummern_alt",
                              "AUFTRAG", "AuftragsPos", "OPOSTEN"})
            test::sql(lager(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        test::sql(m_s->kundePrivat(), QStringLiteral("DELETE FROM WB_AUFTRAG"));
        m_s->settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), freigeben);
        m_s->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"),
                               serials ? QStringLiteral("J") : QStringLiteral("N"));
    }

    // Every article has a packaging unit of 4 per pallet; its last issue date stays empty unless
    // given.
    void addArticle(const QString& nr, double bestand, const QDate& letzterWa = {}) {
        test::sql(
            lager(),
            QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, "
                           "LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN, LETZTER_WA) VALUES (:P1, :P2, 'zwei', "
                           ":P3, 4, :P4)"),
            {nr, QStringLiteral("Artikel ") + nr, bestand, day(letzterWa)});
    }
    // ausgang and vorletztes fill the location's last and second-to-last issue dates, which the
    // reversal must restore.
    void addRow(const QString& nr, int lagerNr, const QString& ort, double bestand, const QDate& ausgang = {},
                const QDate& vorletztes = {}) {
        test::sql(
            lager(),
            QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, "
                           "AUSGANGSDATUM, VORLETZTES_AUSGANGSDATUM) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)"),
            {nr, lagerNr, ort, bestand, day(ausgang), day(vorletztes)});
    }
    // Every batch is entered at warehouse 1, location R1, on 2026-01-05 with expiry 31.12.2030;
    // the reversal must bring these entry data back.
    void addSerial(const QString& nr, const QString& serial, double menge) {
        test::sql(
            lager(),
            QStringLiteral(
                "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, MENGE, LAGER, LAGERORT, "
                "EINGANGSDATUM, E_UHRZEIT, E_BEMERKUNG1, HALTBARKEITSDATUM) VALUES (:P1, :P2, :P3, 1, "
                "'R1', :P4, '08:00:00', :P5, '31.12.2030')"),
            {nr, serial, menge, day(QDate(2026, 1, 5)), QStringLiteral("Eingang ") + serial});
    }

    // The order's positions in the working table; with `stored` the order row exists unbooked.
    sales::OrderHeader order(const QString& number, const QList<Pos>& positions, bool stored = false) {
        // The working table is emptied first so it holds only these positions. ZAEHLER counts from
        // 1, and NETTOSUMME is quantity times price, for example 2 × 12,5 = 25.
        test::sql(m_s->kundePrivat(), QStringLiteral("DELETE FROM WB_AUFTRAG"));
        int zaehler = 0;
        for (const Pos& p : positions)
            test::sql(
                m_s->kundePrivat(),
                QStringLiteral(
                    "INSERT INTO WB_AUFTRAG (ZAEHLER, ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, MENGE, PREIS, "
                    "NETTOSUMME, RABATT, RABATT_BETRAG, MWST_SATZ, LAGER, LAGERORT, "
                    "SERIENCHARGENNUMMER, KUNDENNUMMER, GEBUCHT) VALUES (:P1, :P2, 'x', :P3, :P4, "
                    ":P5, 0, 0, 19, :P6, :P7, :P8, :P9, 'N')"),
                {++zaehler, p.article, p.menge, p.preis, p.menge * p.preis, p.lager, p.ort, p.serial,
                 kCustomer});
        // The clerk and the first remark, "Kopf 1", end up in each journal row the booking writes.
        sales::OrderHeader h;
        h.number = number;
        h.customer = kCustomer;
        h.date = QDate::currentDate();
        h.clerk = QStringLiteral("Meier");
        h.remarks = {QStringLiteral("Kopf 1"), QString(), QString(), QString()};
        // Only with stored does an unbooked AUFTRAG row exist before booking; otherwise the header
        // stays new and the booking creates the order.
        if (stored) {
            test::sql(
                lager(),
                QStringLiteral(
                    "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, GEBUCHT) VALUES (:P1, :P2, 'N')"),
                {number, kCustomer});
            h.isNew = false;
        }
        return h;
    }

    // Total stock of an article as kept in Stammdaten.
    double total(const QString& nr) const {
        return test::scalar(lager(),
                            QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                            {nr})
            .toDouble();
    }
    // Stock at one location; the tests read an invalid value as the row being gone.
    QVariant rowStock(const QString& nr, const QString& ort) const {
        return test::scalar(
            lager(),
            QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND "
                           "LAGERORT = :P2"),
            {nr, ort});
    }
    // where is spliced into the SQL text, while params are bound.
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"),
              const QVariantList& params = {}) const {
        return test::scalar(lager(),
                            QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                                where,
                            params)
            .toInt();
    }
    // Reads 'G' after a booking and 'N' for an order stored unbooked.
    QString bookedMark(const QString& number) const {
        return test::scalar(lager(), QStringLiteral("SELECT GEBUCHT FROM AUFTRAG WHERE AUFTRAGSNUMMER = :P1"),
                            {number})
            .toString();
    }
    // Every row the booking touches, for "nothing changed".
    QStringList snapshot() const {
        // Each row is flattened to "table:v1|v2|…" and the rows are sorted within each table.
        // Equal snapshots therefore mean the same rows, whatever order the database returns them
        // in. OPOSTEN is not included.
        QStringList out;
        for (const char* t : {"Stammdaten", "Lagerorte", "Ausgang", "Seriennummern", "Seriennummern_alt",
                              "AUFTRAG", "AuftragsPos"}) {
            db::Query q(lager(), QStringLiteral("snapshot"));
            q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(t));
            QStringList rows;
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << QLatin1String(t) + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
            rows.sort();
            out << rows;
        }
        return out;
    }

private slots:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_s = m_inst->openCustomerSession();
    }
    void cleanupTestCase() {
        m_s.reset();
        m_inst.reset();
    }

    // Three positions (two of one article, one emptying its location, two with batch numbers) are
    // booked and reversed; the location emptied is deleted under "J" and "F" without a question
    // and kept at 0 under "N".
    void bookAndReverse_data() {
        QTest::addColumn<QString>("freigeben");
        QTest::addColumn<bool>("rowKept");
        QTest::newRow("N: row stays at 0") << "N" << true;
        QTest::newRow("J: row deleted") << "J" << false;
        QTest::newRow("F: row deleted without a question") << "F" << false;
    }
    void bookAndReverse() {
        QFETCH(QString, freigeben);
        QFETCH(bool, rowKept);
        reset(freigeben, true);
        // Issue dates are set relative to today, because the booking stamps the current date.
        const QDate today = QDate::currentDate();
        const QDate earlier = today.addDays(-10);
        // A1 holds 20, split as 15 at R1 and 5 at R3; A2 holds 3, all at R2.
        addArticle(QStringLiteral("A1"), 20, earlier);
        addArticle(QStringLiteral("A2"), 3, earlier.addDays(-5));
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R1"), 15, earlier);
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R3"), 5);
        // R2 gets both issue dates so the row can be checked after the reversal where it was kept.
        addRow(QStringLiteral("A2"), 1, QStringLiteral("R2"), 3, earlier.addDays(-5), earlier.addDays(-8));
        addSerial(QStringLiteral("A1"), QStringLiteral("C1"), 10);
        addSerial(QStringLiteral("A2"), QStringLiteral("B1"), 3);

        // The positions are: A1, 2 from R1 at 12,50 with batch C1; A2, 3 from R2 at 7 with batch
        // B1, which empties R2; and A1, 1 from R3 at 1 with no batch.
        sales::OrderHeader h =
            order(QStringLiteral("4711"),
                  {{"A1", 1, "R1", 2, 12.5, "C1"}, {"A2", 1, "R2", 3, 7, "B1"}, {"A1", 1, "R3", 1, 1}});
        sales::OrderWorkTable work(*m_s);
        // One Yes for the booking question. No question is scripted for the emptied location, not
        // even under "F".
        test::ScriptedAsker asker({app::Answer::Yes});
        const sales::BookingResult r = sales::bookOrder(*m_s, asker, h, work);
        QVERIFY2(r.ok(),
                 qPrintable(r.message + QLatin1Char(' ') + r.detail + asker.errors.join(QLatin1Char('|'))));
        QCOMPARE(r.count, 3);
        // The number of positions is placed between two catalogue texts.
        QCOMPARE(r.message, cat().text(msg::AuftragEsWurden) + QStringLiteral("3") +
                                cat().text(msg::AuftragspositionenGebucht));
        QCOMPARE(asker.asked, QStringList{cat().text(msg::AuftragBuchen)});
        // The header is updated in place: booked, no longer new, and stamped with today's date in
        // German format.
        QVERIFY(h.booked && !h.isNew);
        QCOMPARE(h.bookingDate, app::formatGermanDate(today));

        // Stock, pallets, last issue, rows.
        QCOMPARE(total(QStringLiteral("A1")), 17.0);
        // A1 goes from 20 to 20 - 2 - 1 = 17, and A2 from 3 to 3 - 3 = 0.
        QCOMPARE(total(QStringLiteral("A2")), 0.0);
        QCOMPARE(test::scalar(lager(), QStringLiteral("SELECT LAGERBESTAND_PALETTEN FROM Stammdaten WHERE "
                                                      "ARTIKELNUMMER = 'A1'"))
                     .toDouble(),
                 5.0);
        // LETZTER_WA moves from earlier to today.
        QCOMPARE(test::scalar(lager(),
                              QStringLiteral("SELECT LETZTER_WA FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'"))
                     .toDate(),
                 today);
        // R1 is 15 - 2 = 13 and R3 is 5 - 1 = 4. R2 at 0 still exists only under "N".
        QCOMPARE(rowStock(QStringLiteral("A1"), QStringLiteral("R1")).toDouble(), 13.0);
        QCOMPARE(rowStock(QStringLiteral("A1"), QStringLiteral("R3")).toDouble(), 4.0);
        QCOMPARE(rowStock(QStringLiteral("A2"), QStringLiteral("R2")).isValid(), rowKept);

        // One journal row per position with customer, order, price, clerk and remarks.
        QCOMPARE(count(QStringLiteral("Ausgang")), 3);
        // AKTGESAMTLAGERBESTAND is the article total after this position, 20 - 2 = 18, before the
        // R3 position takes one more.
        QCOMPARE(count(QStringLiteral("Ausgang"),
                       QStringLiteral(
                           "ARTIKELNUMMER = 'A1' AND LAGERORT = 'R1' AND LIEFERMENGE = 2 AND PREIS = 12.5 "
                           "AND KUNDENNUMMER = :P1 AND AUFTRAGSNUMMER = '4711' AND SACHBEARBEITER = "
                           "'Meier' AND BEMERKUNG = 'Kopf 1' AND AKTGESAMTLAGERBESTAND = 18 AND "
                           "PALETTEN = 0"),
                       {kCustomer}),
                 1);
        // The order and its positions are stored as booked, the working table marked.
        QCOMPARE(bookedMark(QStringLiteral("4711")), QStringLiteral("G"));
        QCOMPARE(
            count(QStringLiteral("AuftragsPos"), QStringLiteral("AUFTRAGSNUMMER = '4711' AND GEBUCHT = 'J'")),
            3);
        // The positions held in the work table are marked booked as well.
        for (const sales::OrderPosition& p : work.positions())
            QVERIFY(p.booked);
        // Batches: C1 lowered, B1 issued in full; the history names customer and order.
        QCOMPARE(
            test::scalar(lager(),
                         QStringLiteral("SELECT MENGE FROM Seriennummern WHERE SERIENCHARGENNUMMER = 'C1'"))
                .toDouble(),
            8.0);
        // B1 had 3 and all 3 were issued, so its row is removed; C1 keeps 10 - 2 = 8. Each of the
        // two batch positions leaves a history row carrying the expiry date.
        QCOMPARE(count(QStringLiteral("Seriennummern"), QStringLiteral("SERIENCHARGENNUMMER = 'B1'")), 0);
        QCOMPARE(
            count(QStringLiteral("Seriennummern_alt"),
                  QStringLiteral("AUFTRAGSNUMMER = '4711' AND KUNDENNUMMER = :P1 AND HALTBARKEITSDATUM = "
                                 "'31.12.2030'"),
                  {kCustomer}),
            2);

        // Booking again is refused.
        test::ScriptedAsker again({app::Answer::Yes});
        // h.booked is now true, so the same header is refused before any journal row is written.
        const sales::BookingResult twice = sales::bookOrder(*m_s, again, h, work);
        QCOMPARE(twice.result, sales::BookingResult::Refused);
        QCOMPARE(twice.message, cat().text(msg::AuftragSchonGebucht));
        QCOMPARE(count(QStringLiteral("Ausgang")), 3);

        // The reversal takes all of it back and deletes order, positions and open item.
        test::sql(lager(),
                  QStringLiteral("INSERT INTO OPOSTEN (AUFTRAGSNUMMER, KUNDENNUMMER) VALUES ('4711', :P1)"),
                  {kCustomer});
        // No answers are scripted: the reversal asks nothing under any of the three settings.
        test::ScriptedAsker back;
        const sales::BookingResult rev = sales::reverseOrder(*m_s, back, QStringLiteral("4711"), kCustomer);
        QVERIFY2(rev.ok(), qPrintable(rev.message + QLatin1Char(' ') + rev.detail));
        QVERIFY(back.asked.isEmpty());
        // All stock is back, 20 and 3. Under "J" and "F" the deleted R2 row exists again and holds
        // 3.
        QCOMPARE(total(QStringLiteral("A1")), 20.0);
        QCOMPARE(total(QStringLiteral("A2")), 3.0);
        QCOMPARE(rowStock(QStringLiteral("A1"), QStringLiteral("R1")).toDouble(), 15.0);
        QCOMPARE(rowStock(QStringLiteral("A1"), QStringLiteral("R3")).toDouble(), 5.0);
        QCOMPARE(rowStock(QStringLiteral("A2"), QStringLiteral("R2")).toDouble(), 3.0);
        // The issue dates go back: the last issue before today.
        QCOMPARE(test::scalar(lager(),
                              QStringLiteral("SELECT LETZTER_WA FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'"))
                     .toDate(),
                 earlier);
        // R1's issue date returns to earlier. A2's row is checked only where it was kept.
        QCOMPARE(test::scalar(lager(),
                              QStringLiteral("SELECT AUSGANGSDATUM FROM Lagerorte WHERE ARTIKELNUMMER = 'A1' "
                                             "AND LAGERORT = 'R1'"))
                     .toDate(),
                 earlier);
        if (rowKept)
            QCOMPARE(test::scalar(lager(),
                                  QStringLiteral("SELECT AUSGANGSDATUM FROM Lagerorte WHERE ARTIKELNUMMER = "
                                                 "'A2' AND LAGERORT = 'R2'"))
                         .toDate(),
                     earlier.addDays(-5));
        // Journal rows stay, neutralised.
        QCOMPARE(count(QStringLiteral("Ausgang"), QStringLiteral("LIEFERMENGE = 0")), 3);
        // The reversal marks each journal row with "Storno: " and today's date. Since LIEFERMENGE
        // is now 0, it keeps the original quantity in BEMERKUNG2.
        QCOMPARE(count(QStringLiteral("Ausgang"),
                       QStringLiteral("ARTIKELNUMMER = 'A2' AND BEMERKUNG = :P1 AND "
                                      "BEMERKUNG2 = 'Menge: 3'"),
                       {QStringLiteral("Storno: ") + app::formatGermanDate(today)}),
                 1);
        // Batches back: C1 raised, B1 re-created with its entry data; the history rows are gone.
        QCOMPARE(
            test::scalar(lager(),
                         QStringLiteral("SELECT MENGE FROM Seriennummern WHERE SERIENCHARGENNUMMER = 'C1'"))
                .toDouble(),
            10.0);
        // B1 comes back at R2, the location of its position, although it was entered at R1. It
        // keeps its entry comment, time and expiry.
        QCOMPARE(count(QStringLiteral("Seriennummern"),
                       QStringLiteral(
                           "SERIENCHARGENNUMMER = 'B1' AND MENGE = 3 AND LAGERORT = 'R2' AND E_BEMERKUNG1 = "
                           "'Eingang B1' AND E_UHRZEIT = '08:00:00' AND HALTBARKEITSDATUM = '31.12.2030'")),
                 1);
        // The history rows, order, positions and open item are all gone.
        QCOMPARE(count(QStringLiteral("Seriennummern_alt")), 0);
        QCOMPARE(count(QStringLiteral("AUFTRAG")), 0);
        QCOMPARE(count(QStringLiteral("AuftragsPos")), 0);
        QCOMPARE(count(QStringLiteral("OPOSTEN")), 0);
    }

    // Refused before anything is written.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        // Expected results are stored as int so that both enums fit one column.
        const int refused = sales::BookingResult::Refused;
        const int none = int(sales::BookingResult::Field::None);
        QTest::newRow("already booked")
            << "booked" << refused << cat().text(msg::AuftragSchonGebucht) << none;
        QTest::newRow("no positions")
            << "empty" << refused << cat().text(msg::KeineAuftragspositionenZumBuchen) << none;
        QTest::newRow("discount not a number")
            << "discount" << refused << cat().text(msg::FeldNumerischOderLeer)
            << int(sales::BookingResult::Field::Discount);
        QTest::newRow("cash discount not a number")
            << "skonto" << refused << cat().text(msg::FeldNumerischOderLeer)
            << int(sales::BookingResult::Field::CashDiscount);
        // Answering No to the booking question gives Cancelled with no message.
        QTest::newRow("No to the question")
            << "no" << int(sales::BookingResult::Cancelled) << QString() << none;
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(int, field);
        reset();
        addArticle(QStringLiteral("A1"), 5);
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R1"), 5);
        // Only the "empty" row has no positions.
        sales::OrderHeader h =
            order(QStringLiteral("1"),
                  kind == QLatin1String("empty") ? QList<Pos>{} : QList<Pos>{{"A1", 1, "R1", 1}});
        // The booked flag is set on the header, not in AUFTRAG, and that alone must refuse the
        // booking.
        h.booked = kind == QLatin1String("booked");
        // "5x" is unreadable, while "2,5" is a valid discount for the other rows.
        h.discount = kind == QLatin1String("discount") ? QStringLiteral("5x") : QStringLiteral("2,5");
        // An empty cash discount is accepted.
        h.cashDiscount = kind == QLatin1String("skonto") ? QStringLiteral("drei") : QString();
        sales::OrderWorkTable work(*m_s);
        test::ScriptedAsker asker({kind == QLatin1String("no") ? app::Answer::No : app::Answer::Yes});
        // Taken after the order helper wrote the working table, which snapshot does not cover.
        const QStringList before = snapshot();
        const sales::BookingResult r = sales::bookOrder(*m_s, asker, h, work);
        // field names the input at fault, or None where no field is to blame.
        QCOMPARE(int(r.result), result);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.field), field);
        QCOMPARE(snapshot(), before);
    }

    // A failing position rolls back the positions booked before it; nothing is booked, the order
    // stays unbooked and the marks are cleared. A location going below 0 is asked about first.
    void failureBooksNothing_data() {
        QTest::addColumn<QString>("second");  // location of the second position
        QTest::addColumn<QString>("answers"); // "J" Yes, "N" No
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("booked");
        // R9 has no row for A2, so the asker gets one error naming the article and
        // warehouse/location, with lines separated by carriage returns. The only answer is Yes to
        // the booking question.
        QTest::newRow("no location row")
            << "R9"
            << "J"
            << cat().text(msgkey::ListePrefixArtikel) + QStringLiteral("A2\r") +
                   cat().text(msgkey::ListePrefixLagerort) + QStringLiteral("1/R9\r") +
                   cat().text(msg::KeinBestandAmLagerort)
            << false;
        // R2 holds 2 and the position takes 4. The second answer is No to going below 0.
        QTest::newRow("below 0 answered No") << "R2"
                                             << "JN" << QString() << false;
        // Yes lets R2 go to 2 - 4 = -2.
        QTest::newRow("below 0 answered Yes") << "R2"
                                              << "JJ" << QString() << true;
    }
    void failureBooksNothing() {
        QFETCH(QString, second);
        QFETCH(QString, answers);
        QFETCH(QString, error);
        QFETCH(bool, booked);
        reset();
        addArticle(QStringLiteral("A1"), 10);
        addArticle(QStringLiteral("A2"), 2);
        addArticle(QStringLiteral("A3"), 10);
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R1"), 10);
        addRow(QStringLiteral("A2"), 1, QStringLiteral("R2"), 2);
        addRow(QStringLiteral("A3"), 1, QStringLiteral("R3"), 10);
        // A1 is booked first and must be rolled back when A2 fails; A3 is never reached. stored
        // creates an AUFTRAG row marked 'N' whose mark is checked afterwards.
        sales::OrderHeader h =
            order(QStringLiteral("77"), {{"A1", 1, "R1", 1}, {"A2", 1, second, 4}, {"A3", 1, "R3", 1}}, true);
        sales::OrderWorkTable work(*m_s);
        QList<app::Answer> script;
        // 'J' maps to Yes and any other letter to No.
        for (const QChar c : answers)
            script << (c == QLatin1Char('J') ? app::Answer::Yes : app::Answer::No);
        test::ScriptedAsker asker(script);
        const QStringList before = snapshot();
        const sales::BookingResult r = sales::bookOrder(*m_s, asker, h, work);
        // The successful row returns after checking the negative stock and the booked mark.
        if (booked) {
            QVERIFY2(r.ok(), qPrintable(r.message + r.detail));
            QCOMPARE(rowStock(QStringLiteral("A2"), QStringLiteral("R2")).toDouble(), -2.0);
            QCOMPARE(bookedMark(QStringLiteral("77")), QStringLiteral("G"));
            return;
        }
        // Both failures give Failed with one general message; only the missing row also reports an
        // error to the asker.
        QCOMPARE(r.result, sales::BookingResult::Failed);
        QCOMPARE(r.message, cat().text(msg::AuftragBuchenFehler));
        QCOMPARE(asker.errors, error.isEmpty() ? QStringList{} : QStringList{error});
        // Nothing is left behind: the A1 issue is gone, the order stays 'N', and the header and
        // positions are unmarked.
        QCOMPARE(snapshot(), before);
        QCOMPARE(bookedMark(QStringLiteral("77")), QStringLiteral("N"));
        QVERIFY(!h.booked);
        for (const sales::OrderPosition& p : work.positions())
            QVERIFY(!p.booked);
    }

    // Another workstation books the same order while this one asks its question: exactly one
    // booking goes through, whether the order was stored before or is new on both.
    void secondWorkstation_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored order") << true;
        QTest::newRow("new order on both") << false;
    }
    void secondWorkstation() {
        QFETCH(bool, stored);
        reset();
        addArticle(QStringLiteral("A1"), 10);
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R1"), 10);
        // Takes 3 of the 10 at R1.
        sales::OrderHeader mine = order(QStringLiteral("55"), {{"A1", 1, "R1", 3}}, stored);
        // A copy, so both workstations book the same order number from separate headers.
        sales::OrderHeader theirs = mine;

        std::unique_ptr<app::Session> other = m_inst->openCustomerSession();
        // reset set this switch on m_s's settings only, so the second session gets it here.
        other->settings().setValue(QStringLiteral("LAGERORT_FREIGEBEN"), QStringLiteral("N"));
        sales::OrderWorkTable work(*m_s);
        sales::OrderWorkTable otherWork(*other);
        test::ScriptedAsker asker({app::Answer::Yes});
        std::optional<sales::BookingResult> theirResult;
        // Runs when this workstation asks its booking question. At that point the other session
        // books the whole order, once.
        asker.onQuestion = [&](const QString&) {
            if (theirResult)
                return;
            test::ScriptedAsker theirAsker({app::Answer::Yes});
            theirResult = sales::bookOrder(*other, theirAsker, theirs, otherWork);
        };
        const sales::BookingResult r = sales::bookOrder(*m_s, asker, mine, work);
        // The other booking took place and succeeded.
        QVERIFY(theirResult.has_value());
        QVERIFY2(theirResult->ok(), qPrintable(theirResult->message + theirResult->detail));
        // This booking must fail. Its message is pinned only for the stored order.
        QVERIFY(!r.ok());
        if (stored)
            QCOMPARE(r.message, cat().text(msg::AuftragSchonGebucht));
        // Stock went down by 3 once, 10 - 3 = 7, with one journal row and the order marked 'G'.
        QCOMPARE(total(QStringLiteral("A1")), 7.0);
        QCOMPARE(count(QStringLiteral("Ausgang")), 1);
        QCOMPARE(bookedMark(QStringLiteral("55")), QStringLiteral("G"));
    }

    // The reversal stops before writing anything when it cannot take everything back.
    void reversalRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The third position repeats A1, 2 from R1, so two positions match the same issue rows.
        QTest::newRow("two positions match the same issue rows")
            << "twins" << cat().text(msg::WarenausgangsdatensatzFehlt);
        QTest::newRow("article deleted") << "article" << cat().text(msg::StornoArtikelFehlt);
        QTest::newRow("issue row gone") << "journal" << cat().text(msg::WarenausgangsdatensatzFehlt);
        QTest::newRow("no positions") << "positions" << cat().text(msg::AuftragOhnePositionen);
        // The message is formatted with the order number 9.
        QTest::newRow("not booked") << "unbooked"
                                    << cat().text(msgkey::AuftragNichtGebucht).arg(QStringLiteral("9"));
    }
    void reversalRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        reset();
        addArticle(QStringLiteral("A1"), 10);
        addArticle(QStringLiteral("A2"), 10);
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R1"), 10);
        addRow(QStringLiteral("A2"), 1, QStringLiteral("R2"), 10);
        // A2 comes before A1 in the order.
        QList<Pos> positions{{"A2", 1, "R2", 1}, {"A1", 1, "R1", 2}};
        if (kind == QLatin1String("twins"))
            positions << Pos{"A1", 1, "R1", 2};
        sales::OrderHeader h = order(QStringLiteral("9"), positions);
        sales::OrderWorkTable work(*m_s);
        test::ScriptedAsker asker({app::Answer::Yes});
        // The booking must succeed in every row; the damage is done after it.
        QVERIFY(sales::bookOrder(*m_s, asker, h, work).ok());
        if (kind == QLatin1String("article"))
            test::sql(lager(), QStringLiteral("DELETE FROM Stammdaten WHERE ARTIKELNUMMER = 'A1'"));
        if (kind == QLatin1String("journal"))
            test::sql(lager(), QStringLiteral("DELETE FROM Ausgang WHERE ARTIKELNUMMER = 'A1'"));
        if (kind == QLatin1String("positions"))
            test::sql(lager(), QStringLiteral("DELETE FROM AuftragsPos"));
        // GEBUCHT 'N' in AUFTRAG makes the order unbooked even though its journal rows exist.
        if (kind == QLatin1String("unbooked"))
            test::sql(lager(), QStringLiteral("UPDATE AUFTRAG SET GEBUCHT = 'N'"));

        // Taken after the damage, so only writes by the reversal itself could make a difference.
        const QStringList before = snapshot();
        test::ScriptedAsker back;
        const sales::BookingResult r = sales::reverseOrder(*m_s, back, QStringLiteral("9"), kCustomer);
        QVERIFY(!r.ok());
        QCOMPARE(r.message, message);
        QCOMPARE(snapshot(), before);
    }

    // Under "F" a location that the reversal brings back to exactly 0 is asked about before the
    // transaction; "Yes" deletes the row.
    void reversalAsksReleasingAZeroRow() {
        // Under "F", booking deletes an emptied row without asking, but the reversal asks before
        // releasing a row it brings to exactly 0.
        reset(QStringLiteral("F"));
        addArticle(QStringLiteral("A1"), 1);
        addRow(QStringLiteral("A1"), 1, QStringLiteral("R1"), 1);
        // Taking 4 out of 1 brings R1 to -3; the second Yes allows going below 0.
        sales::OrderHeader h = order(QStringLiteral("3"), {{"A1", 1, "R1", 4}});
        sales::OrderWorkTable work(*m_s);
        test::ScriptedAsker asker({app::Answer::Yes, app::Answer::Yes});
        QVERIFY(sales::bookOrder(*m_s, asker, h, work).ok());
        QCOMPARE(rowStock(QStringLiteral("A1"), QStringLiteral("R1")).toDouble(), -3.0);
        // Meanwhile one more went out of the row elsewhere: the reversal of 4 brings it to exactly 0.
        test::sql(lager(), QStringLiteral("UPDATE Lagerorte SET LAGERORTBESTAND = -4"));
        // One Yes, answering whether to release the zero row.
        test::ScriptedAsker back({app::Answer::Yes});
        const sales::BookingResult r = sales::reverseOrder(*m_s, back, QStringLiteral("3"), kCustomer);
        QVERIFY2(r.ok(), qPrintable(r.message + r.detail));
        QCOMPARE(back.asked, QStringList{cat().text(msgkey::LagerortbestandSteigtAufNull)});
        // The row that reached 0 has been deleted.
        QVERIFY(!rowStock(QStringLiteral("A1"), QStringLiteral("R1")).isValid());
    }
};

// Runs without a GUI because all questions come from scripted askers.
QTEST_GUILESS_MAIN(TestOrderBooking)
#include "tst_orderbooking.moc"
