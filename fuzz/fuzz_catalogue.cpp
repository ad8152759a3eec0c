// The message catalogue's parser (messages.cat and catalogues of other languages).
#include "fuzzsupport.h"
#include "settings/messages.h"

#include <stdexcept>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // parse throws std::runtime_error for a malformed catalogue, which the catch below
        // absorbs, so the checks that follow only run on catalogues that parsed.
        const settings::MessageCatalogue c = settings::MessageCatalogue::parse(fuzz::bytes(data, size));
        using Section = settings::MessageCatalogue::Section;
        // Every number listed for a section is looked up in languages 0 to 2 with "-" as the
        // fallback; the results are discarded, so only crashes count here.
        for (Section section : {Section::Main, Section::Customer})
            for (int number : c.numbers(section))
                for (int language = 0; language < 3; ++language)
                    (void)c.lookup(section, language, number, QStringLiteral("-"));
        for (const QString& key : c.keys()) {
            const QByteArray k = key.toUtf8();
            // The key goes back in as pointer and length of its UTF-8 bytes, so k has to stay
            // alive until hasKey returns.
            fuzz::require(c.hasKey(settings::MessageCatalogue::Key(k.constData(), size_t(k.size()))),
                          "listed key not found", key);
        }
        // Probes captions of windows 0 to 19 in languages 1 and 2.
        for (int window = 0; window < 20; ++window)
            for (int language = 1; language < 3; ++language)
                (void)c.captions(window, language);
    } catch (const std::runtime_error&) {
        // a malformed catalogue is refused with the line that is wrong
    }
    return 0;
}
