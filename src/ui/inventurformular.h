#pragma once

#include "app/session.h"
#include "stocktaking/stocktaking.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QTableView;

namespace tolvex::ui {

class UnsavedEditGuard;

class CurrentArticle;
class HauptFormular;

// The count list as the window's grid shows it: only "Istbestand" of a row not booked yet can be
// edited. Edits stay pending until they are saved (each one through stocktaking::setCount) or
// cancelled.
class InventurModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit InventurModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(QList<stocktaking::CountRow> rows);
    const QList<stocktaking::CountRow>& rows() const { return m_rows; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Writes the pending counts; the first refusal or failure stops and is returned (its edit
    // stays pending). Done when nothing was pending.
    stocktaking::Outcome savePending(app::Session& session);
    void cancelPending();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QList<stocktaking::CountRow> m_rows;
    QHash<int, double> m_pending; // row -> counted quantity not saved yet
};

// The window "TOLVEX Lager 2 -Inventur" (modal): building the count list, entering the counts,
// booking them and printing the list.
class InventurFormular : public QDialog {
    Q_OBJECT
public:
    InventurFormular(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);

    InventurModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* datumField() const { return m_datum; }
    QLineEdit* sachbearbeiterField() const { return m_sachbearbeiter; }
    QLineEdit* bemerkungField() const { return m_bemerkung; }
    QComboBox* sortBox() const { return m_sort; }

    void neuEinlesen();
    void buchen();
    void drucken();
    bool aenderungenUebernehmen();
    void bearbeitenAbbrechen();
    // Esc and the title-bar button ask first when counts are not taken over.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void presetHeader();
    void commitEditor();
    stocktaking::Sort sort() const;

    app::Session& m_session;
    CurrentArticle& m_current;
    UnsavedEditGuard* m_unsaved = nullptr;
    InventurModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_datum = nullptr;
    QLineEdit* m_sachbearbeiter = nullptr;
    QLineEdit* m_bemerkung = nullptr;
    QComboBox* m_sort = nullptr;
    QComboBox* m_report = nullptr;
};

// "&Optionen" -> "Inventur" in the main window.
void addStocktakingEntries(HauptFormular& main, app::Session& session, CurrentArticle& current);

} // namespace tolvex::ui
