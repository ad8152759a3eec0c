// Booking a movement list: the checks of the whole list, the lines booked in list order with
// their effects on stock, location rows, journals and batches, the questions per line, the
// serial quantity under the lock, and a line booked once even when its mark is lost.
#include "listfixture.h"
#include "movements/listbooking.h"

#include <stdexcept>

using namespace tolvex;
using namespace tolvex::test;
using movements::ListLine;
using movements::ListMode;
using ListStatus = movements::ListBookingResult::Status;
using app::Answer;

namespace {
// A1 holds 10 at 1|R1 with a total of 10 after init.
const QString A1 = QStringLiteral("A1");
const QString A2 = QStringLiteral("A2"); // batch-tracked: CH1 with 10 at 1|R1
const QString A3 = QStringLiteral("A3"); // row at 1|R2 blocked for issues
const QString R1 = QStringLiteral("R1");
const QString R2 = QStringLiteral("R2");
// The only location in warehouse 2, used as the transfer target.
const QString Z1 = QStringLiteral("Z1");
const QString CH1 = QStringLiteral("CH1");
} // namespace

// Each slot writes lines into a list table of the private database and books the whole list with
// bookList; line IDs, the marks and the fixture's snapshot show what happened.
class TestListBooking : public QObject {
    Q_OBJECT

    ListFixture fx;

    // confirm is forced off so bookList asks no opening question. The header carries clerk "Chef",
    // remarks 1 and 4 and customer K1, which lines without their own values take over.
    movements::ListBookingResult book(ScriptedAsker& asker, ListMode mode = ListMode::Scanner,
                                      movements::ListBookingOptions options = {}) {
        options.confirm = false;
        movements::ListHeader header;
        header.sachbearbeiter = QStringLiteral("Chef");
        header.bemerkungen = {QStringLiteral("Kopf1"), QString(), QString(), QStringLiteral("Kopf4")};
        header.kundennummer = QStringLiteral("K1");
        return movements::bookList(*fx.session, asker, mode, header, options);
    }

    // Returns the new line's ID as the highest ID in the mode's table, so it holds only while each
    // append is the newest line.
    qint64 add(ListLine l, ListMode mode = ListMode::Scanner) {
        fx.append(mode, l);
        return scalar(fx.privat(), QStringLiteral("SELECT MAX(ID) FROM %1").arg(movements::listTable(mode)))
            .toLongLong();
    }

    // Reads the scanner list in its own order; "G" marks a booked line, an empty mark an open one.
    QStringList marks() {
        QStringList out;
        for (const ListLine& l : movements::readList(fx.privat(), ListMode::Scanner))
            out << l.gebucht;
        return out;
    }

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }

    // Every test starts with the setting "F", the batch right, R1 and R2 in warehouse 1, Z1 in
    // warehouse 2 and GESP blocked in the master. A2's batch CH1 was received 30 days ago, and
    // A3's only row, at R2, is blocked.
    void init() {
        fx.resetLists();
        fx.setSetting("LAGERORT_FREIGEBEN", QStringLiteral("F"));
        fx.setRight("SERCHARGE_ZEIGEN", QStringLiteral("J"));
        fx.addLocation(1, R1);
        fx.addLocation(1, R2);
        fx.addLocation(2, Z1);
        fx.addLocation(1, QStringLiteral("GESP"), {}, true);
        fx.addArticle(A1, 10);
        fx.addRow(A1, 1, R1, 10);
        fx.addArticle(A2, 10);
        fx.addRow(A2, 1, R1, 10);
        fx.addSerial(A2, CH1, 10, 1, R1, QDate::currentDate().addDays(-30));
        fx.addArticle(A3, 5);
        fx.addRow(A3, 1, R2, 5, true);
    }

    // One faulty line refuses the whole list with its message and column; nothing is booked.
    void checks_data() {
        // kind is the line's movement code; lager and lager2 are QVariants so an invalid one is an
        // empty cell; dated chooses today or an empty date; message and column are what the
        // refusal must report.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QVariant>("lager");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QVariant>("lager2");
        QTest::addColumn<QString>("ort2");
        QTest::addColumn<QVariant>("menge");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("haltbar");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        const QVariant none;
        const QVariant one(1);
        auto row = [&](const char* name, const char* kind, const QString& artikel, const QVariant& lager,
                       const QString& ort, const QVariant& lager2, const QString& ort2, const QVariant& menge,
                       bool dated, const QString& serial, const QString& haltbar, const QString& message,
                       const char* column) {
            QTest::newRow(name) << QString::fromLatin1(kind) << artikel << lager << ort << lager2 << ort2
                                << menge << dated << serial << haltbar << message
                                << QString::fromLatin1(column);
        };
        // The default quantity for every case that isn't about the quantity.
        const QVariant two(2.0);
        row("issue: date", "A", A1, one, R1, none, {}, two, false, {}, {},
            catText(msg::ListeWarenausgangsdatumUngueltig), "DATUM");
        row("issue: warehouse", "A", A1, none, R1, none, {}, two, true, {}, {},
            catText(msg::ListeLagerEingeben), "LAGER");
        row("issue: location", "A", A1, one, {}, none, {}, two, true, {}, {},
            catText(msg::ListeLagerortEingeben), "LAGERORT");
        // An empty quantity counts as not numeric, while 0 is refused as not greater than zero.
        row("issue: quantity empty", "A", A1, one, R1, none, {}, none, true, {}, {},
            catText(msg::ListeMengeNichtNumerisch), "MENGE");
        row("issue: quantity 0", "A", A1, one, R1, none, {}, QVariant(0.0), true, {}, {},
            catText(msg::ListeMengeGroesserNull), "MENGE");
        row("issue: article", "A", QStringLiteral("A9"), one, R1, none, {}, two, true, {}, {},
            catText(msg::ListeArtikelnummerUnbekannt), "ARTIKELNUMMER");
        row("issue: location master", "A", A1, one, QStringLiteral("NIX"), none, {}, two, true, {}, {},
            catText(msg::ListeLagerortUnbekannt), "LAGERORT");
        row("issue: location blocked", "A", A1, one, QStringLiteral("GESP"), none, {}, two, true, {}, {},
            catText(msg::ListeLagerortGesperrt), "LAGERORT");
        // R2 exists in the master, but A1 has no row there.
        row("issue: no row", "A", A1, one, R2, none, {}, two, true, {}, {},
            catText(msg::ListeKeinBestandAmLagerort), "LAGERORT");
        row("issue: row blocked", "A", A3, one, R2, none, {}, two, true, {}, {},
            catText(msg::ListeLagerortFuerArtikelGesperrt), "LAGERORT");
        // The unknown batch number leads the message.
        row("issue: batch unknown", "AS", A2, one, R1, none, {}, two, true, QStringLiteral("XX"), {},
            "XX" + catText(msg::SeriennummerNichtVorhanden), "SERIENCHARGENNUMMER");
        // 11 against CH1's 10 names the available quantity at the end.
        row("issue: batch quantity", "AS", A2, one, R1, none, {}, QVariant(11.0), true, CH1, {},
            catText(msg::SerienMengeZuGross) + "10", "MENGE");
        row("receipt: date", "E", A1, one, R2, none, {}, two, false, {}, {},
            catText(msg::ListeWareneingangsdatumUngueltig), "DATUM");
        // R1 exists only in warehouse 1, so 2|R1 is unknown.
        row("receipt: location master", "E", A1, QVariant(2), R1, none, {}, two, true, {}, {},
            catText(msg::ListeLagerortUnbekannt), "LAGERORT");
        // A receipt cannot create CH1 again; the number sits between two catalogue texts.
        row("receipt: batch exists", "ES", A2, one, R2, none, {}, two, true, CH1, {},
            catText("serienbuchung.nummer_anfang") + "CH1" + catText("serienbuchung.schon_vorhanden"),
            "SERIENCHARGENNUMMER");
        // A day that does not exist in its month is refused as a shelf-life date.
        row("receipt: shelf life", "ES", A2, one, R2, none, {}, two, true, QStringLiteral("NEU"),
            QStringLiteral("31.02.2027"), catText(msg::HaltbarkeitsdatumUngueltig), "HALTBARKEITSDATUM");
        // A transfer's missing date is reported with the receipt date text.
        row("transfer: date", "U", A1, one, R1, QVariant(2), Z1, two, false, {}, {},
            catText(msg::ListeWareneingangsdatumUngueltig), "DATUM");
        // Quantity 0 and a missing source warehouse: the quantity is reported, so it is checked
        // first.
        row("transfer: quantity before warehouse", "U", A1, none, R1, QVariant(2), Z1, QVariant(0.0), true,
            {}, {}, catText(msg::ListeMengeGroesserNull), "MENGE");
        row("transfer: source warehouse", "U", A1, none, R1, QVariant(2), Z1, two, true, {}, {},
            catText(msg::ListeAusgangslagerEingeben), "LAGER");
        row("transfer: source location", "U", A1, one, {}, QVariant(2), Z1, two, true, {}, {},
            catText(msg::ListeAusgangslagerortEingeben), "LAGERORT");
        row("transfer: target warehouse", "U", A1, one, R1, none, Z1, two, true, {}, {},
            catText(msg::ListeEingangslagerEingeben), "LAGER2");
        row("transfer: target location", "U", A1, one, R1, QVariant(2), {}, two, true, {}, {},
            catText(msg::ListeEingangslagerortEingeben), "LAGERORT2");
        // Same source and target: the refusal names no column.
        row("transfer: same location", "U", A1, one, R1, one, R1, two, true, {}, {},
            catText(msg::ListeAusgangGleichEingang), "");
        row("transfer: no source row", "U", A1, one, R2, QVariant(2), Z1, two, true, {}, {},
            catText(msg::ListeKeinBestandAmLagerort), "LAGERORT");
        row("transfer: target master", "U", A1, one, R1, QVariant(2), QStringLiteral("NIX"), two, true, {},
            {}, catText(msg::ListeLagerortUnbekannt), "LAGERORT2");
        // An unknown kind points at the column holding the kind.
        row("kind X", "X", A1, one, R1, none, {}, two, true, {}, {}, catText(msg::VorgangUngueltig),
            "EINGANG_AUSGANG_UMBUCH");
    }
    void checks() {
        QFETCH(QString, kind);
        QFETCH(QString, artikel);
        QFETCH(QVariant, lager);
        QFETCH(QString, ort);
        QFETCH(QVariant, lager2);
        QFETCH(QString, ort2);
        QFETCH(QVariant, menge);
        QFETCH(bool, dated);
        QFETCH(QString, serial);
        QFETCH(QString, haltbar);
        QFETCH(QString, message);
        QFETCH(QString, column);
        // The warehouse passed here is overwritten at once with the row's own value.
        ListLine l = fx.line(kind, artikel, 0, ort, menge);
        l.lager = lager;
        l.lager2 = lager2;
        l.lagerort2 = ort2;
        l.datum = dated ? QDate::currentDate() : QDate();
        l.serienchargennummer = serial;
        l.haltbarkeitsdatum = haltbar;
        const qint64 id = add(l);
        const QStringList before = fx.snapshot();

        // Any question would be answered Yes; the refusal must reach the user as one error
        // carrying its message.
        ScriptedAsker asker({}, Answer::Yes);
        const auto r = book(asker);
        QCOMPARE(int(r.status), int(ListStatus::Refused));
        QCOMPARE(r.refusal->lineId, id);
        QCOMPARE(r.refusal->column, column);
        QCOMPARE(r.refusal->message, message);
        QCOMPARE(asker.errors, QStringList{message});
        // Nothing is booked and the line stays unmarked.
        QCOMPARE(fx.snapshot(), before);
        QCOMPARE(marks(), QStringList{QString()});
    }

    // The checks see the stock before any line is booked: an issue from a row that only a receipt
    // of the same list would create is refused.
    void checksSeeStockBeforeBooking() {
        // The receipt would create A1's row at 1|R2, but the issue from it is still refused, and
        // the refusal names the issue line.
        add(fx.line(QStringLiteral("E"), A1, 1, R2, 5.0));
        const qint64 issue = add(fx.line(QStringLiteral("A"), A1, 1, R2, 2.0));
        ScriptedAsker asker({}, Answer::Yes);
        const auto r = book(asker);
        QCOMPARE(int(r.status), int(ListStatus::Refused));
        QCOMPARE(r.refusal->lineId, issue);
        QCOMPARE(r.refusal->message, catText(msg::ListeKeinBestandAmLagerort));
    }

    // Transfers first, then receipts, then issues, whatever the order of entry; each line with the
    // header's values where it has none; rows at 0 deleted without a question under "F"; the
    // previous date of every kind written; batches received and issued.
    void mixedListInOrder() {
        const QDate today = QDate::currentDate();
        const QDate earlier = today.addDays(-3);
        // Receipt prices update EK_EURO under this setting; A1 packs 5 to a pallet; Z1 and A2's R1
        // row get an earlier date to watch for the shift to the previous date.
        fx.setSetting("WE_PREIS_MODUS", QStringLiteral("J"));
        fx.setArticle(A1, "EK_EURO", 2.5);
        fx.setArticle(A1, "VERPACKUNGSEINHEIT_PALETTEN", 5.0);
        fx.addRow(A1, 2, Z1, 1);
        fx.setRowDate(A1, Z1, "UMBUCHUNGSDATUM", earlier);
        fx.setRowDate(A2, R1, "AUSGANGSDATUM", earlier);

        // An issue of 4 with its own price and order number 77.
        ListLine issue = fx.line(QStringLiteral("A"), A1, 1, R1, 4.0);
        issue.preis = 9.5;
        issue.eauNummer = QStringLiteral("77");
        add(issue);
        add(fx.line(QStringLiteral("E"), A1, 1, R2, 5.0)); // no price: EK_EURO stays
        // A transfer of 6 from 1|R1 to 2|Z1 with its own clerk.
        ListLine transfer = fx.line(QStringLiteral("U"), A1, 1, R1, 6.0);
        transfer.lager2 = 2;
        transfer.lagerort2 = Z1;
        transfer.sachbearbeiter = QStringLiteral("Eigener");
        add(transfer);
        // A batch issue of 4 from CH1 with its own customer K2.
        ListLine batchOut = fx.line(QStringLiteral("AS"), A2, 1, R1, 4.0);
        batchOut.serienchargennummer = CH1;
        batchOut.kundennummer = QStringLiteral("K2");
        add(batchOut);
        // A batch receipt of 3 as NEU at 1|R2 with shelf life and price.
        ListLine batchIn = fx.line(QStringLiteral("ES"), A2, 1, R2, 3.0);
        batchIn.serienchargennummer = QStringLiteral("NEU");
        batchIn.haltbarkeitsdatum = QStringLiteral("31.12.2027");
        batchIn.preis = 4.0;
        add(batchIn);

        ScriptedAsker asker; // no question may be asked
        // The windows hear of the walk once, before the final message, with every article in it.
        QList<app::ChangeSet> heard;
        QStringList informedWhenHeard;
        // Records each change set and what the user had been told at that moment; an empty list
        // then shows the notification came before the final message.
        const QMetaObject::Connection listener = connect(
            &fx.session->changes(), &app::ChangeNotifier::changed, this, [&](const app::ChangeSet& c) {
                heard << c;
                informedWhenHeard = asker.informed;
            });
        const auto r = book(asker);
        // Disconnected so the second booking below cannot add to heard.
        disconnect(listener);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].articles, (QSet<QString>{A1, A2}));
        QVERIFY(informedWhenHeard.isEmpty());
        QCOMPARE(int(r.status), int(ListStatus::Done));
        QCOMPARE(r.booked, 5);
        QCOMPARE(asker.asked, QStringList());
        // The only message is the count of booked lines.
        QCOMPARE(asker.informed, QStringList{movements::bookedMessage(5)});
        QCOMPARE(marks(), QStringList(5, QStringLiteral("G")));
        QCOMPARE(fx.count(QStringLiteral("LISTENBUCHUNG")), 5);

        // Order of booking: the journals' IDs follow it.
        QCOMPARE(
            scalar(fx.lager(), QStringLiteral("SELECT ARTIKELNUMMER FROM Eingang ORDER BY ID")).toString(),
            A2);
        // Within receipts and within issues, A2's batch line is journalled before A1's line,
        // though A1's was entered first.
        QCOMPARE(
            scalar(fx.lager(), QStringLiteral("SELECT ARTIKELNUMMER FROM Ausgang ORDER BY ID")).toString(),
            A2);

        // A1: 10 at R1 - 6 (transfer) - 4 (issue) = 0: deleted without a question; +5 at R2.
        QCOMPARE(fx.rowStock(A1, 1, R1), std::nullopt);
        QCOMPARE(fx.rowStock(A1, 1, R2), 5.0);
        // Z1 gets 1 + 6 = 7.
        QCOMPARE(fx.rowStock(A1, 2, Z1), 7.0);
        // The total is 10 - 4 + 5 = 11; the transfer moves stock without changing it.
        QCOMPARE(fx.article(A1, "LAGERBESTAND").toDouble(), 11.0);
        // 11 units at 5 per pallet give 3 pallets, so a partial pallet counts as a whole one.
        QCOMPARE(fx.article(A1, "LAGERBESTAND_PALETTEN").toDouble(), 3.0);
        // EK_EURO stays because A1's receipt carries no price.
        QCOMPARE(fx.article(A1, "EK_EURO").toDouble(), 2.5);
        QCOMPARE(scalar(fx.lager(),
                        QStringLiteral("SELECT VORLETZTES_UMBUCHUNGSDATUM FROM Lagerorte WHERE "
                                       "ARTIKELNUMMER = :P1 AND LAGERORT = :P2"),
                        {A1, Z1})
                     .toDate(),
                 earlier);
        // The transfer line's own clerk wins over the header's "Chef".
        QCOMPARE(scalar(fx.lager(), QStringLiteral("SELECT SACHBEARBEITER FROM Umbuch")).toString(),
                 QStringLiteral("Eigener"));
        // The issue's own price 9.5 reaches the journal.
        QCOMPARE(
            scalar(fx.lager(), QStringLiteral("SELECT PREIS FROM Ausgang WHERE ARTIKELNUMMER = :P1"), {A1})
                .toDouble(),
            9.5);
        {
            // The issue without its own values takes clerk, remarks and customer from the header;
            // eauNummer becomes the AUFTRAGSNUMMER.
            db::Query q(fx.lager(), QStringLiteral("test"));
            q.prepare(QStringLiteral(
                          "SELECT SACHBEARBEITER, BEMERKUNG, BEMERKUNG4, KUNDENNUMMER, AUFTRAGSNUMMER FROM "
                          "Ausgang WHERE ARTIKELNUMMER = :P1"))
                .bind(QStringLiteral("P1"), A1)
                .exec();
            QVERIFY(q.next());
            QCOMPARE((QStringList{q.text("SACHBEARBEITER"), q.text("BEMERKUNG"), q.text("BEMERKUNG4"),
                                  q.text("KUNDENNUMMER"), q.text("AUFTRAGSNUMMER")}),
                     (QStringList{"Chef", "Kopf1", "Kopf4", "K1", "77"}));
        }
        // A2: the batch issued 4 of 10 (one history row), the new batch received with its date;
        // its row's issue date moved to the previous date.
        QCOMPARE(scalar(fx.lager(),
                        QStringLiteral("SELECT MENGE FROM Seriennummern WHERE SERIENCHARGENNUMMER = :P1"),
                        {CH1})
                     .toDouble(),
                 6.0);
        // One history row with 4 and the line's own customer K2.
        QCOMPARE(fx.count(QStringLiteral("Seriennummern_alt"),
                          QStringLiteral("MENGE = :P1 AND KUNDENNUMMER = :P2"), {4.0, QStringLiteral("K2")}),
                 1);
        QCOMPARE(scalar(fx.lager(),
                        QStringLiteral(
                            "SELECT HALTBARKEITSDATUM FROM Seriennummern WHERE SERIENCHARGENNUMMER = :P1"),
                        {QStringLiteral("NEU")})
                     .toString(),
                 QStringLiteral("31.12.2027"));
        // A2's total is 10 - 4 + 3 = 9, EK_EURO comes from the priced receipt, and the R1 row
        // holds 10 - 4 = 6.
        QCOMPARE(fx.article(A2, "LAGERBESTAND").toDouble(), 9.0);
        QCOMPARE(fx.article(A2, "EK_EURO").toDouble(), 4.0);
        QCOMPARE(fx.rowStock(A2, 1, R1), 6.0);
        QCOMPARE(scalar(fx.lager(),
                        QStringLiteral("SELECT VORLETZTES_AUSGANGSDATUM FROM Lagerorte WHERE "
                                       "ARTIKELNUMMER = :P1 AND LAGERORT = :P2"),
                        {A2, R1})
                     .toDate(),
                 earlier);

        // Booked lines are passed over by the checks and the walk: booking again books nothing
        // (the received batch would otherwise refuse the list as "schon vorhanden").
        const QStringList after = fx.snapshot();
        // The second booking asks nothing and must change nothing.
        ScriptedAsker again;
        const auto r2 = book(again);
        QCOMPARE(int(r2.status), int(ListStatus::Done));
        QCOMPARE(r2.booked, 0);
        QCOMPARE(again.informed, QStringList{movements::bookedMessage(0)});
        QCOMPARE(fx.snapshot(), after);
    }

    // Under "N" a row at exactly 0 stays.
    void zeroRowKeptUnderN() {
        fx.setSetting("LAGERORT_FREIGEBEN", QStringLiteral("N"));
        // Issuing all 10 of A1 at R1 leaves the row at exactly 0.
        add(fx.line(QStringLiteral("A"), A1, 1, R1, 10.0));
        ScriptedAsker asker;
        QCOMPARE(book(asker).booked, 1);
        QCOMPARE(fx.rowStock(A1, 1, R1), 0.0);
    }

    // An issue beyond the location's stock asks; "No" leaves the line open and the walk books the
    // following lines; "Yes" books it and leaves the row negative.
    void negativeStock_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    // A1 issues 15 from 10; A2 issues 2 from 10; A2 transfers 20 from 1|R1. The transfer is booked
    // first and asked (10 - 20 = -10), then A1's issue is asked. After Yes, A2's issue takes -10
    // to -12 and is asked too; after No, A2 still holds 10, and its issue of 2 passes without a
    // question.
    void negativeStock() {
        QFETCH(bool, yes);
        const qint64 over = add(fx.line(QStringLiteral("A"), A1, 1, R1, 15.0));
        add(fx.line(QStringLiteral("A"), A2, 1, R1, 2.0));
        ListLine transfer = fx.line(QStringLiteral("U"), A2, 1, R1, 20.0); // asked too, answered alike
        transfer.lager2 = 2;
        transfer.lagerort2 = Z1;
        const qint64 overTransfer = add(transfer);
        ScriptedAsker asker({}, yes ? Answer::Yes : Answer::No);
        const auto r = book(asker);
        QCOMPARE(asker.asked.size(), yes ? 3 : 2); // "Yes" to the transfer takes the last issue below 0
        // The question carries the article number, the article's name, the warehouse and the
        // location after the catalogue text, separated by "\r".
        QCOMPARE(asker.asked.at(1), catText(msg::LagerortbestandUnterNull) + "\rA1,Artikel A1,\r1,R1");
        QCOMPARE(asker.errors, QStringList());
        if (yes) {
            QCOMPARE(r.booked, 3);
            QCOMPARE(fx.rowStock(A1, 1, R1), -5.0);
            QCOMPARE(fx.rowStock(A2, 1, R1), -12.0);
            QCOMPARE(fx.rowStock(A2, 2, Z1), 20.0);
        } else {
            QCOMPARE(r.booked, 1);
            // The open lines are listed in booking order: the transfer before A1's issue.
            QCOMPARE(r.failed, (QList<qint64>{overTransfer, over}));
            QCOMPARE(fx.rowStock(A1, 1, R1), 10.0);
            QCOMPARE(fx.rowStock(A2, 1, R1), 8.0);
            QCOMPARE(fx.rowStock(A2, 2, Z1), std::nullopt);
            QCOMPARE(fx.count(QStringLiteral("Umbuch")), 0);
            QCOMPARE(fx.count(QStringLiteral("Ausgang")), 1);
        }
    }

    // Two lines of 6 against a batch of 10 pass the checks one by one; under the lock the second
    // finds 4 left and fails alone: nothing is issued twice.
    void batchOverIssueRefusedUnderLock() {
        ListLine l = fx.line(QStringLiteral("AS"), A2, 1, R1, 6.0);
        l.serienchargennummer = CH1;
        add(l);
        // The same line is appended twice and gets a new ID.
        const qint64 second = add(l);
        ScriptedAsker asker({}, Answer::Yes);
        const auto r = book(asker);
        QCOMPARE(r.booked, 1);
        QCOMPARE(r.failed, QList<qint64>{second});
        // Only the first line took its 6 from the batch: CH1, the total and the row all hold 10 -
        // 6 = 4, with one history row and one journal row.
        QCOMPARE(scalar(fx.lager(), QStringLiteral("SELECT MENGE FROM Seriennummern")).toDouble(), 4.0);
        QCOMPARE(fx.count(QStringLiteral("Seriennummern_alt")), 1);
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), 1);
        QCOMPARE(fx.article(A2, "LAGERBESTAND").toDouble(), 4.0);
        QCOMPARE(fx.rowStock(A2, 1, R1), 4.0);
    }

    // The program ends between the warehouse commit and the line's mark: the next booking finds
    // the line booked and marks it without booking it again.
    void endedBeforeTheMark() {
        const qint64 id = add(fx.line(QStringLiteral("E"), A1, 1, R1, 5.0));
        // A line written without an identity (by an older program) gets one before its booking.
        sql(fx.privat(), QStringLiteral("UPDATE WB_IMPORTPRV SET KENNUNG = NULL"));
        // The hook throws after the warehouse commit and before the mark, so A1's total is already
        // 15 while the line stays open.
        movements::ListBookingOptions crash;
        crash.afterCommit = [](qint64) { throw std::runtime_error("ended"); };
        ScriptedAsker asker;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, book(asker, ListMode::Scanner, crash));
        QCOMPARE(marks(), QStringList{QString()});
        QCOMPARE(fx.article(A1, "LAGERBESTAND").toDouble(), 15.0);

        // The second booking finds the committed line, lists it as already booked and only marks
        // it; the total stays 15 and Eingang holds one row.
        ScriptedAsker again;
        const auto r = book(again);
        QCOMPARE(r.booked, 0);
        QCOMPARE(r.alreadyBooked, QList<qint64>{id});
        QCOMPARE(marks(), QStringList{QStringLiteral("G")});
        QCOMPARE(fx.article(A1, "LAGERBESTAND").toDouble(), 15.0);
        QCOMPARE(fx.count(QStringLiteral("Eingang")), 1);
    }

    // Another program books the same line between this booking's look-up and its transaction:
    // the record's key refuses the second booking, which is rolled back and the line marked.
    void bookedMeanwhileByAnother() {
        const qint64 id = add(fx.line(QStringLiteral("E"), A1, 1, R1, 5.0));
        db::Connection other = fx.inst->openLager(QStringLiteral("other"));
        movements::ListBookingOptions options;
        // The progress callback runs inside the walk, where it inserts a LISTENBUCHUNG row with
        // this line's KENNUNG through another connection; returning true lets the walk go on.
        options.progress = [&](int, int) {
            const QString kennung = movements::readList(fx.privat(), ListMode::Scanner).first().kennung;
            sql(other, QStringLiteral("INSERT INTO LISTENBUCHUNG (KENNUNG) VALUES (:P1)"), {kennung});
            return true;
        };
        ScriptedAsker asker;
        const auto r = book(asker, ListMode::Scanner, options);
        // The second booking is dropped without an error shown: no Eingang row, the total stays
        // 10, and the line is marked.
        QCOMPARE(r.booked, 0);
        QCOMPARE(r.alreadyBooked, QList<qint64>{id});
        QCOMPARE(asker.errors, QStringList());
        QCOMPARE(fx.count(QStringLiteral("Eingang")), 0);
        QCOMPARE(fx.article(A1, "LAGERBESTAND").toDouble(), 10.0);
        QCOMPARE(marks(), QStringList{QStringLiteral("G")});
    }

    void emptyList_data() {
        // The expected information text differs per list mode; both columns are stored as int.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("message");
        QTest::newRow("scanner") << int(ListMode::Scanner) << int(msg::KeineWarenbewegungenImportiert);
        QTest::newRow("issue") << int(ListMode::Issue) << int(msg::ListeKeineWarenausgaenge);
        QTest::newRow("receipt") << int(ListMode::Receipt) << int(msg::ListeKeineWareneingaenge);
    }
    void emptyList() {
        QFETCH(int, mode);
        QFETCH(int, message);
        ScriptedAsker asker;
        movements::ListBookingOptions o;
        o.confirm = true; // the empty list ends before the question
        // An empty list ends as Empty with only the mode's information and no question.
        QCOMPARE(int(movements::bookList(*fx.session, asker, ListMode(mode), {}, o).status),
                 int(ListStatus::Empty));
        QCOMPARE(asker.informed, QStringList{catText(message)});
        QCOMPARE(asker.asked, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestListBooking)
#include "tst_listbooking.moc"
