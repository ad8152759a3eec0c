/*
 * Books a list of goods movements (scanner, issue or receipt list) from the private database into
 * the stock database, one line per transaction. checkList reads every lookup for all unbooked
 * lines at once into CheckData and checks the lines in order, failing on the first bad one.
 * bookList then walks the unbooked lines and hands each to LineBooker. LineBooker builds the
 * line's posting, asks about negative location stock, and has the posting also write the line's
 * identity into LISTENBUCHUNG. Identities already present are treated as booked before, so a line
 * whose booking committed but whose private mark failed is not booked twice.
 */
#include "listbooking.h"

#include "app/numbers.h"
#include "articles/articlerecord.h"
#include "booking.h"
#include "db/log.h"
#include "db/names.h"
#include "flow.h"
#include "locations/stockrule.h"
#include "receipt.h"
#include "settings/messages.h"
#include "stock/ledger.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

enum class LineKind { Issue, Receipt, Transfer, Unknown };

// "A"/"AS" are issues, "E"/"ES" receipts, "U" transfers; anything else is Unknown and fails the
// check on the movement column.
LineKind kindOf(const ListLine& line) {
    const QString& k = line.vorgang;
    if (k == QLatin1String("A") || k == QLatin1String("AS"))
        return LineKind::Issue;
    if (k == QLatin1String("E") || k == QLatin1String("ES"))
        return LineKind::Receipt;
    if (k == QLatin1String("U"))
        return LineKind::Transfer;
    return LineKind::Unknown;
}

// Blanks and case are ignored: " j " counts as blocked.
bool blockedFlag(const QString& gesperrt) {
    return gesperrt.trimmed().toUpper() == QLatin1String("J");
}

// What the checks look up, read for all lines at once: the articles, the location masters and
// the articles' location rows (true: blocked).
struct CheckData {
    QSet<QString> articles;
    QHash<QPair<int, QString>, bool> masters;
    QHash<locations::LocationKey, bool> rows;

    // Already booked lines are skipped. Both source and target locations are collected, so
    // transfer targets are found too. Masters are read by location name alone, and the lookup
    // later matches the warehouse number as well.
    static CheckData read(const db::Connection& lager, const QList<ListLine>& lines) {
        QSet<QString> articleSet;
        QSet<QString> placeSet;
        for (const ListLine& l : lines) {
            if (l.isBooked())
                continue;
            articleSet.insert(l.artikelnummer);
            placeSet.insert(l.lagerort);
            placeSet.insert(l.lagerort2);
        }
        const QStringList articles(articleSet.begin(), articleSet.end());
        const QStringList places(placeSet.begin(), placeSet.end());
        const QString step = cat().text(msgkey::BuchungFehlerStammdaten);
        CheckData d;
        readInChunks(lager, step,
                     QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE ARTIKELNUMMER IN (%1)"),
                     articles,
                     [&](const db::Query& q) { d.articles.insert(q.text(QStringLiteral("ARTIKELNUMMER"))); });
        readInChunks(lager, step,
                     QStringLiteral("SELECT ARTIKELNUMMER, LAGER, LAGERORT, GESPERRT FROM Lagerorte WHERE "
                                    "ARTIKELNUMMER IN (%1)"),
                     articles, [&](const db::Query& q) {
                         d.rows.insert({q.text(QStringLiteral("ARTIKELNUMMER")),
                                        q.integer(QStringLiteral("LAGER")),
                                        q.text(QStringLiteral("LAGERORT"))},
                                       blockedFlag(q.text(QStringLiteral("GESPERRT"))));
                     });
        readInChunks(
            lager, step,
            QStringLiteral("SELECT LAGER, LAGERORT, BESTAND_MAX, GESPERRT FROM Lager WHERE LAGERORT IN (%1)"),
            places, [&](const db::Query& q) {
                d.masters.insert({q.integer(QStringLiteral("LAGER")), q.text(QStringLiteral("LAGERORT"))},
                                 blockedFlag(q.text(QStringLiteral("GESPERRT"))));
            });
        return d;
    }
};

// The line id and the column let the caller point at the failing cell; severity is Error unless
// given.
ListCheckFailure failure(const ListLine& line, const char* column, const QString& message,
                         stock::Severity severity = stock::Severity::Error) {
    return {line.id, QLatin1String(column), message, severity};
}

// The stored quantity of a serial or batch number of the article; nullopt when there is none.
std::optional<double> serialStock(const db::Connection& lager, const QString& artikel,
                                  const QString& nummer) {
    db::Query q(lager, cat().text(msgkey::BuchungFehlerStammdaten));
    q.setForwardOnly(true);
    q
        .prepare(QStringLiteral(
            "SELECT Menge FROM Seriennummern WHERE (:P1 = Artikelnummer) and (:P2 = Serienchargennummer)"))
        .bind(QStringLiteral("P1"), artikel)
        .bind(QStringLiteral("P2"), nummer)
        .exec();
    if (!q.next())
        return std::nullopt;
    return q.number(QStringLiteral("MENGE"));
}

// A null quantity is not numeric. A value that rounds to 0 or below, for example 0 or -2, fails
// with "must be greater than 0".
std::optional<ListCheckFailure> checkQuantity(const ListLine& line) {
    bool ok = false;
    const double menge = line.menge.isNull() ? 0 : line.menge.toDouble(&ok);
    if (!ok)
        return failure(line, db::col::MENGE, cat().text(msg::ListeMengeNichtNumerisch));
    if (app::roundQuantity(menge) <= 0)
        return failure(line, db::col::MENGE, cat().text(msg::ListeMengeGroesserNull));
    return std::nullopt;
}

// A location master named by the line: missing or blocked.
std::optional<QString> masterRefusal(const CheckData& d, const QVariant& lager, const QString& ort) {
    const auto it = d.masters.constFind({lager.toInt(), ort});
    if (it == d.masters.constEnd())
        return cat().text(msg::ListeLagerortUnbekannt);
    if (*it)
        return cat().text(msg::ListeLagerortGesperrt);
    return std::nullopt;
}

// The article's row at the location: missing or blocked for issues.
std::optional<QString> rowRefusal(const CheckData& d, const ListLine& line) {
    const auto it = d.rows.constFind({line.artikelnummer, line.lager.toInt(), line.lagerort});
    if (it == d.rows.constEnd())
        return cat().text(msg::ListeKeinBestandAmLagerort);
    if (*it)
        return cat().text(msg::ListeLagerortFuerArtikelGesperrt);
    return std::nullopt;
}

// Accepts only values that convert to an integer; null is never a number.
bool isNumber(const QVariant& v) {
    if (v.isNull())
        return false;
    bool ok = false;
    v.toInt(&ok);
    return ok;
}

std::optional<ListCheckFailure> checkIssueOrReceipt(const db::Connection& lager, const CheckData& d,
                                                    const ListLine& line, bool issue, bool withSerials) {
    if (!app::plausibleDate(line.datum))
        return failure(
            line, db::col::DATUM,
            cat().text(issue ? msg::ListeWarenausgangsdatumUngueltig : msg::ListeWareneingangsdatumUngueltig),
            stock::Severity::Warning);
    if (!isNumber(line.lager))
        return failure(line, db::col::LAGER, cat().text(msg::ListeLagerEingeben));
    if (line.lagerort.isEmpty())
        return failure(line, db::col::LAGERORT, cat().text(msg::ListeLagerortEingeben));
    if (auto r = checkQuantity(line))
        return r;
    if (!d.articles.contains(line.artikelnummer))
        return failure(line, db::col::ARTIKELNUMMER, cat().text(msg::ListeArtikelnummerUnbekannt));
    if (auto why = masterRefusal(d, line.lager, line.lagerort))
        return failure(line, db::col::LAGERORT, *why);
    const QString& nummer = line.serienchargennummer;
    if (issue) {
        if (auto why = rowRefusal(d, line))
            return failure(line, db::col::LAGERORT, *why);
        if (withSerials && !nummer.isEmpty()) {
            const std::optional<double> stored = serialStock(lager, line.artikelnummer, nummer);
            if (!stored)
                return failure(line, db::col::SERIENCHARGENNUMMER,
                               nummer + cat().text(msg::SeriennummerNichtVorhanden));
            if (app::roundQuantity(line.menge.toDouble()) > app::roundQuantity(*stored))
                return failure(line, db::col::MENGE,
                               cat().text(msg::SerienMengeZuGross) + app::formatGermanNumber(*stored));
        }
        return std::nullopt;
    }
    if (withSerials && !nummer.isEmpty() && serialStock(lager, line.artikelnummer, nummer))
        return failure(line, db::col::SERIENCHARGENNUMMER,
                       stock::serialNumberMessage(nummer, msgkey::SerienSchonVorhanden));
    if (!line.haltbarkeitsdatum.trimmed().isEmpty() &&
        !app::parseGermanDate(line.haltbarkeitsdatum.trimmed()).isValid())
        return failure(line, db::col::HALTBARKEITSDATUM, cat().text(msg::HaltbarkeitsdatumUngueltig));
    return std::nullopt;
}

// Source fields, then target fields, then the pair. A null source warehouse gets its own message,
// and a same source and target is refused with no column. The source needs an unblocked master and
// article row; the target needs only an unblocked master.
std::optional<ListCheckFailure> checkTransfer(const CheckData& d, const ListLine& line) {
    if (!app::plausibleDate(line.datum))
        return failure(line, db::col::DATUM, cat().text(msg::ListeWareneingangsdatumUngueltig),
                       stock::Severity::Warning);
    if (auto r = checkQuantity(line))
        return r;
    if (line.lager.isNull())
        return failure(line, db::col::LAGER, cat().text(msg::ListeAusgangslagerEingeben));
    if (!isNumber(line.lager))
        return failure(line, db::col::LAGER, cat().text(msg::ListeLagerEingeben));
    if (line.lagerort.isEmpty())
        return failure(line, db::col::LAGERORT, cat().text(msg::ListeAusgangslagerortEingeben));
    if (!isNumber(line.lager2))
        return failure(line, db::col::LAGER2, cat().text(msg::ListeEingangslagerEingeben));
    if (line.lagerort2.isEmpty())
        return failure(line, db::col::LAGERORT2, cat().text(msg::ListeEingangslagerortEingeben));
    if (line.lager.toInt() == line.lager2.toInt() && line.lagerort == line.lagerort2)
        return failure(line, "", cat().text(msg::ListeAusgangGleichEingang));
    if (auto why = masterRefusal(d, line.lager, line.lagerort))
        return failure(line, db::col::LAGERORT, *why);
    if (auto why = rowRefusal(d, line))
        return failure(line, db::col::LAGERORT, *why);
    if (auto why = masterRefusal(d, line.lager2, line.lagerort2))
        return failure(line, db::col::LAGERORT2, *why);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Booking one line

enum class LineOutcome { Booked, Open, BookedBefore };

// The booking's own question: the location's stock goes below 0.
constexpr int kNegativeLocation = 1;

QString identityStep() {
    return cat().text(msgkey::BuchungFehlerWarenbewegungen);
}

bool identityBooked(const db::Connection& lager, const QString& kennung) {
    db::Query q(lager, identityStep());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM LISTENBUCHUNG WHERE KENNUNG = :P1"))
        .bind(QStringLiteral("P1"), kennung)
        .exec();
    return q.scalar(0).toInt() > 0;
}

// The identities of `lines` that are booked already.
QSet<QString> bookedIdentities(const db::Connection& lager, const QList<ListLine>& lines) {
    // Lines marked booked are left out; the rest are looked up in one read before the walk.
    QStringList keys;
    for (const ListLine& l : lines)
        if (!l.isBooked())
            keys << l.kennung;
    QSet<QString> out;
    readInChunks(lager, identityStep(),
                 QStringLiteral("SELECT KENNUNG FROM LISTENBUCHUNG WHERE KENNUNG IN (%1)"), keys,
                 [&](const db::Query& q) { out.insert(q.text(QStringLiteral("KENNUNG"))); });
    return out;
}

// Built once per walk, so the serial setting, the price mode and the release policy are read once.
// m_line and m_article point at the current line and a local of book(); they are used only during
// that call, including the under-lock callbacks that m_ledger.post runs.
class LineBooker {
public:
    LineBooker(app::Session& session, app::Asker& asker, const ListHeader& header,
               const ListBookingOptions& options)
        : m_session(session), m_asker(asker), m_header(header), m_options(options),
          m_withSerials(serialsOn(session)), m_prices(priceMode(session.settings())),
          m_ledger(session.lager(), locations::releasePolicy(session.settings()), &session.changes()) {}

    // Per line: the article is read first; a missing article shows an error and leaves the line
    // open. Remarks 1 to 4, clerk and customer take the line's value, or the header's when the
    // line's is empty.
    LineOutcome book(const ListLine& line) {
        m_line = &line;
        const std::optional<articles::ArticleSummary> article =
            articles::readArticle(m_session.lager(), line.artikelnummer);
        if (!article) {
            m_asker.error(cat().text(msg::ArtikelnummerNichtGefunden));
            return LineOutcome::Open;
        }
        m_article = &*article;
        const LineKind kind = kindOf(line);
        const bool issue = kind == LineKind::Issue;
        const locations::LocationRef ref{line.lager.toInt(), line.lagerort};
        const double menge = app::roundQuantity(line.menge.toDouble());
        Remarks bemerkungen;
        for (int i = 0; i < 4; ++i)
            bemerkungen[i] = orHeader(line.bemerkungen[i], m_header.bemerkungen[i]);
        const QString clerk = orHeader(line.sachbearbeiter, m_header.sachbearbeiter);

        OwnAnswers own;
        stock::Posting posting;
        QString journalStep;
        // Every stock change of the transfer gets the list rule.
        if (kind == LineKind::Transfer) {
            const locations::LocationRef target{line.lager2.toInt(), line.lagerort2};
            posting = transferPosting(line.artikelnummer, line.datum, menge, ref, target, clerk, bemerkungen,
                                      line.eauNummer);
            for (locations::StockChange& c : posting.changes)
                c = listChange(c);
            std::get<stock::TransferJournalRow>(posting.journal[0]).allRemarks = false;
        } else {
            const QString kunde = orHeader(line.kundennummer, m_header.kundennummer);
            posting = stockPosting(issue ? stock::JournalKind::Issue : stock::JournalKind::Receipt,
                                   line.artikelnummer, line.datum, menge, ref, clerk, bemerkungen, kunde,
                                   line.eauNummer);
            // An issue or receipt posting has a single stock change, which gets the list rule.
            posting.changes[0] = listChange(posting.changes[0]);
            // Prefixed texts with article and location; on a database error the failing step picks
            // which of them is shown.
            posting.articleStep = prefixed(cat().text(issue ? msg::ListeWaStammdatenSchreibfehler
                                                            : msg::ListeWeStammdatenSchreibfehler));
            journalStep = prefixed(cat().text(issue ? msg::ListeWaWarenbewegungSchreibfehler
                                                    : msg::ListeWeWarenbewegungSchreibfehler));
            auto& row = std::get<stock::StockJournalRow>(posting.journal[0]);
            const QString& nummer = line.serienchargennummer;
            if (issue) {
                // The issue price is taken as given on the line, null as 0.
                row.preis = line.preis.isNull() ? 0 : line.preis.toDouble();
                if (m_withSerials && !nummer.isEmpty())
                    posting.serialIssue =
                        stock::SerialIssue{line.artikelnummer,
                                           line.datum,
                                           {},
                                           bemerkungen,
                                           kunde,
                                           {stock::IssueRow{nummer, app::formatGermanNumber(menge)}},
                                           {}};
            } else {
                // A line without a price (a scanner line carries 0) leaves the purchase price alone.
                const double p = line.preis.isNull() ? 0 : line.preis.toDouble();
                const std::optional<double> preis = p > 0 ? std::optional<double>(p) : std::nullopt;
                // With price mode None the journal price is 0. Otherwise a positive line price is
                // written and also handed to receiptArticleColumns; 0 or below writes 0 and passes
                // nullopt.
                row.preis = m_prices != PriceMode::None ? preis.value_or(0) : 0.0;
                if (m_withSerials && !nummer.isEmpty())
                    posting.serialReceipt = stock::SerialReceipt{
                        line.artikelnummer,
                        line.datum,
                        {},
                        ref.lager,
                        ref.ort,
                        bemerkungen,
                        {stock::ReceiptRow{nummer, app::formatGermanNumber(menge), line.haltbarkeitsdatum}}};
                // Receipts set the article's columns from the article as locked, so the values
                // rest on the current stock.
                posting.underLock = [this, menge, preis](const db::Connection& conn,
                                                         const stock::LockedArticle& locked,
                                                         const OwnAnswers&, stock::Posting& p) {
                    receiptArticleColumns(conn, locked.article, menge, preis, m_prices, p);
                    return true;
                };
            }
        }

        // For issues and transfers the under-lock callback below is the only one. A location
        // without a row is not asked about here and is refused under the locks. Stock 2 and
        // quantity 5 gives -3, so the question comes before the transaction.
        if (issue || kind == LineKind::Transfer) {
            // Asked before the transaction; asked again when the stock has changed by the time the
            // row is locked.
            const app::Question question{negativeQuestion(ref), {}};
            if (const std::optional<double> stock = locationStock(ref)) {
                if (app::roundQuantity(*stock - menge) < 0) {
                    if (!confirm(m_asker, question.text))
                        return LineOutcome::Open;
                    own.insert(kNegativeLocation, true);
                }
            }
            // Under the locks, a missing row refuses, and a fall below 0 without an answer asks
            // again. A "No" given then stops the line without a message.
            posting.underLock = [this, ref, menge, question](const db::Connection&,
                                                             const stock::LockedArticle& locked,
                                                             const OwnAnswers& answers, stock::Posting&) {
                const locations::LocationRow* row = locked.row(ref);
                if (!row)
                    throw Refusal{
                        Result::refused(prefixed(cat().text(msg::KeinBestandAmLagerort)), Field::Lagerort)};
                if (app::roundQuantity(row->bestand - menge) < 0) {
                    if (!answers.contains(kNegativeLocation))
                        throw AskAgain{kNegativeLocation, question};
                    if (!answers.value(kNegativeLocation))
                        throw Refusal{Result::stopped()};
                }
                return true;
            };
        }

        const QString kennung = line.kennung;
        // The identity row goes with the posting, so a later walk or a failed mark finds the line
        // as booked.
        posting.alsoWrite = [kennung](const db::Connection& conn) {
            db::Query q(conn, identityStep());
            q.prepare(QStringLiteral("INSERT INTO LISTENBUCHUNG (KENNUNG, GEBUCHT_AM) VALUES (:P1, :P2)"))
                .bind(QStringLiteral("P1"), kennung)
                .bind(QStringLiteral("P2"), QDateTime::currentDateTime())
                .exec();
        };

        // The caller's step hook and attempt count reach the ledger.
        stock::PostOptions post;
        post.stepHook = m_options.stepHook;
        post.attempts = m_options.attempts;
        try {
            m_ledger.post(m_asker, {posting}, post, own);
            return LineOutcome::Booked;
        } catch (const Refusal& refusal) {
            // Serial and batch failures fail the line without a message.
            const Field f = refusal.result.focus;
            if (!refusal.result.message.isEmpty() && f != Field::SerieNummer && f != Field::SerieMenge)
                m_asker.error(refusal.result.message);
            return LineOutcome::Open;
        } catch (const db::DbError& e) {
            if (identityBooked(m_session.lager(), kennung))
                return LineOutcome::BookedBefore;
            db::logHandled(e, "the list line stays open");
            if (e.step() == posting.articleStep && !posting.articleStep.isEmpty())
                m_asker.failure(posting.articleStep, e.detail());
            else if (e.step() == cat().text(msgkey::BuchungFehlerWarenbewegungen) && !journalStep.isEmpty())
                m_asker.failure(journalStep, e.detail());
            return LineOutcome::Open;
        }
    }

private:
    static QString orHeader(const QString& value, const QString& header) {
        return value.isEmpty() ? header : value;
    }

    // The rule of list bookings: a row at exactly 0 is deleted without a question unless
    // LAGERORT_FREIGEBEN is "N"; the previous date of the kind is always written.
    static locations::StockChange listChange(locations::StockChange c) {
        c.onZero = locations::StockChange::OnZero::DeleteUnlessKeep;
        c.writePreviousDate = true;
        return c;
    }

    // The article and location lines, separated by carriage returns, put in front of the message
    // text.
    QString prefixed(const QString& text) const {
        return cat().text(msgkey::ListePrefixArtikel) + m_line->artikelnummer + QLatin1Char('\r') +
               cat().text(msgkey::ListePrefixLagerort) + QString::number(m_line->lager.toInt()) +
               QLatin1Char('/') + m_line->lagerort + QLatin1Char('\r') + text;
    }

    // The question names the article with both descriptions, then the warehouse and the location.
    QString negativeQuestion(const locations::LocationRef& ref) const {
        return cat().text(msg::LagerortbestandUnterNull) + QLatin1Char('\r') + m_line->artikelnummer +
               QLatin1Char(',') + m_article->bezeichnung1 + QLatin1Char(',') + m_article->bezeichnung2 +
               QLatin1Char('\r') + QString::number(ref.lager) + QLatin1Char(',') + ref.ort;
    }

    // nullopt when the article has no row at that location.
    std::optional<double> locationStock(const locations::LocationRef& ref) const {
        db::Query q(m_session.lager(), cat().text(msgkey::BuchungFehlerLagerorte));
        q.setForwardOnly(true);
        q.prepare(
             QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE (ARTIKELNUMMER = :P1) and (LAGER = "
                            ":P2) and (LAGERORT = :P3)"))
            .bind(QStringLiteral("P1"), m_line->artikelnummer)
            .bind(QStringLiteral("P2"), ref.lager)
            .bind(QStringLiteral("P3"), ref.ort)
            .exec();
        if (!q.next())
            return std::nullopt;
        return q.number(QStringLiteral("LAGERORTBESTAND"));
    }

    app::Session& m_session;
    app::Asker& m_asker;
    const ListHeader& m_header;
    const ListBookingOptions& m_options;
    const bool m_withSerials;
    const PriceMode m_prices;
    stock::Ledger m_ledger;
    const ListLine* m_line = nullptr;
    const articles::ArticleSummary* m_article = nullptr;
};

// Receipt and any other mode fall to the receipt message.
QString emptyListMessage(ListMode mode) {
    switch (mode) {
    case ListMode::Scanner:
        return cat().text(msg::KeineWarenbewegungenImportiert);
    case ListMode::Issue:
        return cat().text(msg::ListeKeineWarenausgaenge);
    case ListMode::Receipt:
        break;
    }
    return cat().text(msg::ListeKeineWareneingaenge);
}

} // namespace

// Booked lines are skipped; the first failing line in list order is returned and the rest go
// unchecked.
std::optional<ListCheckFailure> checkList(app::Session& session, const QList<ListLine>& lines) {
    const db::Connection& lager = session.lager();
    const CheckData data = CheckData::read(lager, lines);
    const bool withSerials = serialsOn(session);
    for (const ListLine& line : lines) {
        if (line.isBooked())
            continue;
        std::optional<ListCheckFailure> r;
        switch (kindOf(line)) {
        case LineKind::Issue:
            r = checkIssueOrReceipt(lager, data, line, true, withSerials);
            break;
        case LineKind::Receipt:
            r = checkIssueOrReceipt(lager, data, line, false, withSerials);
            break;
        case LineKind::Transfer:
            r = checkTransfer(data, line);
            break;
        case LineKind::Unknown:
            r = failure(line, db::col::EINGANG_AUSGANG_UMBUCH, cat().text(msg::VorgangUngueltig));
            break;
        }
        if (r)
            return r;
    }
    return std::nullopt;
}

QString bookedMessage(int count) {
    return cat().text(msg::ListeEsWurden) + QString::number(count) +
           cat().text(msg::ListeWarenbewegungenGebucht);
}

// An empty list informs and returns Empty. The optional confirmation and the full check come
// before any line is booked; a check failure shows its message and returns Refused with the
// failure.
ListBookingResult bookList(app::Session& session, app::Asker& asker, ListMode mode, const ListHeader& header,
                           const ListBookingOptions& options) {
    ListBookingResult result;
    const db::Connection& privat = session.privat();
    QList<ListLine> lines = readList(privat, mode);
    if (lines.isEmpty()) {
        asker.inform(emptyListMessage(mode));
        result.status = ListBookingResult::Status::Empty;
        return result;
    }
    if (options.confirm && !confirm(asker, cat().text(msg::WarenbewegungenBuchen))) {
        result.status = ListBookingResult::Status::Stopped;
        return result;
    }
    if (std::optional<ListCheckFailure> f = checkList(session, lines)) {
        asker.error(f->message);
        result.status = ListBookingResult::Status::Refused;
        result.refusal = std::move(f);
        return result;
    }

    LineBooker booker(session, asker, header, options);
    int total = 0;
    // Only unbooked lines count towards the progress total.
    for (const ListLine& l : lines)
        total += l.isBooked() ? 0 : 1;
    int done = 0;
    try {
        // The windows hear of the whole walk once, when it ends (before the final message).
        const app::ChangeNotifier::Batch announceOnce(&session.changes());
        // Runs before the identities are read from LISTENBUCHUNG.
        ensureIdentities(privat, mode, lines);
        const QSet<QString> before = bookedIdentities(session.lager(), lines);
        for (const ListLine& line : lines) {
            if (line.isBooked())
                continue;
            // A progress callback returning false ends the walk; the remaining lines stay unbooked
            // and unchanged.
            if (options.progress && !options.progress(done, total))
                break;
            ++done;
            // A line whose identity was found before the walk is not posted again; it is marked
            // booked and listed in alreadyBooked.
            LineOutcome outcome =
                before.contains(line.kennung) ? LineOutcome::BookedBefore : booker.book(line);
            switch (outcome) {
            case LineOutcome::Open:
                result.failed << line.id;
                break;
            case LineOutcome::BookedBefore:
                markBooked(privat, mode, line.id);
                result.alreadyBooked << line.id;
                break;
            case LineOutcome::Booked:
                // afterCommit hears of the line before it is marked in the private database.
                if (options.afterCommit)
                    options.afterCommit(line.id);
                markBooked(privat, mode, line.id);
                ++result.booked;
                break;
            }
        }
    } catch (const db::DbError& e) {
        // A failure outside the lines' transactions (reading an article, marking a line in the
        // private database): the walk ends; what was booked stays booked, and a booked line that
        // missed its mark is recognised by its identity at the next booking.
        db::logHandled(e, "the walk of the list ends");
        result.status = ListBookingResult::Status::Ended;
        result.detail = e.detail();
        asker.failure(cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e.detail());
    }
    // The count message always comes last, even after an ended or interrupted walk, and counts
    // only lines posted in this walk.
    asker.inform(bookedMessage(result.booked));
    return result;
}

} // namespace tolvex::movements
