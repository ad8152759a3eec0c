#pragma once

#include "app/session.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QTableView;

namespace tolvex::ui {

// Keeps the column layout of one grid under its grid key: applies the saved layout
// (UFeldpositionenLesen) and, on a right click into the grid, asks the grid's question and
// saves the layout (UFeldpositionenSpeichern). Columns are named by the model's field names.
class GridLayoutKeeper : public QObject {
    Q_OBJECT
public:
    GridLayoutKeeper(app::Session& session, QTableView* grid, QString key);

    // Extra condition for offering the save (for example: the tab shows its journal view).
    void setSaveCondition(std::function<bool()> condition) { m_condition = std::move(condition); }

    // Applies the saved layout; `once`: only the first time in this run.
    void apply(bool once = true);
    // Asks and saves; returns true when saved.
    bool askAndSave();
    // Saves without asking.
    bool save();

    const QString& key() const { return m_key; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString columnName(int logical) const;

    app::Session& m_session;
    QTableView* m_grid;
    QString m_key;
    bool m_applied = false;
    QByteArray m_kept;
    int m_keptColumns = 0;
    std::function<bool()> m_condition;
};

} // namespace tolvex::ui
