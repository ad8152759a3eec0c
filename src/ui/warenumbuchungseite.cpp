/*
 * Builds the transfer tab: a source combo box, a target combo box whose entries come from a
 * location choice model, and, where available, chart buttons that pick either location
 * graphically. buildLists reads the source locations and every suitable target into m_alleZiele,
 * and showTargets derives the shown target list from that copy, dropping the entry that matches
 * the current source. showTargets runs again each time the source index changes, so the two lists
 * stay apart. book and saveAsTemplate both gather the fields through input(); clearOwnFields
 * empties both lists until buildLists runs again.
 */
#include "warenumbuchungseite.h"

#include "db/log.h"
#include "dialogs.h"
#include "grafikformular.h"
#include "locations/choicelist.h"
#include "movements/choices.h"
#include "movements/flow.h"
#include "movements/transfer.h"
#include "settings/messages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolvex::ui {

using movements::Field;

WarenumbuchungSeite::WarenumbuchungSeite(app::Session& session, ArticleSource article, QWidget* parent)
    : BuchungsSeite(session, movements::Kind::Transfer, std::move(article), parent) {
    // The cast assumes extraArea() already carries a QGridLayout; labels, combo boxes and chart
    // buttons fill rows 0 and 1, columns 0 to 2.
    auto* g = static_cast<QGridLayout*>(extraArea()->layout());
    m_von = new QComboBox(this);
    m_von->setObjectName(QStringLiteral("CmbBoxWarenumbuchungAusgang"));
    m_nach = new QComboBox(this);
    m_nach->setObjectName(QStringLiteral("CmbBoxWarenumbuchungEingang"));
    m_ziele = new locations::LocationChoiceModel(this);
    setChoiceModel(m_nach, m_ziele);
    g->addWidget(new QLabel(QStringLiteral("Lagerort Ausgang"), this), 0, 0);
    g->addWidget(m_von, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Lagerort Eingang"), this), 1, 0);
    g->addWidget(m_nach, 1, 1);
    // The target list never offers the chosen source.
    connect(m_von, &QComboBox::currentIndexChanged, this, &WarenumbuchungSeite::showTargets);
    // When addChartButton returns null the branch is skipped and the source has no graphical
    // choice; the target button below follows the same rule.
    if (QPushButton* von = addChartButton(session, g, 0, 2,
                                          QStringLiteral("Wählen Sie den Auslagerungsort grafisch"), this)) {
        von->setObjectName(QStringLiteral("BtnWarenumbuchungGrafikAusgang"));
        connect(von, &QPushButton::clicked, this, [this] {
            openChartChoice(this, TGrafikFormular::Modus::UmbuchungAusgang,
                            QStringLiteral("Lagerorte (Grün=Lagerortbestand dieses Artikels)"), m_von,
                            m_menge, [this](TGrafikFormular& c) {
                                // The entries are collected from m_von at the moment of the click,
                                // so the chart shows the source list of the latest buildLists.
                                QStringList entries;
                                for (int i = 0; i < m_von->count(); ++i)
                                    entries << m_von->itemText(i);
                                fillSourceBars(c, 4, entries);
                            });
        });
    }
    if (QPushButton* nach = addChartButton(session, g, 1, 2,
                                           QStringLiteral("Wählen Sie den Einlagerungsort grafisch"), this)) {
        nach->setObjectName(QStringLiteral("BtnWarenumbuchungGrafikEingang"));
        connect(nach, &QPushButton::clicked, this, [this] {
            // The target chart is fed from m_ziele, the shown list with the source already
            // removed, not from m_alleZiele.
            openChartChoice(this, TGrafikFormular::Modus::UmbuchungEingang, receiptChartTitle(), m_nach,
                            m_menge, [this](TGrafikFormular& c) { fillReceiptBars(c, m_ziele->list()); });
        });
    }
}

void WarenumbuchungSeite::buildLists() {
    // All lists are emptied before the early return, so an empty article number or an article
    // without stock leaves both combo boxes empty.
    m_alleZiele = {};
    m_ziele->clear();
    m_von->clear();
    const QString a = artikel();
    if (a.isEmpty() || movements::articleDefaults(m_session.lager(), a).lagerbestand <= 0)
        return; // lists only while the article has stock
    const StatusNotice notice(this,
                              settings::MessageCatalogue::builtIn().text(msgkey::GeeigneteLagerorteEinlesen));
    // Targets are read into this local list and moved into m_alleZiele only after the try block,
    // so a DbError still leaves the entries read so far in use.
    locations::ChoiceList target;
    try {
        const movements::SourceList source = movements::transferSourceLocations(m_session.lager(), a);
        m_von->addItems(source.texts());
        m_von->setCurrentIndex(source.selected);
        // With the chart buttons the target list carries the stock figures of its bars.
        locations::readSuitableLocations(
            m_session.lager(), a, locations::proposalMode(m_session.settings()),
            m_session.settings().flag(QStringLiteral("WARENBEWEGUNGEN_GRAFISCH")), target);
    } catch (const db::DbError& e) {
        // A failure ends the building; the entries read so far stay.
        db::logHandled(e, "transfer locations listed only in part");
    }
    m_alleZiele = std::move(target);
    // Runs even after a failure, so the partial target list is shown and filtered like a complete
    // one.
    showTargets();
}

void WarenumbuchungSeite::showTargets() {
    // With no parsable source, for example on an empty source list, nothing is filtered out.
    const std::optional<locations::LocationRef> source = locations::parseEntryRef(m_von->currentText());
    const int current = m_nach->currentIndex();
    const QList<locations::ChoiceEntry>& shown = m_ziele->list().entries;
    // The chosen target is remembered by its location reference, not by index, because dropping
    // the source shifts every later entry by one.
    const std::optional<locations::LocationRef> chosen =
        current >= 0 && current < shown.size() ? std::optional(shown.at(current).ref) : std::nullopt;
    locations::ChoiceList list;
    int automatic = -1;
    int kept = -1;
    // Example: entries A, B, C with selected 2 and source B give the list A, C; automatic becomes
    // 1, and with nothing chosen before C stays selected.
    for (int i = 0; i < m_alleZiele.entries.size(); ++i) {
        const locations::ChoiceEntry& e = m_alleZiele.entries.at(i);
        if (source && e.ref == *source)
            continue;
        // ownCount is counted again over the kept entries, so a source among the first own entries
        // lowers it by one: ownCount 3 with the source at index 1 gives 2.
        if (i < m_alleZiele.ownCount)
            ++list.ownCount;
        // If the preselected entry is the source it is skipped here and automatic stays -1.
        if (i == m_alleZiele.selected)
            automatic = int(list.entries.size());
        if (chosen && e.ref == *chosen)
            kept = int(list.entries.size());
        list.entries << e;
    }
    // The entry chosen before stays chosen; else the automatic choice, unless it was the source.
    list.selected = kept >= 0 ? kept : automatic;
    // The index is copied before the list is moved into the model, since list must not be read
    // after std::move.
    const int selected = list.selected;
    m_ziele->setList(std::move(list));
    // An index of -1 leaves the target combo box without a current entry.
    m_nach->setCurrentIndex(selected);
}

void WarenumbuchungSeite::preset() {
    const movements::TransferPreset p = movements::transferPreset(m_session, artikel());
    presetCommon(p.nummer, p.nummerCaption, p.menge, p.mengeFixed, p.sachbearbeiter, p.drucken,
                 p.bemerkungenSichtbar, p.bemerkungCaptions);
}

void WarenumbuchungSeite::clearOwnFields() {
    // Clearing empties both lists; they are built again when the tab is entered.
    m_von->clear();
    m_alleZiele = {};
    m_ziele->clear();
}

// Both locations are handed over as the texts shown in the combo boxes, not as references.
movements::TransferInput WarenumbuchungSeite::input() const {
    movements::TransferInput in;
    in.artikelnummer = artikel();
    in.datum = m_datum->date();
    in.menge = m_menge->text();
    in.von = m_von->currentText();
    in.nach = m_nach->currentText();
    in.nummer = m_nummer->text();
    in.sachbearbeiter = m_sachbearbeiter->currentText();
    in.bemerkungen = remarks();
    in.drucken = m_drucken->isChecked();
    return in;
}

movements::Result WarenumbuchungSeite::book() {
    movements::TransferInput in = input();
    return movements::bookTransfer(m_session, asker(), in, flowOptions());
}

movements::Result WarenumbuchungSeite::saveAsTemplate() {
    movements::TransferInput in = input();
    return movements::saveTransferTemplate(m_session, asker(), in);
}

// The target texts come from the model, so a template records the filtered list without the
// current source.
movements::TemplateLists WarenumbuchungSeite::currentLists() const {
    movements::TemplateLists lists;
    for (int i = 0; i < m_von->count(); ++i)
        lists.source << m_von->itemText(i);
    lists.target = m_ziele->list().texts();
    return lists;
}

// The source is set first: changing its index runs showTargets, which rebuilds the target list
// before the target text is looked up in it. findText gives -1 for a missing text, which clears
// that choice.
void WarenumbuchungSeite::chooseEntries(const movements::TemplateFill& fill) {
    m_von->setCurrentIndex(m_von->findText(fill.source));
    m_nach->setCurrentIndex(m_nach->findText(fill.target));
}

QWidget* WarenumbuchungSeite::fieldWidget(Field field, int index) const {
    switch (field) {
    // The plain location field leads to the source as well; every other field is left to the base
    // class.
    case Field::LagerortAusgang:
    case Field::Lagerort:
        return m_von;
    case Field::LagerortEingang:
        return m_nach;
    default:
        break;
    }
    return BuchungsSeite::fieldWidget(field, index);
}

} // namespace tolvex::ui
