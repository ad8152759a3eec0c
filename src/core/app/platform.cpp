/*
 * When XDG_RUNTIME_DIR is unset or empty, creates a per-user folder under the temp path,
 * accessible to its owner only, and points the variable at it.
 */
#include "platform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace tolvex::app {

void prepareProcessEnvironment() {
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
}

} // namespace tolvex::app
