#pragma once

// "TOLVEX Lager 2 - Offene Posten": the open items of all customers, payments, dunning letters.

#include <QDialog>

namespace tolvex::app {
class Session;
}

namespace tolvex::ui {

class OffenePostenFormular : public QDialog {
    Q_OBJECT
public:
    OffenePostenFormular(app::Session& session, QWidget* parent = nullptr);

private:
    app::Session& m_session;
};

} // namespace tolvex::ui
