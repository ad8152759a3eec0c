/*
 * Generates a block of location names from a shelf layout and inserts them into the Lager table.
 * kindLayout gives each generator kind its captions and number of levels. GeneratorPlan checks an
 * input and computes each name from its index as a mixed-radix counter. generateLocations checks
 * the name rules and the existing names, asks for confirmation, then inserts all names in one
 * transaction run through db::withRetry. Bad inputs and database failures surface as Refused
 * exceptions.
 */
#include "generator.h"

#include "db/query.h"
#include "locationtext.h"
#include "settings/messages.h"

#include <QSet>

namespace tolvex::locations {

namespace {

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Caption of every count, start and name field of a level the kind does not use.
const QString kOff = QStringLiteral("Deaktiviert");
// Written into the names of unused levels by defaults; nameAt never reads them, because those
// levels have count 0.
const QString kOffName = QStringLiteral("Deaktivert");

// Every out-of-range input reports the same initialization message as an error.
[[noreturn]] void refuseInput() {
    throw Refused(cat().text(msg::LagerorteInitialisierungFehler), Refused::Severity::Error);
}

} // namespace

// Function-local statics, built once on the first call and returned by reference, so callers may
// keep the reference.
const KindLayout& kindLayout(GeneratorKind kind) {
    static const KindLayout kleinteile{
        QStringLiteral("KLeinteile"),
        QStringLiteral("Kleinteile-Lager erstellen"),
        3,
        {QStringLiteral("Anzahl Regale"), QStringLiteral("Anzahl Böden"), QStringLiteral("Anzahl Fächer")},
        {QStringLiteral("Startwert Regale"), QStringLiteral("Startwert Böden"),
         QStringLiteral("Startwert Faecher")},
        {QStringLiteral("Regalbezeichnung"), QStringLiteral("Bodenbezeichnung"),
         QStringLiteral("Fachbezeichnung")},
        {QStringLiteral("Regal"), QStringLiteral("Boden"), QStringLiteral("Fach")},
        true,
        true};
    static const KindLayout hochregal{
        QStringLiteral("Hochregal"),
        QStringLiteral("Hochregal-Lager erstellen"),
        3,
        {QStringLiteral("Anzahl Regalreihen"), QStringLiteral("Anzahl Regale"),
         QStringLiteral("Anzahl Böden")},
        {QStringLiteral("Startwert Regalreihe"), QStringLiteral("Startwert Regale"),
         QStringLiteral("Startwert Böden")},
        {QStringLiteral("Regalreihebez."), QStringLiteral("Regalbezeichnung"),
         QStringLiteral("Bodenbezeichnung")},
        {QStringLiteral("Reihe"), QStringLiteral("Regal"), QStringLiteral("Boden")},
        true,
        true};
    static const KindLayout stellplaetzeXY{
        QStringLiteral("Stellplätze(x,y)"),
        QStringLiteral("Stellplatz-Lager(x,y) erstellen"),
        2,
        {QStringLiteral("Anzahl Stellplatzreihen"), QStringLiteral("Anzahl Stellplätze"), kOff},
        {QStringLiteral("Startwert Stellplatzreihen"), QStringLiteral("Startwert Stellplätze"), kOff},
        {QStringLiteral("Stellplatzreihe Bez."), QStringLiteral("Stellplatzbez."), kOff},
        {QStringLiteral("Reihe"), QStringLiteral("Stellplatz"), QString()},
        true,
        false};
    // A single level, so both separators are disabled.
    static const KindLayout stellplaetzeX{QStringLiteral("Stellplätze)x)"),
                                          QStringLiteral("Stellplatz-Lager(x) erstellen"),
                                          1,
                                          {QStringLiteral("Anzahl Stellplätze"), kOff, kOff},
                                          {QStringLiteral("Startwert Stellplätze"), kOff, kOff},
                                          {QStringLiteral("Stellplatzbez."), kOff, kOff},
                                          {QStringLiteral("Stellplatz"), QString(), QString()},
                                          false,
                                          false};
    switch (kind) {
    case GeneratorKind::Kleinteile:
        return kleinteile;
    case GeneratorKind::Hochregal:
        return hochregal;
    case GeneratorKind::StellplaetzeXY:
        return stellplaetzeXY;
    case GeneratorKind::StellplaetzeX:
        return stellplaetzeX;
    }
    // Reached only for a value outside the enumerators.
    return kleinteile;
}

GeneratorInput GeneratorInput::defaults(GeneratorKind kind) {
    GeneratorInput in;
    in.kind = kind;
    const KindLayout& l = kindLayout(kind);
    for (int i = 0; i < 3; ++i)
        in.names[i] = i < l.levels ? l.defaultNames[i] : kOffName;
    return in;
}

GeneratorPlan::GeneratorPlan(const GeneratorInput& input) : m_input(input) {
    const KindLayout& layout = kindLayout(input.kind);
    // Every check runs before the constructor finishes, so a refused input never yields a plan.
    if (input.lager < 1 || input.lager > 99)
        refuseInput();
    for (int i = 0; i < 3; ++i) {
        const int max = i == 0 ? kMaxCount1 : kMaxCount23;
        if (input.counts[i] < 0 || input.counts[i] > max || input.starts[i] < 0 ||
            input.starts[i] > kMaxStart)
            refuseInput();
        // Counts of unused levels are forced to 0 whatever was entered, so they drop out of both
        // the names and the total.
        m_counts[i] = i < layout.levels ? input.counts[i] : 0;
    }
    if ((layout.separator1Enabled && !generatorSeparators().contains(input.separator1)) ||
        (layout.separator2Enabled && !generatorSeparators().contains(input.separator2)))
        refuseInput();
    // A middle or inner count of 0 is skipped instead of multiplying the total to 0; counts 3, 0,
    // 4 give 12 names. At most 1000 × 100 × 100 names, which fits qint64.
    m_count = m_counts[0];
    for (int i = 1; i < 3; ++i)
        if (m_counts[i] > 0)
            m_count *= m_counts[i];
}

// Splits the index with the innermost level fastest. With counts 2, 3, 4, starts 1, names R, B, F
// and "-" separators, index 5 gives k = 1, j = 1, i = 0, so the name is "R1-B2-F2".
QString GeneratorPlan::nameAt(qint64 index) const {
    const qint64 inner = m_counts[2] > 0 ? m_counts[2] : 1;
    const qint64 middle = m_counts[1] > 0 ? m_counts[1] : 1;
    const qint64 k = index % inner;
    const qint64 j = (index / inner) % middle;
    const qint64 i = index / (inner * middle);
    QString name = m_input.names[0] + QString::number(m_input.starts[0] + i);
    if (m_counts[1] > 0)
        name += m_input.separator1 + m_input.names[1] + QString::number(m_input.starts[1] + j);
    if (m_counts[2] > 0)
        name += m_input.separator2 + m_input.names[2] + QString::number(m_input.starts[2] + k);
    return name;
}

QString firstLocationPreview(const GeneratorInput& input) {
    // No plan is built while the first count is 0, so the preview stays empty then.
    if (!canGenerate(input))
        return {};
    try {
        return GeneratorPlan(input).first();
    } catch (const Refused&) {
        // Any refused input shows the catalogue's generator error text instead of a name.
        return cat().text(msgkey::LagerGeneratorFehler);
    }
}

GeneratorOutcome generateLocations(const db::Connection& lager, const GeneratorInput& input,
                                   app::Asker& asker, const std::function<void(qint64, qint64)>& progress) {
    const GeneratorPlan plan(input);
    // A plan has 0 names only when the first count is 0.
    if (plan.count() <= 0)
        refuseInput();

    // Name rules on the generated names. Every name consists of the name fields, the
    // separators and digits, and the last name holds every part with the most digits: the
    // rules hold for all names when they hold for it.
    const QString problem = checkLocationName(plan.longest());
    if (!problem.isEmpty())
        throw Refused(problem);

    // Check pass: none of the names may exist in any warehouse. The existing names are read
    // once; numbers are always followed by a separator or the end of the name, so the names
    // of one block cannot repeat each other.
    QSet<QString> existing;
    try {
        // Reads the names of all warehouses, since a name may not exist in any of them. A read
        // failure becomes a Refused error before anything is written.
        db::Query q(lager, QStringLiteral("Lagerorte prüfen"));
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT LAGERORT FROM Lager"));
        while (q.next())
            existing.insert(q.value(0).toString());
    } catch (const db::DbError&) {
        throw Refused(cat().text(msg::LagerortePruefungFehler), Refused::Severity::Error);
    }
    // Each planned name is tested against the set; when the table is empty the loop is skipped.
    if (!existing.isEmpty())
        for (qint64 i = 0; i < plan.count(); ++i)
            if (existing.contains(plan.nameAt(i)))
                throw Refused(cat().text(msg::LagerortSchonVorhanden));

    // "\r\r" separates the first name from the sentence that states the count.
    const QString question = cat().text(msg::ErsterLagerortLautet) + plan.first() + QStringLiteral("\r\r") +
                             cat().text(msg::LagerorteErstellenAnfang) + QString::number(plan.count()) +
                             cat().text(msg::LagerorteErstellenEnde);
    switch (asker.ask(app::Question{question, {}})) {
    case app::Answer::Yes:
        break;
    case app::Answer::No:
        return GeneratorOutcome::Declined;
    case app::Answer::Unanswered:
        // An unanswered question aborts by exception instead of returning an outcome, so callers
        // must catch QuestionUnanswered.
        throw app::QuestionUnanswered{question};
    }

    const qint64 total = plan.count();
    // Progress is reported about every hundredth row: a total of 250 gives step 2, and a total of
    // 50 gives step 1, which means every row.
    const qint64 step = std::max<qint64>(1, total / 100);
    try {
        // The transaction, the prepared statement and the progress reset are all created inside
        // the lambda, so each run by db::withRetry starts afresh.
        db::withRetry([&] {
            db::Transaction t(lager);
            db::Query q(lager, QStringLiteral("Lagerorte anlegen"));
            q.prepare(QStringLiteral(
                "INSERT INTO Lager (LAGER, LAGERORT, DATUM, GESPERRT) VALUES (:P1, :P2, :P3, :P4)"));
            // The fixed values are bound once and only P2 changes per row; DATUM gets midnight of
            // the input date, and GESPERRT gets "N".
            q.bind(QStringLiteral("P1"), input.lager)
                .bind(QStringLiteral("P3"), QDateTime(input.datum, QTime(0, 0)))
                .bind(QStringLiteral("P4"), QStringLiteral("N"));
            if (progress)
                progress(0, total);
            for (qint64 i = 0; i < total; ++i) {
                q.bind(QStringLiteral("P2"), plan.nameAt(i)).exec();
                if (progress && ((i + 1) % step == 0 || i + 1 == total))
                    progress(i + 1, total);
            }
            // Rows become permanent only at this commit, after the last insert.
            t.commit();
        });
    } catch (const db::DbError&) {
        // Any database failure of the insert becomes a Refused error with the catalogue's message.
        throw Refused(cat().text(msg::LagerorteNichtAngelegt), Refused::Severity::Error);
    }
    asker.inform(cat().text(msg::LagerorteAngelegt));
    return GeneratorOutcome::Created;
}

} // namespace tolvex::locations
