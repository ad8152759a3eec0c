// Articles and suppliers of the purchasing tests.
#pragma once

#include "testdb.h"

#include <QVariant>

namespace tolvex::test {

// An article with its order columns (null: empty).
inline void addOrderArticle(const db::Connection& c, const QString& nr, double stock, const QVariant& reorder,
                            const QVariant& maximum = {}, const QVariant& onOrder = {},
                            const QVariant& minimum = {}, const QString& supplier = {}) {
    // Binds the arguments to :P1..:P8 in order, while price 2.5 and packing unit 10 are fixed for
    // every article. An empty supplier name is passed as a null QVariant, so LIEFERANT_NAME1 is
    // left empty rather than holding empty text.
    sql(c,
        QStringLiteral(
            "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND, BESTELLBESTAND, "
            "MAXIMALBESTAND, BESTELLMENGE, MINDESTBESTELLMENGE, LIEFERANT_NAME1, EK_EURO, "
            "VERPACKUNGSEINHEIT) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, 2.5, 10)"),
        {nr, QStringLiteral("Artikel ") + nr, stock, reorder, maximum, onOrder, minimum,
         supplier.isEmpty() ? QVariant() : QVariant(supplier)});
}

inline void addSupplier(const db::Connection& c, int nr, const QString& name1, const QString& ort) {
    // Fax '0815' and own customer number 'K-7' are fixed. Copying a proposal takes K-7 from here
    // when the article's LIEFERANT_NAME1 matches NAME1.
    sql(c,
        QStringLiteral(
            "INSERT INTO Lieferanten (LIEFERANTENNUMMER, NAME1, ORT, FAX1, EIGENE_KDNR) VALUES (:P1, :P2, "
            ":P3, '0815', 'K-7')"),
        {nr, name1, ort});
}

} // namespace tolvex::test
