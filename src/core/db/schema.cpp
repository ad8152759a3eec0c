#include "schema.h"

#include "connection.h"
#include "query.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>

// The resource of schema.qrc lives in this static library: make sure it is linked and registered.
static void initSchemaResource() {
    Q_INIT_RESOURCE(schema);
}

namespace tolvex::db {

namespace {

constexpr int maxIdentifierLength = 31; // Firebird 3

[[noreturn]] void fail(int line, const QString& text) {
    throw std::runtime_error(QStringLiteral("tables.def line %1: %2").arg(line).arg(text).toStdString());
}

bool isIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

void checkName(int line, const QString& name, const char* what) {
    if (!isIdentifier(name))
        fail(line, QStringLiteral("'%1' is no valid %2 name").arg(name, QLatin1String(what)));
    if (name.size() > maxIdentifierLength)
        fail(line, QStringLiteral("%1 name '%2' is longer than %3 characters")
                       .arg(QLatin1String(what), name)
                       .arg(maxIdentifierLength));
    if (isReservedWord(name))
        fail(line, QStringLiteral("%1 name '%2' is a reserved word").arg(QLatin1String(what), name));
}

// "NAME" or a numbered series "NAME1..10" -> the names.
QStringList expandNames(int line, const QString& token) {
    static const QRegularExpression range(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*?)(\\d+)\\.\\.(\\d+)$"));
    const QRegularExpressionMatch m = range.match(token);
    if (!m.hasMatch()) {
        if (token.contains(QLatin1String("..")))
            fail(line, QStringLiteral("bad numbered series '%1' (write NAME1..10)").arg(token));
        return {token};
    }
    const int from = m.captured(2).toInt();
    const int to = m.captured(3).toInt();
    if (from > to || to - from > 100)
        fail(line, QStringLiteral("bad numbered series '%1'").arg(token));
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << m.captured(1) + QString::number(i);
    return names;
}

// Splits "A, B , C" into names; empty parts are an error.
QStringList splitList(int line, const QString& text) {
    QStringList parts;
    for (const QString& p : text.split(QLatin1Char(','))) {
        const QString t = p.trimmed();
        if (t.isEmpty())
            fail(line, QStringLiteral("empty entry in the list '%1'").arg(text));
        parts << t;
    }
    return parts;
}

// The line without its comment (a "#" outside quotes), trimmed.
QString stripComment(int line, const QString& raw) {
    bool quoted = false;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (raw[i] == QLatin1Char('#') && !quoted)
            return raw.left(i).trimmed();
    }
    if (quoted)
        fail(line, QStringLiteral("text value without closing quote"));
    return raw.trimmed();
}

// NULL, an integer, a decimal number or 'text'. Text is printable ASCII without backslash, so
// that it reads the same in every SQL dialect and connection character set.
QVariant parseLiteral(int line, const QString& text) {
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    static const QRegularExpression integer(QStringLiteral("^-?\\d{1,18}$"));
    static const QRegularExpression decimal(QStringLiteral("^-?\\d{1,15}\\.\\d{1,15}$"));
    if (integer.match(text).hasMatch())
        return QVariant(text.toLongLong());
    if (decimal.match(text).hasMatch()) {
        const QString digits = QString(text).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
        if (QString(digits).remove(QRegularExpression(QStringLiteral("^0+"))).size() > 15)
            fail(line, QStringLiteral("number '%1' has more than 15 significant digits").arg(text));
        return QVariant(text.toDouble());
    }
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
        QString value;
        const QString inner = text.mid(1, text.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            const QChar c = inner[i];
            if (c == QLatin1Char('\'')) {
                if (i + 1 < inner.size() && inner[i + 1] == QLatin1Char('\'')) {
                    value += c;
                    ++i;
                    continue;
                }
                fail(line, QStringLiteral("a quote inside a text value is written ''"));
            }
            if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('\\'))
                fail(line, QStringLiteral("text values hold printable ASCII characters without backslash"));
            value += c;
        }
        return QVariant(value);
    }
    fail(line, QStringLiteral("bad value '%1' (NULL, a number or 'text')").arg(text));
}

// SQL type of a column in each dialect ("text" takes its width).
struct TypeName {
    const char* word;
    const char* firebird;
    const char* mysql;
};

constexpr TypeName typeNames[] = {
    {"text", "VARCHAR(%1)", "VARCHAR(%1)"},
    {"float", "DOUBLE PRECISION", "DOUBLE"},
    {"integer", "INTEGER", "INT"},
    {"smallint", "SMALLINT", "SMALLINT"},
    {"bigint", "BIGINT", "BIGINT"},
    {"timestamp", "TIMESTAMP", "DATETIME"},
    {"date", "DATE", "DATE"},
    {"longtext", "BLOB SUB_TYPE TEXT", "LONGTEXT"},
};

QString sqlType(const ColumnDef& c, Dialect dialect) {
    for (const TypeName& t : typeNames) {
        if (c.type == QLatin1String(t.word)) {
            const QString name = QLatin1String(dialect == Dialect::Firebird ? t.firebird : t.mysql);
            return c.type == QLatin1String("text") ? name.arg(c.width) : name;
        }
    }
    throw std::logic_error("unknown column type");
}

QString primaryKeyName(const QString& table) {
    return QStringLiteral("PK_") + table.toUpper();
}

struct NamedDatabase {
    const char* name;
    DatabaseKind kind;
};

constexpr NamedDatabase databaseNames[] = {
    {"TOLVEXLG", DatabaseKind::Lager},
    {"TOLLGPRV", DatabaseKind::LagerPrivat},
    {"TOLVEXKD", DatabaseKind::Kunden},
    {"TOLKDPRV", DatabaseKind::KundenPrivat},
};

} // namespace

QString databaseNameOf(DatabaseKind kind) {
    for (const NamedDatabase& d : databaseNames)
        if (d.kind == kind)
            return QLatin1String(d.name);
    return {};
}

QString fileNameOf(DatabaseKind kind) {
    return databaseNameOf(kind) + QStringLiteral(".GDB");
}

const ColumnDef* TableDef::column(const QString& name) const {
    for (const ColumnDef& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableDef::columnNames() const {
    QStringList names;
    for (const ColumnDef& c : columns)
        names << c.name;
    return names;
}

bool SeedRow::has(const QString& column) const {
    return columns.contains(column, Qt::CaseInsensitive);
}

QVariant SeedRow::value(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return values[i];
    return {};
}

// ---------------------------------------------------------------------------------------------
// Parser

class SchemaParser {
public:
    Schema run(const QString& text);

private:
    struct Item { // a column, or the columns of another table
        int line = 0;
        ColumnDef column;
        QString includeTable;
        QStringList except;
    };
    struct Constraint {
        int line = 0;
        IndexDef def;
    };
    struct Table {
        DatabaseKind db{};
        int line = 0;
        QString name;
        QList<Item> items;
        int keyLine = 0;
        QStringList primaryKey;
        QList<Constraint> uniques, indexes;
        // resolution
        int state = 0; // 0 not yet, 1 in progress, 2 done
        QList<ColumnDef> columns;
        QList<int> columnLines;
    };
    struct Value {
        int line = 0;
        QString column;
        QVariant value;
    };
    struct Row {
        DatabaseKind db{};
        int line = 0;
        QString table;
        QList<Value> values;
    };

    void parseLine(int line, const QString& text);
    void parseColumn(int line, const QString& text);
    void parseRowValue(int line, const QString& text);
    Table& currentTable(int line);
    Table* findTable(const QString& name);
    void resolve(Table& t);
    void validate(Table& t);
    SeedRow validateRow(const Row& r);

    QList<Table> m_tables; // in file order
    QList<Row> m_rows;
    bool m_haveDatabase = false;
    DatabaseKind m_db{};
    QSet<DatabaseKind> m_seenDatabases;
    enum class Mode { None, Table, Row } m_mode = Mode::None;
};

SchemaParser::Table& SchemaParser::currentTable(int line) {
    if (m_mode != Mode::Table || m_tables.isEmpty())
        fail(line, QStringLiteral("this line belongs inside a table"));
    return m_tables.last();
}

SchemaParser::Table* SchemaParser::findTable(const QString& name) {
    for (Table& t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Schema SchemaParser::run(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString t = stripComment(i + 1, raw);
        if (!t.isEmpty())
            parseLine(i + 1, t);
    }
    if (m_tables.isEmpty())
        fail(lines.size(), QStringLiteral("no tables defined"));

    for (Table& t : m_tables)
        resolve(t);

    // Constraint and index names are unique within a database; a column name has one spelling.
    QHash<QString, int> constraintNames; // "<db>/<NAME>" -> line
    QHash<QString, QString> spelling;    // upper-case column name -> spelling
    for (Table& t : m_tables) {
        validate(t);
        QList<QPair<QString, int>> names;
        if (!t.primaryKey.isEmpty())
            names.append({primaryKeyName(t.name), t.keyLine});
        for (const Constraint& c : t.uniques)
            names.append({c.def.name, c.line});
        for (const Constraint& c : t.indexes)
            names.append({c.def.name, c.line});
        for (const auto& [name, line] : names) {
            checkName(line, name, "index");
            const QString key = databaseNameOf(t.db) + QLatin1Char('/') + name.toUpper();
            if (constraintNames.contains(key))
                fail(line, QStringLiteral("index name %1 is used twice in %2 (first in line %3)")
                               .arg(name, databaseNameOf(t.db))
                               .arg(constraintNames.value(key)));
            constraintNames.insert(key, line);
        }
        for (int i = 0; i < t.columns.size(); ++i) {
            const QString& n = t.columns[i].name;
            const QString known = spelling.value(n.toUpper());
            if (!known.isEmpty() && known != n)
                fail(t.columnLines[i], QStringLiteral("column %1 is spelled %2 elsewhere").arg(n, known));
            spelling.insert(n.toUpper(), n);
        }
    }

    Schema schema;
    for (const NamedDatabase& d : databaseNames)
        schema.m_databases[d.kind] = {};
    for (const Table& t : m_tables) {
        TableDef def;
        def.name = t.name;
        def.columns = t.columns;
        def.primaryKey = t.primaryKey;
        for (const Constraint& c : t.uniques)
            def.uniques << c.def;
        for (const Constraint& c : t.indexes)
            def.indexes << c.def;
        schema.m_databases[t.db].tables << def;
    }
    for (const Row& r : m_rows)
        schema.m_databases[r.db].rows << validateRow(r);
    return schema;
}

void SchemaParser::parseLine(int line, const QString& text) {
    static const QRegularExpression database(QStringLiteral("^database\\s+(\\S+)$"));
    static const QRegularExpression table(QStringLiteral("^table\\s+(\\S+)$"));
    static const QRegularExpression row(QStringLiteral("^row\\s+(\\S+)$"));
    static const QRegularExpression primary(QStringLiteral("^primary\\s+key\\s*\\((.*)\\)$"));
    static const QRegularExpression unique(QStringLiteral("^unique\\s+(\\S+)\\s*\\((.*)\\)$"));
    static const QRegularExpression index(QStringLiteral("^index\\s+(\\S+)\\s*\\((.*)\\)$"));
    static const QRegularExpression columnsOf(
        QStringLiteral("^columns\\s+of\\s+(\\S+)(?:\\s+except\\s+(.+))?$"));
    QRegularExpressionMatch m;

    if ((m = database.match(text)).hasMatch()) {
        bool found = false;
        for (const NamedDatabase& d : databaseNames) {
            if (m.captured(1) == QLatin1String(d.name)) {
                if (m_seenDatabases.contains(d.kind))
                    fail(line, QStringLiteral("database %1 is started twice").arg(m.captured(1)));
                m_seenDatabases.insert(d.kind);
                m_db = d.kind;
                found = true;
            }
        }
        if (!found)
            fail(line, QStringLiteral("unknown database '%1' (TOLVEXLG, TOLLGPRV, TOLVEXKD or TOLKDPRV)")
                           .arg(m.captured(1)));
        m_haveDatabase = true;
        m_mode = Mode::None;
        return;
    }
    if ((m = table.match(text)).hasMatch()) {
        if (!m_haveDatabase)
            fail(line, QStringLiteral("a table needs a 'database' line before it"));
        const QString name = m.captured(1);
        checkName(line, name, "table");
        if (const Table* other = findTable(name))
            fail(line,
                 QStringLiteral("table %1 is defined twice (first in line %2)").arg(name).arg(other->line));
        Table t;
        t.db = m_db;
        t.line = line;
        t.name = name;
        m_tables << t;
        m_mode = Mode::Table;
        return;
    }
    if ((m = row.match(text)).hasMatch()) {
        if (!m_haveDatabase)
            fail(line, QStringLiteral("a row needs a 'database' line before it"));
        const Table* t = findTable(m.captured(1));
        if (!t || t->db != m_db)
            fail(line,
                 QStringLiteral("row of unknown table '%1' (define the table first, in the same database)")
                     .arg(m.captured(1)));
        Row r;
        r.db = m_db;
        r.line = line;
        r.table = t->name;
        m_rows << r;
        m_mode = Mode::Row;
        return;
    }
    if (m_mode == Mode::Row) {
        parseRowValue(line, text);
        return;
    }
    if ((m = primary.match(text)).hasMatch()) {
        Table& t = currentTable(line);
        if (!t.primaryKey.isEmpty())
            fail(line, QStringLiteral("table %1 has a primary key already").arg(t.name));
        t.primaryKey = splitList(line, m.captured(1));
        t.keyLine = line;
        return;
    }
    if ((m = unique.match(text)).hasMatch()) {
        Table& t = currentTable(line);
        t.uniques << Constraint{line, IndexDef{m.captured(1), splitList(line, m.captured(2)), false}};
        return;
    }
    if ((m = index.match(text)).hasMatch()) {
        Table& t = currentTable(line);
        IndexDef def;
        def.name = m.captured(1);
        bool first = true;
        for (const QString& part : splitList(line, m.captured(2))) {
            const QStringList words = part.split(QRegularExpression(QStringLiteral("\\s+")));
            bool desc = false;
            if (words.size() == 2 && (words[1] == QLatin1String("asc") || words[1] == QLatin1String("desc")))
                desc = words[1] == QLatin1String("desc");
            else if (words.size() != 1)
                fail(line, QStringLiteral("bad index column '%1' (COLUMN [asc|desc])").arg(part));
            if (!first && desc != def.descending)
                fail(line,
                     QStringLiteral("all columns of index %1 must run in the same direction").arg(def.name));
            def.descending = desc;
            def.columns << words[0];
            first = false;
        }
        t.indexes << Constraint{line, def};
        return;
    }
    if ((m = columnsOf.match(text)).hasMatch()) {
        Table& t = currentTable(line);
        Item item;
        item.line = line;
        item.includeTable = m.captured(1);
        if (m.hasCaptured(2))
            item.except = splitList(line, m.captured(2));
        t.items << item;
        return;
    }
    parseColumn(line, text);
}

void SchemaParser::parseColumn(int line, const QString& text) {
    Table& t = currentTable(line);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    if (words.size() < 2)
        fail(line, QStringLiteral("unknown statement '%1'").arg(text));

    ColumnDef c;
    static const QRegularExpression textType(QStringLiteral("^text\\((\\d+)\\)$"));
    const QRegularExpressionMatch tm = textType.match(words[1]);
    if (tm.hasMatch()) {
        c.type = QStringLiteral("text");
        c.width = tm.captured(1).toInt();
        if (c.width < 1 || c.width > 32765)
            fail(line, QStringLiteral("text width %1 out of range 1..32765").arg(tm.captured(1)));
    } else if (words[1] != QLatin1String("text") &&
               std::any_of(std::begin(typeNames), std::end(typeNames),
                           [&](const TypeName& t) { return words[1] == QLatin1String(t.word); })) {
        c.type = words[1];
    } else {
        fail(line, QStringLiteral("unknown type '%1' (text(n), float, integer, smallint, bigint, timestamp, "
                                  "date, longtext)")
                       .arg(words[1]));
    }
    for (int i = 2; i < words.size(); ++i) {
        if (words[i] == QLatin1String("required"))
            c.required = true;
        else if (words[i] == QLatin1String("identity"))
            c.identity = true;
        else
            fail(line, QStringLiteral("unknown column flag '%1' (required, identity)").arg(words[i]));
    }
    if (c.identity) {
        if (c.type != QLatin1String("bigint") && c.type != QLatin1String("integer"))
            fail(line, QStringLiteral("an identity column is bigint or integer"));
        c.required = true;
    }
    for (const QString& name : expandNames(line, words[0])) {
        checkName(line, name, "column");
        Item item;
        item.line = line;
        item.column = c;
        item.column.name = name;
        t.items << item;
    }
}

void SchemaParser::parseRowValue(int line, const QString& text) {
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        fail(line, QStringLiteral("a row line reads COLUMN = value"));
    const QString lhs = text.left(eq).trimmed();
    const QVariant value = parseLiteral(line, text.mid(eq + 1).trimmed());
    for (const QString& name : expandNames(line, lhs)) {
        if (!isIdentifier(name))
            fail(line, QStringLiteral("'%1' is no valid column name").arg(name));
        m_rows.last().values << Value{line, name, value};
    }
}

void SchemaParser::resolve(Table& t) {
    if (t.state == 2)
        return;
    if (t.state == 1)
        fail(t.line, QStringLiteral("table %1 includes its own columns ('columns of' loop)").arg(t.name));
    t.state = 1;
    for (const Item& item : t.items) {
        if (item.includeTable.isEmpty()) {
            t.columns << item.column;
            t.columnLines << item.line;
            continue;
        }
        Table* source = findTable(item.includeTable);
        if (!source)
            fail(item.line, QStringLiteral("columns of unknown table '%1'").arg(item.includeTable));
        resolve(*source);
        for (const QString& ex : item.except)
            if (!std::any_of(source->columns.begin(), source->columns.end(), [&](const ColumnDef& c) {
                    return c.name.compare(ex, Qt::CaseInsensitive) == 0;
                }))
                fail(item.line,
                     QStringLiteral("table %1 has no column %2 to leave out").arg(source->name, ex));
        for (const ColumnDef& c : source->columns) {
            if (item.except.contains(c.name, Qt::CaseInsensitive))
                continue;
            t.columns << c;
            t.columnLines << item.line;
        }
    }
    t.state = 2;
}

void SchemaParser::validate(Table& t) {
    if (t.columns.isEmpty())
        fail(t.line, QStringLiteral("table %1 has no columns").arg(t.name));
    QHash<QString, int> seen;
    for (int i = 0; i < t.columns.size(); ++i) {
        const QString key = t.columns[i].name.toUpper();
        if (seen.contains(key))
            fail(t.columnLines[i],
                 QStringLiteral("column %1 appears twice in table %2").arg(t.columns[i].name, t.name));
        seen.insert(key, i);
    }
    auto columnOf = [&](int line, const QString& name) -> ColumnDef& {
        const auto it = seen.constFind(name.toUpper());
        if (it == seen.constEnd())
            fail(line, QStringLiteral("table %1 has no column %2").arg(t.name, name));
        return t.columns[*it];
    };
    auto checkColumns = [&](int line, QStringList& columns) {
        QSet<QString> once;
        for (QString& c : columns) {
            c = columnOf(line, c).name; // the column's own spelling
            if (once.contains(c))
                fail(line, QStringLiteral("column %1 is named twice").arg(c));
            once.insert(c);
        }
    };
    checkColumns(t.keyLine, t.primaryKey);
    for (const QString& k : t.primaryKey)
        if (!columnOf(t.keyLine, k).required)
            fail(t.keyLine, QStringLiteral("primary key column %1 must be required").arg(k));
    for (Constraint& c : t.uniques)
        checkColumns(c.line, c.def.columns);
    for (Constraint& c : t.indexes)
        checkColumns(c.line, c.def.columns);
    for (int i = 0; i < t.columns.size(); ++i) {
        if (!t.columns[i].identity)
            continue;
        if (t.primaryKey != QStringList{t.columns[i].name})
            fail(t.columnLines[i], QStringLiteral("identity column %1 must be the whole primary key of %2")
                                       .arg(t.columns[i].name, t.name));
    }
}

SeedRow SchemaParser::validateRow(const Row& r) {
    const Table* t = findTable(r.table);
    SeedRow row;
    row.table = t->name;
    for (const Value& v : r.values) {
        const auto it = std::find_if(t->columns.begin(), t->columns.end(), [&](const ColumnDef& c) {
            return c.name.compare(v.column, Qt::CaseInsensitive) == 0;
        });
        if (it == t->columns.end())
            fail(v.line, QStringLiteral("table %1 has no column %2").arg(t->name, v.column));
        const ColumnDef& c = *it;
        if (row.columns.contains(c.name))
            fail(v.line, QStringLiteral("column %1 is given twice in this row").arg(c.name));
        if (c.identity)
            fail(v.line, QStringLiteral("identity column %1 takes no value").arg(c.name));
        const QVariant& x = v.value;
        if (x.isNull()) {
            if (c.required)
                fail(v.line, QStringLiteral("required column %1 cannot be NULL").arg(c.name));
        } else if (c.isText()) {
            if (x.typeId() != QMetaType::QString)
                fail(v.line, QStringLiteral("column %1 takes a 'text' value").arg(c.name));
            if (c.width > 0 && x.toString().size() > c.width)
                fail(v.line, QStringLiteral("text is longer than %1 characters of column %2")
                                 .arg(c.width)
                                 .arg(c.name));
        } else if (c.type == QLatin1String("float")) {
            if (x.typeId() == QMetaType::QString)
                fail(v.line, QStringLiteral("column %1 takes a number").arg(c.name));
        } else if (c.type == QLatin1String("integer") || c.type == QLatin1String("smallint") ||
                   c.type == QLatin1String("bigint")) {
            if (x.typeId() != QMetaType::LongLong)
                fail(v.line, QStringLiteral("column %1 takes a whole number").arg(c.name));
            const qlonglong n = x.toLongLong();
            const bool fits =
                c.type == QLatin1String("smallint") ? (n >= -32768 && n <= 32767)
                : c.type == QLatin1String("integer")
                    ? (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
                    : true;
            if (!fits)
                fail(v.line, QStringLiteral("%1 is out of the range of column %2").arg(n).arg(c.name));
        } else {
            fail(v.line, QStringLiteral("column %1 (%2) takes only NULL here").arg(c.name, c.type));
        }
        row.columns << c.name;
        row.values << x;
    }
    for (const ColumnDef& c : t->columns)
        if (c.required && !c.identity && !row.columns.contains(c.name))
            fail(r.line,
                 QStringLiteral("row of %1 gives no value for required column %2").arg(t->name, c.name));
    if (row.columns.isEmpty())
        fail(r.line, QStringLiteral("row of %1 has no values").arg(t->name));
    return row;
}

// ---------------------------------------------------------------------------------------------
// Schema

Schema Schema::parse(const QString& text) {
    SchemaParser parser;
    return parser.run(text);
}

const Schema& Schema::builtIn() {
    static const Schema schema = [] {
        initSchemaResource();
        QFile f(QStringLiteral(":/schema/tables.def"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("resource :/schema/tables.def is missing");
        return parse(QString::fromUtf8(f.readAll()));
    }();
    return schema;
}

QList<TableDef> Schema::tables(DatabaseKind kind) const {
    return m_databases.value(kind).tables;
}

const TableDef* Schema::table(DatabaseKind kind, const QString& name) const {
    const auto it = m_databases.constFind(kind);
    if (it == m_databases.constEnd())
        return nullptr;
    for (const TableDef& t : it->tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QList<SeedRow> Schema::rows(DatabaseKind kind) const {
    return m_databases.value(kind).rows;
}

QString sqlLiteral(const QVariant& value, Dialect dialect) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw std::invalid_argument("sqlLiteral: number is not finite");
        return QString::number(d, 'g', 15);
    }
    default:
        break;
    }
    QString s = value.toString();
    if (dialect == Dialect::MySql)
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QStringList Schema::ddl(DatabaseKind kind, Dialect dialect) const {
    const bool fb = dialect == Dialect::Firebird;
    const QList<TableDef> all = tables(kind);
    QStringList statements;
    for (const TableDef& t : all) {
        qsizetype nameWidth = 0;
        for (const ColumnDef& c : t.columns)
            nameWidth = std::max(nameWidth, c.name.size());
        QStringList parts;
        for (const ColumnDef& c : t.columns) {
            QString line = QStringLiteral("    ") + c.name.leftJustified(nameWidth) + QLatin1Char(' ') +
                           sqlType(c, dialect);
            if (fb && c.identity)
                line += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            if (c.required)
                line += QStringLiteral(" NOT NULL");
            if (!fb && c.identity)
                line += QStringLiteral(" AUTO_INCREMENT");
            parts << line;
        }
        if (!t.primaryKey.isEmpty())
            parts << QStringLiteral("    CONSTRAINT %1 PRIMARY KEY (%2)")
                         .arg(primaryKeyName(t.name), t.primaryKey.join(QStringLiteral(", ")));
        for (const IndexDef& u : t.uniques)
            parts << QStringLiteral("    CONSTRAINT %1 UNIQUE (%2)")
                         .arg(u.name, u.columns.join(QStringLiteral(", ")));
        QString create =
            QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(t.name, parts.join(QStringLiteral(",\n")));
        if (!fb)
            create += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_bin");
        statements << create;
    }
    for (const TableDef& t : all) {
        for (const IndexDef& ix : t.indexes) {
            if (fb) {
                statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                  .arg(ix.descending ? QStringLiteral("DESCENDING ") : QString(), ix.name,
                                       t.name, ix.columns.join(QStringLiteral(", ")));
            } else {
                // InnoDB reads an index backwards as fast as forwards: of two indexes that differ
                // only in direction (both are needed by Firebird) the first one serves MariaDB.
                const bool twin = std::any_of(t.indexes.begin(), t.indexes.end(), [&](const IndexDef& other) {
                    return &other < &ix && other.columns == ix.columns;
                });
                if (twin)
                    continue;
                QStringList cols = ix.columns;
                if (ix.descending)
                    for (QString& c : cols)
                        c += QStringLiteral(" DESC");
                statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                  .arg(ix.name, t.name, cols.join(QStringLiteral(", ")));
            }
        }
    }
    for (const SeedRow& r : rows(kind)) {
        QStringList values;
        for (const QVariant& v : r.values)
            values << sqlLiteral(v, dialect);
        statements << QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                          .arg(r.table, r.columns.join(QStringLiteral(", ")),
                               values.join(QStringLiteral(", ")));
    }
    return statements;
}

void createSchema(const Connection& conn, DatabaseKind kind) {
    const QStringList statements = Schema::builtIn().ddl(kind, conn.dialect());
    for (const QString& sql : statements) {
        Query q(conn,
                QStringLiteral("Fehler beim Anlegen der Datenbanktabellen (%1)").arg(databaseNameOf(kind)));
        q.exec(sql);
    }
}

// ---------------------------------------------------------------------------------------------
// Generated files

namespace {

QString sqlFile(const Schema& schema, DatabaseKind kind, Dialect dialect) {
    const bool fb = dialect == Dialect::Firebird;
    QString out;
    out += QStringLiteral("-- Generated by tolvex-schemagen from schema/tables.def - do not edit.\n");
    if (fb)
        out += QStringLiteral("-- %1 for Firebird 3: a database with page size 8192 and\n"
                              "-- DEFAULT CHARACTER SET ISO8859_1 (every text column takes it over).\n")
                   .arg(fileNameOf(kind));
    else
        out +=
            QStringLiteral("-- %1 for MariaDB: a schema on a server started with lower_case_table_names=1;\n"
                           "-- every table is InnoDB with latin1 and the binary collation latin1_bin.\n")
                .arg(databaseNameOf(kind));
    for (const QString& s : schema.ddl(kind, dialect))
        out += QLatin1Char('\n') + s + QStringLiteral(";\n");
    if (fb)
        out += QStringLiteral("\nCOMMIT;\n");
    return out;
}

QString namesHeader(const Schema& schema) {
    QString out;
    out += QStringLiteral(
        "// Generated by tolvex-schemagen from schema/tables.def - do not edit.\n"
        "// One constant per table and per column, so that every name has one spelling in the\n"
        "// code. SQL text uses the names unquoted.\n"
        "#pragma once\n\n"
        "namespace tolvex::db::tbl {\n");
    QMap<QString, QString> columns; // upper-case -> spelling, sorted
    for (DatabaseKind kind : allDatabaseKinds) {
        out += QStringLiteral("// %1\n").arg(fileNameOf(kind));
        for (const TableDef& t : schema.tables(kind)) {
            out += QStringLiteral("inline constexpr char %1[] = \"%1\";\n").arg(t.name);
            for (const ColumnDef& c : t.columns)
                columns.insert(c.name.toUpper(), c.name);
        }
    }
    out += QStringLiteral("} // namespace tolvex::db::tbl\n\nnamespace tolvex::db::col {\n");
    for (const QString& name : columns)
        out += QStringLiteral("inline constexpr char %1[] = \"%1\";\n").arg(name);
    out += QStringLiteral("} // namespace tolvex::db::col\n");
    return out;
}

} // namespace

QMap<QString, QString> generatedSchemaFiles(const Schema& schema) {
    QMap<QString, QString> files;
    for (DatabaseKind kind : allDatabaseKinds) {
        files.insert(QStringLiteral("schema/firebird/%1.sql").arg(databaseNameOf(kind)),
                     sqlFile(schema, kind, Dialect::Firebird));
        files.insert(QStringLiteral("schema/mariadb/%1.sql").arg(databaseNameOf(kind)),
                     sqlFile(schema, kind, Dialect::MySql));
    }
    files.insert(QStringLiteral("src/core/db/names.h"), namesHeader(schema));
    return files;
}

} // namespace tolvex::db
