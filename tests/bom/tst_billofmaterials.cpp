// Bills of materials: saving components (never the article itself), deleting, copying a list to
// another article, and the sum line.
#include "bom/billofmaterials.h"
#include "locfixture.h"
#include "scriptedasker.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::bom;
using test::addArticle;

namespace {
// Expected messages come from the built-in catalogue rather than being typed here, so the
// comparisons follow whatever wording that catalogue holds.
QString text(msg::Number n) {
    return settings::MessageCatalogue::builtIn().text(n);
}
// Builds a component entry with storage 1 and location "R1" unless told otherwise; the tests below
// vary only the component number and quantity.
ComponentInput input(const QString& nr, double menge, int lager = 1,
                     const QString& ort = QStringLiteral("R1")) {
    ComponentInput in;
    in.komponente = nr;
    in.menge = menge;
    in.lager = lager;
    in.lagerort = ort;
    return in;
}
} // namespace

class TestBillOfMaterials : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // One connection serves every test; it is opened after the installation check and closed in
    // cleanupTestCase before the installation is released.
    db::Connection m_conn;

    QStringList componentsOf(const QString& f) {
        QStringList out;
        for (const Component& c : components(m_conn, f))
            out << c.komponente + QLatin1Char('=') + QString::number(c.menge.toDouble());
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_conn = m_inst->openLager();
    }
    // Runs before each test: the list table and the locations are emptied, then F, G, A and B are
    // added, so no test sees rows of another. A is given the numbers sums() computes with.
    void init() {
        test::sql(m_conn, QStringLiteral("DELETE FROM Stckliste"));
        test::clearLocations(m_conn);
        addArticle(m_conn, QStringLiteral("F"));
        addArticle(m_conn, QStringLiteral("G"));
        addArticle(m_conn, QStringLiteral("A"), {}, {}, 1, 25, 10);
        addArticle(m_conn, QStringLiteral("B"), {}, {}, 1, 0, 1);
    }
    // The connection is closed before the installation it belongs to is reset.
    void cleanupTestCase() {
        m_conn.close();
        m_inst.reset();
    }

    // A component entered again changes its row; the article itself, an unknown article and a
    // quantity of 0 are refused and write nothing.
    void saveComponents() {
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("A"), 2)).ok());
        // The second save of A under F replaces the row instead of adding one, which is why the
        // list below holds only "A=3".
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("A"), 3)).ok());
        QCOMPARE(componentsOf(QStringLiteral("F")), QStringList{QStringLiteral("A=3")});
        const QList<Component> list = components(m_conn, QStringLiteral("F"));
        // The saved row carries the component's designation and today's date as its change date.
        QCOMPARE(list[0].bezeichnungen[0], QStringLiteral("Artikel A"));
        QCOMPARE(list[0].aenderungsdatum, QDate::currentDate());

        const Outcome self = saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("F"), 1));
        QCOMPARE(self.status, Outcome::Refused);
        QCOMPARE(self.message, text(msg::StuecklisteEigenerArtikel));
        // X was never added as an article, so it is refused as unknown.
        QCOMPARE(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("X"), 1)).status,
                 Outcome::Refused);
        QCOMPARE(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("B"), 0)).status,
                 Outcome::Refused);
        // None of the three refusals wrote a row; the list is still the single A row.
        QCOMPARE(componentsOf(QStringLiteral("F")), QStringList{QStringLiteral("A=3")});
    }

    void deleteAsks() {
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("A"), 2)).ok());
        // The first answer is No: the delete stops after exactly one question, and a second asker
        // answering Yes is needed to remove the row.
        test::ScriptedAsker no({app::Answer::No});
        QCOMPARE(deleteComponent(m_conn, no, QStringLiteral("F"), QStringLiteral("A")).status,
                 Outcome::Stopped);
        QCOMPARE(no.asked, QStringList{text(msg::StuecklistenkomponenteLoeschen)});
        test::ScriptedAsker yes({app::Answer::Yes});
        QVERIFY(deleteComponent(m_conn, yes, QStringLiteral("F"), QStringLiteral("A")).ok());
        QVERIFY(componentsOf(QStringLiteral("F")).isEmpty());
    }

    // Copy onto an article with a list: 1503, nothing asked. Copy of a list that holds the target
    // as a component: refused, it would become its own component. Otherwise every row is copied.
    void copyLists() {
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("A"), 2)).ok());
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("G"), 1)).ok());
        QVERIFY(saveComponent(m_conn, QStringLiteral("B"), input(QStringLiteral("A"), 1)).ok());

        // No scripted answers, and Yes for anything asked; asked records every question, so it
        // shows when a copy asked nothing.
        test::ScriptedAsker asker({}, app::Answer::Yes);
        // B already holds a list at this point, so the copy is refused before any question is put.
        const Outcome filled = copyList(m_conn, asker, QStringLiteral("F"), QStringLiteral("B"));
        QCOMPARE(filled.message, text(msg::StuecklisteSchonVorhanden));
        QVERIFY(asker.asked.isEmpty());

        // F holds G as a component, so G would become its own component; the refusal leaves G
        // without rows.
        const Outcome self = copyList(m_conn, asker, QStringLiteral("F"), QStringLiteral("G"));
        QCOMPARE(self.message, text(msg::StuecklisteEigenerArtikel));
        QVERIFY(componentsOf(QStringLiteral("G")).isEmpty());

        // Only after B's own list is removed does the copy proceed; it then asks once.
        test::sql(m_conn, QStringLiteral("DELETE FROM Stckliste WHERE FERTIGTEIL_ARTNUMMER = 'B'"));
        QVERIFY(copyList(m_conn, asker, QStringLiteral("F"), QStringLiteral("B")).ok());
        QCOMPARE(asker.asked, QStringList{text(msg::StuecklisteKopieren)});
        // Both of F's rows arrive on B with their quantities, in the order A, G.
        QCOMPARE(componentsOf(QStringLiteral("B")),
                 (QStringList{QStringLiteral("A=2"), QStringLiteral("G=1")}));
    }

    // Packing unit 10, sales price 25, quantity 4: 10,00; a component without a sales price marks
    // the line.
    void sums() {
        // With only A at quantity 4, the value 10,00 fits 25 per 10 units: 2,50 each, times 4.
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("A"), 4)).ok());
        Sums s = sumsOf(components(m_conn, QStringLiteral("F")));
        QCOMPARE(s.line(), QStringLiteral("Summen: Menge: 4 /  VK/Euro: 10,00 €"));
        // B adds 0,5 to the quantity (4 + 0,5 = 4,5), but not to the value, which stays 10,00; the
        // line is marked instead. Numbers appear with a decimal comma.
        QVERIFY(saveComponent(m_conn, QStringLiteral("F"), input(QStringLiteral("B"), 0.5)).ok());
        s = sumsOf(components(m_conn, QStringLiteral("F")));
        QCOMPARE(s.line(), QStringLiteral("Summen: Menge: 4,5 /  VK/Euro: 10,00 € (Fehlende VK) "));
    }
};

// QTEST_GUILESS_MAIN runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestBillOfMaterials)
#include "tst_billofmaterials.moc"
