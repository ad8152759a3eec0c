#pragma once

// The article the user is on, as the windows that work on one article see it. The main window
// provides it; a window gets this and the session, never the main window itself.

#include <QObject>
#include <QString>

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

class CurrentArticle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Number of the current article; empty when there is none.
    virtual QString number() const = 0;
    // The article list the user chooses from (as the main window shows it: filter and order).
    virtual articles::ArticleListModel* list() const = 0;
    // Makes the article in row `row` of list() the current one.
    virtual void select(int row) = 0;
    // Puts the keyboard focus on the article list.
    virtual void focusList() = 0;

signals:
    // Another article became the current one.
    void changed();
};

} // namespace tolvex::ui
