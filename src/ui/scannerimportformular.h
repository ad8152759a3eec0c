#pragma once

#include "app/questions.h"
#include "app/session.h"
#include "movements/movementlist.h"
#include "movements/scannerimport.h"

#include <functional>
#include <memory>

#include <QTableView>
#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace tolvex::movements {
class ListGridModel;
}

namespace tolvex::ui {

class CurrentArticle;

// What the list windows keep for the program run (held by the main window): the customer chosen in
// a header, preselected when a list window opens again, and the clerk and customer of the scanner
// file's "S" and "K" records, which carry over from one import to the next.
struct ListCustomerMemory {
    QString kundennummer;
    movements::ScannerMemory scanner;
};

// The grid of a movement list: an open edit can be posted or cancelled from the navigator.
class ListGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Writes (post) or drops (cancel) the open edit, if any.
    void finishEdit(bool post);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
};

// The movement list window: the scanner list "TOLVEX Lager 2 - Warenbewegungen/Datenimport", the
// issue list "TOLVEX Lager 2 - Warenausgänge/Listenerfassung" and the receipt list
// "TOLVEX Lager 2 - Wareneingänge/Listenerfassung". Lines of the issue and receipt lists are
// entered and changed in the entry dialog; the scanner list is corrected in its grid.
class ScannerImportFormular : public QWidget {
    Q_OBJECT
public:
    ScannerImportFormular(app::Session& session, CurrentArticle& current, movements::ListMode mode,
                          ListCustomerMemory& customer, QWidget* parent = nullptr);
    // Writes the header remarks back to ALSYSTEMPRV.
    ~ScannerImportFormular() override;

    movements::ListMode mode() const { return m_mode; }
    // Re-reads the list, staying on the current line where it still exists.
    void reload();
    // Positions the grid on a line and focuses one of its columns (a column of the table).
    void showLine(qint64 id, const QString& column);

    // The header as the booking of the list takes it.
    QString headerClerk() const;
    std::array<QString, 4> headerRemarks() const;
    QString headerCustomer() const;

    // Questions and messages go to message boxes unless a test hands its own asker.
    void setAsker(app::Asker* asker) { m_testAsker = asker; }

    ListGrid* grid() const { return m_grid; }
    movements::ListGridModel* model() const { return m_model; }
    QAction* insertAction() const { return m_insert; }
    QAction* editAction() const { return m_edit; }
    QAction* deleteAction() const { return m_delete; }
    QPushButton* importButton() const { return m_importieren; }

public Q_SLOTS:
    // "&Buchen": books the open lines of the list.
    void bookList();
    // "&Importieren" (scanner list): reads the scanner file into the list.
    void importScannerFile();
    void insertLine();
    void editLine();
    void deleteLine();
    void clearTable();
    void printList();

private:
    app::Asker& asker();
    void buildHeader(QWidget* parent, QGridLayout* layout);
    // The entry dialog for a new line (`line` empty) or a change; the line is stored after "OK".
    void enterLine(const movements::ListLine& line);
    void move(int row);
    int currentRow() const;
    void saveHeader();

    app::Session& m_session;
    CurrentArticle& m_current;
    const movements::ListMode m_mode;
    ListCustomerMemory& m_customer;
    movements::ListGridModel* m_model = nullptr;
    ListGrid* m_grid = nullptr;
    QComboBox* m_sachbearbeiter = nullptr;
    std::array<QLineEdit*, 4> m_bemerkungen{};
    QComboBox* m_kunde = nullptr;
    QPushButton* m_importieren = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    std::unique_ptr<app::Asker> m_guiAsker;
    app::Asker* m_testAsker = nullptr;
};

} // namespace tolvex::ui
