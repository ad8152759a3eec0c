/*
 * Keeps search-term histories and the remark suggestion lists. SearchHistory loads its terms from
 * Suchbegriffe of the private database under a stored key, reorders them in memory with moveToTop,
 * and writes them back by deleting and reinserting the key's rows. readChoiceList turns a prepared
 * one-column query into a sorted list headed by an empty entry. readRemarks feeds it from one of
 * three remark tables, and rememberRemarks inserts the texts not yet stored, trying again when a
 * concurrent insert hits a unique violation.
 */
#include "histories.h"

#include "db/query.h"
#include "db/schema.h"

#include <algorithm>

namespace tolvex::articles {

namespace {

const QString kStep = QStringLiteral("Fehler beim Speichern der Suchbegriffe");

// Used only for reading; save writes under m_key itself, and these two keys are not writable
// anyway.
QString storedKey(const QString& key) {
    if (key == QLatin1String("TabSuch") || key == QLatin1String("WarenbewegungenEdit"))
        return QStringLiteral("Main");
    return key;
}

bool isWritableKey(const QString& key) {
    return key == QLatin1String("Main") || key == QLatin1String("Kunde") || key == QLatin1String("Auftrag");
}

const QStringList& remarkTables() {
    static const QStringList t = {QStringLiteral("WE_BEMERKUNGEN"), QStringLiteral("WA_BEMERKUNGEN"),
                                  QStringLiteral("WU_BEMERKUNGEN")};
    return t;
}

} // namespace

bool SearchHistory::load(const db::Connection& privat) {
    // Cleared first so that a failure part-way leaves no partial list.
    m_terms.clear();
    try {
        db::Query q(privat, QStringLiteral("Fehler beim Lesen der Suchbegriffe"));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT SUCHBEGRIFF FROM Suchbegriffe WHERE SUCHFELD = :P1 ORDER BY ID"));
        q.bind(QStringLiteral("P1"), storedKey(m_key)).exec();
        while (q.next())
            m_terms << q.value(0).toString();
        return true;
    } catch (const db::DbError&) {
        m_terms.clear();
        return false;
    }
}

bool SearchHistory::save(const db::Connection& privat) const {
    if (!isWritableKey(m_key))
        return false;
    const db::TableDef* def =
        db::Schema::builtIn().table(db::DatabaseKind::LagerPrivat, QStringLiteral("Suchbegriffe"));
    const db::ColumnDef* col = def ? def->column(QStringLiteral("SUCHBEGRIFF")) : nullptr;
    // Width of the column in the built-in schema; 255 when the table or column is not found there.
    const int termWidth = col ? col->width : 255;
    try {
        // Delete and inserts share one transaction, so a failure before commit() leaves the stored
        // terms uncommitted.
        db::withRetry([&] {
            db::Transaction t(privat, kStep);
            db::Query del(privat, kStep);
            del.prepare(QStringLiteral("DELETE FROM Suchbegriffe WHERE SUCHFELD = :P1"));
            del.bind(QStringLiteral("P1"), m_key).exec();
            db::Query ins(privat, kStep);
            ins.prepare(QStringLiteral("INSERT INTO Suchbegriffe (SUCHFELD, SUCHBEGRIFF) VALUES (:P1, :P2)"));
            int written = 0;
            // Only written terms count toward kMaxTerms. With 22 terms and one too long, the first
            // 20 of the 21 that fit are written.
            for (const QString& term : m_terms) {
                if (written == kMaxTerms)
                    break;
                // A term the column cannot hold is left out rather than failing the rest.
                if (term.size() > termWidth || !db::fitsLatin1(term))
                    continue;
                ins.bind(QStringLiteral("P1"), m_key).bind(QStringLiteral("P2"), term).exec();
                ++written;
            }
            t.commit();
            return 0;
        });
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void SearchHistory::moveToTop(const QString& term) {
    // Example: {a,b,c} with c gives {c,a,b}; a term not in the list (-1) is only prepended. Only
    // the first occurrence of a duplicate is removed.
    const int i = m_terms.indexOf(term);
    if (i == 0)
        return;
    if (i > 0)
        m_terms.removeAt(i);
    m_terms.prepend(term);
}

// The query must already be prepared and bound. A failure in exec or next gives an empty list,
// without even the blank entry.
QStringList readChoiceList(db::Query& q) {
    QStringList values;
    try {
        q.setForwardOnly(true);
        q.exec();
        while (q.next()) {
            const QString v = q.value(0).toString();
            if (!v.isEmpty())
                values << v;
        }
    } catch (const db::DbError&) {
        return {};
    }
    // Case-insensitive order, with ties broken case-sensitively, so "ABC" and "abc" always come
    // out in the same order. Duplicates are kept.
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
        const int ci = a.compare(b, Qt::CaseInsensitive);
        return ci != 0 ? ci < 0 : a < b;
    });
    // Blank first entry so a choice box can show no selection.
    values.prepend(QString());
    return values;
}

bool isRemarkTable(const QString& table) {
    // Upper-cased before the check, so "we_bemerkungen" is accepted.
    return remarkTables().contains(table.toUpper());
}

QStringList readRemarks(const db::Connection& lager, const QString& table, const QString& fieldCode) {
    if (!isRemarkTable(table))
        return {};
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Bemerkungen"));
    try {
        // The table name is one of the three fixed names checked above.
        q.prepare(QStringLiteral("SELECT BEMERKUNG FROM %1 WHERE WELCHES_FELD = :P1").arg(table.toUpper()));
        q.bind(QStringLiteral("P1"), fieldCode);
    } catch (const db::DbError&) {
        return {};
    }
    return readChoiceList(q);
}

void rememberRemarks(const db::Connection& lager, const QString& table, const QStringList& texts) {
    if (!isRemarkTable(table))
        return;
    const QString t = table.toUpper();
    const db::TableDef* def = db::Schema::builtIn().table(db::DatabaseKind::Lager, t);
    const db::ColumnDef* col = def ? def->column(QStringLiteral("BEMERKUNG")) : nullptr;
    // Falls back to 30 when the schema lacks the table or column.
    const int width = col ? col->width : 30;
    const QString step = QStringLiteral("Fehler beim Speichern der Bemerkungen");
    // At most three attempts, and only after a UniqueViolation; each attempt is a whole withRetry
    // call with a new transaction.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            db::withRetry([&] {
                db::Transaction tx(lager, step);
                db::Query count(lager, step);
                count.prepare(
                    QStringLiteral("SELECT Count(BEMERKUNG) AS Anzahl FROM %1 WHERE WELCHES_FELD = :P1 "
                                   "and BEMERKUNG = :P2")
                        .arg(t));
                db::Query ins(lager, step);
                ins.prepare(
                    QStringLiteral("INSERT INTO %1 (WELCHES_FELD, BEMERKUNG) VALUES(:P1, :P2)").arg(t));
                // Only the first five texts are looked at. texts[2] is stored under "B3". Empty,
                // too long or non-Latin-1 texts are skipped.
                for (int n = 0; n < std::min<qsizetype>(texts.size(), 5); ++n) {
                    const QString& text = texts.at(n);
                    if (text.isEmpty() || text.size() > width || !db::fitsLatin1(text))
                        continue;
                    const QString code = QStringLiteral("B%1").arg(n + 1);
                    count.bind(QStringLiteral("P1"), code).bind(QStringLiteral("P2"), text).exec();
                    // The count statement gives one row. Next reads it, and a count above zero
                    // means the pair exists.
                    const bool known = count.next() && count.value(0).toInt() > 0;
                    if (!known)
                        ins.bind(QStringLiteral("P1"), code).bind(QStringLiteral("P2"), text).exec();
                }
                tx.commit();
                return 0;
            });
            return;
        } catch (const db::DbError& e) {
            // Another workstation stored the same text at the same moment: the next attempt
            // finds it. Anything else is given up silently.
            if (e.kind() != db::ErrorKind::UniqueViolation)
                return;
        }
    }
}

} // namespace tolvex::articles
