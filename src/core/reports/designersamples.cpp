/*
 * Chooses the sample query a designer project opens with by matching the beginning of the project
 * name against a warehouse or a customer table of prefixes. The first match supplies connection
 * and statement. A name with no match keeps the article list (warehouse) or all customers
 * (customer), together with the connection QuerySpec starts with.
 */
#include "designersamples.h"

#include <span>

namespace tolvex::reports {

namespace {

// One prefix rule; connection is the number stored into QuerySpec::connection when the rule
// matches.
struct Sample {
    const char* prefix; // project name beginning, case ignored
    int connection;
    const char* statement;
};

// Longer prefixes first where one begins with another.
const Sample kWarehouse[] = {
    {"Bestell", 1, "SELECT * FROM Bestell"},
    {"EinzelWaSer", 0, "SELECT * FROM Seriennummern_alt"},
    {"EinzelWeSer", 0, "SELECT * FROM Seriennummern"},
    {"EinzelWa", 0, "SELECT * FROM Ausgang"},
    {"EinzelWe", 0, "SELECT * FROM Eingang"},
    {"EinzelWu", 0, "SELECT * FROM Umbuch"},
    {"Inv", 0, "SELECT * FROM Inventur"},
    {"LiefLief", 0, "SELECT * FROM Eingang"},
    {"SerChargeAlt", 0, "SELECT * FROM Seriennummern_alt"},
    {"SerCharge", 0, "SELECT * FROM Seriennummern"},
    {"EtikettS", 0, "SELECT * FROM Seriennummern"},
    {"Warenag", 0, "SELECT * FROM Ausgang"},
    {"WaListe", 0, "SELECT * FROM Ausgang"},
    {"Wareneg", 0, "SELECT * FROM Eingang"},
    {"WeListe", 0, "SELECT * FROM Eingang"},
    {"Warenub", 0, "SELECT * FROM Umbuch"},
    {"Warbew", 0, "SELECT * FROM Eingang"},
    {"WaWeImport", 1, "SELECT * FROM WB_IMPORTPRV"},
};

// "Kd" has to stay after every longer "Kd..." prefix, or it would catch "KdRech" and the others
// first.
const Sample kCustomer[] = {
    {"KdWarbewEg", 2, "SELECT * FROM Eingang"}, {"KdWarenag", 2, "SELECT * FROM Ausgang"},
    {"KdWarbewAg", 2, "SELECT * FROM Ausgang"}, {"KdArtikel", 2, "SELECT * FROM Ausgang"},
    {"KdLiefer", 2, "SELECT * FROM Ausgang"},   {"KdRech", 2, "SELECT * FROM Ausgang"},
    {"Kd", 0, "SELECT * FROM Kunden"},          {"OP", 2, "SELECT * FROM OPOSTEN"},
    {"Auf", 2, "SELECT * FROM AUFTRAG"},
};

} // namespace

QuerySpec designerSample(const app::Session& session, const QString& project, bool customer) {
    QuerySpec spec;
    spec.statement = customer ? QStringLiteral("SELECT * FROM Kunden") : session.baseArticleQuery();
    // The first match wins, so "EinzelWaSer_Liste" hits "EinzelWaSer" before "EinzelWa" is tried.
    // Because case is ignored, "einzelwa..." matches as well.
    for (const Sample& s :
         customer ? std::span<const Sample>(kCustomer) : std::span<const Sample>(kWarehouse))
        if (project.startsWith(QLatin1String(s.prefix), Qt::CaseInsensitive)) {
            spec.connection = s.connection;
            spec.statement = QLatin1String(s.statement);
            break;
        }
    return spec;
}

} // namespace tolvex::reports
