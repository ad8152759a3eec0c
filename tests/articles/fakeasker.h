#pragma once

#include "app/questions.h"

#include <QStringList>

// Answers every question with a preset answer and records what was asked and told.
class FakeAsker : public tolvex::app::Asker {
public:
    explicit FakeAsker(tolvex::app::Answer answer = tolvex::app::Answer::Yes, bool tick = false)
        : answer(answer), tick(tick) {}
    tolvex::app::Answer ask(const tolvex::app::Question& q, bool* switchedOff) override {
        asked << q.text;
        columns << q.switchOffColumn;
        if (switchedOff)
            *switchedOff = tick;
        return answer;
    }
    void inform(const QString& text) override { told << text; }
    void error(const QString& text) override { told << text; }

    tolvex::app::Answer answer;
    bool tick;
    QStringList asked, columns, told;
};
