/*
 * Supplies the parts the settings dialogs are built from. SettingsBinder records which widget
 * shows which column of which SettingsEdit and copies values between the held rows and the widgets
 * in both directions. writeSettings and discardSettings fix the order of storing and saving, and
 * of discarding and reloading. NachschlageBox shows one lookup table at a time in a read-only grid
 * and deletes its selected entry. DesignerBox opens the report designer for a chosen project,
 * while scrolled and settingsButtons wrap the pages and add the Save/Close bar.
 */
#include "einstellungenseiten.h"

#include "app/numbers.h"
#include "db/log.h"
#include "dialogs.h"
#include "reports/designersamples.h"
#include "reports/reportui.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "spaltenbreiten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace tolvex::ui {

namespace {

QString catalogueText(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

// Null or invalid values give an empty text, and non-numeric values are shown unchanged. Whole
// numbers below 1e15 in magnitude, for example 12345.0, become "12345". The bound keeps the qint64
// cast in range, and all other numbers go through formatGermanNumber.
QString shownNumber(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    // Running numbers and days without thousands separators; fractions with the decimal comma.
    if (std::trunc(d) == d && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    return app::formatGermanNumber(d);
}

} // namespace

// ------------------------------------------------------------------ SettingsBinder

QLineEdit* SettingsBinder::text(app::SettingsEdit& edit, const QString& column, QWidget* parent) {
    auto* w = new QLineEdit(parent);
    w->setObjectName(QStringLiteral("Edit_") + column);
    // The maximum length is the column's entry width; a width of 0 or less leaves the length
    // unlimited.
    const int width = app::entryWidth(edit.table(), column);
    if (width > 0)
        w->setMaxLength(width);
    // The binding keeps a pointer to the SettingsEdit, so the edit must outlive the binder.
    m_bindings.append({&edit, column, w, Kind::Text});
    return w;
}

QLineEdit* SettingsBinder::number(app::SettingsEdit& edit, const QString& column, QWidget* parent) {
    auto* w = new QLineEdit(parent);
    w->setObjectName(QStringLiteral("Edit_") + column);
    // No length limit is set; the text is parsed only in store().
    w->setAlignment(Qt::AlignRight);
    m_bindings.append({&edit, column, w, Kind::Number});
    return w;
}

QCheckBox* SettingsBinder::flag(app::SettingsEdit& edit, const QString& column, const QString& caption,
                                QWidget* parent) {
    auto* w = new QCheckBox(caption, parent);
    w->setObjectName(QStringLiteral("Check_") + column);
    m_bindings.append({&edit, column, w, Kind::Flag});
    return w;
}

QComboBox* SettingsBinder::choice(app::SettingsEdit& edit, const QString& column, const QStringList& captions,
                                  const QVariantList& values, QWidget* parent) {
    auto* w = new QComboBox(parent);
    w->setObjectName(QStringLiteral("Combo_") + column);
    for (int i = 0; i < captions.size(); ++i)
        w->addItem(captions.at(i), values.value(i));
    m_bindings.append({&edit, column, w, Kind::Choice});
    return w;
}

// Offers 0 to 10 as int data. load() compares data as strings, so a stored "3" matches the item 3.
QComboBox* SettingsBinder::count(app::SettingsEdit& edit, const QString& column, QWidget* parent) {
    QStringList captions;
    QVariantList values;
    for (int i = 0; i <= 10; ++i) {
        captions << QString::number(i);
        values << i;
    }
    return choice(edit, column, captions, values, parent);
}

void SettingsBinder::load() {
    for (const Binding& b : std::as_const(m_bindings)) {
        const QVariant held = b.edit->held().value(b.column);
        switch (b.kind) {
        case Kind::Text:
            static_cast<QLineEdit*>(b.widget)->setText(held.isNull() ? QString() : held.toString());
            break;
        case Kind::Number:
            static_cast<QLineEdit*>(b.widget)->setText(shownNumber(held));
            break;
        case Kind::Flag:
            // Only exactly "J" checks the box; null, "N" or any other value leaves it unchecked.
            static_cast<QCheckBox*>(b.widget)->setChecked(held.toString() == QLatin1String("J"));
            break;
        case Kind::Choice: {
            auto* box = static_cast<QComboBox*>(b.widget);
            int index = -1;
            // The held value is trimmed and matched against each item's data as a string, and the
            // last match wins; "AF1 " matches "AF1". A null value or no match leaves index -1, an
            // empty combo.
            for (int i = 0; i < box->count() && !held.isNull(); ++i)
                if (box->itemData(i).toString() == held.toString().trimmed())
                    index = i;
            box->setCurrentIndex(index);
            break;
        }
        }
    }
}

void SettingsBinder::store() {
    for (const Binding& b : std::as_const(m_bindings)) {
        const QVariant held = b.edit->held().value(b.column);
        switch (b.kind) {
        case Kind::Text:
            // Text is always written back, even when it is unchanged.
            b.edit->set(b.column, static_cast<QLineEdit*>(b.widget)->text());
            break;
        case Kind::Number: {
            const QString t = static_cast<QLineEdit*>(b.widget)->text().trimmed();
            // Only edited numbers are written. A held 2 shows as "2", so typing "2" again writes
            // nothing.
            if (t == shownNumber(held))
                break; // untouched: the held value, unrounded
            if (t.isEmpty()) {
                // A null of type Double makes the column NULL instead of an empty string.
                b.edit->set(b.column, QVariant(QMetaType(QMetaType::Double)));
            } else if (const std::optional<double> n = app::parseGermanNumber(t)) {
                b.edit->set(b.column, *n);
            } else {
                b.edit->set(b.column, t); // not a number: the database refuses it
            }
            break;
        }
        case Kind::Flag: {
            const bool on = static_cast<QCheckBox*>(b.widget)->isChecked();
            // The flag is written only when it differs from the held value. A held null with an
            // unchecked box therefore stays null.
            if (on != (held.toString() == QLatin1String("J")))
                b.edit->set(b.column, on ? QStringLiteral("J") : QStringLiteral("N"));
            break;
        }
        case Kind::Choice: {
            auto* box = static_cast<QComboBox*>(b.widget);
            // With no selection, nothing is written, so a held value that is not in the list
            // survives.
            if (box->currentIndex() >= 0)
                b.edit->set(b.column, box->currentData());
            break;
        }
        }
    }
}

void writeSettings(SettingsBinder& fields, app::SettingsEdit& shared, app::SettingsEdit& workstation,
                   const QMap<QString, QString>& changedRights) {
    // Widget values go into the rows before saving. If shared.save throws, the rights changes are
    // not applied and the workstation row is not written.
    fields.store();
    shared.save();
    for (auto it = changedRights.cbegin(); it != changedRights.cend(); ++it)
        workstation.set(it.key(), it.value());
    workstation.save();
}

void discardSettings(SettingsBinder& fields, app::SettingsEdit& shared, app::SettingsEdit& workstation) {
    // Both rows are reset before load(), so the fields show the held values again.
    shared.discard();
    workstation.discard();
    fields.load();
}

QScrollArea* scrolled(QWidget* page) {
    auto* area = new QScrollArea;
    // The page grows with the area; the area owns the page from setWidget on.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

// ------------------------------------------------------------------ NachschlageBox

NachschlageBox::NachschlageBox(const db::Connection& connection, QList<articles::LookupTable> tables,
                               QWidget* parent)
    : QGroupBox(QStringLiteral("Nachschlagetabelle"), parent), m_connection(connection),
      m_tables(std::move(tables)) {
    setObjectName(QStringLiteral("GroupNachschlagetabelle"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Welche Tabelle bearbeiten.."), this));
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("ComboNachschlagetabelle"));
    for (const articles::LookupTable& t : std::as_const(m_tables))
        m_choice->addItem(t.caption);
    top->addWidget(m_choice, 1);
    m_delete = new QPushButton(QStringLiteral("&Löschen"), this);
    m_delete->setObjectName(QStringLiteral("ButtonLoeschen"));
    m_delete->setEnabled(false);
    top->addWidget(m_delete);
    layout->addLayout(top);
    m_model = new QSqlQueryModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridNachschlagetabelle"));
    m_grid->setModel(m_model);
    keepColumnsReadable(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);
    connect(m_choice, &QComboBox::activated, this, [this] { openChosen(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteCurrent(); });
}

const articles::LookupTable& NachschlageBox::chosen() const {
    // qMax maps "no selection" (-1) to the first table.
    return m_tables.at(qMax(0, m_choice->currentIndex()));
}

void NachschlageBox::openChosen() {
    // closeTable() first clears the model and sets m_open to false, so a failure below leaves the
    // box closed.
    closeTable();
    const articles::LookupTable& t = chosen();
    try {
        m_model->setQuery(articles::openLookupTable(m_connection, t));
        // QSqlQueryModel fetches rows lazily. Fetching everything makes rowCount complete before
        // it is used for selection and deletion.
        while (m_model->canFetchMore())
            m_model->fetchMore();
        const int hidden = m_model->record().indexOf(QStringLiteral("WELCHES_FELD"));
        // Every column's hidden state is set again, so switching tables shows columns hidden
        // before. WELCHES_FELD is hidden only for the remarks table, and indexOf gives -1 when
        // that column is absent.
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_grid->setColumnHidden(c, t.isRemarks() && c == hidden);
        if (m_model->rowCount() > 0)
            m_grid->selectRow(0);
        m_open = true;
        m_delete->setEnabled(true);
    } catch (const db::DbError& e) {
        m_delete->setEnabled(false);
        showDbError(this, catalogueText(msgkey::TabelleNichtGeoeffnet), e);
    }
}

void NachschlageBox::closeTable() {
    m_model->clear();
    m_open = false;
}

void NachschlageBox::deleteCurrent() {
    const QModelIndex current = m_grid->currentIndex();
    if (!m_open || m_model->rowCount() == 0 || !current.isValid())
        return;
    const articles::LookupTable t = chosen();
    // The key is read from the table's keyColumn in the current row before the user is asked.
    const QString entry = m_model->record(current.row()).value(t.keyColumn).toString();
    if (t.customer && m_model->data(m_model->index(current.row(), 0)).toString().isEmpty())
        return; // an empty customer group is not offered for deletion
    if (!askYesNo(this, catalogueText(msgkey::NachschlagebegriffLoeschen)))
        return;
    try {
        if (t.isLocationTypes() && beforeLocationTypeCheck)
            beforeLocationTypeCheck();
        // StillRequired shows a notice and leaves the list as it is, without reloading.
        if (articles::deleteLookupEntry(m_connection, t, entry) == articles::LookupDeletion::StillRequired) {
            inform(this, settings::message(msg::BegriffNochZugeordnet));
            return;
        }
    } catch (const db::DbError& e) {
        // A database error is only logged; the code goes on and reloads the list.
        db::logHandled(e, "lookup entry not deleted; the list is shown again");
    }
    const int row = current.row();
    openChosen();
    if (m_model->rowCount() > 0)
        m_grid->selectRow(qMin(row, m_model->rowCount() - 1));
}

// ------------------------------------------------------------------ DesignerBox

DesignerBox::DesignerBox(app::Session& session, QList<reports::DesignerChoice> choices, bool customer,
                         QWidget* parent)
    : QGroupBox(QStringLiteral("Im Designer zu bearbeitender Report"), parent), m_session(session),
      m_choices(std::move(choices)), m_customer(customer) {
    auto* layout = new QHBoxLayout(this);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("ComboDesignerReport"));
    for (const reports::DesignerChoice& c : std::as_const(m_choices))
        m_choice->addItem(c.caption, c.project);
    // The first choice is preselected. With no choices the index is -1, currentData is empty, and
    // openDesigner returns.
    m_choice->setCurrentIndex(m_choices.isEmpty() ? -1 : 0);
    layout->addWidget(m_choice, 1);
    m_button = new QPushButton(QStringLiteral("&Designer"), this);
    m_button->setObjectName(QStringLiteral("ButtonDesigner"));
    m_button->setToolTip(QStringLiteral("Report-Designer-ermöglicht die Änderung der Reportvorlagen"));
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &DesignerBox::openDesigner);
}

void DesignerBox::openDesigner() {
    const QString project = m_choice->currentData().toString();
    if (project.isEmpty())
        return;
    ReportUi frontend(this);
    std::unique_ptr<reports::ReportControl> control =
        m_customer ? reports::customerReportControl(m_session, frontend)
                   : reports::warehouseReportControl(m_session, frontend);
    reports::PrintJobSpec job;
    job.title = m_choice->currentText();
    job.project = project;
    // The project type comes from the extension, without regard to case: "x.LBL" gives Label,
    // ".crd" gives Card, and anything else gives List.
    job.type = project.endsWith(QLatin1String(".lbl"), Qt::CaseInsensitive)   ? reports::ProjectType::Label
               : project.endsWith(QLatin1String(".crd"), Qt::CaseInsensitive) ? reports::ProjectType::Card
                                                                              : reports::ProjectType::List;
    // The designer runs with sample data from designerSample, chosen by project and by whether it
    // is a customer report.
    job.data = reports::designerSample(m_session, project, m_customer);
    job.designer = true;
    control->run(job);
}

QWidget* settingsButtons(QWidget* dialog, const std::function<void()>& save,
                         const std::function<void()>& close) {
    auto* bar = new QWidget(dialog);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes both buttons to the right edge.
    layout->addStretch(1);
    auto* speichern = new QPushButton(QStringLiteral("Speichern"), bar);
    speichern->setObjectName(QStringLiteral("ButtonSpeichern"));
    speichern->setToolTip(QStringLiteral("Speichert alle Einstellungsdaten"));
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"), bar);
    schliessen->setObjectName(QStringLiteral("ButtonSchliessen"));
    schliessen->setToolTip(QStringLiteral("Formular schließen"));
    layout->addWidget(speichern);
    layout->addWidget(schliessen);
    // The dialog is the connection context, so both callbacks are disconnected when the dialog is
    // destroyed. Save only calls save; closing is up to the close callback.
    QObject::connect(speichern, &QPushButton::clicked, dialog, save);
    QObject::connect(schliessen, &QPushButton::clicked, dialog, close);
    return bar;
}

} // namespace tolvex::ui
