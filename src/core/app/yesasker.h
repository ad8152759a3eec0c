#pragma once

#include "app/questions.h"

namespace tolvex::app {

// Answers every question with "Yes" and drops messages: for unattended runs (worker and
// workstation processes, benchmarks) that book as a user who confirms everything.
class YesAsker : public Asker {
public:
    Answer ask(const Question&, bool* switchedOff = nullptr) override {
        if (switchedOff)
            *switchedOff = false;
        return Answer::Yes;
    }
    void inform(const QString&) override {}
    void error(const QString&) override {}
};

} // namespace tolvex::app
