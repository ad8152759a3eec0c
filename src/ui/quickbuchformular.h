#pragma once

#include "app/session.h"
#include "movements/templates.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTableWidget;
class QPushButton;

namespace tolvex::ui {

// "TOLVEX Lager 2 - Buchungsvorlagen f. ...": the article's booking templates of one kind, opened
// modally from "Buch.vorlage" of a booking tab. "&Kopieren" closes it with the marked template
// chosen (the tab then fills itself), "L&öschen      " deletes the marked one, "&Abbrechen" closes
// it without a choice.
class QuickbuchFormular : public QDialog {
    Q_OBJECT
public:
    // `visibleRemarks` and `remarkCaptions` are those of the tab: remark column n is shown only
    // when remark field n of the tab is visible, with the tab's caption.
    QuickbuchFormular(app::Session& session, movements::Kind kind, QString artikelnummer, int visibleRemarks,
                      const QStringList& remarkCaptions, QWidget* parent = nullptr);
    ~QuickbuchFormular() override;

    // Questions and messages go to message boxes unless a test hands its own asker.
    void setAsker(app::Asker* asker) { m_testAsker = asker; }
    // The template "&Kopieren" chose; nothing after "&Abbrechen" or when there was none.
    const std::optional<movements::BookingTemplate>& chosen() const { return m_chosen; }

private:
    void reload();
    void copyMarked();
    void deleteMarked();
    app::Asker& asker();

    app::Session& m_session;
    const movements::Kind m_kind;
    const QString m_artikel;
    QList<movements::BookingTemplate> m_list;
    QTableWidget* m_grid = nullptr;
    // The value of each grid column for a template.
    std::vector<std::function<QString(const movements::BookingTemplate&)>> m_values;
    std::optional<movements::BookingTemplate> m_chosen;
    std::unique_ptr<app::Asker> m_guiAsker;
    app::Asker* m_testAsker = nullptr;
};

// The window's title by kind.
QString quickbuchTitle(movements::Kind kind);

} // namespace tolvex::ui
