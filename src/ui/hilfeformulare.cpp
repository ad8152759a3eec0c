/*
 * Builds the two non-modal help dialogs and the two help functions of the main window.
 * HilfeFormular reads Hilfe.rtf from the given program folder once, when it is constructed, and
 * shows it as plain text. Its save() converts the text back to RTF and overwrites that same file.
 * KalenderFormular wraps a calendar set up for German conventions. showAbout shows a modal box
 * with the build's version, and openManual checks that the manual file exists before it hands the
 * file to a callback or to the desktop.
 */
#include "hilfeformulare.h"

#include "app/richtext.h"
#include "dialogs.h"
#include "reports/export.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QCalendarWidget>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#ifndef TOLVEX_VERSION
// Fallback for builds that do not define the version, so the about box always has a version to
// show.
#define TOLVEX_VERSION "2"
#endif

namespace tolvex::ui {

namespace {
const QString kTitle = QStringLiteral("TOLVEX Lager 2");
}

HilfeFormular::HilfeFormular(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_path(QDir(programFolder).filePath(QStringLiteral("Hilfe.rtf"))) {
    setObjectName(QStringLiteral("HilfeFormular"));
    setWindowTitle(kTitle + QStringLiteral(" / Erste Schritte"));
    setModal(false);
    resize(640, 480);
    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("RichEditHilfe"));
    m_view->setReadOnly(true);
    // If the file cannot be opened, the view stays empty and no message is shown; the converted
    // text is cut to MaxLength characters.
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly))
        m_view->setPlainText(app::rtfToText(f.readAll()).left(MaxLength));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("S&chließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("BtnSchliessen"));
    m_save = buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::ActionRole);
    m_save->setObjectName(QStringLiteral("BtnSpeichern"));
    // The button exists but stays hidden, so saving only happens through save() or saveButton().
    m_save->hide();
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_save, &QPushButton::clicked, this, &HilfeFormular::save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
}

// Truncates the file and writes the RTF of at most MaxLength characters; an open or write failure
// shows the file's error text and returns false.
bool HilfeFormular::save() {
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(app::textToRtf(m_view->toPlainText().left(MaxLength))) < 0) {
        showError(this, f.errorString());
        return false;
    }
    return true;
}

KalenderFormular::KalenderFormular(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KalenderFormular"));
    setWindowTitle(kTitle + QStringLiteral(" / Kalender"));
    setModal(false);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Kalender"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setGridVisible(true);
    // German month and day names, Monday as the first column and ISO week numbers in the left
    // header.
    m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
}

void showAbout(QWidget* parent) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Info"),
                    kTitle + QStringLiteral("\nVersion ") + QStringLiteral(TOLVEX_VERSION) +
                        QStringLiteral("\n\nLagerverwaltung für kleine Betriebe"),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("InfoFormular"));
    // exec() makes the box modal and blocks until OK.
    box.exec();
}

void openManual(QWidget* parent, const QString& programFolder,
                const std::function<bool(const QString&)>& open) {
    // Messages come from the built-in catalogue, not from a loaded one.
    const auto text = [](int id) { return settings::MessageCatalogue::builtIn().text(id); };
    const QString path = QDir(programFolder).filePath(QString::fromLatin1(ManualFile));
    // A missing path or one that is not a regular file only informs; it is not reported as an
    // error.
    if (!QFileInfo(path).isFile()) {
        inform(parent, text(msg::DokumentNichtLadbar));
        return;
    }
    // A given callback replaces both the isSafeToOpen check and the desktop; without one, a path
    // that fails the check is never handed to the desktop and counts as not opened.
    const bool opened =
        open ? open(path)
             : reports::isSafeToOpen(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        showError(parent, text(msg::DokumentLadenFehler));
}

} // namespace tolvex::ui
