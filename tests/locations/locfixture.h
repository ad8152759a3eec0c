// Small fixtures of locations, articles and location rows for the location tests.
#pragma once

#include "db/query.h"
#include "testdb.h"

#include <QDate>
#include <QTest>
#include <QVariant>

namespace tolvex::test {

// Turns a date into a midnight date-time for binding. An invalid date becomes a typed null
// date-time, so the column receives NULL.
inline QVariant day(const QDate& d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
}

// A null QString binds as a typed NULL, while an empty but non-null string stays empty text. This
// lets callers store either NULL or "" in the same column.
inline QVariant textOrNull(const QString& s) {
    return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Empties the tables the location tests fill.
inline void clearLocations(const db::Connection& c) {
    sql(c, QStringLiteral("DELETE FROM Lagerorte"));
    sql(c, QStringLiteral("DELETE FROM Lager"));
    sql(c, QStringLiteral("DELETE FROM Stammdaten"));
    sql(c, QStringLiteral("DELETE FROM LAGERORTTYP"));
}

// The block flag defaults to "N", and passing QString() stores NULL instead. BESTAND_MAX defaults
// to 0.
inline void addLocation(const db::Connection& c, int lager, const QString& ort, const QString& typ = {},
                        const QString& gesperrt = QStringLiteral("N"), double bestandMax = 0) {
    sql(c,
        QStringLiteral(
            "INSERT INTO Lager (LAGER, LAGERORT, LAGERORTTYP, GESPERRT, BESTAND_MAX) VALUES (:P1, :P2, "
            ":P3, :P4, :P5)"),
        {lager, ort, textOrNull(typ), textOrNull(gesperrt), bestandMax});
}

// The description is always "Artikel " plus the number, and stock starts at 0. An empty required
// warehouse or type is stored as NULL.
inline void addArticle(const db::Connection& c, const QString& nr, const QString& erfordLager = {},
                       const QString& erfordTyp = {}, double ek = 0, double vk = 0, double ve = 1) {
    sql(c,
        QStringLiteral(
            "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ERFORD_LAGER, ERFORD_LAGERORTTYP, "
            "EK_EURO, VK_EURO, VERPACKUNGSEINHEIT, LAGERBESTAND) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, "
            ":P7, 0)"),
        {nr, QStringLiteral("Artikel ") + nr, textOrNull(erfordLager), textOrNull(erfordTyp), ek, vk, ve});
}

// Block flag and main-location flag default to NULL.
inline void addRow(const db::Connection& c, const QString& artikel, int lager, const QString& ort,
                   double bestand, const QString& gesperrt = {}, const QString& haupt = {}) {
    sql(c,
        QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, GESPERRT, "
                       "HAUPTLAGERORT) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)"),
        {artikel, lager, ort, bestand, textOrNull(gesperrt), textOrNull(haupt)});
}

} // namespace tolvex::test
