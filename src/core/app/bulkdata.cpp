/*
 * Fills an empty installation with a large simulated warehouse: articles, storage locations,
 * suppliers, customers, and years of receipts, issues, transfers, serial and batch numbers,
 * orders, quotes and open items. The Generator first plans the master data in memory. It then
 * simulates each working day in time order, keeping per-article stock rows and FIFO lots in memory
 * and streaming every journal row through bulk inserters inside batched transactions. Only after
 * the simulation does it write the article master, the location stock, the remaining lots and the
 * number counters, because these take their values from the simulation's final state. run refuses
 * a non-empty database and brackets the load with index and forced-write switches.
 */
#include "bulkdata.h"

#include "db/bulkinsert.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace tolvex::app {

namespace {

// The step text given to every transaction, query, inserter and error here, so any failure during
// the load is reported under this one heading.
const QString kStep = QStringLiteral("Fehler beim Anlegen der Demodaten");

// ---------------------------------------------------------------------------------------------
// Random numbers: splitmix64, the same sequence on every machine for the same seed.

class Rng {
public:
    // The seed is the whole state. Each draw changes it only by adding a fixed step, so every
    // later value depends on the seed and on how many draws came before.
    explicit Rng(quint64 seed) : m_state(seed) {}
    // Advances the state by the step, then applies two xor-shift-and-multiply rounds and a final
    // xor-shift. Adding or removing a single draw anywhere shifts every random choice after it.
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(qint64 n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // lo .. hi
    int between(int lo, int hi) { return lo + below(qint64(hi) - lo + 1); }
    // Keeps the top 53 bits of a draw and scales them so the result lies in [0, 1) and never
    // reaches 1.
    double real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // True with probability p. chance(0.05) is true for about one draw in twenty, chance(0) never,
    // chance(1) always.
    bool chance(double p) { return real() < p; }
    // Uniform choice of one element. The vector must not be empty, because below(0) yields index
    // 0.
    template <class T> const T& pick(const std::vector<T>& v) { return v[size_t(below(qint64(v.size())))]; }

private:
    // The splitmix64 state, changed only by next().
    quint64 m_state;
};

// ---------------------------------------------------------------------------------------------
// Word lists of the generated warehouse.

struct Gruppe {
    // Group name, written to ARTIKELGRUPPEN and to each article's GRUPPE.
    const char* name;
    // Unit of the group's articles. Several groups share a unit, so writeLookups removes
    // duplicates before writing them.
    const char* einheit;
    bool dezimal;      // quantities with three decimals (kg, m, l)
    bool seriennummer; // articles of the group are partly serial- or batch-tracked
    // Base nouns of the first description line. articleText picks one by variant modulo their
    // count.
    std::vector<const char*> nomen;
    // Texts of the second description line, picked by variant / 7 modulo their count.
    std::vector<const char*> zusatz;
};

// A function-local static, built on first use. Article::gruppe indexes into it, so reordering or
// inserting groups changes which group a given seed assigns to each article.
const std::vector<Gruppe>& gruppen() {
    static const std::vector<Gruppe> g = {
        {"Schrauben",
         "Paket",
         false,
         false,
         {"Sechskantschraube", "Zylinderschraube", "Senkkopfschraube", "Holzschraube", "Linsenkopfschraube"},
         {"DIN 933, verzinkt", "DIN 912, 8.8", "Edelstahl A2", "Torx, gelb verzinkt", "ISO 7380"}},
        {"Muttern",
         "Paket",
         false,
         false,
         {"Sechskantmutter", "Hutmutter", "Flügelmutter", "Sicherungsmutter"},
         {"DIN 934", "Edelstahl A4", "verzinkt", "mit Klemmteil"}},
        {"Dübel",
         "Paket",
         false,
         false,
         {"Universaldübel", "Spreizdübel", "Hohlraumdübel", "Rahmendübel"},
         {"Nylon", "Metall", "für Gipskarton", "mit Schraube"}},
        {"Werkzeug",
         "Stück",
         false,
         true,
         {"Akku-Bohrschrauber", "Schlagbohrmaschine", "Winkelschleifer", "Stichsäge", "Bohrhammer"},
         {"18 V, 2 Akkus", "750 W", "125 mm", "mit Koffer", "SDS-plus"}},
        {"Handwerkzeug",
         "Stück",
         false,
         false,
         {"Hammer", "Schraubendreher", "Wasserwaage", "Zange", "Gliedermaßstab"},
         {"Fiberglasstiel", "Satz 6-tlg.", "80 cm", "isoliert", "Holz, weiß"}},
        {"Elektro",
         "Stück",
         false,
         true,
         {"Verlängerungskabel", "Steckdosenleiste", "Bewegungsmelder", "Schalter", "Abzweigdose"},
         {"10 m, schwarz", "6-fach", "IP44", "Aufputz, grau", "weiß"}},
        {"Leuchtmittel",
         "Stück",
         false,
         false,
         {"LED-Lampe E27", "LED-Lampe GU10", "LED-Röhre", "Halogenstab"},
         {"warmweiß", "neutralweiß", "dimmbar", "806 lm"}},
        {"Kabel",
         "m",
         true,
         false,
         {"Mantelleitung NYM-J", "Erdkabel NYY-J", "Litze H07V-K", "Lautsprecherkabel"},
         {"3x1,5 mm²", "5x2,5 mm²", "1x6 mm²", "2x0,75 mm²"}},
        {"Verpackung",
         "Stück",
         false,
         false,
         {"Umzugskarton", "Faltkarton", "Versandtasche", "Kantenschutz"},
         {"60x40x40", "2-wellig", "DIN A4", "braun"}},
        {"Folien",
         "Rolle",
         false,
         false,
         {"Stretchfolie", "Luftpolsterfolie", "Abdeckfolie", "Packband"},
         {"500 mm", "1 m x 50 m", "4 x 5 m", "50 mm x 66 m"}},
        {"Farben",
         "Eimer",
         false,
         true,
         {"Dispersionsfarbe", "Acryllack", "Grundierung", "Holzlasur"},
         {"weiß 10 l", "RAL 9010", "lösemittelfrei", "Eiche"}},
        {"Chemie",
         "kg",
         true,
         true,
         {"Fliesenkleber", "Reparaturmörtel", "Streusalz", "Quarzsand"},
         {"flexibel", "frostsicher", "Körnung 0,5", "Sack"}},
        {"Sanitär",
         "Stück",
         false,
         false,
         {"Eckventil", "Siphon", "Flexschlauch", "Waschtischarmatur"},
         {"1/2 Zoll", "verchromt", "30 cm", "Einhebel"}},
        {"Rohre",
         "m",
         true,
         false,
         {"Kupferrohr", "HT-Rohr", "Verbundrohr", "PE-Rohr"},
         {"15 mm", "DN 50", "16x2 mm", "32 mm"}},
        {"Arbeitsschutz",
         "Paar",
         false,
         false,
         {"Arbeitshandschuh", "Sicherheitsschuh", "Gehörschutz", "Schutzbrille"},
         {"Größe 9", "S3, Größe 43", "SNR 30", "klar"}},
        {"Lebensmittel",
         "kg",
         true,
         true,
         {"Kaffeebohnen", "Zucker", "Mehl Type 405", "Reis"},
         {"Bio", "Großgebinde", "lose", "Langkorn"}},
    };
    return g;
}

// Towns for supplier and customer addresses. Together with kFirmen they also make the supplier
// names.
const std::vector<const char*> kOrte = {
    "Hamburg",  "Bremen",    "Hannover", "Kassel",    "Dortmund",   "Essen",   "Köln",
    "Bonn",     "Mainz",     "Mannheim", "Stuttgart", "Ulm",        "München", "Augsburg",
    "Nürnberg", "Würzburg",  "Leipzig",  "Dresden",   "Erfurt",     "Kiel",    "Lübeck",
    "Rostock",  "Bielefeld", "Münster",  "Freiburg",  "Regensburg", "Passau",  "Trier"};
// Company words. Combined with kOrte in bulkSupplierName, they give kFirmen.size() * kOrte.size()
// distinct names before a counter suffix is needed.
const std::vector<const char*> kFirmen = {
    "Schraubenwerk", "Werkzeughandel", "Elektro-Großhandel", "Baustoffe",       "Metallbau",
    "Verpackungen",  "Farbenhaus",     "Sanitärbedarf",      "Industriebedarf", "Kabelwerk",
    "Handelshaus",   "Techniklager",   "Fachgroßhandel",     "Lagerlogistik"};
// Legal forms, used as NAME2 of suppliers and as the ending of business customer names.
const std::vector<const char*> kRechtsform = {"GmbH", "KG", "GmbH & Co. KG", "OHG", "AG", "e.K."};
// Surnames for customers, supplier contacts and business customer names.
const std::vector<const char*> kNachnamen = {
    "Müller",   "Schmidt", "Schneider", "Fischer", "Weber",      "Meyer",  "Wagner",
    "Becker",   "Schulz",  "Hoffmann",  "Koch",    "Richter",    "Klein",  "Wolf",
    "Schröder", "Neumann", "Schwarz",   "Braun",   "Zimmermann", "Krüger", "Hartmann",
    "Lange",    "Werner",  "Krause",    "Özdemir", "Yilmaz",     "Nowak",  "Kowalski"};
// First names, used only for the customers that are persons (every third index).
const std::vector<const char*> kVornamen = {"Anna",   "Jonas", "Lena", "Lukas", "Marie",  "Paul",
                                            "Sophie", "Felix", "Emma", "Max",   "Hannah", "Leon"};
// Trades that open the names of business customers.
const std::vector<const char*> kBranchen = {"Bauunternehmung", "Malerbetrieb", "Elektro", "Hausverwaltung",
                                            "Tischlerei",      "Dachdeckerei", "Sanitär", "Gartenbau",
                                            "Autohaus",        "Stadtwerke",   "Hotel",   "Praxis"};
const std::vector<const char*> kStrassen = {"Hauptstraße",   "Bahnhofstraße", "Gartenweg",   "Lindenallee",
                                            "Industriering", "Am Markt",      "Schulstraße", "Mühlenweg",
                                            "Hafenstraße",   "Kirchplatz"};
// Clerks of the journal rows. The code indexes this list with below(7) and customer % 7, so it
// must keep at least seven entries.
const std::vector<const char*> kSachbearbeiter = {"Lager",  "Meier",  "Schulz",  "Yilmaz",
                                                  "Becker", "Wagner", "Hoffmann"};
// Location types. All of them go to the LAGERORTTYP lookup, but writeLocations cycles over all but
// the last when assigning types to locations.
const std::vector<const char*> kLagerorttypen = {"Regal", "Fachboden", "Palette", "Kleinteile", "Kühlung"};
// Customer groups, written to N_GRUPPEN and assigned round robin by customer index.
const std::vector<const char*> kKundengruppen = {"Bau",        "Handwerk",  "Verwaltung",
                                                 "Öffentlich", "Industrie", "Privat"};

// Converts the UTF-8 literals, which contain umlauts, into QString.
QString L(const char* s) {
    return QString::fromUtf8(s);
}

// Zero-pads on the left without cutting: lpad(7, 2) gives "07", while lpad(123, 2) gives "123".
QString lpad(qint64 n, int width) {
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Amount in hundredths as the order tables store it: "1234,50".
QString amountText(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = std::llabs(cents);
    return sign + QString::number(a / 100) + QLatin1Char(',') + lpad(a % 100, 2);
}

// Rounds a / b half away from zero (b > 0).
qint64 divRound(qint64 a, qint64 b) {
    // The negative branch mirrors the positive one, so rounding is symmetric. Example: 7 / 2 gives
    // (7 + 1) / 2 = 4, and -7 / 2 gives -4.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// ---------------------------------------------------------------------------------------------
// The simulated warehouse.

constexpr int kDayStart = 7 * 3600; // bookings between 07:00:00 and 18:59:59
// Events draw their second as kDayStart + below(kDaySeconds), which is 25200 to 68399, that is
// 07:00:00 to 18:59:59. stamp may later push a booking past this range.
constexpr int kDaySeconds = 12 * 3600;

// A serial number or batch still in stock. It holds its quantity in thousandths, the receipt's
// day, second and location index, the receipt remark, and the best-before text (empty for none).
struct Lot {
    QString number;
    qint64 qty; // thousandths
    int day;
    int sec;
    int loc;
    QString bemerkung;
    QString haltbar;
};

// One article's stock at one location, in thousandths. ein and aus hold the latest receipt and
// issue day, vein and vaus the one before that, and umb the latest transfer day.
struct StockRow {
    int loc;
    qint64 stock = 0;                                       // thousandths
    int ein = -1, vein = -1, aus = -1, vaus = -1, umb = -1; // day numbers, -1 = empty
    // Set only on the article's first row, which writeArticles marks as the main location
    // (HAUPTLAGERORT "J").
    bool main = false;
};

// The in-memory state of one article during the simulation. All quantities are in thousandths and
// all prices in cents.
struct Article {
    QString nr;
    int gruppe = 0;
    int variant = 0;
    int supplier = 0;
    qint64 ek = 0, vk = 0; // cents
    qint64 lotSize = 10;   // typical receipt in units of the article
    double vePaletten = 0;
    int serial = 0; // 0 none, 1 serial numbers (quantity 1 each), 2 batches
    // Running total over all rows. Each journal row records it after the booking
    // (AKTGESAMTLAGERBESTAND), and writeArticles stores the final value as LAGERBESTAND.
    qint64 total = 0;
    int lastWe = -1, lastWa = -1, lastUmb = -1;
    // Day and second of the article's last booking, used by stamp to keep the article's bookings
    // strictly ordered.
    int lastDay = -1, lastSec = -1;
    // Per-article counter that numbers its serial numbers and batches.
    int lotCounter = 0;
    std::vector<StockRow> rows;
    // FIFO lots: receipts append at the back and issues consume from the front. Whatever is left
    // after the simulation is written to Seriennummern.
    std::deque<Lot> lots;
};

// A line of an order or quote: article index, quantity in thousandths, price in cents, and
// location index.
struct Position {
    int article;
    qint64 qty;
    qint64 price;
    int loc;
};

// An order or quote collected during one simulated day and written by flushOrders at that day's
// end.
struct Order {
    QString number;
    int customer;
    int day;
    bool quote;
    std::vector<Position> positions;
    bool booked = true;    // orders behind the issues are booked; quotes never
    bool invoiced = false; // an unbooked order with its invoice printed (and its open item)
};

// Holds the whole plan and the simulated state. Its methods write into the two connections in the
// order that load sets.
class Generator {
public:
    // With no customer connection, no customers, orders, quotes or open items are generated,
    // because every order path checks m_kundenCount.
    Generator(const db::Connection& lager, const db::Connection* kunden, const BulkOptions& o)
        : m_lager(lager), m_kunden(kunden), m_o(o), m_rng(o.seed) {}

    BulkResult run();

private:
    // Reports progress only if the caller supplied a progress callback.
    void say(const QString& s) {
        if (m_o.progress)
            m_o.progress(s);
    }
    void refuseWhenFilled();
    void planMasterData();
    void writeLookups();
    void writeLocations();
    void writeSuppliers();
    void writeCustomers();
    void simulate();
    void writeArticles();
    void writeSerials();
    void writeCounters();
    void load(db::IndexSwitch& indexes, QElapsedTimer& total);

    // Example: 1500 thousandths gives 1.5.
    double qtyValue(qint64 thousandths) const { return double(thousandths) / 1000.0; }
    // Day -1 means "never" and becomes a null datetime. Any other day is midnight of that day.
    QVariant dateValue(int day) const {
        return day < 0 ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(m_days.at(day));
    }
    // Reads the precomputed HH:mm:ss table. sec must lie in 0..86399, which stamp keeps by
    // capping.
    const QString& timeText(int sec) const { return m_times.at(size_t(sec)); }
    // Customer 0 is "10001". writeCustomers then stores 10000 + count as the last customer number,
    // so numbering continues after the generated ones.
    QString customerNumber(int i) const { return QString::number(10001 + i); }
    // Fills the Generator's customer name for index i; the definition below builds it.
    QString customerName(int i) const;
    QString articleText(const Article& a, int line) const;
    StockRow& rowFor(Article& a, int loc);
    int newLocationFor(const Article& a, bool allowBlocked);
    qint64 receiptQty(const Article& a);
    void stamp(Article& a, int day, int& sec);
    void receipt(int ai, int day, int sec);
    bool issue(int ai, int day, int sec);
    bool transfer(int ai, int day, int sec);
    void flushOrders(int day);
    void addOpenOrders(int day);
    // 1 to 4 positions of articles at random (quotes and unbooked orders).
    void addRandomPositions(Order& o);
    void writeOrder(const Order& o);

    const db::Connection& m_lager;
    const db::Connection* m_kunden;
    BulkOptions m_o;
    Rng m_rng;
    BulkResult m_r;

    int m_kundenCount = 0;
    int m_supplierCount = 0;
    int m_warehouses = 0;
    // Parallel to m_locName: the warehouse number of each location index.
    std::vector<int> m_locLager;
    std::vector<QString> m_locName;
    // Location indices split into regular shelves and the blocked locations of warehouse 99.
    std::vector<int> m_regularLocs, m_blockedLocs;
    std::vector<Article> m_articles;
    // A shuffled permutation of article indices. Rank 0 is the most often moved article.
    std::vector<int> m_hot; // article index by popularity
    QDate m_first;
    int m_dayCount = 0;
    // Midnight of each day from m_first on, with m_dayCount + 1 entries.
    std::vector<QDateTime> m_days;
    // 86400 pre-formatted times, one per second of a day.
    std::vector<QString> m_times;
    // Running numbers of receipts, plain issues, transfers, orders and quotes. writeCounters
    // stores them at the end.
    qint64 m_weNr = 0, m_waNr = 0, m_wuNr = 0, m_orderNr = 0, m_quoteNr = 0;

    // The batched transactions shared by all journal inserters. The object exists only while
    // simulate runs inside load.
    std::unique_ptr<db::BatchedTransactions> m_batches;
    std::unique_ptr<db::BulkInserter> m_eingang, m_ausgang, m_umbuch, m_serAlt, m_auftrag, m_pos, m_oposten;
    // Lets issues add positions to a customer's current order of the day. It is cleared with
    // m_orders at each day's end.
    QHash<int, int> m_openOrders; // customer -> index in m_orders of the day
    qint64 m_openOrdersLeft = 0;  // unbooked orders still to write (offeneAuftraege)
    // Working days not yet served by addOpenOrders, used to spread the open orders evenly.
    qint64 m_workdaysLeft = 0;
    std::vector<Order> m_orders;
};

// Every third customer is a person; the others are businesses. Example: i = 0 gives "Anna Müller",
// and i = 1 gives "Malerbetrieb Müller GmbH". The result is cut to 50 characters.
QString Generator::customerName(int i) const {
    if (i % 3 == 0)
        return (L(kVornamen[size_t(i / 3 % kVornamen.size())]) + QLatin1Char(' ') +
                L(kNachnamen[size_t(i / 7 % kNachnamen.size())]))
            .left(50);
    return (L(kBranchen[size_t(i % kBranchen.size())]) + QLatin1Char(' ') +
            L(kNachnamen[size_t(i / 5 % kNachnamen.size())]) + QLatin1Char(' ') +
            L(kRechtsform[size_t(i / 11 % kRechtsform.size())]))
        .left(50);
}

QString Generator::articleText(const Article& a, int line) const {
    const Gruppe& g = gruppen()[size_t(a.gruppe)];
    const int v = a.variant;
    if (line == 1)
        return L(g.nomen[size_t(v % int(g.nomen.size()))]) + QStringLiteral(" Typ ") +
               QString::number(100 + v % 900);
    if (line == 2)
        return L(g.zusatz[size_t(v / 7 % int(g.zusatz.size()))]);
    return v % 4 == 0 ? QStringLiteral("Artikel-Nr. Lief. ") + QString::number(50000 + v) : QString();
}

// Reads at most one row from each table the load writes to. The first table with a row aborts the
// load with a Refused error before anything is written.
void Generator::refuseWhenFilled() {
    for (const char* t : {"Stammdaten", "Lager", "Lieferanten", "Eingang", "Ausgang", "Umbuch", "AUFTRAG"}) {
        db::Query q(m_lager, kStep);
        // firstRows wraps the statement in the dialect's row limit, so each check reads a single
        // row even from a huge table.
        q.exec(db::dialect::firstRows(m_lager.dialect(), QStringLiteral("SELECT 1 FROM %1").arg(L(t)), 1));
        if (q.next())
            throw db::DbError(
                kStep,
                QStringLiteral("Die Datenbank enthält schon Daten (Tabelle %1). Große Demodaten "
                               "werden nur in eine leere, neu angelegte Installation geschrieben.")
                    .arg(L(t)),
                db::ErrorKind::Refused);
    }
    // The customer database is checked only if a customer connection was given.
    if (m_kunden) {
        db::Query q(*m_kunden, kStep);
        q.exec(db::dialect::firstRows(m_kunden->dialect(), QStringLiteral("SELECT 1 FROM Kunden"), 1));
        if (q.next())
            throw db::DbError(
                kStep,
                QStringLiteral("Die Kundendatenbank enthält schon Kunden. Große Demodaten werden "
                               "nur in eine leere, neu angelegte Installation geschrieben."),
                db::ErrorKind::Refused);
    }
}

// Plans everything that does not depend on the simulation. Its random draws happen first, so
// changing the article count shifts every later random choice.
void Generator::planMasterData() {
    // At least one article, so the arrays are never empty.
    const int n = std::max(m_o.artikel, 1);
    // A negative kunden option means "derive it": n / 20, but at least 10. Without a customer
    // connection the count is 0.
    m_kundenCount = m_kunden ? (m_o.kunden >= 0 ? m_o.kunden : std::max(10, n / 20)) : 0;
    // Example: 20000 articles give 200 suppliers. The count always lies between 5 and 3000.
    m_supplierCount = std::clamp(n / 100, 5, 3000);

    // Warehouses 1..W with shelves, warehouse 99 for stock that does not count as free.
    const int locs = std::max(m_o.lagerorte, 4);
    // Example: 1000 locations give 1000 / 400 + 2 = 4 warehouses. The clamp to at most 9 keeps the
    // warehouse a single digit, which writeLocations relies on.
    m_warehouses = std::clamp(locs / 400 + 2, 2, 9);
    // One blocked location per 50, at least one. Example: 1000 locations give 20 blocked and 980
    // regular ones.
    const int blocked = std::max(1, locs / 50);
    const int regular = locs - blocked;
    for (int i = 0; i < regular; ++i) {
        // Locations go round robin over the warehouses, and k counts within a warehouse. Example
        // with 4 warehouses: i = 5 gives warehouse 2 and k = 1, so "L2-R01-F02".
        const int lager = 1 + i % m_warehouses;
        const int k = i / m_warehouses;
        // "L1-R03-F12": warehouse, rack, shelf; unique over all warehouses
        m_locLager.push_back(lager);
        m_locName.push_back(
            QStringLiteral("L%1-R%2-F%3").arg(lager).arg(lpad(k / 20 + 1, 2)).arg(lpad(k % 20 + 1, 2)));
        m_regularLocs.push_back(int(m_locLager.size()) - 1);
    }
    for (int i = 0; i < blocked; ++i) {
        // Blocked locations get warehouse 99 and the names "SPERR-001", "SPERR-002", and so on.
        m_locLager.push_back(99);
        m_locName.push_back(QStringLiteral("SPERR-%1").arg(lpad(i + 1, 3)));
        m_blockedLocs.push_back(int(m_locLager.size()) - 1);
    }

    // History: from jahre years ago up to yesterday, bookings on working days.
    const QDate last = QDate::currentDate().addDays(-1);
    // At least one year. Example: two years gives a first day exactly two years before yesterday
    // plus one day, so the range is two full years, inclusive.
    m_first = last.addYears(-std::max(m_o.jahre, 1)).addDays(1);
    m_dayCount = int(m_first.daysTo(last)) + 1;
    m_days.reserve(size_t(m_dayCount) + 1);
    // Builds one entry past the last day as well, so m_days holds m_dayCount + 1 midnights.
    for (int d = 0; d <= m_dayCount; ++d)
        m_days.push_back(QDateTime(m_first.addDays(d), QTime(0, 0)));
    m_times.reserve(24 * 3600);
    // Formats every second of a day once, so writing millions of journal rows needs no time
    // formatting.
    for (int s = 0; s < 24 * 3600; ++s)
        m_times.push_back(QTime(0, 0).addSecs(s).toString(QStringLiteral("HH:mm:ss")));

    const auto& g = gruppen();
    m_articles.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        Article& a = m_articles[size_t(i)];
        // Article numbers run from 100001 on. writeCounters stores 100000 + count as the last
        // number used.
        a.nr = QString::number(100001 + i);
        a.gruppe = m_rng.below(qint64(g.size()));
        a.variant = m_rng.below(100000);
        a.supplier = m_rng.below(m_supplierCount);
        // Purchase price in cents, from 0,05 to 250,00.
        a.ek = m_rng.between(5, 25000); // 0,05 .. 250,00
        // Sales price is the purchase price times 130 to 220 percent, rounded. Example: ek 1000
        // and factor 150 give vk 1500.
        a.vk = divRound(a.ek * m_rng.between(130, 220), 100);
        a.lotSize = g[size_t(a.gruppe)].dezimal ? m_rng.between(5, 200) : m_rng.between(2, 100);
        // One article in five gets a pallet size of 50 to 500 in steps of 50.
        a.vePaletten = m_rng.chance(0.2) ? double(m_rng.between(1, 10) * 50) : 0.0;
        // In groups that allow tracking, 15% of articles are tracked. Decimal groups always get
        // batches; the others get batches or serial numbers with equal chance.
        if (g[size_t(a.gruppe)].seriennummer && m_rng.chance(0.15))
            a.serial = g[size_t(a.gruppe)].dezimal || m_rng.chance(0.5) ? 2 : 1;
        // Serially tracked articles get small lots of 1 to 5 pieces.
        if (a.serial == 1)
            a.lotSize = m_rng.between(1, 5);
    }
    // Popularity: a few articles move often, most rarely.
    m_hot.resize(size_t(n));
    // A Fisher-Yates shuffle, so an article's popularity is unrelated to its number.
    for (int i = 0; i < n; ++i)
        m_hot[size_t(i)] = i;
    for (int i = n - 1; i > 0; --i)
        std::swap(m_hot[size_t(i)], m_hot[size_t(m_rng.below(i + 1))]);
}

// Writes the three lookup tables in one transaction, each flushed before the next inserter starts.
void Generator::writeLookups() {
    db::Transaction t(m_lager, kStep);
    db::BulkInserter groups(m_lager, db::DatabaseKind::Lager, QStringLiteral("ARTIKELGRUPPEN"),
                            {QStringLiteral("GRUPPE")}, kStep);
    for (const Gruppe& g : gruppen())
        groups.add({L(g.name)});
    groups.flush();
    // Several groups share a unit such as "Stück", so each unit is written only once.
    QStringList units;
    for (const Gruppe& g : gruppen())
        if (!units.contains(L(g.einheit)))
            units << L(g.einheit);
    db::BulkInserter u(m_lager, db::DatabaseKind::Lager, QStringLiteral("ARTIKELMENGENEINHEITEN"),
                       {QStringLiteral("MENGENEINHEIT")}, kStep);
    for (const QString& s : units)
        u.add({s});
    u.flush();
    db::BulkInserter typ(m_lager, db::DatabaseKind::Lager, QStringLiteral("LAGERORTTYP"),
                         {QStringLiteral("LAGERORTTYP")}, kStep);
    for (const char* s : kLagerorttypen)
        typ.add({L(s)});
    typ.flush();
    t.commit();
    m_r.rows += groups.written() + u.written() + typ.written();
}

// Writes every planned location in one transaction, in index order, so the location indices of the
// simulation match the rows written.
void Generator::writeLocations() {
    db::Transaction t(m_lager, kStep);
    db::BulkInserter ins(m_lager, db::DatabaseKind::Lager, QStringLiteral("Lager"),
                         {QStringLiteral("LAGER"), QStringLiteral("LAGERORT"),
                          QStringLiteral("LAGERORTBESCHREIBUNG"), QStringLiteral("LAGERORTTYP"),
                          QStringLiteral("BESTAND_MAX"), QStringLiteral("GESPERRT"), QStringLiteral("DATUM")},
                         kStep);
    for (size_t i = 0; i < m_locName.size(); ++i) {
        const int lager = m_locLager[i];
        const QString& name = m_locName[i];
        // For "L2-R01-F02", mid(4, 2) is "01" and mid(8, 2) is "02". This holds only while the
        // warehouse and the rack are written with one and two digits.
        const QString beschreibung =
            lager == 99 ? QStringLiteral("Sperrlager")
                        : QStringLiteral("Regal %1, Fach %2").arg(name.mid(4, 2), name.mid(8, 2));
        // All locations start unlimited (BESTAND_MAX 0) and unblocked, dated on the first day of
        // the history.
        ins.add({lager, name, beschreibung, L(kLagerorttypen[i % (kLagerorttypen.size() - 1)]), 0.0,
                 QStringLiteral("N"), m_days.front()});
    }
    ins.flush();
    t.commit();
    m_r.lagerorte = ins.written();
    m_r.rows += ins.written();
}

// Supplier rows are derived from the index alone, without random draws. Supplier i is number i +
// 1, and its name matches the bulkSupplierName text used in receipts and articles.
void Generator::writeSuppliers() {
    db::Transaction t(m_lager, kStep);
    db::BulkInserter ins(m_lager, db::DatabaseKind::Lager, QStringLiteral("Lieferanten"),
                         {QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("NAME1"),
                          QStringLiteral("NAME2"), QStringLiteral("STRASSE"), QStringLiteral("PLZ"),
                          QStringLiteral("ORT"), QStringLiteral("LAND"), QStringLiteral("TELEFON1"),
                          QStringLiteral("ANSPRECHPARTNER1"), QStringLiteral("EIGENE_KDNR")},
                         kStep);
    for (int i = 0; i < m_supplierCount; ++i) {
        const QString ort = L(kOrte[size_t(i % kOrte.size())]);
        // The postcode and phone number come from multiplying the index, so they vary between
        // neighbours and stay five and six or more digits long.
        ins.add({i + 1, bulkSupplierName(i), L(kRechtsform[size_t(i % kRechtsform.size())]),
                 L(kStrassen[size_t(i % kStrassen.size())]) + QLatin1Char(' ') + QString::number(1 + i % 80),
                 lpad(10000 + (i * 7919) % 89999, 5), ort, QStringLiteral("Deutschland"),
                 QStringLiteral("0%1 %2").arg(200 + i % 700).arg(100000 + (i * 104729) % 899999),
                 L(kNachnamen[size_t(i % kNachnamen.size())]), QStringLiteral("K-%1").arg(lpad(i + 1, 5))});
    }
    ins.flush();
    t.commit();
    m_r.rows += ins.written();
}

// Uses its own batched transactions on the customer database. The same commit in batches covers
// the customer counter update.
void Generator::writeCustomers() {
    if (!m_kunden || m_kundenCount == 0)
        return;
    const db::Connection& c = *m_kunden;
    db::BatchedTransactions batches(c, m_o.rowsPerCommit, kStep);
    batches.begin();
    db::BulkInserter groups(c, db::DatabaseKind::Kunden, QStringLiteral("N_GRUPPEN"),
                            {QStringLiteral("GRUPPE")}, kStep);
    for (const char* g : kKundengruppen)
        groups.add({L(g)});
    groups.flush();
    db::BulkInserter ins(c, db::DatabaseKind::Kunden, QStringLiteral("Kunden"),
                         {QStringLiteral("KDNR"), QStringLiteral("NAME"), QStringLiteral("NAME2"),
                          QStringLiteral("STRASSE"), QStringLiteral("PLZ"), QStringLiteral("ORT"),
                          QStringLiteral("LAND"), QStringLiteral("TELEFON1"), QStringLiteral("EMAIL"),
                          QStringLiteral("GRUPPE"), QStringLiteral("STEUERINKL"), QStringLiteral("ZAHLUNGIN"),
                          QStringLiteral("SKONTO"), QStringLiteral("SKONTOTAGE"), QStringLiteral("RABATT"),
                          QStringLiteral("SEIT"), QStringLiteral("GEAENDERTAM")},
                         kStep);
    for (int i = 0; i < m_kundenCount; ++i) {
        // Draws from the shared generator, so the customer count also shifts every random choice
        // of the simulation that follows.
        const QDate seit = m_first.addDays(-m_rng.between(1, 2000));
        ins.add({customerNumber(i), customerName(i),
                 i % 4 == 0 ? QStringLiteral("Niederlassung Nord") : QString(),
                 L(kStrassen[size_t(i % kStrassen.size())]) + QLatin1Char(' ') + QString::number(1 + i % 120),
                 lpad(10000 + (i * 7907) % 89999, 5), L(kOrte[size_t(i / 3 % kOrte.size())]),
                 QStringLiteral("D"),
                 QStringLiteral("0%1 %2").arg(300 + i % 600).arg(200000 + (qint64(i) * 15485863) % 799999),
                 QStringLiteral("kunde%1@example.de").arg(10001 + i),
                 L(kKundengruppen[size_t(i % kKundengruppen.size())]), QStringLiteral("Z"), 30, 2.0, 10, 0.0,
                 seit, seit});
        // Each written row is counted toward the batched commits of rowsPerCommit rows.
        batches.count();
    }
    ins.flush();
    db::Query q(c, kStep);
    // Sets the last customer number to the highest generated one, so new customers continue after
    // them.
    q.prepare(QStringLiteral("UPDATE AKSystem SET LETZTE_KDNUMMER = :P1"));
    q.bind(QStringLiteral("P1"), 10000 + m_kundenCount).exec();
    batches.commit();
    m_r.kunden = ins.written();
    m_r.rows += ins.written() + groups.written();
}

// Linear search over the article's few rows. A new row is appended, and the first row created
// becomes the main location. References into rows become invalid when a later row is added.
StockRow& Generator::rowFor(Article& a, int loc) {
    for (StockRow& r : a.rows)
        if (r.loc == loc)
            return r;
    StockRow r;
    r.loc = loc;
    r.main = a.rows.empty();
    a.rows.push_back(r);
    return a.rows.back();
}

// Tries up to 20 random locations for one the article does not use yet, taking a blocked one 5% of
// the time when allowed. If all attempts fail, it falls back to the first row's location, or the
// first regular location for an article without rows.
int Generator::newLocationFor(const Article& a, bool allowBlocked) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const bool blocked = allowBlocked && !m_blockedLocs.empty() && m_rng.chance(0.05);
        const int loc = blocked ? m_rng.pick(m_blockedLocs) : m_rng.pick(m_regularLocs);
        bool used = false;
        for (const StockRow& r : a.rows)
            used = used || r.loc == loc;
        if (!used)
            return loc;
    }
    return a.rows.empty() ? m_regularLocs.front() : a.rows.front().loc;
}

// Serial articles receive 1 to 5 pieces. Decimal articles receive between 0.2 and 2 times the lot
// size (lotSize 50 gives 10 to 100 units). Other articles receive 1 to 3 times the lot size in
// whole units.
qint64 Generator::receiptQty(const Article& a) {
    const Gruppe& g = gruppen()[size_t(a.gruppe)];
    if (a.serial == 1)
        return qint64(m_rng.between(1, 5)) * 1000;
    if (g.dezimal)
        return qint64(m_rng.between(int(a.lotSize) * 200, int(a.lotSize) * 2000)); // thousandths
    return qint64(m_rng.between(1, int(a.lotSize) * 3)) * 1000;
}

// Every journal row of one article gets its own date and time: bookings of one article follow
// each other at least a second apart, so that date and time order them as they happened.
void Generator::stamp(Article& a, int day, int& sec) {
    // Example: the article's last booking is at 08:00:05 and a new event on the same day falls at
    // 08:00:03, so the booking moves to 08:00:06. At 23:59:59 the cap holds, and later bookings
    // share that second.
    if (a.lastDay == day && sec <= a.lastSec)
        sec = std::min(a.lastSec + 1, 24 * 3600 - 1);
    a.lastDay = day;
    a.lastSec = sec;
}

// A first receipt always goes to a regular location. An article with fewer than five rows opens a
// new one 8% of the time, possibly blocked. Otherwise 70% of receipts go to the main row and the
// rest to a random row.
void Generator::receipt(int ai, int day, int sec) {
    Article& a = m_articles[size_t(ai)];
    stamp(a, day, sec);
    int loc;
    if (a.rows.empty() || (a.rows.size() < 5 && m_rng.chance(0.08)))
        loc = newLocationFor(a, !a.rows.empty());
    else
        loc = m_rng.chance(0.7) ? a.rows.front().loc : a.rows[size_t(m_rng.below(qint64(a.rows.size())))].loc;
    const qint64 qty = receiptQty(a);
    StockRow& r = rowFor(a, loc);
    r.stock += qty;
    // Only a receipt on a later day moves ein to vein, so a second receipt on the same day keeps
    // the earlier previous date.
    if (r.ein < day) {
        r.vein = r.ein;
        r.ein = day;
    }
    a.total += qty;
    a.lastWe = std::max(a.lastWe, day);
    const QString nr = QString::number(++m_weNr);
    // The delivery note number stays six digits by taking the receipt number modulo 900000 plus
    // 100000.
    const QString bemerkung = QStringLiteral("LS %1").arg(100000 + m_weNr % 900000);
    // The purchase price varies by ±10% around ek, and it is never below one cent.
    const qint64 price = std::max<qint64>(1, divRound(a.ek * m_rng.between(90, 110), 100));
    // The values follow the column order of m_eingang in simulate: palettes 0, KUNDENNUMMER null,
    // the receipt number as AUFTRAGSNUMMER, and the price in euros.
    m_eingang->add({a.nr, m_days[size_t(day)], timeText(sec), qtyValue(qty), 0, m_locLager[size_t(loc)],
                    m_locName[size_t(loc)], qtyValue(a.total), L(kSachbearbeiter[size_t(m_rng.below(7))]),
                    bemerkung, QVariant(QMetaType(QMetaType::QString)), nr, double(price) / 100.0,
                    a.supplier + 1, bulkSupplierName(a.supplier)});
    m_batches->count();

    // Serial articles get one lot of quantity 1000 per piece. Batch articles get a single lot with
    // the whole quantity, and half of them get a best-before date 365 to 1064 days after the
    // receipt.
    if (a.serial) {
        const QString haltbar =
            a.serial == 2 && m_rng.chance(0.5)
                ? m_first.addDays(day + 365 + m_rng.below(700)).toString(QStringLiteral("dd.MM.yyyy"))
                : QString();
        if (a.serial == 1) {
            for (qint64 k = 0; k < qty / 1000; ++k)
                a.lots.push_back({QStringLiteral("SN%1-%2").arg(a.nr).arg(lpad(++a.lotCounter, 6)), 1000, day,
                                  sec, loc, bemerkung, QString()});
        } else {
            a.lots.push_back({QStringLiteral("CH%1-%2").arg(a.nr).arg(lpad(++a.lotCounter, 5)), qty, day, sec,
                              loc, bemerkung, haltbar});
        }
    }
}

// Returns false without drawing or stamping if the article has no stock anywhere; simulate then
// books a receipt instead. The issued row is picked at random among the rows with stock.
bool Generator::issue(int ai, int day, int sec) {
    Article& a = m_articles[size_t(ai)];
    std::vector<int> stocked;
    for (size_t i = 0; i < a.rows.size(); ++i)
        if (a.rows[i].stock > 0)
            stocked.push_back(int(i));
    if (stocked.empty())
        return false;
    stamp(a, day, sec);
    StockRow& r = a.rows[size_t(m_rng.pick(stocked))];
    const Gruppe& g = gruppen()[size_t(a.gruppe)];
    qint64 qty;
    // 10% of issues empty the row. Untracked decimal articles otherwise take up to half the stock,
    // at least one thousandth. All others take 1 to half of the whole units. Example: stock 7000
    // gives 1 to 3 units. A row below one unit is emptied.
    if (m_rng.chance(0.1)) {
        qty = r.stock;
    } else if (g.dezimal && a.serial == 0) {
        qty = std::max<qint64>(1, qint64(m_rng.real() * double(r.stock) * 0.5));
    } else {
        const qint64 units = r.stock / 1000;
        qty = units < 1 ? r.stock : qint64(m_rng.between(1, int(std::max<qint64>(1, units / 2)))) * 1000;
    }
    qty = std::min(qty, r.stock);
    r.stock -= qty;
    if (r.aus < day) {
        r.vaus = r.aus;
        r.aus = day;
    }
    a.total -= qty;
    a.lastWa = std::max(a.lastWa, day);

    // A third of the issues of untracked articles are positions of customer orders.
    QString kunde, auftrag;
    // Only untracked articles become order positions, and only when customers exist. The draw
    // happens even for tracked articles when customers exist, which keeps the sequence shape.
    const bool fromOrder = m_kundenCount > 0 && a.serial == 0 && m_rng.chance(0.33);
    if (fromOrder) {
        const int customer = m_rng.below(m_kundenCount);
        int index = m_openOrders.value(customer, -1);
        // A customer's order of the day collects issues until it has six positions; the next issue
        // then opens a new order.
        if (index < 0 || m_orders[size_t(index)].positions.size() >= 6) {
            Order o;
            o.number = QString::number(++m_orderNr);
            o.customer = customer;
            o.day = day;
            o.quote = false;
            m_orders.push_back(o);
            index = int(m_orders.size()) - 1;
            m_openOrders.insert(customer, index);
        }
        Order& o = m_orders[size_t(index)];
        // The position takes the sales price and the location the goods left, and the issue row
        // references the order by its number.
        o.positions.push_back({ai, qty, a.vk, r.loc});
        kunde = customerNumber(customer);
        auftrag = o.number;
    } else {
        // Plain issues get their own counter, so issue numbers and order numbers are separate
        // sequences.
        auftrag = QString::number(++m_waNr);
    }
    const QString bemerkung =
        fromOrder ? QStringLiteral("Auftrag %1").arg(auftrag) : QStringLiteral("Entnahme");
    const QString clerk = L(kSachbearbeiter[size_t(m_rng.below(7))]);
    m_ausgang->add({a.nr, m_days[size_t(day)], timeText(sec), qtyValue(qty), 0, m_locLager[size_t(r.loc)],
                    m_locName[size_t(r.loc)], qtyValue(a.total), clerk, bemerkung,
                    kunde.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(kunde), auftrag,
                    double(a.vk) / 100.0});
    m_batches->count();

    // Consumes lots from the front until the issued quantity is covered. Each slice is written to
    // Seriennummern_alt with its receipt and issue times, and a lot is removed once it is empty.
    if (a.serial) {
        // first in, first out
        qint64 rest = qty;
        while (rest > 0 && !a.lots.empty()) {
            Lot& lot = a.lots.front();
            const qint64 take = std::min(rest, lot.qty);
            m_serAlt->add(
                {a.nr, lot.number, m_days[size_t(lot.day)], timeText(lot.sec), m_days[size_t(day)],
                 timeText(sec), qtyValue(take),
                 lot.haltbar.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(lot.haltbar),
                 lot.bemerkung, bemerkung, m_locLager[size_t(r.loc)], m_locName[size_t(r.loc)],
                 double(a.vk) / 100.0});
            m_batches->count();
            lot.qty -= take;
            rest -= take;
            if (lot.qty == 0)
                a.lots.pop_front();
        }
    }
    return true;
}

// Returns false if the article has no stock, like issue. A new target location is opened if the
// article has fewer than two rows, or fewer than five with 40% chance. Otherwise another existing
// row is drawn; the loop ends because there are at least two rows.
bool Generator::transfer(int ai, int day, int sec) {
    Article& a = m_articles[size_t(ai)];
    std::vector<int> stocked;
    for (size_t i = 0; i < a.rows.size(); ++i)
        if (a.rows[i].stock > 0)
            stocked.push_back(int(i));
    if (stocked.empty())
        return false;
    stamp(a, day, sec);
    const int fromIndex = m_rng.pick(stocked);
    int target;
    if (a.rows.size() < 2 || (a.rows.size() < 5 && m_rng.chance(0.4))) {
        target = newLocationFor(a, true);
    } else {
        int k;
        do
            k = m_rng.below(qint64(a.rows.size()));
        while (k == fromIndex);
        target = a.rows[size_t(k)].loc;
    }
    StockRow& to = rowFor(a, target); // may reallocate: look the source up afterwards
    StockRow& from = a.rows[size_t(fromIndex)];
    qint64 qty = from.stock;
    // 30% of transfers move the row's whole stock. Otherwise about half moves: whole units for
    // piece articles (7000 gives 3000), and at least one thousandth otherwise.
    if (!m_rng.chance(0.3)) {
        // whole units for articles counted in pieces (their stock is whole units as well)
        const bool units = !gruppen()[size_t(a.gruppe)].dezimal && from.stock % 1000 == 0;
        qty = units ? std::max<qint64>(1, from.stock / 2000) * 1000 : std::max<qint64>(1, from.stock / 2);
    }
    from.stock -= qty;
    to.stock += qty;
    // Both rows record the transfer day, which writeArticles writes as UMBUCHUNGSDATUM.
    from.umb = std::max(from.umb, day);
    to.umb = std::max(to.umb, day);
    a.lastUmb = std::max(a.lastUmb, day);
    // The values follow the column order of m_umbuch, with the transfer counter as AUFTRAGSNUMMER.
    m_umbuch->add({a.nr, m_days[size_t(day)], timeText(sec), qtyValue(qty), m_locLager[size_t(from.loc)],
                   m_locName[size_t(from.loc)], m_locLager[size_t(to.loc)], m_locName[size_t(to.loc)],
                   L(kSachbearbeiter[size_t(m_rng.below(7))]), QStringLiteral("Umlagerung"),
                   QString::number(++m_wuNr)});
    m_batches->count();
    return true;
}

// Writes the positions first, then the header, which carries the totals and the booking, invoice
// and payment state derived from the order's flags and age.
void Generator::writeOrder(const Order& o) {
    qint64 net = 0;
    int z = 0;
    for (const Position& p : o.positions) {
        const Article& a = m_articles[size_t(p.article)];
        // Quantity in thousandths times price in cents, rounded to cents. Example: 2500 × 1999 /
        // 1000 = 4997.5, which rounds to 4998.
        const qint64 sum = divRound(p.qty * p.price, 1000);
        net += sum;
        m_pos->add(
            {o.number, customerNumber(o.customer), ++z, a.nr, articleText(a, 1), qtyValue(p.qty),
             L(gruppen()[size_t(a.gruppe)].einheit), double(p.price) / 100.0, double(sum) / 100.0, 0.0, 0.0,
             19, m_locLager[size_t(p.loc)], m_locName[size_t(p.loc)], articleText(a, 2),
             o.quote || !o.booked ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("J")),
             1.0});
        m_batches->count();
    }
    // VAT is 19% of the net, rounded. Example: a net of 4998 gives 949.62, rounded to 950 cents.
    const qint64 vat = divRound(net * 19, 100);
    const QDate date = m_days[size_t(o.day)].date();
    const QString dateText = date.toString(QStringLiteral("dd.MM.yyyy"));
    const QVariant noText{QMetaType(QMetaType::QString)};
    const QVariant noDate{QMetaType(QMetaType::QDateTime)};
    // Recent means within the last 120 days of the history. Paid means booked and older than 30
    // days, paid 12 days after the order date.
    const bool recent = o.day >= m_dayCount - 120;
    const bool booked = !o.quote && o.booked;
    const bool invoice = booked || o.invoiced;
    const bool paid = booked && o.day < m_dayCount - 30;
    // Must follow auftragColumns in simulate exactly. The same list fills both AUFTRAG and
    // OPOSTEN.
    const QVariantList values = {
        o.number,
        customerNumber(o.customer),
        m_days[size_t(o.day)],
        L(kSachbearbeiter[size_t(o.customer % 7)]),
        o.quote ? noText : QVariant(QStringLiteral("Lieferung frei Haus")),
        dateText,                                           // LIEFERTERMIN
        booked ? QVariant(dateText) : noText,               // BUCHUNGSDATUM
        QString(),                                          // AUFTRAGSBESTAETIGUNG
        o.quote ? QVariant(dateText) : noText,              // ANGEBOTSDATUM
        booked ? QVariant(dateText) : noText,               // LIEFERSCHEINDATUM
        invoice ? QVariant(m_days[size_t(o.day)]) : noDate, // RECHNUNGSDATUM
        dateText,                                           // AENDERUNGSDATUM
        QStringLiteral("1"),                                // STEUER: VAT added
        QStringLiteral("0,00"),
        QStringLiteral("2,00"),
        QStringLiteral("10"),
        QStringLiteral("30"),
        booked ? QVariant(QStringLiteral("G")) : noText,
        amountText(net),
        amountText(net + vat),
        amountText(vat),
        QStringLiteral("0,00"),
        customerName(o.customer),
        invoice ? QVariant(QDateTime(date.addDays(30), QTime(0, 0))) : noDate,
        o.quote ? QStringLiteral("ANGEBOT") : QStringLiteral("AUFTRAG"),
        paid ? QVariant(amountText(net + vat)) : noText,
        paid ? QVariant(QDateTime(date.addDays(12), QTime(0, 0))) : noDate,
        0,
        invoice ? QVariant(paid ? QStringLiteral("J") : QStringLiteral("N")) : noText,
    };
    m_auftrag->add(values);
    m_batches->count();
    // Open items are the booked orders of the last 120 days and the invoiced unbooked orders.
    if ((booked && recent) || o.invoiced) {
        m_oposten->add(values);
        m_batches->count();
    }
}

void Generator::addRandomPositions(Order& o) {
    const int n = m_rng.between(1, 4);
    for (int i = 0; i < n; ++i) {
        const int ai = m_rng.below(qint64(m_articles.size()));
        const Article& a = m_articles[size_t(ai)];
        // The position's location is the article's main row, or the first regular location for an
        // article never received.
        const int loc = a.rows.empty() ? m_regularLocs.front() : a.rows.front().loc;
        o.positions.push_back({ai, qint64(m_rng.between(1, 20)) * 1000, a.vk, loc});
    }
}

// Does nothing without customers, without open orders left, or after the last working day.
void Generator::addOpenOrders(int day) {
    if (m_kundenCount == 0 || m_openOrdersLeft <= 0 || m_workdaysLeft <= 0)
        return;
    // The rest spread evenly over the working days that remain.
    const qint64 today = (m_openOrdersLeft + m_workdaysLeft - 1) / m_workdaysLeft;
    --m_workdaysLeft;
    for (qint64 i = 0; i < today; ++i, --m_openOrdersLeft) {
        Order o;
        o.number = QString::number(++m_orderNr);
        o.customer = m_rng.below(m_kundenCount);
        o.day = day;
        o.quote = false;
        o.booked = false;
        // Every third open order, counted by those still left, is invoiced and so also gets an
        // open item.
        o.invoiced = m_openOrdersLeft % 3 == 0;
        addRandomPositions(o);
        m_orders.push_back(o);
    }
}

// Adds the day's quote and open orders, then writes and forgets all orders of the day. Because of
// this, an issue reuses a customer's order only within the same day.
void Generator::flushOrders(int day) {
    // A few quotes a day, for customers and articles at random.
    if (m_kundenCount > 0 && m_rng.chance(0.3)) {
        Order q;
        q.number = QStringLiteral("ANG%1").arg(++m_quoteNr);
        q.customer = m_rng.below(m_kundenCount);
        q.day = day;
        q.quote = true;
        addRandomPositions(q);
        m_orders.push_back(q);
    }
    addOpenOrders(day);
    // Orders are written in the order they were created, so order numbers rise with the day.
    for (const Order& o : m_orders)
        writeOrder(o);
    m_r.auftraege += qint64(m_orders.size());
    m_orders.clear();
    m_openOrders.clear();
}

void Generator::simulate() {
    const QStringList auftragColumns = {QStringLiteral("AUFTRAGSNUMMER"),
                                        QStringLiteral("KUNDENNUMMER"),
                                        QStringLiteral("DATUM"),
                                        QStringLiteral("SACHBEARBEITER"),
                                        QStringLiteral("BEMERKUNG1"),
                                        QStringLiteral("LIEFERTERMIN"),
                                        QStringLiteral("BUCHUNGSDATUM"),
                                        QStringLiteral("AUFTRAGSBESTAETIGUNG"),
                                        QStringLiteral("ANGEBOTSDATUM"),
                                        QStringLiteral("LIEFERSCHEINDATUM"),
                                        QStringLiteral("RECHNUNGSDATUM"),
                                        QStringLiteral("AENDERUNGSDATUM"),
                                        QStringLiteral("STEUER"),
                                        QStringLiteral("RABATT"),
                                        QStringLiteral("SKONTO"),
                                        QStringLiteral("SKONTOTAGE"),
                                        QStringLiteral("ZAHLUNGSZIEL"),
                                        QStringLiteral("GEBUCHT"),
                                        QStringLiteral("GESAMTNETTO"),
                                        QStringLiteral("GESAMTBRUTTO"),
                                        QStringLiteral("GESAMTMWST"),
                                        QStringLiteral("GESAMTRABATT"),
                                        QStringLiteral("KUNDENNAME"),
                                        QStringLiteral("ZAHLUNGSDATUM"),
                                        QStringLiteral("INTERNES_KENNZEICHEN"),
                                        QStringLiteral("ZAHLBETRAG"),
                                        QStringLiteral("ZAHLDATUM"),
                                        QStringLiteral("MAHNSTUFE"),
                                        QStringLiteral("BEZAHLT")};
    const auto kind = db::DatabaseKind::Lager;
    m_eingang = std::make_unique<db::BulkInserter>(
        m_lager, kind, QStringLiteral("Eingang"),
        QStringList{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LIEFERDATUM"), QStringLiteral("UHRZEIT"),
                    QStringLiteral("LIEFERMENGE"), QStringLiteral("PALETTEN"), QStringLiteral("LAGER"),
                    QStringLiteral("LAGERORT"), QStringLiteral("AKTGESAMTLAGERBESTAND"),
                    QStringLiteral("SACHBEARBEITER"), QStringLiteral("BEMERKUNG"),
                    QStringLiteral("KUNDENNUMMER"), QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("PREIS"),
                    QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("LIEFERANTENNAME1")},
        kStep);
    m_ausgang = std::make_unique<db::BulkInserter>(
        m_lager, kind, QStringLiteral("Ausgang"),
        QStringList{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LIEFERDATUM"), QStringLiteral("UHRZEIT"),
                    QStringLiteral("LIEFERMENGE"), QStringLiteral("PALETTEN"), QStringLiteral("LAGER"),
                    QStringLiteral("LAGERORT"), QStringLiteral("AKTGESAMTLAGERBESTAND"),
                    QStringLiteral("SACHBEARBEITER"), QStringLiteral("BEMERKUNG"),
                    QStringLiteral("KUNDENNUMMER"), QStringLiteral("AUFTRAGSNUMMER"),
                    QStringLiteral("PREIS")},
        kStep);
    m_umbuch = std::make_unique<db::BulkInserter>(
        m_lager, kind, QStringLiteral("Umbuch"),
        QStringList{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("UMBUCHDATUM"), QStringLiteral("UHRZEIT"),
                    QStringLiteral("MENGE"), QStringLiteral("AUSGANGSLAGER"),
                    QStringLiteral("AUSGANGSLAGERORT"), QStringLiteral("EINGANGSLAGER"),
                    QStringLiteral("EINGANGSLAGERORT"), QStringLiteral("SACHBEARBEITER"),
                    QStringLiteral("BEMERKUNG"), QStringLiteral("AUFTRAGSNUMMER")},
        kStep);
    m_serAlt = std::make_unique<db::BulkInserter>(
        m_lager, kind, QStringLiteral("Seriennummern_alt"),
        QStringList{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("SERIENCHARGENNUMMER"),
                    QStringLiteral("EINGANGSDATUM"), QStringLiteral("E_UHRZEIT"),
                    QStringLiteral("AUSGANGSDATUM"), QStringLiteral("A_UHRZEIT"), QStringLiteral("MENGE"),
                    QStringLiteral("HALTBARKEITSDATUM"), QStringLiteral("E_BEMERKUNG1"),
                    QStringLiteral("A_BEMERKUNG1"), QStringLiteral("LAGER"), QStringLiteral("LAGERORT"),
                    QStringLiteral("PREIS")},
        kStep);
    m_auftrag =
        std::make_unique<db::BulkInserter>(m_lager, kind, QStringLiteral("AUFTRAG"), auftragColumns, kStep);
    m_oposten =
        std::make_unique<db::BulkInserter>(m_lager, kind, QStringLiteral("OPOSTEN"), auftragColumns, kStep);
    m_pos = std::make_unique<db::BulkInserter>(
        m_lager, kind, QStringLiteral("AuftragsPos"),
        QStringList{
            QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("KUNDENNUMMER"), QStringLiteral("ZAEHLER"),
            QStringLiteral("ARTIKELNUMMER"), QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("MENGE"),
            QStringLiteral("MENGENEINHEIT"), QStringLiteral("PREIS"), QStringLiteral("NETTOSUMME"),
            QStringLiteral("RABATT_BETRAG"), QStringLiteral("RABATT"), QStringLiteral("MWST_SATZ"),
            QStringLiteral("LAGER"), QStringLiteral("LAGERORT"), QStringLiteral("ARTIKELBEZEICHNUNG2"),
            QStringLiteral("GEBUCHT"), QStringLiteral("VERPACKUNGSEINHEIT")},
        kStep);

    // A negative movement count is treated as zero.
    const qint64 total = std::max<qint64>(m_o.bewegungen, 0);
    const int n = int(m_articles.size());
    QElapsedTimer timer;
    timer.start();
    qint64 done = 0;
    // Progress is reported at every twentieth of the total, or after every event when the total is
    // below 20.
    qint64 nextReport = std::max<qint64>(total / 20, 1);
    struct Event {
        int sec;
        int article;
        // kind: 0 means a receipt, 1 an issue, 2 a transfer.
        int kind; // 0 receipt, 1 issue, 2 transfer
    };
    std::vector<Event> events;
    // Working days only: Sundays stay without bookings.
    std::vector<int> workdays;
    // Sundays (dayOfWeek 7) get no bookings. Because the history spans at least one year, there
    // are always working days and the divisions below are safe.
    for (int d = 0; d < m_dayCount; ++d)
        if (m_days[size_t(d)].date().dayOfWeek() != 7)
            workdays.push_back(d);
    m_openOrdersLeft = m_o.offeneAuftraege;
    m_workdaysLeft = qint64(workdays.size());
    // Spreads the total evenly over the working days. Example: 1000 movements over 313 days gives
    // 3 a day, plus one more on each of the first 61 days.
    const qint64 perDayBase = total / qint64(workdays.size());
    qint64 extra = total % qint64(workdays.size());

    m_batches->begin();
    for (size_t w = 0; w < workdays.size(); ++w) {
        const int day = workdays[w];
        qint64 count = perDayBase + (extra > 0 ? 1 : 0);
        if (extra > 0)
            --extra;
        events.clear();
        for (qint64 i = 0; i < count; ++i) {
            // a skewed pick: popular articles move much more often than the rest
            const double u = m_rng.real();
            // Squaring u skews the ranks toward the front. Example: u = 0.5 gives rank n / 4, so
            // half of all events hit the most popular quarter of the articles.
            const int rank = std::min(n - 1, int(double(n) * u * u));
            const double k = m_rng.real();
            // About 42% of events are receipts, 43% issues and 15% transfers.
            events.push_back({kDayStart + m_rng.below(kDaySeconds), m_hot[size_t(rank)],
                              k < 0.42   ? 0
                              : k < 0.85 ? 1
                                         : 2});
        }
        // The day's bookings are processed in time order. Events with the same second are kept
        // apart by stamp, one second each.
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.sec < b.sec; });
        for (const Event& e : events) {
            bool ok = true;
            if (e.kind == 1)
                ok = issue(e.article, day, e.sec);
            else if (e.kind == 2)
                ok = transfer(e.article, day, e.sec);
            // A failed issue or transfer becomes a receipt, so each event writes at least one
            // journal row and stock builds up where none was.
            if (e.kind == 0 || !ok)
                receipt(e.article, day, e.sec);
            if (++done >= nextReport && m_o.progress) {
                const double s = std::max(timer.elapsed() / 1000.0, 0.001);
                say(QStringLiteral("Bewegungen: %1 von %2 (%3 %), %4 Zeilen/s")
                        .arg(QLocale(QLocale::German).toString(done),
                             QLocale(QLocale::German).toString(total))
                        .arg(done * 100 / std::max<qint64>(total, 1))
                        .arg(QLocale(QLocale::German).toString(qint64(done / s))));
                nextReport += std::max<qint64>(total / 20, 1);
            }
        }
        // The day's orders are written after its last movement, so order positions refer to issues
        // already booked.
        flushOrders(day);
    }
    // Flushes the remaining buffered rows of every journal before the final commit.
    m_eingang->flush();
    m_ausgang->flush();
    m_umbuch->flush();
    m_serAlt->flush();
    m_auftrag->flush();
    m_oposten->flush();
    m_pos->flush();
    m_batches->commit();
    m_r.journalSeconds = timer.elapsed() / 1000.0;
    m_r.eingaenge = m_eingang->written();
    m_r.ausgaenge = m_ausgang->written();
    m_r.umbuchungen = m_umbuch->written();
    m_r.seriennummernAlt = m_serAlt->written();
    m_r.auftragspositionen = m_pos->written();
    m_r.rows += m_eingang->written() + m_ausgang->written() + m_umbuch->written() + m_serAlt->written() +
                m_auftrag->written() + m_oposten->written() + m_pos->written();
}

// Runs after simulate, so each article's total, last movement dates, stock rows and lots are
// final.
void Generator::writeArticles() {
    const auto kind = db::DatabaseKind::Lager;
    db::BulkInserter stamm(m_lager, kind, QStringLiteral("Stammdaten"),
                           {QStringLiteral("ARTIKELNUMMER"),
                            QStringLiteral("ARTIKELBEZEICHNUNG1"),
                            QStringLiteral("ARTIKELBEZEICHNUNG2"),
                            QStringLiteral("ARTIKELBEZEICHNUNG3"),
                            QStringLiteral("GRUPPE"),
                            QStringLiteral("MENGENEINHEIT"),
                            QStringLiteral("EK_EURO"),
                            QStringLiteral("VK_EURO"),
                            QStringLiteral("EK_2W"),
                            QStringLiteral("VK_2W"),
                            QStringLiteral("LAGERBESTAND"),
                            QStringLiteral("MINDESTBESTAND"),
                            QStringLiteral("BESTELLBESTAND"),
                            QStringLiteral("MAXIMALBESTAND"),
                            QStringLiteral("RESERVIERTERBESTAND"),
                            QStringLiteral("LETZTER_WE"),
                            QStringLiteral("LETZTER_WA"),
                            QStringLiteral("LETZTE_UMB"),
                            QStringLiteral("BESTELLMENGE"),
                            QStringLiteral("LIEFERZEIT"),
                            QStringLiteral("RABATT_AUFSCHLAG"),
                            QStringLiteral("HALTBARKEIT_TAGE"),
                            QStringLiteral("VERPACKUNGSEINHEIT"),
                            QStringLiteral("LIEFERANT_NAME1"),
                            QStringLiteral("LIEFERANT_NAME2"),
                            QStringLiteral("LIEFERANT_STRASSE"),
                            QStringLiteral("LIEFERANT_PLZ"),
                            QStringLiteral("LIEFERANT_ORT"),
                            QStringLiteral("LIEFERANT_LAND"),
                            QStringLiteral("LIEFERANT_NR"),
                            QStringLiteral("ARTIKELNR_LIEFERANT"),
                            QStringLiteral("MINDESTBESTELLMENGE"),
                            QStringLiteral("ARTIKEL_ANGELEGT"),
                            QStringLiteral("ARTIKEL_GEAENDERT"),
                            QStringLiteral("FREIFELD1"),
                            QStringLiteral("VORGABE_WE_MENGE"),
                            QStringLiteral("VORGABE_WA_MENGE"),
                            QStringLiteral("VORGABE_WA_MINDESTMENGE"),
                            QStringLiteral("LAGERBESTAND_PALETTEN"),
                            QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"),
                            QStringLiteral("GEWICHT_KG")},
                           kStep);
    db::BulkInserter orte(m_lager, kind, QStringLiteral("Lagerorte"),
                          {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LAGER"),
                           QStringLiteral("LAGERORT"), QStringLiteral("LAGERORTBESTAND"),
                           QStringLiteral("EINGANGSDATUM"), QStringLiteral("AUSGANGSDATUM"),
                           QStringLiteral("UMBUCHUNGSDATUM"), QStringLiteral("VORLETZTES_EINGANGSDATUM"),
                           QStringLiteral("VORLETZTES_AUSGANGSDATUM"), QStringLiteral("HAUPTLAGERORT"),
                           QStringLiteral("GESPERRT")},
                          kStep);
    db::BulkInserter pool(m_lager, kind, QStringLiteral("ZugLiefer"),
                          {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LIEFERANTENNUMMER"),
                           QStringLiteral("NAME1"), QStringLiteral("PREIS"), QStringLiteral("LIEFERZEITTAGE"),
                           QStringLiteral("MINDESTBESTELLMENGE"), QStringLiteral("LIEFERANTENARTIKELNUMMER")},
                          kStep);
    const QVariant noText{QMetaType(QMetaType::QString)};
    db::BatchedTransactions batches(m_lager, m_o.rowsPerCommit, kStep);
    batches.begin();
    for (Article& a : m_articles) {
        const Gruppe& g = gruppen()[size_t(a.gruppe)];
        // Articles are created 1 to 400 days before the first booking, both as creation and change
        // date.
        const QDate created = m_first.addDays(-1 - (a.variant % 400));
        const double mindest = double(a.lotSize);
        // Pallets are the whole units divided by the pallet size, rounded up. Example: 1234 units
        // with 500 per pallet give 3.
        const double pal = a.vePaletten > 0 ? std::ceil(double(a.total) / 1000.0 / a.vePaletten) : 0.0;
        const QString sup = bulkSupplierName(a.supplier);
        stamm.add({a.nr,
                   articleText(a, 1),
                   articleText(a, 2),
                   articleText(a, 3),
                   L(g.name),
                   L(g.einheit),
                   double(a.ek) / 100.0,
                   double(a.vk) / 100.0,
                   double(a.ek) / 100.0 * 1.95583,
                   double(a.vk) / 100.0 * 1.95583,
                   qtyValue(a.total),
                   mindest,
                   mindest * 1.5,
                   mindest * 8,
                   0.0,
                   dateValue(a.lastWe),
                   dateValue(a.lastWa),
                   dateValue(a.lastUmb),
                   0.0,
                   3 + a.variant % 12,
                   0,
                   0,
                   1.0,
                   sup,
                   L(kRechtsform[size_t(a.supplier % kRechtsform.size())]),
                   L(kStrassen[size_t(a.supplier % kStrassen.size())]) + QLatin1Char(' ') +
                       QString::number(1 + a.supplier % 80),
                   lpad(10000 + (a.supplier * 7919) % 89999, 5),
                   L(kOrte[size_t(a.supplier % kOrte.size())]),
                   QStringLiteral("Deutschland"),
                   a.supplier + 1,
                   QStringLiteral("L-%1").arg(a.nr),
                   1.0,
                   QDateTime(created, QTime(0, 0)),
                   QDateTime(created, QTime(0, 0)),
                   a.serial == 1   ? QVariant(QStringLiteral("Seriennummer"))
                   : a.serial == 2 ? QVariant(QStringLiteral("Charge"))
                                   : noText,
                   0.0,
                   0.0,
                   0.0,
                   pal,
                   a.vePaletten,
                   double(1 + a.variant % 2000) / 100.0});
        batches.count();
        // Every article lists its own supplier in the supplier pool at its purchase price.
        pool.add({a.nr, a.supplier + 1, sup, amountText(a.ek), 3 + a.variant % 12, 1.0,
                  QStringLiteral("L-%1").arg(a.nr)});
        batches.count();
        // Every fifth variant gets a second supplier 5% dearer. The offset lies between 1 and
        // count - 1, so the second supplier is never the article's own.
        if (a.variant % 5 == 0 && m_supplierCount > 1) {
            const int second = (a.supplier + 1 + a.variant % (m_supplierCount - 1)) % m_supplierCount;
            pool.add({a.nr, second + 1, bulkSupplierName(second), amountText(a.ek + a.ek / 20), 7, 5.0,
                      QStringLiteral("X-%1").arg(a.nr)});
            batches.count();
        }
        // One location row per stock row, including rows the simulation has emptied to zero.
        for (const StockRow& r : a.rows) {
            orte.add({a.nr, m_locLager[size_t(r.loc)], m_locName[size_t(r.loc)], qtyValue(r.stock),
                      dateValue(r.ein), dateValue(r.aus), dateValue(r.umb), dateValue(r.vein),
                      dateValue(r.vaus), r.main ? QVariant(QStringLiteral("J")) : noText, noText});
            batches.count();
        }
    }
    stamm.flush();
    orte.flush();
    pool.flush();
    batches.commit();
    m_r.artikel = stamm.written();
    m_r.bestandszeilen = orte.written();
    m_r.rows += stamm.written() + orte.written() + pool.written();
}

// The lots left after the simulation are exactly what remains in stock, so they become the current
// serial and batch numbers.
void Generator::writeSerials() {
    db::BulkInserter ins(m_lager, db::DatabaseKind::Lager, QStringLiteral("Seriennummern"),
                         {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("SERIENCHARGENNUMMER"),
                          QStringLiteral("EINGANGSDATUM"), QStringLiteral("E_UHRZEIT"),
                          QStringLiteral("MENGE"), QStringLiteral("LAGER"), QStringLiteral("LAGERORT"),
                          QStringLiteral("HALTBARKEITSDATUM"), QStringLiteral("E_BEMERKUNG1")},
                         kStep);
    db::BatchedTransactions batches(m_lager, m_o.rowsPerCommit, kStep);
    batches.begin();
    for (const Article& a : m_articles)
        for (const Lot& lot : a.lots) {
            ins.add({a.nr, lot.number, m_days[size_t(lot.day)], timeText(lot.sec), qtyValue(lot.qty),
                     m_locLager[size_t(lot.loc)], m_locName[size_t(lot.loc)],
                     lot.haltbar.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(lot.haltbar),
                     lot.bemerkung});
            batches.count();
        }
    ins.flush();
    batches.commit();
    m_r.seriennummern = ins.written();
    m_r.rows += ins.written();
}

// Stores the last numbers used, so later bookings and new master data continue after the generated
// ones. The warehouse counters are bound as doubles.
void Generator::writeCounters() {
    db::Transaction t(m_lager, kStep);
    db::Query q(m_lager, kStep);
    q.prepare(
        QStringLiteral("UPDATE ALSYSTEM SET ARTIKELNUMMER = :P1, LIEFERANTENNUMMER = :P2, WENUMMER = :P3, "
                       "WANUMMER = :P4, WUNUMMER = :P5"));
    q.bind(QStringLiteral("P1"), double(100000 + m_articles.size()))
        .bind(QStringLiteral("P2"), double(m_supplierCount))
        .bind(QStringLiteral("P3"), double(m_weNr))
        .bind(QStringLiteral("P4"), double(m_waNr))
        .bind(QStringLiteral("P5"), double(m_wuNr))
        .exec();
    t.commit();
    // Order and quote counters exist only in the customer database, and only when customers were
    // generated.
    if (m_kunden && m_kundenCount > 0) {
        db::Transaction tk(*m_kunden, kStep);
        db::Query k(*m_kunden, kStep);
        k.prepare(
            QStringLiteral("UPDATE AKSystem SET LETZTE_AUFTRAGSNUMMER = :P1, LETZTE_ANGEBOTSNUMMER = :P2"));
        k.bind(QStringLiteral("P1"), int(m_orderNr)).bind(QStringLiteral("P2"), int(m_quoteNr)).exec();
        tk.commit();
    }
}

// Refuses first, then plans. The index and forced-write switches are stack objects, so they are
// restored when run returns or throws.
BulkResult Generator::run() {
    QElapsedTimer total;
    total.start();
    refuseWhenFilled();
    planMasterData();
    const QLocale de(QLocale::German);
    say(QStringLiteral("Plan: %1 Artikel, %2 Lagerorte in %3 Lagern und Lager 99, %4 Lieferanten, %5 Kunden, "
                       "%6 Bewegungen vom %7 bis %8")
            .arg(de.toString(qint64(m_articles.size())), de.toString(qint64(m_locName.size())))
            .arg(m_warehouses)
            .arg(de.toString(m_supplierCount), de.toString(m_kundenCount), de.toString(m_o.bewegungen),
                 m_first.toString(QStringLiteral("dd.MM.yyyy")),
                 m_days[size_t(m_dayCount - 1)].date().toString(QStringLiteral("dd.MM.yyyy"))));

    // The tables whose indexes the IndexSwitch may turn off for the load.
    const QStringList loaded = {
        QStringLiteral("Stammdaten"),        QStringLiteral("Lagerorte"), QStringLiteral("Eingang"),
        QStringLiteral("Ausgang"),           QStringLiteral("Umbuch"),    QStringLiteral("Seriennummern"),
        QStringLiteral("Seriennummern_alt"), QStringLiteral("ZugLiefer"), QStringLiteral("AUFTRAG"),
        QStringLiteral("AuftragsPos"),       QStringLiteral("OPOSTEN")};
    db::IndexSwitch indexes(m_lager, db::DatabaseKind::Lager, loaded, kStep);
    // Forced writes back on at the end, also after a failure.
    db::SyncWritesOff syncWrites(m_lager, kStep);
    // Forced writes are turned off only if the options ask for it and the switch reports success.
    if (m_o.forcedWritesOff && syncWrites.switchOff())
        say(QStringLiteral("Forced Writes für die Dauer des Ladens ausgeschaltet"));
    try {
        load(indexes, total);
    } catch (...) {
        // roll back the open transaction first: the indexes come back outside of it
        m_batches.reset();
        m_eingang.reset();
        m_ausgang.reset();
        m_umbuch.reset();
        m_serAlt.reset();
        m_auftrag.reset();
        m_oposten.reset();
        m_pos.reset();
        throw;
    }
    // Reports only if restore reports that forced writes were actually switched back on.
    if (syncWrites.restore())
        say(QStringLiteral("Forced Writes wieder eingeschaltet"));
    return m_r;
}

// The order matters: lookups, locations, suppliers and customers first; then the simulation with
// its shared batches; then the master data that takes its values from the simulation; and the
// index rebuild last.
void Generator::load(db::IndexSwitch& indexes, QElapsedTimer& total) {
    const QLocale de(QLocale::German);
    // Remembers whether the load checks were switched off, so they are switched on again only in
    // that case.
    const bool checksOff = db::switchOffLoadChecks(m_lager, kStep);
    if (m_o.rebuildIndexes) {
        say(QStringLiteral(
            "Indizes der Bewegungs- und Stammdatentabellen werden für das Laden abgeschaltet"));
        indexes.switchOff();
    }

    writeLookups();
    writeLocations();
    writeSuppliers();
    writeCustomers();
    say(QStringLiteral("Nachschlagetabellen, %1 Lagerorte, %2 Lieferanten und %3 Kunden geschrieben")
            .arg(de.toString(m_r.lagerorte), de.toString(m_supplierCount), de.toString(m_r.kunden)));

    // The shared batches exist only for simulate and are reset afterwards, so the later writers
    // use their own transactions.
    m_batches = std::make_unique<db::BatchedTransactions>(m_lager, m_o.rowsPerCommit, kStep);
    simulate();
    m_batches.reset();
    say(QStringLiteral("Bewegungen geschrieben: %1 Eingänge, %2 Ausgänge, %3 Umbuchungen, %4 ausgebuchte "
                       "Serien-/Chargennummern, "
                       "%5 Aufträge und Angebote in %6 s")
            .arg(de.toString(m_r.eingaenge), de.toString(m_r.ausgaenge), de.toString(m_r.umbuchungen),
                 de.toString(m_r.seriennummernAlt), de.toString(m_r.auftraege))
            .arg(m_r.journalSeconds, 0, 'f', 1));
    writeArticles();
    writeSerials();
    writeCounters();
    say(QStringLiteral(
            "Stammdaten geschrieben: %1 Artikel, %2 Lagerortbestände, %3 Serien-/Chargennummern im Bestand")
            .arg(de.toString(m_r.artikel), de.toString(m_r.bestandszeilen), de.toString(m_r.seriennummern)));

    // Indexes are rebuilt only if they were switched off at the start, and the time this takes is
    // reported separately.
    if (m_o.rebuildIndexes) {
        say(QStringLiteral("Indizes werden neu aufgebaut ..."));
        QElapsedTimer ix;
        ix.start();
        indexes.restore();
        m_r.indexSeconds = ix.elapsed() / 1000.0;
        say(QStringLiteral("Indizes aufgebaut in %1 s").arg(m_r.indexSeconds, 0, 'f', 1));
    }
    if (checksOff)
        db::switchOnLoadChecks(m_lager, kStep);
    // Total time, measured from the start of run, including the refusal checks and the planning.
    m_r.seconds = total.elapsed() / 1000.0;
}

} // namespace

// The public entry point. Each call builds a fresh Generator, so the same seed repeats its random
// choices (the dates still follow the day of the run).
BulkResult fillBulkData(const db::Connection& lager, const db::Connection* kunden,
                        const BulkOptions& options) {
    Generator g(lager, kunden, options);
    return g.run();
}

// Names repeat after kFirmen.size() * kOrte.size() = 392 suppliers, so later ones get a counter.
// Example: 0 gives "Schraubenwerk Hamburg", and 392 gives "Schraubenwerk Hamburg 2".
QString bulkSupplierName(int i) {
    const int f = int(kFirmen.size()), o = int(kOrte.size());
    const QString n = L(kFirmen[size_t(i % f)]) + QLatin1Char(' ') + L(kOrte[size_t((i / f) % o)]);
    if (i < f * o)
        return n.left(30);
    // The counter must survive the cut to the column's 30 characters, or names repeat (and the
    // database ignores the trailing blank a cut may leave).
    const QString suffix = QLatin1Char(' ') + QString::number(i / (f * o) + 1);
    // Cuts the name so that the suffix still fits in 30 characters, and trims a blank the cut may
    // leave before appending the suffix.
    return n.left(30 - suffix.size()).trimmed() + suffix;
}

} // namespace tolvex::app
