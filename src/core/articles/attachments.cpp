/*
 * Keeps the picture and document rows of an article: lists them in position order, adds a path
 * under a position drawn from a counter in ALSYSTEM, changes a row's remark, path and date,
 * deletes a row and swaps the positions of two neighbours. One AttachmentKind supplies the table,
 * the path column, the counter column and the message numbers, so the same code serves pictures
 * and documents. Every write runs in a transaction inside db::withRetry. add, save and move turn a
 * DbError into an outcome carrying a message number and the database text, while remove and swap
 * let it through to the caller.
 */
#include "attachments.h"

#include "db/dialect.h"
#include "db/query.h"
#include "settings/msgids.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

namespace tolvex::articles {

namespace {

// Step name handed to every query and transaction of this file, so each DbError raised here
// carries it.
const QString kStep = QStringLiteral("Fehler beim Speichern der Zuordnung");

// A date for the timestamp column; an empty date is stored as NULL.
QVariant stamp(const QDate& date) {
    // A valid date becomes midnight of that day; an invalid one becomes a null QDateTime variant,
    // so the bound parameter is still typed as a timestamp.
    return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0)))
                          : QVariant(QMetaType::fromType<QDateTime>());
}

// Leaves position at its default; detail is empty unless the caller passes the database text.
AttachmentOutcome refused(AttachmentOutcome::Result result, int message, const QString& detail = {}) {
    AttachmentOutcome o;
    o.result = result;
    o.message = message;
    o.detail = detail;
    return o;
}

} // namespace

// Built once on first use and shared by every caller; the values go into the fields in declaration
// order, and pictures put the same message into two slots where documents have two different ones.
const AttachmentKind& AttachmentKind::pictures() {
    static const AttachmentKind kind{
        QStringLiteral("Bilder"),     QStringLiteral("BILDPFAD"),   QStringLiteral("BILDVERWALTUNG_SORTZAHL"),
        msg::KeinBildGespeichert,     msg::BildNichtLadbar,         msg::BildpfadZuLang,
        msg::BildinfoSpeichernFehler, msg::BildinfoSpeichernFehler, msg::BildzuordnungLoeschenFehler,
        msg::BildzuordnungLoeschen,   msg::BilderTauschenFehler};
    return kind;
}

const AttachmentKind& AttachmentKind::documents() {
    static const AttachmentKind kind{QStringLiteral("Dokumente"),
                                     QStringLiteral("DOKUMENTENPFAD"),
                                     QStringLiteral("DOKUMENTENVERWALTUNG_SORTZAHL"),
                                     msg::KeinDokumentGespeichert,
                                     msg::DokumentNichtLadbar,
                                     msg::DokumentpfadZuLang,
                                     msg::DokumentinfoSpeichernFehler,
                                     msg::DokumentLadenFehler,
                                     msg::DokumentzuordnungLoeschenFehler,
                                     msg::DokumentzuordnungLoeschen,
                                     msg::DokumenteTauschenFehler};
    return kind;
}

// A blank path is Missing without touching the file system, and so is a broken link, because
// exists() follows the link.
FileCheck checkFileToOpen(const QString& path) {
    if (path.trimmed().isEmpty())
        return FileCheck::Missing;
    const QFileInfo info(path); // follows a link to what it points at
    if (!info.exists())
        return FileCheck::Missing;
    // Directories, devices and executables are never offered for opening.
    if (!info.isFile() || info.isExecutable())
        return FileCheck::Refused;
    // The suffix is tested on the link's own name and on its target, so a link "a.pdf" that points
    // to "b.desktop" is refused, and so is a link "a.desktop" that points to a PDF.
    const QFileInfo target(info.canonicalFilePath());
    if (target.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
        info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return FileCheck::Refused;
    return FileCheck::Openable;
}

// The path column is renamed PFAD so both kinds read the same name; rows with equal positions come
// out ordered by path.
QList<AttachmentRow> Attachments::list(const QString& article) const {
    db::Query q(m_lager, kStep);
    q.prepare(QStringLiteral("SELECT ARTIKELNUMMER, SORTIERUNG, BEMERKUNG, %1 AS PFAD, DATUM FROM %2 "
                             "WHERE ARTIKELNUMMER = :P1 ORDER BY SORTIERUNG, %1")
                  .arg(m_kind.pathColumn, m_kind.table));
    q.bind(QStringLiteral("P1"), article).exec();
    QList<AttachmentRow> rows;
    while (q.next()) {
        AttachmentRow r;
        r.article = q.text(QStringLiteral("ARTIKELNUMMER"));
        r.position = q.integer(QStringLiteral("SORTIERUNG"));
        r.remark = q.text(QStringLiteral("BEMERKUNG"));
        r.path = q.text(QStringLiteral("PFAD"));
        r.date = q.date(QStringLiteral("DATUM"));
        rows << r;
    }
    return rows;
}

bool Attachments::hasPath(const QString& article, const QString& path) const {
    db::Query q(m_lager, kStep);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ARTIKELNUMMER = :P1 AND %2 = :P2")
                  .arg(m_kind.table, m_kind.pathColumn));
    q.bind(QStringLiteral("P1"), article).bind(QStringLiteral("P2"), path).exec();
    // No row, or a count of 0, gives false.
    return q.next() && q.value(0).toInt() > 0;
}

// The length is checked before any database access and the duplicate check before a position is
// drawn, so a refused add never moves the counter.
AttachmentOutcome Attachments::add(const QString& article, const QString& path, const QDate& today) const {
    using Result = AttachmentOutcome::Result;
    if (path.size() > kMaxPathLength)
        return refused(Result::TooLong, m_kind.pathTooLong);
    try {
        if (hasPath(article, path))
            return refused(Result::AlreadyAssigned, m_kind.alreadyAssigned);
        // The lambda is the unit withRetry repeats: the counter read, the counter write and the
        // insert all run in one transaction.
        const int position = db::withRetry([&] {
            db::Transaction t(m_lager, kStep);
            // The counter row stays locked until the commit: two workstations never draw the
            // same position, and a failed insert leaves the counter as it was.
            db::Query read(m_lager, kStep);
            read.exec(QStringLiteral("SELECT %1 FROM ALSYSTEM").arg(m_kind.counterColumn) +
                      db::dialect::lockRows(m_lager.dialect()));
            if (!read.next())
                throw db::DbError(kStep, QStringLiteral("Die Einstellungszeile fehlt."),
                                  db::ErrorKind::NoRow);
            // The counter is read as a number and floored, so a stored 7 or 7.9 both give position
            // 8, which is written back to the counter and into SORTIERUNG.
            const int next = int(std::floor(read.value(0).toDouble())) + 1;
            db::Query write(m_lager, kStep);
            write.prepare(QStringLiteral("UPDATE ALSYSTEM SET %1 = :P1").arg(m_kind.counterColumn));
            write.bind(QStringLiteral("P1"), next).exec().expectOneRow();
            db::Query insert(m_lager, kStep);
            insert.prepare(QStringLiteral("INSERT INTO %1 (ARTIKELNUMMER, SORTIERUNG, BEMERKUNG, %2, DATUM) "
                                          "VALUES (:P1, :P2, :P3, :P4, :P5)")
                               .arg(m_kind.table, m_kind.pathColumn));
            insert.bind(QStringLiteral("P1"), article)
                .bind(QStringLiteral("P2"), next)
                .bind(QStringLiteral("P3"), QFileInfo(path).fileName().left(kMaxRemarkLength))
                .bind(QStringLiteral("P4"), path)
                .bind(QStringLiteral("P5"), stamp(today))
                .exec();
            t.commit();
            return next;
        });
        // Success is the default outcome with the drawn position filled in.
        AttachmentOutcome o;
        o.position = position;
        return o;
    } catch (const db::DbError& e) {
        // Another workstation assigned the same file in the meantime.
        if (e.kind() == db::ErrorKind::UniqueViolation)
            return refused(Result::AlreadyAssigned, m_kind.alreadyAssigned, e.message());
        return refused(Result::Failed, m_kind.addFailed, e.message());
    }
}

// Every row of that article with that exact path is removed; when none matches, nothing happens
// and no error is raised.
void Attachments::remove(const QString& article, const QString& path) const {
    db::withRetry([&] {
        db::Transaction t(m_lager, kStep);
        db::Query q(m_lager, kStep);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE ARTIKELNUMMER = :P1 AND %2 = :P2")
                      .arg(m_kind.table, m_kind.pathColumn));
        q.bind(QStringLiteral("P1"), article).bind(QStringLiteral("P2"), path).exec();
        t.commit();
    });
}

// The positions come from the rows as given, so the caller must pass rows as they were last read;
// each row is found by its article and path, not by its position.
void Attachments::swap(const AttachmentRow& a, const AttachmentRow& b) const {
    db::withRetry([&] {
        db::Transaction t(m_lager, kStep);
        const auto setPosition = [&](const AttachmentRow& row, int position) {
            db::Query q(m_lager, kStep);
            q.prepare(QStringLiteral("UPDATE %1 SET SORTIERUNG = :P1 WHERE ARTIKELNUMMER = :P2 AND %2 = :P3")
                          .arg(m_kind.table, m_kind.pathColumn));
            q.bind(QStringLiteral("P1"), position)
                .bind(QStringLiteral("P2"), row.article)
                .bind(QStringLiteral("P3"), row.path)
                .exec()
                .expectOneRow();
        };
        // Both updates run in one transaction, so the two positions are exchanged together or not
        // at all.
        setPosition(b, a.position);
        setPosition(a, b.position);
        t.commit();
    });
}

// An index outside the list gives a Move with no move and no message; an index at the edge gives
// the table start or end message. Example: with three rows, index 2 and up false give neighbour 3,
// which is past the end.
Attachments::Move Attachments::move(const QList<AttachmentRow>& rows, int index, bool up) const {
    Move m;
    if (index < 0 || index >= rows.size())
        return m;
    const int neighbour = up ? index - 1 : index + 1;
    if (neighbour < 0) {
        m.message = msg::TabellenanfangKeinTausch;
        return m;
    }
    if (neighbour >= rows.size()) {
        m.message = msg::TabellenendeKeinTausch;
        return m;
    }
    try {
        swap(rows.at(index), rows.at(neighbour));
    } catch (const db::DbError& e) {
        m.message = m_kind.swapFailed;
        m.detail = e.message();
        return m;
    }
    m.moved = true;
    // On success current points at the row's new place, so a selection can follow it.
    m.current = neighbour;
    return m;
}

// before identifies the row by its article and old path, so the article itself never changes; the
// duplicate check runs only when the path changes.
AttachmentOutcome Attachments::save(const AttachmentRow& before, const AttachmentRow& after) const {
    using Result = AttachmentOutcome::Result;
    if (after.path.size() > kMaxPathLength)
        return refused(Result::TooLong, m_kind.pathTooLong);
    try {
        if (after.path != before.path && hasPath(before.article, after.path))
            return refused(Result::AlreadyAssigned, m_kind.alreadyAssigned);
        db::withRetry([&] {
            db::Transaction t(m_lager, kStep);
            db::Query q(m_lager, kStep);
            q.prepare(QStringLiteral("UPDATE %1 SET BEMERKUNG = :P1, %2 = :P2, DATUM = :P3 "
                                     "WHERE ARTIKELNUMMER = :P4 AND %2 = :P5")
                          .arg(m_kind.table, m_kind.pathColumn));
            // The remark is cut to kMaxRemarkLength here as in add; the path was already limited
            // by the length check above.
            q.bind(QStringLiteral("P1"), after.remark.left(kMaxRemarkLength))
                .bind(QStringLiteral("P2"), after.path)
                .bind(QStringLiteral("P3"), stamp(after.date))
                .bind(QStringLiteral("P4"), before.article)
                .bind(QStringLiteral("P5"), before.path)
                .exec()
                .expectOneRow();
            t.commit();
        });
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::UniqueViolation)
            return refused(Result::AlreadyAssigned, m_kind.alreadyAssigned, e.message());
        // Unlike add, a failed save reports message number 0 and leaves only the database text in
        // detail.
        return refused(Result::Failed, 0, e.message());
    }
    // The default outcome stands for success, as in add, with no position set.
    return {};
}

} // namespace tolvex::articles
