/*
 * Reads and changes bills of materials in table Stckliste. Each change checks its input first and
 * returns a Refused outcome with a catalogue message before anything is written. Writes run inside
 * a db::Transaction that is committed at the end. Yes/No questions go through confirmed, where an
 * unanswered question throws QuestionUnanswered instead of returning. components maps the joined
 * statement by column position into Component values, and sumsOf folds those into the sum line.
 */
#include "billofmaterials.h"

#include "articles/articlerecord.h"
#include "db/log.h"
#include "locations/locationtext.h"
#include "locations/master.h"
#include "settings/messages.h"
#include "stock/outcome.h"

#include <QSqlRecord>
#include <cmath>

namespace tolvex::bom {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

const QString kReadStep = QStringLiteral("Fehler beim Lesen der Stückliste");
const QString kWriteStep = QStringLiteral("Fehler beim Speichern der Stückliste");

Outcome refused(const QString& message) {
    return Outcome{Outcome::Refused, message};
}

// Turns a failed width check from checkText into a Refused outcome carrying its message; nullopt
// means the text fits.
std::optional<Outcome> textFits(const QString& text, int width) {
    if (auto r = stock::checkText(text, width, stock::Field::None))
        return refused(r->message);
    return std::nullopt;
}

// True when at least one row pairs the two article numbers. It is used before writes and also to
// find a list that contains the copy target.
bool rowExists(const db::Connection& lager, const QString& fertigteil, const QString& komponente) {
    db::Query q(lager, kReadStep);
    q.prepare(QStringLiteral(
                  "SELECT COUNT(*) FROM Stckliste WHERE FERTIGTEIL_ARTNUMMER = :P1 AND KOMP_ARTNUMMER = :P2"))
        .bind(QStringLiteral("P1"), fertigteil)
        .bind(QStringLiteral("P2"), komponente);
    return q.scalar(0).toInt() > 0;
}

int rowCount(const db::Connection& lager, const QString& fertigteil) {
    db::Query q(lager, kReadStep);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Stckliste WHERE FERTIGTEIL_ARTNUMMER = :P1"))
        .bind(QStringLiteral("P1"), fertigteil);
    return q.scalar(0).toInt();
}

// Asks the Yes/No question `number`; an unanswered question ends the operation.
bool confirmed(app::Asker& asker, msg::Number number) {
    const app::Answer answer = asker.ask({cat().text(number), {}});
    if (answer == app::Answer::Unanswered)
        throw app::QuestionUnanswered{cat().text(number)};
    return answer == app::Answer::Yes;
}

QVariant today() {
    return stock::dateValue(QDate::currentDate());
}

} // namespace

QString componentStatement() {
    return QStringLiteral(
        "SELECT S.Fertigteil_Artnummer, S.Komp_Artnummer, S.Komp_Artbezeichnung1, S.Komp_Artbezeichnung2, "
        "S.Komp_Artbezeichnung3, S.Komp_Gruppe, S.Komp_Lager, S.Komp_Lagerort, S.Komp_Menge, "
        "S.Komp_Bemerkung1, "
        "S.Komp_Bemerkung2, S.Komp_Bemerkung3, S.Komp_Bemerkung4, S.Datum, S.Aenderungsdatum, S.AD_User, "
        "S.AD_APlatz, A.Ek_Euro, A.Vk_Euro, A.Verpackungseinheit  FROM Stckliste S JOIN Stammdaten A ON "
        "S.Komp_Artnummer = A.Artikelnummer WHERE S.Fertigteil_Artnummer = :Artikelnummer ORDER BY "
        "S.Komp_Artnummer");
}

// Each row becomes a Component. Nullable numeric columns stay null QVariants instead of 0, so an
// empty value can be told apart from zero.
QList<Component> components(const db::Connection& lager, const QString& fertigteil) {
    db::Query q(lager, kReadStep);
    q.prepare(componentStatement()).bind(QStringLiteral("Artikelnummer"), fertigteil).exec();
    QList<Component> list;
    // Column positions follow componentStatement(): backends differ in the letter case of the
    // names they give back.
    while (q.next()) {
        Component c;
        c.fertigteil = q.value(0).toString();
        c.komponente = q.value(1).toString();
        for (int i = 0; i < 3; ++i)
            c.bezeichnungen[i] = q.value(2 + i).toString();
        c.gruppe = q.value(5).toString();
        // Testing isNull first keeps an empty KOMP_LAGER null, because toInt alone would give 0.
        c.lager = q.value(6).isNull() ? QVariant() : QVariant(q.value(6).toInt());
        c.lagerort = q.value(7).toString();
        c.menge = q.value(8).isNull() ? QVariant() : QVariant(q.value(8).toDouble());
        for (int i = 0; i < 4; ++i)
            c.bemerkungen[i] = q.value(9 + i).toString();
        // Columns 15 and 16 (AD_User, AD_APlatz) are selected but skipped. The two date columns
        // are read as date-times and cut to the date.
        c.datum = q.value(13).toDateTime().date();
        c.aenderungsdatum = q.value(14).toDateTime().date();
        c.ekEuro = q.value(17).isNull() ? QVariant() : QVariant(q.value(17).toDouble());
        c.vkEuro = q.value(18).isNull() ? QVariant() : QVariant(q.value(18).toDouble());
        c.verpackungseinheit = q.value(19).isNull() ? QVariant() : QVariant(q.value(19).toDouble());
        list << c;
    }
    return list;
}

// With an empty current, the first (MIN) or last (MAX) article is used. Otherwise the nearest
// number past current in that direction is used. For example, forward from "1000" among "0999",
// "1000" and "1001" gives "1001". A null result converts to an empty string.
QString adjacentArticle(const db::Connection& lager, const QString& current, bool forward) {
    db::Query q(lager, kReadStep);
    if (current.isEmpty()) {
        q.exec(forward ? QStringLiteral("SELECT MIN(ARTIKELNUMMER) FROM Stammdaten")
                       : QStringLiteral("SELECT MAX(ARTIKELNUMMER) FROM Stammdaten"));
    } else {
        q.prepare(forward
                      ? QStringLiteral("SELECT MIN(ARTIKELNUMMER) FROM Stammdaten WHERE ARTIKELNUMMER > :P1")
                      : QStringLiteral("SELECT MAX(ARTIKELNUMMER) FROM Stammdaten WHERE ARTIKELNUMMER < :P1"))
            .bind(QStringLiteral("P1"), current);
    }
    return q.scalar().toString();
}

// The checks run in this order, and the first failure is returned: empty component, own article,
// quantity, location width 50, each remark width 30, then whether the component article exists.
Outcome saveComponent(const db::Connection& lager, const QString& fertigteil, const ComponentInput& input) {
    if (input.komponente.isEmpty())
        return refused(cat().text(msg::ListeArtikelWaehlen));
    if (input.komponente == fertigteil)
        return refused(cat().text(msg::StuecklisteEigenerArtikel));
    // Written as a negation so that a NaN quantity is refused as well, which a plain "<= 0" test
    // would let through.
    if (!(input.menge > 0))
        return refused(cat().text(msg::MengeGroesserNull));
    if (auto r = textFits(input.lagerort, 50))
        return *r;
    for (const QString& b : input.bemerkungen)
        if (auto r = textFits(b, 30))
            return *r;
    const std::optional<articles::ArticleSummary> article = articles::readArticle(lager, input.komponente);
    if (!article)
        return refused(cat().text(msg::ArtikelnummerNichtGefunden));

    // Rounds to six decimals, so 1.23456789 becomes 1.234568.
    const double menge = std::round(input.menge * 1e6) / 1e6;
    // The existence check runs inside the transaction, so the choice between UPDATE and INSERT and
    // the write share one transaction.
    db::Transaction tx(lager, kWriteStep);
    const bool exists = rowExists(lager, fertigteil, input.komponente);
    db::Query q(lager, kWriteStep);
    if (exists) {
        q.prepare(QStringLiteral(
            "UPDATE Stckliste SET KOMP_ARTBEZEICHNUNG1 = :P3, KOMP_ARTBEZEICHNUNG2 = :P4, "
            "KOMP_ARTBEZEICHNUNG3 = :P5, "
            "KOMP_GRUPPE = :P6, KOMP_MENGE = :P7, KOMP_LAGER = :P8, KOMP_LAGERORT = :P9, KOMP_BEMERKUNG1 = "
            ":P10, "
            "KOMP_BEMERKUNG2 = :P11, KOMP_BEMERKUNG3 = :P12, KOMP_BEMERKUNG4 = :P13, DATUM = :P14, "
            "AENDERUNGSDATUM = :P15 WHERE FERTIGTEIL_ARTNUMMER = :P1 AND KOMP_ARTNUMMER = :P2"));
    } else {
        q.prepare(QStringLiteral(
            "INSERT INTO Stckliste (FERTIGTEIL_ARTNUMMER, KOMP_ARTNUMMER, KOMP_ARTBEZEICHNUNG1, "
            "KOMP_ARTBEZEICHNUNG2, "
            "KOMP_ARTBEZEICHNUNG3, KOMP_GRUPPE, KOMP_MENGE, KOMP_LAGER, KOMP_LAGERORT, KOMP_BEMERKUNG1, "
            "KOMP_BEMERKUNG2, KOMP_BEMERKUNG3, KOMP_BEMERKUNG4, DATUM, AENDERUNGSDATUM) VALUES (:P1, :P2, "
            ":P3, :P4, "
            ":P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15)"));
    }
    // Descriptions and group come from the component's article record, not from the input. The
    // input supplies only warehouse, location, quantity and remarks.
    q.bind(QStringLiteral("P1"), fertigteil)
        .bind(QStringLiteral("P2"), input.komponente)
        .bind(QStringLiteral("P3"), article->bezeichnung1)
        .bind(QStringLiteral("P4"), article->bezeichnung2)
        .bind(QStringLiteral("P5"), article->bezeichnung3)
        .bind(QStringLiteral("P6"), article->gruppe)
        .bind(QStringLiteral("P7"), menge)
        .bind(QStringLiteral("P8"), input.lager)
        .bind(QStringLiteral("P9"), input.lagerort);
    for (int i = 0; i < 4; ++i)
        q.bind(QStringLiteral("P%1").arg(10 + i), input.bemerkungen[i]);
    // An update also sets DATUM to today, not only AENDERUNGSDATUM.
    q.bind(QStringLiteral("P14"), today()).bind(QStringLiteral("P15"), today()).exec();
    if (exists)
        q.expectOneRow();
    tx.commit();
    return {};
}

Outcome deleteComponent(const db::Connection& lager, app::Asker& asker, const QString& fertigteil,
                        const QString& komponente) {
    // The row is checked before asking, so the user is never asked about a row that is gone.
    if (!rowExists(lager, fertigteil, komponente))
        return refused(cat().text(msg::ArtikelnummerNichtGefunden));
    if (!confirmed(asker, msg::StuecklistenkomponenteLoeschen))
        return Outcome{Outcome::Stopped, {}};
    db::Transaction tx(lager, kWriteStep);
    db::Query q(lager, kWriteStep);
    q.prepare(
         QStringLiteral("DELETE FROM Stckliste WHERE FERTIGTEIL_ARTNUMMER = :P1 AND KOMP_ARTNUMMER = :P2"))
        .bind(QStringLiteral("P1"), fertigteil)
        .bind(QStringLiteral("P2"), komponente)
        .exec();
    tx.commit();
    return {};
}

// Besides the cases in the header, copying a list onto its own article (von equal to nach) is also
// refused with 643.
Outcome copyList(const db::Connection& lager, app::Asker& asker, const QString& von, const QString& nach) {
    if (rowCount(lager, nach) > 0)
        return refused(cat().text(msg::StuecklisteSchonVorhanden));
    if (rowExists(lager, von, nach) || von == nach)
        return refused(cat().text(msg::StuecklisteEigenerArtikel));
    if (!confirmed(asker, msg::StuecklisteKopieren))
        return Outcome{Outcome::Stopped, {}};
    try {
        db::Transaction tx(lager, kWriteStep);
        // Under the transaction again: a colleague may have filled the target meanwhile.
        if (rowCount(lager, nach) > 0)
            return refused(cat().text(msg::StuecklisteSchonVorhanden));
        db::Query read(lager, kReadStep);
        read.prepare(QStringLiteral("SELECT * FROM STCKLISTE WHERE FERTIGTEIL_ARTNUMMER = :P1"))
            .bind(QStringLiteral("P1"), von)
            .exec();
        // All source rows are collected before any insert is executed.
        QList<QSqlRecord> rows;
        while (read.next())
            rows << read.record();
        db::Query insert(lager, kWriteStep);
        insert.prepare(QStringLiteral(
            "INSERT INTO Stckliste (FERTIGTEIL_ARTNUMMER, KOMP_ARTNUMMER, KOMP_ARTBEZEICHNUNG1, "
            "KOMP_ARTBEZEICHNUNG2, "
            "KOMP_ARTBEZEICHNUNG3, KOMP_GRUPPE, KOMP_MENGE, KOMP_LAGER, KOMP_LAGERORT, KOMP_BEMERKUNG1, "
            "KOMP_BEMERKUNG2, KOMP_BEMERKUNG3, KOMP_BEMERKUNG4,DATUM, AENDERUNGSDATUM, AD_USER, AD_APLATZ) "
            "VALUES "
            "(:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17)"));
        // Source columns for P2 to P13, in the INSERT's column order. A column missing from the
        // record binds null.
        static const char* const kSource[] = {
            "KOMP_ARTNUMMER",  "KOMP_ARTBEZEICHNUNG1", "KOMP_ARTBEZEICHNUNG2", "KOMP_ARTBEZEICHNUNG3",
            "KOMP_GRUPPE",     "KOMP_MENGE",           "KOMP_LAGER",           "KOMP_LAGERORT",
            "KOMP_BEMERKUNG1", "KOMP_BEMERKUNG2",      "KOMP_BEMERKUNG3",      "KOMP_BEMERKUNG4"};
        for (const QSqlRecord& row : rows) {
            insert.bind(QStringLiteral("P1"), nach);
            // Index i maps to P(2+i): KOMP_ARTNUMMER goes to P2 and KOMP_BEMERKUNG4 to P13.
            for (int i = 0; i < 12; ++i) {
                const int index = row.indexOf(QLatin1String(kSource[i]));
                insert.bind(QStringLiteral("P%1").arg(2 + i), index >= 0 ? row.value(index) : QVariant());
            }
            // The copy gets today's dates and empty AD_USER and AD_APLATZ, not the source row's
            // values.
            insert.bind(QStringLiteral("P14"), today())
                .bind(QStringLiteral("P15"), today())
                .bind(QStringLiteral("P16"), QString())
                .bind(QStringLiteral("P17"), QString())
                .exec();
        }
        tx.commit();
    } catch (const db::DbError& e) {
        // Transient errors are rethrown to the caller. Any other failure ends in Refused with
        // message 1502, with the step and the database text as detail, and without reaching
        // commit.
        if (e.isTransient())
            throw;
        db::logHandled(e, "the copy of the bill of materials is refused with its message");
        return Outcome{Outcome::Refused, cat().text(msg::StuecklisteKopierenFehler),
                       e.message() + QLatin1Char('\n') + e.cause()};
    }
    return {};
}

// Quantities are summed as they are. The sales value is divided by the packing unit only when that
// unit exceeds 1. For example, vk 12, menge 3 and unit 6 add 12 × 3 ÷ 6 = 6, while unit 1 or null
// adds 36. A null or zero price sets fehlendeVk and adds 0.
Sums sumsOf(const QList<Component>& list) {
    Sums s;
    for (const Component& c : list) {
        const double menge = c.menge.toDouble();
        const double vk = c.vkEuro.toDouble();
        const double unit = c.verpackungseinheit.toDouble();
        s.menge += menge;
        s.vk += unit > 1 ? vk * menge / unit : vk * menge;
        if (c.vkEuro.isNull() || vk == 0)
            s.fehlendeVk = true;
    }
    // Only the quantity sum is rounded to six decimals; vk is passed unrounded to currencyText.
    s.menge = std::round(s.menge * 1e6) / 1e6;
    return s;
}

// Joins the catalogue texts with the formatted numbers, and appends the missing-price note last.
QString Sums::line() const {
    QString text = cat().text(msgkey::StuecklisteSummenMenge) + locations::plainNumber(menge) +
                   cat().text(msgkey::StuecklisteSummenVk) + locations::currencyText(vk);
    if (fehlendeVk)
        text += cat().text(msgkey::StuecklisteSummenFehlendeVk);
    return text;
}

} // namespace tolvex::bom
