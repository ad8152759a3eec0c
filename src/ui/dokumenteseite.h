#pragma once

#include "app/session.h"
#include "currentarticle.h"

#include <QWidget>

namespace tolvex::ui {

// The sub-tab "Dokumente" of the article master data: the article's document list and its buttons. Reads its
// list only while shown.
class DokumenteSeite : public QWidget {
    Q_OBJECT
public:
    DokumenteSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~DokumenteSeite() override;

private:
    app::Session& m_session;
    CurrentArticle& m_current;
};

} // namespace tolvex::ui
