#pragma once

#include "systemsettings.h"

#include <QStringList>

namespace tolvex::app {

// The workstation's warehouse rights (ALSYSTEMPRV), read once at start. Every right is granted
// only by exactly "J"; any other value, the empty one included, withholds it.
struct WarehouseRights {
    bool masterData = false;     // RIGHTS: articles, locations, supplier pool may be changed
    bool booking = false;        // WEWA_BUCHEN: receipts, issues, transfers on the booking tabs
    bool purchasePrices = false; // EK_ZEIGEN
    bool salesPrices = false;    // STATISTIK_ZEIGEN (the sales-price right; VK_ZEIGEN is unused)
    bool pictures = false;       // BILD_ZEIGEN: tab "Bilder"
    bool documents = false;      // DOKUMENT_ZEIGEN: tab "Dokumente"
    bool memo = false;           // MEMO_ZEIGEN: tab "Memo"
    bool purchasing = false;     // BESTELLWESEN_ZEIGEN
    bool customers = false;      // KUNDEN_ZEIGEN: the customer module exists
    bool serials = false;        // SERCHARGE_ZEIGEN: serial and batch numbers are on

    static WarehouseRights from(const SettingsRow& alsystemprv);
};

// The workstation's customer-module rights (AKSYSTEMPRV), read once at start.
struct CustomerRights {
    bool changeCustomers = false; // R1
    bool seeOrders = false;       // R_AUFTRAGOPSEHEN: the tab "Aufträge"
    bool changeOrders = true;     // R_AUFTRAGAENDERN: withheld only by exactly "N"
    bool seeOpenItems = false;    // R_OPSEHEN: "Offene &Posten"
    bool changeOpenItems = false; // R_OPAENDERN
    bool deleteOpenItems = false; // R_OPLOESCHEN

    static CustomerRights from(const SettingsRow& aksystemprv);
};

// The right columns of the two panels in the order of their check boxes.
QStringList warehouseRightColumns();
QStringList customerRightColumns();

} // namespace tolvex::app
