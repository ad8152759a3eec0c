/*
 * Imports a scanner text file of movement records into the scanner list of the private database.
 * After the user confirms, existing scanner lines may be cleared. The file is then read, decoded
 * and split into records: S and K records set the clerk and customer that later records carry, and
 * every other record is checked for its field count. Next, the receipt, issue and transfer
 * counters and the article proposals are read from the lager database, and all lines are written
 * in one transaction on the private connection. Only after that commit are the remembered clerk
 * and customer and the moved counters stored.
 */
#include "scannerimport.h"

#include "app/numbers.h"
#include "app/systemsettings.h"
#include "db/log.h"
#include "flow.h"
#include "movementlist.h"
#include "reports/values.h"
#include "settings/messages.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <optional>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The file looked for in the program folder when the options give no path.
const QString kFileName = QStringLiteral("Warbew.txt");

// A record that cannot be imported: what the detail says.
struct BadRecord {
    // Thrown by wholeNumber and price and caught in importScannerFile, where it ends the whole
    // import as a failure with this text as detail.
    QString text;
};

// A movement record as the file gives it, checked for its form.
struct Record {
    // One-based position in the file's lines, empty lines included, so messages point at the real
    // line.
    int lineNumber = 0;
    QStringList fields;
    // The sixth field (index 5), which decides the expected field count and the counter used.
    QString kind;
    QString sachbearbeiter; // the clerk and customer remembered at this record
    QString kundennummer;
};

// The proposals of an article (UArtikelLesen).
struct ArticleInfo {
    std::array<QString, 3> bezeichnungen;
    double vorgabeWe = 0;
    double vorgabeWa = 0;
};

// E and A records have 6 fields, U and AS records 8, and ES records 9. Any other kind gives -1,
// which never equals a field count, so an unknown kind ends the record list as a bad form. For
// example, an ES record with 8 fields fails because 9 != 8.
int expectedFields(const QString& kind) {
    if (kind == QLatin1String("E") || kind == QLatin1String("A"))
        return 6;
    if (kind == QLatin1String("U") || kind == QLatin1String("AS"))
        return 8;
    if (kind == QLatin1String("ES"))
        return 9;
    return -1;
}

// Used for both the first and the second storage field. The text is trimmed before conversion, so
// " 3 " gives 3, while "3a" throws BadRecord.
int wholeNumber(const QString& field, const Record& r) {
    bool ok = false;
    const int n = field.trimmed().toInt(&ok);
    if (!ok)
        throw BadRecord{
            QStringLiteral("Zeile %1: Lager \"%2\" ist keine ganze Zahl").arg(r.lineNumber).arg(field)};
    return n;
}

// An unparsable price throws BadRecord instead of defaulting, unlike the quantity in lineOf.
double price(const QString& field, const Record& r) {
    const std::optional<double> p = app::parseGermanPrice(field.trimmed());
    if (!p)
        throw BadRecord{QStringLiteral("Zeile %1: Preis \"%2\" ist keine Zahl").arg(r.lineNumber).arg(field)};
    return *p;
}

// The three movement counters of ALSYSTEM as read at the start: not in use (empty), or the
// number the lines go on from; `stored` is the value read, for the conditional update at the end.
struct Counters {
    // One counter column: `stored` keeps the value read, so the closing update can match on it.
    struct One {
        explicit One(const char* c) : column(c) {}
        const char* column;
        bool inUse = false;
        qint64 value = 0;
        QVariant stored;
    };
    std::array<One, 3> c{One("WENUMMER"), One("WANUMMER"), One("WUNUMMER")};

    // ES falls under E, AS under A, and every other kind, here only U, uses the third counter.
    One& of(const QString& kind) {
        if (kind.startsWith(QLatin1Char('E')))
            return c[0];
        if (kind.startsWith(QLatin1Char('A')))
            return c[1];
        return c[2];
    }

    void read(const db::Connection& lager) {
        db::Query q(lager, QStringLiteral("Fehler beim Lesen der Einstellungen"));
        q.exec(QStringLiteral("SELECT WENUMMER, WANUMMER, WUNUMMER FROM ALSYSTEM"));
        // Only the first ALSYSTEM row is read; with no row, every counter is NULL and so not in
        // use.
        const bool found = q.next();
        for (One& one : c) {
            one.stored = found ? q.value(QLatin1String(one.column)) : QVariant();
            // A NULL or empty column means the counter is not in use; such lines get "0" as their
            // number and the counter never moves.
            one.inUse = !one.stored.isNull() && !one.stored.toString().isEmpty();
            bool ok = false;
            const double d = one.stored.toDouble(&ok);
            // Only a whole value is taken; "12.5" or non-numeric text gives 0 while the counter
            // still counts as in use.
            one.value = ok && d == std::floor(d) ? qint64(d) : 0;
        }
    }

    // Each counter in use that moved, by itself; a failure is left (the lines carry their numbers).
    void store(const db::Connection& lager, const std::array<qint64, 3>& start) const {
        for (qsizetype i = 0; i < 3; ++i) {
            const One& one = c[i];
            // A counter that did not move since the read is not written.
            if (!one.inUse || one.value == start[i])
                continue;
            try {
                db::withRetry([&] {
                    db::Transaction t(lager);
                    db::Query q(lager, QStringLiteral("Fehler beim Speichern der Nummer"));
                    // The WHERE on the value read makes this a conditional update: if another
                    // process changed the column since the read, no row matches and that counter
                    // stays as the other process left it. For example, with 41 read and 43
                    // reached, 43 is written only where the column is still 41.
                    q.prepare(QStringLiteral("UPDATE ALSYSTEM SET %1 = :P1 WHERE %1 = :P2")
                                  .arg(QLatin1String(one.column)))
                        .bind(QStringLiteral("P1"), double(one.value))
                        .bind(QStringLiteral("P2"), one.stored)
                        .exec();
                    t.commit();
                });
            } catch (const db::DbError& e) {
                db::logHandled(e, "the counter stays; the imported lines keep their numbers");
            }
        }
    }
};

// Reads each distinct article number once, in chunks via readInChunks. Articles missing from
// Stammdaten are simply absent from the hash, and importScannerFile treats that absence as a
// failure.
QHash<QString, ArticleInfo> readArticles(const db::Connection& lager, const QList<Record>& records) {
    QSet<QString> numbers;
    for (const Record& r : records)
        numbers.insert(r.fields.at(2));
    QHash<QString, ArticleInfo> out;
    readInChunks(
        lager, QStringLiteral("Fehler beim Lesen der Stammdaten"),
        QStringLiteral("SELECT ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3, "
                       "VORGABE_WE_MENGE, VORGABE_WA_MENGE FROM Stammdaten WHERE ARTIKELNUMMER IN (%1)"),
        QStringList(numbers.begin(), numbers.end()), [&](const db::Query& q) {
            ArticleInfo a;
            for (int i = 0; i < 3; ++i)
                a.bezeichnungen[i] = q.text(QStringLiteral("ARTIKELBEZEICHNUNG%1").arg(i + 1));
            a.vorgabeWe = q.number(QStringLiteral("VORGABE_WE_MENGE"));
            a.vorgabeWa = q.number(QStringLiteral("VORGABE_WA_MENGE"));
            out.insert(q.text(QStringLiteral("ARTIKELNUMMER")), a);
        });
    return out;
}

// The line of a movement record (without position and number).
ListLine lineOf(const Record& r, const ArticleInfo& article) {
    // Field 0 is the storage, 1 the location, 2 the article, 3 the quantity and 4 the remark.
    const QStringList& f = r.fields;
    const QString& kind = r.kind;
    ListLine l;
    l.vorgang = kind;
    // The date is the import day, not a value from the file.
    l.datum = QDate::currentDate();
    l.artikelnummer = f.at(2);
    l.bezeichnungen = article.bezeichnungen;
    l.lager = wholeNumber(f.at(0), r);
    l.lagerort = f.at(1);
    // An unreadable quantity is imported as 0 (the list's check refuses it until corrected).
    const std::optional<double> read = app::parseGermanPrice(f.at(3).trimmed());
    const double menge = read.value_or(0);
    // A readable positive quantity is rounded. A zero or negative one falls back to the article's
    // positive receipt proposal for E or issue proposal for A, or to 0. For example, an E record
    // with "0" and a receipt proposal of 5 gets 5. For U, ES and AS records with such a quantity,
    // menge is not set here.
    if (!read) {
        l.menge = 0.0;
    } else if (menge > 0) {
        l.menge = app::roundQuantity(menge);
    } else if (kind == QLatin1String("E")) {
        l.menge = article.vorgabeWe > 0 ? article.vorgabeWe : 0.0;
    } else if (kind == QLatin1String("A")) {
        l.menge = article.vorgabeWa > 0 ? article.vorgabeWa : 0.0;
    }
    l.sachbearbeiter = r.sachbearbeiter;
    l.bemerkungen[0] = f.at(4).trimmed();
    l.preis = 0.0;
    // Transfers take their target storage and location from fields 6 and 7 and carry no customer.
    if (kind == QLatin1String("U")) {
        l.lager2 = wholeNumber(f.at(6), r);
        l.lagerort2 = f.at(7);
    } else {
        l.kundennummer = r.kundennummer;
    }
    // Serial records carry a serial or batch number in field 6; ES adds a best-before text and a
    // price, AS only a price.
    if (kind == QLatin1String("ES")) {
        l.serienchargennummer = f.at(6);
        l.haltbarkeitsdatum = f.at(7).trimmed();
        l.preis = price(f.at(8), r);
    } else if (kind == QLatin1String("AS")) {
        l.serienchargennummer = f.at(6);
        l.preis = price(f.at(7), r);
    }
    return l;
}

} // namespace

// Empty fields are dropped, so "a,,b" gives two fields and later positions move forward. Quotes
// stay in the field, and an unmatched quote runs to the line's end. For example, 1,"A,B",x gives
// 1, "A,B" (quotes included) and x. A trailing comma adds no field.
QStringList splitScannerFields(const QString& line) {
    QStringList fields;
    QString field;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        // A field: CR and LF at its start are skipped; a quote at its start runs to the matching
        // closing quote; then up to the next comma.
        field.clear();
        while (i < n && (line.at(i) == QLatin1Char('\r') || line.at(i) == QLatin1Char('\n')))
            ++i;
        if (i < n && (line.at(i) == QLatin1Char('"') || line.at(i) == QLatin1Char('\''))) {
            const QChar quote = line.at(i);
            const qsizetype close = line.indexOf(quote, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            field += line.mid(i, end - i);
            i = end;
        }
        while (i < n && line.at(i) != QLatin1Char(','))
            field += line.at(i++);
        if (!field.isEmpty())
            fields << field;
        ++i; // the comma
    }
    return fields;
}

QString decodeScannerFile(const QByteArray& bytes) {
    // With a UTF-8 byte order mark the rest is decoded as UTF-8; without one, the bytes are taken
    // as Windows-1252.
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(bytes.mid(bom.size()));
    }
    return reports::fromWindows1252(bytes);
}

std::optional<QString> readScannerFile(QIODevice& file) {
    // Reading one byte over the limit shows an oversized file as too large. An empty read while
    // the device is not at its end counts as unreadable, whereas an empty file gives an empty text
    // and no records.
    const QByteArray bytes = file.read(kMaxScannerFileSize + 1);
    if (bytes.size() > kMaxScannerFileSize || (bytes.isEmpty() && !file.atEnd()))
        return std::nullopt;
    return decodeScannerFile(bytes);
}

ScannerImportResult importScannerFile(app::Session& session, app::Asker& asker, ScannerMemory& memory,
                                      const ScannerImportOptions& options) {
    ScannerImportResult result;
    const db::Connection& privat = session.privat();
    const db::Connection& lager = session.lager();
    if (!confirm(asker, cat().text(msg::WarbewTxtImportieren))) {
        result.status = ScannerImportResult::Status::Stopped;
        return result;
    }
    // New lines are numbered after the existing ones, which stay when the user declines clearing
    // or when clearing fails.
    int n = lineCount(privat, ListMode::Scanner);
    if (n > 0 && confirm(asker, cat().text(msg::TabellenDatenLoeschen))) {
        try {
            db::Transaction t(privat);
            clearList(privat, ListMode::Scanner);
            t.commit();
            n = 0;
        } catch (const db::DbError& e) {
            db::logHandled(e, "the present lines stay; the import adds to them");
        }
    }

    QFile file(options.path.isEmpty() ? session.folders().program + QLatin1Char('/') + kFileName
                                      : options.path);
    if (!file.open(QIODevice::ReadOnly)) {
        asker.error(cat().text(msg::WarbewTxtNichtGefunden));
        result.status = ScannerImportResult::Status::NotFound;
        return result;
    }
    const std::optional<QString> read = readScannerFile(file);
    file.close();

    // Sets the failure status with zero lines and returns a copy of the result, shared by every
    // failure path below.
    auto failed = [&](const QString& detail) {
        asker.failure(cat().text(msg::WarbewTxtLesefehler), detail);
        result.status = ScannerImportResult::Status::Failed;
        result.lines = 0;
        result.detail = detail;
        return result;
    };
    if (!read)
        return failed(QStringLiteral("Die Datei ist nicht lesbar oder größer als %1 MB.")
                          .arg(kMaxScannerFileSize / (1024 * 1024)));
    const QString& text = *read;

    // The records in order, checked for their form; the first bad one ends the list (its
    // failure comes after the failures of the records before it).
    ScannerMemory seen = memory;
    QList<Record> records;
    std::optional<BadRecord> badForm;
    const QStringList fileLines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < fileLines.size() && !badForm; ++i) {
        QString raw = fileLines.at(i);
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        Record r;
        r.lineNumber = int(i + 1);
        r.fields = splitScannerFields(raw);
        if (r.fields.size() < 6) {
            badForm = BadRecord{QStringLiteral("Zeile %1: weniger als 6 Felder").arg(r.lineNumber)};
            break;
        }
        r.kind = r.fields.at(5);
        // S and K records only update the remembered clerk or customer from field 2 and produce no
        // line; they still need 6 fields.
        if (r.kind == QLatin1String("S")) {
            seen.sachbearbeiter = r.fields.at(2);
            continue;
        }
        if (r.kind == QLatin1String("K")) {
            seen.kundennummer = r.fields.at(2);
            continue;
        }
        if (expectedFields(r.kind) != r.fields.size()) {
            badForm = BadRecord{QStringLiteral("Zeile %1: Vorgang \"%2\" mit %3 Feldern")
                                    .arg(r.lineNumber)
                                    .arg(r.kind)
                                    .arg(r.fields.size())};
            break;
        }
        r.sachbearbeiter = seen.sachbearbeiter;
        r.kundennummer = seen.kundennummer;
        records << r;
    }

    Counters counters;
    std::array<qint64, 3> start{};
    try {
        counters.read(lager);
        // Snapshot of the counters, so store can tell which ones moved.
        for (int i = 0; i < 3; ++i)
            start[i] = counters.c[i].value;
        const QHash<QString, ArticleInfo> articles = readArticles(lager, records);
        db::Transaction t(privat);
        LineWriter writer(privat, ListMode::Scanner);
        int p = 1;
        for (const Record& r : records) {
            // The callback gets the number of lines done and the total. Returning false stops the
            // import before the commit, and neither memory nor counters are stored.
            if (options.progress && !options.progress(p - 1, int(records.size()))) {
                result.status = ScannerImportResult::Status::Stopped;
                return result;
            }
            const auto article = articles.constFind(r.fields.at(2));
            if (article == articles.constEnd()) {
                asker.error(r.fields.at(2) + QLatin1Char('\r') + cat().text(msg::WarbewTxtArtikelUnbekannt));
                return failed(
                    QStringLiteral("Zeile %1: Artikel \"%2\" fehlt").arg(r.lineNumber).arg(r.fields.at(2)));
            }
            ListLine line = lineOf(r, *article);
            // Continues after the existing lines: with 4 present, the first imported line is 5.
            line.zaehler = n + p;
            Counters::One& counter = counters.of(r.kind);
            // With the receipt counter at 41, the first E line gets 42 and the next 43. The
            // counter is advanced only after the line is appended.
            line.eauNummer = counter.inUse ? QString::number(counter.value + 1) : QStringLiteral("0");
            writer.append(line);
            if (counter.inUse)
                ++counter.value;
            ++p;
        }
        // A bad form is reported only after the records before it were written and checked, and
        // before the commit, so nothing of this import is committed.
        if (badForm)
            return failed(badForm->text);
        t.commit();
        result.lines = p - 1;
    } catch (const BadRecord& bad) {
        return failed(bad.text);
    } catch (const db::DbError& e) {
        db::logHandled(e, "the import is rolled back");
        return failed(e.detail());
    }
    // Reached only after the commit. A counter that cannot be stored does not change the result.
    memory = seen;
    counters.store(lager, start);
    return result;
}

} // namespace tolvex::movements
