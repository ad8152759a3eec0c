#pragma once

#include "settings/msgids.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::settings {

// Language index of the running program: 0 German, 1 Spanish, 2 English. The program
// always runs in German; the index is still passed to every lookup.
inline constexpr int kProgramLanguage = 0;

// The message catalogue: numbered messages of the main and of the customer catalogue,
// keyed texts, and window captions by language. Read from messages.cat (its format is
// described at the top of that file); immutable once loaded, so it can be shared by
// all threads.
class MessageCatalogue {
public:
    using Key = std::string_view;
    enum class Section { Main, Customer };

    // The catalogue compiled into the program (:/messages/messages.cat), loaded at the
    // first call. A broken resource is a build fault: it aborts with the parser's text.
    static const MessageCatalogue& builtIn();

    // Parses a catalogue file. Throws std::runtime_error naming the line on malformed
    // input (unknown section, bad number or key, duplicate entry, missing German text,
    // unterminated or badly escaped text, invalid UTF-8, ...).
    static MessageCatalogue parse(const QByteArray& data);

    // The text of message `number` in `language` (0 German, 1 Spanish, 2 English). A number
    // that is not in the catalogue, another language index, or a language without text and
    // without a note for untranslated messages gives `passed` back unchanged.
    QString lookup(int language, int number, const QString& passed = {}) const;
    // The same for the customer window's catalogue.
    QString lookupCustomer(int language, int number, const QString& passed = {}) const;
    QString lookup(Section section, int language, int number, const QString& passed = {}) const;

    // German text of a message of the main catalogue; empty when there is no such number.
    QString text(int number) const;
    // A keyed text (see tolvex::msgkey). An unknown key is a programming error: it is
    // logged and the key itself is returned so that the fault is visible.
    QString text(Key key) const;
    bool hasKey(Key key) const;

    // Captions a window asks for when it is created in a language other than German:
    // role (title, button.drucken, auswahl.1, ...) -> text. Empty when the window is not
    // served in that language.
    QMap<QString, QString> captions(int window, int language) const;
    // One caption; `passed` when the window, language or role is not served.
    QString caption(int window, int language, QStringView role, const QString& passed = {}) const;

    // Introspection, for tools and tests.
    QList<int> numbers(Section section = Section::Main) const; // ascending
    QString name(Section section, int number) const;           // identifier in msgids.h
    bool hasText(Section section, int number, int language) const;
    QStringList keys() const; // ascending
    QString keyName(Key key) const;

private:
    static constexpr int kLanguages = 3;

    struct Message {
        QString name;
        std::array<std::optional<QString>, kLanguages> texts;
    };
    struct RangeNote {
        int first;
        int last;
        QString text;
    };
    struct Catalogue {
        std::map<int, Message> messages;
        // Notes for messages without a text in a language: by number range, then default.
        std::array<std::vector<RangeNote>, kLanguages> rangeNotes;
        std::array<std::optional<QString>, kLanguages> defaultNotes;
    };
    struct Keyed {
        QString name;
        QString text;
    };

    const Catalogue& catalogue(Section section) const;

    friend class CatalogueParser;

    Catalogue m_main;
    Catalogue m_customer;
    std::map<std::string, Keyed, std::less<>> m_texts;
    std::map<std::pair<int, int>, QMap<QString, QString>> m_captions; // (window, language)
};

// Shorthands over the built-in catalogue in the program's language.
QString message(int number);
QString message(MessageCatalogue::Key key);

// A catalogue text made fit for a widget or a terminal: each carriage return (the
// catalogue's line break, also as part of CR LF) becomes "\n"; blank lines ("\r\r") stay.
QString displayText(const QString& text);

} // namespace tolvex::settings
