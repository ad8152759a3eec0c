// tolvex-schemagen: writes the files derived from schema/tables.def (the readable DDL of both
// engines and src/core/db/names.h) into the source tree.
//   tolvex-schemagen [SOURCE_DIR]          write the files that differ
//   tolvex-schemagen --check [SOURCE_DIR]  only report the files that differ (exit code 1)

#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <exception>

#ifndef TOLVEX_SOURCE_DIR
// Used when the build defines no source directory: the current directory.
#define TOLVEX_SOURCE_DIR "."
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll drops every "--check", wherever it appears, so the first remaining argument is the
    // source directory and any further arguments are ignored.
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const QString sourceDir = args.isEmpty() ? QStringLiteral(TOLVEX_SOURCE_DIR) : args.first();
    QTextStream err(stderr);
    QTextStream out(stdout);

    QFile def(QDir(sourceDir).filePath(QStringLiteral("schema/tables.def")));
    if (!def.open(QIODevice::ReadOnly)) {
        err << "cannot read " << def.fileName() << "\n";
        // Exit code 2 marks a read, parse or write failure, apart from 1, which only --check uses
        // for out-of-date files.
        return 2;
    }
    QMap<QString, QString> files;
    try {
        files = tolvex::db::generatedSchemaFiles(tolvex::db::Schema::parse(QString::fromUtf8(def.readAll())));
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 2;
    }

    int differing = 0;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = QDir(sourceDir).filePath(it.key());
        const QByteArray wanted = it.value().toUtf8();
        QFile f(path);
        // A file that cannot be opened counts as differing; an identical file is not rewritten, so
        // its timestamp stays as it is.
        if (f.open(QIODevice::ReadOnly) && f.readAll() == wanted)
            continue;
        // Closes the read handle so the same QFile can be reopened for writing.
        f.close();
        ++differing;
        if (check) {
            out << "out of date: " << it.key() << "\n";
            continue;
        }
        // Creates missing parent directories for generated files in folders that do not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(wanted) != wanted.size()) {
            err << "cannot write " << path << "\n";
            return 2;
        }
        out << "written: " << it.key() << "\n";
    }
    if (differing == 0)
        out << "all generated schema files are up to date\n";
    // Only --check reports differences through the exit code; writing mode returns 0 after writing
    // them.
    return check && differing > 0 ? 1 : 0;
}
