#pragma once

// Movement lists: many receipts, issues and transfers collected as lines of a staging table in
// the workstation's private database, entered or imported first and booked together later.
// Three lists share the same columns: the scanner list (WB_IMPORTPRV, filled from the scanner
// file), the issue list (WB_WARENAUSGANGPRV) and the receipt list (WB_WARENEINGANGPRV).
//
// This file holds a line as the program carries it and the plain reading and writing of the
// staging tables. The checks and the booking of a list, the entry dialog's rules and the scanner
// import build on it.

#include "db/query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace tolvex::movements {

enum class ListMode { Scanner, Issue, Receipt };

// WB_IMPORTPRV, WB_WARENAUSGANGPRV, WB_WARENEINGANGPRV.
QString listTable(ListMode mode);
// The list in display and booking order: transfers, then receipts ("ES", "E"), then issues.
QString listStatement(ListMode mode);

// One line. Columns that may be empty in the table (an edited scanner line) are carried as
// QVariant: null means empty.
struct ListLine {
    qint64 id = 0;   // ID: identifies the line exactly (0: not stored yet)
    QString vorgang; // EINGANG_AUSGANG_UMBUCH: "E", "A", "U", "ES", "AS"
    QDate datum;     // DATUM; null when empty
    QString artikelnummer;
    std::array<QString, 3> bezeichnungen; // ARTIKELBEZEICHNUNG1..3 (display and printing only)
    QVariant lager;                       // LAGER, integer
    QString lagerort;
    QVariant lager2; // LAGER2, target warehouse of a transfer
    QString lagerort2;
    QVariant menge; // MENGE, double
    QVariant preis; // PREIS, double
    QString sachbearbeiter;
    std::array<QString, 4> bemerkungen; // BEMERKUNG1..4
    QString eauNummer;                  // EAU_NUMMER
    QString kundennummer;
    QString serienchargennummer;
    QString haltbarkeitsdatum; // text, as entered
    int zaehler = 0;           // ZAEHLER, the position
    QString gebucht;           // GEBUCHT: "G" once booked
    // KENNUNG: the line's identity, written with the line. Its booking records it in the
    // warehouse database (LISTENBUCHUNG), so that a line is booked once even when the program
    // ends between the booking's commit and the mark.
    QString kennung;

    bool isBooked() const { return gebucht.trimmed().toUpper() == QLatin1String("G"); }
};

// All lines of the list in the order of listStatement (ID breaks ties, so that the order is the
// same every time).
QList<ListLine> readList(const db::Connection& privat, ListMode mode);
// One line by ID; nullopt when it is gone.
std::optional<ListLine> readLine(const db::Connection& privat, ListMode mode, qint64 id);
int lineCount(const db::Connection& privat, ListMode mode);
// The highest stored position + 1 (1 for an empty list).
int nextPosition(const db::Connection& privat, ListMode mode);

// Writes a new line (every column but ID and GEBUCHT as given; a new identity when the line has
// none). Runs in the caller's transaction when one is open on `privat`.
void appendLine(const db::Connection& privat, ListMode mode, const ListLine& line);

// Writes many new lines as appendLine does, with the statement prepared once.
class LineWriter {
public:
    LineWriter(const db::Connection& privat, ListMode mode);
    void append(const ListLine& line);

private:
    db::Query m_insert;
};

// A new line identity.
QString newLineIdentity();
// Gives every open line of `lines` without an identity one, stored at once (lines written before
// identities existed, or by a tool that left it empty).
void ensureIdentities(const db::Connection& privat, ListMode mode, QList<ListLine>& lines);
// Writes every column but ID, ZAEHLER and GEBUCHT of the stored line `line.id`; throws when the
// line is gone.
void updateLine(const db::Connection& privat, ListMode mode, const ListLine& line);
void deleteLine(const db::Connection& privat, ListMode mode, qint64 id);
// "Delete FROM " and the table: every line, booked or not.
void clearList(const db::Connection& privat, ListMode mode);
// GEBUCHT = "G".
void markBooked(const db::Connection& privat, ListMode mode, qint64 id);

// The remarks of the list window's header: ALSYSTEMPRV.BEMERKUNG1..4, read when the window opens
// and written back (only these four columns) when it closes.
std::array<QString, 4> readHeaderRemarks(const db::Connection& privat);
void saveHeaderRemarks(const db::Connection& privat, const std::array<QString, 4>& remarks);

// The customer choice of the header: NAME/STRASSE/ORT[KDNR] per customer, by number.
struct CustomerChoice {
    QString kundennummer;
    QString text;
};
QList<CustomerChoice> customerChoices(const db::Connection& kunden);

// The columns of a line as the list grid shows them, in display order.
enum class ListColumn {
    Vorgang,
    Datum,
    Artikelnummer,
    Bezeichnung1,
    Bezeichnung2,
    Bezeichnung3,
    Lager,
    Lagerort,
    Lager2,
    Lagerort2,
    Menge,
    Preis,
    Sachbearbeiter,
    Bemerkung1,
    Bemerkung2,
    Bemerkung3,
    Bemerkung4,
    Nummer,
    Kundennummer,
    Serie,
    Haltbarkeit,
    Zaehler,
    Gebucht,
    Count
};
// German caption and table column of a grid column.
QString listColumnCaption(ListColumn column);
QString listColumnName(ListColumn column);
// Whether the list of `mode` shows the column (serial and shelf-life columns only with serial
// and batch numbers on).
bool listShowsColumn(ListMode mode, ListColumn column, bool serials);
// A column's value as the grid shows it (dates dd.MM.yyyy, numbers in German).
QString lineValue(const ListLine& line, ListColumn column);
// Takes a typed value into the line: numbers in the German format, the date as TT.MM.JJJJ, the
// kind as typed; empty text empties the column. False (line unchanged) when the text does not fit
// the column's type. ZAEHLER and GEBUCHT are not typed.
bool setLineValue(ListLine& line, ListColumn column, const QString& text);
// Runs `sql`, whose "%1" stands for an IN list, once per chunk of at most 100 `keys` (bound as
// :P1, :P2, ...); `row` reads each row. For the look-ups a whole list or file needs at once.
void readInChunks(const db::Connection& conn, const QString& step, const QString& sql,
                  const QStringList& keys, const std::function<void(const db::Query&)>& row);

} // namespace tolvex::movements
