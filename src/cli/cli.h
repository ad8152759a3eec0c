#pragma once

#include "app/questions.h"
#include "app/session.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace tolvex::cli {

// Exit codes of every command.
enum ExitCode { Done = 0, Failed = 1, Usage = 2, Unanswered = 3 };

// Options of one call: "--name value", "--flag"; an option may be given more than once. Words
// that are no option and no option's value make the call a wrong one.
class Options {
public:
    bool isSet(const QString& name) const { return m_values.contains(name); }
    QString value(const QString& name, const QString& fallback = {}) const;
    QStringList values(const QString& name) const { return m_values.value(name); }

private:
    friend struct Parser;
    QHash<QString, QStringList> m_values;
};

struct OptionSpec {
    QString name; // without "--"
    bool takesValue;
    bool repeatable = false;
    bool required = false; // a call without it (or with an empty value) is a wrong call
};

class Context;

// The workstation's right a command needs (ALSYSTEMPRV). It is checked once the session is open,
// before the command runs; without it the command is refused with the right's message and
// writes nothing.
enum class Right {
    None,
    MasterData, // RIGHTS: articles, storage locations, the article's location rows
    Booking,    // WEWA_BUCHEN: stock movements
};

struct Command {
    QString name;
    QString synopsis; // one line for "hilfe"
    QList<OptionSpec> options;
    bool needsSession = true;
    std::function<int(Context&)> run;
    Right right = Right::None;
};

// The refusal of `right` on this workstation; empty when it is granted.
QString refusal(Right right, const app::Session& session);

// Registers a command; used by the static Registration objects of the command files.
void registerCommand(Command command);

struct Registration {
    explicit Registration(Command command) { registerCommand(std::move(command)); }
};

// Answers questions of core operations by the --ja / --nein switches.
class CliAsker : public app::Asker {
public:
    CliAsker(app::Answer preset, QTextStream& err) : m_preset(preset), m_err(err) {}
    // "--antwort NUMMER=ja|nein": the question with that catalogue number gets this answer,
    // whatever --ja/--nein say.
    void answerNumber(int number, app::Answer answer) { m_byNumber.insert(number, answer); }
    app::Answer ask(const app::Question& question, bool* switchedOff) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;

private:
    app::Answer m_preset;
    QMap<int, app::Answer> m_byNumber;
    QTextStream& m_err;
};

class Context {
public:
    Context(Options options, app::Folders folders, QTextStream& out, QTextStream& err);

    const Options& options() const { return m_options; }
    const app::Folders& folders() const { return m_folders; }
    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }
    app::Session& session() { return *m_session; }
    app::Asker& asker() { return m_asker; }
    CliAsker& cliAsker() { return m_asker; }
    void setSession(std::unique_ptr<app::Session> s) { m_session = std::move(s); }

    // Writes a message as the program shows it ("\r" as a line break) to standard error.
    void message(const QString& text);
    // A database failure: its message, then on the lines after it the native code and the
    // statement.
    void failure(const db::DbError& error);
    // Reads a German number ("1.234,5"); false when it is none or outside the plausible range.
    static bool parseNumber(const QString& text, double* value);
    // Why `text` was not taken as a number / a date: outside the plausible range, or none at all.
    static QString noNumberMessage(const QString& text);
    static QString noDateMessage(const QString& text);

private:
    Options m_options;
    app::Folders m_folders;
    QTextStream& m_out;
    QTextStream& m_err;
    CliAsker m_asker;
    std::unique_ptr<app::Session> m_session;
};

// Runs the tool with the given arguments (without the program name); returns the exit code.
int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tolvex::cli
