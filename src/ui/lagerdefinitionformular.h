#pragma once

#include "app/session.h"
#include "locations/generator.h"

#include <QWidget>
#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tolvex::ui {

// The generator window "TOLVEX Lager 2 - Lager Definition", page "Lager erstellen": a block of
// locations from a shelf layout in one of four kinds, with the live preview of the first name.
class LagerDefinitionFormular : public QWidget {
    Q_OBJECT
public:
    explicit LagerDefinitionFormular(app::Session& session, QWidget* parent = nullptr);

    // The inputs as the window holds them.
    locations::GeneratorInput input() const;
    void setKind(locations::GeneratorKind kind);
    // "Lagerorte init.": the defaults of the chosen kind.
    void initialise();
    // "Lagerorte erstellen".
    void create();

Q_SIGNALS:
    void locationsCreated();

private:
    void applyKind();
    void updatePreview();

    app::Session& m_session;
    locations::GeneratorKind m_kind = locations::GeneratorKind::Kleinteile;
    QButtonGroup* m_kinds = nullptr;
    QLabel* m_heading = nullptr;
    QSpinBox* m_lager = nullptr;
    std::array<QLabel*, 3> m_countCaptions{};
    std::array<QLabel*, 3> m_startCaptions{};
    std::array<QLabel*, 3> m_nameCaptions{};
    std::array<QSpinBox*, 3> m_counts{};
    std::array<QSpinBox*, 3> m_starts{};
    std::array<QLineEdit*, 3> m_names{};
    QComboBox* m_separator1 = nullptr;
    QComboBox* m_separator2 = nullptr;
    QLineEdit* m_preview = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_init = nullptr;
};

} // namespace tolvex::ui
