/*
 * Keeps the order lines in the Bestell table of the private database and books them onto the
 * article master data in the warehouse database. Lines come in by copying proposals, with quantity
 * and supplier taken from the article row, or by importing an order text file; they are edited
 * column by column, deleted or cleared. OrderBooker books each line in one transaction that adds
 * its quantity to the article's on-order amount and records the line's KENNUNG in BESTELLBUCHUNG,
 * so a line whose identity is already recorded is not booked again. The order-watch filters list
 * articles by order and delivery date.
 */
#include "orders.h"

#include "app/changes.h"
#include "app/numbers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "movements/scannerimport.h"
#include "settings/messages.h"

#include <QFile>
#include <QSet>
#include <QUuid>

namespace tolvex::purchasing {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

QString newIdentity() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Yes gives true and an unanswered question throws; any other answer counts as a refusal.
bool confirm(app::Asker& asker, const QString& text) {
    const app::Answer a = asker.ask({text, {}});
    if (a == app::Answer::Unanswered)
        throw app::QuestionUnanswered{text};
    return a == app::Answer::Yes;
}

// The article number and the warning are joined with '\r' as the line break.
QString noSupplierMessage(const QString& artikelnummer) {
    return cat().text(msg::BestellungArtikelnr) + artikelnummer + QLatin1Char('\r') +
           cat().text(msg::BestellungKeinLieferant);
}

QString numbered(const QString& artikelnummer, const QString& text) {
    return cat().text(msg::BestellungArtikelnr) + artikelnummer + text;
}

// The article row; nullopt when not exactly one row is found.
std::optional<QSqlRecord> readArticleRow(const db::Connection& lager, const QString& artikelnummer) {
    // Exactly one row is required: no row and duplicate rows both give nullopt, which callers
    // treat as an unknown article.
    db::Query q(lager, QStringLiteral("Fehler beim Lesen des Artikels"));
    q.prepare(QStringLiteral("SELECT * FROM Stammdaten WHERE Artikelnummer = :P1"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    if (!q.next())
        return std::nullopt;
    QSqlRecord r = q.record();
    if (q.next())
        return std::nullopt;
    return r;
}

// Prices and discount are written as 0 rather than left empty when the article has none.
QVariant zeroWhenEmpty(const QVariant& v) {
    return v.isNull() ? QVariant(0) : v;
}

// The supplier of an article's line, with the warning for an article without one.
SupplierValues lineSupplier(const db::Connection& lager, app::Asker& asker, const QSqlRecord& article) {
    const QString nr = article.value(QStringLiteral("ARTIKELNUMMER")).toString();
    const QString name = article.value(QStringLiteral("LIEFERANT_NAME1")).toString();
    // An article without a supplier still gets a line; the catalogue's placeholder name marks it
    // and the other supplier fields stay default.
    if (name.isEmpty()) {
        asker.warn(noSupplierMessage(nr));
        SupplierValues none;
        none.name1 = cat().text(msgkey::BestellungKeinLieferantName);
        return none;
    }
    // A name that matches no supplier, or more than one, gives empty supplier values without a
    // warning.
    return supplierByName(lager, name).value_or(SupplierValues{});
}

// Inserts a line (the statement of the copy and of the import); throws DbError.
void insertLine(const db::Connection& privat, const QSqlRecord& a, double menge, const SupplierValues& s) {
    auto v = [&a](const char* column) { return a.value(QLatin1String(column)); };
    db::Query q(privat, cat().text(msg::BestellvorschlagKopierenFehler));
    q.prepare(QStringLiteral(
        "INSERT INTO Bestell (Artikelnummer, Artikelbezeichnung1, Artikelbezeichnung2, Artikelbezeichnung3, "
        "Menge, Mengeneinheit, Preis, Preis_Euro, Rabatt, Lieferantennummer, Lieferantenname1, "
        "Lieferantenname2, Lieferantenname3, LieferantenStrasse, LieferantenPlz, LieferantenOrt, "
        "LieferantenLand, LieferantenFax1, LieferantenAnsprechpartner1, LieferantenEigene_Kdnr, Datum, "
        "Verpackungseinheit, Lieferantenartikelnummer, Kennung) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, "
        ":P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18, :P19, :P20, :P21, :P22, :P23, "
        ":P24)"));
    // The values follow the column list, so position i binds to placeholder P(i+1): the fifth, the
    // rounded quantity, goes to :P5 and Menge. Datum is today at midnight and Kennung a fresh
    // UUID.
    const QVariantList values = {v("ARTIKELNUMMER"),
                                 v("ARTIKELBEZEICHNUNG1"),
                                 v("ARTIKELBEZEICHNUNG2"),
                                 v("ARTIKELBEZEICHNUNG3"),
                                 app::roundQuantity(menge),
                                 v("MENGENEINHEIT"),
                                 zeroWhenEmpty(v("EK_2W")),
                                 zeroWhenEmpty(v("EK_EURO")),
                                 zeroWhenEmpty(v("RABATT_AUFSCHLAG")),
                                 s.nummer,
                                 s.name1,
                                 s.name2,
                                 s.name3,
                                 s.strasse,
                                 s.plz,
                                 s.ort,
                                 s.land,
                                 s.fax1,
                                 s.ansprechpartner1,
                                 s.eigeneKdnr,
                                 QDateTime(QDate::currentDate(), QTime(0, 0)),
                                 v("VERPACKUNGSEINHEIT"),
                                 v("ARTIKELNR_LIEFERANT"),
                                 newIdentity()};
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P") + QString::number(i + 1), values.at(i));
    q.exec();
}

bool isListed(const db::Connection& privat, const QString& artikelnummer) {
    db::Query q(privat, cat().text(msg::BestellvorschlagKopierenFehler));
    q.prepare(QStringLiteral("SELECT Count(Artikelnummer) AS Anzahl FROM Bestell WHERE :P1 = Artikelnummer"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    // A count above 0 means the article already has at least one line, whatever its quantity.
    return q.scalar(0).toInt() > 0;
}

// Copies one article; `quiet` passes a listed article over without a message.
CopyOutcome copyOne(app::Session& session, app::Asker& asker, const QString& nr, bool quiet) {
    // The checks run in this order: a listed article is not read at all, an unknown article is
    // passed over silently, and only then are quantity and supplier derived.
    if (isListed(session.privat(), nr)) {
        if (!quiet)
            asker.inform(cat().text(msg::BestellungSchonKopiert));
        return CopyOutcome::AlreadyListed;
    }
    const std::optional<QSqlRecord> article = readArticleRow(session.lager(), nr);
    if (!article)
        return CopyOutcome::NotFound;
    const double menge = proposalQuantity(ProposalValues::of(*article));
    // The missing-supplier warning is shown before the insert, so it also appears when the insert
    // then fails.
    const SupplierValues supplier = lineSupplier(session.lager(), asker, *article);
    try {
        // Each copied line commits on its own, so in copyAllProposals a failure leaves the lines
        // copied before it in place.
        db::Transaction t(session.privat());
        insertLine(session.privat(), *article, menge, supplier);
        t.commit();
    } catch (const db::DbError& e) {
        db::logHandled(e, "the proposal is not copied");
        asker.warn(cat().text(msg::BestellvorschlagKopierenFehler));
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

const db::TableDef& bestellTable() {
    const db::TableDef* t =
        db::Schema::builtIn().table(db::DatabaseKind::LagerPrivat, QStringLiteral("Bestell"));
    // The Bestell definition of the built-in schema; column editing and value conversion go by its
    // columns.
    Q_ASSERT(t);
    return *t;
}

} // namespace

QString orderListStatement() {
    // Lines of one supplier number come together, in ID order within it; printing and booking both
    // walk this order.
    return QStringLiteral("SELECT * FROM Bestell ORDER BY Lieferantennummer, ID");
}

int orderCount(const db::Connection& privat) {
    db::Query q(privat, QStringLiteral("Fehler beim Lesen der Bestellungen"));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM Bestell"));
    return q.scalar(0).toInt();
}

bool isBookedLine(const QSqlRecord& line) {
    // Trimmed and case-blind: " j ", "T" and "1" count as booked; "N", "0" and empty do not.
    const QString b = line.value(QStringLiteral("BESTELLT")).toString().trimmed().toUpper();
    return b == QLatin1String("J") || b == QLatin1String("T") || b == QLatin1String("1");
}

QList<QSqlRecord> readOrders(const db::Connection& privat) {
    db::Query q(privat, QStringLiteral("Fehler beim Lesen der Bestellungen"));
    // Every record is copied into the list, so callers work on a snapshot and may change the table
    // while walking it.
    q.setForwardOnly(true);
    q.exec(orderListStatement());
    QList<QSqlRecord> out;
    while (q.next())
        out << q.record();
    return out;
}

std::optional<SupplierValues> supplierByName(const db::Connection& lager, const QString& name1) {
    db::Query q(lager, QStringLiteral("Fehler beim Lesen des Lieferanten"));
    q.prepare(QStringLiteral("SELECT * FROM Lieferanten WHERE (Name1 = :P1)"))
        .bind(QStringLiteral("P1"), name1)
        .exec();
    // As in readArticleRow, only a single match counts: no supplier, or two with the same Name1,
    // gives nullopt.
    if (!q.next())
        return std::nullopt;
    SupplierValues s;
    s.nummer = q.integer(QStringLiteral("LIEFERANTENNUMMER"));
    s.name1 = q.text(QStringLiteral("NAME1"));
    s.name2 = q.text(QStringLiteral("NAME2"));
    s.name3 = q.text(QStringLiteral("NAME3"));
    s.strasse = q.text(QStringLiteral("STRASSE"));
    s.plz = q.text(QStringLiteral("PLZ"));
    s.ort = q.text(QStringLiteral("ORT"));
    s.land = q.text(QStringLiteral("LAND"));
    s.fax1 = q.text(QStringLiteral("FAX1"));
    s.ansprechpartner1 = q.text(QStringLiteral("ANSPRECHPARTNER1"));
    s.eigeneKdnr = q.text(QStringLiteral("EIGENE_KDNR"));
    if (q.next())
        return std::nullopt;
    return s;
}

CopyOutcome copyProposal(app::Session& session, app::Asker& asker, const QString& artikelnummer) {
    // Not quiet: copying an article that is already listed tells the user so.
    return copyOne(session, asker, artikelnummer, false);
}

CopyAllResult copyAllProposals(app::Session& session, app::Asker& asker, ProposalMode mode,
                               ProposalSort sort) {
    CopyAllResult result;
    QStringList numbers;
    {
        // The block ends the proposal query before the copies run statements of their own on the
        // same connections.
        db::Query q(session.lager(), QStringLiteral("Fehler beim Öffnen der Bestellvorschläge"));
        q.setForwardOnly(true);
        q.exec(proposalStatement(mode, sort));
        while (q.next())
            numbers << q.text(QStringLiteral("ARTIKELNUMMER"));
    }
    // An empty proposal list is reported once and flagged in the result; no count changes.
    if (numbers.isEmpty()) {
        asker.inform(cat().text(msg::KeineBestellvorschlaege));
        result.empty = true;
        return result;
    }
    for (const QString& nr : numbers) {
        // Quiet, so listed articles are passed over without a message each; they and unknown
        // articles add to no count.
        switch (copyOne(session, asker, nr, true)) {
        case CopyOutcome::Copied:
            ++result.copied;
            break;
        case CopyOutcome::Failed:
            ++result.failed;
            break;
        case CopyOutcome::AlreadyListed:
        case CopyOutcome::NotFound:
            break;
        }
    }
    return result;
}

QStringList editableOrderColumns() {
    QStringList out;
    // ARTIKELNUMMER, BESTELLT, KENNUNG and identity columns are left out: they tie a line to its
    // article, its booked state and its booking record.
    for (const db::ColumnDef& c : bestellTable().columns) {
        if (c.name == QLatin1String("ARTIKELNUMMER") || c.name == QLatin1String("BESTELLT") ||
            c.name == QLatin1String("KENNUNG") || c.identity)
            continue;
        out << c.name;
    }
    return out;
}

std::optional<QVariant> orderValueFromText(const QString& column, const QString& text) {
    const db::ColumnDef* c = bestellTable().column(column);
    if (!c)
        return std::nullopt;
    const QString t = text.trimmed();
    // Text columns keep the untrimmed text, even an empty one; only other types take an empty
    // entry as null.
    if (c->isText())
        return QVariant(text);
    if (t.isEmpty())
        return QVariant();
    if (c->type == QLatin1String("timestamp") || c->type == QLatin1String("date")) {
        // A date becomes a timestamp at midnight of that day; text that is not a valid German date
        // gives nullopt.
        const QDate d = app::parseGermanDate(t);
        if (!d.isValid())
            return std::nullopt;
        return QVariant(QDateTime(d, QTime(0, 0)));
    }
    // "1.234,5" as German; without a comma a point is the decimal point ("2.5").
    const std::optional<double> n =
        t.contains(QLatin1Char(',')) ? app::parseGermanNumber(t) : app::parseGermanPrice(t);
    if (!n)
        return std::nullopt;
    if (c->type == QLatin1String("float"))
        return QVariant(*n);
    // A column that is not float takes only whole numbers: "3" gives 3, "2,5" gives nullopt.
    if (*n != double(qint64(*n)))
        return std::nullopt;
    return QVariant(qint64(*n));
}

std::optional<QString> updateOrderLine(const db::Connection& privat, qint64 id, const QString& column,
                                       const QVariant& value) {
    const QString name = column.toUpper();
    // The name is compared in upper case, so "menge" and "MENGE" name the same column; anything
    // outside the editable columns returns a message instead of writing.
    if (!editableOrderColumns().contains(name))
        return cat().text(msgkey::BestellungSpalteUnbekannt).arg(column);
    const db::ColumnDef* c = bestellTable().column(name);
    QVariant bound = value;
    // Only a string for a non-text column is converted as if typed; other values are bound as
    // given.
    if (!value.isNull() && value.typeId() == QMetaType::QString && !c->isText()) {
        const std::optional<QVariant> converted = orderValueFromText(name, value.toString());
        if (!converted)
            return cat().text(msgkey::BestellungWertUngueltig).arg(value.toString(), name);
        bound = *converted;
    }
    // Text longer than the column's width is refused before the database sees it; a width of 0
    // sets no limit.
    if (c->isText() && c->width > 0 && bound.toString().size() > c->width)
        return cat().text(msgkey::BestellungWertUngueltig).arg(bound.toString(), name);
    // Invalid input returns a message; a database error is not caught here and reaches the caller.
    db::Transaction t(privat);
    db::Query q(privat, cat().text(msgkey::Datenbankfehler));
    // The column name is spliced in only after it passed the editable-column check; value and ID
    // stay bound parameters.
    q.prepare(QStringLiteral("UPDATE Bestell SET %1 = :P1 WHERE ID = :P2").arg(name))
        .bind(QStringLiteral("P1"), bound)
        .bind(QStringLiteral("P2"), id)
        .exec()
        .expectOneRow();
    t.commit();
    return std::nullopt;
}

void deleteOrderLine(const db::Connection& privat, qint64 id) {
    db::Transaction t(privat);
    db::Query q(privat, cat().text(msgkey::Datenbankfehler));
    q.prepare(QStringLiteral("DELETE FROM Bestell WHERE ID = :P1")).bind(QStringLiteral("P1"), id).exec();
    t.commit();
}

void clearOrders(const db::Connection& privat) {
    db::Transaction t(privat);
    db::Query q(privat, cat().text(msgkey::Datenbankfehler));
    // Every line goes, in one transaction.
    q.exec(QStringLiteral("Delete FROM ") + QLatin1String("Bestell"));
    t.commit();
}

QStringList splitOrderFileLine(const QString& line) {
    return movements::splitScannerFields(line);
}

ImportResult importOrderFile(app::Session& session, app::Asker& asker, const QString& path) {
    ImportResult result;
    const db::Connection& privat = session.privat();
    // First the import itself is confirmed, then, only when lines exist, their deletion; No to the
    // second keeps them and the import adds to them.
    if (!confirm(asker, cat().text(msg::BestellTxtImportieren))) {
        result.status = ImportResult::Status::Stopped;
        return result;
    }
    if (orderCount(privat) > 0 && confirm(asker, cat().text(msg::TabellenDatenLoeschen))) {
        // A failed delete is only logged and the import goes on.
        try {
            clearOrders(privat);
        } catch (const db::DbError& e) {
            db::logHandled(e, "the present lines stay; the import adds to them");
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        asker.error(cat().text(msg::BestellTxtNichtGefunden));
        result.status = ImportResult::Status::NotFound;
        return result;
    }
    // A nullopt from readScannerFile counts as a read error and stops before anything is written.
    const std::optional<QString> text = movements::readScannerFile(file);
    file.close();
    if (!text) {
        result.status = ImportResult::Status::Cancelled;
        asker.error(cat().text(msg::BestellTxtLesefehler));
        return result;
    }
    const QStringList lines = text->split(QLatin1Char('\n'));

    // One transaction covers the whole file: a bad line rolls back every line inserted before it,
    // so the file is taken in whole or not at all, apart from lines whose insert failed.
    db::Transaction t(privat);
    // Fills the result of a cancelled run and returns it; badLine is 1-based and counts blank
    // lines too, e.g. a bad third line of the file gives 3.
    auto cancel = [&](int lineNo) {
        t.rollback();
        result.status = ImportResult::Status::Cancelled;
        result.imported = 0;
        result.badLine = lineNo;
        asker.error(cat().text(msg::BestellTxtLesefehler));
        return result;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString(lines.at(i)).remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = splitOrderFileLine(line);
        // A line needs six fields with "B" in the last; field 2 holds the article number and field
        // 3 the quantity.
        if (f.size() != 6 || f.at(5).trimmed() != QLatin1String("B"))
            return cancel(i + 1);
        // The quantity goes through the same parser as prices; text it cannot read cancels the
        // import.
        const std::optional<double> menge = app::parseGermanPrice(f.at(3).trimmed());
        if (!menge)
            return cancel(i + 1);
        const QString nr = f.at(2).trimmed();
        std::optional<QSqlRecord> article;
        try {
            article = readArticleRow(session.lager(), nr);
        } catch (const db::DbError& e) {
            db::logHandled(e, "the import is cancelled");
            return cancel(i + 1);
        }
        if (!article) {
            asker.error(nr + QLatin1Char('\r') + cat().text(msg::BestellTxtArtikelUnbekannt));
            return cancel(i + 1);
        }
        SupplierValues supplier;
        const std::optional<SupplierValues> found =
            supplierByName(session.lager(), article->value(QStringLiteral("LIEFERANT_NAME1")).toString());
        // Supplier fields are taken only when the article names a supplier that exists exactly
        // once; otherwise the warning and placeholder name, as in lineSupplier.
        if (found && !article->value(QStringLiteral("LIEFERANT_NAME1")).toString().isEmpty()) {
            supplier = *found;
        } else {
            asker.warn(noSupplierMessage(nr));
            supplier.name1 = cat().text(msgkey::BestellungKeinLieferantName);
        }
        // A failed insert skips only this line with a warning; the loop and the transaction go on.
        try {
            insertLine(privat, *article, *menge, supplier);
            ++result.imported;
        } catch (const db::DbError& e) {
            db::logHandled(e, "the line of Bestell.txt is skipped");
            asker.warn(cat().text(msg::BestellTxtSchreibfehler));
        }
    }
    // Reached only when no line cancelled; imported counts the lines actually inserted.
    t.commit();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Booking

namespace {

// BookedBefore: the write reported an error but the line's identity was found in BESTELLBUCHUNG
// afterwards.
enum class LineOutcome { Booked, Failed, BookedBefore };

QString bookingStep() {
    return cat().text(msgkey::BestellungFehlerBuchen);
}

// Thrown from write when the locked read finds no article row, so book reports an unknown article
// rather than a database error.
struct NotInArticles {};

// Books single order lines into the warehouse database; it keeps the options by reference, so they
// must outlive it, as the local in bookOrders does.
class OrderBooker {
public:
    OrderBooker(app::Session& session, app::Asker& asker, const OrderBookingOptions& options)
        : m_session(session), m_asker(asker), m_options(options) {}

    LineOutcome book(const QSqlRecord& line) {
        const QString nr = line.value(QStringLiteral("ARTIKELNUMMER")).toString();
        // A caller's inArticleSet replaces the database lookup; without it the article must have
        // exactly one row.
        const bool inSet = m_options.inArticleSet ? m_options.inArticleSet(nr)
                                                  : readArticleRow(m_session.lager(), nr).has_value();
        if (!inSet) {
            m_asker.error(numbered(nr, cat().text(msg::BestellungArtikelNichtGefunden)));
            return LineOutcome::Failed;
        }
        const double menge = app::roundQuantity(line.value(QStringLiteral("MENGE")).toDouble());
        // The quantity is checked after rounding; null, 0 and negatives fail before anything is
        // written.
        if (line.value(QStringLiteral("MENGE")).isNull() || menge <= 0) {
            m_asker.error(numbered(nr, cat().text(msgkey::BestellungMengeNichtPositiv)));
            return LineOutcome::Failed;
        }
        const QString kennung = line.value(QStringLiteral("KENNUNG")).toString();
        try {
            // The whole write, its transaction included, runs under withRetry with the options'
            // attempt count.
            db::withRetry([&] { write(nr, menge, line, kennung); }, m_options.attempts);
        } catch (const NotInArticles&) {
            m_asker.error(numbered(nr, cat().text(msg::BestellungArtikelNichtGefunden)));
            return LineOutcome::Failed;
        } catch (const db::DbError& e) {
            // If the identity is recorded despite the error, the line counts as booked before
            // rather than failed.
            if (identityBooked(kennung))
                return LineOutcome::BookedBefore;
            db::logHandled(e, "the order line is not booked");
            m_asker.failure(numbered(nr, cat().text(msg::BestelldatenBuchenFehlerPerHand)), e.detail());
            return LineOutcome::Failed;
        }
        return LineOutcome::Booked;
    }

    bool identityBooked(const QString& kennung) const {
        // A failing check counts as not booked: bookOrders then books the line, and after a failed
        // write book reports it as failed.
        try {
            db::Query q(m_session.lager(), bookingStep());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM BESTELLBUCHUNG WHERE KENNUNG = :P1"))
                .bind(QStringLiteral("P1"), kennung)
                .exec();
            return q.scalar(0).toInt() > 0;
        } catch (const db::DbError& e) {
            db::logHandled(e, "the line counts as not booked");
            return false;
        }
    }

private:
    // One line: the article row locked, the order columns from what it holds now, the identity.
    void write(const QString& nr, double menge, const QSqlRecord& line, const QString& kennung) {
        const db::Connection& lager = m_session.lager();
        db::Transaction t(lager, bookingStep());
        db::Query lock(lager, bookingStep());
        // The row lock keeps other sessions from changing the article between reading BESTELLMENGE
        // and writing the sum; lockRows gives the suffix for the connection's dialect.
        lock.prepare(QStringLiteral("SELECT BESTELLMENGE, LIEFERZEIT, BESTELLNUMMER FROM Stammdaten WHERE "
                                    "ARTIKELNUMMER = :P1") +
                     db::dialect::lockRows(lager.dialect()))
            .bind(QStringLiteral("P1"), nr)
            .exec();
        if (!lock.next())
            throw NotInArticles{};
        // Read from the locked row, not from the order line, so the sum builds on the article's
        // current on-order amount.
        const QVariant onOrder = lock.value(QStringLiteral("BESTELLMENGE"));
        const QVariant lieferzeit = lock.value(QStringLiteral("LIEFERZEIT"));
        const QString bestellnummer = lock.text(QStringLiteral("BESTELLNUMMER"));
        const QDateTime today(QDate::currentDate(), QTime(0, 0));

        // The set fragment must use :P2 for its value, since P1 is bound to the article number;
        // the query is returned prepared but not run.
        auto update = [&](const QString& set, const QVariant& value) {
            db::Query q(lager, bookingStep());
            q.prepare(QStringLiteral("UPDATE Stammdaten SET %1 WHERE Artikelnummer = :P1").arg(set))
                .bind(QStringLiteral("P1"), nr)
                .bind(QStringLiteral("P2"), value);
            return q;
        };
        {
            // On order grows by the line's quantity: 4 on order plus a line of 2.5 gives 6.5; an
            // empty amount counts as 0.
            db::Query q(lager, bookingStep());
            q
                .prepare(QStringLiteral(
                    "UPDATE Stammdaten SET Bestelldatum = :P2, BestellMenge = :P3 WHERE Artikelnummer = :P1"))
                .bind(QStringLiteral("P1"), nr)
                .bind(QStringLiteral("P2"), today)
                .bind(QStringLiteral("P3"),
                      app::roundQuantity((onOrder.isNull() ? 0.0 : onOrder.toDouble()) + menge))
                .exec()
                .expectOneRow();
        }
        const QVariant termin = line.value(QStringLiteral("TERMIN"));
        // The line's own date wins; else today plus LIEFERZEIT days, e.g. 14 gives two weeks from
        // today; with neither the delivery date stays as it is.
        if (!termin.isNull())
            update(QStringLiteral("Liefertermin = :P2"), termin).exec().expectOneRow();
        else if (!lieferzeit.isNull())
            update(QStringLiteral("Liefertermin = :P2"), today.addDays(lieferzeit.toInt()))
                .exec()
                .expectOneRow();
        const QString lineNumber = line.value(QStringLiteral("BESTELLNUMMER")).toString();
        // An order number already on the article is kept; the line's number fills it only when it
        // is empty.
        if (bestellnummer.isEmpty() && !lineNumber.isEmpty())
            update(QStringLiteral("Bestellnummer = :P2"), lineNumber).exec().expectOneRow();
        db::Query mark(lager, bookingStep());
        // The identity row is in the same transaction as the article updates, so both are
        // committed or neither, which identityBooked relies on.
        mark.prepare(QStringLiteral(
                         "INSERT INTO BESTELLBUCHUNG (KENNUNG, ARTIKELNUMMER, MENGE, GEBUCHT_AM) VALUES "
                         "(:P1, :P2, :P3, :P4)"))
            .bind(QStringLiteral("P1"), kennung)
            .bind(QStringLiteral("P2"), nr)
            .bind(QStringLiteral("P3"), menge)
            .bind(QStringLiteral("P4"), QDateTime::currentDateTime())
            .exec();
        // beforeCommit runs inside the open transaction, after every statement of the line.
        if (m_options.beforeCommit)
            m_options.beforeCommit(nr);
        t.commit();
    }

    app::Session& m_session;
    app::Asker& m_asker;
    const OrderBookingOptions& m_options;
};

// Gives lines without an identity one (lines written by older versions).
void ensureIdentities(const db::Connection& privat, QList<QSqlRecord>& lines) {
    // Each new identity is committed and put into the in-memory record at once, so later identity
    // checks and the BESTELLBUCHUNG row use the value stored in the table.
    for (QSqlRecord& l : lines) {
        if (!l.value(QStringLiteral("KENNUNG")).toString().isEmpty())
            continue;
        const QString k = newIdentity();
        db::Transaction t(privat);
        db::Query q(privat, bookingStep());
        q.prepare(QStringLiteral("UPDATE Bestell SET KENNUNG = :P1 WHERE ID = :P2"))
            .bind(QStringLiteral("P1"), k)
            .bind(QStringLiteral("P2"), l.value(QStringLiteral("ID")))
            .exec();
        t.commit();
        l.setValue(QStringLiteral("KENNUNG"), k);
    }
}

// Marks a line booked and gives it the identity of its next booking; a failure is logged (the
// identity in BESTELLBUCHUNG keeps the line from being booked twice).
void markBooked(const db::Connection& privat, qint64 id) {
    // BESTELLT becomes 'J', which isBookedLine reads as booked.
    try {
        db::Transaction t(privat);
        db::Query q(privat, bookingStep());
        q.prepare(QStringLiteral("UPDATE Bestell SET BESTELLT = 'J', KENNUNG = :P1 WHERE ID = :P2"))
            .bind(QStringLiteral("P1"), newIdentity())
            .bind(QStringLiteral("P2"), id)
            .exec();
        t.commit();
    } catch (const db::DbError& e) {
        db::logHandled(e, "the booked order line keeps its identity and is recognised next time");
    }
}

} // namespace

OrderBookingResult bookOrders(app::Session& session, app::Asker& asker, const OrderBookingOptions& options) {
    OrderBookingResult result;
    const db::Connection& privat = session.privat();
    // All lines are read before booking starts; markBooked changes the table while this snapshot
    // is walked.
    QList<QSqlRecord> lines = readOrders(privat);
    if (lines.isEmpty()) {
        asker.inform(cat().text(msg::KeineBestellungen));
        result.status = OrderBookingResult::Status::Empty;
        return result;
    }
    // With options.confirm unset the run starts without a question.
    if (options.confirm && !confirm(asker, cat().text(msg::BestellungenBuchen))) {
        result.status = OrderBookingResult::Status::Stopped;
        return result;
    }
    OrderBooker booker(session, asker, options);
    app::ChangeSet changed;
    try {
        // Identities come first; if one cannot be stored, nothing at all is booked.
        ensureIdentities(privat, lines);
    } catch (const db::DbError& e) {
        db::logHandled(e, "nothing is booked");
        asker.failure(cat().text(msg::BestelldatenBuchenFehlerZurueckgenommen), e.detail());
        result.status = OrderBookingResult::Status::Failed;
        return result;
    }
    for (const QSqlRecord& line : lines) {
        const qint64 id = line.value(QStringLiteral("ID")).toLongLong();
        const QString nr = line.value(QStringLiteral("ARTIKELNUMMER")).toString();
        // A line whose identity is already recorded, e.g. from a run whose markBooked failed, is
        // only marked now and not written again.
        if (booker.identityBooked(line.value(QStringLiteral("KENNUNG")).toString())) {
            asker.inform(numbered(nr, cat().text(msgkey::BestellungSchonGebucht)));
            markBooked(privat, id);
            result.alreadyBooked << id;
            continue;
        }
        switch (booker.book(line)) {
        case LineOutcome::Failed:
            result.failed << id;
            break;
        case LineOutcome::BookedBefore:
            markBooked(privat, id);
            result.alreadyBooked << id;
            break;
        case LineOutcome::Booked:
            changed.articles.insert(nr);
            // A false from afterCommit stops the run: the articles changed so far are announced,
            // this line stays unmarked (its recorded identity keeps the next run from booking it
            // again) and no count message is shown.
            if (options.afterCommit && !options.afterCommit(id)) {
                session.changes().announce(changed);
                return result;
            }
            markBooked(privat, id);
            ++result.booked;
            break;
        }
    }
    // Changes are announced once, for all articles booked in this run.
    session.changes().announce(changed);
    if (result.booked > 0)
        asker.inform(QString::number(result.booked) + cat().text(msg::BestellungenGebucht));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Order monitoring

articles::ListFilter orderWatchFilter(OrderWatch watch, const QString& sortColumn, const QDate& today) {
    const db::TableDef* stammdaten =
        db::Schema::builtIn().table(db::DatabaseKind::Lager, QStringLiteral("Stammdaten"));
    // An unknown sort column, or a missing Stammdaten definition, orders by ARTIKELNUMMER; a known
    // one is written as the schema spells it.
    const db::ColumnDef* c = stammdaten ? stammdaten->column(sortColumn) : nullptr;
    const QString orderBy = QStringLiteral(" ORDER BY ") + (c ? c->name : QStringLiteral("ARTIKELNUMMER"));
    switch (watch) {
    // Every article with an order date, whatever its delivery date.
    case OrderWatch::All:
        return {QStringLiteral("SELECT * FROM Stammdaten WHERE BestellDatum IS NOT NULL") + orderBy, {}};
    // Due: a delivery date before today's midnight, i.e. yesterday or earlier.
    case OrderWatch::Due:
        return {QStringLiteral(
                    "SELECT * FROM Stammdaten WHERE (BestellDatum IS NOT NULL) and (Liefertermin IS NOT "
                    "NULL) and (Liefertermin < :P1)") +
                    orderBy,
                {QDateTime(today, QTime(0, 0))}};
    // DueToday leaves the switch for the statement below: delivery date equal to today at 00:00,
    // bound as the only parameter.
    case OrderWatch::DueToday:
        break;
    }
    return {
        QStringLiteral("SELECT * FROM Stammdaten WHERE (BestellDatum IS NOT NULL) and (Liefertermin IS NOT "
                       "NULL) and (Liefertermin = :P1)") +
            orderBy,
        {QDateTime(today, QTime(0, 0))}};
}

bool openOrderWatch(articles::ArticleListModel& list, app::Asker& asker, OrderWatch watch,
                    const QDate& today) {
    try {
        list.openFiltered(orderWatchFilter(watch, list.sortColumn(), today));
        // An empty result switches the filter off again instead of showing an empty list.
        if (list.rowCount() > 0) {
            asker.inform(cat().text(msg::BestellfilterEingeschaltet));
            return true;
        }
        list.switchFilterOff();
        asker.inform(cat().text(msg::KeineArtikelMitBestellungen));
        return false;
    } catch (const db::DbError& e) {
        db::logHandled(e, "the order filter stays off");
        // The filter is switched off after an error too; a second error there is only logged, and
        // the message carries the first error's detail.
        try {
            list.switchFilterOff();
        } catch (const db::DbError& again) {
            db::logHandled(again, "the article list stays as it is");
        }
        asker.failure(cat().text(msg::BestellfilterFehler), e.detail());
        return false;
    }
}

} // namespace tolvex::purchasing
