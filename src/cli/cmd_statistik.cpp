// The article statistics on the command line: issued quantity and stock per month, then the
// chart title with the figures, as the tab "Statistik" shows them.
#include "cli.h"

#include "analysis/articlestatistics.h"
#include "analysis/movementhistory.h"
#include "app/numbers.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

int runStatistik(Context& ctx) {
    const QString number = ctx.options().value(QStringLiteral("artikel"));
    try {
        // An unknown article is refused before any statistics are read.
        if (!analysis::readArticleHeading(ctx.session().lager(), number)) {
            ctx.message(settings::message(msgkey::ArtikelNichtVorhanden).arg(number));
            return Failed;
        }
        const analysis::ArticleStatistics s = analysis::readArticleStatistics(ctx.session().lager(), number);
        // The lines are written inside the try block. A database error partway through can
        // therefore leave the header and some months already written before the failure message.
        ctx.out() << QStringLiteral("Monat;Menge;Bestand\n");
        // The month is padded to two digits: month 3 of 2024 gives "03/2024;".
        for (const analysis::MonthPoint& p : s.points)
            ctx.out() << QStringLiteral("%1/%2;").arg(p.month, 2, 10, QLatin1Char('0')).arg(p.year)
                      << app::formatGermanNumber(p.quantity) << QLatin1Char(';')
                      << app::formatGermanNumber(p.stock) << QLatin1Char('\n');
        ctx.out() << analysis::statisticsTitle(s.figures) << QLatin1Char('\n');
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    return Done;
}

const Registration statistik(Command{
    QStringLiteral("statistik"),
    QStringLiteral("statistik --artikel NR   Warenausgänge und Lagerbestand je Monat (MM/JJJJ;MENGE;BESTAND, "
                   "mit Kopfzeile), dann die Titelzeile mit Periode, Durchschnittsbestand, Umschlag und "
                   "Lagerdauer"),
    {{QStringLiteral("artikel"), true, false, true}},
    true,
    runStatistik});

} // namespace

} // namespace tolvex::cli
