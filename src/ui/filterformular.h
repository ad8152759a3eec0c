#pragma once

#include "app/session.h"
#include "articles/articlefilter.h"

#include <QDialog>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tolvex::ui {

// "TOLVEX Lager 2 - Filterdefinition": up to three filter rows over the visible columns of the
// article list, partial or exact, negated or not, saved to and loaded from filter files. The
// controls keep their state from one showing to the next.
class FilterFormular : public QDialog {
    Q_OBJECT
public:
    explicit FilterFormular(app::Session& session, QWidget* parent = nullptr);

    // Shows the dialog modally (the definition is cleared first); the definition with column
    // names after "&Filter ein", nothing after "&Abbrechen".
    std::optional<articles::FilterDefinition> run();
    // The definition filled by the last "&Filter ein" (fields as list entries); empty while the
    // dialog is shown and after a failed load.
    const articles::FilterDefinition& definition() const { return m_definition; }
    // The controls as a definition (fields as list entries; inactive rows without field and value).
    articles::FilterDefinition controls() const;

    // "&Filter ein": the checks of rows 2 and 3; true when the definition was filled.
    bool filterEin();
    // "&Speichern" / "&Laden" after their file dialogs; false after the message.
    bool saveTo(const QString& path);
    bool loadFrom(const QString& path);

    QComboBox* fieldBox(int row) const { return m_field[row]; }
    QComboBox* operatorBox(int row) const { return m_op[row]; }
    QLineEdit* termEdit(int row) const { return m_term[row]; }
    QCheckBox* activeBox(int row) const { return row == 1 ? m_active2 : m_active3; }
    QComboBox* linkBox(int n) const { return n == 0 ? m_link1 : m_link2; }
    QCheckBox* partialBox() const { return m_partial; }
    QCheckBox* negateBox() const { return m_negate; }
    QPushButton* filterButton() const { return m_filterEin; }
    QPushButton* saveButton() const { return m_save; }

private:
    void updateRows();
    void updateButtons();
    QString chooseFile(bool save);

    app::Session& m_session;
    std::array<QComboBox*, 3> m_field{};
    std::array<QComboBox*, 3> m_op{};
    std::array<QLineEdit*, 3> m_term{};
    QCheckBox* m_active2 = nullptr;
    QCheckBox* m_active3 = nullptr;
    QComboBox* m_link1 = nullptr;
    QComboBox* m_link2 = nullptr;
    QCheckBox* m_partial = nullptr;
    QCheckBox* m_negate = nullptr;
    QPushButton* m_filterEin = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    articles::FilterDefinition m_definition;
};

} // namespace tolvex::ui
