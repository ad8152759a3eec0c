#pragma once

#include "db/connection.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolvex::articles {

// The two kinds of files an article refers to: pictures (table Bilder) and documents (table
// Dokumente). Both lists work alike and differ in their table, path column, running counter of
// ALSYSTEM and messages.
struct AttachmentKind {
    QString table;         // "Bilder" / "Dokumente"
    QString pathColumn;    // "BILDPFAD" / "DOKUMENTENPFAD"
    QString counterColumn; // running position counter of ALSYSTEM
    int nothingToShow;     // the article has no rows
    int cannotOpen;        // the file cannot be loaded / found
    int pathTooLong;       // more than kMaxPathLength characters
    int alreadyAssigned;   // the article already has a row with this path
    int addFailed;         // writing the new row failed
    int deleteEmpty;       // "Löschen" on an empty list
    int deleteQuestion;    // "Löschen": Yes/No
    int swapFailed;        // exchanging two positions failed

    static const AttachmentKind& pictures();
    static const AttachmentKind& documents();
};

inline constexpr int kMaxPathLength = 255;
inline constexpr int kMaxRemarkLength = 100;

// One row of an article's list. A row is identified by article number and path (the tables'
// unique key); the remark is free text and may repeat.
struct AttachmentRow {
    QString article;
    int position = 0; // SORTIERUNG
    QString remark;
    QString path;
    QDate date; // date of assignment

    bool operator==(const AttachmentRow&) const = default;
};

// What an add or an in-place change came to; `message` is the catalogue number to show for
// the refusals and failures (0 on success).
struct AttachmentOutcome {
    enum class Result { Done, TooLong, AlreadyAssigned, Failed };
    Result result = Result::Done;
    int message = 0;
    QString detail;   // the database's text of a failure
    int position = 0; // the new row's position after an add

    bool ok() const { return result == Result::Done; }
};

// How a file may be handed to the desktop to open.
enum class FileCheck {
    Openable, // an existing regular file that is not executable and no launcher
    Missing,  // empty path, or no such file
    Refused,  // a folder, a device, a program, a launcher, a link: never handed on
};
FileCheck checkFileToOpen(const QString& path);

// An article's picture or document rows on the warehouse connection.
class Attachments {
public:
    Attachments(const db::Connection& lager, const AttachmentKind& kind) : m_lager(lager), m_kind(kind) {}

    const AttachmentKind& kind() const { return m_kind; }

    // The article's rows by position. Throws DbError.
    QList<AttachmentRow> list(const QString& article) const;

    // Assigns the file `path` to the article: refused when longer than 255 characters or when
    // the article already has it; otherwise the position counter is advanced and the row
    // inserted in one transaction (remark: the file name, date: `today`).
    AttachmentOutcome add(const QString& article, const QString& path,
                          const QDate& today = QDate::currentDate()) const;

    // Deletes the article's row of `path`; the file itself is not touched. Throws DbError.
    void remove(const QString& article, const QString& path) const;

    // Exchanges the positions of two rows of one article in one transaction. Throws DbError
    // (nothing changed then).
    void swap(const AttachmentRow& a, const AttachmentRow& b) const;

    // Saves an in-place change of the row that was read as `before`: remark, path and date,
    // found by the key it was read with. A new path must fit and must not be one the article
    // already has.
    AttachmentOutcome save(const AttachmentRow& before, const AttachmentRow& after) const;

    // Moves row `index` of `rows` (the list as read) one place up or down by exchanging its
    // position with the neighbour's. At the first row up (24) or the last row down (25)
    // nothing changes; a failed exchange changes nothing either (kind().swapFailed).
    struct Move {
        bool moved = false;
        int message = 0;  // to show when not moved
        QString detail;   // the database's text of a failure
        int current = -1; // the moved row's place in the list read afresh
    };
    Move move(const QList<AttachmentRow>& rows, int index, bool up) const;

private:
    bool hasPath(const QString& article, const QString& path) const;

    const db::Connection& m_lager;
    const AttachmentKind& m_kind;
};

} // namespace tolvex::articles
