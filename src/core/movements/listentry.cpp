/*
 * Supports the entry dialog of one movement list line: it reads the article choice list from the
 * warehouse database in the chosen sort, presets the dialog, fills it from a chosen article
 * (descriptions, default quantity, price, locations, serial numbers), checks the entered values
 * and turns them into a ListLine kept in the private database. Checks run in a fixed order,
 * checkPlacement first, then price, serial and text checks, and the first failure comes back as an
 * EntryRefusal naming the field that gets the focus. commitEntry takes the input through
 * takeEntry, appends or updates the line, remembers the remarks and advances the number counter
 * only when its proposal was kept. Database errors while reading article data are logged and leave
 * the fill or line short instead of failing the entry.
 */
#include "listentry.h"

#include "app/numbers.h"
#include "articles/articlelist.h"
#include "articles/articlerecord.h"
#include "articles/histories.h"
#include "db/log.h"
#include "flow.h"
#include "reports/sessionreports.h"
#include "serials/serialbooking.h"
#include "settings/messages.h"
#include "stock/serialrows.h"

#include <algorithm>

namespace tolvex::movements {

namespace {

// Every message text of this file comes from the built-in catalogue, not from a catalogue held by
// the session.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The column order fixes the indices entryParts uses (0 number, 1 to 3 descriptions, 4 group), and
// the ", " separator is what articleEntryStatement splits on to prefix the columns.
const QString kEntryColumns =
    QStringLiteral("ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3, GRUPPE");

// The fixed ORDER BY term of a sort choice.
QString orderTerm(ArticleSort sort) {
    // Terms are joined by bare commas so articleEntryStatement can split them and prefix each with
    // "F.".
    switch (sort) {
    case ArticleSort::Artikelnummer:
        return QStringLiteral("ARTIKELNUMMER,ARTIKELBEZEICHNUNG1,ARTIKELBEZEICHNUNG2,ARTIKELBEZEICHNUNG3");
    case ArticleSort::Gruppe:
        return QStringLiteral("GRUPPE,ARTIKELBEZEICHNUNG1,ARTIKELBEZEICHNUNG2,ARTIKELBEZEICHNUNG3");
    case ArticleSort::Bezeichnung1:
        return QStringLiteral("ARTIKELBEZEICHNUNG1,ARTIKELBEZEICHNUNG2,ARTIKELBEZEICHNUNG3,GRUPPE");
    case ArticleSort::Bezeichnung2:
        return QStringLiteral("ARTIKELBEZEICHNUNG2,ARTIKELBEZEICHNUNG1,ARTIKELBEZEICHNUNG3,GRUPPE");
    case ArticleSort::Bezeichnung3:
        return QStringLiteral("ARTIKELBEZEICHNUNG3,ARTIKELBEZEICHNUNG1,ARTIKELBEZEICHNUNG2,GRUPPE");
    }
    return {};
}

// The parts of an entry in the order of the sort choice: 0 number, 1..3 descriptions, 4 group.
QList<int> entryParts(ArticleSort sort) {
    // The entry text always ends with the number in brackets, so the sorts other than
    // Artikelnummer leave part 0 out; for Bezeichnung2 an entry reads "desc2 / desc1 / desc3 /
    // group [number]".
    switch (sort) {
    case ArticleSort::Artikelnummer:
        return {0, 1, 2, 3, 4};
    case ArticleSort::Gruppe:
        return {4, 1, 2, 3};
    case ArticleSort::Bezeichnung1:
        return {1, 2, 3, 4};
    case ArticleSort::Bezeichnung2:
        return {2, 1, 3, 4};
    case ArticleSort::Bezeichnung3:
        return {3, 1, 2, 4};
    }
    return {};
}

// Defaults to a warning with no remark index (-1); callers pass Error only for the serial quantity
// and serial duplicate refusals.
EntryRefusal refusal(QString message, EntryField focus, stock::Severity severity = stock::Severity::Warning,
                     int index = -1) {
    return EntryRefusal{std::move(message), severity, focus, index};
}

// Only number, clerk and remark map to dialog fields; any other field of a text check gives no
// focus.
EntryField entryFieldOf(stock::Field field) {
    switch (field) {
    case stock::Field::Nummer:
        return EntryField::Nummer;
    case stock::Field::Sachbearbeiter:
        return EntryField::Sachbearbeiter;
    case stock::Field::Bemerkung:
        return EntryField::Bemerkung;
    default:
        break;
    }
    return EntryField::None;
}

// Receipt proposes and advances the WE counter, every other mode the WA counter.
app::Counter counterOf(ListMode mode) {
    return mode == ListMode::Receipt ? app::Counter::WeNummer : app::Counter::WaNummer;
}

QString remarkTableOf(ListMode mode) {
    return mode == ListMode::Receipt ? QStringLiteral("WE_BEMERKUNGEN") : QStringLiteral("WA_BEMERKUNGEN");
}

// Kind, article, location and quantity: the first checks of "OK".
std::optional<EntryRefusal> checkPlacement(const EntryInput& in) {
    // The kind is compared after trimming, so " A" passes, and only A, E and S are accepted.
    const QString vorgang = in.vorgang.trimmed();
    if (vorgang != QLatin1String("A") && vorgang != QLatin1String("E") && vorgang != QLatin1String("S"))
        return refusal(cat().text(msg::ListeVorgangWaehlen), EntryField::Vorgang);
    if (in.artikelnummer.isEmpty())
        return refusal(cat().text(msg::ListeArtikelWaehlen), EntryField::Artikel);
    // The receipt/issue location messages are reused and only the message for an empty location is
    // replaced by the list's own; a Result held in the variant is the refusal.
    LocationMessages where = receiptIssueLocationMessages();
    where.missing = cat().text(msg::ListeLagerortWaehlen);
    const auto location = chosenLocation(in.lagerort, Field::Lagerort, where);
    if (const auto* r = std::get_if<Result>(&location))
        return refusal(r->message, EntryField::Lagerort);
    // The quantity must parse as a German number and be above zero, so the serial preset "0" is
    // refused until it is changed, for example by quantityAfterSerialChoice.
    const std::optional<double> menge = app::parseGermanNumber(in.menge);
    if (!menge)
        return refusal(cat().text(msg::ListeMengeNichtNumerisch), EntryField::Menge);
    if (*menge <= 0)
        return refusal(cat().text(msg::ListeMengeGroesserNull), EntryField::Menge);
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QStringList articleSortCaptions() {
    // "Artiklebezeichnung3" is the caption as the program has always shown it.
    return {QStringLiteral("Artikelnummer"), QStringLiteral("Gruppe"), QStringLiteral("Artikelbezeichnung"),
            QStringLiteral("Artikelbezeichnung2"), QStringLiteral("Artiklebezeichnung3")};
}

// A list counts as filtered when it has bound values or its statement is anything other than the
// session's base article query followed directly by " ORDER BY ".
ArticleStatement articleStatementOf(const app::Session& session, const articles::ArticleListModel& list) {
    ArticleStatement s{list.statement(), list.boundValues(), false};
    s.filtered = !s.values.isEmpty() ||
                 !s.statement.startsWith(session.baseArticleQuery() + QStringLiteral(" ORDER BY "));
    return s;
}

// Only the Artikelnummer sort of a filtered, non-empty list reuses the list's statement; every
// other case reads all of Stammdaten and binds nothing.
EntryStatement articleEntryStatement(ArticleSort sort, const ArticleStatement& list) {
    if (sort == ArticleSort::Artikelnummer && list.filtered && !list.statement.isEmpty()) {
        // The filtered list read again as a derived table: its own ORDER BY stays inside and the
        // fixed term orders the outer read.
        QStringList outer;
        for (const QString& c : kEntryColumns.split(QStringLiteral(", ")))
            outer << QStringLiteral("F.") + c;
        QStringList order;
        for (const QString& c : orderTerm(sort).split(QLatin1Char(',')))
            order << QStringLiteral("F.") + c;
        // With the Artikelnummer sort the outer read selects F.ARTIKELNUMMER, ... and orders by
        // F.ARTIKELNUMMER,F.ARTIKELBEZEICHNUNG1,F.ARTIKELBEZEICHNUNG2,F.ARTIKELBEZEICHNUNG3.
        return {QStringLiteral("SELECT %1 FROM (%2) F ORDER BY %3")
                    .arg(outer.join(QStringLiteral(", ")), list.statement, order.join(QLatin1Char(','))),
                list.values};
    }
    return {QStringLiteral("SELECT %1 FROM Stammdaten ORDER BY %2").arg(kEntryColumns, orderTerm(sort)), {}};
}

QList<ArticleEntry> readArticleEntries(const db::Connection& lager, ArticleSort sort,
                                       const ArticleStatement& list, const QString& leaveOut) {
    const EntryStatement s = articleEntryStatement(sort, list);
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Artikel"));
    q.setForwardOnly(true);
    q.prepare(s.sql);
    // Binds the values under the names reports::namedParams finds in the statement.
    for (const auto& [name, value] : reports::namedParams(s.sql, s.values))
        q.bind(name, value);
    q.exec();
    const QList<int> parts = entryParts(sort);
    const QString sep = QStringLiteral(" / ");
    QList<ArticleEntry> entries;
    while (q.next()) {
        const QString nummer = q.value(0).toString();
        // The caller can leave one article number out of the choice; an empty leaveOut keeps every
        // row.
        if (!leaveOut.isEmpty() && nummer == leaveOut)
            continue;
        QString text;
        // Parts are read by column index from the select list, which keeps kEntryColumns' order in
        // both statement forms.
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                text += sep;
            text += q.value(parts.at(i)).toString();
        }
        text += QStringLiteral(" [") + nummer + QLatin1Char(']');
        entries.append(ArticleEntry{nummer, std::move(text)});
    }
    return entries;
}

ArticleChoiceModel::ArticleChoiceModel(QObject* parent) : QAbstractListModel(parent) {}

// A model reset is used because the whole list is replaced, so attached views drop their rows and
// selection.
void ArticleChoiceModel::setEntries(QList<ArticleEntry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// Linear search giving the first row with that number, or -1 when the number is not in the list.
int ArticleChoiceModel::rowOf(const QString& nummer) const {
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).nummer == nummer)
            return i;
    return -1;
}

int ArticleChoiceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

// Display and edit both show the composed text; the article number itself is only reachable
// through NumberRole.
QVariant ArticleChoiceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ArticleEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e.text;
    case NumberRole:
        return e.nummer;
    default:
        break;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------

EntryPreset entryPreset(const app::Session& session, ListMode mode) {
    // The number is only proposed here; commitEntry advances the counter once the proposal is
    // actually saved.
    EntryPreset p;
    const bool receipt = mode == ListMode::Receipt;
    p.vorgang = receipt ? QStringLiteral("E") : QStringLiteral("A");
    p.datum = QDate::currentDate();
    p.serials = serialsOn(session);
    // With serial numbers on, the quantity starts at "0" so that choosing a serial number can fill
    // in its stored quantity.
    p.menge = p.serials ? QStringLiteral("0") : QStringLiteral("1");
    p.preis = QStringLiteral("0,00");
    const QString preisModus = session.settings().text(QStringLiteral("WE_PREIS_MODUS"));
    // The price is always editable outside receipts; for receipts only when WE_PREIS_MODUS is "J"
    // or "M".
    p.preisEnabled = !receipt || preisModus == QLatin1String("J") || preisModus == QLatin1String("M");
    p.sachbearbeiter = clerkNames(session.settings());
    p.nummer = session.numbers().propose(counterOf(mode));
    p.nummerCaption = receipt ? QStringLiteral("ENr.:") : QStringLiteral("ANr:");
    p.remarkMode = session.settings().text(QStringLiteral("WEWAWU_NACHSCHLAGEFELDER_MODUS"));
    p.remarkTable = remarkTableOf(mode);
    return p;
}

QList<SerialChoice> serialChoices(const db::Connection& lager, const QString& artikelnummer) {
    // The first choice is an empty SerialChoice, so "no serial number" stays selectable ahead of
    // the numbers in stock.
    QList<SerialChoice> list{SerialChoice{}};
    const QString sep = QStringLiteral(" / ");
    for (const serials::StockNumber& n : serials::numbersInStock(lager, artikelnummer))
        list << SerialChoice{n.nummer, n.menge,
                             n.nummer + sep + app::formatGermanDate(n.eingangsdatum) + sep +
                                 app::formatGermanNumber(n.menge) + sep + n.haltbarkeit + QLatin1Char('[') +
                                 n.nummer + QLatin1Char(']')};
    return list;
}

QString quantityAfterSerialChoice(const QString& menge, const SerialChoice& choice) {
    // The quantity is replaced only when a number was chosen and the current text parses to
    // exactly zero; "0" with a stored 2.5 becomes the formatted 2.5, while "1" or an unparsable
    // text stays as typed.
    if (choice.nummer.isEmpty() || app::parseGermanNumber(menge) != std::optional<double>(0.0))
        return menge;
    return app::formatGermanNumber(choice.menge);
}

ArticleFill chooseArticle(const app::Session& session, ListMode mode, const QString& artikelnummer) {
    ArticleFill fill;
    // An empty article number returns an empty fill with found false.
    if (artikelnummer.isEmpty())
        return fill;
    const db::Connection& lager = session.lager();
    // The two reads are guarded separately, so a failed article read still lets the locations and
    // serial numbers be filled.
    try {
        if (const std::optional<articles::ArticleSummary> a = articles::readArticle(lager, artikelnummer)) {
            fill.found = true;
            fill.bezeichnungen = {a->bezeichnung1, a->bezeichnung2, a->bezeichnung3};
            const double vorgabe = mode == ListMode::Receipt ? a->vorgabeWeMenge : a->vorgabeWaMenge;
            // A default quantity of zero or below falls back to "1".
            fill.menge = vorgabe > 0 ? app::formatGermanNumber(vorgabe) : QStringLiteral("1");
            if (mode != ListMode::Receipt)
                fill.preis = app::formatGermanNumber(a->vkEuro, 2);
        }
    } catch (const db::DbError& e) {
        db::logHandled(e, "article of a list line not read; price and descriptions emptied");
    }
    try {
        // Receipts get suitable locations for proposal; other modes get the article's issue
        // locations and, with serials on, its serial numbers in stock.
        if (mode == ListMode::Receipt) {
            locations::readSuitableLocations(lager, artikelnummer,
                                             locations::proposalMode(session.settings()), false,
                                             fill.receiptLocations);
        } else {
            fill.issueLocations = issueLocations(lager, artikelnummer);
            if (serialsOn(session))
                fill.serials = serialChoices(lager, artikelnummer);
        }
    } catch (const db::DbError& e) {
        db::logHandled(e, "location or serial choice of a list line left short");
    }
    return fill;
}

QString rewritePrice(const QString& text) {
    // A price that does not parse is returned unchanged, so checkEntry refuses it before ever
    // rewriting.
    const std::optional<double> v = app::parseGermanPrice(text);
    return v ? app::formatGermanNumber(*v, 2) : text;
}

std::optional<EntryRefusal> checkEntry(const app::Session& session, app::Asker& asker, EntryInput& in) {
    if (auto r = checkPlacement(in))
        return r;
    // Cannot fail: checkPlacement has already parsed the quantity.
    const double menge = *app::parseGermanNumber(in.menge);
    const bool issue = in.mode != ListMode::Receipt;
    // For issues an empty or unparsable price is refused but zero is accepted; the accepted text
    // is rewritten in place to two decimals, which is why the input is non-const.
    if (issue) {
        if (in.preis.trimmed().isEmpty())
            return refusal(cat().text(msg::PreisGroesserNull), EntryField::Preis);
        if (!app::parseGermanPrice(in.preis))
            return refusal(cat().text(msg::PreisUngueltig), EntryField::Preis);
        in.preis = rewritePrice(in.preis);
    } else if (in.preisEnabled) {
        const std::optional<double> preis = app::parseGermanPrice(in.preis);
        if (!preis || *preis <= 0)
            return refusal(cat().text(msg::PreisGroesserNull), EntryField::Preis);
    }
    const QString serie = in.serie.trimmed();
    // With serials on and no serial number, a yes to the question refuses with an empty message to
    // put the focus on the serial field; a no goes on without one.
    if (serialsOn(session) && serie.isEmpty()) {
        if (confirm(asker, cat().text(msg::KeineSeriennummerEingegeben)))
            return refusal(QString(), EntryField::Serie);
    }
    if (!serie.isEmpty()) {
        const std::optional<double> stored =
            serials::storedQuantity(session.lager(), in.artikelnummer, serie);
        // An issue may not take more than the stored quantity of that number, and a receipt may
        // not bring in a number already stored; both refuse with Error severity.
        if (issue && stored && menge > *stored)
            return refusal(cat().text(msg::SerienMengeZuGross) + locations::plainNumber(*stored),
                           EntryField::Menge, stock::Severity::Error);
        if (!issue && stored)
            return refusal(stock::serialNumberMessage(serie, msgkey::ListeSerieVorhanden), EntryField::Serie,
                           stock::Severity::Error);
    }
    Remarks remarks;
    std::copy(in.bemerkungen.begin(), in.bemerkungen.end(), remarks.begin());
    // The remark array is copied into the Remarks type that checkEntryTexts takes; its focus index
    // points at the offending remark.
    if (const std::optional<Result> r = checkEntryTexts(in.nummer, in.sachbearbeiter, remarks, QString()))
        return refusal(r->message, entryFieldOf(r->focus), stock::Severity::Warning, r->focusIndex);
    if (const std::optional<Result> r = checkText(serie, serials::kNumberWidth, Field::SerieNummer))
        return refusal(r->message, EntryField::Serie);
    return std::nullopt;
}

std::optional<EntryRefusal> checkComponent(const QString& artikelnummer, const QString& lagerort,
                                           const QString& menge) {
    // A component is checked as an issue line, so only article, location and quantity can refuse
    // it.
    EntryInput in;
    in.vorgang = QStringLiteral("A");
    in.artikelnummer = artikelnummer;
    in.lagerort = lagerort;
    in.menge = menge;
    return checkPlacement(in);
}

ListLine takeEntry(const db::Connection& lager, const EntryInput& in, ListLine line) {
    // The base line keeps its id and position; only the entered values are overwritten.
    line.vorgang = in.vorgang.trimmed();
    line.datum = in.datum;
    line.artikelnummer = in.artikelnummer;
    try {
        // Descriptions are replaced only when the article is found and read; otherwise the base
        // line's stay.
        if (const std::optional<articles::ArticleSummary> a = articles::readArticle(lager, in.artikelnummer))
            line.bezeichnungen = {a->bezeichnung1, a->bezeichnung2, a->bezeichnung3};
    } catch (const db::DbError& e) {
        db::logHandled(e, "descriptions of a list line left as they were");
    }
    // Warehouse and location change only when the entry text parses as a location reference.
    if (const std::optional<locations::LocationRef> ref = locations::parseEntryRef(in.lagerort)) {
        line.lager = ref->lager;
        line.lagerort = ref->ort;
    }
    if (const std::optional<double> menge = app::parseGermanNumber(in.menge))
        line.menge = app::roundQuantity(*menge);
    line.eauNummer = in.nummer;
    line.sachbearbeiter = in.sachbearbeiter;
    line.bemerkungen = in.bemerkungen;
    line.serienchargennummer = in.serie.trimmed();
    // The best-before date is kept only for receipts that have one; other lines get an empty text.
    line.haltbarkeitsdatum =
        in.mode == ListMode::Receipt && in.haltbar ? app::formatGermanDate(*in.haltbar) : QString();
    // The price is cleared first so a disabled or unparsable price is stored as null instead of
    // keeping the base line's value.
    line.preis = QVariant();
    if (in.preisEnabled)
        if (const std::optional<double> preis = app::parseGermanPrice(in.preis))
            line.preis = *preis;
    return line;
}

ListLine commitEntry(app::Session& session, const EntryInput& in, const ListLine& base,
                     const QString& proposal) {
    ListLine line = takeEntry(session.lager(), in, base);
    // An id of zero marks a new line, which gets the next position of the mode before being
    // appended; any other id updates the stored line.
    if (line.id == 0) {
        line.zaehler = nextPosition(session.privat(), in.mode);
        appendLine(session.privat(), in.mode, line);
    } else {
        updateLine(session.privat(), in.mode, line);
    }
    articles::rememberRemarks(session.lager(), remarkTableOf(in.mode),
                              {in.bemerkungen[0], in.bemerkungen[1], in.bemerkungen[2], in.bemerkungen[3]});
    // The counter advances only when a proposal existed and the number was left as proposed; a
    // failure to advance is logged and the saved line still returned.
    if (!proposal.isEmpty() && in.nummer == proposal) {
        try {
            session.numbers().advanceIfProposal(counterOf(in.mode), in.nummer);
        } catch (const db::DbError& e) {
            db::logHandled(e, "counter of the list entry not advanced");
        }
    }
    return line;
}

} // namespace tolvex::movements
