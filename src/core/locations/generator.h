#pragma once

#include "app/questions.h"
#include "db/connection.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

namespace tolvex::locations {

// The generator of a whole block of locations from a shelf layout.

enum class GeneratorKind { Kleinteile, Hochregal, StellplaetzeXY, StellplaetzeX };
inline constexpr GeneratorKind allGeneratorKinds[] = {GeneratorKind::Kleinteile, GeneratorKind::Hochregal,
                                                      GeneratorKind::StellplaetzeXY,
                                                      GeneratorKind::StellplaetzeX};

// Captions of a kind: the choice text, the heading, and per level the captions of count,
// start value and name field and the default name. A level the kind does not use has
// `levels` below its number; its captions read "Deaktiviert" (name field "Deaktivert").
struct KindLayout {
    QString choice;  // "KLeinteile", "Hochregal", "Stellplätze(x,y)", "Stellplätze)x)"
    QString heading; // "Kleinteile-Lager erstellen", ...
    int levels;      // 3, 3, 2, 1
    std::array<QString, 3> countCaptions;
    std::array<QString, 3> startCaptions;
    std::array<QString, 3> nameCaptions;
    std::array<QString, 3> defaultNames;
    bool separator1Enabled;
    bool separator2Enabled;
};
const KindLayout& kindLayout(GeneratorKind kind);

// Ranges of the inputs.
inline constexpr int kMaxCount1 = 1000;
inline constexpr int kMaxCount23 = 100;
inline constexpr int kMaxStart = 1000000;
// The separators on offer.
inline const QStringList& generatorSeparators() {
    static const QStringList s = {QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(":"),
                                  QStringLiteral(",")};
    return s;
}

struct GeneratorInput {
    GeneratorKind kind = GeneratorKind::Kleinteile;
    int lager = 1;
    std::array<int, 3> counts{0, 0, 0};
    std::array<int, 3> starts{0, 0, 0};
    std::array<QString, 3> names;
    QString separator1 = QStringLiteral("-");
    QString separator2 = QStringLiteral("-");
    QDate datum = QDate::currentDate(); // written into DATUM

    // Defaults of a kind ("Lagerorte init."): warehouse 1, counts and start values 0, the
    // kind's default names, separators "-".
    static GeneratorInput defaults(GeneratorKind kind);
};

// The names an input produces, innermost index fastest. Levels the kind does not use, and the
// middle and inner level with count 0, are left out of the names.
class GeneratorPlan {
public:
    // Refuses (Refused, an error: "Ein Fehler ist bei der Initialisierung der Lagerorte
    // aufgetreten") inputs out of range: warehouse 1..99, counts, start values, separators.
    explicit GeneratorPlan(const GeneratorInput& input);

    qint64 count() const { return m_count; }
    QString nameAt(qint64 index) const;
    QString first() const { return m_count > 0 ? nameAt(0) : QString(); }
    // The name with the most digits (the last one): the longest of the block.
    QString longest() const { return m_count > 0 ? nameAt(m_count - 1) : QString(); }
    const GeneratorInput& input() const { return m_input; }

private:
    GeneratorInput m_input;
    std::array<int, 3> m_counts{0, 0, 0}; // effective counts; 0 = level left out
    qint64 m_count = 0;
};

// What the field "Erster Lagerort:" shows: the first name; empty while count 1 is 0 (the
// button is disabled then); "FEHLER" when the inputs cannot be read.
QString firstLocationPreview(const GeneratorInput& input);

// Whether "Lagerorte erstellen" is enabled: count 1 greater than 0.
inline bool canGenerate(const GeneratorInput& input) {
    return input.counts[0] > 0;
}

enum class GeneratorOutcome { Created, Declined };

// Creates the block: checks the inputs and the name rules (forbidden characters, Latin-1, at
// most 50 characters) on the generated names, checks that none of the names exists in any
// warehouse, asks "Der erste Lagerort lautet: ... Möchten Sie jetzt insgesamt n Lagerorte nach
// diesem Schema erstellen" through `asker` (before any transaction), then inserts all rows in
// one transaction with one prepared statement, reporting progress (done, total) now and then.
// On success informs "Die Lagerorte wurden erfolgreich angelegt" through `asker`.
// Refusals throw Refused with their message (nothing written); an unanswered question throws
// app::QuestionUnanswered.
GeneratorOutcome generateLocations(const db::Connection& lager, const GeneratorInput& input,
                                   app::Asker& asker,
                                   const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace tolvex::locations
