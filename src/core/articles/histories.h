#pragma once

#include "db/query.h"

#include <QString>
#include <QStringList>

namespace tolvex::articles {

// A search-term history (table Suchbegriffe of the private database): read once when its box
// is created, changed in memory by each search, written back when the main window closes.
class SearchHistory {
public:
    static constexpr int kMaxTerms = 20;

    explicit SearchHistory(QString key = QStringLiteral("Main")) : m_key(std::move(key)) {}

    const QString& key() const { return m_key; }
    const QStringList& terms() const { return m_terms; }
    void setTerms(const QStringList& terms) { m_terms = terms; }

    // USuchbegriffeLesen: the stored terms in the order written; "TabSuch" and
    // "WarenbewegungenEdit" read those of "Main". A failure leaves the list empty.
    bool load(const db::Connection& privat);
    // USuchbegriffeSpeichern: replaces the stored terms of the key by the first 20 of the list,
    // in one transaction. Only "Main", "Kunde" and "Auftrag" are written; false on failure.
    bool save(const db::Connection& privat) const;
    // USuchbegriffNachOben: a new term goes first, a known one moves to the first place.
    void moveToTop(const QString& term);

private:
    QString m_key;
    QStringList m_terms;
};

// Executes a prepared one-column statement and gives an empty entry followed by its non-empty
// values, sorted as a choice box sorts them; an empty list when the statement fails.
QStringList readChoiceList(db::Query& query);

// The remark tables of the bookings: WE_BEMERKUNGEN, WA_BEMERKUNGEN, WU_BEMERKUNGEN.
bool isRemarkTable(const QString& table);

// UBemerkungenLesen: an empty entry, then the stored texts of the field ("B1" ... "B5"), sorted.
// A failure gives an empty list.
QStringList readRemarks(const db::Connection& lager, const QString& table, const QString& fieldCode);
// UBemerkungenMerken: stores each non-empty text of remark fields 1 to 5 (texts[0] is field 1)
// under "B1" ... "B5" unless that pair is stored already, in one transaction. Failures are silent.
void rememberRemarks(const db::Connection& lager, const QString& table, const QStringList& texts);

} // namespace tolvex::articles
