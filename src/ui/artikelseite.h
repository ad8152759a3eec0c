#pragma once

#include "app/session.h"
#include "articles/articlerecord.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

// The page "Artikel" of the main window: every field of the current article, its sub-tabs
// ("Vorgabewerte" here; "Lagerorte" and the others are added by their owners), the memo page,
// the navigator, the copy action and the read/change mode. The current article is the current
// row of the article grid; the page follows it and moves it.
class ArtikelSeite : public QWidget {
    Q_OBJECT
public:
    enum class State { Browsing, Editing, Inserting };

    ArtikelSeite(app::Session& session, articles::ArticleListModel* list, QTableView* grid,
                 QWidget* parent = nullptr);
    ~ArtikelSeite() override;

    // Widgets the main window places: the sub-tab widget below the fields, the navigator bar,
    // the page "Memo", its indicator, the read/change panel of the status bar.
    QTabWidget* subTabs() const { return m_subTabs; }
    QWidget* navigator() const { return m_navigator; }
    QWidget* memoPage() const { return m_memoPage; }
    QLabel* memoIndicator() const { return m_memoIndicator; }
    QLabel* modePanel() const { return m_modePanel; }
    // Toolbar actions: "Stammdaten des akt. Artikels in einen neuen Artikel kopieren" and
    // "Stammdaten ändern möglich/nicht möglich".
    QAction* copyAction() const { return m_copyAction; }
    QAction* readModeAction() const { return m_readModeAction; }

    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browsing; }
    bool isReadOnly() const { return m_readOnly; }
    QString currentArticleNumber() const { return m_record.number(); }
    const articles::ArticleRecord& record() const { return m_record; }
    // The entry widget of a column (QLineEdit, QComboBox or the memo), for the window and tests.
    QWidget* field(const QString& column) const { return m_fields.value(column.toUpper()); }

    // Navigator.
    void first();
    void prior();
    void next();
    void last();
    void newArticle();
    // Saves a new or changed article; false when refused or failed (message shown).
    bool saveArticle();
    void cancelEdit();
    void deleteArticle();
    void refresh();
    void copyArticle();
    // Read mode on/off; switching to change mode without the right is refused with its message.
    bool setReadOnly(bool readOnly);
    void toggleReadMode() { setReadOnly(!m_readOnly); }
    // Underlines the caption of the article list's sort column.
    void setSortColumn(const QString& column);
    // Shows the article (when not being edited); empty: no article.
    void showArticle(const QString& number);

Q_SIGNALS:
    // The current article changed or was re-read: linked lists re-read.
    void articleChanged(const QString& number);
    void articleSaved(const QString& number);
    void articleDeleted(const QString& number);
    void readOnlyChanged(bool readOnly);
    void stateChanged(ArtikelSeite::State state);

private:
    void buildUi();
    QWidget* buildFields();
    QWidget* buildVorgabewerte();
    void buildNavigator();
    void addField(QGridLayout* grid, int row, int col, const QString& column);
    void applySettings();
    void connectField(const QString& column, QWidget* w);

    void display();
    void displayField(const QString& column);
    void fieldEdited(const QString& column);
    bool commitField(const QString& column);
    bool commitAll();
    bool saveRecord();
    void fieldLeft(const QString& column);
    void setState(State s);
    void updateNumberField();
    void updateColours();
    void updateMemoIndicator();
    void updateButtons();
    void currentRowChanged(int row, int previous);
    bool moveTo(int row);
    void reloadList(const QString& keepNumber, int hintRow);
    void showResult(const articles::SaveResult& r);

    app::Session& m_session;
    articles::ArticleStore m_store;
    articles::ArticleListModel* m_list;
    QTableView* m_grid;
    articles::ArticleRecord m_record;
    State m_state = State::Browsing;
    bool m_readOnly = false;
    bool m_loading = false;
    bool m_moving = false;
    QSet<QString> m_dirty; // columns typed into but not yet taken over
    QHash<QString, QWidget*> m_fields;
    QHash<QString, QLabel*> m_captions;

    QTabWidget* m_subTabs = nullptr;
    QWidget* m_navigator = nullptr;
    QWidget* m_memoPage = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_memoIndicator = nullptr;
    QLabel* m_modePanel = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_readModeAction = nullptr;
    QPushButton* m_vorgabenSpeichern = nullptr;
    QWidget* m_vorgabenPage = nullptr;
    QHash<QString, QToolButton*> m_navButtons;
};

} // namespace tolvex::ui
