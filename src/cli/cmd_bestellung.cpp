// Commands of purchasing: bestellvorschlaege, bestellen, bestellung-importieren,
// bestellungen-zeigen, bestellung-aendern, bestellungen-buchen. They work on the workstation's
// order list as the purchasing window does, with its questions (--ja / --nein /
// --antwort NUMMER=ja|nein), and only where the workstation may use purchasing.
#include "cli.h"

#include "app/numbers.h"
#include "db/log.h"
#include "db/query.h"
#include "purchasing/orderproposals.h"
#include "purchasing/orders.h"
#include "settings/messages.h"

#include <QDateTime>

namespace tolvex::cli {

namespace {

using namespace purchasing;

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Builds an option that takes a value; repeatable lets it be given several times, as --artikel is
// for bestellen.
OptionSpec value(const char* name, bool repeatable = false) {
    return {QString::fromLatin1(name), true, repeatable};
}

// Makes a text fit one field of the semicolon list: ';' becomes ',' and line breaks become blanks,
// so "a;b" plus a newline plus "c" prints as "a,b c".
QString cell(QString text) {
    return text.replace(QLatin1Char(';'), QLatin1Char(','))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// The workstation's right; false (message written) without it.
bool allowed(Context& ctx) {
    // Only the flag BESTELLWESEN_ZEIGEN in the workstation rights lets any command of this file
    // run.
    if (ctx.session().rights().flag(QStringLiteral("BESTELLWESEN_ZEIGEN")))
        return true;
    ctx.message(cat().text(msgkey::BestellungNichtFreigegeben));
    return false;
}

// Runs `work`; a database failure is written and fails the command.
template <class Work> int guarded(Context& ctx, Work&& work) {
    if (!allowed(ctx))
        return Failed;
    try {
        return work();
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
}

int runVorschlaege(Context& ctx) {
    return guarded(ctx, [&] {
        // Defaults to unter-bestellbestand. Any value other than that or alle is a usage error.
        const QString anzeigen =
            ctx.options().value(QStringLiteral("anzeigen"), QStringLiteral("unter-bestellbestand"));
        ProposalMode mode = ProposalMode::Proposals;
        if (anzeigen == QLatin1String("alle"))
            mode = ProposalMode::AllArticles;
        else if (anzeigen != QLatin1String("unter-bestellbestand")) {
            ctx.message(cat()
                            .text(msgkey::CliFehlendeAngabe)
                            .arg(QStringLiteral("--anzeigen unter-bestellbestand|alle")));
            // The int() casts are needed because the lambda's return type is deduced from all its
            // returns, and those must agree with each other.
            return int(Usage);
        }
        db::Query q(ctx.session().lager(), QStringLiteral("Fehler beim Öffnen der Bestellvorschläge"));
        // Each row is read once and in order, so forward-only is enough.
        q.setForwardOnly(true);
        q.exec(proposalStatement(mode, ProposalSort::Lieferant));
        // The header line names the three fields written for each proposal row.
        ctx.out() << "ARTIKELNUMMER;MENGE;LIEFERANT\n";
        while (q.next())
            ctx.out() << cell(q.text(QStringLiteral("ARTIKELNUMMER"))) << ';'
                      << proposalQuantityText(proposalQuantity(ProposalValues::of(q.record()))) << ';'
                      << cell(q.text(QStringLiteral("LIEFERANT_NAME1"))) << '\n';
        return int(Done);
    });
}

int runBestellen(Context& ctx) {
    return guarded(ctx, [&] {
        if (ctx.options().isSet(QStringLiteral("alle"))) {
            const CopyAllResult r = copyAllProposals(ctx.session(), ctx.asker(), ProposalMode::Proposals,
                                                     ProposalSort::Lieferant);
            // With --alle, the command fails if there was nothing to copy or any copy failed;
            // --artikel is ignored in that case.
            return int(r.empty || r.failed > 0 ? Failed : Done);
        }
        const QStringList numbers = ctx.options().values(QStringLiteral("artikel"));
        if (numbers.isEmpty()) {
            ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--alle | --artikel")));
            return int(Usage);
        }
        int code = Done;
        // Every article is tried even after an earlier one fails. Only NotFound gets a message
        // here, and any outcome other than Copied sets Failed.
        for (const QString& nr : numbers) {
            const CopyOutcome o = copyProposal(ctx.session(), ctx.asker(), nr);
            if (o == CopyOutcome::NotFound)
                ctx.message(cat().text(msgkey::ArtikelNichtVorhanden).arg(nr));
            if (o != CopyOutcome::Copied)
                code = Failed;
        }
        return code;
    });
}

int runImportieren(Context& ctx) {
    return guarded(ctx, [&] {
        // Without --datei, Bestell.txt in the program folder is read.
        const QString path = ctx.options().value(QStringLiteral("datei"),
                                                 ctx.folders().program + QStringLiteral("/Bestell.txt"));
        const ImportResult r = importOrderFile(ctx.session(), ctx.asker(), path);
        if (r.status == ImportResult::Status::Done) {
            // On success only the imported count is printed; every other status fails without a
            // message of its own.
            ctx.out() << r.imported << '\n';
            return int(Done);
        }
        return int(Failed);
    });
}

// Null values become empty. Dates lose any time part through toDate(). MENGE uses the proposal
// quantity format, other numbers use German number formatting, and any other value is made safe
// for one field.
QString shown(const QVariant& v, const QString& column) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return app::formatGermanDate(v.toDate());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return column == QLatin1String("MENGE") ? proposalQuantityText(v.toDouble())
                                                : app::formatGermanNumber(v.toDouble());
    return cell(v.toString());
}

int runZeigen(Context& ctx) {
    return guarded(ctx, [&] {
        // The columns are printed in this fixed order. BESTELLT is not read from the record but
        // derived by isBookedLine, giving J or empty.
        const QStringList columns = {QStringLiteral("ID"),
                                     QStringLiteral("ARTIKELNUMMER"),
                                     QStringLiteral("MENGE"),
                                     QStringLiteral("LIEFERANTENNUMMER"),
                                     QStringLiteral("LIEFERANTENNAME1"),
                                     QStringLiteral("TERMIN"),
                                     QStringLiteral("BESTELLNUMMER"),
                                     QStringLiteral("BESTELLT")};
        ctx.out() << columns.join(QLatin1Char(';')) << '\n';
        for (const QSqlRecord& r : readOrders(ctx.session().privat())) {
            QStringList cells;
            for (const QString& c : columns)
                cells << (c == QLatin1String("BESTELLT")
                              ? QString(isBookedLine(r) ? QStringLiteral("J") : QString())
                              : shown(r.value(c), c));
            ctx.out() << cells.join(QLatin1Char(';')) << '\n';
        }
        return int(Done);
    });
}

int runAendern(Context& ctx) {
    return guarded(ctx, [&] {
        const QString nr = ctx.options().value(QStringLiteral("artikel"));
        const QString feld = ctx.options().value(QStringLiteral("feld"));
        // eq <= 0 refuses both a missing '=' and an empty column name such as "=5".
        const qsizetype eq = feld.indexOf(QLatin1Char('='));
        if (nr.isEmpty() || eq <= 0) {
            ctx.message(
                cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--artikel A --feld SPALTE=WERT")));
            return int(Usage);
        }
        // Only the column name is trimmed and upper-cased, so "menge = 3" gives column MENGE and
        // the value " 3" with its leading blank.
        const QString column = feld.left(eq).trimmed().toUpper();
        const QString text = feld.mid(eq + 1);
        int changed = 0;
        // Every order line of the article is updated. The first refusal ends the command at once
        // with its message.
        for (const QSqlRecord& r : readOrders(ctx.session().privat())) {
            // Article numbers are compared exactly, without trimming.
            if (r.value(QStringLiteral("ARTIKELNUMMER")).toString() != nr)
                continue;
            if (const std::optional<QString> refused = updateOrderLine(
                    ctx.session().privat(), r.value(QStringLiteral("ID")).toLongLong(), column, text)) {
                ctx.message(*refused);
                return int(Failed);
            }
            ++changed;
        }
        // No matching line is a failure and gets the no-orders message.
        if (changed == 0) {
            ctx.message(cat().text(msg::KeineBestellungen));
            return int(Failed);
        }
        return int(Done);
    });
}

int runBuchen(Context& ctx) {
    return guarded(ctx, [&] {
        const OrderBookingResult r = bookOrders(ctx.session(), ctx.asker());
        switch (r.status) {
        case OrderBookingResult::Status::Done:
            // Done with any failed line still fails the command.
            return int(r.failed.isEmpty() ? Done : Failed);
        case OrderBookingResult::Status::Stopped: // declined: nothing done
        case OrderBookingResult::Status::Empty:
        case OrderBookingResult::Status::Failed:
            break;
        }
        return int(Failed);
    });
}

const Registration vorschlaege(Command{
    QStringLiteral("bestellvorschlaege"),
    QStringLiteral("bestellvorschlaege [--anzeigen unter-bestellbestand|alle]   zeigt die Bestellvorschläge "
                   "(ARTIKELNUMMER;MENGE;LIEFERANT)"),
    {value("anzeigen")},
    true,
    runVorschlaege});

const Registration bestellen(Command{
    QStringLiteral("bestellen"),
    QStringLiteral(
        "bestellen (--alle | --artikel A ...)   kopiert Bestellvorschläge in die Bestellungen-Tabelle"),
    {{QStringLiteral("alle"), false}, value("artikel", true)},
    true,
    runBestellen});

const Registration importieren(Command{
    QStringLiteral("bestellung-importieren"),
    QStringLiteral(
        "bestellung-importieren [--datei PFAD]   liest Bestell.txt (aus dem Programmordner) in die "
        "Bestellungen-Tabelle"),
    {value("datei")},
    true,
    runImportieren});

const Registration zeigen(Command{QStringLiteral("bestellungen-zeigen"),
                                  QStringLiteral("bestellungen-zeigen   zeigt die Bestellungen-Tabelle"),
                                  {},
                                  true,
                                  runZeigen});

const Registration aendern(Command{QStringLiteral("bestellung-aendern"),
                                   QStringLiteral("bestellung-aendern --artikel A --feld SPALTE=WERT   "
                                                  "ändert eine Spalte der Bestellungen des Artikels"),
                                   {value("artikel"), value("feld")},
                                   true,
                                   runAendern});

const Registration buchen(Command{
    QStringLiteral("bestellungen-buchen"),
    QStringLiteral("bestellungen-buchen   bucht die Bestellungen in die Artikel-Stammdaten"),
    {},
    true,
    runBuchen});

} // namespace

} // namespace tolvex::cli
