// A workstation for the concurrency test: books random receipts, issues and transfers on a few
// articles through the core, answering every question with "Yes", and prints what it booked:
//   booked <receipts> <issues> <transfers> failed <n> refused <n>
// Usage: movement_worker BACKEND HOST PORT DATABASE USER PRIVATE_FILE SEED OPERATIONS [ab|ba]
// (the password comes from TOLVEX_WORKER_PASSWORD).
// With "ab" or "ba" it posts, through the stock ledger, transfers of 1 of the articles L-1 and L-2
// in one posting each, from R1 to R2 and back ("ab": L-1 first; "ba": L-2 first, the other way
// round), and prints "gebucht <n> fehlgeschlagen <n>".
#include "app/session.h"
#include "app/yesasker.h"
#include "movements/choices.h"
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/transfer.h"
#include "stock/ledger.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>

using namespace tolvex;
using namespace tolvex::movements;

namespace {

// Maps the backend argument to a backend: "fbserver" gives the Firebird server and "mysql" gives
// MySQL. Any other text, including a misspelt name, falls back to embedded Firebird.
db::Backend backendOf(const QString& name) {
    if (name == QLatin1String("fbserver"))
        return db::Backend::FirebirdServer;
    if (name == QLatin1String("mysql"))
        return db::Backend::MySql;
    return db::Backend::FirebirdEmbedded;
}

// Opposite transfers of two articles between R1 and R2 through the ledger.
int oppositeTransfers(app::Session& session, const QString& direction, int operations) {
    // Every question the ledger asks during a posting is answered Yes, so no posting stops to wait
    // for a confirmation.
    app::YesAsker asker;
    // The ledger works on the session's stock connection and records what it changes in the
    // session's change record.
    stock::Ledger ledger(session.lager(), locations::ReleasePolicy::Keep, &session.changes());
    QStringList articles{QStringLiteral("L-1"), QStringLiteral("L-2")};
    // With "ba" the article order is reversed, so each posting lists L-2 before L-1. A worker run
    // with "ab" and one run with "ba" therefore touch the two articles in opposite orders.
    if (direction == QLatin1String("ba"))
        std::reverse(articles.begin(), articles.end());
    int booked = 0, failed = 0;
    // Each iteration builds one posting per article and counts once as booked or failed, never
    // once per article.
    for (int i = 0; i < operations; ++i) {
        // With "ab", even iterations go from R1 to R2 and odd ones go back. With "ba" it is the
        // other way round: for example, i=0 gives (true)==(false), so forth is false and the move
        // is R2 to R1. Any direction other than "ab" follows the "ba" pattern here, but only "ba"
        // reverses the article order.
        const bool forth = (i % 2 == 0) == (direction == QLatin1String("ab"));
        // Both locations belong to store 1, so only the location name differs between source and
        // target.
        const locations::LocationRef r1{1, QStringLiteral("R1")}, r2{1, QStringLiteral("R2")};
        const locations::LocationRef von = forth ? r1 : r2, nach = forth ? r2 : r1;
        QList<stock::Posting> postings;
        for (const QString& a : articles) {
            stock::Posting p;
            p.artikelnummer = a;
            // The article total is not written, because moving 1 between two rows of the same
            // article leaves that total unchanged.
            p.writeTotal = false;
            // The target change is added before the source change, both for quantity 1 and dated
            // today.
            p.changes << locations::StockChange::transferTarget(a, nach.lager, nach.ort, 1,
                                                                QDate::currentDate())
                      << locations::StockChange::transferSource(a, von.lager, von.ort, 1,
                                                                QDate::currentDate());
            // The journal row records the same move, of 1 of the article today from von to nach,
            // next to the stock changes.
            stock::TransferJournalRow row;
            row.artikelnummer = a;
            row.datum = QDate::currentDate();
            row.menge = 1;
            row.von = von;
            row.nach = nach;
            p.journal << row;
            postings << p;
        }
        // Both postings of the iteration go to the ledger in a single post call.
        try {
            stock::PostOptions options;
            // The ledger gets up to 20 attempts before the post call gives up.
            options.attempts = 20;
            ledger.post(asker, postings, options);
            ++booked;
        } catch (const db::DbError& e) {
            ++failed;
            QTextStream(stderr) << e.message() << '\n';
        }
    }
    // This summary line is written in German words, unlike the random mode's "booked ... failed
    // ... refused" line.
    QTextStream(stdout) << "gebucht " << booked << " fehlgeschlagen " << failed << '\n';
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Eight arguments after the program name are required. A ninth ("ab" or "ba") is optional, and
    // fewer than eight end the program with code 2.
    if (a.size() < 9) {
        err << "usage: movement_worker BACKEND HOST PORT DATABASE USER PRIVATE_FILE SEED OPERATIONS\n";
        return 2;
    }
    // The embedded Firebird setup runs before any connection is opened, because the private
    // database below always uses the embedded backend.
    db::prepareEmbeddedFirebird();
    db::ConnectionParams lager;
    lager.backend = backendOf(a.at(1));
    // A host of "-" leaves the host empty.
    lager.host = a.at(2) == QLatin1String("-") ? QString() : a.at(2);
    lager.port = a.at(3).toInt();
    lager.database = a.at(4);
    lager.user = a.at(5);
    // The stock password is read from TOLVEX_WORKER_PASSWORD and is not taken from the arguments.
    lager.password = qEnvironmentVariable("TOLVEX_WORKER_PASSWORD");
    db::ConnectionParams privat;
    privat.backend = db::Backend::FirebirdEmbedded;
    privat.database = a.at(6);
    // The private connection logs in as SYSDBA and no password is set for it.
    privat.user = QStringLiteral("SYSDBA");
    // Every random choice below comes from this generator seeded with SEED, so the same seed gives
    // the same sequence of draws.
    QRandomGenerator random(a.at(7).toUInt());
    const int operations = a.at(8).toInt();

    std::unique_ptr<app::Session> session;
    try {
        // The session prefix is built from the seed, for example "w7_" for seed 7.
        session = app::Session::open(lager, privat, QStringLiteral("w%1_").arg(a.at(7)));
    } catch (const db::DbError& e) {
        // If the session cannot be opened, the error message is printed and the program exits with
        // code 1.
        err << e.message() << '\n';
        return 1;
    }
    // Any ninth argument switches to the opposite-transfer mode, and the random loop below is not
    // run.
    if (a.size() > 9)
        return oppositeTransfers(*session, a.at(9), operations);
    // The customer and serial/batch display rights are set to "N" for this session before any
    // booking.
    session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
    session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("N"));
    const QStringList articles{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
    // Places use the "store | location" text form. L1 to L3 lie in store 1 and L4 lies in store 2.
    const QStringList places{QStringLiteral("1 | L1"), QStringLiteral("1 | L2"), QStringLiteral("1 | L3"),
                             QStringLiteral("2 | L4")};
    // No confirmation and no follow-up question are asked, and each booking gets 20 attempts.
    FlowOptions flow;
    flow.confirm = false;
    flow.followUp = false;
    flow.attempts = 20;
    app::YesAsker asker;
    int receipts = 0, issues = 0, transfers = 0, failed = 0, refused = 0;

    for (int i = 0; i < operations; ++i) {
        const QString artikel = articles.at(random.bounded(int(articles.size())));
        // The quantity is 1 to 4, with a 50% chance of ",5" added using a German decimal comma.
        // For example, bounded(4)=2 and bounded(2)=1 give "3,5".
        const QString menge =
            QString::number(1 + random.bounded(4)) + (random.bounded(2) ? QStringLiteral(",5") : QString());
        // A draw of 0 to 39 books a receipt (40%), 40 to 74 an issue (35%) and 75 to 99 a transfer
        // (25%).
        const int kind = random.bounded(100);
        Result r;
        // booked keeps Kind::Receipt unless the issue or transfer branch sets it. It decides which
        // counter a successful booking raises.
        Kind booked = Kind::Receipt;
        if (kind < 40) {
            ReceiptInput in;
            in.artikelnummer = artikel;
            in.menge = menge;
            in.lagerort = places.at(random.bounded(int(places.size())));
            // The booking number is "W<seed>-<iteration>", for example "W7-12" for seed 7 at
            // iteration 12.
            in.nummer = QStringLiteral("W%1-%2").arg(a.at(7)).arg(i);
            r = bookReceipt(*session, asker, in, flow);
        } else if (kind < 75) {
            const SourceList list = issueLocations(session->lager(), artikel);
            // When the article has no row to issue from, the iteration is skipped without being
            // counted anywhere.
            if (list.entries.isEmpty())
                continue;
            IssueInput in;
            in.artikelnummer = artikel;
            in.menge = menge;
            // The issue location is the text of a randomly chosen entry from the issue-location
            // list.
            in.lagerort = list.entries.at(random.bounded(int(list.entries.size()))).text();
            in.nummer = QStringLiteral("W%1-%2").arg(a.at(7)).arg(i);
            booked = Kind::Issue;
            r = bookIssue(*session, asker, in, flow);
        } else {
            const SourceList list = transferSourceLocations(session->lager(), artikel);
            if (list.entries.isEmpty())
                continue;
            TransferInput in;
            in.artikelnummer = artikel;
            in.menge = menge;
            in.von = list.entries.at(random.bounded(int(list.entries.size()))).text();
            // The target is drawn again while the source entry starts with the target followed by
            // " [". This keeps a transfer from going to the location it was taken from.
            do
                in.nach = places.at(random.bounded(int(places.size())));
            while (in.von.startsWith(in.nach + QStringLiteral(" [")));
            in.nummer = QStringLiteral("W%1-%2").arg(a.at(7)).arg(i);
            booked = Kind::Transfer;
            r = bookTransfer(*session, asker, in, flow);
        }
        // Booked raises the counter of the chosen kind, and Failed is counted with its detail
        // printed to stderr.
        switch (r.status) {
        case Status::Booked:
            (booked == Kind::Receipt ? receipts : booked == Kind::Issue ? issues : transfers)++;
            break;
        case Status::Failed:
            ++failed;
            err << r.detail << '\n';
            break;
        default:
            // The chosen row vanished meanwhile (another worker emptied it): refused, nothing written.
            ++refused;
            break;
        }
    }
    // The final line gives the three booked counts, then the failed count, then the refused count.
    out << "booked " << receipts << ' ' << issues << ' ' << transfers << " failed " << failed << " refused "
        << refused << '\n';
    return 0;
}
