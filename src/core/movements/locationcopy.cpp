/*
 * Fills the issue list from the stock held at one storage location. The articles there are read
 * first; none gives an information and NoArticles, and a "No" to the confirmation leaves the
 * default status Stopped with the list untouched. After that the issue list is emptied and one
 * line per unblocked row is appended. A database error inside the main block leads to a second
 * clearing and a Failed result, its detail shown through asker.failure.
 */
#include "locationcopy.h"

#include "app/counterupdate.h"
#include "articles/articlerecord.h"
#include "db/log.h"
#include "flow.h"
#include "locations/master.h"
#include "movementlist.h"
#include "settings/messages.h"

#include <algorithm>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

} // namespace

LocationCopy copyLocationToIssueList(app::Session& session, app::Asker& asker,
                                     const locations::LocationRef& ref) {
    LocationCopy out;
    const db::Connection& lager = session.lager();
    const db::Connection& privat = session.privat();
    try {
        const QList<locations::ArticleAtLocation> rows = locations::articlesAt(lager, ref);
        if (rows.isEmpty()) {
            asker.inform(cat().text(msgkey::LagerortOhneArtikel));
            out.status = LocationCopy::Status::NoArticles;
            return out;
        }
        const bool blocked = std::any_of(rows.begin(), rows.end(),
                                         [](const locations::ArticleAtLocation& r) { return r.gesperrt; });
        // The question names blocked rows when any of the rows is blocked for issues.
        if (!confirm(asker,
                     cat().text(blocked ? msg::GesperrteInListenAusgang : msg::BestaendeInListenAusgang)))
            return out;

        // The counter: empty means no numbering, unreadable counts as 0.
        const QString proposal = session.numbers().propose(app::Counter::WaNummer);
        const bool numbered = !proposal.isEmpty();
        const qint64 start = numbered ? std::max<qint64>(proposal.toLongLong() - 1, 0) : 0;
        qint64 counter = start;
        clearList(privat, ListMode::Issue);
        for (const locations::ArticleAtLocation& r : rows) {
            if (r.gesperrt)
                continue;
            const std::optional<articles::ArticleSummary> a = articles::readArticle(lager, r.artikelnummer);
            // Returning here keeps the lines already appended and skips the counter update.
            if (!a) {
                asker.error(cat().text(msgkey::ListeKopieArtikelFehlt).arg(r.artikelnummer));
                out.status = LocationCopy::Status::ArticleMissing;
                return out;
            }
            ListLine line;
            line.artikelnummer = r.artikelnummer;
            line.lager = ref.lager;
            line.lagerort = ref.ort;
            line.menge = r.bestand;
            line.bezeichnungen = {a->bezeichnung1, a->bezeichnung2, a->bezeichnung3};
            line.vorgang = QStringLiteral("A");
            line.datum = QDate::currentDate();
            // Positions count only the copied lines, so blocked rows leave no gap, and out.lines
            // ends as their number.
            line.zaehler = ++out.lines;
            if (numbered)
                ++counter;
            // Without numbering every line carries "0".
            line.eauNummer = QString::number(numbered ? counter : 0);
            line.preis = a->vkEuro;
            appendLine(privat, ListMode::Issue, line);
        }
        // Nothing is stored when no number was handed out; a failed counter update is only logged,
        // and the copy still counts as done.
        if (numbered && counter != start) {
            try {
                app::setCounterIfUnchanged(session.lager(), app::Counter::WaNummer, start, counter);
            } catch (const db::DbError& e) {
                db::logHandled(e, "issue counter not stored after the location copy");
            }
        }
        out.status = LocationCopy::Status::Copied;
        return out;
    } catch (const db::DbError& e) {
        out.detail = e.detail();
    }
    try {
        clearList(privat, ListMode::Issue);
    } catch (const db::DbError& e) {
        db::logHandled(e, "issue list not emptied after a failed location copy");
    }
    out.status = LocationCopy::Status::Failed;
    // The list was emptied again, so no lines are reported.
    out.lines = 0;
    asker.failure(cat().text(msg::BestaendeKopierenFehler), out.detail);
    return out;
}

} // namespace tolvex::movements
