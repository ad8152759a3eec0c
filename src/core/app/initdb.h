#pragma once

#include "startconfig.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

namespace tolvex::app {

// Refusal or failure of setting up the databases; the text is shown to the user as it is.
class InitError : public std::runtime_error {
public:
    explicit InitError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

struct InitOptions {
    Folders folders;
    bool demo = false;
    std::function<void(const QString&)> progress; // one line per step, may be empty
};

// Sets up a new installation in the configured mode: writes Tollgini.txt ("LOKAL/U") into the
// program folder when neither place holds one, then creates the four databases with their
// tables and settings rows (local files under Datenbk/, or on the configured server; the
// private databases are always local files). Refuses, before creating anything, when one of
// the databases already exists. With `demo` the warehouse and customer databases receive a
// small demo data set. Throws InitError. Returns the created targets, described.
QStringList initialiseInstallation(const InitOptions& options);

} // namespace tolvex::app
