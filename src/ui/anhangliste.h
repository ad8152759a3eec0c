#pragma once

#include "app/session.h"
#include "articles/attachments.h"
#include "currentarticle.h"

#include <QAbstractTableModel>
#include <QWidget>

class QBoxLayout;
class QPushButton;
class QTableView;
class QToolButton;

namespace tolvex::ui {

// Adds a button with its object name and tooltip to a page's row of buttons.
QPushButton* addButton(QBoxLayout* row, const QString& name, const QString& text, const QString& tip);

// An article's picture or document rows for the grid: remark, path and date of assignment,
// editable in place. Edits stay pending on their row until saved or the list is read again;
// article number and position are not shown.
class AnhangModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Bemerkung, Pfad, Datum };

    AnhangModel(const QString& pathCaption, const QString& dateCaption, QObject* parent = nullptr);

    void setRows(QList<articles::AttachmentRow> rows);
    // The row as read / with its pending edits.
    const articles::AttachmentRow& readRow(int row) const { return m_read.at(row); }
    const articles::AttachmentRow& shownRow(int row) const { return m_shown.at(row); }
    const QList<articles::AttachmentRow>& rowsAsRead() const { return m_read; }
    bool isEdited(int row) const { return m_read.at(row) != m_shown.at(row); }
    void discardEdit(int row);
    int find(const QString& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QString m_pathCaption, m_dateCaption;
    QList<articles::AttachmentRow> m_read, m_shown;
};

// The list part both pages share: the grid with its move buttons beside it, following the
// current article while shown (read when shown after a change while hidden), and the actions
// "Löschen", "Speichern", up and down. The insert state ("idle"/"adding") lives here too.
class AnhangListe : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString gridName;
        QString pathCaption, dateCaption;
        QString upTip, downTip;
    };
    AnhangListe(app::Session& session, CurrentArticle& current, const articles::AttachmentKind& kind,
                const Texts& texts, QWidget* parent = nullptr);

    const articles::Attachments& attachments() const { return m_attachments; }
    QTableView* grid() const { return m_grid; }
    AnhangModel* model() const { return m_model; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    QString article() const { return m_article; }
    bool isEmpty() const { return m_model->rowCount() == 0; }
    // The current row (-1 without rows) and its contents as read.
    int currentRow() const;
    const articles::AttachmentRow* current() const;
    void setCurrentRow(int row);

    bool isAdding() const { return m_adding; }
    void setAdding(bool adding) { m_adding = adding; }

    // Reads the current article's rows (when shown; else on the next show) and makes the row
    // of `path` current, else the row at the current place.
    void reload(const QString& path = {});

    void loeschen();
    void speichern();
    // Adds "Löschen" and "Speichern" with their tooltips to a page's row of buttons, wired to
    // this list; `prefix` names them ("Btn<prefix>Loeschen", "Btn<prefix>Speichern").
    void addDeleteAndSave(QBoxLayout* row, const QString& prefix, const QString& deleteTip,
                          const QString& saveTip);
    void nachOben() { verschieben(true); }
    void nachUnten() { verschieben(false); }

Q_SIGNALS:
    // Another row became current, or the list was read again.
    void currentChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void verschieben(bool up);

    app::Session& m_session;
    CurrentArticle& m_currentArticle;
    articles::Attachments m_attachments;
    QString m_article;
    AnhangModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    bool m_adding = false;
    bool m_stale = true;      // the article changed while hidden
    bool m_reloading = false; // no row signals while the list is read again
};

} // namespace tolvex::ui
