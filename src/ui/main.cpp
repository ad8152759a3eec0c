#include "app/platform.h"
#include "app/session.h"
#include "dialogs.h"
#include "fenstergroesse.h"
#include "hauptformular.h"
#include "qtdeutsch.h"
#include "settings/messages.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    tolvex::app::prepareProcessEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TOLVEX Lager 2"));
    tolvex::ui::loadQtTranslations();
    tolvex::ui::installWindowFitting();

    using namespace tolvex;
    app::StartOptions options;
    options.folders.program = QDir::currentPath(); // remembered before anything else
    options.folders.shared = app::sharedDataFolder();

    std::unique_ptr<app::Session> session;
    try {
        session = app::Session::start(options);
    } catch (const app::StartError& e) {
        if (!e.detail.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(e.detail));
        ui::showError(nullptr, settings::MessageCatalogue::builtIn().text(e.messageKey.toStdString()));
        return 1; // the program ends before any window
    }

    ui::HauptFormular main(*session);
    main.resize(1280, 800); // the size without a window manager that maximizes
    main.showMaximized();

    // Without a display the start script asks for a picture of the main window.
    const QString screenshot = qEnvironmentVariable("TOLVEX_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1500, &main, [&main, screenshot] {
            main.grab().save(screenshot);
            std::printf("Bildschirmfoto des Hauptfensters: %s\n",
                        qPrintable(QDir(screenshot).absolutePath()));
            std::fflush(stdout);
            QApplication::quit();
        });
    }
    return app.exec();
}
