// Order proposals and purchase orders: the proposal quantity, which articles are proposed,
// copying proposals with and without a supplier, booking the order list into the article rows
// (what the article holds at the moment of booking, each line all or nothing, a booked line never
// booked twice, quantities of 0 or less refused), the Bestell.txt import and the order monitoring.
#include "articles/articlelist.h"
#include "purchasing/orderproposals.h"
#include "purchasing/orders.h"
#include "purchfixture.h"
#include "scriptedasker.h"
#include "settings/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;
using namespace tolvex::purchasing;
using app::Answer;
using test::scalar;
using test::sql;

namespace {
// These two overloads look a message up by number or by string key, for the messages that are
// referenced both ways.
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}
QString text(const char* key) {
    return settings::MessageCatalogue::builtIn().text(key);
}
// Gives a null QVariant for an empty column, which keeps the data rows short.
QVariant none() {
    return {};
}
} // namespace

// Before every slot, init() empties the article, supplier, booking and order tables. It then adds
// supplier 7 "Holz AG" plus two articles. A has stock 8, level 10, maximum 50 and supplier Holz
// AG. B has stock 4, level 10, 5 on order, minimum 20 and no supplier.
class TestPurchasing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
    // Holds the written Bestell.txt and the endless-file link; the directory is removed together
    // with the test object.
    QTemporaryDir m_dir;

    const db::Connection& lager() { return m_session->lager(); }
    const db::Connection& privat() { return m_session->privat(); }
    // Returns a null QVariant while BESTELLMENGE is empty; emptyListAndNo relies on that.
    QVariant onOrder(const QString& nr) {
        return scalar(lager(),
                      QStringLiteral("SELECT BESTELLMENGE FROM Stammdaten WHERE ARTIKELNUMMER = :P1"), {nr});
    }
    // The model may load rows in batches, so fetchMore runs until nothing is left before the
    // article numbers are collected.
    QStringList proposed(ProposalMode mode, ProposalSort sort) {
        ProposalListModel m(*m_session);
        m.open(mode, sort);
        while (m.canFetchMore())
            m.fetchMore();
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.articleNumber(r);
        return out;
    }
    // MIN(ID) picks the first line when an article is listed more than once.
    qint64 lineOf(const QString& nr) {
        return scalar(privat(), QStringLiteral("SELECT MIN(ID) FROM Bestell WHERE ARTIKELNUMMER = :P1"), {nr})
            .toLongLong();
    }
    // A failed QCOMPARE here returns only from this helper; the failure is still recorded, but the
    // calling slot goes on.
    void copy(const QString& nr) {
        test::ScriptedAsker asker;
        QCOMPARE(copyProposal(*m_session, asker, nr), CopyOutcome::Copied);
    }
    // Every call writes the same file name and truncates it, so each import reads only the latest
    // content. If the file cannot be opened, an empty path is returned.
    QString writeFile(const QByteArray& content) {
        const QString path = m_dir.filePath(QStringLiteral("Bestell.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(content);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }
    // Clearing all four tables keeps lines, bookings and articles from one slot out of the next.
    void init() {
        sql(lager(), QStringLiteral("DELETE FROM Stammdaten"));
        sql(lager(), QStringLiteral("DELETE FROM Lieferanten"));
        sql(lager(), QStringLiteral("DELETE FROM BESTELLBUCHUNG"));
        sql(privat(), QStringLiteral("DELETE FROM Bestell"));
        test::addSupplier(lager(), 7, QStringLiteral("Holz AG"), QStringLiteral("Bremen"));
        test::addOrderArticle(lager(), QStringLiteral("A"), 8, 10, 50, none(), none(),
                              QStringLiteral("Holz AG"));
        test::addOrderArticle(lager(), QStringLiteral("B"), 4, 10, none(), 5, 20);
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    void proposalQuantity_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QVariant>("reorder");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QVariant>("onOrder");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<double>("quantity");
        // 50 - 8 = 42: with a maximum above the level, the proposal fills up to the maximum.
        QTest::newRow("up to the maximum") << 8.0 << QVariant(10) << QVariant(50) << none() << none() << 42.0;
        QTest::newRow("no maximum") << 8.0 << QVariant(10) << none() << none() << none() << 2.0;
        // A maximum of 5 is not above level 10, so the level is used instead: 10 - 8 = 2.
        QTest::newRow("maximum below the level")
            << 8.0 << QVariant(10) << QVariant(5) << none() << none() << 2.0;
        QTest::newRow("maximum equal to the level")
            << 8.0 << QVariant(10) << QVariant(10) << none() << none() << 2.0;
        // What is already on order is subtracted: 50 - 8 - 30 = 12.
        QTest::newRow("less what is on order")
            << 8.0 << QVariant(10) << QVariant(50) << QVariant(30) << none() << 12.0;
        // 10 - 4 - 5 = 1 is below the minimum order of 20, so the minimum is taken.
        QTest::newRow("raised to the minimum")
            << 4.0 << QVariant(10) << none() << QVariant(5) << QVariant(20) << 20.0;
        // 60 - 4 - 5 = 51 is already above the minimum of 20 and stays as it is.
        QTest::newRow("above the minimum")
            << 4.0 << QVariant(10) << QVariant(60) << QVariant(5) << QVariant(20) << 51.0;
        // 10 - 15 = -5 is raised to the minimum of 0, whereas a null minimum, in the next row,
        // leaves -5.
        QTest::newRow("stock above, minimum 0")
            << 15.0 << QVariant(10) << none() << none() << QVariant(0) << 0.0;
        QTest::newRow("stock above, no minimum")
            << 15.0 << QVariant(10) << none() << none() << none() << -5.0;
        // A null level counts as 0: 0 - 3 = -3.
        QTest::newRow("no reorder level") << 3.0 << none() << none() << none() << none() << -3.0;
        // 10 - 7.1 - 0.2 gives 2.7 once it is rounded to six decimals.
        QTest::newRow("six decimals") << 7.1 << QVariant(10) << none() << QVariant(0.2) << none() << 2.7;
    }
    void proposalQuantity() {
        QFETCH(double, stock);
        QFETCH(QVariant, reorder);
        QFETCH(QVariant, maximum);
        QFETCH(QVariant, onOrder);
        QFETCH(QVariant, minimum);
        QFETCH(double, quantity);
        // The braces list the columns in the order stock, reorder, maximum, onOrder, minimum.
        const double q = purchasing::proposalQuantity({stock, reorder, maximum, onOrder, minimum});
        QCOMPARE(q, quantity); // exact: rounded to six decimals
    }

    // Proposed: reorder level above 0 and stock plus what is on order at or below it.
    void proposals() {
        // C is not proposed, D sits exactly at its level and is proposed, and E has level 0 and is
        // never proposed. Sorted by number this gives A, B, D; sorted by stock it gives B (4), A
        // (8), D (10).
        test::addOrderArticle(lager(), QStringLiteral("C"), 4, 10, none(), 7); // 11 > 10
        test::addOrderArticle(lager(), QStringLiteral("D"), 10, 10);           // at the level
        test::addOrderArticle(lager(), QStringLiteral("E"), -2, 0);            // no level
        QCOMPARE(proposed(ProposalMode::Proposals, ProposalSort::Artikelnummer),
                 QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
        QCOMPARE(proposed(ProposalMode::Proposals, ProposalSort::Lagerbestand),
                 QStringList({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("D")}));
        // Each sort caption must map back to a sort, and in AllArticles mode every sort returns
        // all five articles.
        for (const QString& caption : proposalSortCaptions())
            QCOMPARE(proposed(ProposalMode::AllArticles, *proposalSortOf(caption)).size(), 5);
    }

    // With a supplier found by its name its values are taken; without one the warning and
    // "Kein Lieferant"; a name that finds no supplier leaves the values empty without a message.
    void copyProposals() {
        // "Unbekannt" matches no NAME1 in Lieferanten, so C has a supplier name but no supplier
        // row.
        test::addOrderArticle(lager(), QStringLiteral("C"), 0, 5, none(), none(), none(),
                              QStringLiteral("Unbekannt"));
        test::ScriptedAsker asker;
        QCOMPARE(copyProposal(*m_session, asker, QStringLiteral("A")), CopyOutcome::Copied);
        QCOMPARE(copyProposal(*m_session, asker, QStringLiteral("C")), CopyOutcome::Copied);
        // A found its supplier and C has a name, so neither copy informed the user. The warning
        // appears only for B, which has no supplier name at all.
        QVERIFY(asker.informed.isEmpty());
        QCOMPARE(copyProposal(*m_session, asker, QStringLiteral("B")), CopyOutcome::Copied);
        QCOMPARE(asker.informed, QStringList{text(msg::BestellungArtikelnr) + QStringLiteral("B\r") +
                                             text(msg::BestellungKeinLieferant)});
        // A second copy of A is refused with its own message, and no second line is written.
        QCOMPARE(copyProposal(*m_session, asker, QStringLiteral("A")), CopyOutcome::AlreadyListed);
        QCOMPARE(asker.informed.last(), text(msg::BestellungSchonKopiert));

        // The list holds three lines: A, B and C.
        const QList<QSqlRecord> lines = readOrders(privat());
        QCOMPARE(lines.size(), 3);
        // Returns an empty record when no line carries the number.
        auto line = [&](const QString& nr) {
            for (const QSqlRecord& r : lines)
                if (r.value(QStringLiteral("ARTIKELNUMMER")).toString() == nr)
                    return r;
            return QSqlRecord();
        };
        const QSqlRecord a = line(QStringLiteral("A"));
        // 42 is 50 - 8. Supplier number, town and customer number come from the supplier-7 row
        // found by name, while price 2.5 and packing unit 10 come from the fixture.
        QCOMPARE(a.value(QStringLiteral("MENGE")).toDouble(), 42.0);
        QCOMPARE(a.value(QStringLiteral("LIEFERANTENNUMMER")).toInt(), 7);
        QCOMPARE(a.value(QStringLiteral("LIEFERANTENORT")).toString(), QStringLiteral("Bremen"));
        QCOMPARE(a.value(QStringLiteral("LIEFERANTENEIGENE_KDNR")).toString(), QStringLiteral("K-7"));
        QCOMPARE(a.value(QStringLiteral("PREIS_EURO")).toDouble(), 2.5);
        QCOMPARE(a.value(QStringLiteral("PREIS")).toDouble(), 0.0); // EK_2W empty
        QCOMPARE(a.value(QStringLiteral("VERPACKUNGSEINHEIT")).toDouble(), 10.0);
        QCOMPARE(a.value(QStringLiteral("DATUM")).toDate(), QDate::currentDate());
        const QSqlRecord b = line(QStringLiteral("B"));
        // 10 - 4 - 5 = 1 is raised to B's minimum of 20.
        QCOMPARE(b.value(QStringLiteral("MENGE")).toDouble(), 20.0);
        QCOMPARE(b.value(QStringLiteral("LIEFERANTENNAME1")).toString(), QStringLiteral("Kein Lieferant"));
        QCOMPARE(b.value(QStringLiteral("LIEFERANTENNUMMER")).toInt(), 0);
        const QSqlRecord c = line(QStringLiteral("C"));
        QVERIFY(c.value(QStringLiteral("LIEFERANTENNAME1")).toString().isEmpty());
        QCOMPARE(c.value(QStringLiteral("LIEFERANTENNUMMER")).toInt(), 0);

        // All: the listed ones are passed over silently; none left -> 151.
        test::ScriptedAsker all;
        // A, B and C are all proposed and already listed, so nothing is copied and no message is
        // shown.
        QCOMPARE(copyAllProposals(*m_session, all, ProposalMode::Proposals, ProposalSort::Lieferant).copied,
                 0);
        QVERIFY(all.informed.isEmpty());
        // With a stock of 100 everywhere nothing is proposed; only then is the result marked empty
        // and message 151 shown.
        sql(lager(), QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = 100"));
        QVERIFY(copyAllProposals(*m_session, all, ProposalMode::Proposals, ProposalSort::Lieferant).empty);
        QCOMPARE(all.informed, QStringList{text(msg::KeineBestellvorschlaege)});
    }

    // The quantity goes on top of what the article holds when the line is booked: a receipt
    // booked on another workstation after the line was copied is not lost. The delivery date and
    // the order number follow the line, else the delivery time.
    void bookingAddsToWhatTheArticleHoldsNow() {
        copy(QStringLiteral("A"));
        copy(QStringLiteral("B"));
        sql(lager(),
            QStringLiteral(
                "UPDATE Stammdaten SET LIEFERZEIT = 7, BESTELLNUMMER = 'ALT' WHERE ARTIKELNUMMER = 'B'"));
        // A false return means the edit was taken; editRefusals shows that refused edits return
        // true.
        QVERIFY(!updateOrderLine(privat(), lineOf(QStringLiteral("A")), QStringLiteral("TERMIN"),
                                 QStringLiteral("24.12.2030")));
        QVERIFY(!updateOrderLine(privat(), lineOf(QStringLiteral("A")), QStringLiteral("BESTELLNUMMER"),
                                 QStringLiteral("B-1")));
        QVERIFY(!updateOrderLine(privat(), lineOf(QStringLiteral("B")), QStringLiteral("BESTELLNUMMER"),
                                 QStringLiteral("B-2")));
        // Another workstation: a receipt of 3 of the 5 on order of B.
        db::Connection other = m_inst->openLager(QStringLiteral("other"));
        // The change is made through a second connection after the copy: B goes from 5 on order to
        // 2, and its stock from 4 to 7.
        sql(other, QStringLiteral(
                       "UPDATE Stammdaten SET BESTELLMENGE = 2, LAGERBESTAND = 7 WHERE ARTIKELNUMMER = 'B'"));

        // The one scripted Yes answers the booking confirmation.
        test::ScriptedAsker asker({Answer::Yes});
        const OrderBookingResult r = bookOrders(*m_session, asker);
        QCOMPARE(r.booked, 2);
        QCOMPARE(asker.informed.last(), QStringLiteral("2") + text(msg::BestellungenGebucht));
        QCOMPARE(onOrder(QStringLiteral("A")).toDouble(), 42.0);
        // B ends at 2 + 20 = 22, built on what it holds at booking; the 5 it held when the line
        // was copied would give 25.
        QCOMPARE(onOrder(QStringLiteral("B")).toDouble(), 22.0);
        auto column = [&](const char* c, const char* nr) {
            return scalar(
                lager(),
                QStringLiteral("SELECT %1 FROM Stammdaten WHERE ARTIKELNUMMER = :P1").arg(QLatin1String(c)),
                {QLatin1String(nr)});
        };
        // The order date is today. A's TERMIN becomes its delivery date, and B has no TERMIN, so
        // its date is today plus its delivery time of 7 days.
        QCOMPARE(column("BESTELLDATUM", "A").toDate(), QDate::currentDate());
        QCOMPARE(column("LIEFERTERMIN", "A").toDate(), QDate(2030, 12, 24));
        QCOMPARE(column("BESTELLNUMMER", "A").toString(), QStringLiteral("B-1"));
        QCOMPARE(column("LIEFERTERMIN", "B").toDate(), QDate::currentDate().addDays(7));
        QCOMPARE(column("BESTELLNUMMER", "B").toString(), QStringLiteral("ALT"));
        // Every line carries the booked mark after a full booking.
        for (const QSqlRecord& l : readOrders(privat()))
            QVERIFY(isBookedLine(l));
        other.close();
    }

    // A line that fails leaves nothing in its article and is not marked; the others are booked.
    // A line not in the article set and lines of 0 or less are refused with their messages.
    void failingAndRefusedLines() {
        copy(QStringLiteral("A"));
        copy(QStringLiteral("B"));
        test::addOrderArticle(lager(), QStringLiteral("C"), 0, 5);
        test::addOrderArticle(lager(), QStringLiteral("D"), 0, 5);
        test::addOrderArticle(lager(), QStringLiteral("E"), 0, 5);
        copy(QStringLiteral("C"));
        copy(QStringLiteral("D"));
        copy(QStringLiteral("E"));
        QVERIFY(!updateOrderLine(privat(), lineOf(QStringLiteral("C")), QStringLiteral("MENGE"),
                                 QStringLiteral("0")));
        QVERIFY(!updateOrderLine(privat(), lineOf(QStringLiteral("D")), QStringLiteral("MENGE"),
                                 QStringLiteral("-3")));

        // Without confirmation no question is asked, and attempts = 1 tries each line once. The
        // article-set check rejects E, and the hook throws for B before its commit.
        OrderBookingOptions options;
        options.confirm = false;
        options.attempts = 1;
        options.inArticleSet = [](const QString& nr) { return nr != QLatin1String("E"); };
        options.beforeCommit = [](const QString& nr) {
            if (nr == QLatin1String("B"))
                throw db::DbError(QStringLiteral("Test"), QStringLiteral("injected"));
        };
        test::ScriptedAsker asker;
        const OrderBookingResult r = bookOrders(*m_session, asker, options);
        // Only A books. B, C, D and E fail, each with its own error.
        QCOMPARE(r.booked, 1);
        QCOMPARE(r.failed.size(), 4);
        const QString nr = text(msg::BestellungArtikelnr);
        QVERIFY(asker.errors.contains(nr + QStringLiteral("B") + text(msg::BestelldatenBuchenFehlerPerHand)));
        QVERIFY(asker.errors.contains(nr + QStringLiteral("C") + text(msgkey::BestellungMengeNichtPositiv)));
        QVERIFY(asker.errors.contains(nr + QStringLiteral("D") + text(msgkey::BestellungMengeNichtPositiv)));
        QVERIFY(asker.errors.contains(nr + QStringLiteral("E") + text(msg::BestellungArtikelNichtGefunden)));
        QCOMPARE(onOrder(QStringLiteral("A")).toDouble(), 42.0);
        // B's exception came before the commit, so its 5 on order is unchanged.
        QCOMPARE(onOrder(QStringLiteral("B")).toDouble(), 5.0);
        for (const char* untouched : {"B", "C", "D", "E"})
            QVERIFY(scalar(lager(),
                           QStringLiteral("SELECT BESTELLDATUM FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                           {QLatin1String(untouched)})
                        .isNull());
        // One booking record and one booked mark, both for A, show that the failed lines left
        // nothing behind.
        QCOMPARE(scalar(lager(), QStringLiteral("SELECT COUNT(*) FROM BESTELLBUCHUNG")).toInt(), 1);
        QCOMPARE(
            scalar(privat(), QStringLiteral("SELECT COUNT(*) FROM Bestell WHERE BESTELLT = 'J'")).toInt(), 1);
    }

    // Booking the list twice books two orders; a line whose mark was lost after its commit is
    // recognised by its identity and only marked.
    void bookedLineNeverTwice() {
        copy(QStringLiteral("A"));
        OrderBookingOptions options;
        options.confirm = false;
        test::ScriptedAsker asker;
        // Each booking of the same line adds another 42, taking A from 42 to 84.
        QCOMPARE(bookOrders(*m_session, asker, options).booked, 1);
        QCOMPARE(bookOrders(*m_session, asker, options).booked, 1);
        QCOMPARE(onOrder(QStringLiteral("A")).toDouble(), 84.0);

        // The quantity is committed (84 + 42 = 126), but no mark is written, so nothing counts as
        // booked.
        options.afterCommit = [](qint64) { return false; }; // the program ends before the mark
        QCOMPARE(bookOrders(*m_session, asker, options).booked, 0);
        QCOMPARE(onOrder(QStringLiteral("A")).toDouble(), 126.0);
        options.afterCommit = {};
        test::ScriptedAsker again;
        // This booking recognises the committed line, only marks it, and reports it in
        // alreadyBooked; the 126 stays.
        const OrderBookingResult r = bookOrders(*m_session, again, options);
        QCOMPARE(r.booked, 0);
        QCOMPARE(r.alreadyBooked.size(), 1);
        QCOMPARE(onOrder(QStringLiteral("A")).toDouble(), 126.0);
        QCOMPARE(again.informed, QStringList{text(msg::BestellungArtikelnr) + QStringLiteral("A") +
                                             text(msgkey::BestellungSchonGebucht)});
        // Marked now with a new identity: the next booking is a new order.
        QCOMPARE(bookOrders(*m_session, again, options).booked, 1);
        QCOMPARE(onOrder(QStringLiteral("A")).toDouble(), 168.0);
    }

    void emptyListAndNo() {
        test::ScriptedAsker asker({Answer::No});
        // An empty list is reported with its own message and status.
        QCOMPARE(bookOrders(*m_session, asker).status, OrderBookingResult::Status::Empty);
        QCOMPARE(asker.informed, QStringList{text(msg::KeineBestellungen)});
        copy(QStringLiteral("A"));
        // After A is copied, "No" to the confirmation stops the booking, and A's BESTELLMENGE
        // stays null.
        QCOMPARE(bookOrders(*m_session, asker).status, OrderBookingResult::Status::Stopped);
        QVERIFY(onOrder(QStringLiteral("A")).isNull());
    }

    void importFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("errors");
        const QStringList cancelled{text(msg::BestellTxtLesefehler)};
        // The third field is the article, the fourth the quantity and the sixth the record type,
        // which must be B. The empty line is skipped, and 'a,b' in single quotes stays one field.
        QTest::newRow("two lines, an empty one, a quantity with a point")
            << QByteArray("x,y,A,2.5,z,B\r\n\r\n'a,b',y,B,3,z,B\r\n") << 2 << QStringList();
        // The second line's empty field cancels the whole file, so the good first line is not
        // imported either.
        QTest::newRow("empty field") << QByteArray("x,y,A,2,z,B\r\nx,,B,3,z,B\r\n") << 0 << cancelled;
        QTest::newRow("record type E") << QByteArray("x,y,A,2,z,E\r\n") << 0 << cancelled;
        QTest::newRow("quantity not a number") << QByteArray("x,y,A,zwei,z,B\r\n") << 0 << cancelled;
        // An unknown article gives its own error, with the number and "\r" in front, and then the
        // general read error.
        QTest::newRow("unknown article")
            << QByteArray("x,y,A,2,z,B\r\nx,y,X9,1,z,B\r\n") << 0
            << QStringList{QStringLiteral("X9\r") + text(msg::BestellTxtArtikelUnbekannt),
                           text(msg::BestellTxtLesefehler)};
    }
    // All or nothing: a bad line cancels the import and leaves the list as it was.
    void importFile() {
        QFETCH(QByteArray, content);
        QFETCH(int, lines);
        QFETCH(QStringList, errors);
        copy(QStringLiteral("B")); // kept: "No" to deleting the present lines
        // The second answer, No, keeps the copied B line, so the list holds it plus whatever was
        // imported.
        test::ScriptedAsker asker({Answer::Yes, Answer::No});
        const ImportResult r = importOrderFile(*m_session, asker, writeFile(content));
        QCOMPARE(r.imported, lines);
        QCOMPARE(asker.errors, errors);
        QCOMPARE(orderCount(privat()), 1 + lines);
        if (lines == 2) {
            // "2.5" is read with a point as the decimal sign.
            QCOMPARE(scalar(privat(), QStringLiteral("SELECT MENGE FROM Bestell WHERE ARTIKELNUMMER = 'A'"))
                         .toDouble(),
                     2.5);
            // The maximum is the copied line's 20, which is larger than the imported 3.
            QCOMPARE(
                scalar(privat(), QStringLiteral("SELECT MAX(MENGE) FROM Bestell WHERE ARTIKELNUMMER = 'B'"))
                    .toDouble(),
                20.0);
            QCOMPARE(scalar(privat(),
                            QStringLiteral(
                                "SELECT COUNT(*) FROM Bestell WHERE LIEFERANTENNAME1 = 'Kein Lieferant'"))
                         .toInt(),
                     2);
        }
    }

    void importReplacesAndMissingFile() {
        copy(QStringLiteral("B"));
        // The second Yes deletes the copied B line, so only the imported A remains. A line ending
        // in "\n" alone is accepted as well.
        test::ScriptedAsker asker({Answer::Yes, Answer::Yes});
        QCOMPARE(importOrderFile(*m_session, asker, writeFile("x,y,A,4,z,B\n")).imported, 1);
        QCOMPARE(orderCount(privat()), 1);
        test::ScriptedAsker missing({Answer::Yes, Answer::No});
        // A missing file is reported as NotFound with its own message.
        QCOMPARE(importOrderFile(*m_session, missing, m_dir.filePath(QStringLiteral("fehlt.txt"))).status,
                 ImportResult::Status::NotFound);
        QCOMPARE(missing.errors, QStringList{text(msg::BestellTxtNichtGefunden)});

        // a file that never ends is refused as unreadable; the list stays as it was
        const QString endless = m_dir.filePath(QStringLiteral("endlos.txt"));
        // The link to /dev/zero needs a Unix system; reading it never reaches an end of file.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), endless));
        test::ScriptedAsker refused({Answer::Yes, Answer::No});
        QCOMPARE(importOrderFile(*m_session, refused, endless).status, ImportResult::Status::Cancelled);
        QCOMPARE(refused.errors, QStringList{text(msg::BestellTxtLesefehler)});
        QCOMPARE(orderCount(privat()), 1);
    }

    // A true return means the edit was refused: changing the article number, setting the booked
    // mark, a quantity that is no number, and the impossible date 31.02. The lower-case column
    // name is accepted, and "1.234,5" is read with a thousands point and a decimal comma as
    // 1234.5.
    void editRefusals() {
        copy(QStringLiteral("A"));
        const qint64 id = lineOf(QStringLiteral("A"));
        QVERIFY(updateOrderLine(privat(), id, QStringLiteral("ARTIKELNUMMER"), QStringLiteral("B")));
        QVERIFY(updateOrderLine(privat(), id, QStringLiteral("BESTELLT"), QStringLiteral("J")));
        QVERIFY(updateOrderLine(privat(), id, QStringLiteral("MENGE"), QStringLiteral("viel")));
        QVERIFY(updateOrderLine(privat(), id, QStringLiteral("TERMIN"), QStringLiteral("31.02.2030")));
        QVERIFY(!updateOrderLine(privat(), id, QStringLiteral("menge"), QStringLiteral("1.234,5")));
        QCOMPARE(scalar(privat(), QStringLiteral("SELECT MENGE FROM Bestell")).toDouble(), 1234.5);
    }

    // Order monitoring: 900 and the filter off when no article has an order; else 901 with the
    // filter on; due and today's deliveries by the delivery date.
    void orderWatch() {
        // No article has an order date yet, so opening the watch returns false and the filter
        // stays off.
        articles::ArticleListModel list(*m_session);
        list.reload();
        test::ScriptedAsker asker;
        QVERIFY(!openOrderWatch(list, asker, OrderWatch::All));
        QVERIFY(!list.isFiltered());
        QCOMPARE(asker.informed, QStringList{text(msg::KeineArtikelMitBestellungen)});

        const QDate today = QDate::currentDate();
        // A was ordered today and was due yesterday, so it counts as due. B is due today.
        sql(lager(),
            QStringLiteral(
                "UPDATE Stammdaten SET BESTELLDATUM = :P1, LIEFERTERMIN = :P2 WHERE ARTIKELNUMMER = 'A'"),
            {QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(-1), QTime(0, 0))});
        sql(lager(),
            QStringLiteral(
                "UPDATE Stammdaten SET BESTELLDATUM = :P1, LIEFERTERMIN = :P1 WHERE ARTIKELNUMMER = 'B'"),
            {QDateTime(today, QTime(0, 0))});
        test::ScriptedAsker on;
        QVERIFY(openOrderWatch(list, on, OrderWatch::All));
        QVERIFY(list.isFiltered());
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(on.informed, QStringList{text(msg::BestellfilterEingeschaltet)});
        QVERIFY(openOrderWatch(list, on, OrderWatch::Due));
        QCOMPARE(list.articleNumber(0), QStringLiteral("A"));
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(openOrderWatch(list, on, OrderWatch::DueToday));
        QCOMPARE(list.articleNumber(0), QStringLiteral("B"));
        QCOMPARE(list.rowCount(), 1);
        // The sort column comes from the list; anything not a column orders by the number.
        QVERIFY(orderWatchFilter(OrderWatch::All, QStringLiteral("LAGERBESTAND"), today)
                    .statement.endsWith(QLatin1String("ORDER BY LAGERBESTAND")));
        QVERIFY(orderWatchFilter(OrderWatch::All, QStringLiteral("1; DROP"), today)
                    .statement.endsWith(QLatin1String("ORDER BY ARTIKELNUMMER")));
    }
};

// The tests use no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPurchasing)
#include "tst_purchasing.moc"
