/*
 * Builds the "Dokumente" sub-tab: an AnhangListe of the current article's document attachments,
 * with buttons to open the marked document, delete or save rows, and attach a new PDF. Showing a
 * document runs from the list's current row through checkFileToOpen to the replaceable m_opener.
 * Adding a document runs from the file dialog through dokumentGewaehlt to the list's
 * attachments().add and then a reload. The session and the current article are held by reference,
 * here and in the list, so both must outlive the page.
 */
#include "dokumenteseite.h"

#include "anhangliste.h"
#include "dialogs.h"
#include "settings/messages.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

namespace tolvex::ui {

using articles::AttachmentOutcome;

DokumenteSeite::DokumenteSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("DokumenteSeite"));
    // The default opener passes the path to the desktop as a local file URL. setOpener can replace
    // it, for example so that no external program is started.
    m_opener = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    auto* layout = new QVBoxLayout(this);
    // The list gets the documents kind, its object name, its column captions and the tooltips of
    // its up/down sort buttons. It is a child of the page, which owns it.
    m_liste = new AnhangListe(
        session, current, articles::AttachmentKind::documents(),
        {QStringLiteral("DBGridDokumente"), QStringLiteral("Dokumentenpfad"), QStringLiteral("Datum"),
         QStringLiteral("Markiertes Dokument in der Tabelle eine Zeile nach oben sortieren"),
         QStringLiteral("Markiertes Dokument in der Tabelle eine Zeile nach unten sortieren")},
        this);
    layout->addWidget(m_liste, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QPushButton* zeigen = addButton(buttons, QStringLiteral("BtnDokZeigen"), QStringLiteral("Dok. zeigen"),
                                    QStringLiteral("Öffnet das in der Dokumententabelle markierte Dokument"));
    // The list makes the delete and save buttons itself and puts them into this row, so they sit
    // between "Dok. zeigen" and "Dok. neu" in the order of these calls.
    m_liste->addDeleteAndSave(
        buttons, QStringLiteral("Dok"),
        QStringLiteral("Löscht nur den in der Tabelle markierten Dokumentendatensatz, kann "
                       "nicht das Dokument selbst löschen !!"),
        QStringLiteral("Speichert Änderungen in der Dokumententabelle"));
    QPushButton* neu =
        addButton(buttons, QStringLiteral("BtnDokNeu"), QStringLiteral("Dok. neu"),
                  QStringLiteral("Wählen Sie ein neues Dokument im PDF-Format vom Datenträger und "
                                 "speichern Sie den Datenpfad in der Dokumenten-Tabelle"));
    buttons->addStretch(1);

    connect(zeigen, &QPushButton::clicked, this, &DokumenteSeite::dokumentZeigen);
    connect(neu, &QPushButton::clicked, this, &DokumenteSeite::dokumentNeu);
}

DokumenteSeite::~DokumenteSeite() = default;

// Nothing is opened unless checkFileToOpen answers Openable. No marked row, a missing file and a
// refused file each end with their own message.
void DokumenteSeite::dokumentZeigen() {
    const articles::AttachmentRow* row = m_liste->current();
    if (!row) {
        inform(this, settings::message(msg::KeinDokumentGespeichert));
        return;
    }
    switch (articles::checkFileToOpen(row->path)) {
    case articles::FileCheck::Missing:
        inform(this, settings::message(msg::DokumentNichtLadbar));
        return;
    case articles::FileCheck::Refused:
        warn(this,
             settings::message(msgkey::AnhangWirdNichtGeoeffnet).arg(QDir::toNativeSeparators(row->path)));
        return;
    case articles::FileCheck::Openable:
        break;
    }
    // The canonical path resolves links and relative parts before it reaches the opener. A false
    // result from the opener is shown as a load error.
    if (!m_opener(QFileInfo(row->path).canonicalFilePath()))
        showError(this, settings::message(msg::DokumentLadenFehler));
}

void DokumenteSeite::dokumentNeu() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Dok. neu"), {},
                                                      QStringLiteral("pdf (*.pdf *.PDF)"));
    if (!path.isEmpty())
        dokumentGewaehlt(QDir::toNativeSeparators(path));
}

// With no current article number, the method returns without adding anything and without a
// message.
void DokumenteSeite::dokumentGewaehlt(const QString& path) {
    const QString article = m_current.number();
    if (article.isEmpty())
        return;
    // The list is flagged as adding while add() runs. Every outcome branch falls through to the
    // reset below.
    m_liste->setAdding(true);
    const AttachmentOutcome o = m_liste->attachments().add(article, path);
    // On success the list is reloaded with the new path. TooLong gives a warning, AlreadyAssigned
    // a notice, and any other failure an error that includes the outcome's detail.
    if (o.ok())
        m_liste->reload(path);
    else if (o.result == AttachmentOutcome::Result::TooLong)
        warn(this, settings::message(o.message));
    else if (o.result == AttachmentOutcome::Result::AlreadyAssigned)
        inform(this, settings::message(o.message));
    else
        showError(this, settings::message(o.message), o.detail);
    m_liste->setAdding(false);
}

} // namespace tolvex::ui
