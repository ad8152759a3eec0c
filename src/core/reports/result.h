#pragma once

#include <QString>

namespace tolvex::reports {

// Result codes of the engine. Zero is success, every failure is negative. The values of the
// codes that callers test for (cancelled, page full, next table, bad project) are fixed.
enum class Result : int {
    Ok = 0,
    Error = -1,             // any other failure; the message says what
    BadProject = -23,       // project missing, unreadable or not in the project format
    Cancelled = -99,        // the user cancelled (progress box or print-options dialog)
    TableChange = -996,     // the next table of a multi-table project starts
    PageFull = -998,        // the record did not fit: start a new page and print it again
    FooterTooLarge = -1001, // a footer does not fit even on an empty page
    WriteFailed = -1002,    // an output file could not be written; nothing was left behind
    NoPrinter = -1003,      // no printer is available
};

inline int code(Result r) {
    return static_cast<int>(r);
}

// A result with the German text that explains it (empty for Ok).
struct Outcome {
    Result result = Result::Ok;
    QString message;

    bool ok() const { return result == Result::Ok; }
    int code() const { return static_cast<int>(result); }
    static Outcome success() { return {}; }
    static Outcome failure(Result r, QString text) { return {r, std::move(text)}; }
};

} // namespace tolvex::reports
