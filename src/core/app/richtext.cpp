#include "richtext.h"

#include <QSet>

#include <QStringDecoder>
#include <cctype>

namespace tolvex::app {

namespace {

// Groups whose content is no text of the document.
bool skippedDestination(const QByteArray& word) {
    static const QSet<QByteArray> skipped = {
        "fonttbl",  "colortbl",  "stylesheet",        "info",        "pict",
        "header",   "footer",    "headerl",           "headerr",     "footerl",
        "footerr",  "listtable", "listoverridetable", "rsidtbl",     "generator",
        "xmlnstbl", "themedata", "datastore",         "latentstyles"};
    return skipped.contains(word);
}

QChar cp1252(uchar c) {
    QStringDecoder decode("windows-1252");
    const QString s = decode(QByteArray(1, char(c)));
    // A byte the decoder yields nothing for falls back to the Latin-1 character with the same
    // code.
    return s.isEmpty() ? QChar(c) : s.at(0);
}

} // namespace

QString rtfToText(const QByteArray& rtf) {
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return QString::fromUtf8(rtf);
    QString out;
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;
    };
    QList<Group> stack{Group{}};
    int pendingSkip = 0; // characters still to drop after a "\uN"
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            stack.append(stack.last());
            continue;
        }
        if (c == '}') {
            // An unmatched '}' never removes the outermost group, so the stack is never empty.
            if (stack.size() > 1)
                stack.removeLast();
            continue;
        }
        Group& g = stack.last();
        if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char next = rtf.at(i + 1);
            if (next == '\'' && i + 3 < n) {
                const uchar code = uchar(rtf.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (!g.skip)
                    out += cp1252(code);
                continue;
            }
            // \* marks the current group as skipped; the mark lives in this group's stack entry
            // and ends with its '}'.
            if (next == '*') {
                g.skip = true;
                ++i;
                continue;
            }
            if (!std::isalpha(uchar(next))) { // control symbol: "\\", "\{", "\}", "\~", ...
                ++i;
                if (g.skip)
                    continue;
                if (next == '~')
                    out += QChar(0xA0);
                else if (next == '\\' || next == '{' || next == '}')
                    out += QLatin1Char(next);
                else if (next == '\n' || next == '\r')
                    out += QLatin1Char('\n');
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && std::isalpha(uchar(rtf.at(j))))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < n && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k))))) {
                ++k;
                while (k < n && std::isdigit(uchar(rtf.at(k))))
                    ++k;
            }
            const int param = rtf.mid(j, k - j).toInt();
            if (k < n && rtf.at(k) == ' ')
                ++k; // the delimiting blank belongs to the control word
            // Set so that the loop's ++i continues right after the word, its number and the
            // delimiting blank.
            i = k - 1;
            if (skippedDestination(word)) {
                g.skip = true;
            } else if (word == "uc") {
                g.unicodeSkip = param;
            } else if (word == "u") {
                // Negative parameters are the signed 16-bit form: -4064 + 65536 = 61472.
                if (!g.skip)
                    out += QChar(char16_t(param < 0 ? param + 65536 : param));
                pendingSkip = g.unicodeSkip;
            } else if (!g.skip) {
                if (word == "par" || word == "line" || word == "sect" || word == "page")
                    out += QLatin1Char('\n');
                else if (word == "tab")
                    out += QLatin1Char('\t');
            }
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (pendingSkip > 0) {
            --pendingSkip;
            continue;
        }
        if (!g.skip)
            out += cp1252(uchar(c));
    }
    return out;
}

QByteArray textToRtf(const QString& text) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n";
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\par\n";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Characters from 0x8000 upward become negative through qint16, the signed form that
            // rtfToText undoes by adding 65536. The single '?' is the fallback character that
            // matches the default skip count of 1.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    out += "}\n";
    return out;
}

} // namespace tolvex::app
