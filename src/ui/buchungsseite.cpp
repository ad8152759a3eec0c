/*
 * Builds the shared booking page behind the goods receipt, issue and transfer tabs: a form on the
 * left and that kind's movement journal on the right. Showing the page calls enter(), which clears
 * the fields, builds the lists, presets, loads the journal and restores the saved grid layout.
 * "&Buchen" passes the outcome of book() to handle(), which switches on its status. Questions and
 * messages go through asker(): a test asker when one is set, otherwise a GuiAsker created on first
 * use. addBookingPages creates the three pages and sends a template chosen on any page to the page
 * of its own kind.
 */
#include "buchungsseite.h"

#include "analysis/movementhistory.h"
#include "app/numbers.h"
#include "app/rights.h"
#include "articles/articlelist.h"
#include "articles/histories.h"
#include "dialogs.h"
#include "gridlayout.h"
#include "hauptformular.h"
#include "movements/journal.h"
#include "movements/slips.h"
#include "quickbuchformular.h"
#include "reports/catalogue.h"
#include "reports/reportui.h"
#include "settings/messages.h"
#include "tabfolge.h"

#include "spaltenbreiten.h"
#include "warenausgangseite.h"
#include "wareneingangseite.h"
#include "warenumbuchungseite.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tolvex::ui {

using movements::Field;
using movements::Kind;
using movements::Result;
using movements::Severity;
using movements::Status;

namespace {

const settings::MessageCatalogue& cat() {
    // Keyed texts come from the built-in message catalogue, not from the session.
    return settings::MessageCatalogue::builtIn();
}

QString remarkTable(Kind kind) {
    // Transfer, and any value not listed, falls through to the WU table, so every path returns.
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("WE_BEMERKUNGEN");
    case Kind::Issue:
        return QStringLiteral("WA_BEMERKUNGEN");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("WU_BEMERKUNGEN");
}

QString nameOf(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("Wareneingang");
    case Kind::Issue:
        return QStringLiteral("Warenausgang");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("Warenumbuchung");
}

// "Buch.vorlage": its name and tooltip by kind.
QString templateButtonName(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("SpeedBtnEingangVorlage");
    case Kind::Issue:
        return QStringLiteral("SpeedBtnAusgangVorlage");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("SpeedBtnWarenumbuchungVorlage");
}

QString templateButtonTip(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("Ruft bei leerer Menge das Vorlagen-Formular auf oder kopiert die akt. "
                              "Wareneingangsdaten als Vorlage für zukünftige Wareneingänge");
    case Kind::Issue:
        return QStringLiteral("Ruft bei leerer Menge das Vorlagen-Formular auf oder kopiert die akt. "
                              "Warenausgangsdaten als Vorlage für zukünftige Warenausgänge");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("Ruft bei leerer Menge das Vorlagen-Formular auf oder kopiert die akt. "
                          "Warenumbuchungsdaten als Vorlage für zukünftige Warenumbuchungen");
}

} // namespace

// ---------------------------------------------------------------------------------------------

RemarkBox::RemarkBox(const db::Connection& lager, QString table, int field, QWidget* parent)
    : QComboBox(parent), m_lager(lager), m_table(std::move(table)), m_field(field) {
    setEditable(true);
    // NoInsert keeps typed remarks out of the drop-down list; the list is read from the database
    // each time it opens.
    lineEdit()->setMaxLength(30);
    setInsertPolicy(QComboBox::NoInsert);
}

void RemarkBox::setMode(const QString& mode) {
    // The list exists only for fields 1 to 5 unless the mode is "N". Mode "G" makes those fields
    // pick-only. Example: field 3 with "G" is pick-only, while field 7 with "G" stays free text
    // without a list.
    m_withList = m_field <= 5 && mode != QLatin1String("N");
    setEditable(!(m_withList && mode == QLatin1String("G")));
    if (isEditable())
        lineEdit()->setMaxLength(30);
}

void RemarkBox::setValue(const QString& text) {
    // In a pick-only box an unknown text selects the first entry, because findText's -1 becomes 0.
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(std::max(0, findText(text)));
}

void RemarkBox::showPopup() {
    // Field n reads column "B<n>", for example field 3 reads "B3". The typed or chosen text is
    // restored after the list is refilled.
    if (m_withList) {
        const QString text = currentText();
        clear();
        addItems(articles::readRemarks(m_lager, m_table, QStringLiteral("B%1").arg(m_field)));
        setValue(text);
    }
    QComboBox::showPopup();
}

namespace {

// The journal grid: tells when its current row may have come or gone (a new current index, a
// model reset, another model).
class JournalView : public QTableView {
public:
    // The callback runs after a new model, after a reset and after each move of the current index.
    // A new model also gets its columns sized readably first.
    JournalView(std::function<void()> changed, QWidget* parent)
        : QTableView(parent), m_changed(std::move(changed)) {}
    void setModel(QAbstractItemModel* model) override {
        QTableView::setModel(model);
        keepColumnsReadable(this);
        m_changed();
    }
    void reset() override {
        QTableView::reset();
        m_changed();
    }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableView::currentChanged(current, previous);
        m_changed();
    }

private:
    std::function<void()> m_changed;
};

} // namespace

// ---------------------------------------------------------------------------------------------

BuchungsSeite::BuchungsSeite(app::Session& session, Kind kind, ArticleSource article, QWidget* parent)
    : QWidget(parent), m_session(session), m_kind(kind), m_article(std::move(article)) {
    // Object names are built from the kind's name, for example Issue gives "TabSheetWarenausgang"
    // and "EditWarenausgangMenge".
    const QString name = nameOf(kind);
    setObjectName(QStringLiteral("TabSheet") + name);
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 0);
    m_form = new QGridLayout;
    left->addLayout(m_form);

    m_datum = new QDateEdit(this);
    m_datum->setObjectName(QStringLiteral("DatePicker") + name);
    m_datum->setCalendarPopup(true);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    addRow(kind == Kind::Receipt ? QStringLiteral("Eingangsdatum")
           : kind == Kind::Issue ? QStringLiteral("Ausgangsdatum")
                                 : QStringLiteral("Umbuch.datum"),
           m_datum);
    m_menge = new QLineEdit(this);
    m_menge->setObjectName(QStringLiteral("Edit") + name + QStringLiteral("Menge"));
    // The filter is only watched here for a double click on the quantity, which goes to
    // quantityDoubleClicked.
    m_menge->installEventFilter(this);
    addRow(QStringLiteral("Menge"), m_menge);
    // textEdited fires only for user typing, so presets never trigger the missing-rights notice.
    connect(m_menge, &QLineEdit::textEdited, this, &BuchungsSeite::onMengeEdited);
    connect(m_menge, &QLineEdit::textChanged, this, [this](const QString& t) {
        // textChanged also fires for preset and template text. Both buttons need the booking right
        // and a non-empty quantity.
        const bool allowed = app::WarehouseRights::from(m_session.rights()).booking;
        m_buchen->setEnabled(allowed && !t.isEmpty());
        m_abbrechen->setEnabled(allowed && !t.isEmpty());
    });

    // The tab's own fields (locations, price, customer) come between quantity and number.
    m_extra = new QWidget(this);
    auto* extra = new QGridLayout(m_extra);
    extra->setContentsMargins(0, 0, 0, 0);
    // The extra panel spans both columns of the form, so each tab lays out its own fields inside
    // it.
    m_form->addWidget(m_extra, m_row++, 0, 1, 2);

    m_nummer = new QLineEdit(this);
    m_nummer->setObjectName(QStringLiteral("Edit") + name + QStringLiteral("Nummer"));
    m_nummer->setMaxLength(30);
    // The number caption stays empty until presetCommon gives it the tab's text.
    m_nummerCaption = new QLabel(this);
    m_form->addWidget(m_nummerCaption, m_row, 0);
    m_form->addWidget(m_nummer, m_row++, 1);
    m_sachbearbeiter = new QComboBox(this);
    m_sachbearbeiter->setObjectName(QStringLiteral("CmbBox") + name + QStringLiteral("Sachbearbeiter"));
    m_sachbearbeiter->setEditable(true);
    m_sachbearbeiter->lineEdit()->setMaxLength(30);
    addRow(QStringLiteral("Sachbearbeiter"), m_sachbearbeiter);
    for (int i = 0; i < 10; ++i) {
        // Box i is remark field i + 1, so the ten boxes read columns B1 to B10.
        m_bemerkungen[i] = new RemarkBox(m_session.lager(), remarkTable(kind), i + 1, this);
        m_bemerkungen[i]->setObjectName(QStringLiteral("CmbBox%1Bemerkung%2").arg(name).arg(i + 1));
        m_bemerkungCaptions[i] = new QLabel(this);
        addRow(m_bemerkungCaptions[i], m_bemerkungen[i]);
    }
    m_drucken = new QCheckBox(name + QStringLiteral("s-Report drucken"), this);
    m_drucken->setObjectName(QStringLiteral("ChkBox") + name + QStringLiteral("Drucken"));
    m_form->addWidget(m_drucken, m_row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    m_buchen = new QPushButton(QStringLiteral("&Buchen"), this);
    m_buchen->setObjectName(QStringLiteral("Btn") + name + QStringLiteral("Buchen"));
    m_abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    m_abbrechen->setObjectName(QStringLiteral("Btn") + name + QStringLiteral("Abbrechen"));
    m_vorlage = new QPushButton(QStringLiteral("Buch.vorlage"), this);
    m_vorlage->setObjectName(templateButtonName(kind));
    m_vorlage->setToolTip(templateButtonTip(kind));
    buttons->addWidget(m_buchen);
    buttons->addWidget(m_abbrechen);
    buttons->addWidget(m_vorlage);
    left->addLayout(buttons);
    left->addStretch(1);
    connect(m_buchen, &QPushButton::clicked, this, &BuchungsSeite::onBuchen);
    connect(m_abbrechen, &QPushButton::clicked, this, &BuchungsSeite::onAbbrechen);
    connect(m_vorlage, &QPushButton::clicked, this, &BuchungsSeite::onVorlage);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    m_letzte = new QLabel(this);
    m_letzte->setObjectName(QStringLiteral("Label") + name + QStringLiteral("Letzte"));
    right->addWidget(m_letzte);
    auto* gridHead = new QHBoxLayout;
    m_gridCaption = new QLabel(kind == Kind::Receipt ? QStringLiteral("Wareneingänge")
                               : kind == Kind::Issue ? QStringLiteral("Warenausgänge")
                                                     : QStringLiteral("Warenumbuchungen"),
                               this);
    gridHead->addWidget(m_gridCaption, 1);
    m_druckenJournal = new QPushButton(QStringLiteral("Dr&ucken"), this);
    m_druckenJournal->setObjectName(QStringLiteral("Btn") + name + QStringLiteral("Drucken"));
    gridHead->addWidget(m_druckenJournal);
    right->addLayout(gridHead);
    // "Dr&ucken" of the journal only while the grid has a current row.
    m_grid = new JournalView(
        [this, button = QPointer<QPushButton>(m_druckenJournal)] {
            // Both the grid and the button are checked before use; the QPointer turns null once
            // the button is deleted.
            if (m_grid && button)
                button->setEnabled(m_grid->currentIndex().isValid());
        },
        this);
    m_grid->setObjectName(QStringLiteral("DBGrid") + name);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false); // one Tab leaves the grid
    right->addWidget(m_grid, 1);
    m_journal = new movements::JournalModel(kind, this);
    m_grid->setModel(m_journal);
    // Column captions follow this kind's journal as named in the session settings.
    keepColumnsReadable(m_grid, analysis::captionsOf(kind == Kind::Receipt ? analysis::Journal::Eingang
                                                     : kind == Kind::Issue ? analysis::Journal::Ausgang
                                                                           : analysis::Journal::Umbuch,
                                                     m_session.settings()));
    m_layout = new GridLayoutKeeper(m_session, m_grid,
                                    kind == Kind::Receipt ? QStringLiteral("WE")
                                    : kind == Kind::Issue ? QStringLiteral("WA")
                                                          : QStringLiteral("WU"));
    // The layout is saved (right click) only while the grid shows the journal.
    m_layout->setSaveCondition([this] { return m_grid->model() == m_journal; });
    connect(m_druckenJournal, &QPushButton::clicked, this, &BuchungsSeite::printMarked);
    // Both buttons start disabled until a quantity appears.
    m_buchen->setEnabled(false);
    m_abbrechen->setEnabled(false);
    // The journal print button starts enabled only if the grid already has a current row.
    m_druckenJournal->setEnabled(m_grid->currentIndex().isValid());
}

BuchungsSeite::~BuchungsSeite() = default;

void BuchungsSeite::addRow(const QString& caption, QWidget* field) {
    addRow(new QLabel(caption, this), field);
}

void BuchungsSeite::addRow(QLabel* caption, QWidget* field) {
    // The buddy lets a mnemonic in the caption move focus to its field. Each row advances m_row.
    caption->setBuddy(field);
    m_form->addWidget(caption, m_row, 0);
    m_form->addWidget(field, m_row++, 1);
}

app::Asker& BuchungsSeite::asker() {
    // A set test asker always wins over the GUI one.
    if (m_testAsker)
        return *m_testAsker;
    if (!m_guiAsker)
        m_guiAsker = std::make_unique<GuiAsker>(this);
    return *m_guiAsker;
}

movements::FlowOptions BuchungsSeite::flowOptions() {
    movements::FlowOptions o;
    // Slips printed during a booking flow use this page as the report parent.
    o.print = [this](const movements::PrintRequest& r) { return printBookingSlip(this, m_session, r); };
    return o;
}

movements::Remarks BuchungsSeite::remarks() const {
    movements::Remarks r;
    // All ten values are collected, including those of hidden boxes.
    for (int i = 0; i < 10; ++i)
        r[i] = m_bemerkungen[i]->value();
    return r;
}

void BuchungsSeite::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_keysWindow is null only before the first show, so the tab order and the application-wide
    // filter are set up once.
    if (!m_keysWindow) {
        // The fields in the order they are laid out (the tab's own fields included); the booking
        // keys of this tab's window come here first while the tab is shown.
        setTabOrderFromLayout(this);
        QCoreApplication::instance()->installEventFilter(this);
    }
    // The window is recorded on every show, so eventFilter compares against the window the page is
    // in now.
    m_keysWindow = window();
    // Every show starts fresh: the fields are cleared and preset again, and the journal is
    // reloaded.
    enter();
}

namespace {

// Alt+B (the mnemonic of "&Buchen") and Ctrl+Return / Ctrl+Enter.
bool isBookingKey(const QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    // The keypad flag is removed, so Ctrl with the keypad Enter counts like Ctrl+Return.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    return (k->key() == Qt::Key_B && mods == Qt::AltModifier) ||
           ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::ControlModifier);
}

} // namespace

bool BuchungsSeite::eventFilter(QObject* watched, QEvent* event) {
    // The double click is not consumed; the quantity field still receives it.
    if (watched == m_menge && event->type() == QEvent::MouseButtonDblClick)
        quantityDoubleClicked();
    // While this tab is shown its "&Buchen" takes the booking keys of its window before the
    // window's shortcuts (the menu "&Bearbeiten" has Alt+B too) and before the focused field:
    // the override claims the key, the key press books.
    // The click is queued so that an edit of the serial table ended by the key is stored first.
    auto* receiver = qobject_cast<QWidget*>(watched);
    // The filter sees events for every object in the application. Only widgets in this visible
    // page's window are taken, so other windows and hidden tabs keep their keys.
    if (receiver && isBookingKey(event) && isVisible() && receiver->window() == m_keysWindow) {
        event->accept();
        // Both the override and the key press are consumed, but only the press clicks, so one
        // keystroke makes one booking.
        if (event->type() == QEvent::KeyPress)
            QMetaObject::invokeMethod(m_buchen, &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BuchungsSeite::enter() {
    // Clearing comes before the lists and preset, so the preset values are not wiped afterwards.
    clearFields();
    buildLists();
    preset();
    loadJournal();
    m_layout->apply();
    // A fixed quantity disables its field, and focus goes to the location field instead.
    // focusField does nothing when fieldWidget yields null.
    focusField(m_menge->isEnabled() ? Field::Menge : Field::Lagerort, -1);
}

void BuchungsSeite::presetCommon(const QString& nummer, const QString& nummerCaption, const QString& menge,
                                 bool mengeFixed, const QStringList& clerks, bool drucken, int visibleRemarks,
                                 const QStringList& captions) {
    m_nummerCaption->setText(nummerCaption);
    m_nummer->setText(nummer);
    m_datum->setDate(QDate::currentDate());
    m_menge->setText(menge);
    m_menge->setEnabled(!mengeFixed);
    m_sachbearbeiter->clear();
    m_sachbearbeiter->addItems(clerks);
    // The first clerk is selected, or none when the list is empty.
    m_sachbearbeiter->setCurrentIndex(clerks.isEmpty() ? -1 : 0);
    m_drucken->setChecked(drucken);
    m_visibleRemarks = visibleRemarks;
    m_remarkCaptions = captions;
    // The lookup mode comes from the session settings and applies to all ten boxes.
    const QString mode = m_session.settings().text(QStringLiteral("WEWAWU_NACHSCHLAGEFELDER_MODUS"));
    for (int i = 0; i < 10; ++i) {
        m_bemerkungen[i]->setMode(mode);
        // Boxes at or beyond visibleRemarks are hidden. Example: 3 shows remarks 1 to 3. A missing
        // caption gives an empty label text.
        m_bemerkungen[i]->setVisible(i < visibleRemarks);
        m_bemerkungCaptions[i]->setVisible(i < visibleRemarks);
        m_bemerkungCaptions[i]->setText(captions.value(i));
    }
}

void BuchungsSeite::clearFields() {
    m_datum->setDate(QDate::currentDate());
    m_menge->clear();
    m_nummer->clear();
    m_sachbearbeiter->setEditText(QString());
    for (RemarkBox* b : m_bemerkungen) {
        // The drop-down entries are removed as well; showPopup reads them again when needed.
        b->clear();
        b->setValue(QString());
    }
    // The tab's own fields are cleared by clearOwnFields.
    clearOwnFields();
}

void BuchungsSeite::loadJournal() {
    const QString a = artikel();
    m_journal->load(m_session.lager(), m_session.settings(), a);
    // Column visibility is taken from the model after each load, so it follows the current
    // settings.
    for (int c = 0; c < m_journal->columnCount(); ++c)
        m_grid->setColumnHidden(c, m_journal->isHidden(c));
    const QDate last = movements::lastMovement(m_session.lager(), m_kind, a);
    // The date of the kind's latest movement for this article is shown in German format.
    m_letzte->setText((m_kind == Kind::Receipt ? QStringLiteral("Letzter Wareneingang: ")
                       : m_kind == Kind::Issue ? QStringLiteral("Letzter Warenausgang: ")
                                               : QStringLiteral("Letzte Warenumbuchung: ")) +
                      app::formatGermanDate(last));
}

QWidget* BuchungsSeite::fieldWidget(Field field, int index) const {
    switch (field) {
    case Field::Datum:
        return m_datum;
    case Field::Menge:
        return m_menge;
    case Field::Nummer:
        return m_nummer;
    case Field::Sachbearbeiter:
        return m_sachbearbeiter;
    case Field::Bemerkung:
        // Remark indexes run from 0 to 9. Any other index, or any field not handled here, gives
        // null.
        return index >= 0 && index < 10 ? m_bemerkungen[index] : nullptr;
    default:
        break;
    }
    return nullptr;
}

void BuchungsSeite::focusField(Field field, int index) {
    if (QWidget* w = fieldWidget(field, index))
        w->setFocus();
}

void BuchungsSeite::handle(const Result& r) {
    switch (r.status) {
    case Status::Booked:
        // gebucht is emitted before clearing, so listeners get the article that was booked.
        emit gebucht(artikel());
        clearFields();
        loadJournal();
        // A follow-up prepares the page again as on entering, with fresh lists and presets.
        if (r.followUp)
            enter();
        return;
    case Status::Refused:
        // A refusal keeps the entries and puts focus on the field it names.
        if (r.severity == Severity::Information)
            asker().inform(r.message);
        else
            asker().error(r.message);
        focusField(r.focus, r.focusIndex);
        return;
    case Status::Stopped:
        // A stop without text ends silently.
        if (!r.message.isEmpty())
            asker().inform(r.message);
        return;
    case Status::LocationStockRefused:
        locationStockRefused(r);
        return;
    case Status::Failed:
        // Depending on clearAfterFailure the entries are kept or cleared. The journal is read
        // again and the failure is shown with its detail.
        if (clearAfterFailure())
            clearFields();
        loadJournal();
        asker().failure(r.message, r.detail);
        return;
    }
}

void BuchungsSeite::onBuchen() {
    try {
        handle(book());
    } catch (const app::QuestionUnanswered&) {
        // A closed question box: nothing written; the entries stay for another try.
        return;
    }
}

void BuchungsSeite::onAbbrechen() {
    // Unlike enter(), cancelling does not rebuild the lists, reload the journal or restore the
    // layout.
    clearFields();
    preset();
    focusField(m_menge->isEnabled() ? Field::Menge : Field::Lagerort, -1);
}

void BuchungsSeite::showCustomerPieces(std::initializer_list<QWidget*> pieces) const {
    const bool kunden = app::WarehouseRights::from(m_session.rights()).customers;
    // The customer fields are shown only with the customers right and hidden otherwise.
    for (QWidget* w : pieces)
        w->setVisible(kunden);
}

void BuchungsSeite::onMengeEdited() {
    if (!app::WarehouseRights::from(m_session.rights()).booking)
        asker().inform(cat().text(msgkey::KeineWeWaBuchungsrechte));
}

void BuchungsSeite::onVorlage() {
    try {
        // An empty quantity means the user wants to choose a template rather than save one.
        if (m_menge->text().isEmpty()) {
            openTemplates();
            return;
        }
        const Result r = saveAsTemplate();
        // A failed insert ends the save silently; a saved template leaves the entries as they are.
        if (r.status == Status::Refused || r.status == Status::Stopped)
            handle(r);
    } catch (const app::QuestionUnanswered&) {
        // A closed question box: nothing saved.
        return;
    }
}

void BuchungsSeite::openTemplates() {
    QuickbuchFormular w(m_session, m_kind, artikel(), m_visibleRemarks, m_remarkCaptions, this);
    // The dialog uses the same test asker as this page.
    w.setAsker(m_testAsker);
    if (w.exec() != QDialog::Accepted || !w.chosen())
        return;
    // When a target is set, addBookingPages routes the template to the page of its kind; without
    // one it is applied here.
    if (m_templateTarget)
        m_templateTarget(*w.chosen());
    else
        applyTemplate(*w.chosen());
}

void BuchungsSeite::applyTemplate(const movements::BookingTemplate& t) {
    const std::optional<movements::TemplateFill> fill =
        movements::fillFromTemplate(t, currentLists(), m_visibleRemarks);
    if (!fill) {
        asker().inform(movements::templateNotUsableMessage());
        return;
    }
    m_menge->setText(fill->menge);
    m_sachbearbeiter->setEditText(fill->sachbearbeiter);
    chooseEntries(*fill);
    // Only visible remarks are filled, and never more than ten.
    for (int i = 0; i < m_visibleRemarks && i < 10; ++i)
        m_bemerkungen[i]->setValue(fill->bemerkungen[i]);
}

void BuchungsSeite::printMarked() {
    const QModelIndex i = m_grid->currentIndex();
    // A row of another model shown in the grid is never printed.
    if (!i.isValid() || m_grid->model() != m_journal)
        return;
    const int question = m_kind == Kind::Receipt ? msg::WareneingangReportDrucken
                         : m_kind == Kind::Issue ? msg::WarenausgangReportDrucken
                                                 : msg::WarenumbuchungReportDrucken;
    if (asker().ask(app::Question{cat().text(question), {}}) != app::Answer::Yes)
        return;
    // The serials right decides whether serial numbers go into the printed request.
    const bool serials = app::WarehouseRights::from(m_session.rights()).serials;
    if (!printBookingSlip(this, m_session, m_journal->printRequest(i.row(), serials))) {
        // The error names the slip of this page's kind.
        const int failure = m_kind == Kind::Receipt ? msg::WareneingangsbelegDruckFehler
                            : m_kind == Kind::Issue ? msg::WarenausgangsbelegDruckFehler
                                                    : msg::WarenumbuchungsbelegDruckFehler;
        asker().error(cat().text(failure));
    }
}

// ---------------------------------------------------------------------------------------------

bool printBookingSlip(QWidget* parent, app::Session& session, const movements::PrintRequest& request) {
    ReportUi frontend(parent);
    return movements::printSlip(session, frontend, request);
}

void addBookingPages(app::Session& session, CurrentArticle& current, QTabWidget* pages) {
    // A booking is announced by the session after its commit; the main window re-reads its list.
    const BuchungsSeite::ArticleSource article = [&current] { return current.number(); };
    auto* receipt = new WareneingangSeite(session, article, pages);
    auto* issue = new WarenausgangSeite(session, article, pages);
    auto* transfer = new WarenumbuchungSeite(session, article, pages);
    pages->addTab(receipt, QStringLiteral("Wareneingang"));
    pages->addTab(issue, QStringLiteral("Warenausgang"));
    pages->addTab(transfer, QStringLiteral("Warenumbuchung"));
    // A copied template switches to the page of its kind, prepared as on entering it, and fills it.
    const BuchungsSeite::TemplateTarget target = [pages, receipt, issue,
                                                  transfer](const movements::BookingTemplate& t) {
        // Transfer and Issue choose their pages; any other kind goes to the receipt page.
        BuchungsSeite* page = t.kind == Kind::Transfer ? static_cast<BuchungsSeite*>(transfer)
                              : t.kind == Kind::Issue  ? static_cast<BuchungsSeite*>(issue)
                                                       : static_cast<BuchungsSeite*>(receipt);
        const bool wasCurrent = pages->currentWidget() == page;
        pages->setCurrentWidget(page); // entering a page prepares it
        // Switching to a visible page shows it, and its showEvent calls enter(). When the page was
        // already current or stays hidden, no show event comes, so it is entered here before the
        // template fills it.
        if (wasCurrent || !page->isVisible())
            page->enter();
        page->applyTemplate(t);
    };
    for (BuchungsSeite* page : {static_cast<BuchungsSeite*>(receipt), static_cast<BuchungsSeite*>(issue),
                                static_cast<BuchungsSeite*>(transfer)})
        page->setTemplateTarget(target);
}

} // namespace tolvex::ui
