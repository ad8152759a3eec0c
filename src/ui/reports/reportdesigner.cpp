/*
 * Edits a report project file in a dialog with tabs for page, bands, tables, sums and a first-page
 * preview, plus a side list of names to insert. The constructor loads the project into m_project,
 * builds every tab, then fills the widgets with the load functions. Each tab has a build, a load
 * (project to widgets) and a store (widgets to project) function. m_bandShown and m_tableShown
 * remember which band and table the widgets hold, so a store writes them back before a switch.
 * m_loading stops the combo-change handlers from running while widgets are refilled. Preview and
 * save both run storeAll and compile first, then check that the project's text parses back.
 */
#include "reportdesigner.h"

#include "dialogs.h"
#include "reports/job.h"
#include "reports/painter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tolvex::ui {

using namespace tolvex::reports;

namespace {

// The order matters: the band combo's index is passed straight to bandAt, which maps 0 to 4 onto
// page header, report header, body, report footer and page footer.
const char* const bandNames[] = {"Seitenkopf", "Berichtskopf", "Karte / Etikett", "Berichtsfuss",
                                 "Seitenfuss"};
// Offered names only; the paper combo is editable, so storePage also accepts sizes typed as width
// x height.
const char* const paperNames[] = {"A3", "A4", "A5", "A6", "Letter", "Legal"};
// The first entry is empty, so a new column's format combo, created with an empty current text,
// starts with no format chosen.
const char* const formats[] = {"",      "text",      "zahl", "zahl:2",   "zahl:3",  "ganz",
                               "datum", "datumzeit", "zeit", "waehrung", "prozent", "barcode"};
// EX, EY, EW and EH must stay consecutive: loadBand writes geometry into EX + c for c = 0..3, and
// insertName loops from EX to EOptions. ECount is 7, matching the seven headers given in
// buildBandTab.
enum ElementColumn { EKind, EX, EY, EW, EH, EOptions, EContent, ECount };
// Indices of the column table; the seven entries before CCount match the seven headers set in
// buildTableTab.
enum ColumnColumn { CField, CCaption, CWidth, CAlign, CFormat, CSum, CWrap, CCount };

// Millimetre spin box with one decimal unless told otherwise; the caller sets the parent by adding
// it to a layout.
QDoubleSpinBox* spin(double min, double max, double step = 1, int decimals = 1) {
    auto* s = new QDoubleSpinBox;
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setDecimals(decimals);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

// Returns an empty string for a cell with no item, for example a cell that holds only a combo or
// check box widget.
QString text(const QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

// Each call creates a new item; setItem replaces any item already in the cell, and the table owns
// the new one.
void setText(QTableWidget* t, int row, int column, const QString& value) {
    t->setItem(row, column, new QTableWidgetItem(value));
}

// Starts with no rows; rows come from the load functions or from the Neu button made by
// rowButtons.
QTableWidget* table(const QStringList& headers) {
    auto* t = new QTableWidget(0, int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

// Builds the Neu, Entfernen, Nach oben and Nach unten buttons for one table. addRow is called
// after a blank row has been inserted and must fill that row's cells. The Neu button's object name
// is the table's name plus "Neu", for example "ElementeNeu".
QWidget* rowButtons(QTableWidget* t, const std::function<void(int)>& addRow) {
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(QStringLiteral("&Neu"));
    add->setObjectName(t->objectName() + QStringLiteral("Neu"));
    auto* remove = new QPushButton(QStringLiteral("&Entfernen"));
    auto* up = new QPushButton(QStringLiteral("Nach oben"));
    auto* down = new QPushButton(QStringLiteral("Nach unten"));
    l->addWidget(add);
    l->addWidget(remove);
    l->addWidget(up);
    l->addWidget(down);
    l->addStretch();
    QObject::connect(add, &QPushButton::clicked, t, [t, addRow] {
        // Inserts below the selected row, or at the end when none is selected: with row 2 selected
        // the new row becomes 3; with no selection and 4 rows it becomes 4.
        const int row = t->currentRow() >= 0 ? t->currentRow() + 1 : t->rowCount();
        t->insertRow(row);
        addRow(row);
        t->setCurrentCell(row, 0);
    });
    // Does nothing without a selected row; the row's items and cell widgets go with it.
    QObject::connect(remove, &QPushButton::clicked, t, [t] {
        if (t->currentRow() >= 0)
            t->removeRow(t->currentRow());
    });
    // Swaps the selected row with the one delta rows away. Items are swapped whole, while cell
    // widgets stay where they are and only their values are exchanged.
    auto move = [t](int delta) {
        const int row = t->currentRow();
        const int to = row + delta;
        // The top row cannot move up and the last row cannot move down; an unselected table is
        // left alone.
        if (row < 0 || to < 0 || to >= t->rowCount())
            return;
        for (int c = 0; c < t->columnCount(); ++c) {
            // takeItem removes an item from the table without deleting it, so both items can be
            // put back in each other's cells.
            QTableWidgetItem* a = t->takeItem(row, c);
            QTableWidgetItem* b = t->takeItem(to, c);
            t->setItem(row, c, b);
            t->setItem(to, c, a);
            QWidget* wa = t->cellWidget(row, c);
            QWidget* wb = t->cellWidget(to, c);
            // Only combo and check box widgets are handled. A combo's value moves as its current
            // text, so for a non-editable combo the text must be one of its entries.
            if (wa || wb) { // combo boxes and check boxes keep their values by text
                auto* ca = qobject_cast<QComboBox*>(wa);
                auto* cb = qobject_cast<QComboBox*>(wb);
                if (ca && cb) {
                    const QString x = ca->currentText();
                    ca->setCurrentText(cb->currentText());
                    cb->setCurrentText(x);
                }
                auto* ka = qobject_cast<QCheckBox*>(wa);
                auto* kb = qobject_cast<QCheckBox*>(wb);
                if (ka && kb) {
                    const bool x = ka->isChecked();
                    ka->setChecked(kb->isChecked());
                    kb->setChecked(x);
                }
            }
        }
        // Keeps the selection on the moved row, so repeated clicks keep moving the same row.
        t->setCurrentCell(to, t->currentColumn());
    };
    QObject::connect(up, &QPushButton::clicked, t, [move] { move(-1); });
    QObject::connect(down, &QPushButton::clicked, t, [move] { move(1); });
    return box;
}

// The table takes ownership of the widget. An editable combo shows any current text. A
// non-editable one keeps its first entry, selected by addItems, when the text is not in the list.
QComboBox* comboCell(QTableWidget* t, int row, int column, const QStringList& items, const QString& current,
                     bool editable = false) {
    auto* c = new QComboBox;
    c->addItems(items);
    c->setEditable(editable);
    c->setCurrentText(current);
    t->setCellWidget(row, column, c);
    return c;
}

QCheckBox* checkCell(QTableWidget* t, int row, int column, bool checked) {
    auto* c = new QCheckBox;
    c->setChecked(checked);
    t->setCellWidget(row, column, c);
    return c;
}

// Reads a combo's text, or falls back to the cell's item text when the cell holds no combo.
QString comboText(const QTableWidget* t, int row, int column) {
    auto* c = qobject_cast<QComboBox*>(t->cellWidget(row, column));
    return c ? c->currentText() : text(t, row, column);
}

// False when the cell holds no check box.
bool checked(const QTableWidget* t, int row, int column) {
    auto* c = qobject_cast<QCheckBox*>(t->cellWidget(row, column));
    return c && c->isChecked();
}

// Inverse of alignOf; both use the words offered in the alignment combo, so a value survives a
// load and store round trip.
QString alignName(Align a) {
    return a == Align::Right    ? QStringLiteral("rechts")
           : a == Align::Center ? QStringLiteral("mitte")
                                : QStringLiteral("links");
}

// Any text other than "rechts" or "mitte", including an empty one, gives Align::Left.
Align alignOf(const QString& s) {
    return s == QLatin1String("rechts")  ? Align::Right
           : s == QLatin1String("mitte") ? Align::Center
                                         : Align::Left;
}

} // namespace

// When the file exists but fails to load, the error is shown and an empty Project is used. The
// new-project defaults below are applied only when the file does not exist, so that project keeps
// no title and no tables.
ReportDesigner::ReportDesigner(const QString& projectPath, const QString& title, const DesignData& data,
                               QWidget* parent)
    : QDialog(parent), m_path(projectPath), m_data(data) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("Designer - %1 (%2)").arg(title, QFileInfo(projectPath).fileName()));
    const QFileInfo info(projectPath);
    if (info.exists()) {
        const Outcome o = loadProject(info.absolutePath(), info.fileName(), &m_project);
        if (!o.ok()) {
            showError(this, o.message + QStringLiteral("\nDas Projekt wird neu begonnen."));
            m_project = Project{};
        }
    }
    // Set after loading, so the path given here always decides the file name and type, whatever
    // the file contained.
    m_project.fileName = projectPath;
    m_project.type = projectTypeOfFile(projectPath);
    // A new list project gets one table with the first six data fields as columns: with ten
    // fields, the loop stops once the sixth column is added; with three fields, all three are
    // used.
    if (!info.exists()) { // a new project: a title and, for lists, one table with every field
        m_project.title = title;
        if (m_project.type == ProjectType::List) {
            Table t;
            for (const QString& f : data.fields) {
                Column c;
                c.field = f;
                c.caption = f;
                t.columns.append(c);
                if (t.columns.size() >= 6)
                    break;
            }
            m_project.tables.append(t);
        }
        // The Outcome of compile is not checked here.
        m_project.compile();
    }

    // The build calls must come before any load call, because the load functions fill widgets that
    // the build functions create. Their order is the order of the tabs.
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter;
    m_tabs = new QTabWidget;
    buildPageTab(m_tabs);
    buildBandTab(m_tabs);
    buildTableTab(m_tabs);
    buildSumTab(m_tabs);
    buildPreviewTab(m_tabs);
    split->addWidget(m_tabs);

    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(new QLabel(QStringLiteral("Felder und Variablen (Doppelklick fügt ein):")));
    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("FelderVariablen"));
    sideLayout->addWidget(m_fields);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split);
    // Called after m_fields exists, since fillFieldList clears and fills it.
    fillFieldList();
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertName(item->data(Qt::UserRole).toString()); });

    auto* buttons = new QDialogButtonBox;
    QPushButton* saveButton = buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("Speichern"));
    buttons->addButton(QStringLiteral("S&chließen"), QDialogButtonBox::RejectRole);
    // The dialog closes only when save succeeds; on failure save has already shown the message and
    // the dialog stays open with the edits.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Opening the preview tab renders again from the current widgets. The tab is recognised by the
    // object name set in buildPreviewTab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index)->objectName() == QLatin1String("Vorschau"))
            renderPreview();
    });

    // Runs once all widgets exist; loadBand and loadTable set m_bandShown and m_tableShown, which
    // later store calls depend on.
    loadPage();
    loadBand();
    loadTable();
    loadSums();
    resize(1150, 720);
}

// Each entry shows the name with its kind, such as "Seite  (Report)", while Qt::UserRole holds
// only the bare name that a double click passes to insertName.
void ReportDesigner::fillFieldList() {
    m_fields->clear();
    auto add = [this](const QString& name, const QString& kind) {
        auto* item = new QListWidgetItem(QStringLiteral("%1  (%2)").arg(name, kind));
        item->setData(Qt::UserRole, name);
        m_fields->addItem(item);
    };
    for (const QString& f : m_data.fields)
        add(f, QStringLiteral("Feld"));
    for (const auto& [name, value] : m_data.variables)
        add(name, QStringLiteral("Variable"));
    // Report variables always offered, whatever the data provides.
    for (const char* v : {"Seite", "GruppenSeite", "Zeile", "LfdNr", "Datum", "Uhrzeit", "Titel"})
        add(QString::fromLatin1(v), QStringLiteral("Report"));
}

// --------------------------------------------------------------------- page

void ReportDesigner::buildPageTab(QTabWidget* tabs) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The type is shown but cannot be edited; it comes from the file name in the constructor.
    form->addRow(QStringLiteral("Typ:"), new QLabel(projectTypeName(m_project.type)));
    m_title = new QLineEdit;
    form->addRow(QStringLiteral("Titel:"), m_title);
    m_paper = new QComboBox;
    for (const char* p : paperNames)
        m_paper->addItem(QString::fromLatin1(p));
    // Editable so that a custom size like 100x150 can be typed; storePage sends the text through
    // the project parser.
    m_paper->setEditable(true);
    m_paper->setToolTip(QStringLiteral("Papierformat oder Breite x Höhe in mm, zum Beispiel 100x150"));
    form->addRow(QStringLiteral("Papier:"), m_paper);
    m_orientation = new QComboBox;
    m_orientation->addItems({QStringLiteral("hoch"), QStringLiteral("quer")});
    form->addRow(QStringLiteral("Ausrichtung:"), m_orientation);
    // The order left, top, right, bottom matches the QMarginsF arguments used in loadPage and
    // storePage.
    const char* marginNames[] = {"Rand links:", "Rand oben:", "Rand rechts:", "Rand unten:"};
    for (int i = 0; i < 4; ++i) {
        m_margin[i] = spin(0, 100);
        form->addRow(QString::fromLatin1(marginNames[i]), m_margin[i]);
    }
    m_font = new QFontComboBox;
    form->addRow(QStringLiteral("Schrift:"), m_font);
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setRange(3, 100);
    m_fontSize->setSuffix(QStringLiteral(" pt"));
    form->addRow(QStringLiteral("Schriftgröße:"), m_fontSize);
    // The label widgets exist only for label projects; loadPage and storePage test m_labelColumns
    // for null to skip them otherwise.
    if (m_project.type == ProjectType::Label) {
        m_labelColumns = new QSpinBox;
        m_labelColumns->setRange(1, 50);
        m_labelRows = new QSpinBox;
        m_labelRows->setRange(1, 100);
        m_labelWidth = spin(5, 1000);
        m_labelHeight = spin(5, 1000);
        m_labelGapX = spin(0, 100);
        m_labelGapY = spin(0, 100);
        m_labelCopies = new QSpinBox;
        m_labelCopies->setRange(1, 999);
        form->addRow(QStringLiteral("Etiketten je Zeile:"), m_labelColumns);
        form->addRow(QStringLiteral("Etikettenzeilen:"), m_labelRows);
        form->addRow(QStringLiteral("Etikettenbreite:"), m_labelWidth);
        form->addRow(QStringLiteral("Etikettenhöhe:"), m_labelHeight);
        form->addRow(QStringLiteral("Abstand waagrecht:"), m_labelGapX);
        form->addRow(QStringLiteral("Abstand senkrecht:"), m_labelGapY);
        form->addRow(QStringLiteral("Kopien je Datensatz:"), m_labelCopies);
    }
    tabs->addTab(page, QStringLiteral("Seite"));
}

void ReportDesigner::loadPage() {
    m_title->setText(m_project.title);
    // On the editable paper combo this shows the stored name even when it is not one of the
    // offered entries.
    m_paper->setCurrentText(m_project.paperName);
    m_orientation->setCurrentIndex(m_project.landscape ? 1 : 0);
    m_margin[0]->setValue(m_project.margins.left());
    m_margin[1]->setValue(m_project.margins.top());
    m_margin[2]->setValue(m_project.margins.right());
    m_margin[3]->setValue(m_project.margins.bottom());
    m_font->setCurrentFont(QFont(m_project.fontFamily));
    m_fontSize->setValue(m_project.fontSize);
    if (m_labelColumns) {
        m_labelColumns->setValue(m_project.label.columns);
        m_labelRows->setValue(m_project.label.rows);
        m_labelWidth->setValue(m_project.label.width);
        m_labelHeight->setValue(m_project.label.height);
        m_labelGapX->setValue(m_project.label.gapX);
        m_labelGapY->setValue(m_project.label.gapY);
        m_labelCopies->setValue(m_project.label.copies);
    }
}

// Copies the page tab into m_project. When the paper text does not parse, the paper size and name
// stay as they were, and no message is given.
void ReportDesigner::storePage() {
    m_project.title = m_title->text();
    // the paper goes through the parser, which knows the names and "B x H"
    Project paper;
    // Wraps the typed paper in a one-key project text, for example "[Projekt]\nPapier =
    // 100x150\n", so that names and width x height sizes are read by the same rules as a project
    // file.
    if (Project::parse(QStringLiteral("[Projekt]\nPapier = %1\n").arg(m_paper->currentText()),
                       QStringLiteral("p.lst"), &paper)
            .ok()) {
        m_project.paper = paper.paper;
        m_project.paperName = paper.paperName;
    }
    m_project.landscape = m_orientation->currentIndex() == 1;
    m_project.margins =
        QMarginsF(m_margin[0]->value(), m_margin[1]->value(), m_margin[2]->value(), m_margin[3]->value());
    m_project.fontFamily = m_font->currentFont().family();
    m_project.fontSize = m_fontSize->value();
    if (m_labelColumns) {
        m_project.label.columns = m_labelColumns->value();
        m_project.label.rows = m_labelRows->value();
        m_project.label.width = m_labelWidth->value();
        m_project.label.height = m_labelHeight->value();
        // The body band, shown as "Karte / Etikett", is kept as tall as one label.
        m_project.body.height = m_labelHeight->value();
        m_project.label.gapX = m_labelGapX->value();
        m_project.label.gapY = m_labelGapY->value();
        m_project.label.copies = m_labelCopies->value();
    }
}

// --------------------------------------------------------------------- bands

void ReportDesigner::buildBandTab(QTabWidget* tabs) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    m_band = new QComboBox;
    for (const char* b : bandNames)
        m_band->addItem(QString::fromUtf8(b));
    form->addRow(QStringLiteral("Bereich:"), m_band);
    m_bandHeight = spin(0, 1000);
    form->addRow(QStringLiteral("Höhe:"), m_bandHeight);
    m_bandPages = new QComboBox;
    m_bandPages->addItems({QStringLiteral("alle"), QStringLiteral("erste"), QStringLiteral("folgende")});
    form->addRow(QStringLiteral("Seiten:"), m_bandPages);
    m_bandCondition = new QLineEdit;
    m_bandCondition->setPlaceholderText(QStringLiteral("immer"));
    form->addRow(QStringLiteral("Bedingung:"), m_bandCondition);
    l->addLayout(form);
    m_elements = table({QStringLiteral("Art"), QStringLiteral("X / X1"), QStringLiteral("Y / Y1"),
                        QStringLiteral("Breite / X2"), QStringLiteral("Höhe / Y2"),
                        QStringLiteral("Optionen"), QStringLiteral("Inhalt")});
    m_elements->setObjectName(QStringLiteral("Elemente"));
    m_elements->setToolTip(QStringLiteral(
        "Optionen: fett, kursiv, unterstrichen, Schriftgröße, links, mitte, rechts, umbruch; "
        "bei Linie und Rahmen die Strichstärke. Inhalt: Text mit {Feld} oder {Ausdruck|Format}."));
    l->addWidget(m_elements);
    l->addWidget(rowButtons(m_elements, [this](int row) {
        comboCell(m_elements, row, EKind,
                  {QStringLiteral("Text"), QStringLiteral("Barcode"), QStringLiteral("Linie"),
                   QStringLiteral("Rahmen")},
                  QStringLiteral("Text"));
        for (int c : {EX, EY})
            setText(m_elements, row, c, QStringLiteral("0"));
        setText(m_elements, row, EW, QStringLiteral("50"));
        setText(m_elements, row, EH, QStringLiteral("5"));
        setText(m_elements, row, EOptions, QString());
        setText(m_elements, row, EContent, QString());
    }));
    // m_bandShown still holds the previous band here, so storeBand saves the old band's widgets
    // before loadBand shows the new one.
    connect(m_band, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        storeBand();
        loadBand();
    });
    tabs->addTab(page, QStringLiteral("Bereiche"));
}

// Index order follows bandNames. Out-of-range indices give nullptr, which storeBand checks;
// loadBand does not, so it needs the band combo to hold a valid index.
Band* ReportDesigner::bandAt(int index) {
    switch (index) {
    case 0:
        return &m_project.pageHeader;
    case 1:
        return &m_project.reportHeader;
    case 2:
        return &m_project.body;
    case 3:
        return &m_project.reportFooter;
    case 4:
        return &m_project.pageFooter;
    default:
        return nullptr;
    }
}

// Fills the band widgets from the band chosen in the combo. Each element is turned into its
// project-file line, and that line is split into table cells.
void ReportDesigner::loadBand() {
    m_loading = true;
    m_bandShown = m_band->currentIndex();
    const Band* b = bandAt(m_bandShown);
    m_bandHeight->setValue(b->height);
    m_bandPages->setCurrentIndex(int(b->pages));
    m_bandCondition->setText(b->condition);
    m_elements->setRowCount(0);
    for (const Element& e : b->elements) {
        const int row = m_elements->rowCount();
        m_elements->insertRow(row);
        // the line of the project format split into its parts
        const QString line = elementLine(e);
        // For the line "Text = 10 20 50 5 | fett | {Name}" the kind is "Text", the geometry is 10,
        // 20, 50 and 5, the options are "fett" and the content is "{Name}".
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QStringList parts = line.mid(eq + 1).split(QLatin1Char('|'));
        // SkipEmptyParts lets several spaces separate the numbers.
        const QStringList geometry = parts.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        comboCell(m_elements, row, EKind,
                  {QStringLiteral("Text"), QStringLiteral("Barcode"), QStringLiteral("Linie"),
                   QStringLiteral("Rahmen")},
                  line.left(eq).trimmed());
        for (int c = 0; c < 4; ++c)
            setText(m_elements, row, EX + c, geometry.value(c));
        setText(m_elements, row, EOptions, parts.value(1).trimmed());
        // Content that itself holds '|' is joined back together: "{Preis|zahl:2}" splits into
        // "{Preis" and "zahl:2}" and is rejoined to the original.
        setText(m_elements, row, EContent,
                parts.size() > 2 ? QStringList(parts.mid(2)).join(QLatin1Char('|')).trimmed() : QString());
    }
    m_loading = false;
}

// Writes the widgets back into the band last loaded, not the one now chosen in the combo. Each row
// is rebuilt as a project line and parsed, so element rules live in parseElementLine alone.
void ReportDesigner::storeBand() {
    Band* b = bandAt(m_bandShown);
    if (!b)
        return;
    b->height = m_bandHeight->value();
    b->pages = Band::Pages(m_bandPages->currentIndex());
    b->condition = m_bandCondition->text().trimmed();
    b->elements.clear();
    for (int row = 0; row < m_elements->rowCount(); ++row) {
        const QString kind = comboText(m_elements, row, EKind);
        QString line =
            QStringLiteral("%1 = %2 %3 %4 %5 | %6")
                .arg(kind, text(m_elements, row, EX), text(m_elements, row, EY), text(m_elements, row, EW),
                     text(m_elements, row, EH), text(m_elements, row, EOptions));
        // Only Text and Barcode get a content part; for Linie and Rahmen the content cell is
        // ignored.
        if (kind == QLatin1String("Text") || kind == QLatin1String("Barcode"))
            line += QStringLiteral(" | ") + text(m_elements, row, EContent);
        Element e;
        const Outcome o = parseElementLine(line, &e);
        if (o.ok())
            b->elements.append(e);
        else // the line stays in the form; saving and the preview name the fault
            m_elementErrors.append(
                QStringLiteral("%1, Zeile %2: %3").arg(m_band->itemText(m_bandShown)).arg(row + 1).arg(line));
    }
}

// --------------------------------------------------------------------- tables

void ReportDesigner::buildTableTab(QTabWidget* tabs) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    m_table = new QComboBox;
    top->addWidget(new QLabel(QStringLiteral("Tabelle:")));
    top->addWidget(m_table, 1);
    auto* addTable = new QPushButton(QStringLiteral("Tabelle hinzufügen"));
    auto* removeTable = new QPushButton(QStringLiteral("Tabelle entfernen"));
    top->addWidget(addTable);
    top->addWidget(removeTable);
    l->addLayout(top);
    auto* form = new QFormLayout;
    m_tableId = new QLineEdit;
    m_tableParent = new QLineEdit;
    m_tableCaption = new QLineEdit;
    m_rowHeight = spin(1, 300);
    m_indent = spin(0, 200);
    m_header = new QCheckBox(QStringLiteral("Spaltenüberschriften"));
    m_allFields = new QCheckBox(QStringLiteral("Alle Felder der Daten als Spalten"));
    m_totals = new QCheckBox(QStringLiteral("Summenzeile"));
    m_totalsCaption = new QLineEdit;
    m_tableCondition = new QLineEdit;
    m_tableCondition->setPlaceholderText(QStringLiteral("alle Zeilen"));
    form->addRow(QStringLiteral("Kennung (Id):"), m_tableId);
    form->addRow(QStringLiteral("Eltern-Tabelle:"), m_tableParent);
    form->addRow(QStringLiteral("Titel:"), m_tableCaption);
    form->addRow(QStringLiteral("Zeilenhöhe:"), m_rowHeight);
    form->addRow(QStringLiteral("Einzug:"), m_indent);
    form->addRow(QString(), m_header);
    form->addRow(QString(), m_allFields);
    form->addRow(QString(), m_totals);
    form->addRow(QStringLiteral("Summentext:"), m_totalsCaption);
    form->addRow(QStringLiteral("Bedingung:"), m_tableCondition);
    l->addLayout(form);
    m_columns = table({QStringLiteral("Feld"), QStringLiteral("Überschrift"), QStringLiteral("Breite (mm)"),
                       QStringLiteral("Ausrichtung"), QStringLiteral("Format"), QStringLiteral("Summe"),
                       QStringLiteral("Umbruch")});
    m_columns->setObjectName(QStringLiteral("Spalten"));
    l->addWidget(new QLabel(QStringLiteral("Spalten:")));
    l->addWidget(m_columns, 2);
    QStringList formatNames;
    for (const char* f : formats)
        formatNames << QString::fromLatin1(f);
    // A new column takes the first data field as both field and caption, is 25 mm wide,
    // left-aligned, and has no format, sum or wrap. With no data fields the field and caption are
    // empty.
    l->addWidget(rowButtons(m_columns, [this, formatNames](int row) {
        comboCell(m_columns, row, CField, m_data.fields, m_data.fields.value(0), true);
        setText(m_columns, row, CCaption, m_data.fields.value(0));
        setText(m_columns, row, CWidth, QStringLiteral("25"));
        comboCell(m_columns, row, CAlign,
                  {QStringLiteral("links"), QStringLiteral("mitte"), QStringLiteral("rechts")},
                  QStringLiteral("links"));
        comboCell(m_columns, row, CFormat, formatNames, QString(), true);
        checkCell(m_columns, row, CSum, false);
        checkCell(m_columns, row, CWrap, false);
    }));
    m_groups = table({QStringLiteral("Gruppieren nach"), QStringLiteral("Kopfzeile"),
                      QStringLiteral("Fußzeile"), QStringLiteral("Neue Seite")});
    l->addWidget(new QLabel(QStringLiteral("Gruppen:")));
    l->addWidget(m_groups, 1);
    l->addWidget(rowButtons(m_groups, [this](int row) {
        comboCell(m_groups, row, 0, m_data.fields, m_data.fields.value(0), true);
        setText(m_groups, row, 1, QString());
        setText(m_groups, row, 2, QString());
        checkCell(m_groups, row, 3, false);
    }));
    // As with bands, the table last loaded is stored before the newly chosen one is shown.
    connect(m_table, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        storeTable();
        loadTable();
    });
    // Stores the current table first, then appends one with id "T" plus the new count: with two
    // tables the new one is "T3". m_loading keeps the combo's change signals from storing and
    // loading in between.
    connect(addTable, &QPushButton::clicked, this, [this] {
        storeTable();
        Table t;
        t.id = QStringLiteral("T%1").arg(m_project.tables.size() + 1);
        m_project.tables.append(t);
        // -1 means no table is shown, so nothing writes the old table's widgets into the new one
        // before loadTable fills them.
        m_tableShown = -1;
        m_loading = true;
        m_table->addItem(t.id);
        m_table->setCurrentIndex(m_table->count() - 1);
        m_loading = false;
        loadTable();
    });
    // The current widgets are not stored; the removed table's edits are dropped with it.
    connect(removeTable, &QPushButton::clicked, this, [this] {
        const int i = m_table->currentIndex();
        if (i < 0 || i >= m_project.tables.size())
            return;
        m_project.tables.removeAt(i);
        // Clearing m_tableShown keeps a later store from writing the removed table's widgets into
        // the table that moved into its index.
        m_tableShown = -1;
        loadTable();
    });
    tabs->addTab(page, QStringLiteral("Tabellen"));
    // Only list projects can edit tables; for other types the tab stays visible but disabled, and
    // loadTable and storeTable still run.
    if (m_project.type != ProjectType::List)
        page->setEnabled(false);
}

void ReportDesigner::loadTable() {
    m_loading = true;
    // Keeps the chosen position across the refill, clamped to the new count: after removing index
    // 2 of three tables, wanted is 2 and the combo shows index 1. With no tables the clamp gives
    // -1 and everything below is disabled.
    const int wanted = qMax(0, m_table->currentIndex());
    m_table->clear();
    for (const Table& t : m_project.tables)
        m_table->addItem(t.id.isEmpty() ? QStringLiteral("(Tabelle)") : t.id);
    m_table->setCurrentIndex(qMin(wanted, int(m_project.tables.size()) - 1));
    m_tableShown = m_table->currentIndex();
    m_columns->setRowCount(0);
    m_groups->setRowCount(0);
    const bool any = m_tableShown >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_tableId, m_tableParent, m_tableCaption, m_rowHeight,
                                                      m_indent, m_header, m_allFields, m_totals,
                                                      m_totalsCaption, m_tableCondition, m_columns, m_groups})
        w->setEnabled(any);
    if (!any) {
        m_loading = false;
        return;
    }
    const Table& t = m_project.tables[m_tableShown];
    m_tableId->setText(t.id);
    m_tableParent->setText(t.parent);
    m_tableCaption->setText(t.caption);
    m_rowHeight->setValue(t.rowHeight);
    m_indent->setValue(t.indent);
    m_header->setChecked(t.header);
    m_allFields->setChecked(t.allFields);
    m_totals->setChecked(t.totals);
    m_totalsCaption->setText(t.totalsCaption);
    m_tableCondition->setText(t.condition);
    QStringList formatNames;
    for (const char* f : formats)
        formatNames << QString::fromLatin1(f);
    // Field choices for this table come from tableFields under the upper-cased id, so id "pos"
    // looks up "POS". The general field list is used when the id has no entry.
    QStringList fields = m_data.tableFields.value(t.id.toUpper(), m_data.fields);
    for (const Column& c : t.columns) {
        const int row = m_columns->rowCount();
        m_columns->insertRow(row);
        comboCell(m_columns, row, CField, fields, c.field, true);
        setText(m_columns, row, CCaption, c.caption);
        setText(m_columns, row, CWidth, QString::number(c.width));
        comboCell(m_columns, row, CAlign,
                  {QStringLiteral("links"), QStringLiteral("mitte"), QStringLiteral("rechts")},
                  alignName(c.align));
        comboCell(m_columns, row, CFormat, formatNames, c.format.toString(), true);
        checkCell(m_columns, row, CSum, c.sum);
        checkCell(m_columns, row, CWrap, c.wrap);
    }
    for (const Group& g : t.groups) {
        const int row = m_groups->rowCount();
        m_groups->insertRow(row);
        comboCell(m_groups, row, 0, fields, g.expression, true);
        setText(m_groups, row, 1, g.header);
        setText(m_groups, row, 2, g.footer);
        checkCell(m_groups, row, 3, g.newPage);
    }
    m_loading = false;
}

// Does nothing when no table is shown, for example right after adding or removing a table.
void ReportDesigner::storeTable() {
    if (m_tableShown < 0 || m_tableShown >= m_project.tables.size())
        return;
    Table& t = m_project.tables[m_tableShown];
    t.id = m_tableId->text().trimmed();
    t.parent = m_tableParent->text().trimmed();
    t.caption = m_tableCaption->text();
    t.rowHeight = m_rowHeight->value();
    t.indent = m_indent->value();
    t.header = m_header->isChecked();
    t.allFields = m_allFields->isChecked();
    t.totals = m_totals->isChecked();
    t.totalsCaption = m_totalsCaption->text();
    t.condition = m_tableCondition->text().trimmed();
    t.columns.clear();
    for (int row = 0; row < m_columns->rowCount(); ++row) {
        Column c;
        c.field = comboText(m_columns, row, CField).trimmed();
        c.caption = text(m_columns, row, CCaption);
        // Accepts a comma as the decimal sign, so "12,5" gives 12.5. Text that does not parse
        // reads as 0, and widths below 1 mm are raised to 1.
        c.width = qMax(
            1.0,
            QString(text(m_columns, row, CWidth)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        c.align = alignOf(comboText(m_columns, row, CAlign));
        // The Outcome of ValueFormat::parse is not checked here.
        ValueFormat::parse(comboText(m_columns, row, CFormat), &c.format);
        c.sum = checked(m_columns, row, CSum);
        c.wrap = checked(m_columns, row, CWrap);
        t.columns.append(c);
    }
    t.groups.clear();
    for (int row = 0; row < m_groups->rowCount(); ++row) {
        Group g;
        g.expression = comboText(m_groups, row, 0).trimmed();
        g.header = text(m_groups, row, 1);
        g.footer = text(m_groups, row, 2);
        g.newPage = checked(m_groups, row, 3);
        t.groups.append(g);
    }
}

// --------------------------------------------------------------------- sums

void ReportDesigner::buildSumTab(QTabWidget* tabs) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Summen, in Texten als {Name} verwendbar:")));
    m_sums = table({QStringLiteral("Name"), QStringLiteral("Ausdruck"), QStringLiteral("Tabelle"),
                    QStringLiteral("Zurücksetzen")});
    l->addWidget(m_sums);
    l->addWidget(rowButtons(m_sums, [this](int row) {
        // The default name uses the row where the sum is inserted, so a first sum at row 0 is
        // "Summe1".
        setText(m_sums, row, 0, QStringLiteral("Summe%1").arg(row + 1));
        setText(m_sums, row, 1, QString());
        setText(m_sums, row, 2, QString());
        comboCell(m_sums, row, 3,
                  {QStringLiteral("bericht"), QStringLiteral("seite"), QStringLiteral("gruppe")},
                  QStringLiteral("bericht"));
    }));
    tabs->addTab(page, QStringLiteral("Summen"));
}

void ReportDesigner::loadSums() {
    m_sums->setRowCount(0);
    for (const SumDefinition& s : m_project.sums) {
        const int row = m_sums->rowCount();
        m_sums->insertRow(row);
        setText(m_sums, row, 0, s.name);
        setText(m_sums, row, 1, s.expression);
        setText(m_sums, row, 2, s.table);
        // Maps the reset mode to its combo word; any value other than Page or Group is shown as
        // "bericht".
        comboCell(m_sums, row, 3,
                  {QStringLiteral("bericht"), QStringLiteral("seite"), QStringLiteral("gruppe")},
                  s.reset == SumDefinition::Reset::Page    ? QStringLiteral("seite")
                  : s.reset == SumDefinition::Reset::Group ? QStringLiteral("gruppe")
                                                           : QStringLiteral("bericht"));
    }
}

// Rebuilds every sum from the table. A reset text other than "seite" or "gruppe" is stored as
// Reset::Report.
void ReportDesigner::storeSums() {
    m_project.sums.clear();
    for (int row = 0; row < m_sums->rowCount(); ++row) {
        SumDefinition s;
        s.name = text(m_sums, row, 0).trimmed();
        s.expression = text(m_sums, row, 1).trimmed();
        s.table = text(m_sums, row, 2).trimmed();
        const QString reset = comboText(m_sums, row, 3);
        s.reset = reset == QLatin1String("seite")    ? SumDefinition::Reset::Page
                  : reset == QLatin1String("gruppe") ? SumDefinition::Reset::Group
                                                     : SumDefinition::Reset::Report;
        m_project.sums.append(s);
    }
}

// --------------------------------------------------------------------- preview, insertion, saving

void ReportDesigner::buildPreviewTab(QTabWidget* tabs) {
    auto* page = new QWidget;
    // This object name is what the tab-change handler in the constructor checks before rendering.
    page->setObjectName(QStringLiteral("Vorschau"));
    auto* l = new QVBoxLayout(page);
    m_previewError = new QLabel;
    m_previewError->setWordWrap(true);
    m_previewError->setStyleSheet(QStringLiteral("color: #a00000"));
    l->addWidget(m_previewError);
    auto* scroll = new QScrollArea;
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("VorschauSeite"));
    scroll->setWidget(m_preview);
    // Not resizable, so the label keeps the size of the rendered page and the scroll area scrolls
    // over it.
    scroll->setWidgetResizable(false);
    l->addWidget(scroll);
    auto* refresh = new QPushButton(QStringLiteral("&Aktualisieren"));
    connect(refresh, &QPushButton::clicked, this, [this] { renderPreview(); });
    l->addWidget(refresh);
    tabs->addTab(page, QStringLiteral("Vorschau 1. Seite"));
}

// Clears the element errors first, so that compile is skipped only for errors found by this run's
// storeBand.
void ReportDesigner::storeAll() {
    m_elementErrors.clear();
    storePage();
    storeBand();
    storeTable();
    storeSums();
}

// Renders page one of the current state from sample data. It returns the error or layout message,
// which is empty on success. It works on a copy, so compile and the parse check never change
// m_project.
QString ReportDesigner::renderPreview() {
    storeAll();
    Project p = m_project;
    // Elements that did not parse block compile, and all their lines are listed in one message.
    Outcome o = m_elementErrors.isEmpty()
                    ? p.compile()
                    : Outcome::failure(Result::BadProject, QStringLiteral("Ungültige Elemente:\n") +
                                                               m_elementErrors.join(QLatin1Char('\n')));
    // the text of the project must read back as it is (what will be saved)
    if (o.ok())
        o = Project::parse(p.toText(), m_path, &p);
    if (!o.ok()) {
        m_previewError->setText(o.message);
        m_preview->clear();
        return o.message;
    }
    m_previewError->clear();
    // Lays out the sample rows from m_data with the same field names the real job would get from a
    // row source.
    MemoryRowSource rows(m_data.fields, m_data.sampleRows);
    MemoryPageSink sink;
    LayoutOptions options;
    options.title = p.title;
    options.fieldNames = fieldNamesOf(rows);
    Layouter layouter(p, sink, options);
    JobHooks hooks;
    const Variables variables = m_data.variables;
    // The variables are copied into the hook, and each page's scope receives them all.
    hooks.pageVariables = [variables](Scope& s) {
        for (const auto& [name, value] : variables)
            s.defineVariable(name, value);
    };
    QString message;
    // A message from running the rows is shown, but any pages produced are still drawn.
    runRows(layouter, rows, hooks, &message);
    layouter.end();
    if (!message.isEmpty())
        m_previewError->setText(message);
    // With no pages the previous picture stays in the preview label.
    if (sink.pages().isEmpty())
        return message;
    const Page& first = sink.pages().front();
    // Page sizes are in millimetres and are turned into pixels at 90 dpi: a page 210 mm wide is
    // 210 / 25.4 * 90, about 744 pixels.
    const double dpi = 90;
    QImage image(qRound(first.size.width() / 25.4 * dpi), qRound(first.size.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    // Stores the same 90 dpi in the image, 90 / 0.0254, about 3543 dots per metre.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, first, dpi, dpi);
    painter.end();
    m_preview->setPixmap(QPixmap::fromImage(image));
    m_preview->resize(image.size());
    return message;
}

// Puts a double-clicked name from the side list into the current tab. On the tables tab with a
// column selected, the name becomes that column's field. On the bands tab, "{name}" is appended to
// the selected element's content, or to a new default Text element when none is selected. On other
// tabs nothing happens.
void ReportDesigner::insertName(const QString& name) {
    const QString placeholder = QLatin1Char('{') + name + QLatin1Char('}');
    QWidget* page = m_tabs->currentWidget();
    // isAncestorOf tells which tab is shown, since each table lives on exactly one tab page.
    if (page && page->isAncestorOf(m_columns) && m_columns->currentRow() >= 0) {
        if (auto* c = qobject_cast<QComboBox*>(m_columns->cellWidget(m_columns->currentRow(), CField)))
            c->setCurrentText(name);
        return;
    }
    if (page && page->isAncestorOf(m_elements)) {
        int row = m_elements->currentRow();
        if (row < 0) {
            row = m_elements->rowCount();
            m_elements->insertRow(row);
            comboCell(m_elements, row, EKind,
                      {QStringLiteral("Text"), QStringLiteral("Barcode"), QStringLiteral("Linie"),
                       QStringLiteral("Rahmen")},
                      QStringLiteral("Text"));
            // The same defaults as the Neu button: position 0, 0, size 50 by 5 and no options.
            for (int c = EX; c <= EOptions; ++c)
                setText(m_elements, row, c,
                        c == EW         ? QStringLiteral("50")
                        : c == EH       ? QStringLiteral("5")
                        : c == EOptions ? QString()
                                        : QStringLiteral("0"));
            setText(m_elements, row, EContent, QString());
        }
        setText(m_elements, row, EContent, text(m_elements, row, EContent) + placeholder);
    }
}

// Stores all widgets, then compiles m_project itself, unlike the preview's copy. The saved text
// must parse back into a separate project before it is written. The first failure is shown and
// false is returned, which keeps the dialog open.
bool ReportDesigner::save() {
    storeAll();
    Outcome o = m_elementErrors.isEmpty()
                    ? m_project.compile()
                    : Outcome::failure(Result::BadProject, QStringLiteral("Ungültige Elemente:\n") +
                                                               m_elementErrors.join(QLatin1Char('\n')));
    Project check;
    if (o.ok())
        o = Project::parse(m_project.toText(), m_path, &check);
    if (o.ok())
        o = saveProject(m_project, m_path);
    if (!o.ok()) {
        showError(this, o.message);
        return false;
    }
    return true;
}

} // namespace tolvex::ui
