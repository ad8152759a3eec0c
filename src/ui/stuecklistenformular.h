#pragma once

#include "app/session.h"
#include "bom/billofmaterials.h"
#include "currentarticle.h"
#include "warenbewegungeneditformular.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tolvex::ui {

// "TOLVEX Lager 2 - Stücklistenverwaltung": the finished articles one at a time (navigator,
// "Fertigteil suchen"), the component grid of the current one with its navigator (new, change and
// delete through the entry dialog), the sum line, copying a list onto another article, and
// printing "Stückliste". Modal; opens on the main window's current article.
class StuecklistenFormular : public QDialog {
    Q_OBJECT
public:
    StuecklistenFormular(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);

    QString fertigteil() const { return m_fertigteil; }
    QTableView* grid() const { return m_grid; }
    QString meldung() const;
    const QList<bom::Component>& komponenten() const { return m_components; }

    // Goes to the finished article `number` (exact match); false when there is no such article.
    bool geheZu(const QString& number);
    // The navigator over the finished articles (article number order).
    void erstes();
    void vorheriges();
    void naechstes();
    void letztes();
    void fertigteilSuchen();

    // The component navigator.
    void neueKomponente();
    void komponenteAendern();
    void komponenteLoeschen();
    void aktualisieren();
    void summe();
    void kopieren();
    void einfuegen();
    void drucken();

private:
    void build();
    void showArticle(const QString& number);
    void reloadComponents(const QString& keep = {});
    void moveComponent(int row);
    void showOutcome(const bom::Outcome& outcome);
    // The entry dialog for a new component (nullopt) or a change, then the save.
    void editAndSave(const std::optional<ComponentEntry>& component);
    const bom::Component* marked() const;
    // The neighbour of the current finished article in number order, or the first / last article.
    QString neighbour(bool forward, bool fromEnd) const;

    app::Session& m_session;
    CurrentArticle& m_current;
    QString m_fertigteil;
    QString m_kopiert; // the finished article remembered by "Kopieren"
    QList<bom::Component> m_components;

    QLabel* m_nummer = nullptr;
    QLabel* m_gruppe = nullptr;
    QLabel* m_bez1 = nullptr;
    QLabel* m_bez2 = nullptr;
    QLabel* m_bez3 = nullptr;
    QLabel* m_bestand = nullptr;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_einfuegen = nullptr;
    QLabel* m_kopiertLabel = nullptr;
    QComboBox* m_report = nullptr;
    QLabel* m_meldung = nullptr;
};

} // namespace tolvex::ui
