#pragma once

#include "app/questions.h"

#include <QString>

class QWidget;

namespace tolvex::ui {

// Message boxes of the program; texts use "\r" as line break, as the catalogue writes them.
bool askYesNo(QWidget* parent, const QString& text);
void inform(QWidget* parent, const QString& text);
void warn(QWidget* parent, const QString& text);
void showError(QWidget* parent, const QString& text);

// Answers the questions of core operations with message boxes; a question that carries a
// switch-off column shows the box "Diesen Dialog nicht mehr zeigen..".
class GuiAsker : public app::Asker {
public:
    explicit GuiAsker(QWidget* parent) : m_parent(parent) {}
    app::Answer ask(const app::Question& question, bool* switchedOff) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace tolvex::ui
