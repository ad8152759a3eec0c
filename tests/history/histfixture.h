// Journal rows, articles and location rows as the bookings leave them, for the tests of the
// reversal and the movement history.
#pragma once

#include "../locations/locfixture.h"

#include <QDate>
#include <QString>
#include <memory>

namespace tolvex::test {

// One installation and session shared by the tests of a test class.
class SharedInstallation {
public:
    // Empty when opened; otherwise why the installation could not be made.
    QString open() {
        // Assigning here drops any installation from an earlier open, and its session is then no
        // longer valid.
        m_inst = std::make_unique<TestInstallation>();
        if (!m_inst->isValid())
            return m_inst->error();
        // A session is opened only for a valid installation. After an error, session() and lager()
        // have nothing to dereference.
        m_session = m_inst->openSession();
        return {};
    }
    void close() {
        // The session is released before the installation it was opened from, so it never outlives
        // that installation.
        m_session.reset();
        m_inst.reset();
    }
    // These accessors dereference without checks and are valid only between a successful open()
    // and close().
    const TestInstallation& installation() const { return *m_inst; }
    app::Session& session() const { return *m_session; }
    const db::Connection& lager() const { return m_session->lager(); }

private:
    std::unique_ptr<TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
};

// The do/while(false) wrapper makes the macro one statement. QFAIL returns from the calling
// function, so the macro fits only in void test functions.
#define TOLVEX_OPEN_SHARED(shared)                                                                           \
    do {                                                                                                     \
        const QString e = (shared).open();                                                                   \
        if (!e.isEmpty())                                                                                    \
            QFAIL(qPrintable(e));                                                                            \
    } while (false)

// One receipt or issue row (Eingang / Ausgang).
struct JournalRow {
    QString artikel;
    QDate datum;
    QString uhrzeit;
    double menge = 0;
    // The defaults book into store 1 at location R1, which matches the store that addTransfer
    // uses.
    int lager = 1;
    QString ort = QStringLiteral("R1");
    double aktGesamt = 0;
    // An empty remark or clerk is passed through textOrNull rather than written as it is.
    QString bemerkung = {};
    QString sachbearbeiter = {};
};

// The table name is concatenated into the SQL, so callers pass only fixed names. PALETTEN is
// always written as 0, and the values bind to :P1..:P9 in list order.
inline void addJournal(const db::Connection& c, const QString& table, const JournalRow& r) {
    sql(c,
        QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(
                " (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, PALETTEN, LAGER, LAGERORT, "
                "AKTGESAMTLAGERBESTAND, BEMERKUNG, SACHBEARBEITER) VALUES (:P1, :P2, :P3, :P4, 0, :P5, "
                ":P6, :P7, :P8, :P9)"),
        {r.artikel, day(r.datum), r.uhrzeit, r.menge, r.lager, r.ort, r.aktGesamt, textOrNull(r.bemerkung),
         textOrNull(r.sachbearbeiter)});
}

inline void addReceipt(const db::Connection& c, const JournalRow& r) {
    addJournal(c, QStringLiteral("Eingang"), r);
}

inline void addIssue(const db::Connection& c, const JournalRow& r) {
    addJournal(c, QStringLiteral("Ausgang"), r);
}

// A transfer always moves within store 1, from location von to location nach.
inline void addTransfer(const db::Connection& c, const QString& artikel, const QDate& datum,
                        const QString& uhrzeit, double menge, const QString& von, const QString& nach) {
    sql(c,
        QStringLiteral(
            "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
            "AUSGANGSLAGERORT, EINGANGSLAGER, EINGANGSLAGERORT) VALUES (:P1, :P2, :P3, :P4, 1, :P5, 1, "
            ":P6)"),
        {artikel, day(datum), uhrzeit, menge, von, nach});
}

// The article's totals as the bookings leave them.
inline void setArticle(const db::Connection& c, const QString& artikel, double bestand,
                       const QDate& letzterWe, const QDate& letzterWa, double proPalette = 10) {
    // proPalette defaults to 10 and is stored as the article's pallet packaging unit.
    sql(c,
        QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1, LETZTER_WE = :P2, LETZTER_WA = :P3, "
                       "VERPACKUNGSEINHEIT_PALETTEN = :P4 WHERE ARTIKELNUMMER = :P5"),
        {bestand, day(letzterWe), day(letzterWa), proPalette, artikel});
}

// Receipt and issue dates of a location row.
inline void setRowDates(const db::Connection& c, const QString& artikel, int lager, const QString& ort,
                        const QDate& eingang, const QDate& vorEingang, const QDate& ausgang = {},
                        const QDate& vorAusgang = {}) {
    // The issue dates default to an empty QDate and go through day() like the receipt dates.
    sql(c,
        QStringLiteral(
            "UPDATE Lagerorte SET EINGANGSDATUM = :P1, VORLETZTES_EINGANGSDATUM = :P2, AUSGANGSDATUM = "
            ":P3, VORLETZTES_AUSGANGSDATUM = :P4 WHERE ARTIKELNUMMER = :P5 AND LAGER = :P6 AND "
            "LAGERORT = :P7"),
        {day(eingang), day(vorEingang), day(ausgang), day(vorAusgang), artikel, lager, ort});
}

// The table name is concatenated into the statement, and the COUNT(*) result is converted with
// toInt.
inline int countRows(const db::Connection& c, const QString& table) {
    return scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace tolvex::test
