/*
 * Runs the filter definition dialog: up to three rows of field, operator and search term, rows two
 * and three switched on by their "Aktiv" boxes and joined by link lists, plus partial-string and
 * negation flags. Each toggle goes through updateRows(), which sets which controls are enabled and
 * then updates the buttons. run() shows the dialog modally; "&Filter ein" checks the rows in
 * filterEin(), stores controls() in m_definition and accepts, and run() returns that definition
 * with its columns. Saving and loading pick a .tlf file in the shared folder, then read or write
 * it through the articles filter-file functions.
 */
#include "filterformular.h"

#include "dialogs.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

namespace {

// Preselected in the first field list; when no entry has this text, the first entry is used
// instead.
const QString kStartField = QStringLiteral("Artikelbezeichnung [ARTIKELBEZEICHNUNG1]");

} // namespace

// A modal tool window, so it stays above the window that opened it.
FilterFormular::FilterFormular(app::Session& session, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_session(session) {
    setObjectName(QStringLiteral("FilterFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Filterdefinition"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Feld"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Operator"), this), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Filterbegriff"), this), 0, 4);
    const QStringList entries = articles::fieldEntries(m_session);
    // Row i lies on grid row 1 + 2*i, so the rows take grid rows 1, 3 and 5. The link lists sit on
    // rows 2 and 4 between them, the "Aktiv" boxes in column 0 and the captions in column 1.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        m_field[i] = new QComboBox(this);
        m_field[i]->setObjectName(QStringLiteral("CmbBoxFilterfeld") + n);
        m_field[i]->addItems(entries);
        m_field[i]->view()->setMinimumWidth(300);
        m_op[i] = new QComboBox(this);
        m_op[i]->setObjectName(QStringLiteral("CmbBoxOperator") + n);
        m_op[i]->addItems(articles::filterOperators());
        m_term[i] = new QLineEdit(this);
        m_term[i]->setObjectName(QStringLiteral("EditFilterbegriff") + n);
        m_term[i]->setMaxLength(articles::FilterDefinition::kValueLength);
        grid->addWidget(new QLabel(QStringLiteral("Filterfeld") + n, this), 1 + 2 * i, 1);
        grid->addWidget(m_field[i], 1 + 2 * i, 2);
        grid->addWidget(m_op[i], 1 + 2 * i, 3);
        grid->addWidget(m_term[i], 1 + 2 * i, 4);
    }
    // findText gives -1 when the text is missing, which is mapped to index 0.
    const int start = m_field[0]->findText(kStartField);
    m_field[0]->setCurrentIndex(start >= 0 ? start : 0);

    m_active2 = new QCheckBox(QStringLiteral("Aktiv"), this);
    m_active2->setObjectName(QStringLiteral("ChkBoxAktiv2"));
    m_active2->setToolTip(QStringLiteral("Zweites Filterfeld aktivieren"));
    m_active3 = new QCheckBox(QStringLiteral("Aktiv"), this);
    m_active3->setObjectName(QStringLiteral("ChkBoxAktiv3"));
    m_active3->setToolTip(QStringLiteral("Drittes Filterfeld aktvieren"));
    grid->addWidget(m_active2, 3, 0);
    grid->addWidget(m_active3, 5, 0);
    m_link1 = new QComboBox(this);
    m_link1->setObjectName(QStringLiteral("CmbBoxVerknuepfung1"));
    m_link2 = new QComboBox(this);
    m_link2->setObjectName(QStringLiteral("CmbBoxVerknuepfung2"));
    for (QComboBox* link : {m_link1, m_link2})
        link->addItems(articles::filterLinks());
    // Both link lists get the same items, so the index that m_link1 passes to it through the
    // connection below picks the same entry.
    m_link2->setEnabled(false); // follows the first link
    grid->addWidget(m_link1, 2, 2);
    grid->addWidget(m_link2, 4, 2);
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);

    m_partial = new QCheckBox(QStringLiteral("Teilstring-Filterung"), this);
    m_partial->setObjectName(QStringLiteral("ChkBoxTeilstring"));
    m_partial->setToolTip(QStringLiteral("Nutzen Sie die Joker \"%\" und/oder \"_\" zur Filterung"));
    m_negate = new QCheckBox(QStringLiteral("NOT (Filterbedingung)"), this);
    m_negate->setObjectName(QStringLiteral("ChkBoxNot"));
    m_negate->setToolTip(QStringLiteral("Zeigt alle Datensätze, die NICHT der Filterbedingung entsprechen"));
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_partial);
    flags->addWidget(m_negate);
    flags->addStretch();
    layout->addLayout(flags);

    auto* buttons = new QHBoxLayout;
    m_filterEin = new QPushButton(QStringLiteral("&Filter ein"), this);
    m_filterEin->setObjectName(QStringLiteral("BtnFilterEin"));
    m_filterEin->setDefault(true);
    m_save = new QPushButton(QStringLiteral("&Speichern"), this);
    m_save->setObjectName(QStringLiteral("BtnSpeichern"));
    m_save->setToolTip(QStringLiteral("Speichern Sie die Filter-Einstellungen"));
    m_load = new QPushButton(QStringLiteral("&Laden"), this);
    m_load->setObjectName(QStringLiteral("BtnLaden"));
    m_load->setToolTip(QStringLiteral("Laden Sie gespeicherte Filter"));
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtnAbbrechen"));
    buttons->addWidget(m_filterEin);
    buttons->addWidget(m_save);
    buttons->addWidget(m_load);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Unchecking row two also unchecks row three, so row three is never left checked without row
    // two.
    connect(m_active2, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_active3->setChecked(false);
        updateRows();
    });
    connect(m_active3, &QCheckBox::toggled, this, [this] { updateRows(); });
    // Switching partial matching on moves every operator list to its first entry; updateRows()
    // then disables the operator lists.
    connect(m_partial, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            for (QComboBox* op : m_op)
                op->setCurrentIndex(0);
        updateRows();
    });
    connect(m_link1, &QComboBox::currentIndexChanged, m_link2, &QComboBox::setCurrentIndex);
    // Only the first term decides whether filtering and saving are possible.
    connect(m_term[0], &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // The dialog is accepted only when filterEin() succeeded, so m_definition is set whenever
    // run() sees Accepted.
    connect(m_filterEin, &QPushButton::clicked, this, [this] {
        if (filterEin())
            accept();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile(true);
        if (!path.isEmpty())
            saveTo(path);
    });
    connect(m_load, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile(false);
        if (!path.isEmpty())
            loadFrom(path);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the starting state: rows two and three disabled, and both buttons off while the first
    // term is empty.
    updateRows();
}

void FilterFormular::updateRows() {
    const bool two = m_active2->isChecked();
    // Row three counts only when row two is active, even if its box is still checked.
    const bool three = two && m_active3->isChecked();
    const bool partial = m_partial->isChecked();
    m_active3->setEnabled(two);
    m_link1->setEnabled(two);
    // The first row is always active.
    const std::array<bool, 3> active = {true, two, three};
    for (int i = 0; i < 3; ++i) {
        m_field[i]->setEnabled(active[i]);
        m_term[i]->setEnabled(active[i]);
        m_op[i]->setEnabled(active[i] && !partial);
    }
    updateButtons();
}

void FilterFormular::updateButtons() {
    const bool term = !m_term[0]->text().isEmpty();
    m_filterEin->setEnabled(term);
    m_save->setEnabled(term);
}

// The operators of all three rows are copied. Field and value are copied only for rows below
// rowCount(), so inactive rows keep their default field and value.
articles::FilterDefinition FilterFormular::controls() const {
    articles::FilterDefinition d;
    d.partial = m_partial->isChecked();
    d.negate = m_negate->isChecked();
    d.link1 = m_link1->currentText();
    d.link2 = m_link2->currentText();
    d.row2Active = m_active2->isChecked();
    d.row3Active = d.row2Active && m_active3->isChecked();
    for (int i = 0; i < 3; ++i) {
        d.rows[i].op = m_op[i]->currentText();
        if (i < d.rowCount()) {
            d.rows[i].field = m_field[i]->currentText();
            d.rows[i].value = m_term[i]->text();
        }
    }
    return d;
}

// The result is cleared first so that it comes only from this run's "&Filter ein".
std::optional<articles::FilterDefinition> FilterFormular::run() {
    m_definition = {};
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    m_field[0]->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_definition.withColumns();
}

bool FilterFormular::filterEin() {
    const settings::MessageCatalogue& cat = settings::MessageCatalogue::builtIn();
    bool ok = true;
    // Both checks run, so both messages can appear.
    if (m_active2->isChecked() && m_term[1]->text().isEmpty()) {
        showError(this, cat.text(msg::Filterfeld2OhneWert));
        ok = false;
    }
    if (m_active2->isChecked() && m_active3->isChecked() && m_term[2]->text().isEmpty()) {
        showError(this, cat.text(msg::Filterfeld3OhneWert));
        ok = false;
    }
    if (!ok)
        return false;
    const articles::FilterDefinition d = controls();
    // A negative index means the list shows no entry, for example after loadFrom() found no entry
    // with the saved caption. The message numbers rows from one (i = 0 is reported as 1).
    for (int i = 0; i < d.rowCount(); ++i) {
        if (m_field[i]->currentIndex() < 0) {
            warn(this, cat.text(msgkey::FilterFeldFehlt).arg(i + 1));
            m_field[i]->setFocus();
            return false;
        }
    }
    m_definition = d;
    return true;
}

// Returns an empty path when the user cancels. Callers then neither save nor load.
QString FilterFormular::chooseFile(bool save) {
    const QString folder = m_session.folders().shared;
    const QString mask = QStringLiteral("*.tlf");
    QString path;
    if (save) {
        QFileDialog dialog(this, QString(), folder, mask);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("tlf"));
        // Without a typed suffix, the save dialog appends ".tlf". The list of chosen files is
        // checked before its first entry is taken.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    } else {
        path = QFileDialog::getOpenFileName(this, QString(), folder, mask);
    }
    // Files named without a folder are read from the program folder.
    QDir::setCurrent(m_session.folders().program);
    return path;
}

bool FilterFormular::saveTo(const QString& path) {
    const settings::MessageCatalogue& cat = settings::MessageCatalogue::builtIn();
    QString error;
    // The writer reports why it failed through the error text.
    if (articles::writeFilterFile(path, controls(), &error))
        return true;
    // Text the file cannot hold is a fault of the filter; anything else one of writing.
    if (error == QLatin1String("Windows-1252"))
        showError(this, cat.text(msg::FilterNichtSpeicherbar));
    else
        showError(this, cat.text(msg::FilterdateiSchreibfehler), error);
    // A message has already been shown.
    return false;
}

// On a failed read the controls keep their current values, m_definition is cleared, and only a
// "not allowed" outcome adds a detail naming the file.
bool FilterFormular::loadFrom(const QString& path) {
    const settings::MessageCatalogue& cat = settings::MessageCatalogue::builtIn();
    const articles::FilterFile file = articles::readFilterFile(path, articles::visibleListColumns(m_session));
    if (file.outcome != articles::FilterFile::Read) {
        m_definition = {};
        const QString detail = file.outcome == articles::FilterFile::NotAllowed
                                   ? cat.text(msgkey::NameNichtErlaubt).arg(file.name)
                                   : QString();
        showError(this, cat.text(msg::FilterdateiFehlerhaft), detail);
        return false;
    }
    const articles::FilterDefinition& d = file.definition;
    // Partial matching is set before the operators, because switching it on resets every operator.
    // Setting the operators afterwards keeps the ones loaded from the file.
    m_partial->setChecked(d.partial);
    m_negate->setChecked(d.negate);
    // An unknown link text gives index -1, which leaves the list without a selection.
    m_link1->setCurrentIndex(m_link1->findText(d.link1));
    m_link2->setCurrentIndex(m_link2->findText(d.link2));
    // Row two is set before row three, because unchecking row two also unchecks row three.
    m_active2->setChecked(d.row2Active);
    m_active3->setChecked(d.row3Active);
    const std::array<bool, 3> active = {true, d.row2Active, d.row3Active};
    for (int i = 0; i < 3; ++i) {
        m_op[i]->setCurrentIndex(m_op[i]->findText(d.rows[i].op));
        // A list takes the entry of the same text, none when the caption has changed since.
        m_field[i]->setCurrentIndex(active[i] ? m_field[i]->findText(d.rows[i].field) : 0);
        m_term[i]->setText(active[i] ? d.rows[i].value : QString());
    }
    // The toggled signals fire only on a change, so the enabled states are set here for the loaded
    // values in any case.
    updateRows();
    return true;
}

} // namespace tolvex::ui
