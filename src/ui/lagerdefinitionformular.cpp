/*
 * Collects a GeneratorInput from widgets and runs generateLocations on the session's lager
 * connection. The constructor builds one page: kind radio buttons, a heading, a warehouse box,
 * three count/start/name rows, two separator boxes, a read-only preview and two buttons, and ends
 * with initialise. Every input change calls updatePreview, which rebuilds the input through
 * input(), enables the create button by canGenerate and shows firstLocationPreview. A kind change
 * goes through setKind and applyKind. initialise first restores the kind's default values, and
 * create reports success through locationsCreated.
 */
#include "lagerdefinitionformular.h"

#include "dialogs.h"
#include "fortschritt.h"
#include "locations/locationtext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolvex::ui {

using namespace locations;

// Qt::Window gives the form its own top-level window although it has a parent, so it opens beside
// the caller yet is deleted with it.
LagerDefinitionFormular::LagerDefinitionFormular(app::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session) {
    setObjectName(QStringLiteral("LagerDefinitionFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Lager Definition"));
    auto* outer = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    outer->addWidget(pages);
    auto* page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("Lager erstellen"));
    auto* layout = new QVBoxLayout(page);

    auto* kindBox = new QGroupBox(page);
    auto* kindRow = new QHBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    // Button ids are positions in allGeneratorKinds, and the idClicked handler and setKind convert
    // between id and GeneratorKind by plain casts, so that sequence has to follow the enum's
    // numbering.
    int id = 0;
    for (GeneratorKind k : allGeneratorKinds) {
        auto* b = new QRadioButton(kindLayout(k).choice, kindBox);
        b->setObjectName(QStringLiteral("RadioBtnLagerArt%1").arg(id));
        m_kinds->addButton(b, id++);
        kindRow->addWidget(b);
    }
    // setChecked emits no idClicked, so this only marks the first button and leaves m_kind at its
    // member default.
    m_kinds->button(0)->setChecked(true);
    layout->addWidget(kindBox);

    m_heading = new QLabel(page);
    m_heading->setObjectName(QStringLiteral("LabelLagerUeberschrift"));
    QFont f = m_heading->font();
    f.setBold(true);
    m_heading->setFont(f);
    layout->addWidget(m_heading);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Lager"), page), 0, 0);
    m_lager = new QSpinBox(page);
    m_lager->setObjectName(QStringLiteral("SpinLager"));
    m_lager->setRange(kFirstWarehouse, kLastWarehouse);
    grid->addWidget(m_lager, 0, 1);
    // Three levels, one grid row each (rows 1 to 3); only the first count may reach kMaxCount1,
    // the other two kMaxCount23.
    for (int i = 0; i < 3; ++i) {
        const int row = 1 + i;
        m_countCaptions[i] = new QLabel(page);
        m_counts[i] = new QSpinBox(page);
        m_counts[i]->setObjectName(QStringLiteral("SpinAnzahl%1").arg(i + 1));
        m_counts[i]->setRange(0, i == 0 ? kMaxCount1 : kMaxCount23);
        m_startCaptions[i] = new QLabel(page);
        m_starts[i] = new QSpinBox(page);
        m_starts[i]->setObjectName(QStringLiteral("SpinStartwert%1").arg(i + 1));
        m_starts[i]->setRange(0, kMaxStart);
        m_nameCaptions[i] = new QLabel(page);
        m_names[i] = new QLineEdit(page);
        m_names[i]->setObjectName(QStringLiteral("EditBezeichnung%1").arg(i + 1));
        grid->addWidget(m_countCaptions[i], row, 0);
        grid->addWidget(m_counts[i], row, 1);
        grid->addWidget(m_startCaptions[i], row, 2);
        grid->addWidget(m_starts[i], row, 3);
        grid->addWidget(m_nameCaptions[i], row, 4);
        grid->addWidget(m_names[i], row, 5);
        // Each value change re-runs updatePreview, so preview and create button follow every
        // keystroke.
        connect(m_counts[i], &QSpinBox::valueChanged, this, &LagerDefinitionFormular::updatePreview);
        connect(m_starts[i], &QSpinBox::valueChanged, this, &LagerDefinitionFormular::updatePreview);
        connect(m_names[i], &QLineEdit::textChanged, this, &LagerDefinitionFormular::updatePreview);
    }
    m_separator1 = new QComboBox(page);
    m_separator1->setObjectName(QStringLiteral("CmbBoxTrenner1"));
    m_separator1->addItems(generatorSeparators());
    m_separator2 = new QComboBox(page);
    m_separator2->setObjectName(QStringLiteral("CmbBoxTrenner2"));
    m_separator2->addItems(generatorSeparators());
    grid->addWidget(new QLabel(QStringLiteral("Trennzeichen 1"), page), 4, 0);
    grid->addWidget(m_separator1, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trennzeichen 2"), page), 4, 2);
    grid->addWidget(m_separator2, 4, 3);
    layout->addLayout(grid);

    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(new QLabel(QStringLiteral("Erster Lagerort:"), page));
    m_preview = new QLineEdit(page);
    m_preview->setObjectName(QStringLiteral("EditErsterLagerort"));
    m_preview->setReadOnly(true);
    previewRow->addWidget(m_preview, 1);
    layout->addLayout(previewRow);

    auto* buttons = new QHBoxLayout;
    m_create = new QPushButton(QStringLiteral("Lagerorte erstellen"), page);
    m_create->setObjectName(QStringLiteral("BtnLagerorteErstellen"));
    m_init = new QPushButton(QStringLiteral("Lagerorte init."), page);
    m_init->setObjectName(QStringLiteral("BtnLagerorteInit"));
    buttons->addWidget(m_create);
    buttons->addWidget(m_init);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_lager, &QSpinBox::valueChanged, this, &LagerDefinitionFormular::updatePreview);
    connect(m_separator1, &QComboBox::currentIndexChanged, this, &LagerDefinitionFormular::updatePreview);
    connect(m_separator2, &QComboBox::currentIndexChanged, this, &LagerDefinitionFormular::updatePreview);
    // idClicked comes only from user clicks, so a kind change keeps the current counts and starts;
    // only initialise reloads the kind's defaults.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int k) { setKind(GeneratorKind(k)); });
    connect(m_init, &QPushButton::clicked, this, &LagerDefinitionFormular::initialise);
    connect(m_create, &QPushButton::clicked, this, &LagerDefinitionFormular::create);

    // Runs last because updatePreview, reached through applyKind, reads every widget via input().
    initialise();
}

// For a call from outside the radio group the matching button is checked first; in the exclusive
// group that unchecks the others and emits no idClicked, so this does not recurse.
void LagerDefinitionFormular::setKind(GeneratorKind kind) {
    m_kind = kind;
    if (auto* b = m_kinds->button(int(kind)); b && !b->isChecked())
        b->setChecked(true);
    applyKind();
}

// Values come from the defaults of the current kind; setCurrentText on a non-editable box only
// selects an existing item, so a default missing from generatorSeparators() keeps the previous
// choice.
void LagerDefinitionFormular::initialise() {
    const GeneratorInput d = GeneratorInput::defaults(m_kind);
    m_lager->setValue(d.lager);
    for (int i = 0; i < 3; ++i) {
        m_counts[i]->setValue(d.counts[i]);
        m_starts[i]->setValue(d.starts[i]);
    }
    m_separator1->setCurrentText(d.separator1);
    m_separator2->setCurrentText(d.separator2);
    applyKind();
}

// Levels at or above l.levels are zeroed and disabled, e.g. with levels 2 the third row reads
// count 0 and start 0. Names of all three rows return to the kind's defaults, while counts and
// starts of active levels keep their values.
void LagerDefinitionFormular::applyKind() {
    const KindLayout& l = kindLayout(m_kind);
    const GeneratorInput d = GeneratorInput::defaults(m_kind);
    m_heading->setText(l.heading);
    for (int i = 0; i < 3; ++i) {
        const bool on = i < l.levels;
        m_countCaptions[i]->setText(l.countCaptions[i]);
        m_startCaptions[i]->setText(l.startCaptions[i]);
        m_nameCaptions[i]->setText(l.nameCaptions[i]);
        m_names[i]->setText(d.names[i]);
        if (!on) {
            m_counts[i]->setValue(0);
            m_starts[i]->setValue(0);
        }
        m_counts[i]->setEnabled(on);
        m_starts[i]->setEnabled(on);
        m_names[i]->setEnabled(on);
    }
    m_separator1->setEnabled(l.separator1Enabled);
    m_separator2->setEnabled(l.separator2Enabled);
    updatePreview();
}

// Disabled rows are read as well; after applyKind they hold 0, 0 and the default name.
GeneratorInput LagerDefinitionFormular::input() const {
    GeneratorInput in;
    in.kind = m_kind;
    in.lager = m_lager->value();
    for (int i = 0; i < 3; ++i) {
        in.counts[i] = m_counts[i]->value();
        in.starts[i] = m_starts[i]->value();
        in.names[i] = m_names[i]->text();
    }
    in.separator1 = m_separator1->currentText();
    in.separator2 = m_separator2->currentText();
    return in;
}

void LagerDefinitionFormular::updatePreview() {
    const GeneratorInput in = input();
    m_create->setEnabled(canGenerate(in));
    m_preview->setText(firstLocationPreview(in));
}

// Wraps message boxes and the progress box in one ProgressAsker, so questions asked by
// generateLocations appear alongside the running progress.
void LagerDefinitionFormular::create() {
    GuiAsker boxes(this);
    WorkProgress progress(this, QStringLiteral("Lagerorte werden angelegt.."), QString(), 300);
    ProgressAsker asker(boxes, progress);
    try {
        const GeneratorOutcome out =
            generateLocations(m_session.lager(), input(), asker, [&](qint64 done, qint64 total) {
                // Pumps events without user input, so the progress box repaints while the form
                // cannot be clicked or edited during the run.
                progress.step(done, total);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        progress.close();
        // locationsCreated is emitted only for the Created outcome; any other outcome just closes
        // the progress.
        if (out == GeneratorOutcome::Created)
            Q_EMIT locationsCreated();
    } catch (const Refused& r) {
        // A Refused of severity Error becomes an error box, every other severity a warning; an
        // unanswered question ends the run silently, and other exceptions are not caught here.
        progress.close();
        if (r.severity() == Refused::Severity::Error)
            showError(this, r.text());
        else
            warn(this, r.text());
    } catch (const app::QuestionUnanswered&) {
        progress.close();
    }
}

} // namespace tolvex::ui
