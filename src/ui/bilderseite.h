#pragma once

#include "app/session.h"
#include "currentarticle.h"

#include <QWidget>

namespace tolvex::ui {

// The sub-tab "Bilder" of the article master data: the article's picture list, its buttons and the picture
// viewer. Reads its list only while shown.
class BilderSeite : public QWidget {
    Q_OBJECT
public:
    BilderSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~BilderSeite() override;

private:
    app::Session& m_session;
    CurrentArticle& m_current;
};

} // namespace tolvex::ui
