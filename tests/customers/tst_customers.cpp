// Customer records on the database: numbering against the counter, save checks, delete, copy,
// the list's sort and filter columns from fixed lists with bound values, the resubmission, the
// goods issues of a customer and the year list of their time filter.
#include "customers/customerlist.h"
#include "customers/customers.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QSqlRecord>
#include <QTest>

using namespace tolvex;
using namespace tolvex::customers;

namespace {

// Catalogue texts of the customer part, looked up in the built-in catalogue so expectations match
// its wording.
QString customerText(int number) {
    return settings::MessageCatalogue::builtIn().lookupCustomer(0, number);
}

} // namespace

class TestCustomers : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Opened as a customer session; kunden() reads its kundeMain connection and the issue tests
    // also use its lager and kundeLager connections.
    std::unique_ptr<app::Session> m_session;

    const db::Connection& kunden() const { return m_session->kundeMain(); }

    // Each case starts from no customers, no groups and the given counter (NULL: empty).
    void fresh(const QVariant& counter) {
        // A null counter is bound as a typed integer null, so LETZTE_KDNUMMER is set to SQL NULL
        // and not left as it was.
        test::sql(kunden(), "DELETE FROM Kunden");
        test::sql(kunden(), "DELETE FROM N_GRUPPEN");
        test::sql(kunden(), "UPDATE AKSystem SET LETZTE_KDNUMMER = :P1",
                  {counter.isNull() ? QVariant(QMetaType(QMetaType::Int)) : counter});
    }
    void insert(const QString& nr, const QString& name, const QString& ort = {},
                const QVariant& vorlage = {}) {
        // An absent resubmission date is bound as a typed date null for the same reason.
        test::sql(kunden(), "INSERT INTO Kunden (KDNR, NAME, ORT, VORLAGEAM) VALUES (:P1, :P2, :P3, :P4)",
                  {nr, name, ort, vorlage.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : vorlage});
    }
    QVariant counter() const { return test::scalar(kunden(), "SELECT LETZTE_KDNUMMER FROM AKSystem"); }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openCustomerSession();
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    // Each row starts from a fresh table with the given counter; saved empty means the save must
    // be refused, after -1 means the counter must still be NULL.
    void numbering_data() {
        QTest::addColumn<QVariant>("start");   // LETZTE_KDNUMMER before
        QTest::addColumn<QString>("typed");    // number typed; empty: drawn
        QTest::addColumn<QString>("existing"); // a customer that exists already
        QTest::addColumn<QString>("saved");    // number saved; empty: refused
        QTest::addColumn<QString>("message");
        QTest::addColumn<qlonglong>("after"); // counter after; -1: empty

        QTest::newRow("drawn from the counter") << QVariant(1000) << ""
                                                << ""
                                                << "1001"
                                                << "" << 1001LL;
        // Typing exactly the next number, 1001 after 1000, advances the counter just as drawing
        // does.
        QTest::newRow("typed next number advances") << QVariant(1000) << "1001"
                                                    << ""
                                                    << "1001"
                                                    << "" << 1001LL;
        QTest::newRow("typed above leaves counter") << QVariant(1000) << "5000"
                                                    << ""
                                                    << "5000"
                                                    << "" << 1000LL;
        QTest::newRow("typed below leaves counter") << QVariant(1000) << "17"
                                                    << ""
                                                    << "17"
                                                    << "" << 1000LL;
        QTest::newRow("typed text leaves counter") << QVariant(1000) << "K-7"
                                                   << ""
                                                   << "K-7"
                                                   << "" << 1000LL;
        QTest::newRow("typed duplicate refused")
            << QVariant(1000) << "17"
            << "17"
            << "" << customerText(msg::kunde::KundennummerVorhanden) << 1000LL;
        // The drawn number 1001 already exists: the save is refused and the counter stays at 1000,
        // so a refused draw does not use up the number.
        QTest::newRow("drawn number taken refused")
            << QVariant(1000) << ""
            << "1001"
            << "" << customerText(msg::kunde::KundennummerVorhanden) << 1000LL;
        QTest::newRow("empty counter refused")
            << QVariant() << ""
            << ""
            << "" << customerText(msg::kunde::KeineKundennummerVergeben) << -1LL;
        // With no counter, a typed number is still saved and the counter stays NULL.
        QTest::newRow("empty counter, typed number saved") << QVariant() << "7"
                                                           << ""
                                                           << "7"
                                                           << "" << -1LL;
    }
    // Refused saves are checked for outcome, message, the KDNR column and a record that is still
    // new; successful saves for the saved number, a record no longer new and the row in the table.
    void numbering() {
        QFETCH(QVariant, start);
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        QFETCH(qlonglong, after);
        fresh(start);
        if (!existing.isEmpty())
            insert(existing, QStringLiteral("Vorhanden"));
        CustomerStore store(kunden());
        CustomerRecord r = CustomerStore::create();
        r.set(QStringLiteral("NAME"), QStringLiteral("Neu"));
        if (!typed.isEmpty())
            r.set(QStringLiteral("KDNR"), typed);
        const SaveResult res = store.save(r);
        if (saved.isEmpty()) {
            QCOMPARE(res.outcome, SaveResult::Refused);
            QCOMPARE(res.message, message);
            QCOMPARE(res.column, QStringLiteral("KDNR"));
            QVERIFY(r.isNew());
            QCOMPARE(r.number(), typed); // the row keeps the user's entries
        } else {
            QVERIFY2(res.ok(), qPrintable(res.message));
            QCOMPARE(r.number(), saved);
            QVERIFY(!r.isNew());
            QVERIFY(customerExists(kunden(), saved));
        }
        if (after < 0)
            QVERIFY(counter().isNull());
        else
            QCOMPARE(counter().toLongLong(), after);
    }

    // A new row gets its defaults and the change date; a saved one keeps its number and only the
    // edited columns change; Latin-1 and width are checked before anything is written.
    void saveAndChange() {
        // Counter 0 makes the first drawn number "1".
        fresh(0);
        CustomerStore store(kunden());
        const QDate today(2026, 3, 4);
        // Both create and save get the same fixed date, so SEIT and GEAENDERTAM can be compared
        // exactly.
        CustomerRecord r = CustomerStore::create(today);
        r.set(QStringLiteral("NAME"), QStringLiteral("Müller & Söhne"));
        r.set(QStringLiteral("GRUPPE"), QStringLiteral("Handel"));
        QVERIFY(store.save(r, today).ok());
        QCOMPARE(r.number(), QStringLiteral("1"));
        std::optional<CustomerRecord> back = store.load(QStringLiteral("1"));
        QVERIFY(back);
        QCOMPARE(back->value(QStringLiteral("SEIT")).toDate(), today);
        QCOMPARE(back->value(QStringLiteral("GEAENDERTAM")).toDate(), today);
        QCOMPARE(back->text(QStringLiteral("STEUERINKL")), QStringLiteral("Z"));
        QCOMPARE(back->value(QStringLiteral("ZAHLUNGIN")).toInt(), 0);
        QCOMPARE(back->value(QStringLiteral("RABATT")).toDouble(), 0.0);
        // fresh emptied the groups, so "Handel" is there only because saving the customer
        // registered it.
        QCOMPARE(store.groups(), QStringList{QStringLiteral("Handel")});

        // A saved customer's number and an unknown column are both refused by set, which returns
        // false.
        QVERIFY(!back->set(QStringLiteral("KDNR"), QStringLiteral("2")));
        QVERIFY(!back->set(QStringLiteral("GIBTSNICHT"), QStringLiteral("x")));
        back->set(QStringLiteral("ORT"), QStringLiteral("Köln"));
        // Saved a day later: GEAENDERTAM moves to that day, and NAME, not edited, reads back
        // unchanged.
        QVERIFY(store.save(*back, today.addDays(1)).ok());
        back = store.load(QStringLiteral("1"));
        QCOMPARE(back->text(QStringLiteral("ORT")), QStringLiteral("Köln"));
        QCOMPARE(back->text(QStringLiteral("NAME")), QStringLiteral("Müller & Söhne"));
        QCOMPARE(back->value(QStringLiteral("GEAENDERTAM")).toDate(), today.addDays(1));

        CustomerRecord bad = CustomerStore::create();
        bad.set(QStringLiteral("NAME"), QStringLiteral("Preis in €"));
        // The euro sign is outside Latin-1, so the save is refused on NAME before anything is
        // written.
        SaveResult res = store.save(bad);
        QCOMPARE(res.outcome, SaveResult::Refused);
        QCOMPARE(res.column, QStringLiteral("NAME"));
        bad.set(QStringLiteral("NAME"), QStringLiteral("ok"));
        // "DEUT" is refused for LAND on width once NAME is acceptable.
        bad.set(QStringLiteral("LAND"), QStringLiteral("DEUT"));
        res = store.save(bad);
        QCOMPARE(res.outcome, SaveResult::Refused);
        QCOMPARE(res.column, QStringLiteral("LAND"));
        QCOMPARE(counter().toInt(), 1); // refusals draw nothing
    }

    // The source row fills the columns that are copied as well as those that are not, so each kind
    // can be checked on the copy.
    void copy() {
        fresh(1000);
        CustomerStore store(kunden());
        test::sql(
            kunden(),
            "INSERT INTO Kunden (KDNR, NAME, ORT, RABATT, SKONTOTAGE, BEMERKUNG1, MEMO, VORLAGEAM, SEIT, "
            "FREIFELD10, STEUERINKL) VALUES ('500', 'Quelle', 'Bonn', 3.5, 14, 'nicht kopiert', 'Notiz', "
            ":P1, :P2, 'f10', 'I')",
            {QDate(2020, 1, 1), QDate(2020, 1, 1)});
        const CustomerRecord source = *store.load(QStringLiteral("500"));
        const QDate today(2026, 5, 6);
        // The copy is new, without a number, and gets the copy date as SEIT instead of the
        // source's 2020 date.
        CustomerRecord c = CustomerStore::copyOf(source, today);
        QVERIFY(c.isNew());
        QVERIFY(c.number().isEmpty());
        QCOMPARE(c.text(QStringLiteral("ORT")), QStringLiteral("Bonn"));
        QCOMPARE(c.value(QStringLiteral("RABATT")).toDouble(), 3.5);
        QCOMPARE(c.value(QStringLiteral("SKONTOTAGE")).toInt(), 14);
        QCOMPARE(c.text(QStringLiteral("FREIFELD10")), QStringLiteral("f10"));
        QCOMPARE(c.text(QStringLiteral("STEUERINKL")), QStringLiteral("I"));
        QCOMPARE(c.value(QStringLiteral("SEIT")).toDate(), today);
        for (const char* notCopied : {"BEMERKUNG1", "MEMO", "VORLAGEAM", "GEAENDERTAM"})
            QVERIFY2(c.value(QLatin1String(notCopied)).isNull(), notCopied);
        QVERIFY(store.save(c).ok());
        // Saving the copy draws the next number from the counter: 1000 + 1 = 1001.
        QCOMPARE(c.number(), QStringLiteral("1001"));
    }

    // Customers 1 and 2 exist, and customer 1 has a goods issue in the stock database.
    void remove() {
        fresh(0);
        insert(QStringLiteral("1"), QStringLiteral("Eins"));
        insert(QStringLiteral("2"), QStringLiteral("Zwei"));
        // An issue of the customer stays.
        test::sql(m_session->lager(),
                  "INSERT INTO Ausgang (ARTIKELNUMMER, LIEFERDATUM, KUNDENNUMMER) VALUES ('A', :P1, '1')",
                  {QDateTime(QDate(2026, 1, 2), QTime(0, 0))});
        CustomerStore store(kunden());
        test::ScriptedAsker no({app::Answer::No});
        // Answering No cancels after exactly one question and keeps the customer.
        QCOMPARE(store.remove(QStringLiteral("1"), no).outcome, DeleteResult::Cancelled);
        QCOMPARE(no.asked, QStringList{customerText(msg::kunde::KundeLoeschen)});
        QVERIFY(customerExists(kunden(), QStringLiteral("1")));
        // Two Yes answers are scripted; the delete removes customer 1 and leaves customer 2.
        test::ScriptedAsker yes({app::Answer::Yes, app::Answer::Yes});
        QCOMPARE(store.remove(QStringLiteral("1"), yes).outcome, DeleteResult::Deleted);
        QVERIFY(!customerExists(kunden(), QStringLiteral("1")));
        QVERIFY(customerExists(kunden(), QStringLiteral("2")));
        // Deleting a customer that is gone fails instead of reporting success.
        QCOMPARE(store.remove(QStringLiteral("1"), yes).outcome, DeleteResult::Failed);
        // The issue of the deleted customer is still there.
        QCOMPARE(
            test::scalar(m_session->lager(), "SELECT COUNT(*) FROM Ausgang WHERE KUNDENNUMMER = '1'").toInt(),
            1);
        test::sql(m_session->lager(), "DELETE FROM Ausgang");
        test::ScriptedAsker silent;
        // An asker with no answers makes remove throw QuestionUnanswered instead of deciding on
        // its own.
        QVERIFY_THROWS_EXCEPTION(app::QuestionUnanswered, store.remove(QStringLiteral("2"), silent));
    }

    // Sort and filter columns come from fixed lists; values are bound, so a quote is just a
    // character of the term.
    void listSortAndFilter() {
        fresh(0);
        insert(QStringLiteral("1"), QStringLiteral("O'Brien"), QStringLiteral("Bad Homburg"));
        insert(QStringLiteral("2"), QStringLiteral("anders"), QStringLiteral("Homberg"));
        insert(QStringLiteral("3"), QStringLiteral("Bauer"), QStringLiteral("HAMBURG"));
        // filterChanged reports each switch of the filter on or off; the recorded list is checked
        // at the end.
        CustomerListModel list(kunden());
        QList<bool> indication;
        connect(&list, &CustomerListModel::filterChanged, this, [&](bool on) { indication << on; });
        // "Name" is accepted in any case and stored as NAME, as sortColumn shows below.
        list.sortBy(QStringLiteral("Name"));
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.number(0), QStringLiteral("2")); // "anders" before "Bauer": upper-cased order
        // Names outside the fixed lists, including an SQL fragment and existing columns not on the
        // list, throw DbError; a bad operator such as LIKE does the same, and the sort column
        // stays NAME.
        for (const QString& refused :
             {QStringLiteral("MEMO"), QStringLiteral("NAME; DROP TABLE Kunden"), QStringLiteral("PLZ")})
            QVERIFY_THROWS_EXCEPTION(db::DbError, list.sortBy(refused));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 list.filterExact(QStringLiteral("NAME) OR (1=1"), QStringLiteral("="), "x"));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 list.filterExact(QStringLiteral("NAME"), QStringLiteral("LIKE"), "x"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, list.filterPartial(QStringLiteral("MEMO"), "x"));
        QCOMPARE(list.sortColumn(), QStringLiteral("NAME"));

        // The lower-case column name is accepted, and the quote in O'Brien is matched as a plain
        // character.
        QCOMPARE(
            list.filterExact(QStringLiteral("name"), QStringLiteral("="), QStringLiteral("O'Brien")).outcome,
            CustomerListModel::FilterResult::Found);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.number(0), QStringLiteral("1"));
        QVERIFY(list.isFiltered());

        // "mbur" is found in "Bad Homburg" and "HAMBURG" but not in "Homberg".
        QCOMPARE(list.filterPartial(QStringLiteral("ORT"), QStringLiteral("mbur")).outcome,
                 CustomerListModel::FilterResult::Found);
        QCOMPARE(list.rowCount(), 2); // "Bad Homburg" and "HAMBURG", regardless of case
        QCOMPARE(list.filterPartial(QStringLiteral("NAME"), QStringLiteral("'")).outcome,
                 CustomerListModel::FilterResult::Found);
        QCOMPARE(list.rowCount(), 1);

        // A filter that finds nothing switches the filter off, brings back all three rows and
        // names the column in its message.
        const CustomerListModel::FilterResult none =
            list.filterExact(QStringLiteral("ORT"), QStringLiteral("="), QStringLiteral("Nirgendwo"));
        QCOMPARE(none.outcome, CustomerListModel::FilterResult::Nothing);
        QCOMPARE(none.message, settings::message(msgkey::KundeFilterKeinErgebnis).arg(QStringLiteral("ORT")));
        QVERIFY(!list.isFiltered());
        QCOMPARE(list.rowCount(), 3);

        // "viel" cannot be converted for RABATT, so nothing is filtered and no signal is sent.
        const CustomerListModel::FilterResult bad =
            list.filterExact(QStringLiteral("RABATT"), QStringLiteral(">"), QStringLiteral("viel"));
        QCOMPARE(bad.outcome, CustomerListModel::FilterResult::Unconvertible);
        // Customers 2 and 3 match. The signals recorded are: on for O'Brien, nothing for the
        // partial filters while already on, off for Nirgendwo, nothing for "viel", on here, off at
        // switchFilterOff.
        QCOMPARE(list.filterExact(QStringLiteral("KDNR"), QStringLiteral(">="), QStringLiteral("2")).outcome,
                 CustomerListModel::FilterResult::Found);
        QCOMPARE(list.rowCount(), 2);
        list.switchFilterOff();
        QVERIFY(!list.isFiltered());
        QCOMPARE(indication, (QList<bool>{true, false, true, false}));
    }

    void resubmissionAndDateFilter() {
        fresh(0);
        insert(QStringLiteral("1"), QStringLiteral("Früh"), {}, QDate(2026, 1, 10));
        insert(QStringLiteral("2"), QStringLiteral("Spät"), {}, QDate(2026, 3, 1));
        insert(QStringLiteral("3"), QStringLiteral("Ohne"));
        CustomerListModel list(kunden());
        list.sortBy(QStringLiteral("KDNR"));
        // With a key date of 1 February, only customer 1 (10 January) is due; customer 2 (1 March)
        // is later and customer 3 has no date.
        QCOMPARE(list.resubmission(QDate(2026, 2, 1)).outcome, CustomerListModel::FilterResult::Found);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.number(0), QStringLiteral("1"));
        // No date falls on or before 31.12.2025: the result is Nothing with its message, and all
        // three rows return.
        const CustomerListModel::FilterResult none = list.resubmission(QDate(2025, 12, 31));
        QCOMPARE(none.outcome, CustomerListModel::FilterResult::Nothing);
        QCOMPARE(none.message, settings::message(msgkey::KundeWiedervorlageKeinErgebnis));
        QCOMPARE(list.rowCount(), 3);
        // A date column is filtered by its kind.
        QCOMPARE(
            list.filterExact(QStringLiteral("VORLAGEAM"), QStringLiteral("="), QStringLiteral("01.03.2026"))
                .outcome,
            CustomerListModel::FilterResult::Found);
        QCOMPARE(list.number(0), QStringLiteral("2"));
    }

    // Issues are written through the stock connection and read through kundeLager; the customer
    // number K'1 carries a quote to check binding.
    void issuesOfCustomer() {
        fresh(0);
        const db::Connection& lager = m_session->lager();
        test::sql(lager, "DELETE FROM Ausgang");
        test::sql(lager, "DELETE FROM Stammdaten");
        test::sql(lager,
                  "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1) VALUES ('A1', 'Schraube')");
        test::sql(lager,
                  "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1) VALUES ('B2', 'Mutter')");
        auto issue = [&](const char* art, const QDate& d, double menge, const char* kunde) {
            test::sql(lager,
                      "INSERT INTO Ausgang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, KUNDENNUMMER) "
                      "VALUES (:P1, :P2, '10:00:00', :P3, :P4)",
                      {QLatin1String(art), QDateTime(d, QTime(0, 0)), menge, QLatin1String(kunde)});
        };
        issue("A1", QDate(2025, 5, 2), 3, "K'1");
        issue("B2", QDate(2025, 6, 9), 5, "K'1");
        issue("A1", QDate(2025, 6, 20), 7, "K'1");
        issue("A1", QDate(2025, 6, 20), 1, "K2");
        CustomerIssuesModel model(m_session->kundeLager());
        IssueFilter f;
        model.open(QStringLiteral("K'1"), f);
        // With the default filter, all three issues of K'1 appear, and not the K2 issue.
        QCOMPARE(model.rowCount(), 3);
        f.time = IssueFilter::Time::Month;
        f.year = 2025;
        f.month = 6;
        model.open(QStringLiteral("K'1"), f);
        // June 2025 leaves the issues of 9 and 20 June.
        QCOMPARE(model.rowCount(), 2);
        f.month = 7; // a month without issues
        model.open(QStringLiteral("K'1"), f);
        QCOMPARE(model.rowCount(), 0);
        f.time = IssueFilter::Time::Period;
        f.from = QDate(2025, 5, 1);
        f.to = QDate(2025, 6, 9);
        f.sort = 4; // "Menge", descending
        // From 1 May to 9 June gives the issues of 2 May (3) and 9 June (5); sort 4 puts 5 first.
        model.open(QStringLiteral("K'1"), f);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.record(0).value(QStringLiteral("LIEFERMENGE")).toDouble(), 5.0);
        // The data-field filter wins over the time filter; its column comes from the list.
        f.fieldColumn = QStringLiteral("ARTIKELBEZEICHNUNG1");
        f.fieldValue = QStringLiteral("Schraube");
        model.open(QStringLiteral("K'1"), f);
        // Two rows, although the period holds only one Schraube issue: the A1 issue of 20 June is
        // outside the period, so the field filter replaces the time filter.
        QCOMPARE(model.rowCount(), 2);
        f.fieldColumn = QStringLiteral("MEMO");
        // A column outside the list throws as soon as the query is built.
        QVERIFY_THROWS_EXCEPTION(db::DbError, issueQuery(QStringLiteral("K'1"), f));
        f = IssueFilter();
        // A reset filter for K2 finds its one issue.
        model.open(QStringLiteral("K2"), f);
        QCOMPARE(model.rowCount(), 1);
    }

    void yearList() {
        // For a date in 2031 the list runs from 1990 to 2031 + 1 = 2032, which makes 43 entries;
        // without an argument the last year follows the current date.
        const QStringList years = yearChoices(QDate(2031, 7, 1));
        QCOMPARE(years.first(), QStringLiteral("1990"));
        QCOMPARE(years.last(), QStringLiteral("2032"));
        QCOMPARE(years.size(), 2032 - 1990 + 1);
        QCOMPARE(yearChoices().last(), QString::number(QDate::currentDate().year() + 1));
    }
};

QTEST_GUILESS_MAIN(TestCustomers)
#include "tst_customers.moc"
