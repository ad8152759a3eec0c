// The asker of the tests: answers questions from a script (then with `fallback`), records
// everything it was asked and told, and can run an action when a question is asked (another
// workstation acting between the question and the booking's transaction).
#pragma once

#include "app/questions.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace tolvex::test {

class ScriptedAsker : public app::Asker {
public:
    explicit ScriptedAsker(QList<app::Answer> answers = {}, app::Answer fallback = app::Answer::Unanswered)
        : m_answers(std::move(answers)), m_fallback(fallback) {}

    app::Answer ask(const app::Question& question, bool* switchedOff) override {
        if (switchedOff)
            *switchedOff = tickSwitchOff;
        asked << question.text;
        columns << question.switchOffColumn;
        if (onQuestion && !question.text.isEmpty())
            onQuestion(question.text);
        return m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
    }
    void inform(const QString& text) override {
        informed << text;
        if (onInform)
            onInform(text);
    }
    void error(const QString& text) override { errors << text; }

    QStringList asked;
    QStringList columns; // the switch-off column of each question
    QStringList informed;
    QStringList errors;
    bool tickSwitchOff = false; // "Diesen Dialog nicht mehr zeigen.." ticked with every answer
    std::function<void(const QString&)> onQuestion;
    std::function<void(const QString&)> onInform;

private:
    QList<app::Answer> m_answers;
    app::Answer m_fallback;
};

} // namespace tolvex::test
