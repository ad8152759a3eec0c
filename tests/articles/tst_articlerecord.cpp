// Article records on the database: save checks in their order, defaults, automatic numbers,
// writing only what was edited, lookup tables, copy, delete with dependent rows.
#include "articles/articlerecord.h"
#include "articles/deleterows.h"
#include "db/query.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

// Tests article records against a real installation: save checks, number drawing from the ALSYSTEM
// counter, defaults, partial updates, lookup tables, copying and deletion. One installation and
// session are shared, and fresh() empties all article tables and resets the counter to 0 before
// each case, so the cases do not depend on their order. Records come from ArticleStore (create,
// load, copyOf), are changed with set and go back through save or remove. Those calls return
// SaveResult or DeleteResult for checking. A second connection named "other", or a second session,
// plays another workstation writing between a load and a save.
class TestArticleRecord : public QObject {
    Q_OBJECT

    static int count(const db::Connection& c, const QString& table, const QString& nr) {
        // Counts one article's rows in the given table, with the number bound as a parameter.
        return test::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ARTIKELNUMMER = :P1").arg(table),
                            {nr})
            .toInt();
    }
    // Inserts a bare article with a fixed description "Vorhanden" and the given stock.
    static void insertArticle(const db::Connection& c, const QString& nr, double stock = 0) {
        test::sql(
            c,
            "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND) VALUES (:P1, :P2, "
            ":P3)",
            {nr, QStringLiteral("Vorhanden"), stock});
    }
    // Reads the counter that new article numbers are drawn from.
    static QVariant counter(const db::Connection& c) {
        return test::scalar(c, "SELECT ARTIKELNUMMER FROM ALSYSTEM");
    }

    // One installation for all cases; each case starts from empty article tables.
    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

    // Empties every article table, sets the counter to 0 and opens the lookup lists. Every case
    // calls this first, and its changes to the shared session's settings persist until the next
    // call.
    app::Session& fresh() {
        const db::Connection& c = m_session->lager();
        for (const char* t :
             {"Stammdaten", "Lagerorte", "ZugLiefer", "Eingang", "Ausgang", "Umbuch", "Quikbuch", "Bilder",
              "Dokumente", "Stckliste", "ARTIKELGRUPPEN", "ARTIKELMENGENEINHEITEN", "LAGERORTTYP"})
            test::sql(c, QStringLiteral("DELETE FROM ") + QLatin1String(t));
        test::sql(c, "UPDATE ALSYSTEM SET ARTIKELNUMMER = 0");
        m_session->settings().setValue("NACHSCHLAGEFELDER_ABSCHLIESSEN", QStringLiteral("N"));
        return *m_session;
    }
    // Inserts article '1001' with eighteen columns filled, covering descriptions, group, unit,
    // prices, stock levels, free fields, memo and supplier.
    void insertDemoArticle(const db::Connection& c) {
        test::sql(
            c,
            "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, GRUPPE, "
            "MENGENEINHEIT, EK_EURO, VK_EURO, MINDESTBESTAND, BESTELLBESTAND, VERPACKUNGSEINHEIT, "
            "ERFORD_LAGER, "
            "FREIFELD1, FREIFELD3, FREIFELD4, MEMO, LAGERBESTAND, LIEFERANT_NAME1, VORGABE_WE_MENGE) VALUES "
            "('1001', 'Sechskantschraube M8x40', 'DIN 933, verzinkt', 'Schrauben', 'Paket', 4.2, 7.9, 20, "
            "30, 1, "
            "'1', 'F1', 'rot', 'blau', 'm', 12, 'Schraubenwerk', 5)");
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    // The checks of a save in their order, with what the counter does.
    void saveChecks_data() {
        QTest::addColumn<QVariant>("counterBefore");
        QTest::addColumn<QString>("existing"); // an article already there
        QTest::addColumn<QString>("typed");    // number typed ("" = left empty)
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("message"); // "" = saved
        QTest::addColumn<QString>("number");  // the record's number afterwards
        QTest::addColumn<double>("counterAfter");
        const QVariant c1000(1000.0);
        // A null double, which stands for a counter with no value at all.
        const QVariant none(QMetaType(QMetaType::Double));
        const QString saved;
        const QString m550 = settings::message(msg::KeineArtikelnummerVergeben);
        const QString m551 = settings::message(msg::ArtikelnummerUmlauteNichtErlaubt);
        const QString m9 = settings::message(msg::ArtikelnummerVorhanden);
        // Nothing typed and counter 1000: the save draws 1001 and moves the counter to 1001.
        QTest::newRow("drawn") << c1000 << ""
                               << ""
                               << "Neu" << saved << "1001" << 1001.0;
        // Typing exactly the proposed number counts as drawing it, so the counter advances as
        // well.
        QTest::newRow("typed the proposal") << c1000 << ""
                                            << "1001"
                                            << "Neu" << saved << "1001" << 1001.0;
        // "01001" is a different text from the proposal "1001", so it is saved as typed and the
        // counter stays at 1000.
        QTest::newRow("leading zeros") << c1000 << ""
                                       << "01001"
                                       << "Neu" << saved << "01001" << 1000.0;
        QTest::newRow("own scheme") << c1000 << ""
                                    << "A-17"
                                    << "Neu" << saved << "A-17" << 1000.0;
        // With no counter value nothing can be drawn: the save is refused, the number stays empty
        // and the counter reads 0.
        QTest::newRow("counter empty") << none << ""
                                       << ""
                                       << "Neu" << m550 << "" << 0.0;
        QTest::newRow("umlaut") << c1000 << ""
                                << "Maß-12"
                                << "Neu" << m551 << "Maß-12" << 1000.0;
        QTest::newRow("umlaut spelt out") << c1000 << ""
                                          << "MASS-12"
                                          << "Neu" << saved << "MASS-12" << 1000.0;
        // Whether typed or drawn, an existing 1001 refuses the save and leaves the counter at
        // 1000. In the drawn case the record still shows 1001.
        QTest::newRow("typed exists") << c1000 << "1001"
                                      << "1001"
                                      << "Neu" << m9 << "1001" << 1000.0;
        QTest::newRow("drawn exists") << c1000 << "1001"
                                      << ""
                                      << "Neu" << m9 << "1001" << 1000.0;
        // 31 characters against a limit of 30; the message is filled with the text and the limit.
        QTest::newRow("number too long")
            << c1000 << "" << QString(31, QLatin1Char('X')) << "Neu"
            << settings::message(msgkey::TextZuLang).arg(QString(31, QLatin1Char('X'))).arg(30)
            << QString(31, QLatin1Char('X')) << 1000.0;
        // A description outside Latin-1 is refused after the number 1001 has been proposed into
        // the record, but the counter does not advance.
        QTest::newRow("not Latin-1") << c1000 << ""
                                     << ""
                                     << "Preis 5 €"
                                     << settings::message(msgkey::TextNichtLatin1).arg("Preis 5 €") << "1001"
                                     << 1000.0;
    }
    void saveChecks() {
        QFETCH(QVariant, counterBefore);
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(QString, bezeichnung);
        QFETCH(QString, message);
        QFETCH(QString, number);
        QFETCH(double, counterAfter);
        app::Session* s = &fresh();
        // The counter is bound as a parameter so that the null case can be written too.
        test::sql(s->lager(), "UPDATE ALSYSTEM SET ARTIKELNUMMER = :P1", {counterBefore});
        if (!existing.isEmpty())
            insertArticle(s->lager(), existing);

        ArticleStore store(*s);
        ArticleRecord r = store.create();
        if (!typed.isEmpty())
            QVERIFY(r.set("ARTIKELNUMMER", typed));
        r.set("ARTIKELBEZEICHNUNG1", bezeichnung);
        const SaveResult res = store.save(r);
        QCOMPARE(res.message, message);
        QCOMPARE(res.ok(), message.isEmpty());
        QCOMPARE(r.number(), number);
        QCOMPARE(counter(s->lager()).toDouble(), counterAfter);
        const int rows = test::scalar(s->lager(), "SELECT COUNT(*) FROM Stammdaten").toInt();
        // Expected rows are the pre-existing article, if any, plus one if this save succeeded.
        QCOMPARE(rows, (existing.isEmpty() ? 0 : 1) + (res.ok() ? 1 : 0));
        if (res.ok()) {
            QVERIFY(!r.isNew());
            QCOMPARE(test::scalar(s->lager(),
                                  "SELECT ARTIKELBEZEICHNUNG1 FROM Stammdaten WHERE ARTIKELNUMMER = :P1",
                                  {number})
                         .toString(),
                     bezeichnung);
        } else {
            QVERIFY(r.isNew()); // the row stays in its editing state
        }
    }

    // A new article starts with its defaults; both date stamps are today's date.
    void defaults() {
        app::Session* s = &fresh();
        ArticleStore store(*s);
        ArticleRecord r = store.create();
        r.set("ARTIKELNUMMER", QStringLiteral("N-1"));
        QVERIFY(store.save(r).ok());
        const auto loaded = store.load("N-1");
        QVERIFY(loaded);
        // These numeric columns are stored as 0 rather than NULL on a new article.
        for (const char* c : {"LAGERBESTAND", "MINDESTBESTAND", "BESTELLBESTAND", "MAXIMALBESTAND",
                              "RABATT_AUFSCHLAG", "MINDESTBESTELLMENGE"}) {
            QVERIFY2(!loaded->value(QLatin1String(c)).isNull(), c);
            QCOMPARE(loaded->value(QLatin1String(c)).toDouble(), 0.0);
        }
        // The packing unit defaults to 1, while VORGABE_WE_MENGE stays NULL.
        QCOMPARE(loaded->value("VERPACKUNGSEINHEIT").toDouble(), 1.0);
        QCOMPARE(loaded->value("ARTIKEL_ANGELEGT").toDate(), QDate::currentDate());
        QCOMPARE(loaded->value("ARTIKEL_GEAENDERT").toDate(), QDate::currentDate());
        QVERIFY(loaded->value("VORGABE_WE_MENGE").isNull());
        QVERIFY(!loaded->isNew() && !loaded->isEdited());
    }

    // Editing writes the edited columns and the change date only: what a booking or the supplier
    // pool wrote meanwhile at another workstation stays.
    void editWritesOnlyEditedColumns() {
        app::Session* s = &fresh();
        insertArticle(s->lager(), "E-1", 2);
        // An old change date and memo are set so the save can be seen to replace them.
        test::sql(s->lager(), "UPDATE Stammdaten SET ARTIKEL_GEAENDERT = :P1, MEMO = :P2",
                  {QDate(2020, 1, 1), "alt"});
        ArticleStore store(*s);
        auto r = store.load("E-1");
        QVERIFY(r);
        // Once saved, the number can no longer be changed and set returns false.
        QVERIFY(!r->set("ARTIKELNUMMER", QStringLiteral("E-2"))); // fixed once saved

        // A separate connection changes stock, supplier and order quantity between this record's
        // load and its save.
        db::Connection other = m_inst->openLager("other");
        test::sql(other, "UPDATE Stammdaten SET LAGERBESTAND = 7, LIEFERANT_NAME1 = :P1, BESTELLMENGE = 3",
                  {QStringLiteral("Neuer Lieferant")});

        QVERIFY(r->set("ARTIKELBEZEICHNUNG2", QStringLiteral("Zweite Zeile")));
        QVERIFY(r->set("MEMO", QStringLiteral("Zeile 1\r\nZeile 2")));
        // Setting an empty QVariant clears the column to NULL.
        QVERIFY(r->set("MAXIMALBESTAND", QVariant()));
        const SaveResult res = store.save(*r);
        QVERIFY2(res.ok(), qPrintable(res.message));
        const auto after = store.load("E-1");
        // The other connection's values survive, so the save wrote only the three edited columns
        // and the change date.
        QCOMPARE(after->value("LAGERBESTAND").toDouble(), 7.0);
        QCOMPARE(after->text("LIEFERANT_NAME1"), QStringLiteral("Neuer Lieferant"));
        QCOMPARE(after->value("BESTELLMENGE").toDouble(), 3.0);
        QCOMPARE(after->text("ARTIKELBEZEICHNUNG1"), QStringLiteral("Vorhanden"));
        QCOMPARE(after->text("ARTIKELBEZEICHNUNG2"), QStringLiteral("Zweite Zeile"));
        QCOMPARE(after->text("MEMO"), QStringLiteral("Zeile 1\r\nZeile 2"));
        QVERIFY(after->value("MAXIMALBESTAND").isNull());
        QCOMPARE(after->value("ARTIKEL_GEAENDERT").toDate(), QDate::currentDate());

        // The article was deleted at another workstation meanwhile: the save fails as a
        // database error and the row keeps its values.
        test::sql(other, "DELETE FROM Stammdaten WHERE ARTIKELNUMMER = 'E-1'");
        r = store.load("E-1");
        QVERIFY(!r);
        // The copy still holds the deleted row's values. Saving it fails as a database error, and
        // the record stays edited so its values are not dropped.
        auto stale = *after;
        stale.set("ARTIKELBEZEICHNUNG3", QStringLiteral("x"));
        const SaveResult gone = store.save(stale);
        QCOMPARE(gone.outcome, SaveResult::Failed);
        QVERIFY(gone.message.startsWith(settings::message(msgkey::Datenbankfehler)));
        QVERIFY(stale.isEdited());
    }

    // A new group or unit joins its table, compared case-sensitively; a known one is not doubled.
    void lookupTablesGrow() {
        app::Session* s = &fresh();
        // The table holds lowercase "schrauben"; "SCHRAUBEN" differs only in case and is added as
        // its own entry, while "Stück" is already listed.
        test::sql(s->lager(), "INSERT INTO ARTIKELGRUPPEN (GRUPPE) VALUES ('schrauben')");
        test::sql(s->lager(), "INSERT INTO ARTIKELMENGENEINHEITEN (MENGENEINHEIT) VALUES ('Stück')");
        ArticleStore store(*s);
        ArticleRecord r = store.create();
        r.set("ARTIKELNUMMER", QStringLiteral("G-1"));
        r.set("GRUPPE", QStringLiteral("SCHRAUBEN"));
        r.set("MENGENEINHEIT", QStringLiteral("Stück"));
        QVERIFY(store.save(r).ok());
        // Both lists start with an empty entry; here "SCHRAUBEN" sorts before "schrauben".
        QCOMPARE(store.groups(), (QStringList{"", "SCHRAUBEN", "schrauben"}));
        QCOMPARE(store.units(), (QStringList{"", "Stück"}));

        // With closed lookup lists only listed values are taken.
        s->settings().setValue("NACHSCHLAGEFELDER_ABSCHLIESSEN", QStringLiteral("J"));
        // With the lists closed, the unlisted "Neu" is refused, GRUPPE is named as the column, and
        // the group list stays at three entries.
        r.set("GRUPPE", QStringLiteral("Neu"));
        const SaveResult res = store.save(r);
        QCOMPARE(res.outcome, SaveResult::Refused);
        QCOMPARE(res.column, QStringLiteral("GRUPPE"));
        QCOMPARE(store.groups().size(), 3);
    }

    void requiredWarehouseAndLocationType_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        // The required warehouse accepts 0 to 99 as written. 100 is out of range and "07" with a
        // leading zero is refused.
        QTest::newRow("warehouse 0") << "ERFORD_LAGER"
                                     << "0" << true;
        QTest::newRow("warehouse 99") << "ERFORD_LAGER"
                                      << "99" << true;
        QTest::newRow("warehouse 100") << "ERFORD_LAGER"
                                       << "100" << false;
        QTest::newRow("warehouse 07") << "ERFORD_LAGER"
                                      << "07" << false;
        // The required location type must be in LAGERORTTYP, where each row inserts only
        // "Palette".
        QTest::newRow("known type") << "ERFORD_LAGERORTTYP"
                                    << "Palette" << true;
        QTest::newRow("unknown type") << "ERFORD_LAGERORTTYP"
                                      << "Kiste" << false;
    }
    void requiredWarehouseAndLocationType() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        app::Session* s = &fresh();
        test::sql(s->lager(), "INSERT INTO LAGERORTTYP (LAGERORTTYP) VALUES ('Palette')");
        ArticleStore store(*s);
        ArticleRecord r = store.create();
        r.set("ARTIKELNUMMER", QStringLiteral("L-1"));
        r.set(column, value);
        const SaveResult res = store.save(r);
        QCOMPARE(res.ok(), accepted);
        // A refused value names the column that caused it.
        if (!accepted)
            QCOMPARE(res.column, column);
    }

    // A copy takes the eighteen columns (an empty one stays empty) and nothing else.
    void copy() {
        app::Session* s = &fresh();
        insertDemoArticle(s->lager());
        // MAXIMALBESTAND is cleared in the source so the copy can be checked for NULL there too.
        test::sql(
            s->lager(),
            "UPDATE Stammdaten SET MAXIMALBESTAND = NULL, FREIFELD3 = 'rot', FREIFELD4 = 'blau', MEMO = 'm' "
            "WHERE ARTIKELNUMMER = '1001'");
        ArticleStore store(*s);
        const auto source = store.load("1001");
        QVERIFY(source);
        ArticleRecord copy = store.copyOf(*source);
        QVERIFY(copy.isNew());
        // A copy starts as a new record with no number, so its save draws one.
        QVERIFY(copy.number().isEmpty());
        const double before = counter(s->lager()).toDouble();
        QVERIFY(store.save(copy).ok());
        // fresh() set the counter to 0, so the copy becomes "1".
        const QString nr = QString::number(qint64(before) + 1);
        QCOMPARE(copy.number(), nr);
        const auto saved = store.load(nr);
        for (const QString& c : copiedColumns())
            QCOMPARE(saved->value(c), source->value(c));
        // FREIFELD4, MEMO, stock and supplier are filled in the source but are not carried over;
        // stock comes back as 0 and the rest as NULL.
        QVERIFY(saved->value("MAXIMALBESTAND").isNull());
        QVERIFY(saved->value("FREIFELD4").isNull());
        QVERIFY(saved->value("MEMO").isNull());
        QCOMPARE(saved->value("LAGERBESTAND").toDouble(), 0.0);
        QVERIFY(saved->value("LIEFERANT_NAME1").isNull());
        // No storage locations are created for the copy.
        QCOMPARE(count(s->lager(), "Lagerorte", nr), 0);
    }

    // Two workstations: the proposal is read fresh; the second one to save a proposed number is
    // told it exists, and the counter never goes back.
    void numbersOnTwoWorkstations() {
        app::Session* a = &fresh();
        auto b = m_inst->openSession();
        test::sql(a->lager(), "UPDATE ALSYSTEM SET ARTIKELNUMMER = 500");
        ArticleStore storeA(*a), storeB(*b);
        // Both stores read the counter at 500 and propose 501.
        QCOMPARE(storeA.proposeNumber(), QStringLiteral("501"));
        QCOMPARE(storeB.proposeNumber(), QStringLiteral("501"));
        ArticleRecord ra = storeA.create(), rb = storeB.create();
        ra.set("ARTIKELNUMMER", storeA.proposeNumber());
        rb.set("ARTIKELNUMMER", QStringLiteral("501"));
        QVERIFY(storeA.save(ra).ok());
        // A's save takes 501 and moves the counter, so B's typed 501 is refused as existing, and
        // the counter stays at 501.
        QCOMPARE(storeB.save(rb).message, settings::message(msg::ArtikelnummerVorhanden));
        QCOMPARE(counter(b->lager()).toDouble(), 501.0);
        ArticleRecord rc = storeB.create();
        // B's next empty record draws 502, which both sessions then see.
        QVERIFY(storeB.save(rc).ok());
        QCOMPARE(rc.number(), QStringLiteral("502"));
        QCOMPARE(counter(a->lager()).toDouble(), 502.0);
        // A non-whole counter proposes nothing.
        test::sql(a->lager(), "UPDATE ALSYSTEM SET ARTIKELNUMMER = 502.5");
        // A counter of 502.5 is not whole, so the proposal is empty.
        QCOMPARE(storeA.proposeNumber(), QString());
    }

    void remove_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        // Zero or negative stock allows the deletion, any positive stock (even 0.5) refuses it,
        // and answering No cancels.
        QTest::newRow("stock 0") << 0.0 << int(app::Answer::Yes) << int(DeleteResult::Deleted);
        QTest::newRow("negative stock") << -3.0 << int(app::Answer::Yes) << int(DeleteResult::Deleted);
        QTest::newRow("stock 0.5") << 0.5 << int(app::Answer::Yes) << int(DeleteResult::Refused);
        QTest::newRow("answered no") << 0.0 << int(app::Answer::No) << int(DeleteResult::Cancelled);
    }
    void remove() {
        QFETCH(double, stock);
        QFETCH(int, answer);
        QFETCH(int, outcome);
        app::Session* s = &fresh();
        const db::Connection& c = s->lager();
        insertArticle(c, "D-1", stock);
        insertArticle(c, "D-2", 0);
        const QDateTime now(QDate(2024, 5, 2), QTime(9, 0));
        // Both articles get one row in each dependent table, so deleting D-1 can be seen to leave
        // D-2's rows untouched.
        for (const char* nr : {"D-1", "D-2"}) {
            const QString n = QLatin1String(nr);
            test::sql(
                c,
                "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES (:P1, 1, "
                ":P2, 0)",
                {n, n + "-ORT"});
            test::sql(c,
                      "INSERT INTO ZugLiefer (ARTIKELNUMMER, LIEFERANTENNUMMER, NAME1) VALUES (:P1, 1, 'L')",
                      {n});
            for (const char* j : {"Eingang", "Ausgang"})
                test::sql(
                    c,
                    QStringLiteral(
                        "INSERT INTO %1 (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT) VALUES (:P1, :P2, '09:00:00')")
                        .arg(QLatin1String(j)),
                    {n, now});
            test::sql(
                c, "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT) VALUES (:P1, :P2, '09:00:00')",
                {n, now});
            test::sql(c, "INSERT INTO Quikbuch (ARTIKELNUMMER, LFD_NUMMER) VALUES (:P1, 1)", {n});
            test::sql(c, "INSERT INTO Bilder (ARTIKELNUMMER, BILDPFAD) VALUES (:P1, 'b.jpg')", {n});
            test::sql(c, "INSERT INTO Dokumente (ARTIKELNUMMER, DOKUMENTENPFAD) VALUES (:P1, 'd.pdf')", {n});
        }
        // A bill-of-materials row naming D-1 as the finished part, which the deletion must not
        // touch.
        test::sql(c, "INSERT INTO Stckliste (FERTIGTEIL_ARTNUMMER, KOMP_ARTNUMMER) VALUES ('D-1', 'D-2')");

        ArticleStore store(*s);
        test::ScriptedAsker asker({}, static_cast<app::Answer>(answer));
        const DeleteResult res = store.remove("D-1", asker);
        // The question is asked once in every row, the refused one included, so the stock check
        // comes after the answer.
        QCOMPARE(asker.asked, QStringList{settings::message(msg::ArtikelWirklichLoeschen)});
        QCOMPARE(int(res.outcome), outcome);
        const bool gone = res.outcome == DeleteResult::Deleted;
        if (res.outcome == DeleteResult::Refused)
            QCOMPARE(res.message, settings::message(msgkey::ArtikelLagerbestandVorhanden));
        const QStringList tables = {"Stammdaten", "Lagerorte", "ZugLiefer", "Eingang",  "Ausgang",
                                    "Umbuch",     "Quikbuch",  "Bilder",    "Dokumente"};
        for (const QString& t : tables) {
            QCOMPARE(count(c, t, "D-1"), gone ? 0 : 1);
            QCOMPARE(count(c, t, "D-2"), 1); // the neighbour keeps everything
        }
        // Rows of other tables that name the article are left alone.
        QCOMPARE(test::scalar(c, "SELECT COUNT(*) FROM Stckliste").toInt(), 1);
    }

    // The stock is read again under a lock: a receipt booked at another workstation after the
    // window showed 0 stops the deletion. Unanswered, nothing happens at all.
    void removeRereadsStock() {
        app::Session* s = &fresh();
        insertArticle(s->lager(), "R-1", 0);
        ArticleStore store(*s);
        const auto shown = store.load("R-1");
        // The loaded record shows stock 0, and the other connection then books 5.
        QCOMPARE(shown->value("LAGERBESTAND").toDouble(), 0.0);
        db::Connection other = m_inst->openLager("other");
        test::sql(other, "UPDATE Stammdaten SET LAGERBESTAND = 5 WHERE ARTIKELNUMMER = 'R-1'");
        test::ScriptedAsker yes({}, app::Answer::Yes);
        // The deletion reads the stock again, sees 5 and refuses, so the row stays.
        QCOMPARE(store.remove("R-1", yes).outcome, DeleteResult::Refused);
        QCOMPARE(count(s->lager(), "Stammdaten", "R-1"), 1);

        test::ScriptedAsker unanswered;
        // A default ScriptedAsker gives no answer, and remove then throws QuestionUnanswered.
        QVERIFY_THROWS_EXCEPTION(app::QuestionUnanswered, store.remove("R-1", unanswered));
        test::ScriptedAsker again({}, app::Answer::Yes);
        // An unknown number is refused with a message naming it.
        const DeleteResult missing = store.remove("GIBTSNICHT", again);
        QCOMPARE(missing.outcome, DeleteResult::Refused);
        QCOMPARE(missing.message, settings::message(msgkey::ArtikelNichtVorhanden).arg("GIBTSNICHT"));
    }

    // UDatensatzLoeschen takes only the tables and key columns on its list and valid letters.
    void deleteRowsRefusals_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("done");
        // Only the first row passes. The others use a table or column not on the list, a letter
        // not accepted, or a non-integer value with 'I'.
        QTest::newRow("pool row") << "ZugLiefer"
                                  << "LIEFERANTENNUMMER"
                                  << "I"
                                  << "7" << true;
        QTest::newRow("table not on the list") << "Stammdaten"
                                               << "ARTIKELNUMMER"
                                               << "S"
                                               << "1" << false;
        QTest::newRow("column not on the list") << "ZugLiefer"
                                                << "PREIS"
                                                << "S"
                                                << "1" << false;
        QTest::newRow("bad letter") << "ZugLiefer"
                                    << "LIEFERANTENNUMMER"
                                    << "X"
                                    << "7" << false;
        QTest::newRow("not an integer") << "ZugLiefer"
                                        << "LIEFERANTENNUMMER"
                                        << "I"
                                        << "sieben" << false;
    }
    void deleteRowsRefusals() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, letter);
        QFETCH(QString, value);
        QFETCH(bool, done);
        app::Session* s = &fresh();
        test::sql(s->lager(),
                  "INSERT INTO ZugLiefer (ARTIKELNUMMER, LIEFERANTENNUMMER, NAME1) VALUES ('A', 7, 'L7')");
        test::sql(s->lager(),
                  "INSERT INTO ZugLiefer (ARTIKELNUMMER, LIEFERANTENNUMMER, NAME1) VALUES ('A', 8, 'L8')");
        QString error;
        // Both rows share ARTIKELNUMMER 'A', so the second criterion selects the one supplier row.
        // The function returns whether it deleted, and reports an error through the pointer.
        QCOMPARE(deleteRowsCommitted(
                     s->lager(), table,
                     {{"ARTIKELNUMMER", QLatin1Char('S'), "A"}, {column, letter.at(0), value}}, &error),
                 done);
        // A refusal deletes nothing, leaving both rows.
        QCOMPARE(test::scalar(s->lager(), "SELECT COUNT(*) FROM ZugLiefer").toInt(), done ? 1 : 2);
    }

    void readArticleAndExists() {
        app::Session* s = &fresh();
        insertDemoArticle(s->lager());
        QVERIFY(articleExists(s->lager(), "1001"));
        QVERIFY(!articleExists(s->lager(), "0815"));
        // readArticle fills a struct with typed fields, and gives an empty result for an unknown
        // number.
        const auto a = readArticle(s->lager(), "1001");
        QVERIFY(a);
        QCOMPARE(a->bezeichnung1, QStringLiteral("Sechskantschraube M8x40"));
        QCOMPARE(a->gruppe, QStringLiteral("Schrauben"));
        QCOMPARE(a->vkEuro, 7.90);
        QVERIFY(!readArticle(s->lager(), "0815"));
    }
};

QTEST_GUILESS_MAIN(TestArticleRecord)
#include "tst_articlerecord.moc"
