// An Asker for tests: answers from a script and records what it was asked and told.
#pragma once

#include "app/questions.h"

#include <QList>
#include <QStringList>

namespace tolvex::test {

class ScriptedAsker : public app::Asker {
public:
    explicit ScriptedAsker(QList<app::Answer> answers = {}) : m_answers(std::move(answers)) {}

    app::Answer ask(const app::Question& question, bool* switchedOff) override {
        if (switchedOff)
            *switchedOff = false;
        asked << question.text;
        return m_answers.isEmpty() ? app::Answer::Unanswered : m_answers.takeFirst();
    }
    void inform(const QString& text) override { informed << text; }
    void error(const QString& text) override { errors << text; }

    QStringList asked;
    QStringList informed;
    QStringList errors;

private:
    QList<app::Answer> m_answers;
};

} // namespace tolvex::test
