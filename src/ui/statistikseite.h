#pragma once

#include "app/session.h"
#include "currentarticle.h"

#include <QWidget>

namespace tolvex::ui {

// The sub-tab "Statistik" of the article page: issues and stock per month of the current article as a chart,
// with average stock, turnover and storage time. Calculates when shown and on "Be&rechnen      ".
class StatistikSeite : public QWidget {
    Q_OBJECT
public:
    StatistikSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~StatistikSeite() override;

private:
    app::Session& m_session;
    CurrentArticle& m_current;
};

} // namespace tolvex::ui
