/*
 * Builds the list of locations offered for an article according to the proposal mode.
 * suitableLocationStatements assembles one or two SQL statements: the article's own rows from
 * Lagerorte (modes A, AST, AFZ) and then the remaining master locations from Lager.
 * readSuitableLocations runs them in that order into a ChoiceList, own entries first, so ownCount
 * marks the boundary. In every mode but A, the article's requirement from Stammdaten narrows the
 * master statement. LocationChoiceModel shows a finished ChoiceList in a combo box, deriving the
 * own flag from the row index.
 */
#include "choicelist.h"

#include "app/systemsettings.h"
#include "db/query.h"

namespace tolvex::locations {

namespace {

// Step text given to every db::Query of this file.
const QString kStep = QStringLiteral("Fehler beim Lesen der geeigneten Lagerorte");

// Modes whose list starts with the article's own locations; AF and AF1 offer master locations
// only.
bool hasOwnEntries(ProposalMode m) {
    return m == ProposalMode::A || m == ProposalMode::AST || m == ProposalMode::AFZ;
}

// Modes whose master part only takes locations that hold no row of any article.
bool onlyFree(ProposalMode m) {
    return m == ProposalMode::AF || m == ProposalMode::AF1 || m == ProposalMode::AFZ;
}

// The own rows: the article's rows of Lagerorte, warehouse and location descending; with
// "AST" and "AFZ" only those whose location is in the master and not blocked there. ZEILEN is
// the number of all the article's rows (for the automatic choice).
ChoiceStatement ownStatement(const QString& artikel, ProposalMode mode, bool withTotals) {
    // Every mode but A uses an inner join, which drops own rows whose location is missing from
    // Lager, and also drops blocked ones; A keeps them through the left join.
    const bool filtered = mode != ProposalMode::A;
    // The column positions 0..4 (and 5, 6 with totals) are read by index in readSuitableLocations.
    // MLAGER is null when the left join finds no master row, which sets inMaster to false.
    QString sql = QStringLiteral("SELECT O.LAGER, O.LAGERORT, O.LAGERORTBESTAND, L.LAGER AS MLAGER, "
                                 "(SELECT COUNT(*) FROM Lagerorte C WHERE C.ARTIKELNUMMER = :P2) AS ZEILEN");
    if (withTotals)
        sql +=
            QStringLiteral(", L.BESTAND_MAX, (SELECT SUM(X.LAGERORTBESTAND) FROM Lagerorte X WHERE X.LAGER = "
                           "O.LAGER AND X.LAGERORT = O.LAGERORT) AS ANZAHL");
    sql += filtered ? QStringLiteral(" FROM Lagerorte O JOIN Lager L")
                    : QStringLiteral(" FROM Lagerorte O LEFT JOIN Lager L");
    sql += QStringLiteral(" ON L.LAGER = O.LAGER AND L.LAGERORT = O.LAGERORT WHERE O.ARTIKELNUMMER = :P1");
    if (filtered)
        sql += QStringLiteral(" AND COALESCE(L.GESPERRT, '') <> 'J'");
    sql += QStringLiteral(" ORDER BY O.LAGER DESC, O.LAGERORT DESC");
    // The article is bound under both P1 and P2 because the statement names two placeholders.
    return {sql, {{QStringLiteral("P1"), artikel}, {QStringLiteral("P2"), artikel}}};
}

// The other master locations by the mode, ordered by warehouse and location.
ChoiceStatement masterStatement(const QString& artikel, const ArticleRequirement& req, ProposalMode mode,
                                bool withTotals) {
    ChoiceStatement s;
    QStringList where;
    // Free modes exclude locations holding any article; the other modes only exclude those already
    // holding this article, since the own statement lists them.
    if (onlyFree(mode)) {
        where << QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM Lagerorte F WHERE F.LAGER = L.LAGER AND F.LAGERORT = "
            "L.LAGERORT)");
    } else {
        where << QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM Lagerorte F WHERE F.ARTIKELNUMMER = :P1 AND F.LAGER = "
            "L.LAGER AND F.LAGERORT = L.LAGERORT)");
        s.params << qMakePair(QStringLiteral("P1"), QVariant(artikel));
    }
    // Mode A offers every other master location, blocked ones included, and ignores the article's
    // requirement.
    if (mode != ProposalMode::A) {
        where << QStringLiteral("COALESCE(L.GESPERRT, '') <> 'J'");
        if (!req.lager.isEmpty()) {
            // The warehouse number written as text must equal the requirement.
            bool ok = false;
            // The round trip accepts "7", while "07" or "7a" turn into the condition 1 = 0, so no
            // master location suits.
            const int lager = req.lager.toInt(&ok);
            if (ok && QString::number(lager) == req.lager) {
                where << QStringLiteral("L.LAGER = :P2");
                s.params << qMakePair(QStringLiteral("P2"), QVariant(lager));
            } else {
                where << QStringLiteral("1 = 0");
            }
        }
        // The type must equal exactly; an empty requirement suits only locations without type.
        if (req.typ.isEmpty()) {
            where << QStringLiteral("COALESCE(L.LAGERORTTYP, '') = ''");
        } else {
            where << QStringLiteral("L.LAGERORTTYP = :P3");
            s.params << qMakePair(QStringLiteral("P3"), QVariant(req.typ));
        }
    }
    // where always holds at least the NOT EXISTS condition, so the WHERE clause is never empty.
    const QString conditions = QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    const QString order = QStringLiteral(" ORDER BY L.LAGER, L.LAGERORT");
    if (!withTotals) {
        s.sql = QStringLiteral("SELECT L.LAGER, L.LAGERORT FROM Lager L") + conditions + order;
    } else if (onlyFree(mode)) {
        // A free location holds nothing.
        s.sql = QStringLiteral("SELECT L.LAGER, L.LAGERORT, L.BESTAND_MAX, 0 AS ANZAHL FROM Lager L") +
                conditions + order;
    } else {
        s.sql = QStringLiteral(
                    "SELECT L.LAGER, L.LAGERORT, L.BESTAND_MAX, SUM(La.LAGERORTBESTAND) AS ANZAHL FROM "
                    "Lager L LEFT OUTER JOIN Lagerorte La ON (L.LAGER = La.LAGER) AND (L.LAGERORT = "
                    "La.LAGERORT)") +
                conditions + QStringLiteral(" GROUP BY L.LAGER, L.LAGERORT, L.BESTAND_MAX") + order;
    }
    return s;
}

// Forward-only is set before the statement is prepared and executed, since it has no effect on an
// active query.
void run(db::Query& q, const ChoiceStatement& s) {
    q.setForwardOnly(true);
    q.prepare(s.sql);
    for (const auto& [name, value] : s.params)
        q.bind(name, value);
    q.exec();
}

} // namespace

// The comparison is exact and case-sensitive, so "ast" or an empty setting falls back to A.
ProposalMode proposalModeOf(const QString& value) {
    if (value == QLatin1String("AST"))
        return ProposalMode::AST;
    if (value == QLatin1String("AF"))
        return ProposalMode::AF;
    if (value == QLatin1String("AF1"))
        return ProposalMode::AF1;
    if (value == QLatin1String("AFZ"))
        return ProposalMode::AFZ;
    return ProposalMode::A;
}

ProposalMode proposalMode(const app::SettingsRow& alsystem) {
    return proposalModeOf(alsystem.text(QStringLiteral("LAGERORTVORSCHLAG")));
}

QString proposalModeText(ProposalMode mode) {
    switch (mode) {
    case ProposalMode::A:
        return QStringLiteral("A");
    case ProposalMode::AST:
        return QStringLiteral("AST");
    case ProposalMode::AF:
        return QStringLiteral("AF");
    case ProposalMode::AF1:
        return QStringLiteral("AF1");
    case ProposalMode::AFZ:
        return QStringLiteral("AFZ");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("A");
}

QStringList ChoiceList::texts() const {
    QStringList t;
    t.reserve(entries.size());
    for (const ChoiceEntry& e : entries)
        t << e.text();
    return t;
}

// An article without a Stammdaten row yields an empty requirement. That still limits the master
// locations to those without a type.
ArticleRequirement articleRequirement(const db::Connection& conn, const QString& artikelnummer) {
    db::Query q(conn, kStep);
    q.prepare(
         QStringLiteral("SELECT ERFORD_LAGER, ERFORD_LAGERORTTYP FROM Stammdaten WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    ArticleRequirement r;
    if (q.next()) {
        r.lager = q.text(QStringLiteral("ERFORD_LAGER"));
        r.typ = q.text(QStringLiteral("ERFORD_LAGERORTTYP"));
    }
    return r;
}

QList<ChoiceStatement> suitableLocationStatements(const db::Connection& conn, const QString& artikelnummer,
                                                  ProposalMode mode, bool withTotals) {
    QList<ChoiceStatement> list;
    if (hasOwnEntries(mode))
        list << ownStatement(artikelnummer, mode, withTotals);
    const ArticleRequirement req =
        mode == ProposalMode::A ? ArticleRequirement{} : articleRequirement(conn, artikelnummer);
    list << masterStatement(artikelnummer, req, mode, withTotals);
    return list;
}

ChoiceList suitableLocations(const db::Connection& conn, const QString& artikelnummer, ProposalMode mode,
                             bool withTotals) {
    ChoiceList list;
    readSuitableLocations(conn, artikelnummer, mode, withTotals, list);
    return list;
}

void readSuitableLocations(const db::Connection& conn, const QString& artikelnummer, ProposalMode mode,
                           bool withTotals, ChoiceList& list) {
    // Resets first, so after a failure part-way the list holds only what this call read.
    list = ChoiceList();
    const QList<ChoiceStatement> statements =
        suitableLocationStatements(conn, artikelnummer, mode, withTotals);
    // Index into statements: the own statement is at 0 when present, and the master statement
    // comes next.
    int next = 0;
    if (hasOwnEntries(mode)) {
        int articleRows = 0;
        db::Query q(conn, kStep);
        run(q, statements.at(next++));
        while (q.next()) {
            ChoiceEntry e;
            e.ref = {q.value(0).toInt(), q.value(1).toString()};
            e.own = true;
            e.ownStock = q.value(2).toDouble();
            e.inMaster = !q.value(3).isNull();
            // ZEILEN is the same on every row, so the last value read counts. It stays 0 when no
            // own row passes the filters.
            articleRows = q.value(4).toInt();
            if (withTotals) {
                e.bestandMax = q.value(5).toDouble();
                e.totalStock = q.value(6).toDouble();
            }
            list.entries.append(std::move(e));
            // Updated per row, so a failure in the middle of reading still leaves ownCount
            // matching the entries.
            list.ownCount = int(list.entries.size());
        }
        // The article's one location is chosen when it is offered.
        if (articleRows == 1 && list.ownCount >= 1)
            list.selected = 0;
    }
    {
        db::Query q(conn, kStep);
        run(q, statements.at(next));
        // Drivers that know the size of a result (MariaDB) spare the list its growing.
        if (q.raw().size() > 0)
            list.entries.reserve(list.entries.size() + q.raw().size());
        while (q.next()) {
            ChoiceEntry e;
            e.ref = {q.value(0).toInt(), q.value(1).toString()};
            if (withTotals) {
                e.bestandMax = q.value(2).toDouble();
                e.totalStock = q.value(3).toDouble();
            }
            list.entries.append(std::move(e));
        }
    }
    // The only entry of a list is chosen.
    if (list.entries.size() == 1)
        list.selected = 0;
}

// ---------------------------------------------------------------------------------------------

LocationChoiceModel::LocationChoiceModel(QObject* parent) : QAbstractListModel(parent) {}

// A reset, because the whole list, including ownCount and selected, is replaced.
void LocationChoiceModel::setList(ChoiceList list) {
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
}

int LocationChoiceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.entries.size());
}

QVariant LocationChoiceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_list.entries.size())
        return {};
    const ChoiceEntry& e = m_list.entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e.text();
    case Qt::BackgroundRole:
        // Own entries are the first ownCount rows, so the background and OwnRole come from the row
        // index, not from the entry's own flag.
        return index.row() < m_list.ownCount ? QVariant(ownEntryColour()) : QVariant();
    case LagerRole:
        return e.ref.lager;
    case OrtRole:
        return e.ref.ort;
    case OwnRole:
        return index.row() < m_list.ownCount;
    }
    return {};
}

} // namespace tolvex::locations
