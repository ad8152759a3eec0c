#pragma once

#include "app/session.h"
#include "movements/booking.h"
#include "movements/templates.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;

namespace tolvex::movements {
class JournalModel;
}

namespace tolvex::ui {

class GridLayoutKeeper;
class CurrentArticle;

// A remark box of the booking tabs: remarks 1 to 5 offer the remembered texts of their field,
// read when the list is opened (WEWAWU_NACHSCHLAGEFELDER_MODUS "O" open, "G" closed, "N" none).
class RemarkBox : public QComboBox {
    Q_OBJECT
public:
    RemarkBox(const db::Connection& lager, QString table, int field, QWidget* parent = nullptr);
    void setMode(const QString& mode);
    QString value() const { return currentText(); }
    void setValue(const QString& text);

protected:
    void showPopup() override;

private:
    const db::Connection& m_lager;
    QString m_table;
    int m_field;
    bool m_withList = true;
};

// What the three booking tabs share: date, quantity, number, clerk, ten remarks, the print box,
// "&Buchen" and "&Abbrechen", the article's last movement date and its journal grid. Entering the
// tab prepares it; the booking itself runs in the core.
class BuchungsSeite : public QWidget {
    Q_OBJECT
public:
    using ArticleSource = std::function<QString()>;

    BuchungsSeite(app::Session& session, movements::Kind kind, ArticleSource article,
                  QWidget* parent = nullptr);
    ~BuchungsSeite() override;

    // Entering the tab: clear, build the lists, preset, focus, open the journal.
    void enter();
    // Questions and messages go to message boxes unless a test hands its own asker.
    void setAsker(app::Asker* asker) { m_testAsker = asker; }
    QString artikel() const { return m_article(); }

    // Where "&Kopieren" of the template window sends the chosen template: the main window's page
    // of the template's kind (set by addBookingPages); unset, this tab takes it.
    using TemplateTarget = std::function<void(const movements::BookingTemplate&)>;
    void setTemplateTarget(TemplateTarget target) { m_templateTarget = std::move(target); }
    // Fills the prepared tab from a template: quantity, clerk, the template's entries of the
    // location lists and the visible remarks; the information "nicht mehr verwendet" when an
    // entry is no longer offered (the tab stays prepared and unfilled). Nothing is booked.
    void applyTemplate(const movements::BookingTemplate& t);

signals:
    // After a committed booking: the main window re-reads its article list.
    void gebucht(const QString& artikelnummer);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tab's own parts.
    virtual void buildLists() = 0;
    virtual void preset() = 0;
    virtual movements::Result book() = 0;
    virtual QWidget* fieldWidget(movements::Field field, int index) const;
    virtual void clearOwnFields() {}
    virtual void locationStockRefused(const movements::Result&) {}
    // Whether a failed booking clears the entries (receipt, issue) or keeps them (transfer).
    virtual bool clearAfterFailure() const { return true; }
    virtual void quantityDoubleClicked() {}
    // "Buch.vorlage" with "Menge" filled: saves the entries as a template (asks first).
    virtual movements::Result saveAsTemplate() = 0;
    // The tab's location lists as they are built now, and choosing the entries of a template.
    virtual movements::TemplateLists currentLists() const = 0;
    virtual void chooseEntries(const movements::TemplateFill& fill) = 0;

    app::Asker& asker();
    movements::FlowOptions flowOptions();
    movements::Remarks remarks() const;
    // Common presets: number and its caption, date, quantity, clerks, print box, remark boxes.
    // The customer-number field with its caption and "A.K.": shown only with the customer module
    // (KUNDEN_ZEIGEN), from the start on.
    void showCustomerPieces(std::initializer_list<QWidget*> pieces) const;
    void presetCommon(const QString& nummer, const QString& nummerCaption, const QString& menge,
                      bool mengeFixed, const QStringList& clerks, bool drucken, int visibleRemarks,
                      const QStringList& captions);
    void clearFields();
    void loadJournal();
    void handle(const movements::Result& r);
    void focusField(movements::Field field, int index);
    // Adds a labelled row to the entry form.
    void addRow(const QString& caption, QWidget* field);
    void addRow(QLabel* caption, QWidget* field);
    QWidget* extraArea() const { return m_extra; }

    app::Session& m_session;
    const movements::Kind m_kind;
    ArticleSource m_article;
    QDateEdit* m_datum = nullptr;
    QLineEdit* m_menge = nullptr;
    QLabel* m_nummerCaption = nullptr;
    QLineEdit* m_nummer = nullptr;
    QComboBox* m_sachbearbeiter = nullptr;
    std::array<QLabel*, 10> m_bemerkungCaptions{};
    std::array<RemarkBox*, 10> m_bemerkungen{};
    QCheckBox* m_drucken = nullptr;
    QPushButton* m_buchen = nullptr;
    QPushButton* m_abbrechen = nullptr;
    QPushButton* m_druckenJournal = nullptr;
    QPushButton* m_vorlage = nullptr; // "Buch.vorlage"
    QLabel* m_letzte = nullptr;
    QLabel* m_gridCaption = nullptr;
    QTableView* m_grid = nullptr;
    movements::JournalModel* m_journal = nullptr;
    GridLayoutKeeper* m_layout = nullptr;

private:
    void onBuchen();
    void onAbbrechen();
    void onMengeEdited();
    void printMarked();
    void onVorlage();
    void openTemplates();

    QGridLayout* m_form = nullptr;
    QWidget* m_extra = nullptr;
    int m_row = 0;
    std::unique_ptr<app::Asker> m_guiAsker;
    app::Asker* m_testAsker = nullptr;
    QString m_entered; // article the tab was last prepared for
    int m_visibleRemarks = 10;
    QStringList m_remarkCaptions;
    TemplateTarget m_templateTarget;
    QPointer<QWidget> m_keysWindow; // the window whose keys Alt+B and Ctrl+Return book here
};

// The pages "Wareneingang", "Warenausgang" and "Warenumbuchung" as tabs of the main window's page
// control, on the window's current article; a booking re-reads the article list.
void addBookingPages(app::Session& session, CurrentArticle& current, QTabWidget* pages);

// Prints the slip of a booking through the report engine; false on a failure (the engine has
// shown its message).
bool printBookingSlip(QWidget* parent, app::Session& session, const movements::PrintRequest& request);

} // namespace tolvex::ui
