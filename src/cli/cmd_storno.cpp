// Command of the reversal: storno.
#include "cli.h"

#include "app/questions.h"
#include "locations/stockrule.h"
#include "movements/reversal.h"
#include "settings/messages.h"
#include "settings/msgids.h"

namespace tolvex::cli {

namespace {

// Reverses the newest receipt or issue of the article, with the window's questions
// ("--ja" / "--nein" answer them).
int runStorno(Context& ctx) {
    // An empty --artikel is refused before the question is asked; whether the article exists is
    // left to the reversal.
    const QString artikel = ctx.options().value(QStringLiteral("artikel"));
    if (artikel.isEmpty()) {
        ctx.message(settings::MessageCatalogue::builtIn()
                        .text(msgkey::CliFehlendeAngabe)
                        .arg(QStringLiteral("--artikel")));
        return Usage;
    }
    app::Session& s = ctx.session();
    const QString frage = settings::MessageCatalogue::builtIn().text(msg::LetzteWarenbewegungStornieren);
    // The confirmation comes before stornieren is called, so a No leaves the stock untouched.
    switch (ctx.asker().ask(app::Question{frage, {}})) {
    case app::Answer::Unanswered:
        // An unanswered question is not turned into an exit code here; it is thrown to the caller
        // with the question's text.
        throw app::QuestionUnanswered{frage};
    case app::Answer::No:
        return Failed; // declined: nothing done
    case app::Answer::Yes:
        break;
    }
    const movements::StornoResult r = movements::stornieren(s.lager(), locations::releasePolicy(s.settings()),
                                                            ctx.asker(), artikel, &s.changes());
    // The detail is shown whatever the outcome, including on success.
    if (!r.detail.isEmpty())
        ctx.message(r.detail);
    // Only Reversed counts as success; every other outcome is listed by name and ends with Failed.
    switch (r.outcome) {
    case movements::StornoOutcome::Reversed:
        return Done;
    case movements::StornoOutcome::NotConfirmed:
    case movements::StornoOutcome::NoMovements:
    case movements::StornoOutcome::Changed:
    case movements::StornoOutcome::Failed:
        break;
    }
    return Failed;
}

const Registration storno(Command{
    QStringLiteral("storno"),
    QStringLiteral("storno --artikel NR   storniert den letzten Warenein- oder Warenausgang des Artikels"),
    {{QStringLiteral("artikel"), true}},
    true,
    runStorno,
    Right::Booking});

} // namespace

} // namespace tolvex::cli
