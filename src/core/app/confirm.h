#pragma once

#include "questions.h"

namespace tolvex::app {

// Asks a Yes/No question without a switch-off box: true for "Yes"; throws QuestionUnanswered.
inline bool confirm(Asker& asker, const QString& text) {
    switch (asker.ask(Question{text, {}})) {
    case Answer::Yes:
        return true;
    case Answer::No:
        return false;
    case Answer::Unanswered:
        break;
    }
    throw QuestionUnanswered{text};
}

} // namespace tolvex::app
