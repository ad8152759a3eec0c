// Commands of the movement lists: liste-zeigen, liste-leeren, scanner-import, liste-buchen.
// "--liste scanner|ausgang|eingang" names the list (WB_IMPORTPRV, WB_WARENAUSGANGPRV,
// WB_WARENEINGANGPRV). Questions are answered by --ja / --nein / --antwort NUMMER=ja|nein.
#include "cli.h"

#include "app/numbers.h"
#include "movements/listbooking.h"
#include "movements/movementlist.h"
#include "movements/scannerimport.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using namespace movements;

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// The list of --liste; false (message written) when it is missing or unknown.
bool listMode(Context& ctx, ListMode* mode) {
    const QString name = ctx.options().value(QStringLiteral("liste"));
    if (name == QLatin1String("scanner"))
        *mode = ListMode::Scanner;
    else if (name == QLatin1String("ausgang"))
        *mode = ListMode::Issue;
    else if (name == QLatin1String("eingang"))
        *mode = ListMode::Receipt;
    else {
        ctx.message(cat().text(msgkey::ListeCliAufruf));
        return false;
    }
    return true;
}

// A null value gives an empty cell rather than "0". The default of -1 decimals is passed on to
// formatGermanNumber as it is; the price passes 2.
QString number(const QVariant& v, int decimals = -1) {
    return v.isNull() ? QString() : app::formatGermanNumber(v.toDouble(), decimals);
}

// One value of the printed table: ";" would split it, so it becomes ",".
QString cell(QString text) {
    return text.replace(QLatin1Char(';'), QLatin1Char(','))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

int runZeigen(Context& ctx) {
    ListMode mode;
    if (!listMode(ctx, &mode))
        return Usage;
    // The header names the columns in the order the values are appended below, so a column added
    // to one needs the same place in the other.
    ctx.out() << QStringLiteral(
        "ID;EINGANG_AUSGANG_UMBUCH;DATUM;ARTIKELNUMMER;ARTIKELBEZEICHNUNG1;ARTIKELBEZEICHNUNG2;"
        "ARTIKELBEZEICHNUNG3;LAGER;LAGERORT;LAGER2;LAGERORT2;MENGE;PREIS;SACHBEARBEITER;BEMERKUNG1;"
        "BEMERKUNG2;"
        "BEMERKUNG3;BEMERKUNG4;EAU_NUMMER;KUNDENNUMMER;SERIENCHARGENNUMMER;HALTBARKEITSDATUM;ZAEHLER;"
        "GEBUCHT\n");
    for (const ListLine& l : readList(ctx.session().privat(), mode)) {
        // The values are collected first and cleaned together by cell() below, so every value,
        // numbers included, is protected against ';'.
        QStringList v{QString::number(l.id), l.vorgang,          app::formatGermanDate(l.datum),
                      l.artikelnummer,       l.bezeichnungen[0], l.bezeichnungen[1],
                      l.bezeichnungen[2],    number(l.lager),    l.lagerort,
                      number(l.lager2),      l.lagerort2,        number(l.menge),
                      number(l.preis, 2),    l.sachbearbeiter};
        for (const QString& b : l.bemerkungen)
            v << b;
        v << l.eauNummer << l.kundennummer << l.serienchargennummer << l.haltbarkeitsdatum
          << QString::number(l.zaehler) << l.gebucht;
        for (QString& s : v)
            s = cell(s);
        ctx.out() << v.join(QLatin1Char(';')) << QLatin1Char('\n');
    }
    return Done;
}

int runLeeren(Context& ctx) {
    ListMode mode;
    if (!listMode(ctx, &mode))
        return Usage;
    const app::Question question{cat().text(msg::TabellenDatenLoeschen), {}};
    // Yes clears the list and No ends as Failed. When neither --ja nor --nein answers the
    // question, the command ends with the Unanswered code and the list is kept.
    switch (ctx.asker().ask(question)) {
    case app::Answer::Yes:
        clearList(ctx.session().privat(), mode);
        return Done;
    case app::Answer::No:
        return Failed;
    case app::Answer::Unanswered:
        break;
    }
    return Unanswered;
}

int runImport(Context& ctx) {
    // Being function-local and static, the memory is created on the first call and kept for all
    // later imports in the same process.
    static ScannerMemory memory; // for the run of this tool: one import
    ScannerImportOptions options;
    options.path = ctx.options().value(QStringLiteral("datei"));
    const ScannerImportResult r = importScannerFile(ctx.session(), ctx.asker(), memory, options);
    // Imported prints the number of lines read. Failed writes its detail only when there is one.
    // Stopped and NotFound fall through to Failed here without any message of their own.
    switch (r.status) {
    case ScannerImportResult::Status::Imported:
        ctx.out() << r.lines << QLatin1Char('\n');
        return Done;
    case ScannerImportResult::Status::Failed:
        if (!r.detail.isEmpty())
            ctx.message(r.detail);
        return Failed;
    case ScannerImportResult::Status::Stopped:
    case ScannerImportResult::Status::NotFound:
        break;
    }
    return Failed;
}

// Formats the line ids for messages, e.g. {3, 7, 12} gives "3, 7, 12".
QString ids(const QList<qint64>& list) {
    QStringList out;
    for (qint64 id : list)
        out << QString::number(id);
    return out.join(QStringLiteral(", "));
}

int runBuchen(Context& ctx) {
    ListMode mode;
    if (!listMode(ctx, &mode))
        return Usage;
    const Options& o = ctx.options();
    ListHeader header;
    header.sachbearbeiter = o.value(QStringLiteral("sachbearbeiter"));
    // --bemerkung1 to --bemerkung4 fill indexes 0 to 3; an option not given gives an empty remark.
    for (int i = 0; i < 4; ++i)
        header.bemerkungen[i] = o.value(QStringLiteral("bemerkung%1").arg(i + 1));
    header.kundennummer = o.value(QStringLiteral("kunde"));
    ListBookingOptions options;
    options.confirm = false; // the call is the confirmation
    const ListBookingResult r = bookList(ctx.session(), ctx.asker(), mode, header, options);
    switch (r.status) {
    case ListBookingResult::Status::Done:
        // Lines already booked are only reported. The result stays Done unless some lines failed,
        // in which case their ids are written and the command ends as Failed.
        if (!r.alreadyBooked.isEmpty())
            ctx.message(cat().text(msgkey::ListeCliSchonGebucht).arg(ids(r.alreadyBooked)));
        if (!r.failed.isEmpty()) {
            ctx.message(cat().text(msgkey::ListeCliOffen).arg(ids(r.failed)));
            return Failed;
        }
        return Done;
    case ListBookingResult::Status::Refused:
        // A refusal names the line id and the column that stopped the booking, e.g. "ID 17 MENGE".
        ctx.message(QStringLiteral("ID %1 %2").arg(r.refusal->lineId).arg(r.refusal->column));
        return Failed;
    case ListBookingResult::Status::Empty:
    // An empty list, a stop or an end all give Failed without a message here.
    case ListBookingResult::Status::Stopped:
    case ListBookingResult::Status::Ended:
        break;
    }
    return Failed;
}

// Unlike the supplier commands, the list commands are registered without a required right.
const Registration zeigen(Command{
    QStringLiteral("liste-zeigen"),
    QStringLiteral(
        "liste-zeigen --liste scanner|ausgang|eingang   zeigt die Zeilen der Liste in Buchungsreihenfolge"),
    {value("liste")},
    true,
    runZeigen});

const Registration leeren(Command{
    QStringLiteral("liste-leeren"),
    QStringLiteral(
        "liste-leeren --liste scanner|ausgang|eingang   löscht alle Zeilen der Liste (fragt nach)"),
    {value("liste")},
    true,
    runLeeren});

const Registration scannerImport(Command{
    QStringLiteral("scanner-import"),
    QStringLiteral(
        "scanner-import [--datei PFAD]   liest Warbew.txt (aus dem Programmordner) in die Scanner-Liste"),
    {value("datei")},
    true,
    runImport});

// The remark options are built by the same "bemerkung%1" pattern with 1 to 4 that runBuchen reads,
// so the two must change together.
QList<OptionSpec> buchenOptions() {
    QList<OptionSpec> o{value("liste"), value("sachbearbeiter"), value("kunde")};
    for (int i = 1; i <= 4; ++i)
        o << OptionSpec{QStringLiteral("bemerkung%1").arg(i), true};
    return o;
}

const Registration buchen(Command{
    QStringLiteral("liste-buchen"),
    QStringLiteral("liste-buchen --liste scanner|ausgang|eingang [--sachbearbeiter S] [--bemerkung1 T ... "
                   "--bemerkung4 T] [--kunde K]   bucht die offenen Zeilen der Liste"),
    buchenOptions(), true, runBuchen});

} // namespace

} // namespace tolvex::cli
