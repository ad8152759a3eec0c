/*
 * Stores, lists, deletes and reapplies booking templates in Quikbuch. Saving runs through
 * checkedSave: an optional question, the tab's own check, building a BookingTemplate from the
 * input, then saveTemplate. saveTemplate normalises the texts, tests for a duplicate with one
 * COUNT query and inserts under a freshly drawn LFD_NUMMER, retrying up to five times. The column
 * lists of both queries come from locationColumns and remarkColumn, so for each kind the test and
 * the insert use the same columns in the same order. Copying back goes through templateLists,
 * which rebuilds the tab's current location lists, and fillFromTemplate, which accepts only
 * locations still offered there.
 */
#include "templates.h"

#include "app/numbers.h"
#include "choices.h"
#include "db/log.h"
#include "db/query.h"
#include "flow.h"
#include "issue.h"
#include "locations/choicelist.h"
#include "receipt.h"
#include "settings/messages.h"
#include "transfer.h"

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The step text given to every query of this file.
const QString kStep = QStringLiteral("Buchungsvorlagen");

// A null text becomes an empty one so it is bound as '' and not as NULL. The COALESCE(..., '') of
// the duplicate test then matches either form stored in the table.
QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Index 0 gives BEMERKUNG, 1 gives BEMERKUNG2, and 9 gives BEMERKUNG10.
QString remarkColumn(int i) {
    return i == 0 ? QStringLiteral("BEMERKUNG") : QStringLiteral("BEMERKUNG%1").arg(i + 1);
}

// The location columns a kind writes, in the order of the insert.
QList<QPair<QString, QString>> locationColumns(Kind kind) {
    // A receipt writes only the incoming pair and an issue only the outgoing pair; a transfer
    // writes both, source first.
    const QPair<QString, QString> out{QStringLiteral("AUSGANGSLAGER"), QStringLiteral("AUSGANGSLAGERORT")};
    const QPair<QString, QString> in{QStringLiteral("EINGANGSLAGER"), QStringLiteral("EINGANGSLAGERORT")};
    switch (kind) {
    case Kind::Receipt:
        return {in};
    case Kind::Issue:
        return {out};
    case Kind::Transfer:
        break;
    }
    return {out, in};
}

// Picks ausgang for a column beginning with "AUS" and eingang otherwise, which holds for the
// column names locationColumns returns.
const locations::LocationRef& refOf(const BookingTemplate& t, const QString& lagerColumn) {
    return lagerColumn.startsWith(QLatin1String("AUS")) ? t.ausgang : t.eingang;
}

// A template with the same entries exists. Empty and missing texts count alike.
bool isDuplicate(const db::Connection& lager, const BookingTemplate& t) {
    // Clerk and remarks are wrapped in COALESCE so a NULL row matches an empty text. Article,
    // kind, quantity and locations are compared as stored. A receipt ends with 16 conditions (3 +
    // 2 + 1 + 10), a transfer with 18.
    QStringList where{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("EINGANG_AUSGANG_UMBUCH"),
                      QStringLiteral("MENGE")};
    QVariantList values{t.artikelnummer, templateKindLetter(t.kind), t.menge};
    for (const auto& [l, o] : locationColumns(t.kind)) {
        where << l << o;
        values << refOf(t, l).lager << refOf(t, l).ort;
    }
    where << QStringLiteral("COALESCE(SACHBEARBEITER, '')");
    values << t.sachbearbeiter;
    for (int i = 0; i < 10; ++i) {
        where << QStringLiteral("COALESCE(%1, '')").arg(remarkColumn(i));
        values << t.bemerkungen[i];
    }
    // Numbers the conditions in order, e.g. the third becomes "MENGE = :P3", matching the order of
    // `values`.
    for (int i = 0; i < where.size(); ++i)
        where[i] += QStringLiteral(" = :P%1").arg(i + 1);
    db::Query q(lager, kStep);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Quikbuch WHERE ") + where.join(QStringLiteral(" AND ")));
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), values.at(i));
    return q.scalar(0).toInt() > 0;
}

// Draws the article's next number and inserts the row, in one transaction.
int insertTemplate(const db::Connection& lager, const BookingTemplate& t) {
    db::Transaction tx(lager);
    db::Query next(lager, kStep);
    next.prepare(QStringLiteral("SELECT MAX(LFD_NUMMER) FROM Quikbuch WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), t.artikelnummer);
    // With no template of the article yet, MAX gives no value and toInt yields 0, so numbering per
    // article starts at 1. Two workstations can read the same maximum; when that makes the insert
    // fail as a unique violation, saveTemplate draws again.
    const int lfd = next.scalar(0).toInt() + 1;

    QStringList columns{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LFD_NUMMER"),
                        QStringLiteral("EINGANG_AUSGANG_UMBUCH"), QStringLiteral("MENGE")};
    for (const auto& [l, o] : locationColumns(t.kind))
        columns << l << o;
    columns << QStringLiteral("SACHBEARBEITER");
    for (int i = 0; i < 10; ++i)
        columns << remarkColumn(i);
    // The columns and the values below must stay in the same order, since they are paired only
    // through P1..Pn. A receipt has 18 columns (4 + 2 + 1 + 10 + 1).
    columns << QStringLiteral("ANLAGEDATUM");
    QStringList params;
    for (int i = 1; i <= columns.size(); ++i)
        params << QStringLiteral(":P%1").arg(i);

    QVariantList values{t.artikelnummer, lfd, templateKindLetter(t.kind), t.menge};
    for (const auto& [l, o] : locationColumns(t.kind))
        values << refOf(t, l).lager << refOf(t, l).ort;
    values << t.sachbearbeiter;
    for (const QString& b : t.bemerkungen)
        values << b;
    // ANLAGEDATUM is the day the row is inserted.
    values << dateValue(QDate::currentDate());

    db::Query q(lager, kStep);
    q.prepare(QStringLiteral("INSERT INTO Quikbuch (") + columns.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), values.at(i));
    q.exec();
    // Reading the maximum and the insert share this transaction. An exception from exec leaves the
    // commit unreached.
    tx.commit();
    return lfd;
}

// Saved gives a default Result. lfdNummer also receives 0 for Duplicate and Failed.
Result fromSaved(const TemplateSaved& saved, int* lfdNummer) {
    if (lfdNummer)
        *lfdNummer = saved.lfdNummer;
    switch (saved.status) {
    case TemplateSaved::Status::Saved:
        return {};
    case TemplateSaved::Status::Duplicate:
        return Result::stopped(cat().text(msg::VorlageSchonGespeichert));
    case TemplateSaved::Status::Failed:
        break;
    }
    Result failed;
    failed.status = Status::Failed;
    failed.detail = saved.detail;
    return failed;
}

// The entry of `entries` that names `ref` exactly, or an empty text.
QString entryOf(const QStringList& entries, const locations::LocationRef& ref) {
    for (const QString& e : entries)
        if (locations::parseEntryRef(e) == ref)
            return e;
    return {};
}

// The tab's entries after its checks passed (the quantity text is a number then).
BookingTemplate fromInput(Kind kind, const QString& artikel, const QString& menge, bool allowPallets,
                          const QString& sachbearbeiter, const Remarks& bemerkungen) {
    BookingTemplate t;
    t.kind = kind;
    t.artikelnummer = artikel;
    // std::get throws when the text is not a number, so this may only run after the tab's check
    // has accepted the quantity, as checkedSave ensures.
    t.menge = std::get<QuantityText>(readQuantity(menge, allowPallets)).menge;
    t.sachbearbeiter = sachbearbeiter;
    t.bemerkungen = bemerkungen;
    return t;
}

// The save of a tab: the question (`question` 0: none), the tab's checks, then the template.
template <class Check, class Make>
Result checkedSave(app::Session& session, app::Asker& asker, int question, Check&& check, Make&& make,
                   int* lfdNummer) {
    // Question 0 skips the confirmation; the save functions pass 0 when `ask` is false.
    if (question != 0 && !confirm(asker, cat().text(question)))
        return Result::stopped();
    // The check returns a Result to refuse the input, or nullopt to go on. make() runs only after
    // a passed check, so its parseEntryRef dereferences work on accepted entries.
    if (std::optional<Result> r = check())
        return *r;
    return fromSaved(saveTemplate(session.lager(), make()), lfdNummer);
}

} // namespace

QString templateKindLetter(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return QStringLiteral("E");
    case Kind::Issue:
        return QStringLiteral("A");
    case Kind::Transfer:
        break;
    }
    return QStringLiteral("U");
}

// Any other letter, an empty one included, reads as a receipt.
Kind templateKindOf(const QString& letter) {
    if (letter == QLatin1String("U"))
        return Kind::Transfer;
    if (letter == QLatin1String("A"))
        return Kind::Issue;
    return Kind::Receipt;
}

// Reads forward only, in LFD_NUMMER order. Both location pairs are read for every kind; the pair a
// kind does not write comes back as whatever the row holds there.
QList<BookingTemplate> listTemplates(const db::Connection& lager, const QString& artikel, Kind kind) {
    db::Query q(lager, kStep);
    q.setForwardOnly(true);
    q.prepare(
         QStringLiteral("SELECT * FROM Quikbuch WHERE ARTIKELNUMMER = :P1 AND EINGANG_AUSGANG_UMBUCH = :P2 "
                        "ORDER BY LFD_NUMMER"))
        .bind(QStringLiteral("P1"), artikel)
        .bind(QStringLiteral("P2"), templateKindLetter(kind))
        .exec();
    QList<BookingTemplate> list;
    while (q.next()) {
        BookingTemplate t;
        t.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
        t.lfdNummer = q.integer(QStringLiteral("LFD_NUMMER"));
        t.kind = templateKindOf(q.text(QStringLiteral("EINGANG_AUSGANG_UMBUCH")));
        t.menge = q.number(QStringLiteral("MENGE"));
        t.ausgang = {q.integer(QStringLiteral("AUSGANGSLAGER")), q.text(QStringLiteral("AUSGANGSLAGERORT"))};
        t.eingang = {q.integer(QStringLiteral("EINGANGSLAGER")), q.text(QStringLiteral("EINGANGSLAGERORT"))};
        t.sachbearbeiter = q.text(QStringLiteral("SACHBEARBEITER"));
        for (int i = 0; i < 10; ++i)
            t.bemerkungen[i] = q.text(remarkColumn(i));
        t.anlagedatum = q.date(QStringLiteral("ANLAGEDATUM"));
        list << t;
    }
    return list;
}

// `t` is taken by value, so normalising here leaves the caller's template untouched.
TemplateSaved saveTemplate(const db::Connection& lager, BookingTemplate t) {
    // Rounded before the duplicate test, so the quantity compared and the quantity stored are the
    // same.
    t.menge = app::roundQuantity(t.menge);
    // Empty texts are written and compared as empty texts, never as NULL.
    for (QString* text : {&t.ausgang.ort, &t.eingang.ort, &t.sachbearbeiter})
        *text = nonNull(*text);
    for (QString& b : t.bemerkungen)
        b = nonNull(b);
    // A failing duplicate test is logged and ignored, and the insert still runs.
    try {
        if (isDuplicate(lager, t))
            return {TemplateSaved::Status::Duplicate, 0, {}};
    } catch (const db::DbError& e) {
        db::logHandled(e, "duplicate test of a booking template passed over");
    }
    // Up to five attempts, repeated only for a unique violation or a transient error. Each attempt
    // draws the maximum again in a new transaction; after the fifth failure the result is Failed
    // with the error's detail.
    for (int attempt = 1;; ++attempt) {
        try {
            return {TemplateSaved::Status::Saved, insertTemplate(lager, t), {}};
        } catch (const db::DbError& e) {
            // Another workstation drew the same number: draw again.
            const bool again = e.kind() == db::ErrorKind::UniqueViolation || e.isTransient();
            if (!again || attempt >= 5) {
                db::logHandled(e, "booking template not saved");
                return {TemplateSaved::Status::Failed, 0, e.detail()};
            }
        }
    }
}

Result saveReceiptTemplate(app::Session& session, app::Asker& asker, ReceiptInput& input, bool ask,
                           int* lfdNummer) {
    return checkedSave(
        session, asker, ask ? msg::WareneingangAlsVorlage : 0,
        [&] { return checkReceipt(session, asker, input, true); },
        [&] {
            BookingTemplate t = fromInput(Kind::Receipt, input.artikelnummer, input.menge, true,
                                          input.sachbearbeiter, input.bemerkungen);
            // The dereference relies on checkReceipt having accepted lagerort.
            t.eingang = *locations::parseEntryRef(input.lagerort);
            return t;
        },
        lfdNummer);
}

Result saveIssueTemplate(app::Session& session, app::Asker& asker, IssueInput& input, bool ask,
                         int* lfdNummer) {
    return checkedSave(
        session, asker, ask ? msg::WarenausgangAlsVorlage : 0,
        [&] { return checkIssue(session, asker, input, true); },
        [&] {
            BookingTemplate t = fromInput(Kind::Issue, input.artikelnummer, input.menge, true,
                                          input.sachbearbeiter, input.bemerkungen);
            t.ausgang = *locations::parseEntryRef(input.lagerort);
            return t;
        },
        lfdNummer);
}

Result saveTransferTemplate(app::Session& session, app::Asker& asker, TransferInput& input, bool ask,
                            int* lfdNummer) {
    return checkedSave(
        session, asker, ask ? msg::WarenumbuchungAlsVorlage : 0,
        [&] { return checkTransfer(session, input); },
        [&] {
            // A transfer reads the quantity without pallets, as checkTransfer does, so the check
            // and this read agree on the number.
            BookingTemplate t = fromInput(Kind::Transfer, input.artikelnummer, input.menge, false,
                                          input.sachbearbeiter, input.bemerkungen);
            t.ausgang = *locations::parseEntryRef(input.von);
            t.eingang = *locations::parseEntryRef(input.nach);
            return t;
        },
        lfdNummer);
}

bool deleteTemplate(const db::Connection& lager, app::Asker& asker, const QList<BookingTemplate>& list,
                    int index) {
    // With an empty list the user is informed. An index outside the list returns false before any
    // question is asked.
    if (list.isEmpty()) {
        asker.inform(cat().text(msg::KeineVorlagenZumLoeschen));
        return false;
    }
    if (index < 0 || index >= list.size())
        return false;
    if (!confirm(asker, cat().text(msg::BuchungsvorlageLoeschen)))
        return false;
    const BookingTemplate& t = list.at(index);
    db::Query q(lager, kStep);
    // Deleted by article and running number, the pair the insert assigns.
    q.prepare(QStringLiteral("DELETE FROM Quikbuch WHERE ARTIKELNUMMER = :P1 AND LFD_NUMMER = :P2"))
        .bind(QStringLiteral("P1"), t.artikelnummer)
        .bind(QStringLiteral("P2"), t.lfdNummer)
        .exec()
        .expectOneRow();
    return true;
}

TemplateLists templateLists(const app::Session& session, Kind kind, const QString& artikel) {
    TemplateLists lists;
    const db::Connection& lager = session.lager();
    // Built only when called, so the suitable-location list is queried just for a receipt and a
    // transfer.
    const auto suitable = [&] {
        return locations::suitableLocations(lager, artikel, locations::proposalMode(session.settings()))
            .texts();
    };
    switch (kind) {
    case Kind::Receipt:
        lists.target = suitable();
        break;
    case Kind::Issue:
        lists.source = issueLocations(lager, artikel).texts();
        break;
    case Kind::Transfer:
        // When transferPreset reports no stock, both lists stay empty, and fillFromTemplate then
        // returns nullopt for any transfer template.
        if (transferPreset(session, artikel).listen) { // lists only while the article has stock
            lists.source = transferSourceLocations(lager, artikel).texts();
            lists.target = suitable();
        }
        break;
    }
    return lists;
}

std::optional<TemplateFill> fillFromTemplate(const BookingTemplate& t, const TemplateLists& lists,
                                             int visibleRemarks) {
    TemplateFill fill;
    // A receipt skips the source and an issue skips the target; a transfer needs both found.
    if (t.kind != Kind::Receipt) {
        fill.source = entryOf(lists.source, t.ausgang);
        if (fill.source.isEmpty())
            return std::nullopt;
    }
    if (t.kind != Kind::Issue) {
        fill.target = entryOf(lists.target, t.eingang);
        if (fill.target.isEmpty())
            return std::nullopt;
    }
    fill.menge = app::formatGermanNumber(t.menge);
    fill.sachbearbeiter = t.sachbearbeiter;
    // Remarks beyond the visible fields stay empty, and at most 10 are copied.
    for (int i = 0; i < visibleRemarks && i < 10; ++i)
        fill.bemerkungen[i] = t.bemerkungen[i];
    return fill;
}

QString templateNotUsableMessage() {
    return cat().text(msg::VorlageNichtVerwendbar);
}

} // namespace tolvex::movements
