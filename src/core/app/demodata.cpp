/*
 * Fills a newly created warehouse or customer database with a fixed demo set by running one
 * parameterised INSERT per row through insertRow. fillDemoData wraps the work in one transaction
 * and picks the fill by database kind. fillLager writes lookup tables, storage locations and
 * suppliers, then for each article its master row, its supplier price row and one or two
 * stock-plus-receipt pairs, and finally the ALSYSTEM counters. fillKunden writes customer groups,
 * customers and the customer number counter. Lookup values are inserted before the rows that name
 * them, and each counter is set to the highest number the set uses.
 */
#include "demodata.h"

#include "db/query.h"

#include <QDate>
#include <QTime>
#include <QVariantList>

namespace tolvex::app {

namespace {

// Passed as step text to every Query and to the Transaction in this file, so all of them carry the
// same text.
const QString kStep = QStringLiteral("Fehler beim Anlegen der Demodaten");

// One article of the demo set; ek and vk go to EK_EURO and VK_EURO, and mindest is the base from
// which fillLager derives the stock, order and maximum figures and the stocked amounts.
struct DemoArticle {
    const char* nummer;
    const char* bez1;
    const char* bez2;
    const char* gruppe;
    const char* einheit;
    double ek;
    double vk;
    double mindest;
    // Zero-based: kSuppliers[i] has nummer i + 1, so only 0 to 3 are valid.
    int lieferant; // index into kSuppliers
};

struct DemoSupplier {
    int nummer;
    const char* name1;
    const char* name2;
    const char* strasse;
    const char* plz;
    const char* ort;
    const char* telefon;
};

// Articles refer to these entries by position, and the highest nummer, 4, is what fillLager writes
// to ALSYSTEM.LIEFERANTENNUMMER.
const DemoSupplier kSuppliers[] = {
    {1, "Schraubenwerk Nord GmbH", "Verbindungstechnik", "Hafenstraße 12", "28195", "Bremen",
     "0421 55 66 70"},
    {2, "Werkzeughandel Müller KG", "", "Industriering 4", "42103", "Wuppertal", "0202 31 41 59"},
    {3, "Elektro Großhandel Süd", "Niederlassung Augsburg", "Lechauer Weg 8", "86150", "Augsburg",
     "0821 12 34 56"},
    {4, "Verpackung & Logistik Hansen", "", "Am Güterbahnhof 3", "24103", "Kiel", "0431 77 88 99"},
};

// Every gruppe and einheit used here must be among the values fillLager inserts into
// ARTIKELGRUPPEN and ARTIKELMENGENEINHEITEN. The last number, 5004, is written to
// ALSYSTEM.ARTIKELNUMMER. An article's position in this array drives its stock amounts, locations
// and dates, so reordering changes them.
const DemoArticle kArticles[] = {
    {"1001", "Sechskantschraube M8x40", "DIN 933, verzinkt", "Schrauben", "Paket", 4.20, 7.90, 20, 0},
    {"1002", "Sechskantschraube M10x60", "DIN 933, verzinkt", "Schrauben", "Paket", 6.10, 10.50, 15, 0},
    {"1003", "Senkkopfschraube 4x30", "Torx, Edelstahl A2", "Schrauben", "Paket", 3.15, 5.95, 30, 0},
    {"1004", "Unterlegscheibe 8,4 mm", "DIN 125, verzinkt", "Schrauben", "Paket", 1.10, 2.40, 40, 0},
    {"1005", "Sechskantmutter M8", "DIN 934, Stahl 8", "Schrauben", "Paket", 1.35, 2.80, 40, 0},
    {"1006", "Dübel 8x40", "Nylon, Universal", "Schrauben", "Paket", 2.05, 4.50, 25, 0},
    {"2001", "Akku-Bohrschrauber 18 V", "mit 2 Akkus und Koffer", "Werkzeug", "Stück", 89.00, 149.00, 3, 1},
    {"2002", "Schlagbohrmaschine 750 W", "Schnellspannbohrfutter", "Werkzeug", "Stück", 54.90, 99.00, 2, 1},
    {"2003", "Wasserwaage 80 cm", "Aluminium, 3 Libellen", "Werkzeug", "Stück", 11.40, 24.90, 5, 1},
    {"2004", "Gliedermaßstab 2 m", "Holz, weiß", "Werkzeug", "Stück", 2.30, 5.50, 10, 1},
    {"2005", "Schraubendreher-Satz 6-tlg.", "Schlitz und Kreuz", "Werkzeug", "Satz", 8.75, 17.90, 5, 1},
    {"2006", "Hammer 500 g", "Fiberglasstiel", "Werkzeug", "Stück", 7.60, 15.90, 5, 1},
    {"3001", "Verlängerungskabel 10 m", "3x1,5 mm², schwarz", "Elektro", "Stück", 9.80, 19.90, 8, 2},
    {"3002", "Steckdosenleiste 6-fach", "mit Schalter", "Elektro", "Stück", 6.40, 13.50, 10, 2},
    {"3003", "LED-Leuchtmittel E27 9 W", "warmweiß, 806 lm", "Elektro", "Stück", 1.95, 4.99, 50, 2},
    {"3004", "Mantelleitung NYM-J 3x1,5", "Ring 50 m", "Elektro", "Ring", 31.50, 54.00, 4, 2},
    {"3005", "Abzweigdose Aufputz", "IP54, grau", "Elektro", "Stück", 0.85, 2.20, 30, 2},
    {"4001", "Umzugskarton 60x40x40", "2-wellig, braun", "Verpackung", "Stück", 1.15, 2.60, 100, 3},
    {"4002", "Packband 50 mm x 66 m", "braun, leise abrollend", "Verpackung", "Rolle", 0.95, 2.10, 60, 3},
    {"4003", "Luftpolsterfolie 1 m x 50 m", "Noppen 10 mm", "Verpackung", "Rolle", 14.20, 24.90, 5, 3},
    {"4004", "Stretchfolie 500 mm", "23 µ, transparent", "Verpackung", "Rolle", 8.40, 14.90, 10, 3},
    {"5001", "Dispersionsfarbe weiß 10 l", "Innen, hohe Deckkraft", "Farben", "Eimer", 18.90, 34.90, 6, 1},
    {"5002", "Acryllack RAL 9010 0,75 l", "seidenmatt", "Farben", "Dose", 7.30, 13.90, 8, 1},
    {"5003", "Malerrolle 25 cm", "mit Bügel", "Farben", "Stück", 2.60, 5.90, 12, 1},
    {"5004", "Abdeckfolie 4 x 5 m", "extra stark", "Farben", "Stück", 1.40, 3.50, 20, 3},
};

// Columns and placeholders :P1, :P2, ... are numbered in the map's key order, and the second loop
// binds in that same order, so placeholder n always carries the value of column n. For example, a
// map with GRUPPE and LAGER gives INSERT INTO t (GRUPPE, LAGER) VALUES (:P1, :P2).
void insertRow(const db::Connection& c, const QString& table, const QVariantMap& values) {
    QStringList cols, params;
    int i = 0;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        params << QStringLiteral(":P%1").arg(++i);
    }
    db::Query q(c, kStep);
    // Table and column names are the demo set's own constants, never input.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // The numbering restarts so that the bound names follow the same sequence as the placeholders
    // built above; both loops walk the same unchanged map.
    i = 0;
    for (auto it = values.begin(); it != values.end(); ++it)
        q.bind(QStringLiteral("P%1").arg(++i), it.value());
    q.exec();
}

// Decodes a UTF-8 literal, which the umlauts and symbols such as ² and µ in the demo strings need.
QVariant text(const char* s) {
    return QString::fromUtf8(s);
}

// Lookup values come first, then storage locations, suppliers and the per-article rows. The
// ALSYSTEM update comes last because it uses the receipt count gathered while inserting.
void fillLager(const db::Connection& c) {
    // Taken once so that every date of the set is relative to the same day, even if the fill runs
    // across midnight.
    const QDate today = QDate::currentDate();
    for (const char* g : {"Schrauben", "Werkzeug", "Elektro", "Verpackung", "Farben"})
        insertRow(c, QStringLiteral("ARTIKELGRUPPEN"), {{QStringLiteral("GRUPPE"), text(g)}});
    for (const char* u : {"Stück", "Paket", "Satz", "Ring", "Rolle", "Eimer", "Dose", "kg", "m", "Liter"})
        insertRow(c, QStringLiteral("ARTIKELMENGENEINHEITEN"), {{QStringLiteral("MENGENEINHEIT"), text(u)}});
    for (const char* t : {"Regal", "Fachboden", "Palette", "Kleinteile"})
        insertRow(c, QStringLiteral("LAGERORTTYP"), {{QStringLiteral("LAGERORTTYP"), text(t)}});

    // Warehouse 1: shelves R01..R03 with four levels; warehouse 2: pallet spaces.
    QList<QPair<int, QString>> locations;
    // Shelf places are appended first, in r-major order: index 0 is R01-01, index 5 is R02-02 and
    // index 11 is R03-04. The article loop relies on the first twelve entries being exactly these
    // shelf places.
    for (int r = 1; r <= 3; ++r)
        for (int f = 1; f <= 4; ++f)
            locations.append(
                {1,
                 QStringLiteral("R%1-%2").arg(r, 2, 10, QLatin1Char('0')).arg(f, 2, 10, QLatin1Char('0'))});
    for (int p = 1; p <= 6; ++p)
        locations.append({2, QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'))});
    for (const auto& [lager, ort] : locations) {
        // The description is cut from the code itself. For R02-03, mid(1,2) gives 02 and mid(4,2)
        // gives 03, which yields Regal 02, Fach 03; for P04, mid(1) yields Palettenplatz 04. This
        // depends on the fixed two-digit widths above.
        insertRow(c, QStringLiteral("Lager"),
                  {{QStringLiteral("LAGER"), lager},
                   {QStringLiteral("LAGERORT"), ort},
                   {QStringLiteral("LAGERORTBESCHREIBUNG"),
                    lager == 1 ? QStringLiteral("Regal %1, Fach %2").arg(ort.mid(1, 2), ort.mid(4, 2))
                               : QStringLiteral("Palettenplatz %1").arg(ort.mid(1))},
                   {QStringLiteral("LAGERORTTYP"),
                    lager == 1 ? QStringLiteral("Regal") : QStringLiteral("Palette")},
                   {QStringLiteral("BESTAND_MAX"), 0.0},
                   {QStringLiteral("GESPERRT"), QStringLiteral("N")},
                   {QStringLiteral("DATUM"), QDateTime(today.addDays(-400), QTime(0, 0))}});
    }

    for (const DemoSupplier& s : kSuppliers) {
        insertRow(c, QStringLiteral("Lieferanten"),
                  {{QStringLiteral("LIEFERANTENNUMMER"), s.nummer},
                   {QStringLiteral("NAME1"), text(s.name1)},
                   {QStringLiteral("NAME2"), text(s.name2)},
                   {QStringLiteral("STRASSE"), text(s.strasse)},
                   {QStringLiteral("PLZ"), text(s.plz)},
                   {QStringLiteral("ORT"), text(s.ort)},
                   {QStringLiteral("LAND"), QStringLiteral("Deutschland")},
                   {QStringLiteral("TELEFON1"), text(s.telefon)}});
    }

    // Counts receipts across all articles. Each value becomes one receipt's AUFTRAGSNUMMER and the
    // final value becomes ALSYSTEM.WENUMMER. With the current tables it ends at 31: 25 first
    // receipts plus second ones for indices 0, 3, 6, 9, 12 and 15.
    int receiptNo = 0;
    int index = 0;
    for (const DemoArticle& a : kArticles) {
        const DemoSupplier& s = kSuppliers[a.lieferant];
        // Stock on one or two locations of the article's warehouse, each from one receipt.
        const bool bulky = QString::fromLatin1(a.gruppe) == QLatin1String("Verpackung") ||
                           QString::fromLatin1(a.gruppe) == QLatin1String("Farben");
        // Verpackung and Farben articles are stocked in warehouse 2 on pallet spaces; all others
        // go to warehouse 1 on shelves.
        const int lager = bulky ? 2 : 1;
        QList<QPair<QString, double>> stock;
        // Bulky articles cycle through P01 to P06 by index, and the others through the twelve
        // shelf places. For example, index 17 (4001) gets P06 and index 0 gets R01-01.
        const QString first = bulky ? QStringLiteral("P%1").arg(1 + index % 6, 2, 10, QLatin1Char('0'))
                                    : locations.at(index % 12).second;
        // The amount is twice the minimum plus 0, 3, 6, 9 or 12 by index. Index 0 gives 20*2+0 =
        // 40, and index 17 gives 100*2+2*3 = 206.
        stock.append({first, a.mindest * 2 + (index % 5) * 3});
        // Every third shelf article gets a second place five positions further on, holding the
        // minimum plus 4. Index 0 thus also gets R02-02 with 24, for a total of 64. Pallet
        // articles never get a second place.
        if (index % 3 == 0 && !bulky)
            stock.append({locations.at((index + 5) % 12).second, a.mindest + 4});
        // The sum becomes LAGERBESTAND, so the master stock equals both the sum of the article's
        // Lagerorte rows and the sum of its receipt quantities.
        double total = 0;
        for (const auto& st : stock)
            total += st.second;

        // Creation dates start 300 days ago for index 0 and move forward one day per article.
        const QDate created = today.addDays(-300 + index);
        // BESTELLBESTAND and MAXIMALBESTAND are 1.5 and 6 times the minimum, and both _2W prices
        // use the same factor on the euro prices. LIEFERZEIT runs from 3 to 12 days and equals the
        // LIEFERZEITTAGE of the ZugLiefer row. LETZTER_WE is the date of the article's first
        // receipt below (k = 0).
        insertRow(c, QStringLiteral("Stammdaten"),
                  {{QStringLiteral("ARTIKELNUMMER"), text(a.nummer)},
                   {QStringLiteral("ARTIKELBEZEICHNUNG1"), text(a.bez1)},
                   {QStringLiteral("ARTIKELBEZEICHNUNG2"), text(a.bez2)},
                   {QStringLiteral("GRUPPE"), text(a.gruppe)},
                   {QStringLiteral("MENGENEINHEIT"), text(a.einheit)},
                   {QStringLiteral("EK_EURO"), a.ek},
                   {QStringLiteral("VK_EURO"), a.vk},
                   {QStringLiteral("EK_2W"), a.ek * 1.95583},
                   {QStringLiteral("VK_2W"), a.vk * 1.95583},
                   {QStringLiteral("LAGERBESTAND"), total},
                   {QStringLiteral("MINDESTBESTAND"), a.mindest},
                   {QStringLiteral("BESTELLBESTAND"), a.mindest * 1.5},
                   {QStringLiteral("MAXIMALBESTAND"), a.mindest * 6},
                   {QStringLiteral("RESERVIERTERBESTAND"), 0.0},
                   {QStringLiteral("BESTELLMENGE"), 0.0},
                   {QStringLiteral("LIEFERZEIT"), 3 + index % 10},
                   {QStringLiteral("RABATT_AUFSCHLAG"), 0},
                   {QStringLiteral("HALTBARKEIT_TAGE"), 0},
                   {QStringLiteral("VERPACKUNGSEINHEIT"), 1.0},
                   {QStringLiteral("LIEFERANT_NAME1"), text(s.name1)},
                   {QStringLiteral("LIEFERANT_NAME2"), text(s.name2)},
                   {QStringLiteral("LIEFERANT_STRASSE"), text(s.strasse)},
                   {QStringLiteral("LIEFERANT_PLZ"), text(s.plz)},
                   {QStringLiteral("LIEFERANT_ORT"), text(s.ort)},
                   {QStringLiteral("LIEFERANT_LAND"), QStringLiteral("Deutschland")},
                   {QStringLiteral("LIEFERANT_NR"), s.nummer},
                   {QStringLiteral("ARTIKELNR_LIEFERANT"),
                    QStringLiteral("L-%1").arg(QString::fromLatin1(a.nummer))},
                   {QStringLiteral("MINDESTBESTELLMENGE"), 1.0},
                   {QStringLiteral("ARTIKEL_ANGELEGT"), QDateTime(created, QTime(0, 0))},
                   {QStringLiteral("ARTIKEL_GEAENDERT"), QDateTime(created, QTime(0, 0))},
                   {QStringLiteral("LETZTER_WE"), QDateTime(today.addDays(-10 - index), QTime(0, 0))},
                   {QStringLiteral("VORGABE_WE_MENGE"), 0.0},
                   {QStringLiteral("VORGABE_WA_MENGE"), 0.0},
                   {QStringLiteral("VORGABE_WA_MINDESTMENGE"), 0.0},
                   {QStringLiteral("LAGERBESTAND_PALETTEN"), 0.0},
                   {QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"), 0.0}});

        // Here PREIS is text with a decimal comma, so 4.20 is stored as 4,20, whereas the Eingang
        // rows store PREIS as a number.
        insertRow(c, QStringLiteral("ZugLiefer"),
                  {{QStringLiteral("ARTIKELNUMMER"), text(a.nummer)},
                   {QStringLiteral("LIEFERANTENNUMMER"), s.nummer},
                   {QStringLiteral("NAME1"), text(s.name1)},
                   {QStringLiteral("PREIS"),
                    QString::number(a.ek, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))},
                   {QStringLiteral("LIEFERZEITTAGE"), 3 + index % 10},
                   {QStringLiteral("MINDESTBESTELLMENGE"), 1.0},
                   {QStringLiteral("LIEFERANTENARTIKELNUMMER"),
                    QStringLiteral("L-%1").arg(QString::fromLatin1(a.nummer))}});

        // running is the stock after each receipt and is written as AKTGESAMTLAGERBESTAND. For
        // index 0 it is 40 and then 64, so the last receipt's value equals LAGERBESTAND.
        double running = 0;
        int k = 0;
        for (const auto& [ort, menge] : stock) {
            running += menge;
            // Each further receipt of an article is one day older; the first (k = 0) is 10 + index
            // days ago.
            const QDate d = today.addDays(-10 - index - k);
            // The time of day comes from index and k, with hours from 8 to 16. For example, index
            // 3 with k 1 gives 11:22:39.
            const QString uhrzeit = QTime(8 + index % 9, (7 * index + k) % 60, (13 * index) % 60)
                                        .toString(QStringLiteral("HH:mm:ss"));
            ++receiptNo;
            // The first place of an article is marked as its main location (J), and any second
            // place is not (N).
            insertRow(c, QStringLiteral("Lagerorte"),
                      {{QStringLiteral("ARTIKELNUMMER"), text(a.nummer)},
                       {QStringLiteral("LAGER"), lager},
                       {QStringLiteral("LAGERORT"), ort},
                       {QStringLiteral("LAGERORTBESTAND"), menge},
                       {QStringLiteral("EINGANGSDATUM"), QDateTime(d, QTime(0, 0))},
                       {QStringLiteral("HAUPTLAGERORT"), k == 0 ? QStringLiteral("J") : QStringLiteral("N")},
                       {QStringLiteral("GESPERRT"), QStringLiteral("N")}});
            insertRow(c, QStringLiteral("Eingang"),
                      {{QStringLiteral("ARTIKELNUMMER"), text(a.nummer)},
                       {QStringLiteral("LIEFERDATUM"), QDateTime(d, QTime(0, 0))},
                       {QStringLiteral("UHRZEIT"), uhrzeit},
                       {QStringLiteral("LIEFERMENGE"), menge},
                       {QStringLiteral("PALETTEN"), 0},
                       {QStringLiteral("LAGER"), lager},
                       {QStringLiteral("LAGERORT"), ort},
                       {QStringLiteral("AKTGESAMTLAGERBESTAND"), running},
                       {QStringLiteral("SACHBEARBEITER"), QStringLiteral("Lager")},
                       {QStringLiteral("AUFTRAGSNUMMER"), QString::number(receiptNo)},
                       {QStringLiteral("PREIS"), a.ek},
                       {QStringLiteral("LIEFERANTENNUMMER"), s.nummer},
                       {QStringLiteral("LIEFERANTENNAME1"), text(s.name1)}});
            ++k;
        }
        ++index;
    }

    // Sets the counters to the highest numbers used above, so new articles, suppliers and receipts
    // continue after 5004, 4 and the receipt count. The two literals must follow any change to
    // kArticles or kSuppliers.
    db::Query q(c, kStep);
    q.prepare(
        QStringLiteral("UPDATE ALSYSTEM SET ARTIKELNUMMER = :P1, LIEFERANTENNUMMER = :P2, WENUMMER = :P3, "
                       "FIRMA_NAME1 = :P4, FIRMA_STRASSE = :P5, FIRMA_PLZ = :P6, FIRMA_ORT = :P7, "
                       "FIRMA_LAND = :P8"));
    q.bind(QStringLiteral("P1"), 5004.0)
        .bind(QStringLiteral("P2"), 4.0)
        .bind(QStringLiteral("P3"), double(receiptNo))
        .bind(QStringLiteral("P4"), QStringLiteral("Musterhandel Lager GmbH"))
        .bind(QStringLiteral("P5"), QStringLiteral("Lagerstraße 1"))
        .bind(QStringLiteral("P6"), QStringLiteral("30159"))
        .bind(QStringLiteral("P7"), QStringLiteral("Hannover"))
        .bind(QStringLiteral("P8"), QStringLiteral("Deutschland"))
        .exec();
}

void fillKunden(const db::Connection& c) {
    struct DemoCustomer {
        const char* kdnr;
        const char* name;
        const char* name2;
        const char* strasse;
        const char* plz;
        const char* ort;
        const char* gruppe;
    };
    // Each gruppe must be one of the N_GRUPPEN values inserted below. The last kdnr, 10005, is the
    // value later written to AKSystem.LETZTE_KDNUMMER.
    const DemoCustomer customers[] = {
        {"10001", "Bauunternehmung Krüger GmbH", "Hoch- und Tiefbau", "Gartenweg 7", "30161", "Hannover",
         "Bau"},
        {"10002", "Malerbetrieb Schäfer", "", "Lindenallee 22", "31134", "Hildesheim", "Handwerk"},
        {"10003", "Elektro Weiß OHG", "Installation und Service", "Bahnhofstraße 5", "38100", "Braunschweig",
         "Handwerk"},
        {"10004", "Hausverwaltung Özdemir", "", "Marktplatz 2", "29221", "Celle", "Verwaltung"},
        {"10005", "Stadtwerke Musterstadt", "Betriebshof", "Am Wasserturm 1", "31785", "Hameln",
         "Öffentlich"},
    };
    for (const char* g : {"Bau", "Handwerk", "Verwaltung", "Öffentlich"})
        insertRow(c, QStringLiteral("N_GRUPPEN"), {{QStringLiteral("GRUPPE"), text(g)}});
    // SEIT is bound as a QDate, not as a QDateTime like the dates in the warehouse tables.
    for (const DemoCustomer& k : customers) {
        insertRow(c, QStringLiteral("Kunden"),
                  {{QStringLiteral("KDNR"), text(k.kdnr)},
                   {QStringLiteral("NAME"), text(k.name)},
                   {QStringLiteral("NAME2"), text(k.name2)},
                   {QStringLiteral("STRASSE"), text(k.strasse)},
                   {QStringLiteral("PLZ"), text(k.plz)},
                   {QStringLiteral("ORT"), text(k.ort)},
                   {QStringLiteral("LAND"), QStringLiteral("D")},
                   {QStringLiteral("GRUPPE"), text(k.gruppe)},
                   {QStringLiteral("STEUERINKL"), QStringLiteral("Z")},
                   {QStringLiteral("ZAHLUNGIN"), 30},
                   {QStringLiteral("SKONTO"), 2.0},
                   {QStringLiteral("SKONTOTAGE"), 10},
                   {QStringLiteral("RABATT"), 0.0},
                   {QStringLiteral("SEIT"), QDate::currentDate().addDays(-200)}});
    }
    db::Query q(c, kStep);
    q.exec(QStringLiteral("UPDATE AKSystem SET LETZTE_KDNUMMER = 10005"));
}

} // namespace

// Either fill runs inside one transaction, and commit is reached only when the fill returns
// without throwing. The private kinds, like any kind other than Lager and Kunden, insert nothing
// and commit an empty transaction.
void fillDemoData(const db::Connection& connection, db::DatabaseKind kind) {
    db::Transaction t(connection, kStep);
    if (kind == db::DatabaseKind::Lager)
        fillLager(connection);
    else if (kind == db::DatabaseKind::Kunden)
        fillKunden(connection);
    t.commit();
}

} // namespace tolvex::app
