#pragma once

// The scanner file import: the movements recorded on a hand-held scanner (or by another program)
// in the text file Warbew.txt become open lines of the scanner list (WB_IMPORTPRV). The import
// books nothing; it is all or nothing.
//
// The file: one record per line (CR LF or LF), fields separated by ","; empty fields are dropped;
// a field starting with ' or " runs to its closing quote (commas inside do not split, the quotes
// stay); CR and LF at the start of a field are skipped. Field 6 is the record kind: "S" (clerk in
// field 3) and "K" (customer number in field 3) for the records after them, "E" and "A" with 6
// fields, "U" with 8, "ES" with 9, "AS" with 8. The text is Windows-1252, or UTF-8 when the file
// starts with a UTF-8 byte-order mark.

#include "app/questions.h"
#include "app/session.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tolvex::movements {

// The fields of one record in order (FelderTrennen).
QStringList splitScannerFields(const QString& line);

// The file's text: UTF-8 after a byte-order mark (the mark dropped), Windows-1252 otherwise.
QString decodeScannerFile(const QByteArray& bytes);

// Scanner and order files are read whole; a file larger than this (or one that never ends, such
// as a link to a device) is refused as unreadable instead of filling the memory.
inline constexpr qint64 kMaxScannerFileSize = 64 * 1024 * 1024;

// Reads an opened scanner or order file and decodes it (decodeScannerFile). Empty when reading
// failed or the file is larger than kMaxScannerFileSize.
std::optional<QString> readScannerFile(QIODevice& file);

// What the "S" and "K" records set, kept for the records after them and from one import to the
// next; the caller keeps it for the program run.
struct ScannerMemory {
    QString sachbearbeiter;
    QString kundennummer;
};

struct ScannerImportOptions {
    // The file; empty: "Warbew.txt" in the program folder.
    QString path;
    // Called before each record with the records done and their number; false cancels the
    // import (nothing of it remains).
    std::function<bool(int done, int total)> progress;
};

struct ScannerImportResult {
    enum class Status {
        Imported, // `lines` lines added
        Stopped,  // "No" to the first question, or cancelled
        NotFound, // the file could not be opened
        Failed,   // a bad record, an unknown article, an unreadable number, a failed insert
    };
    Status status = Status::Imported;
    int lines = 0;
    QString detail; // Failed: the record and what was wrong with it, or the database's text
};

// "&Importieren" of the scanner list: the questions, the import, its messages through `asker`.
// Unanswered questions throw app::QuestionUnanswered before anything is written.
ScannerImportResult importScannerFile(app::Session& session, app::Asker& asker, ScannerMemory& memory,
                                      const ScannerImportOptions& options = {});

} // namespace tolvex::movements
