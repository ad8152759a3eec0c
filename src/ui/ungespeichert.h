#pragma once

// Closing a window that holds an unsaved edit. However the window is closed (its title-bar
// button, Esc, its close button or menu entry, the end of the program), it asks the same question
// first: "Ja" saves the edit (a refused save keeps the window open with the edit), "Nein" drops
// it and closes, "Abbrechen" keeps the window open with the edit.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace tolvex::ui {

class UnsavedEditGuard : public QObject {
public:
    struct Edit {
        std::function<bool()> pending; // an edit is unsaved
        std::function<bool()> save;    // stores it; false when refused (the window has said why)
        std::function<void()> discard; // drops it
    };

    // Watches the close events of `window`. A dialog also calls mayClose() from its reject(),
    // which Esc and its cancel button reach without a close event. `question` empty: the
    // program's question about unsaved edits.
    UnsavedEditGuard(QWidget* window, Edit edit, QString question = {});

    // Asks when an edit is pending; true when the window may close.
    bool mayClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Edit m_edit;
    QString m_question;
    bool m_asking = false;
};

} // namespace tolvex::ui
