/*
 * Turns the workstation's two rights rows into boolean structs by reading one named column per
 * right. It also lists the same column names for the rights panels. Each list names exactly the
 * columns its from() function reads, in the same order, so a right added to a struct needs its
 * column in both places.
 */
#include "rights.h"

namespace tolvex::app {

WarehouseRights WarehouseRights::from(const SettingsRow& row) {
    WarehouseRights r;
    r.masterData = row.flag(QStringLiteral("RIGHTS"));
    r.booking = row.flag(QStringLiteral("WEWA_BUCHEN"));
    r.purchasePrices = row.flag(QStringLiteral("EK_ZEIGEN"));
    r.salesPrices = row.flag(QStringLiteral("STATISTIK_ZEIGEN"));
    r.pictures = row.flag(QStringLiteral("BILD_ZEIGEN"));
    r.documents = row.flag(QStringLiteral("DOKUMENT_ZEIGEN"));
    r.memo = row.flag(QStringLiteral("MEMO_ZEIGEN"));
    r.purchasing = row.flag(QStringLiteral("BESTELLWESEN_ZEIGEN"));
    r.customers = row.flag(QStringLiteral("KUNDEN_ZEIGEN"));
    r.serials = row.flag(QStringLiteral("SERCHARGE_ZEIGEN"));
    return r;
}

CustomerRights CustomerRights::from(const SettingsRow& row) {
    CustomerRights r;
    r.changeCustomers = row.flag(QStringLiteral("R1"));
    r.seeOrders = row.flag(QStringLiteral("R_AUFTRAGOPSEHEN"));
    // This right alone is tested as text against "N" rather than through flag(). An empty or
    // absent R_AUFTRAGAENDERN is unequal to "N" and so grants the right, which matches the
    // struct's default of true.
    r.changeOrders = row.text(QStringLiteral("R_AUFTRAGAENDERN")) != QLatin1String("N");
    r.seeOpenItems = row.flag(QStringLiteral("R_OPSEHEN"));
    r.changeOpenItems = row.flag(QStringLiteral("R_OPAENDERN"));
    r.deleteOpenItems = row.flag(QStringLiteral("R_OPLOESCHEN"));
    return r;
}

// Same ten columns and order as WarehouseRights::from, so the check box at index i stands for the
// column read into the i-th field.
QStringList warehouseRightColumns() {
    return {QStringLiteral("RIGHTS"),        QStringLiteral("WEWA_BUCHEN"),
            QStringLiteral("EK_ZEIGEN"),     QStringLiteral("STATISTIK_ZEIGEN"),
            QStringLiteral("BILD_ZEIGEN"),   QStringLiteral("DOKUMENT_ZEIGEN"),
            QStringLiteral("MEMO_ZEIGEN"),   QStringLiteral("BESTELLWESEN_ZEIGEN"),
            QStringLiteral("KUNDEN_ZEIGEN"), QStringLiteral("SERCHARGE_ZEIGEN")};
}

// Same six columns and order as CustomerRights::from.
QStringList customerRightColumns() {
    return {
        QStringLiteral("R1"),        QStringLiteral("R_AUFTRAGOPSEHEN"), QStringLiteral("R_AUFTRAGAENDERN"),
        QStringLiteral("R_OPSEHEN"), QStringLiteral("R_OPAENDERN"),      QStringLiteral("R_OPLOESCHEN")};
}

} // namespace tolvex::app
