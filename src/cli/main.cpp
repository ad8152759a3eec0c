#include "app/platform.h"
#include "cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>


#include <cstdio>

int main(int argc, char* argv[]) {
    // Reports paint with QtGui (fonts, PDF): a GUI application without windows, offscreen
    // unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tolvex::app::prepareProcessEnvironment();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvex-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = tolvex::cli::runCli(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
