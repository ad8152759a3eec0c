#pragma once

#include <QString>

namespace tolvex::app {

// A Yes/No question that a core operation needs answered. Core code never shows a window:
// it asks through an Asker that the window or the command-line tool provides.
struct Question {
    QString text;
    // Column of ALSYSTEMPRV (MELDUNG1 ... MELDUNG5) when the question carries the box
    // "Diesen Dialog nicht mehr zeigen.."; empty otherwise.
    QString switchOffColumn;
};

enum class Answer { Yes, No, Unanswered };

class Asker {
public:
    virtual ~Asker() = default;
    // `switchedOff` is set when the user ticked "Diesen Dialog nicht mehr zeigen..".
    virtual Answer ask(const Question& question, bool* switchedOff = nullptr) = 0;
    // An information or error message; the operation goes on (information) or has ended.
    virtual void inform(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // A warning; the operation goes on. Without an override it is shown as an information.
    virtual void warn(const QString& text) { inform(text); }
    // An error of a failed operation with its cause (the database's text, for example); a
    // window shows the cause on request. Without an override only the text is shown.
    virtual void failure(const QString& text, const QString& detail) {
        Q_UNUSED(detail);
        error(text);
    }
};

// Thrown by core operations when a question was left unanswered; nothing has been written.
struct QuestionUnanswered {
    QString text;
};

} // namespace tolvex::app
