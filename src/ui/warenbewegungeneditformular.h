#pragma once

#include "app/session.h"
#include "movements/listentry.h"
#include "sales/orders.h"

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

class CurrentArticle;
class RemarkBox;

// A component of a bill of materials as the entry dialog takes and gives it.
struct ComponentEntry {
    QString artikelnummer;
    int lager = 0;
    QString lagerort;
    double menge = 0;
    std::array<QString, 4> bemerkungen;
};

// The movement entry dialog: a line of the issue or receipt list, a sales-order position, a
// component of a bill of materials, or only the choice of an article from the table (the finished
// part of a bill of materials). Its rules are those of movements/listentry.
class WarenbewegungenEditFormular : public QDialog {
    Q_OBJECT
public:
    enum class Mode { IssueLine, ReceiptLine, OrderPosition, Component, FinishedPart };

    WarenbewegungenEditFormular(app::Session& session, CurrentArticle& current, Mode mode,
                                QWidget* parent = nullptr, const QString& fertigteil = {});
    ~WarenbewegungenEditFormular() override;

    // "TOLVEX Lager 2 - Stücklistenkomponente/Artikel wählen": the finished part itself is left out
    // of the article choice; `component` loads a component for a change. nullopt on cancel.
    static std::optional<ComponentEntry> editComponent(app::Session& session, CurrentArticle& current,
                                                       const QString& fertigteil,
                                                       const std::optional<ComponentEntry>& component,
                                                       QWidget* parent);
    // "TOLVEX Lager 2 - Stückliste/Fertigteil wählen": only the search tab; the chosen article
    // number or nullopt.
    static std::optional<QString> chooseFinishedPart(app::Session& session, CurrentArticle& current,
                                                     QWidget* parent);

    // Issue and receipt list: loads a line for a change.
    void loadLine(const movements::ListLine& line);
    // The entries as they stand, and the number proposed when the dialog opened.
    movements::EntryInput entryInput() const;
    QString proposal() const { return m_preset.nummer; }
    // Order position: a new position starts with the header's discount, a stored one with its
    // values and the VAT choice ("Ermäßigt" when `reduced`).
    void presetPosition(const QString& discount);
    void loadPosition(const sales::OrderPosition& position, bool reduced);
    sales::PositionInput positionInput() const;
    // Component mode.
    void loadComponent(const ComponentEntry& component);
    ComponentEntry component() const;
    // Finished-part mode: the article taken with "Artikel wählen".
    QString chosenArticle() const;

    // Questions and messages go to message boxes unless a test hands its own asker.
    void setAsker(app::Asker* asker) { m_testAsker = asker; }

    // For tests and the windows that drive the dialog.
    QComboBox* articleBox() const { return m_artikel; }
    QComboBox* locationBox() const { return m_lagerort; }
    QComboBox* serialBox() const { return m_serieWahl; }
    QLineEdit* quantityField() const { return m_menge; }
    QLineEdit* priceField() const { return m_preis; }
    QLineEdit* numberField() const { return m_nummer; }
    QLineEdit* discountField() const { return m_rabatt; }
    QComboBox* vatBox() const { return m_mwst; }
    QComboBox* sortBox() const { return m_sort; }
    QLineEdit* searchTermField() const { return m_suchbegriff; }
    QPushButton* searchButton() const { return m_suchen; }
    QPushButton* takeButton() const { return m_waehlen; }
    QTableView* searchGrid() const { return m_grid; }
    QTabWidget* pages() const { return m_pages; }

public Q_SLOTS:
    void accept() override;

private:
    bool listMode() const { return m_mode == Mode::IssueLine || m_mode == Mode::ReceiptLine; }
    movements::ListMode listKind() const;
    app::Asker& asker();
    QWidget* buildEntryPage();
    QWidget* buildSearchPage();
    void applyPreset();
    void fillArticles();
    void articleChosen();
    void setArticle(const QString& nummer);
    QString currentArticle() const;
    void serialChosen(int index);
    void search();
    void takeMarked();
    void openSearchList();
    void focusField(movements::EntryField field, int index);
    void selectLocation(int lager, const QString& lagerort);

    app::Session& m_session;
    CurrentArticle& m_current;
    const Mode m_mode;
    const QString m_fertigteil;
    movements::EntryPreset m_preset;
    movements::ArticleChoiceModel* m_articles = nullptr;
    locations::LocationChoiceModel* m_receiptLocations = nullptr;
    QList<movements::SerialChoice> m_serials;
    std::unique_ptr<app::Asker> m_guiAsker;
    app::Asker* m_testAsker = nullptr;

    QTabWidget* m_pages = nullptr;
    QWidget* m_entryPage = nullptr;
    QComboBox* m_vorgang = nullptr;
    QDateEdit* m_datum = nullptr;
    QComboBox* m_sort = nullptr;
    QComboBox* m_artikel = nullptr;
    std::array<QLineEdit*, 3> m_bezeichnungen{};
    QComboBox* m_lagerort = nullptr;
    QLineEdit* m_menge = nullptr;
    QLineEdit* m_preis = nullptr;
    QLineEdit* m_rabatt = nullptr; // order position
    QComboBox* m_mwst = nullptr;   // order position: "Normal", "Ermäßigt"
    QComboBox* m_sachbearbeiter = nullptr;
    std::array<RemarkBox*, 4> m_bemerkungen{};
    QLabel* m_nummerCaption = nullptr;
    QLineEdit* m_nummer = nullptr;
    QComboBox* m_serieWahl = nullptr;
    QLineEdit* m_serieText = nullptr;
    QCheckBox* m_haltbarAn = nullptr;
    QDateEdit* m_haltbar = nullptr;

    // "Tabelle/Suchen"
    articles::ArticleListModel* m_searchModel = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_suchfeld = nullptr;
    QLineEdit* m_suchbegriff = nullptr;
    QPushButton* m_suchen = nullptr;
    QPushButton* m_waehlen = nullptr;
    bool m_restart = true;
    QString m_chosen;
};

} // namespace tolvex::ui
