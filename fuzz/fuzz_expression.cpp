// The expressions and texts with placeholders of report projects, compiled and evaluated on a
// record. The input's first line is a text with placeholders, the rest one expression.
#include "fuzzsupport.h"
#include "reports/expression.h"

#include <QDate>

using namespace tolvex;
using namespace tolvex::reports;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = fuzz::text(data, size);
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString templ = newline < 0 ? input : input.left(newline);
    const QString expr = newline < 0 ? input : input.mid(newline + 1);

    Scope scope;
    scope.defineField(QStringLiteral("NR"), 4711);
    scope.defineField(QStringLiteral("NAME"), QStringLiteral("Schraube M4"));
    scope.defineField(QStringLiteral("MENGE"), 2.5);
    scope.defineField(QStringLiteral("DATUM"), QDate(2026, 12, 13));
    scope.defineField(QStringLiteral("LEER"), QVariant());
    scope.defineVariable(QStringLiteral("Seite"), 1);

    QString error;
    Template t;
    if (t.compile(templ, &error)) {
        (void)t.evaluate(scope);
        (void)t.evaluateValue(scope);
        (void)t.names();
    }
    Expression e;
    if (e.compile(expr, &error)) {
        (void)e.evaluate(scope);
        (void)e.names();
        // the same text compiles the same way again
        Expression again;
        fuzz::require(again.compile(e.source(), &error), "expression does not compile again", expr);
    }
    return 0;
}
