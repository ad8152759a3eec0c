/*
 * Parses the line-based message catalogue, which is UTF-8 text in the sections [main], [customer],
 * [captions] and [texts], into numbered messages, notes for untranslated messages, window captions
 * and keyed German texts. CatalogueParser keeps the current section and the open entry; each
 * non-indented line closes the previous entry, which is checked then, and indented lines add
 * members to it. builtIn parses the copy in the program's resources once and ends the process if
 * it is missing or malformed. Lookups fall back from the message's own text to a range note, then
 * to the language's default note, then to the text passed by the caller.
 */
#include "settings/messages.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

// Resources of a static library have to be registered by hand; Q_INIT_RESOURCE must not
// be used inside a namespace.
static void initMessageResource() {
    Q_INIT_RESOURCE(messages);
}

namespace tolvex::settings {

Q_LOGGING_CATEGORY(lcMessages, "tolvex.messages")

namespace {

// The index into this list is the language index of all text arrays. Index 0 is German, which
// every message must have and which text(number) reads.
constexpr const char* kLanguageCodes[] = {"de", "es", "en"};

int languageIndex(QStringView code) {
    for (int i = 0; i < int(std::size(kLanguageCodes)); ++i) {
        if (code == QLatin1String(kLanguageCodes[i]))
            return i;
    }
    return -1;
}

// Names start with a capital letter, for example "WertFehlt".
const QRegularExpression& namePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Za-z0-9]*$"));
    return re;
}
// Keys need at least one dot-separated part, for example "lager.wert"; a single word is refused.
const QRegularExpression& keyPattern() {
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9_]*(\\.[a-z0-9_]+)+$"));
    return re;
}
// Caption roles are like keys, but the dotted parts are optional.
const QRegularExpression& rolePattern() {
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9_]*(\\.[a-z0-9_]+)*$"));
    return re;
}
// Ranges are comma-separated numbers or from-to pairs, for example "100-199,250".
const QRegularExpression& rangesPattern() {
    static const QRegularExpression re(QStringLiteral("^\\d+(-\\d+)?(,\\d+(-\\d+)?)*$"));
    return re;
}

} // namespace

// Reads messages.cat line by line. One instance per parse.
class CatalogueParser {
public:
    explicit CatalogueParser(MessageCatalogue& out) : m_out(out) {}

    void run(const QByteArray& data) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // Any invalid UTF-8 rejects the whole file. A leading byte-order mark is dropped and CR-LF
        // line ends are accepted.
        QString text = decoder.decode(data);
        if (decoder.hasError())
            throw std::runtime_error("messages.cat: not valid UTF-8");
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_lineNo = i + 1;
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            parseLine(line);
        }
        // The last entry has no following header line to close it, so it is checked here.
        closeBlock();
    }

private:
    enum class Section { None, Main, Customer, Captions, Texts };
    enum class Block { None, Message, Captions, Keyed };

    [[noreturn]] void fail(const QString& what, int lineNo = 0) const {
        // A line number of 0 means the current line; closeBlock passes the entry's first line
        // instead.
        throw std::runtime_error(QStringLiteral("messages.cat, line %1: %2")
                                     .arg(lineNo ? lineNo : m_lineNo)
                                     .arg(what)
                                     .toStdString());
    }

    MessageCatalogue::Catalogue& catalogue() {
        // Only Main and Customer entries reach this. Each of the two has its own catalogue, so one
        // number may appear in both.
        return m_section == Section::Customer ? m_out.m_customer : m_out.m_main;
    }

    void parseLine(const QString& line) {
        const QString trimmed = line.trimmed();
        // Blank lines and '#' lines do not close the open entry, so comments may sit between its
        // members.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            return;
        if (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')) {
            parseMember(trimmed);
            return;
        }
        // Every non-indented line ends the previous entry first, and that entry is checked here.
        closeBlock();
        m_blockLine = m_lineNo;
        if (trimmed.startsWith(QLatin1Char('['))) {
            parseSectionHeader(trimmed);
            return;
        }
        switch (m_section) {
        case Section::None:
            // fail never returns, so this case does not fall through.
            fail(QStringLiteral("entry outside of a section"));
        case Section::Main:
        case Section::Customer:
            if (trimmed.startsWith(QLatin1String("untranslated ")))
                parseUntranslated(trimmed);
            else
                parseMessageHeader(trimmed);
            return;
        case Section::Captions:
            parseWindowHeader(trimmed);
            return;
        case Section::Texts:
            parseKeyHeader(trimmed);
            return;
        }
    }

    void parseSectionHeader(const QString& trimmed) {
        static const std::map<QString, Section> sections = {
            {QStringLiteral("[main]"), Section::Main},
            {QStringLiteral("[customer]"), Section::Customer},
            {QStringLiteral("[captions]"), Section::Captions},
            {QStringLiteral("[texts]"), Section::Texts},
        };
        const auto it = sections.find(trimmed);
        if (it == sections.end())
            fail(QStringLiteral("unknown section %1").arg(trimmed));
        // Each section may appear at most once, in any order.
        if (!m_seenSections.insert(int(it->second)).second)
            fail(QStringLiteral("section %1 appears twice").arg(trimmed));
        m_section = it->second;
    }

    // Splits a header line into blank-separated words; no quotes allowed.
    QStringList words(const QString& trimmed) {
        if (trimmed.contains(QLatin1Char('"')))
            fail(QStringLiteral("unexpected text in a header line"));
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        return trimmed.split(blanks, Qt::SkipEmptyParts);
    }

    int number(const QString& word) {
        bool ok = false;
        const int n = word.toInt(&ok);
        // Each number has one spelling: "12" is accepted, while "012", "+12", "0" and negative
        // numbers are refused.
        if (!ok || n <= 0 || word.front() == QLatin1Char('+') || word.front() == QLatin1Char('0'))
            fail(QStringLiteral("invalid number \"%1\"").arg(word));
        return n;
    }

    int language(const QString& word) {
        const int lang = languageIndex(word);
        if (lang < 0)
            fail(QStringLiteral("unknown language \"%1\" (de, es or en)").arg(word));
        return lang;
    }

    void parseMessageHeader(const QString& trimmed) {
        const QStringList w = words(trimmed);
        if (w.size() != 2)
            fail(QStringLiteral("expected \"<number> <Name>\""));
        const int n = number(w[0]);
        if (!namePattern().match(w[1]).hasMatch())
            fail(QStringLiteral("invalid name \"%1\"").arg(w[1]));
        auto& cat = catalogue();
        // Numbers and names are unique within one section's catalogue. Names are checked by a scan
        // over the messages already read.
        if (cat.messages.count(n))
            fail(QStringLiteral("message %1 appears twice").arg(n));
        for (const auto& [other, msg] : cat.messages) {
            if (msg.name == w[1])
                fail(QStringLiteral("name %1 is already used by message %2").arg(w[1]).arg(other));
        }
        m_message = &cat.messages[n];
        m_message->name = w[1];
        m_number = n;
        m_block = Block::Message;
    }

    void parseUntranslated(const QString& trimmed) {
        const qsizetype quote = trimmed.indexOf(QLatin1Char('"'));
        if (quote < 0)
            fail(QStringLiteral("untranslated: text missing"));
        // The words before the first quote: with only a language, the text is that language's
        // default note, allowed once; with ranges added, it is a note for those numbers.
        const QStringList w = words(trimmed.left(quote).trimmed());
        if (w.size() < 2 || w.size() > 3)
            fail(QStringLiteral("expected \"untranslated <lang> [<ranges>] \\\"<text>\\\"\""));
        const int lang = language(w[1]);
        const QString note = quoted(trimmed.mid(quote));
        auto& cat = catalogue();
        if (w.size() == 2) {
            if (cat.defaultNotes[lang])
                fail(QStringLiteral("untranslated %1 given twice").arg(w[1]));
            cat.defaultNotes[lang] = note;
            return;
        }
        if (!rangesPattern().match(w[2]).hasMatch())
            fail(QStringLiteral("invalid ranges \"%1\"").arg(w[2]));
        for (const QString& part : w[2].split(QLatin1Char(','))) {
            // A single number gives a range whose first and last are equal, for example "250"
            // gives 250 to 250.
            const QStringList bounds = part.split(QLatin1Char('-'));
            const int first = number(bounds.front());
            const int last = number(bounds.back());
            if (last < first)
                fail(QStringLiteral("empty range \"%1\"").arg(part));
            // Ranges of one language must not overlap, even within the same line. For example,
            // "100-199" followed by "150-160" is refused.
            for (const auto& r : cat.rangeNotes[lang]) {
                if (first <= r.last && r.first <= last)
                    fail(QStringLiteral("range \"%1\" overlaps another one").arg(part));
            }
            cat.rangeNotes[lang].push_back({first, last, note});
        }
    }

    void parseWindowHeader(const QString& trimmed) {
        const QStringList w = words(trimmed);
        if (w.size() != 3 || w[0] != QLatin1String("window"))
            fail(QStringLiteral("expected \"window <number> <lang>\""));
        // Captions are held per pair of window number and language, and each pair may appear once.
        const std::pair<int, int> id{number(w[1]), language(w[2])};
        if (m_out.m_captions.count(id))
            fail(QStringLiteral("captions of window %1 in %2 appear twice").arg(w[1], w[2]));
        m_captions = &m_out.m_captions[id];
        m_block = Block::Captions;
    }

    void parseKeyHeader(const QString& trimmed) {
        const QStringList w = words(trimmed);
        if (w.size() != 2)
            fail(QStringLiteral("expected \"<key> <Name>\""));
        if (!keyPattern().match(w[0]).hasMatch())
            fail(QStringLiteral("invalid key \"%1\"").arg(w[0]));
        if (!namePattern().match(w[1]).hasMatch())
            fail(QStringLiteral("invalid name \"%1\"").arg(w[1]));
        const std::string key = w[0].toStdString();
        if (m_out.m_texts.count(key))
            fail(QStringLiteral("key %1 appears twice").arg(w[0]));
        // A name may be used by only one key.
        for (const auto& [other, keyed] : m_out.m_texts) {
            if (keyed.name == w[1])
                fail(QStringLiteral("name %1 is already used by key %2")
                         .arg(w[1], QString::fromStdString(other)));
        }
        m_keyed = &m_out.m_texts[key];
        m_keyed->name = w[1];
        m_keyedHasText = false;
        m_block = Block::Keyed;
    }

    void parseMember(const QString& trimmed) {
        if (m_block == Block::None)
            fail(QStringLiteral("indented line outside of an entry"));
        static const QRegularExpression blank(QStringLiteral("[ \\t]"));
        // The tag runs up to the first blank or tab, and the rest of the line must be one quoted
        // text.
        const qsizetype space = trimmed.indexOf(blank);
        if (space < 0)
            fail(QStringLiteral("expected \"<tag> \\\"<text>\\\"\""));
        const QString tag = trimmed.left(space);
        const QString text = quoted(trimmed.mid(space).trimmed());
        switch (m_block) {
        case Block::None:
            return;
        case Block::Message: {
            const int lang = language(tag);
            // A message takes one text per language, and the tag must be de, es or en.
            if (m_message->texts[lang])
                fail(QStringLiteral("message %1 has two %2 texts").arg(m_number).arg(tag));
            m_message->texts[lang] = text;
            return;
        }
        case Block::Keyed:
            if (tag != QLatin1String("de"))
                fail(QStringLiteral("keyed texts are German only (de)"));
            if (m_keyedHasText)
                fail(QStringLiteral("keyed text has two de texts"));
            m_keyed->text = text;
            m_keyedHasText = true;
            return;
        case Block::Captions:
            // Within one window and language, each role may be given once.
            if (!rolePattern().match(tag).hasMatch())
                fail(QStringLiteral("invalid role \"%1\"").arg(tag));
            if (m_captions->contains(tag))
                fail(QStringLiteral("role %1 appears twice").arg(tag));
            m_captions->insert(tag, text);
            return;
        }
    }

    // A double-quoted text with the escapes \r, \" and \\; nothing may follow it.
    QString quoted(const QString& s) {
        if (!s.startsWith(QLatin1Char('"')))
            fail(QStringLiteral("text must be in double quotes"));
        QString out;
        for (qsizetype i = 1; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('"')) {
                if (!s.mid(i + 1).trimmed().isEmpty())
                    fail(QStringLiteral("unexpected characters after the closing quote"));
                return out;
            }
            if (c == QLatin1Char('\\')) {
                // A backslash at the very end leaves the loop and is reported as a text without
                // closing quote.
                if (++i >= s.size())
                    break;
                switch (s[i].unicode()) {
                case 'r':
                    // \r is the only way to write a line break, as a CR; displayText turns it into
                    // \n.
                    out += QChar(13);
                    break;
                case '"':
                    out += QLatin1Char('"');
                    break;
                case '\\':
                    out += QLatin1Char('\\');
                    break;
                default:
                    fail(QStringLiteral("unknown escape \\%1").arg(s[i]));
                }
                continue;
            }
            // Raw control characters, tabs included, are refused inside a text.
            if (c.unicode() < 0x20)
                fail(QStringLiteral("control character in a text (write \\r for a line break)"));
            out += c;
        }
        fail(QStringLiteral("text without closing quote"));
    }

    // Checks the entry that ends here; errors name the entry's first line.
    void closeBlock() {
        // A message needs its German text, and a keyed entry needs its one de text; the error
        // names the line where the entry starts.
        if (m_block == Block::Message && !m_message->texts[0])
            fail(QStringLiteral("message %1 has no German text (de)").arg(m_number), m_blockLine);
        if (m_block == Block::Keyed && !m_keyedHasText)
            fail(QStringLiteral("keyed text without German text (de)"), m_blockLine);
        m_block = Block::None;
    }

    MessageCatalogue& m_out;
    int m_lineNo = 0;
    int m_blockLine = 0;
    Section m_section = Section::None;
    std::set<int> m_seenSections;
    Block m_block = Block::None;
    // The members of the open entry are written through these pointers until closeBlock runs.
    MessageCatalogue::Message* m_message = nullptr;
    int m_number = 0;
    MessageCatalogue::Keyed* m_keyed = nullptr;
    bool m_keyedHasText = false;
    QMap<QString, QString>* m_captions = nullptr;
};

// Any error throws std::runtime_error with the line number, and no partial catalogue is returned.
MessageCatalogue MessageCatalogue::parse(const QByteArray& data) {
    MessageCatalogue result;
    CatalogueParser(result).run(data);
    return result;
}

const MessageCatalogue& MessageCatalogue::builtIn() {
    // The resource is parsed on the first call only. If it is missing or malformed, the message
    // goes to stderr and the process aborts.
    static const MessageCatalogue instance = [] {
        initMessageResource();
        QFile file(QStringLiteral(":/messages/messages.cat"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fputs("messages.cat is missing from the program's resources\n", stderr);
            std::abort();
        }
        try {
            return parse(file.readAll());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::abort();
        }
    }();
    return instance;
}

const MessageCatalogue::Catalogue& MessageCatalogue::catalogue(Section section) const {
    return section == Section::Customer ? m_customer : m_main;
}

QString MessageCatalogue::lookup(Section section, int language, int number, const QString& passed) const {
    const Catalogue& cat = catalogue(section);
    const auto it = cat.messages.find(number);
    // An unknown number or a language outside the list returns the passed text unchanged, and
    // notes do not apply to it.
    if (it == cat.messages.end() || language < 0 || language >= kLanguages)
        return passed;
    if (const auto& text = it->second.texts[language])
        return *text;
    // For example, message 120 without an English text, with an English note for 100-199, returns
    // that note.
    for (const RangeNote& note : cat.rangeNotes[language]) {
        if (note.first <= number && number <= note.last)
            return note.text;
    }
    return cat.defaultNotes[language].value_or(passed);
}

QString MessageCatalogue::lookup(int language, int number, const QString& passed) const {
    return lookup(Section::Main, language, number, passed);
}

QString MessageCatalogue::lookupCustomer(int language, int number, const QString& passed) const {
    return lookup(Section::Customer, language, number, passed);
}

QString MessageCatalogue::text(int number) const {
    // The German text of the main section, or an empty passed text when the number is unknown.
    return lookup(Section::Main, 0, number);
}

QString MessageCatalogue::text(Key key) const {
    const auto it = m_texts.find(key);
    // An unknown key is logged and the key itself is returned, so the gap shows on screen.
    if (it != m_texts.end())
        return it->second.text;
    const QString k = QString::fromUtf8(key.data(), qsizetype(key.size()));
    qCWarning(lcMessages) << "unknown message key" << k;
    return k;
}

bool MessageCatalogue::hasKey(Key key) const {
    return m_texts.find(key) != m_texts.end();
}

QString MessageCatalogue::keyName(Key key) const {
    const auto it = m_texts.find(key);
    return it == m_texts.end() ? QString() : it->second.name;
}

QStringList MessageCatalogue::keys() const {
    QStringList result;
    for (const auto& entry : m_texts)
        result << QString::fromStdString(entry.first);
    return result;
}

QMap<QString, QString> MessageCatalogue::captions(int window, int language) const {
    const auto it = m_captions.find({window, language});
    // A window without captions in that language gives an empty map.
    return it == m_captions.end() ? QMap<QString, QString>() : it->second;
}

QString MessageCatalogue::caption(int window, int language, QStringView role, const QString& passed) const {
    const auto it = m_captions.find({window, language});
    if (it == m_captions.end())
        return passed;
    // The passed text is used when the window, the language or the role is missing.
    return it->second.value(role.toString(), passed);
}

QList<int> MessageCatalogue::numbers(Section section) const {
    QList<int> result;
    for (const auto& entry : catalogue(section).messages)
        result << entry.first;
    return result;
}

QString MessageCatalogue::name(Section section, int number) const {
    const auto& messages = catalogue(section).messages;
    const auto it = messages.find(number);
    return it == messages.end() ? QString() : it->second.name;
}

bool MessageCatalogue::hasText(Section section, int number, int language) const {
    const auto& messages = catalogue(section).messages;
    const auto it = messages.find(number);
    // Only the message's own text counts; notes are ignored here.
    return it != messages.end() && language >= 0 && language < kLanguages && it->second.texts[language];
}

QString message(int number) {
    // Looks the number up in the main section, in the program's language.
    return MessageCatalogue::builtIn().lookup(kProgramLanguage, number);
}

QString message(MessageCatalogue::Key key) {
    return MessageCatalogue::builtIn().text(key);
}

QString displayText(const QString& text) {
    QString result = text;
    // CR-LF pairs are replaced first, so "a\r\nb" becomes "a\nb" and not "a\n\nb"; any lone CR
    // left after that becomes \n.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace tolvex::settings
