/*
 * Commands add themselves to a name-keyed registry through static Registration objects, and runCli
 * dispatches on the first argument, "hilfe" when there is none. It adds the common --ja, --nein
 * and --antwort options to the command's own list, parses the remaining words, turns each
 * --antwort into a per-number answer and builds a Context whose CliAsker answers questions from
 * those answers first and from the --ja/--nein preset otherwise. For commands that need a session
 * it opens one, checks the command's right, and only then runs the command. Unanswered questions
 * and database errors thrown by the command are turned into exit codes.
 */
#include "cli.h"

#include "app/numbers.h"
#include "movements/booking.h"
#include "settings/messages.h"

#include <QDir>
#include <QLocale>
#include <QMap>
#include <algorithm>

namespace tolvex::cli {

namespace {

// A function-local static is built on first use, so Registration objects in other files can
// register safely whatever the order of static initialisation; being a QMap, it keeps commands
// sorted by name.
QMap<QString, Command>& registry() {
    static QMap<QString, Command> commands;
    return commands;
}

} // namespace

// Parses "--name value" / "--flag" against the command's option list.
struct Parser {
    // Works through the words left to right: each must start with "--" and name a known option; a
    // flag stores an empty string so that isSet sees it. The first error fills *error and stops
    // the parse.
    static bool parse(const QStringList& args, const QList<OptionSpec>& specs, Options* out, QString* error) {
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            if (!a.startsWith(QLatin1String("--"))) {
                *error = settings::MessageCatalogue::builtIn().text(msgkey::CliUeberzaehligeAngabe).arg(a);
                return false;
            }
            const QString name = a.mid(2);
            const auto spec =
                std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
            if (spec == specs.end()) {
                *error = QStringLiteral("Unbekannte Option: ") + a;
                return false;
            }
            // A second occurrence of a non-repeatable option is refused; a repeatable one appends
            // another value.
            if (out->m_values.contains(name) && !spec->repeatable) {
                *error = QStringLiteral("Option mehrfach angegeben: ") + a;
                return false;
            }
            if (spec->takesValue) {
                if (i + 1 >= args.size()) {
                    *error = QStringLiteral("Option ohne Wert: ") + a;
                    return false;
                }
                // The ++i consumes the next word as the value even when it starts with "--", so
                // "--nummer --ja" gives nummer the value "--ja".
                out->m_values[name] << args.at(++i);
            } else {
                out->m_values[name] << QString();
            }
        }
        // Required options are checked after all words are read, using the last value trimmed, so
        // a value of only blanks counts as missing.
        for (const OptionSpec& s : specs)
            if (s.required && out->value(s.name).trimmed().isEmpty()) {
                *error = settings::MessageCatalogue::builtIn()
                             .text(msgkey::CliFehlendeAngabe)
                             .arg(QStringLiteral("--") + s.name);
                return false;
            }
        return true;
    }
};

// The last value given wins, so "--feld A --feld B" yields "B"; a flag yields its stored empty
// string, not the fallback.
QString Options::value(const QString& name, const QString& fallback) const {
    const QStringList v = m_values.value(name);
    return v.isEmpty() ? fallback : v.constLast();
}

// An empty string means granted; Right::None and a Booking right that checkBookingRight does not
// refuse both end in the empty return.
QString refusal(Right right, const app::Session& session) {
    switch (right) {
    case Right::None:
        break;
    case Right::MasterData:
        return session.masterDataRefusal();
    case Right::Booking:
        if (const auto r = movements::checkBookingRight(session))
            return r->message;
        break;
    }
    return {};
}

// QMap::insert replaces an earlier command of the same name.
void registerCommand(Command command) {
    registry().insert(command.name, std::move(command));
}

namespace {

// The catalogue number of a question: the message whose text it is, or whose text it begins
// with (questions that append the article or the location); the longest such text wins. 0 when
// the question is not a numbered message.
int questionNumber(const QString& text) {
    // Scans every catalogue number; a candidate no longer than the best match so far is skipped,
    // so the longest text wins, and among texts of equal length the first number reached wins.
    const settings::MessageCatalogue& cat = settings::MessageCatalogue::builtIn();
    int best = 0;
    qsizetype bestLength = 0;
    for (int number : cat.numbers()) {
        const QString candidate = cat.text(number);
        if (candidate.isEmpty() || candidate.size() <= bestLength)
            continue;
        // A candidate counts as a prefix only from 10 characters on, so a 12-character message
        // text can match the start of a longer question, while a 9-character one must equal the
        // whole question.
        if (text == candidate || (candidate.size() >= 10 && text.startsWith(candidate))) {
            best = number;
            bestLength = candidate.size();
        }
    }
    return best;
}

} // namespace

app::Answer CliAsker::ask(const app::Question& question, bool* switchedOff) {
    // This asker never reports being switched off.
    if (switchedOff)
        *switchedOff = false;
    m_err << settings::displayText(question.text) << QLatin1Char('\n');
    // The catalogue scan runs only when --antwort answers exist; otherwise number 0 leads straight
    // to the preset.
    const int number = m_byNumber.isEmpty() ? 0 : questionNumber(question.text);
    // runCli only adds positive numbers, so a question without a catalogue number gets the
    // --ja/--nein preset.
    const app::Answer answer = m_byNumber.value(number, m_preset);
    if (answer == app::Answer::Unanswered) {
        // The number is worked out here, when not already known, only to name it in the hint.
        const int shown = number ? number : questionNumber(question.text);
        m_err << QStringLiteral("(Frage nicht beantwortet - mit --ja oder --nein beantworten");
        if (shown)
            m_err << QStringLiteral(", oder mit --antwort %1=ja|nein").arg(shown);
        m_err << QStringLiteral(")\n");
    } else {
        m_err << (answer == app::Answer::Yes ? QStringLiteral("-> Ja") : QStringLiteral("-> Nein"))
              << QLatin1Char('\n');
    }
    // Flushing puts the question and its answer on standard error before anything the command
    // writes next.
    m_err.flush();
    return answer;
}

void CliAsker::inform(const QString& text) {
    m_err << settings::displayText(text) << QLatin1Char('\n');
    m_err.flush();
}

// Errors are shown just like information, on standard error.
void CliAsker::error(const QString& text) {
    inform(text);
}

// m_options is declared before m_asker, so it is already filled when the preset is read from it;
// runCli has already refused calls with both --ja and --nein.
Context::Context(Options options, app::Folders folders, QTextStream& out, QTextStream& err)
    : m_options(std::move(options)), m_folders(std::move(folders)), m_out(out), m_err(err),
      m_asker(m_options.isSet(QStringLiteral("ja"))     ? app::Answer::Yes
              : m_options.isSet(QStringLiteral("nein")) ? app::Answer::No
                                                        : app::Answer::Unanswered,
              err) {}

void Context::message(const QString& text) {
    m_err << settings::displayText(text) << QLatin1Char('\n');
    m_err.flush();
}

void Context::failure(const db::DbError& error) {
    message(error.message());
    if (!error.cause().isEmpty())
        message(error.cause());
}

// *value is left untouched when the text is no number, and value may be null to just test the
// text.
bool Context::parseNumber(const QString& text, double* value) {
    const std::optional<double> v = app::parseGermanNumber(text);
    if (v && value)
        *value = *v;
    return v.has_value();
}

// An empty range refusal means the text is no number at all, so the generic message is used;
// otherwise the range message is returned as it stands.
QString Context::noNumberMessage(const QString& text) {
    const QString beyond = app::rangeRefusal(text);
    return beyond.isEmpty() ? settings::MessageCatalogue::builtIn().text(msgkey::CliKeineZahl).arg(text)
                            : beyond;
}

QString Context::noDateMessage(const QString& text) {
    const QString beyond = app::dateRangeRefusal(text);
    return beyond.isEmpty() ? settings::MessageCatalogue::builtIn().text(msgkey::CliKeinDatum).arg(text)
                            : beyond;
}

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString name = arguments.value(0, QStringLiteral("hilfe"));
    const auto it = registry().constFind(name);
    if (it == registry().constEnd()) {
        err << QStringLiteral("Unbekannter Befehl: ") << name
            << QStringLiteral("\n(tolvex-cli hilfe listet die Befehle)\n");
        return Usage;
    }
    const Command& command = *it;
    QList<OptionSpec> specs = command.options;
    // The common options go after the command's own, so find_if in the parser matches a command's
    // own option of the same name first.
    specs << OptionSpec{QStringLiteral("ja"), false} << OptionSpec{QStringLiteral("nein"), false}
          << OptionSpec{QStringLiteral("antwort"), true, true};
    Options options;
    QString error;
    if (!Parser::parse(arguments.mid(1), specs, &options, &error)) {
        err << error << QStringLiteral("\nAufruf: tolvex-cli ") << command.synopsis << QLatin1Char('\n');
        return Usage;
    }
    // Both switches together are refused before any session is opened.
    if (options.isSet(QStringLiteral("ja")) && options.isSet(QStringLiteral("nein"))) {
        err << QStringLiteral("--ja und --nein schließen einander aus\n");
        return Usage;
    }

    app::Folders folders;
    // The program folder is the process's current directory.
    folders.program = QDir::currentPath();
    folders.shared = app::sharedDataFolder();
    QMap<int, app::Answer> byNumber;
    for (const QString& given : options.values(QStringLiteral("antwort"))) {
        const qsizetype eq = given.indexOf(QLatin1Char('='));
        bool ok = false;
        // eq > 0 refuses a missing '=' and an empty number part; both parts are trimmed and the
        // answer is lower-cased, so " 12 = JA" becomes 12 with Yes, while "=ja", "0=ja" and
        // "12=vielleicht" are refused.
        const int number = eq > 0 ? given.left(eq).trimmed().toInt(&ok) : 0;
        const QString value = eq > 0 ? given.mid(eq + 1).trimmed().toLower() : QString();
        if (!ok || number <= 0 || (value != QLatin1String("ja") && value != QLatin1String("nein"))) {
            err << QStringLiteral("--antwort erwartet NUMMER=ja oder NUMMER=nein: ") << given
                << QStringLiteral("\nAufruf: tolvex-cli ") << command.synopsis << QLatin1Char('\n');
            return Usage;
        }
        // A number given twice keeps the answer given last.
        byNumber.insert(number, value == QLatin1String("ja") ? app::Answer::Yes : app::Answer::No);
    }
    Context ctx(std::move(options), folders, out, err);
    // All --antwort answers are in place before the command runs, and they come before the preset
    // in CliAsker::ask.
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
        ctx.cliAsker().answerNumber(it.key(), it.value());

    // A failed start prints the catalogue text of its message key, then its detail when there is
    // one, and exits with Failed without running the command.
    if (command.needsSession) {
        try {
            app::StartOptions so;
            so.folders = folders;
            so.openCustomerModule = true;
            ctx.setSession(app::Session::start(so));
        } catch (const app::StartError& e) {
            ctx.message(settings::MessageCatalogue::builtIn().text(e.messageKey.toStdString()));
            if (!e.detail.isEmpty())
                ctx.message(e.detail);
            return Failed;
        }
    }
    if (command.needsSession) {
        // The right is checked only once the session is open, and a refused command never runs.
        const QString refused = refusal(command.right, ctx.session());
        if (!refused.isEmpty()) {
            ctx.message(refused);
            return Failed;
        }
    }
    try {
        // Only QuestionUnanswered and DbError are mapped here; any other exception leaves runCli.
        return command.run(ctx);
    } catch (const app::QuestionUnanswered& q) {
        return Unanswered;
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
}

// The list of commands.
static Registration hilfe(Command{
    QStringLiteral("hilfe"), QStringLiteral("hilfe"), {}, false, [](Context& ctx) {
        // hilfe needs no session, so it works without a database; the registry's order lists the
        // commands by name.
        ctx.out() << QStringLiteral(
            "TOLVEX Lager 2 - Kommandozeile\n\nAufruf: tolvex-cli BEFEHL [OPTIONEN]\n\n"
            "Befehle:\n");
        for (const Command& c : registry())
            ctx.out() << QStringLiteral("  ") << c.synopsis << QLatin1Char('\n');
        ctx.out() << QStringLiteral(
            "\nAllgemein: --ja / --nein beantworten Rückfragen mit Ja bzw. Nein; --antwort NUMMER=ja|nein\n"
            "beantwortet die Rückfrage mit dieser Meldungsnummer (mehrfach möglich; hat Vorrang vor "
            "--ja/--nein).\n"
            "Buchungen: eine weggelassene Angabe nimmt die Vorgabe des Reiters (Nummer aus dem Zähler,\n"
            "heutiges Datum, Menge, beim Warenausgang der Verkaufspreis, erster Sachbearbeiter, der\n"
            "vorgewählte Lagerort); einen Beleg druckt die Kommandozeile nicht.\n"
            "Daten als TT.MM.JJJJ, Zahlen im deutschen Format (1.234,5).\n"
            "Rückgabewerte: 0 erledigt, 1 abgelehnt oder fehlgeschlagen (auch: Rückfrage mit Nein\n"
            "beantwortet und nichts getan), 2 falscher Aufruf, 3 Rückfrage nicht beantwortet (nichts\n"
            "geschrieben).\n");
        return int(Done);
    }});

} // namespace tolvex::cli
