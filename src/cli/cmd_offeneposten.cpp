// Commands of the open items: zahlung (a payment), mahnung (a dunning letter and the raised
// level), mahnstufe-reduzieren and offene-posten (the list), with the checks, questions and
// rights of the open-items window.
#include "cli.h"

#include "app/numbers.h"
#include "sales/openitems.h"
#include "settings/messages.h"

#include <QFileInfo>

namespace tolvex::cli {

namespace {

// The report engine on the command line: only PDF files are written, messages go to
// standard error.
class PdfFrontend : public reports::ReportFrontend {
public:
    // The frontend keeps a reference to the context, so it must not outlive it; in runMahnung it
    // lives on the stack for the one print call.
    explicit PdfFrontend(Context& ctx) : m_ctx(ctx) {}
    // Preview and design requests are dropped. Notices and errors both go through ctx.message, so
    // on the command line the two cannot be told apart.
    void preview(const QList<reports::Page>&, const QString&) override {}
    void design(const QString&, const QString&, const reports::DesignData&) override {}
    void inform(const QString& text) override { m_ctx.message(text); }
    void error(const QString& text) override { m_ctx.message(text); }

private:
    Context& m_ctx;
};

// Refuses without the customer module, without the right to see the open items and, for
// changes, without the right to change them (message, exit 1).
bool mayRun(Context& ctx, bool changes) {
    // The checks run in a fixed order, and only the first failing one gives its message. The
    // mahnung and offene-posten commands pass false and so skip the change right; zahlung and
    // mahnstufe-reduzieren pass true.
    if (!ctx.session().hasCustomerModule()) {
        ctx.message(settings::message(msgkey::CliKeinKundenmodul));
        return false;
    }
    if (!sales::maySeeOpenItems(ctx.session())) {
        ctx.message(settings::message(msgkey::OffenePostenNichtSichtbar));
        return false;
    }
    if (changes && !sales::mayChangeOpenItems(ctx.session())) {
        ctx.message(settings::message(msgkey::OffenePostenKeinRecht));
        return false;
    }
    return true;
}

// The open item of "--auftrag N": its stored number and customer. Returns Done, or the exit
// code after its message.
int findItem(Context& ctx, QString* stored, QString* customer) {
    *stored = ctx.options().value(QStringLiteral("auftrag"));
    // The stored number is written before this check, so the caller gets the raw option text even
    // when the lookup fails.
    if (stored->isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--auftrag")));
        // A missing option is a usage error, while an order without an open item is a failure.
        // That gives the two cases different exit codes.
        return Usage;
    }
    *customer = sales::openItemCustomer(ctx.session(), *stored);
    // An empty customer from openItemCustomer is the only sign that no open item exists for that
    // order.
    if (customer->isEmpty()) {
        ctx.message(settings::message(msgkey::CliOffenerPostenFehlt).arg(*stored));
        return Failed;
    }
    return Done;
}

// The checks come before the item lookup: rights, then --betrag, then --datum. A bad date is
// therefore reported even when the order is also unknown.
int runZahlung(Context& ctx) {
    if (!mayRun(ctx, true))
        return Failed;
    if (!ctx.options().isSet(QStringLiteral("betrag"))) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--betrag")));
        return Usage;
    }
    // Without --datum the payment is booked on today's date.
    QDate date = QDate::currentDate();
    if (ctx.options().isSet(QStringLiteral("datum"))) {
        date = app::parseGermanDate(ctx.options().value(QStringLiteral("datum")));
        if (!date.isValid()) {
            ctx.message(
                settings::message(msgkey::CliKeinDatum).arg(ctx.options().value(QStringLiteral("datum"))));
            return Usage;
        }
    }
    QString stored, customer;
    if (const int code = findItem(ctx, &stored, &customer); code != Done)
        return code;
    // The amount is passed on as the option's text, and sales::pay does its own reading and
    // checking of it.
    const sales::PaymentResult r =
        sales::pay(ctx.session(), stored, customer, ctx.options().value(QStringLiteral("betrag")), date);
    if (!r.ok()) {
        ctx.message(r.message);
        // The detail goes to standard error only when it adds something, so the same text is not
        // printed twice.
        if (!r.detail.isEmpty() && r.detail != r.message)
            ctx.err() << r.detail << QLatin1Char('\n');
        return Failed;
    }
    // A part payment shows the paid amount and the rest, each with two decimals; any other
    // successful outcome shows only the paid amount.
    if (r.outcome == sales::PaymentResult::Partial)
        ctx.out()
            << settings::message(msgkey::CliOffenerPostenTeilzahlung).arg(r.paid.toText(2), r.rest.toText(2));
    else
        ctx.out() << settings::message(msgkey::CliOffenerPostenAusgeglichen).arg(r.paid.toText(2));
    ctx.out() << QLatin1Char('\n');
    return Done;
}

// Refused and Failed end with the result's message and Failed. Cancelled returns Done without
// output, so a declined question still exits successfully. Every other outcome prints the new
// dunning level.
int reportLevel(Context& ctx, const sales::ItemResult& r) {
    if (r.outcome == sales::ItemResult::Refused || r.outcome == sales::ItemResult::Failed) {
        ctx.message(r.message);
        return Failed;
    }
    if (r.outcome != sales::ItemResult::Cancelled)
        ctx.out() << settings::message(msgkey::CliOffenerPostenMahnstufe).arg(r.level) << QLatin1Char('\n');
    return Done;
}

int runMahnung(Context& ctx) {
    // A dunning letter needs only the right to see open items, not the right to change them.
    if (!mayRun(ctx, false))
        return Failed;
    bool ok = false;
    const int level = ctx.options().value(QStringLiteral("stufe")).toInt(&ok);
    // toInt sets ok to false for text that is not a number, so "zwei" and "5" are both refused
    // here.
    if (!ok || level < 1 || level > 4) {
        ctx.message(settings::message(msg::MahnstufeFehlerhaft));
        return Usage;
    }
    QString stored, customer;
    if (const int code = findItem(ctx, &stored, &customer); code != Done)
        return code;
    const QString pdf = ctx.options().value(QStringLiteral("pdf"));
    // Without --pdf nothing is printed; only the dunning level is raised.
    if (pdf.isEmpty())
        return reportLevel(ctx, sales::raiseDunningLevel(ctx.session(), stored, customer, level));
    PdfFrontend frontend(ctx);
    // The absolute path is used both for the print job and for the line printed afterwards, so the
    // reported path does not depend on the working directory.
    const QString path = QFileInfo(pdf).absoluteFilePath();
    // The report takes the level counted from zero, so --stufe 2 passes 1.
    const sales::PrintResult r = sales::printOpenItemReport(ctx.session(), frontend, level - 1, stored,
                                                            customer, {}, reports::Target::Pdf, path);
    if (r.job.ok())
        ctx.out() << path << QLatin1Char('\n');
    // The raise is reported even when the print failed. The print job's result decides the exit
    // code only when the job did not succeed.
    const int code = reportLevel(ctx, r.raised);
    return r.job.ok() ? code : int(Failed);
}

int runReduzieren(Context& ctx) {
    if (!mayRun(ctx, true))
        return Failed;
    QString stored, customer;
    if (const int code = findItem(ctx, &stored, &customer); code != Done)
        return code;
    // The asker is passed on, so the questions of lowering a level are answered by --ja or --nein.
    return reportLevel(ctx, sales::lowerDunningLevel(ctx.session(), ctx.asker(), stored, customer));
}

int runListe(Context& ctx) {
    if (!mayRun(ctx, false))
        return Failed;
    // The model loads its rows in portions. Refreshing and then fetching until canFetchMore is
    // false puts every open item in the model before the rows are counted.
    sales::OpenItemListModel list(ctx.session().kundeLager());
    list.refresh();
    while (list.canFetchMore())
        list.fetchMore();
    QStringList header;
    // Header and cells walk the same openItemColumns list, so each caption stands above its own
    // column.
    for (const QString& c : sales::openItemColumns())
        header << sales::openItemCaption(c);
    ctx.out() << header.join(QLatin1Char(';')) << QLatin1Char('\n');
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (const QString& c : sales::openItemColumns())
            cells << list.data(list.index(r, list.record().indexOf(c))).toString();
        ctx.out() << cells.join(QLatin1Char(';')) << QLatin1Char('\n');
    }
    return Done;
}

// --datum is optional in use: runZahlung falls back to the current date when it is not set.
const Registration zahlung(Command{
    QStringLiteral("zahlung"),
    QStringLiteral(
        "zahlung --auftrag N --betrag BETRAG [--datum TT.MM.JJJJ]   bucht einen Zahlungseingang auf "
        "den offenen Posten des Auftrags"),
    {{QStringLiteral("auftrag"), true}, {QStringLiteral("betrag"), true}, {QStringLiteral("datum"), true}},
    true,
    runZahlung});

// --pdf decides between printing the letter and only raising the level, as runMahnung shows.
const Registration mahnung(Command{
    QStringLiteral("mahnung"),
    QStringLiteral("mahnung --auftrag N --stufe 1|2|3|4 [--pdf DATEI]   druckt die Mahnung (mit --pdf als "
                   "PDF-Datei) und setzt die Mahnstufe herauf"),
    {{QStringLiteral("auftrag"), true}, {QStringLiteral("stufe"), true}, {QStringLiteral("pdf"), true}},
    true,
    runMahnung});

const Registration reduzieren(Command{
    QStringLiteral("mahnstufe-reduzieren"),
    QStringLiteral("mahnstufe-reduzieren --auftrag N --ja|--nein   setzt die Mahnstufe eine Stufe herunter"),
    {{QStringLiteral("auftrag"), true}},
    true,
    runReduzieren});

const Registration liste(Command{
    QStringLiteral("offene-posten"),
    QStringLiteral("offene-posten   listet die offenen Posten (eine Zeile je Posten, "
                   "durch ; getrennt, mit Kopfzeile)"),
    {},
    true,
    runListe});

} // namespace

} // namespace tolvex::cli
