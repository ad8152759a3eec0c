#pragma once

#include "values.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace tolvex::reports {

// The names a report can use: fields (the columns of the current record), variables
// (defined by the program, per page) and the engine's own values (page number, counters,
// sums). Names are looked up without regard to case, fields before variables before the
// engine's own values. Names are cut to 255 characters, contents to 64,000.
class Scope {
public:
    void defineField(const QString& name, const QVariant& value);
    void defineVariable(const QString& name, const QVariant& value);
    void setSystem(const QString& name, const QVariant& value);
    void clearFields() { m_fields.clear(); }
    void clearVariables() { m_variables.clear(); }

    // key: upper-cased name
    const QVariant* find(const QString& key) const;
    bool hasField(const QString& name) const;
    QVariant value(const QString& name) const;

    using Values = QHash<QString, QVariant>;
    const Values& fields() const { return m_fields; }
    void setFields(const Values& fields) { m_fields = fields; }
    const Values& variables() const { return m_variables; }

    static QString key(const QString& name) { return limitName(name).toUpper(); }

private:
    Values m_fields;
    Values m_variables;
    Values m_system;
};

// An expression of a project: field and variable names ([in brackets] when they hold
// blanks or signs, for example [Serien/Chargennummer]), numbers, 'texts' or "texts",
// + - * / (numbers), & (joins texts), = <> < > <= >=, und/oder/nicht (and/or/not),
// parentheses and the functions Wenn(c; a; b), Runden(x; n), Leer(x), Text(x; 'format'),
// Links(x; n), Heute(). Arguments are separated by ";" or ",".
class Expression {
public:
    Expression() = default;
    // Compiles; on a syntax error returns false and sets *error (German).
    bool compile(const QString& source, QString* error);
    QVariant evaluate(const Scope& scope) const;
    bool isEmpty() const { return !m_root; }
    const QString& source() const { return m_source; }
    // The field/variable names the expression reads (upper-cased).
    QStringList names() const;
    // True when the expression is a single name (for example a column of the data).
    bool isPlainName() const;

    struct Node;

private:
    QString m_source;
    std::shared_ptr<const Node> m_root;
};

// Truth of a value: numbers other than 0, non-empty texts other than "N"/"0"/"nein"/"false".
bool isTrue(const QVariant& v);

// A text with placeholders: "Lager {LAGER}, Bestand {LAGERBESTAND|zahl:2}". "{{" and "}}"
// stand for braces. A placeholder holds an expression and, after "|", a value format.
class Template {
public:
    bool compile(const QString& source, QString* error);
    QString evaluate(const Scope& scope) const;
    // The value of a template that is exactly one placeholder (typed), else the text.
    QVariant evaluateValue(const Scope& scope) const;
    bool isEmpty() const { return m_parts.isEmpty(); }
    const QString& source() const { return m_source; }
    QStringList names() const;

private:
    struct Part {
        QString literal;
        Expression expression;
        ValueFormat format;
        bool isExpression = false;
    };
    QString m_source;
    QList<Part> m_parts;
};

} // namespace tolvex::reports
