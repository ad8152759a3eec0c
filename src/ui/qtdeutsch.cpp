/*
 * Installs Qt's German catalogues into the application and makes German (Germany) the default
 * locale. Translators that fail to load or install are deleted at once, and the names of those
 * installed are cached and returned.
 */
#include "qtdeutsch.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tolvex::ui {

QStringList loadQtTranslations() {
    static QStringList loaded;
    // Only a non-empty list counts as done, so a call after a failed load tries again. Without an
    // application object nothing happens.
    if (!loaded.isEmpty() || !QCoreApplication::instance())
        return loaded;
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(german, QLatin1String(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(t)) {
            loaded << QLatin1String(catalogue) + QStringLiteral("_de");
        } else {
            delete t;
        }
    }
    return loaded;
}

} // namespace tolvex::ui
