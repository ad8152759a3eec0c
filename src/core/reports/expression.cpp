/*
 * Evaluates report expressions and text templates against a Scope. A Scope has three name tables,
 * searched in this order: fields, variables, system values. A recursive-descent Parser turns the
 * source into a tree of immutable shared Nodes. From lowest to highest binding, the levels are:
 * or, and, not, comparison, &, + and -, * and /, unary sign, primary. Both the nesting and the
 * tree depth are limited. eval walks that tree against a Scope. Expression::compile must run
 * before evaluate, names or isPlainName mean anything. Template splits text into literal parts and
 * {expression|format} parts, compiles each expression, and concatenates the formatted results.
 */
#include "expression.h"
#include "settings/messages.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tolvex::reports {

// ---------------------------------------------------------------- Scope

void Scope::defineField(const QString& name, const QVariant& value) {
    // The value is stored under key(name), the form find() expects. A repeated name replaces the
    // earlier value. A field shadows a variable or system value with the same key.
    m_fields.insert(key(name), limitContent(value));
}

void Scope::defineVariable(const QString& name, const QVariant& value) {
    m_variables.insert(key(name), limitContent(value));
}

void Scope::setSystem(const QString& name, const QVariant& value) {
    // Unlike fields and variables, system values are stored without passing through limitContent.
    m_system.insert(key(name), value);
}

// k must already be a key() result. Names in a compiled tree are keyed at parse time, so eval can
// call this directly.
const QVariant* Scope::find(const QString& k) const {
    if (auto it = m_fields.constFind(k); it != m_fields.constEnd())
        return &it.value();
    if (auto it = m_variables.constFind(k); it != m_variables.constEnd())
        return &it.value();
    if (auto it = m_system.constFind(k); it != m_system.constEnd())
        return &it.value();
    return nullptr;
}

bool Scope::hasField(const QString& name) const {
    return m_fields.contains(key(name));
}

QVariant Scope::value(const QString& name) const {
    const QVariant* v = find(key(name));
    return v ? *v : QVariant();
}

// ---------------------------------------------------------------- nodes

struct Expression::Node {
    enum class Kind { Literal, Name, Neg, Not, Binary, Call } kind;
    QVariant literal;
    QString name; // upper-cased name, operator or function
    // Literal and Name nodes have no children. Neg and Not have one. Binary has two, left then
    // right. Call has one per argument, which is none for heute.
    std::vector<std::shared_ptr<const Node>> children;
    int depth = 1; // levels of the tree below and including this node
};

using NodePtr = std::shared_ptr<const Expression::Node>;

namespace {

// Names may start with a letter, '_', '@' or '$'. They may go on with digits and '.', so "a.b" is
// one name. Text that starts with a digit is read as a number.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('$');
}

bool isNameChar(QChar c) {
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('.');
}

// The parser descends once per level of nesting and the evaluation once per level of the tree
// (a chain a+b+c… adds a level per operator): both are bounded, so that no expression a project
// holds can exhaust the stack. The length bound keeps a hostile project's expressions and
// their messages small.
constexpr int MaxExpressionDepth = 200;
constexpr int MaxExpressionLength = 64 * 1024;
// How much of an expression a message quotes.
constexpr int QuotedExpressionLength = 100;

// Holds a reference to the source, so the string must outlive the parser. Each parse level returns
// null once an error has been recorded, and the callers pass that null up.
class Parser {
public:
    explicit Parser(const QString& s) : m_s(s) {}

    NodePtr parse(QString* error) {
        NodePtr n;
        // An overlong source is rejected before any parsing, so n stays null and only the length
        // error is reported.
        if (m_s.size() > MaxExpressionLength)
            fail(settings::message(msgkey::ReportAusdruckZuLang).arg(MaxExpressionLength));
        else
            n = parseOr();
        skipSpace();
        // Text left over after a complete expression is an error at its first character. Example:
        // "1 2" fails at "2".
        if (n && m_pos < m_s.size())
            fail(settings::message(msgkey::ReportAusdruckZeichen).arg(m_s.at(m_pos)));
        if (!m_error.isEmpty()) {
            const QString quoted =
                m_s.size() > QuotedExpressionLength ? m_s.left(QuotedExpressionLength) + QChar(0x2026) : m_s;
            *error =
                QStringLiteral("Ausdruck \"%1\", Stelle %2: %3").arg(quoted).arg(m_errorPos + 1).arg(m_error);
            return nullptr;
        }
        return n;
    }

private:
    // One level of nesting (parentheses, function arguments, signs, "nicht") while it is parsed.
    class Level {
    public:
        // Nesting is counted up on entry and down when the Level leaves scope, so every return
        // path restores the count.
        explicit Level(Parser& p) : m_p(p) { ++m_p.m_nesting; }
        ~Level() { --m_p.m_nesting; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        // False (and the parse failed) when the nesting is too deep.
        bool ok() { return m_p.m_nesting <= MaxExpressionDepth || m_p.tooDeep(); }

    private:
        Parser& m_p;
    };
    // It returns false so that ok() can call it inside its || and still report the failure.
    bool tooDeep() {
        fail(settings::message(msgkey::ReportAusdruckZuTief).arg(MaxExpressionDepth));
        return false;
    }

    // The first error wins, and its position is m_pos at that moment. Callers that want the error
    // at the start of a token reset m_pos before calling.
    void fail(const QString& msg) {
        if (m_error.isEmpty()) {
            m_error = msg;
            m_errorPos = m_pos;
        }
    }
    void skipSpace() {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Matches case-insensitively and only as a whole word. Example: "oderwert" is a name, not the
    // keyword, because a name character follows. The position does not move.
    bool peekWord(const char* word) {
        skipSpace();
        const QString w = QString::fromLatin1(word);
        if (m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int end = m_pos + w.size();
        return end >= m_s.size() || !isNameChar(m_s.at(end));
    }
    // Each keyword has two accepted spellings. The position advances by the length of the spelling
    // that matched.
    bool takeWord(const char* a, const char* b) {
        for (const char* w : {a, b}) {
            if (peekWord(w)) {
                m_pos += int(qstrlen(w));
                return true;
            }
        }
        return false;
    }
    // Unlike peekWord, this matches case-sensitively and checks no word boundary.
    bool take(const char* op) {
        skipSpace();
        const QString o = QString::fromLatin1(op);
        if (m_s.mid(m_pos, o.size()) == o) {
            m_pos += o.size();
            return true;
        }
        return false;
    }
    NodePtr make(Expression::Node::Kind kind, QString name, std::vector<NodePtr> children) {
        int depth = 1;
        for (const NodePtr& c : children)
            depth = std::max(depth, c->depth + 1);
        // The depth limit is what bounds the recursion of eval. A chain of 200 additions already
        // yields a depth of 201 and is rejected.
        if (depth > MaxExpressionDepth) {
            tooDeep();
            return nullptr;
        }
        auto n = std::make_shared<Expression::Node>();
        n->kind = kind;
        n->name = std::move(name);
        n->children = std::move(children);
        n->depth = depth;
        return n;
    }
    NodePtr binary(const QString& op, NodePtr l, NodePtr r) {
        // A null operand means an error is already recorded, so no node is built.
        if (!l || !r)
            return nullptr;
        return make(Expression::Node::Kind::Binary, op, {std::move(l), std::move(r)});
    }

    NodePtr parseOr() {
        // Whole expressions, parenthesised parts and function arguments all enter here, so this
        // Level counts every bracket and argument nesting.
        Level level(*this);
        if (!level.ok())
            return nullptr;
        NodePtr l = parseAnd();
        while (l && takeWord("oder", "or"))
            l = binary(QStringLiteral("or"), l, parseAnd());
        return l;
    }
    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (l && takeWord("und", "and"))
            l = binary(QStringLiteral("and"), l, parseNot());
        return l;
    }
    NodePtr parseNot() {
        // not binds looser than comparisons, so "not a = b" means not (a = b). Each further not
        // adds a nesting level.
        if (takeWord("nicht", "not")) {
            Level level(*this);
            if (!level.ok())
                return nullptr;
            NodePtr c = parseNot();
            return c ? make(Expression::Node::Kind::Not, {}, {c}) : nullptr;
        }
        return parseCompare();
    }
    NodePtr parseCompare() {
        NodePtr l = parseConcat();
        if (!l)
            return l;
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        // "!=" is stored as "<>", so eval handles a single form.
        for (const char* op : {"<>", "!=", "<=", ">=", "=", "<", ">"}) {
            if (take(op)) {
                QString o = QString::fromLatin1(op);
                if (o == QLatin1String("!="))
                    o = QStringLiteral("<>");
                // Only one comparison is read per level. In "a < b < c" the second "<" is left
                // over, and parse reports it as an unexpected character.
                return binary(o, l, parseConcat());
            }
        }
        return l;
    }
    NodePtr parseConcat() {
        NodePtr l = parseAdd();
        // & binds looser than + and -, so "a & 1 + 2" joins a with 3.
        while (l && take("&"))
            l = binary(QStringLiteral("&"), l, parseAdd());
        return l;
    }
    NodePtr parseAdd() {
        NodePtr l = parseMul();
        // The loop builds a left-associative tree, so "10 - 3 - 2" is (10 - 3) - 2 = 5.
        while (l) {
            if (take("+"))
                l = binary(QStringLiteral("+"), l, parseMul());
            else if (take("-"))
                l = binary(QStringLiteral("-"), l, parseMul());
            else
                break;
        }
        return l;
    }
    NodePtr parseMul() {
        NodePtr l = parseUnary();
        while (l) {
            if (take("*"))
                l = binary(QStringLiteral("*"), l, parseUnary());
            else if (take("/"))
                l = binary(QStringLiteral("/"), l, parseUnary());
            else
                break;
        }
        return l;
    }
    NodePtr parseUnary() {
        // The sign binds tighter than * and /, so "-2 * 3" is (-2) * 3, and "2 * -3" is allowed. A
        // "+" only passes its operand through.
        if (take("-") || take("+")) {
            // take advanced by exactly one character, so the sign that matched is right before
            // m_pos.
            const bool minus = m_s.at(m_pos - 1) == QLatin1Char('-');
            Level level(*this);
            if (!level.ok())
                return nullptr;
            NodePtr c = parseUnary();
            return c && minus ? make(Expression::Node::Kind::Neg, {}, {c}) : c;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary() {
        skipSpace();
        if (m_pos >= m_s.size()) {
            fail(settings::message(msgkey::ReportAusdruckUnvollstaendig));
            return nullptr;
        }
        const QChar c = m_s.at(m_pos);
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr n = parseOr();
            // When parseOr failed, its own error is kept instead of a missing ")".
            if (n && !take(")")) {
                fail(settings::message(msgkey::ReportAusdruckFehlt).arg(QLatin1Char(')')));
                return nullptr;
            }
            return n;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = ++m_pos;
            QString text;
            while (m_pos < m_s.size()) {
                if (m_s.at(m_pos) == c) {
                    // A doubled quote stands for one quote character. Example: 'it''s' gives it's.
                    if (m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == c) { // doubled quote
                        text.append(c);
                        m_pos += 2;
                        continue;
                    }
                    break;
                }
                text.append(m_s.at(m_pos++));
            }
            if (m_pos >= m_s.size()) {
                // An unterminated string is reported at its opening quote, not at the end of the
                // source.
                m_pos = start - 1;
                fail(settings::message(msgkey::ReportAusdruckAnfuehrungszeichen));
                return nullptr;
            }
            ++m_pos;
            auto n = make(Expression::Node::Kind::Literal, {}, {});
            // make returns a pointer to const. The literal is filled in right after creation,
            // before the node is shared with anything.
            std::const_pointer_cast<Expression::Node>(n)->literal = text;
            return n;
        }
        if (c == QLatin1Char('[')) { // [any name], for names that are no plain words
            const int close = m_s.indexOf(QLatin1Char(']'), m_pos + 1);
            if (close < 0) {
                fail(settings::message(msgkey::ReportAusdruckFehlt).arg(QLatin1Char(']')));
                return nullptr;
            }
            // The name runs to the first "]", so brackets do not nest. Spaces around the name are
            // trimmed.
            const QString name = m_s.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            if (name.isEmpty()) {
                fail(settings::message(msgkey::ReportAusdruckLeererName));
                return nullptr;
            }
            // The name is keyed here once, so lookups during eval need no further normalisation.
            return make(Expression::Node::Kind::Name, Scope::key(name), {});
        }
        if (c.isDigit()) {
            const int start = m_pos;
            // Only digits and "." are read, with no exponent or sign. "1.2.3" fails as a whole and
            // is reported at its first digit.
            while (m_pos < m_s.size() && (m_s.at(m_pos).isDigit() || m_s.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double d = m_s.mid(start, m_pos - start).toDouble(&ok);
            if (!ok) {
                m_pos = start;
                fail(settings::message(msgkey::ReportAusdruckZahl));
                return nullptr;
            }
            auto n = make(Expression::Node::Kind::Literal, {}, {});
            std::const_pointer_cast<Expression::Node>(n)->literal = d;
            return n;
        }
        if (isNameStart(c)) {
            const int start = m_pos;
            while (m_pos < m_s.size() && isNameChar(m_s.at(m_pos)))
                ++m_pos;
            const QString name = m_s.mid(start, m_pos - start);
            // A name followed by "(" is always a call, even with spaces in between, since take
            // skips them.
            if (take("(")) {
                std::vector<NodePtr> args;
                if (!take(")")) {
                    for (;;) {
                        NodePtr a = parseOr();
                        if (!a)
                            return nullptr;
                        args.push_back(a);
                        if (take(")"))
                            break;
                        // Arguments may be separated by ";" or ",".
                        if (!take(";") && !take(",")) {
                            fail(settings::message(msgkey::ReportAusdruckTrenner));
                            return nullptr;
                        }
                    }
                }
                // Function names are case-insensitive. Each entry gives the minimum and maximum
                // number of arguments. Unknown names and wrong argument counts are reported at the
                // function name.
                const QString fn = name.toLower();
                static const QHash<QString, QPair<int, int>> arity = {
                    {QStringLiteral("wenn"), {3, 3}},  {QStringLiteral("runden"), {1, 2}},
                    {QStringLiteral("leer"), {1, 1}},  {QStringLiteral("text"), {1, 2}},
                    {QStringLiteral("links"), {2, 2}}, {QStringLiteral("heute"), {0, 0}},
                };
                auto it = arity.constFind(fn);
                if (it == arity.constEnd()) {
                    m_pos = start;
                    fail(settings::message(msgkey::ReportAusdruckFunktion).arg(name));
                    return nullptr;
                }
                if (int(args.size()) < it->first || int(args.size()) > it->second) {
                    m_pos = start;
                    fail(settings::message(msgkey::ReportAusdruckArgumente).arg(name));
                    return nullptr;
                }
                return make(Expression::Node::Kind::Call, fn, std::move(args));
            }
            return make(Expression::Node::Kind::Name, Scope::key(name), {});
        }
        fail(settings::message(msgkey::ReportAusdruckZeichen).arg(c));
        return nullptr;
    }

    const QString& m_s;
    int m_pos = 0;
    QString m_error;
    int m_errorPos = 0;
    int m_nesting = 0;
};

// Null and invalid values count as numeric, so comparing a number with an empty value compares
// numbers. Dates never count as numeric.
bool looksNumeric(const QVariant& v) {
    if (isNumberType(v))
        return true;
    if (v.isNull() || !v.isValid())
        return true;
    if (isDateType(v))
        return false;
    bool ok = false;
    toNumber(v, &ok);
    return ok;
}

int compareValues(const QVariant& a, const QVariant& b) {
    // Two dates compare as points in time, and a QDate counts as midnight.
    if (isDateType(a) && isDateType(b)) {
        const QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Numbers are compared only when at least one side is a number type. Example: 10 against "9"
    // compares 10 > 9, but "10" against "9" compares text, and "10" comes first.
    if ((isNumberType(a) || isNumberType(b)) && looksNumeric(a) && looksNumeric(b)) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // The text comparison is case-sensitive, so "a" and "A" are not equal.
    const int c = QString::compare(toText(a), toText(b), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QVariant eval(const Expression::Node& n, const Scope& scope) {
    using K = Expression::Node::Kind;
    switch (n.kind) {
    case K::Literal:
        return n.literal;
    case K::Name: {
        const QVariant* v = scope.find(n.name);
        return v ? *v : QVariant();
    }
    case K::Neg:
        // Negation always yields a double.
        return -toNumber(eval(*n.children[0], scope));
    case K::Not:
        return !isTrue(eval(*n.children[0], scope));
    case K::Binary: {
        const QString& op = n.name;
        if (op == QLatin1String("and"))
            return isTrue(eval(*n.children[0], scope)) && isTrue(eval(*n.children[1], scope));
        if (op == QLatin1String("or"))
            return isTrue(eval(*n.children[0], scope)) || isTrue(eval(*n.children[1], scope));
        const QVariant a = eval(*n.children[0], scope);
        const QVariant b = eval(*n.children[1], scope);
        if (op == QLatin1String("&"))
            return toText(a) + toText(b);
        if (op == QLatin1String("+"))
            return toNumber(a) + toNumber(b);
        if (op == QLatin1String("-"))
            return toNumber(a) - toNumber(b);
        if (op == QLatin1String("*"))
            return toNumber(a) * toNumber(b);
        if (op == QLatin1String("/")) {
            const double d = toNumber(b);
            // Division by zero yields 0.0 instead of infinity or NaN.
            return d == 0.0 ? QVariant(0.0) : QVariant(toNumber(a) / d);
        }
        const int c = compareValues(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        if (op == QLatin1String(">="))
            return c >= 0;
        return {};
    }
    case K::Call: {
        const QString& fn = n.name;
        auto arg = [&](int i) { return eval(*n.children[size_t(i)], scope); };
        if (fn == QLatin1String("wenn"))
            return isTrue(arg(0)) ? arg(1) : arg(2);
        if (fn == QLatin1String("runden")) {
            const int digits = n.children.size() > 1 ? int(toNumber(arg(1))) : 0;
            const double scale = std::pow(10.0, digits);
            const double x = toNumber(arg(0));
            // The 1e-9 nudge away from zero makes values stored just below a half round up.
            // Example: runden(2.675; 2) scales to 267.49999999999997, which becomes 267.500000001
            // and rounds to 268, giving 2.68. Negative digits round to tens, hundreds and so on,
            // so runden(1234; -2) gives 1200.
            return std::round(x * scale + (x >= 0 ? 1e-9 : -1e-9)) / scale;
        }
        if (fn == QLatin1String("leer")) {
            const QVariant v = arg(0);
            // True for null, invalid, or text that is empty after trimming.
            return v.isNull() || !v.isValid() || toText(v).trimmed().isEmpty();
        }
        if (fn == QLatin1String("text")) {
            ValueFormat f;
            if (n.children.size() > 1)
                ValueFormat::parse(toText(arg(1)), &f);
            // Without a second argument, the value is formatted with a default ValueFormat.
            return formatValue(arg(0), f);
        }
        if (fn == QLatin1String("links"))
            return toText(arg(0)).left(qMax(0, int(toNumber(arg(1)))));
        // Only the date is returned, without a time of day.
        if (fn == QLatin1String("heute"))
            return QDate::currentDate();
        return {};
    }
    }
    return {};
}

// Visits the tree depth-first and keeps each key once, in the order of its first appearance.
void collectNames(const Expression::Node& n, QStringList* out) {
    if (n.kind == Expression::Node::Kind::Name && !out->contains(n.name))
        out->append(n.name);
    for (const auto& c : n.children)
        collectNames(*c, out);
}

} // namespace

// Text is false when it is empty, "0", "N", "nein" or "false" (case-insensitive, after trimming),
// and true otherwise. Example: " false " is false, and "ja" is true.
bool isTrue(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return false;
    if (isNumberType(v))
        return v.toDouble() != 0.0;
    if (isDateType(v))
        return true;
    const QString s = v.toString().trimmed();
    return !(s.isEmpty() || s == QLatin1String("0") ||
             s.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ||
             s.compare(QLatin1String("nein"), Qt::CaseInsensitive) == 0 ||
             s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

// ---------------------------------------------------------------- Expression

bool Expression::compile(const QString& source, QString* error) {
    // The source is kept even when compiling fails. A blank source compiles to no tree, and
    // evaluate then returns an invalid QVariant.
    m_source = source;
    m_root.reset();
    if (source.trimmed().isEmpty())
        return true;
    QString err;
    Parser p(source);
    NodePtr root = p.parse(&err);
    if (!root) {
        // The error is written only when the caller passed somewhere to put it.
        if (error)
            *error = err;
        return false;
    }
    m_root = root;
    return true;
}

QVariant Expression::evaluate(const Scope& scope) const {
    return m_root ? eval(*m_root, scope) : QVariant();
}

QStringList Expression::names() const {
    QStringList out;
    if (m_root)
        collectNames(*m_root, &out);
    return out;
}

// True for a single name written plainly or in [brackets], and false for anything built around a
// name.
bool Expression::isPlainName() const {
    return m_root && m_root->kind == Node::Kind::Name;
}

// ---------------------------------------------------------------- Template

bool Template::compile(const QString& source, QString* error) {
    // Literal text is copied as is. "{{" and "}}" give single braces, and each {expression|format}
    // becomes an Expression part. Example: "{{x}}" gives the literal text {x}.
    m_source = source;
    m_parts.clear();
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Part p;
            p.literal = literal;
            m_parts.append(p);
            literal.clear();
        }
    };
    int i = 0;
    const int n = int(source.size());
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('{') && i + 1 < n && source.at(i + 1) == QLatin1Char('{')) {
            literal.append(c);
            i += 2;
            continue;
        }
        if (c == QLatin1Char('}') && i + 1 < n && source.at(i + 1) == QLatin1Char('}')) {
            literal.append(c);
            i += 2;
            continue;
        }
        // A lone "}" outside a placeholder is kept as text.
        if (c != QLatin1Char('{')) {
            literal.append(c);
            ++i;
            continue;
        }
        // placeholder: up to the matching "}" outside quotes; the last "|" outside quotes
        // separates the format
        int j = i + 1;
        QChar quote;
        int bar = -1;
        // Inside quotes, "}" and "|" do not count, so "{wenn(a;'}';'x')}" is one placeholder. The
        // last "|" outside quotes wins, because an "|" can occur inside the expression.
        while (j < n) {
            const QChar d = source.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('|')) {
                bar = j;
            } else if (d == QLatin1Char('}')) {
                break;
            }
            ++j;
        }
        if (j >= n) {
            if (error)
                *error = settings::message(msgkey::ReportAusdruckTextKlammer).arg(source);
            return false;
        }
        // Pending literal text is stored before the placeholder, so the parts keep the order of
        // the source.
        flush();
        Part p;
        p.isExpression = true;
        const QString expr = source.mid(i + 1, (bar >= 0 ? bar : j) - i - 1);
        if (bar >= 0 && !ValueFormat::parse(source.mid(bar + 1, j - bar - 1), &p.format)) {
            if (error)
                *error = settings::message(msgkey::ReportAusdruckTextFormat)
                             .arg(source, source.mid(bar + 1, j - bar - 1).trimmed());
            return false;
        }
        QString err;
        // An empty placeholder such as "{ }" fails with its own message, because
        // Expression::compile would accept a blank source.
        if (expr.trimmed().isEmpty() || !p.expression.compile(expr, &err)) {
            if (error)
                *error = err.isEmpty() ? QStringLiteral("Text \"%1\": leerer Platzhalter").arg(source) : err;
            return false;
        }
        m_parts.append(p);
        i = j + 1;
    }
    flush();
    return true;
}

QString Template::evaluate(const Scope& scope) const {
    // A single part skips building an output string. An expression part is still formatted with
    // its format.
    if (m_parts.size() == 1)
        return m_parts.front().isExpression
                   ? formatValue(m_parts.front().expression.evaluate(scope), m_parts.front().format)
                   : m_parts.front().literal;
    QString out;
    for (const Part& p : m_parts)
        out += p.isExpression ? formatValue(p.expression.evaluate(scope), p.format) : p.literal;
    return out;
}

QVariant Template::evaluateValue(const Scope& scope) const {
    // A template that is exactly one placeholder keeps the raw value, such as a number or a date.
    // Anything else is returned as the combined text.
    if (m_parts.size() == 1 && m_parts.front().isExpression)
        return m_parts.front().expression.evaluate(scope);
    return evaluate(scope);
}

// Collects the names of every part, each kept once, in the order of its first appearance.
QStringList Template::names() const {
    QStringList out;
    for (const Part& p : m_parts)
        for (const QString& n : p.expression.names())
            if (!out.contains(n))
                out.append(n);
    return out;
}

} // namespace tolvex::reports
