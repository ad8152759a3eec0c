#pragma once

// Bills of materials: a finished article ("Fertigteil") and its components, each with a quantity
// per finished unit and the warehouse and location it is taken from (table Stckliste). This file
// keeps the lists: read, save, delete, copy to another article, and the sum line. What a receipt
// of a finished article does with its components lives in production.h.

#include "app/questions.h"
#include "db/query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace tolvex::bom {

// One row of the component list, with the component article's prices and packing unit.
struct Component {
    QString fertigteil;
    QString komponente;
    std::array<QString, 3> bezeichnungen;
    QString gruppe;
    QVariant menge; // KOMP_MENGE, per finished unit; null when empty
    QVariant lager; // KOMP_LAGER; null when empty
    QString lagerort;
    std::array<QString, 4> bemerkungen;
    QDate datum;           // "Erstellt"
    QDate aenderungsdatum; // "Geändert"
    QVariant ekEuro, vkEuro, verpackungseinheit;
};

// The component list statement of the grid and the report (":Artikelnummer" the finished
// article); components whose article is gone drop out (join).
QString componentStatement();
QList<Component> components(const db::Connection& lager, const QString& fertigteil);
// The finished articles are browsed in article number order: the article after (`forward`) or
// before `current`, or the first / last article when `current` is empty. Empty when there is none.
QString adjacentArticle(const db::Connection& lager, const QString& current, bool forward);

// What the entry dialog gives for a new or changed component.
struct ComponentInput {
    QString komponente;
    int lager = 0;
    QString lagerort;
    double menge = 0;
    std::array<QString, 4> bemerkungen;
};

// What a change of a list ends with: done, or refused with a message (nothing written), or the
// user said "No".
struct Outcome {
    enum Status { Done, Refused, Stopped } status = Done;
    QString message;
    QString detail; // a database failure: the step and the database's text
    bool ok() const { return status == Done; }
};

// Saves a component of `fertigteil`: changes the row when the finished article already holds
// that component, inserts it otherwise; the descriptions and group are copied from the component
// article, DATUM and AENDERUNGSDATUM set to today. An article can never be its own component
// (refused with message 643); the component article must exist, the quantity be greater than 0
// and the texts fit their columns. Throws DbError on a database failure (rolled back).
Outcome saveComponent(const db::Connection& lager, const QString& fertigteil, const ComponentInput& input);

// Deletes a component after message 1500; Stopped on "No", Refused when the row is gone.
Outcome deleteComponent(const db::Connection& lager, app::Asker& asker, const QString& fertigteil,
                        const QString& komponente);

// Copies the list of `von` to `nach` ("Kopieren", then "Einfügen"): refused with 1503 when `nach`
// already has components, asks 1501, inserts every row in one transaction (1502 and nothing
// written on a failure). A list that holds `nach` itself as a component is refused with 643:
// the copy would make the article its own component.
Outcome copyList(const db::Connection& lager, app::Asker& asker, const QString& von, const QString& nach);

// The sum line ("Summe"): quantity sum and sales value (VK × quantity ÷ packing unit when that is
// greater than 1), " (Fehlende VK) " when a component has no sales price.
struct Sums {
    double menge = 0;
    double vk = 0;
    bool fehlendeVk = false;
    QString line() const;
};
Sums sumsOf(const QList<Component>& list);

} // namespace tolvex::bom
