// A workstation of the soak run: books random receipts, issues and transfers on the hot
// articles through the program's own booking operations until the given time, answering every
// question with "Yes", and may be killed at any moment.
//
// Every booking carries a marker "SK<workstation>.<generation>.<n>" in remark 10 and is written
// to the protocol file, one line each, with a plain write() that survives SIGKILL:
//   T <marker> <E|A|U>            before the booking starts
//   OK <marker> <E|A|U> <retries> after the booking has committed
//   FAIL <marker> <E|A|U>         the booking failed and was rolled back (the user sees the error)
//   REF <marker> <E|A|U>          refused by a check or stopped; nothing written
//   UNK <marker> <E|A|U>          the connection broke during the booking: committed or not
//   CONN <nr>.<generation> weg    the connection to the database server is gone
//   CONN <nr>.<generation> da <ms> connected again after <ms> milliseconds
// The supervisor checks afterwards that every OK is in the journals exactly once, that no
// FAIL or REF left a trace and that no UNK is there twice.
//
// A workstation whose server is gone (killed by the supervisor) opens its session again, on the
// first server of --host that answers (a list "host:port,..." on a cluster, its own node first),
// and goes on booking. Before the first session it waits for a server in the same way.
//
//   soak_workstation --backend B --host H --port P --datenbank D --benutzer U --privat FILE
//                    --nr W --generation G --seed S --bis EPOCH_MS --protokoll FILE
//                    --artikel A,B,... [--serien X,Y,...] --ort "1 | L1-R01-F01" [--ort ...]
// The password comes from TOLVEX_SOAK_PASSWORD.
#include "app/yesasker.h"
#include "soakcommon.h"

#include "app/session.h"
#include "movements/choices.h"
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/transfer.h"
#include "serials/serialbooking.h"

#include "db/query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

using namespace tolvex;
using namespace tolvex::movements;

namespace {

// Appends whole lines to the protocol; each line is one write() of its own.
class Protocol {
public:
    explicit Protocol(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    ~Protocol() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    void line(const QString& text) {
        const QByteArray b = text.toUtf8() + '\n';
        if (::write(m_fd, b.constData(), size_t(b.size())) != b.size())
            ::_exit(4);
    }

private:
    int m_fd = -1;
};

// A session on the first server of the target that answers, starting with server `first`;
// tries until `bis` (nullptr then).
std::unique_ptr<app::Session> openSession(const soak::Target& target, int first, int nr, qint64 bis,
                                          QString* lastError) {
    for (;;) {
        for (int i = 0; i < target.hosts.size(); ++i) {
            try {
                return app::Session::open(target.lagerOn(first + i), target.privat,
                                          QStringLiteral("ws%1_").arg(nr));
            } catch (const db::DbError& e) {
                *lastError = e.message();
            }
        }
        if (QDateTime::currentMSecsSinceEpoch() >= bis)
            return nullptr;
        QThread::msleep(200);
    }
}

// Whether the session's warehouse connection still answers.
bool answers(const app::Session& session) {
    try {
        db::Query q(session.lager(), QStringLiteral("Dauertest"));
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ALSYSTEM"));
        return q.next();
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    soak::Args args(app.arguments());
    const soak::Target target = soak::Target::fromArgs(args);
    const int nr = args.value(QStringLiteral("nr")).toInt();
    const int generation = args.value(QStringLiteral("generation")).toInt();
    const qint64 bis = args.value(QStringLiteral("bis")).toLongLong();
    const QStringList artikel =
        args.value(QStringLiteral("artikel")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList serien =
        args.value(QStringLiteral("serien")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList orte = args.values(QStringLiteral("ort"));
    QRandomGenerator random(args.value(QStringLiteral("seed")).toUInt());
    Protocol protocol(args.value(QStringLiteral("protokoll")));
    if (!protocol.isOpen() || artikel.isEmpty() || orte.size() < 2) {
        std::fprintf(stderr, "soak_workstation: Protokoll, --artikel und zwei --ort sind nötig\n");
        return 2;
    }

    // while the server is down every statement and every connection attempt would be logged;
    // a failed booking prints its own detail below
    QLoggingCategory::setFilterRules(QStringLiteral("tolvex.db.warning=false"));
    db::prepareEmbeddedFirebird();
    QString lastError;
    std::unique_ptr<app::Session> session;
    auto connect = [&]() -> bool {
        session.reset();
        session = openSession(target, 0, nr, bis, &lastError);
        if (!session)
            return false;
        session->rights().setValue(QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("N"));
        session->rights().setValue(QStringLiteral("SERCHARGE_ZEIGEN"), QStringLiteral("J"));
        return true;
    };
    if (!connect()) {
        std::fprintf(stderr, "soak_workstation: %s\n", qPrintable(lastError));
        return 1;
    }
    const QString conn = QStringLiteral("CONN %1.%2 ").arg(nr).arg(generation);

    int attemptsSeen = 0;
    FlowOptions flow;
    flow.confirm = false;
    flow.followUp = false;
    flow.attempts = 20;
    // Each transaction of a booking that gets past the article lock passes here once.
    flow.stepHook = [&](Step s) {
        if (s == Step::ArticleLocked)
            ++attemptsSeen;
    };
    app::YesAsker asker;

    for (qint64 n = 1; QDateTime::currentMSecsSinceEpoch() < bis; ++n) {
        const QString marker = QStringLiteral("SK%1.%2.%3").arg(nr).arg(generation).arg(n);
        const bool serial = !serien.isEmpty() && random.bounded(4) == 0;
        const QString art = serial ? serien.at(random.bounded(int(serien.size())))
                                   : artikel.at(random.bounded(int(artikel.size())));
        const int whole = 1 + random.bounded(4);
        const QString menge = serial || random.bounded(2) ? QString::number(whole)
                                                          : QString::number(whole) + QStringLiteral(",5");
        Remarks remarks;
        remarks[0] = QStringLiteral("Dauertest");
        remarks[9] = marker;
        const int dice = random.bounded(100);
        const QChar kind = dice < 40 ? QLatin1Char('E') : dice < 75 ? QLatin1Char('A') : QLatin1Char('U');
        Result r;
        attemptsSeen = 0;
        bool started = false; // the T line is written
        try {
            if (kind == QLatin1Char('E')) {
                ReceiptInput in;
                in.artikelnummer = art;
                in.menge = menge;
                in.lagerort = orte.at(random.bounded(int(orte.size())));
                in.nummer = marker;
                in.bemerkungen = remarks;
                if (serial)
                    in.serien.append({QStringLiteral("SN") + marker, menge, QString()});
                protocol.line(QStringLiteral("T %1 E").arg(marker));
                started = true;
                r = bookReceipt(*session, asker, in, flow);
            } else if (kind == QLatin1Char('A')) {
                const SourceList list = issueLocations(session->lager(), art);
                if (list.entries.isEmpty())
                    continue;
                IssueInput in;
                in.artikelnummer = art;
                in.menge = menge;
                in.lagerort = list.entries.at(random.bounded(int(list.entries.size()))).text();
                in.nummer = marker;
                in.bemerkungen = remarks;
                if (serial) {
                    const auto fifo = serials::fifoFill(session->lager(), art, menge);
                    if (const auto* rows = std::get_if<QList<serials::FifoRow>>(&fifo))
                        for (const serials::FifoRow& row : *rows)
                            in.serien.append({row.nummer, QString::number(row.menge, 'f', 6)
                                                              .replace(QLatin1Char('.'), QLatin1Char(','))});
                }
                protocol.line(QStringLiteral("T %1 A").arg(marker));
                started = true;
                r = bookIssue(*session, asker, in, flow);
            } else {
                const SourceList list = transferSourceLocations(session->lager(), art);
                if (list.entries.isEmpty())
                    continue;
                TransferInput in;
                in.artikelnummer = art;
                in.menge = menge;
                in.von = list.entries.at(random.bounded(int(list.entries.size()))).text();
                do
                    in.nach = orte.at(random.bounded(int(orte.size())));
                while (in.von.startsWith(in.nach + QStringLiteral(" [")) || in.von == in.nach);
                in.nummer = marker;
                in.bemerkungen = remarks;
                protocol.line(QStringLiteral("T %1 U").arg(marker));
                started = true;
                r = bookTransfer(*session, asker, in, flow);
            }
        } catch (const std::exception& e) {
            r.status = Status::Failed;
            r.detail = QString::fromLocal8Bit(e.what());
        }
        switch (r.status) {
        case Status::Booked:
            protocol.line(
                QStringLiteral("OK %1 %2 %3").arg(marker, QString(kind)).arg(std::max(0, attemptsSeen - 1)));
            break;
        case Status::Failed:
            if (!answers(*session)) {
                // the server went away during the booking: whether the commit got through is
                // not known here; the message the user saw says the connection is lost
                if (started)
                    protocol.line(QStringLiteral("UNK %1 %2").arg(marker, QString(kind)));
                protocol.line(conn + QStringLiteral("weg"));
                QElapsedTimer down;
                down.start();
                if (!connect())
                    return 0; // the time is over before a server answered
                protocol.line(conn + QStringLiteral("da %1").arg(down.elapsed()));
                break;
            }
            protocol.line(QStringLiteral("FAIL %1 %2").arg(marker, QString(kind)));
            std::fprintf(stderr, "%s: %s\n", qPrintable(marker), qPrintable(r.detail));
            break;
        default:
            protocol.line(QStringLiteral("REF %1 %2").arg(marker, QString(kind)));
            break;
        }
    }
    return 0;
}
