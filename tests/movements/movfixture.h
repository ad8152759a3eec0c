// Fixture of the booking tests: one installation per test class, emptied before each test, with
// helpers to set up articles, locations, rows and serial numbers and to read back what a booking
// wrote.
#pragma once

#include "app/questions.h"
#include "app/session.h"
#include "db/query.h"
#include "movements/booking.h"
#include "scriptedasker.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <functional>

namespace tolvex::test {

// Dates go through movements::dateValue, so test rows hold dates in the same form the bookings
// use.
inline QVariant day(const QDate& d) {
    return movements::dateValue(d);
}

// A NULL that carries the string type, used where a text column must be written as NULL rather
// than as an empty string.
inline QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

// A NULL that carries the double type, for numeric columns.
inline QVariant nullNumber() {
    return QVariant(QMetaType(QMetaType::Double));
}

// The tables the bookings write, emptied before every test; the settings copies reset.
class BookingFixture {
public:
    // Each call creates a new installation. A session is opened only when the installation is
    // valid; otherwise session stays null, and TOLVEX_OPEN_FIXTURE fails the test on the
    // installation's error.
    void open() {
        inst = std::make_unique<TestInstallation>();
        if (inst->isValid())
            session = inst->openSession();
    }
    // This needs an open session, so call it only after open() has succeeded.
    const db::Connection& lager() const { return session->lager(); }

    // Empties every table the bookings write to and sets the receipt, issue and transfer counters
    // back to 0. It then restores fixed settings and rights, so each test starts from the same
    // state whatever the previous test changed.
    void reset() {
        for (const char* t : {"Lagerorte", "Lager", "Stammdaten", "Eingang", "Ausgang", "Umbuch",
                              "Seriennummern", "Seriennummern_alt", "WE_BEMERKUNGEN", "WA_BEMERKUNGEN",
                              "WU_BEMERKUNGEN", "Stckliste", "LAGERORTTYP"})
            sql(lager(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The euro conversion factor is set to NULL, and numbering starts at 1 again for every
        // kind.
        sql(lager(), QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = 0, WANUMMER = 0, WUNUMMER = 0, "
                                    "EURO_UMRECHNUNGSFAKTOR = NULL"));
        setSetting("LAGERORTVORSCHLAG", "A");
        setSetting("LAGERORT_FREIGEBEN", "N");
        setSetting("WE_PREIS_MODUS", "N");
        setSetting("AUSGANG_DRUCKEN", "N");
        setSetting("WARENAUSGANG_MANUELL_FIFO_LIFO", "M");
        // The rights are set after the settings, and every right a booking checks is set to a
        // fixed value.
        setRight("WEWA_BUCHEN", "J");
        setRight("KUNDEN_ZEIGEN", "N");
        setRight("SERCHARGE_ZEIGEN", "N");
        // Sets the rights MELDUNG1 to MELDUNG5 to "J".
        for (int i = 1; i <= 5; ++i)
            setRight(QStringLiteral("MELDUNG%1").arg(i).toLatin1().constData(), "J");
    }

    // The value goes into the session's settings object under the column name, not through SQL.
    void setSetting(const char* column, const QString& value) {
        session->settings().setValue(QLatin1String(column), value);
    }
    void setRight(const char* column, const QString& value) {
        session->rights().setValue(QLatin1String(column), value);
    }

    // Flow options of the tests: no confirmation, no follow-up question.
    static movements::FlowOptions flow(movements::StepHook hook = {}) {
        // The optional hook is moved into the options; a default-constructed hook leaves stepHook
        // empty.
        movements::FlowOptions o;
        o.confirm = false;
        o.followUp = false;
        o.stepHook = std::move(hook);
        return o;
    }

    // Inserts a location. An empty type is written as a typed NULL, blocked is written as "J" or
    // "N", and a bestandMax of 0 is stored as given.
    void addLocation(int lager, const QString& ort, const QString& typ = {}, bool gesperrt = false,
                     double bestandMax = 0) {
        sql(this->lager(),
            QStringLiteral(
                "INSERT INTO Lager (LAGER, LAGERORT, LAGERORTTYP, GESPERRT, BESTAND_MAX) VALUES (:P1, :P2, "
                ":P3, :P4, :P5)"),
            {lager, ort, typ.isEmpty() ? nullText() : QVariant(typ),
             gesperrt ? QStringLiteral("J") : QStringLiteral("N"), bestandMax});
    }

    // Inserts an article with supplier 7 named "Lieferant 7", a description of "Artikel <nr>", and
    // the given total stock.
    void addArticle(const QString& nr, double bestand = 0) {
        sql(lager(),
            QStringLiteral(
                "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND, LIEFERANT_NR, "
                "LIEFERANT_NAME1) VALUES (:P1, :P2, :P3, 7, :P4)"),
            {nr, QStringLiteral("Artikel ") + nr, bestand, QStringLiteral("Lieferant 7")});
    }

    // The column name is spliced into the SQL text, while the value and article number are bound
    // parameters.
    void setArticle(const QString& nr, const char* column, const QVariant& value) {
        sql(lager(),
            QStringLiteral("UPDATE Stammdaten SET %1 = :P1 WHERE ARTIKELNUMMER = :P2")
                .arg(QLatin1String(column)),
            {value, nr});
    }

    // Inserts a stock row. Blocked and main-location are stored as "J" or as NULL, never as "N",
    // unlike addLocation.
    void addRow(const QString& artikel, int lager, const QString& ort, double bestand, bool gesperrt = false,
                bool haupt = false) {
        sql(this->lager(),
            QStringLiteral(
                "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, GESPERRT, "
                "HAUPTLAGERORT) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)"),
            {artikel, lager, ort, bestand, gesperrt ? QVariant(QStringLiteral("J")) : nullText(),
             haupt ? QVariant(QStringLiteral("J")) : nullText()});
    }

    // Matches the row by article and location only, without the store. The date goes through day()
    // and the column is spliced into the SQL.
    void setRowDate(const QString& artikel, const QString& ort, const char* column, const QDate& d) {
        sql(lager(),
            QStringLiteral("UPDATE Lagerorte SET %1 = :P1 WHERE ARTIKELNUMMER = :P2 AND LAGERORT = :P3")
                .arg(QLatin1String(column)),
            {day(d), artikel, ort});
    }

    // Inserts a serial/batch row with its entry date, a time that defaults to 08:00:00, and the
    // first remark "Eingang <nr>".
    void addSerial(const QString& artikel, const QString& nr, double menge, int lager, const QString& ort,
                   const QDate& eingang, const QString& uhrzeit = QStringLiteral("08:00:00")) {
        sql(this->lager(),
            QStringLiteral(
                "INSERT INTO Seriennummern (ARTIKELNUMMER, SERIENCHARGENNUMMER, MENGE, LAGER, LAGERORT, "
                "EINGANGSDATUM, E_UHRZEIT, E_BEMERKUNG1) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
            {artikel, nr, menge, lager, ort, day(eingang), uhrzeit, QStringLiteral("Eingang ") + nr});
    }

    // Stock of an article's row; nullopt when there is no row.
    std::optional<double> rowStock(const QString& artikel, int lager, const QString& ort) const {
        // scalar returns the first column of the first result row for the article, store and
        // location.
        const QVariant v =
            scalar(this->lager(),
                   QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND "
                                  "LAGER = :P2 AND LAGERORT = :P3"),
                   {artikel, lager, ort});
        // An invalid variant means no row matched, which is reported as nullopt rather than 0.
        if (!v.isValid())
            return std::nullopt;
        return v.toDouble();
    }

    // Reads any column of the article's master row; the column name is spliced into the SQL.
    QVariant article(const QString& nr, const char* column) const {
        return scalar(
            lager(),
            QStringLiteral("SELECT %1 FROM Stammdaten WHERE ARTIKELNUMMER = :P1").arg(QLatin1String(column)),
            {nr});
    }

    // The WHERE clause is added only when where is not empty, and params are bound to its
    // placeholders.
    int count(const QString& table, const QString& where = {}, const QVariantList& params = {}) const {
        return scalar(lager(),
                      QStringLiteral("SELECT COUNT(*) FROM ") + table +
                          (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                      params)
            .toInt();
    }

    // Every row of the tables a booking writes, as text, for "nothing changed" comparisons.
    QStringList snapshot() const {
        QStringList out;
        // Each table is read in a fixed ORDER BY, so two snapshots of unchanged tables list the
        // same lines in the same order.
        const QList<QPair<QString, QString>> tables{
            {QStringLiteral("Stammdaten"), QStringLiteral("ARTIKELNUMMER")},
            {QStringLiteral("Lagerorte"), QStringLiteral("ARTIKELNUMMER, LAGER, LAGERORT")},
            {QStringLiteral("Eingang"), QStringLiteral("ID")},
            {QStringLiteral("Ausgang"), QStringLiteral("ID")},
            {QStringLiteral("Umbuch"), QStringLiteral("ID")},
            {QStringLiteral("Seriennummern"), QStringLiteral("ARTIKELNUMMER, SERIENCHARGENNUMMER")},
            {QStringLiteral("Seriennummern_alt"), QStringLiteral("ID")},
            {QStringLiteral("WE_BEMERKUNGEN"), QStringLiteral("WELCHES_FELD, BEMERKUNG")},
            {QStringLiteral("WA_BEMERKUNGEN"), QStringLiteral("WELCHES_FELD, BEMERKUNG")},
            {QStringLiteral("WU_BEMERKUNGEN"), QStringLiteral("WELCHES_FELD, BEMERKUNG")},
            {QStringLiteral("ALSYSTEM"), QStringLiteral("WENUMMER")}};
        for (const auto& [table, order] : tables) {
            db::Query q(lager(), QStringLiteral("snapshot"));
            // SELECT * picks up every column, so a change in any column shows up in the
            // comparison.
            q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") + order);
            while (q.next()) {
                QStringList values;
                // A row turns into one line: the table name, a colon, and the values as text
                // joined by "|", for example "Stammdaten:A1|Artikel A1|…".
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                out << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    // The fixture owns the installation and the session; open() replaces both.
    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<app::Session> session;
};

// Answers from a script: "J" Yes, any other letter No ("JN": Yes, then No).
inline QList<app::Answer> answersOf(const QString& script) {
    // Each character gives one answer, so "JN" gives Yes then No, and an empty script gives an
    // empty list.
    QList<app::Answer> list;
    for (QChar c : script)
        list << (c == QLatin1Char('J') ? app::Answer::Yes : app::Answer::No);
    return list;
}

// A booking's message and detail, for failure output.
inline QString why(const movements::Result& r) {
    // The message and the detail are joined with a single space.
    return r.message + QLatin1Char(' ') + r.detail;
}

// Looks up a text by key or by number in the built-in message catalogue, so expected texts match
// what the code prints.
inline QString catText(std::string_view key) {
    return settings::MessageCatalogue::builtIn().text(key);
}
inline QString catText(int number) {
    return settings::MessageCatalogue::builtIn().text(number);
}
} // namespace tolvex::test

// Fails the current test with the installation's error.
#define TOLVEX_OPEN_FIXTURE(fx)                                                                              \
    do {                                                                                                     \
        (fx).open();                                                                                         \
        TOLVEX_REQUIRE_INSTALLATION(*(fx).inst);                                                             \
    } while (false)
