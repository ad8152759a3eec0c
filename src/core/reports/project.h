#pragma once

#include "expression.h"
#include "result.h"
#include "values.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tolvex::reports {

// Project types; the numbers are those of the print calls (0 list, 1 card, 2 label).
enum class ProjectType { List = 0, Card = 1, Label = 2 };

enum class Align { Left, Center, Right };

struct FontSpec {
    double size = 0; // points; 0 = the project's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// One element of a band, positioned in millimetres relative to the band (labels: to the label).
struct Element {
    enum class Kind { Text, Line, Frame, Barcode };
    Kind kind = Kind::Text;
    QRectF rect; // Line: from rect.topLeft() to rect.bottomRight()
    FontSpec font;
    Align align = Align::Left;
    bool wrap = false; // Text: break into lines that fit the width (the band grows)
    double lineWidth = 0.2;
    QString content; // Text/Barcode: a template ("Lager {LAGER}")
    Template compiled;
};

struct Band {
    enum class Pages { All, First, Following };
    double height = 0;
    Pages pages = Pages::All; // page header/footer: on which pages
    QString condition;        // printed only when true (empty: always)
    Expression compiledCondition;
    QList<Element> elements;
    bool isEmpty() const { return height <= 0 && elements.isEmpty(); }
};

struct Column {
    QString field; // expression
    QString caption;
    double width = 25;
    Align align = Align::Left;
    ValueFormat format;
    bool sum = false;
    bool wrap = false;
    Expression compiled;
};

struct Group {
    QString expression;
    QString header; // template; empty: no header line
    QString footer; // template; empty: no footer line
    bool newPage = false;
    Expression compiled;
    Template compiledHeader;
    Template compiledFooter;
};

struct Table {
    QString id;     // empty for the single table of a simple list
    QString parent; // id of the table this one is a sub-table of
    QString relation;
    QString caption;
    double indent = 0;
    bool header = true;
    double headerHeight = 6;
    double rowHeight = 5;
    bool rules = true;      // a line under the header and above the totals
    bool allFields = false; // one column per field of the data (export tables)
    bool totals = false;    // totals line at the end of the table
    QString totalsCaption = QStringLiteral("Summe");
    QString condition; // rows for which this is false are not printed
    FontSpec font;
    FontSpec headerFont{0, true, false, false};
    QList<Column> columns;
    QList<Group> groups;
    Expression compiledCondition;
    Template compiledTotalsCaption;
};

struct SumDefinition {
    enum class Reset { Report, Page, Group };
    QString name;
    QString expression;
    QString table; // the table whose records add to the sum (empty: the first table)
    Reset reset = Reset::Report;
    Expression compiled;
};

struct LabelGrid {
    int columns = 1;
    int rows = 1;
    double width = 70;
    double height = 36;
    double gapX = 0;
    double gapY = 0;
    int copies = 1;
};

// A report project: one file in the project format (see FORMAT.md).
struct Project {
    ProjectType type = ProjectType::List;
    QString title;
    QSizeF paper{210, 297}; // portrait size in mm
    QString paperName = QStringLiteral("A4");
    bool landscape = false;
    QMarginsF margins{15, 12, 12, 12}; // left, top, right, bottom (mm)
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;

    Band reportHeader;
    Band pageHeader;
    Band pageFooter;
    Band reportFooter;
    Band body; // card: the record's page; label: one label
    LabelGrid label;
    QList<Table> tables;
    QList<SumDefinition> sums;

    QString fileName; // file it was read from (set by load)

    QSizeF pageSize() const { return landscape ? paper.transposed() : paper; }
    double printableWidth() const { return pageSize().width() - margins.left() - margins.right(); }
    const Table* table(const QString& id) const;
    QList<const Table*> children(const QString& parentId) const;

    // Parses the text of a project. On failure: BadProject with the line and the reason.
    static Outcome parse(const QString& text, const QString& fileName, Project* out);
    // Compiles the expressions again after the model was edited (the designer).
    Outcome compile();
    // The project in the project format (what the designer saves).
    QString toText() const;

    // Every name the project reads (fields and variables, upper-cased).
    QStringList usedNames() const;
};

// One element as a line of the project format ("Text = 0 0 80 5 | fett | {Titel}") and back
// (the designer edits elements as such lines).
QString elementLine(const Element& element);
Outcome parseElementLine(const QString& line, Element* out);

ProjectType projectTypeOfFile(const QString& fileName);
QString projectTypeName(ProjectType type);

// Finds a project file in a folder without regard to the case of its name
// ("ART_UEBN.LST" finds "ART_UEBN.lst"). An absolute path or a path with a folder is
// looked up the same way in its folder. Returns the empty string when there is none.
QString findProjectFile(const QString& folder, const QString& name);

// Finds, reads and parses a project. A missing or bad project gives BadProject.
Outcome loadProject(const QString& folder, const QString& name, Project* out);

// Writes a project atomically (no half-written file on failure).
Outcome saveProject(const Project& project, const QString& path);

} // namespace tolvex::reports
