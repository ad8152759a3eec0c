/*
 * Shows a picture file in a scrollable viewer and lets the user attach picture paths to the
 * current article. BildBetrachter decodes on a worker thread through QtConcurrent and a
 * QFutureWatcher. Each display, stretch toggle or resize re-decode increments m_request, only one
 * decode runs at a time with the newest request waiting in m_queued, and loadFinished drops a
 * result whose m_inFlight no longer matches m_request. BilderSeite links an AnhangListe of
 * pictures to the viewer: the list's current row is shown while the page is visible, and "Bild
 * neu" puts a chosen file into m_pending and displays it. "Bildpfad in Datenbank" then adds
 * m_pending to the article's attachments.
 */
#include "bilderseite.h"

#include "anhangliste.h"
#include "dialogs.h"
#include "settings/messages.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvex::ui {

namespace {

// Runs on a worker thread: reads the file once, scaled while decoding where `size` is given.
QImage decode(const QString& path, const QSize& size) {
    // Auto-transform applies the orientation stored in the file, so a rotated photo shows upright.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // An invalid size means natural size. A valid one decodes straight to that size, ignoring the
    // aspect ratio.
    if (size.isValid())
        reader.setScaledSize(size);
    // A null image, for example from an unreadable or missing file, is how loadFinished recognises
    // failure.
    return reader.read();
}

bool stretchedByDefault(const QString& path) {
    // The suffix is compared in upper case, so "scan.Bmp" is stretched and "foto.jpg" starts at
    // natural size.
    return QFileInfo(path).suffix().toUpper() == QLatin1String("BMP");
}

// Both cases of each mask: the dialog compares names case-sensitively on some systems.
QString masks(const QStringList& suffixes) {
    QStringList out;
    for (const QString& s : suffixes)
        out << QStringLiteral("*.") + s << QStringLiteral("*.") + s.toUpper();
    return out.join(QLatin1Char(' '));
}

} // namespace

BildBetrachter::BildBetrachter(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("Bildbetrachter"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    m_area->setWidget(m_picture);
    layout->addWidget(m_area, 1);
    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("Bildname"));
    m_fileName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(m_fileName);

    m_watcher = new QFutureWatcher<QImage>(this);
    // The watcher belongs to this widget, so loadFinished runs on the UI thread.
    connect(m_watcher, &QFutureWatcher<QImage>::finished, this, &BildBetrachter::loadFinished);
    m_resized = new QTimer(this);
    m_resized->setSingleShot(true);
    // Every viewport resize restarts this single-shot timer, so dragging a window edge causes one
    // re-decode 100 ms after the last resize.
    m_resized->setInterval(100);
    connect(m_resized, &QTimer::timeout, this, [this] {
        // Bumping m_request drops any decode still running for the old size. failMessage 0 makes a
        // failed re-decode clear the viewer without a message box.
        if (m_stretched && hasPicture() && m_picture->pixmap().size() != m_area->viewport()->size()) {
            ++m_request;
            load(0);
        }
    });
    m_picture->installEventFilter(this);
    // The viewport is watched as well as the label, so a double click beside a small picture also
    // toggles the mode and viewport resizes are seen.
    m_area->viewport()->installEventFilter(this);
    applyMode();
}

BildBetrachter::~BildBetrachter() = default;

bool BildBetrachter::hasPicture() const {
    return !m_picture->pixmap().isNull();
}

void BildBetrachter::display(const QString& path, int failMessage) {
    m_path = path;
    // The mode is chosen again for every file, so a toggled stretch does not carry over to the
    // next picture.
    m_stretched = stretchedByDefault(path);
    ++m_request;
    load(failMessage);
}

void BildBetrachter::clear() {
    ++m_request; // a running decode is dropped when it ends
    // Without this, a waiting request would start after the running decode ends and show the old
    // picture again.
    m_queued = false;
    m_path.clear();
    m_picture->clear();
    m_fileName->clear();
    applyMode();
}

void BildBetrachter::toggleStretch() {
    // Toggling needs a shown picture, because the stretched mode decodes again at the viewport
    // size.
    if (m_path.isEmpty() || !hasPicture())
        return;
    m_stretched = !m_stretched;
    ++m_request;
    load(0);
}

void BildBetrachter::load(int failMessage) {
    // Only the newest fail message is kept. The queued load reads m_path and m_stretched when it
    // starts, so it uses the latest values.
    if (m_loading) {
        // one decode at a time: the newest request follows when the running one ends
        m_queued = true;
        m_queuedFailMessage = failMessage;
        return;
    }
    m_loading = true;
    // m_inFlight remembers which request this decode belongs to, so loadFinished can tell whether
    // it has been overtaken.
    m_inFlight = m_request;
    m_failMessage = failMessage;
    // Stretched: an 800x600 viewport decodes the file to exactly 800x600. Natural: an invalid size
    // leaves the image unscaled.
    const QSize size = m_stretched ? m_area->viewport()->size() : QSize();
    m_watcher->setFuture(QtConcurrent::run(decode, m_path, size));
}

void BildBetrachter::loadFinished() {
    m_loading = false;
    // Example: display(A) runs as request 1, display(B) makes request 2 and waits. When A ends, 1
    // != 2, so A's result is never read and B starts as in-flight 2.
    if (m_inFlight != m_request) {
        if (m_queued) {
            m_queued = false;
            load(m_queuedFailMessage);
        }
        return;
    }
    const QImage image = m_watcher->result();
    if (image.isNull()) {
        // The fail message is copied before clear() and the signal, so the box shows the message
        // of this decode.
        const int fail = m_failMessage;
        clear();
        Q_EMIT loaded(false);
        if (fail != 0)
            showError(this, settings::message(fail));
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_fileName->setText(QFileInfo(m_path).fileName());
    // In natural mode this resizes the label to the new pixmap, so the scroll bars fit it.
    applyMode();
    Q_EMIT loaded(true);
}

void BildBetrachter::applyMode() {
    // Stretched: the label follows the viewport, and the Ignored policy keeps the pixmap size from
    // pushing the area larger. Natural: adjustSize gives the label the pixmap's size, and scroll
    // bars appear when it is larger than the viewport.
    m_area->setWidgetResizable(m_stretched);
    m_picture->setScaledContents(m_stretched);
    if (m_stretched) {
        m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    } else {
        m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_picture->adjustSize();
    }
}

bool BildBetrachter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == m_picture || watched == m_area->viewport())) {
        toggleStretch();
        // The double click is consumed, so neither the label nor the scroll area handles it
        // further.
        return true;
    }
    if (event->type() == QEvent::Resize && watched == m_area->viewport() && m_stretched)
        m_resized->start();
    return QWidget::eventFilter(watched, event);
}

BilderSeite::BilderSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("BilderSeite"));
    auto* layout = new QVBoxLayout(this);
    m_liste = new AnhangListe(
        session, current, articles::AttachmentKind::pictures(),
        {QStringLiteral("DBGridBilder"), QStringLiteral("Bildpfad"), QStringLiteral("Angelegt am"),
         QStringLiteral("Markiertes Bild in der Tabelle eine Zeile nach oben sortieren"),
         QStringLiteral("Markiertes Bild in der Tabelle eine Zeile nach unten sortieren")},
        this);
    layout->addWidget(m_liste, 1);
    m_viewer = new BildBetrachter(this);
    // Stretch factors 1 and 2 give the viewer two thirds of the height.
    layout->addWidget(m_viewer, 2);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QPushButton* zeigen =
        addButton(buttons, QStringLiteral("BtnBildZeigen"), QStringLiteral("Bild zeigen"),
                  QStringLiteral("Zeigt das in der Bild-Informationstabelle markierte Bild"));
    m_liste->addDeleteAndSave(
        buttons, QStringLiteral("Bild"),
        QStringLiteral("Löscht nur den in der Tabelle markierten Bildinformationsdatensatz - "
                       "kann nicht das Bild selbst löschen !!"),
        QStringLiteral("Speichert Änderungen in der Bild-Informationstabelle"));
    QPushButton* neu = addButton(buttons, QStringLiteral("BtnBildNeu"), QStringLiteral("Bild neu"),
                                 QStringLiteral("Lädt ein neues Bild vom Datenträger"));
    QPushButton* inDatenbank = addButton(
        buttons, QStringLiteral("BtnBildpfadSpeichern"), QStringLiteral("Bildpfad in Datenbank"),
        QStringLiteral("Speichert den Datenpfad des aktuellen Bildes in der Bild-Informationstabelle "
                       "zum aktuellen Artikel"));
    buttons->addStretch(1);

    connect(zeigen, &QPushButton::clicked, this, &BilderSeite::bildZeigen);
    connect(neu, &QPushButton::clicked, this, &BilderSeite::bildNeu);
    connect(inDatenbank, &QPushButton::clicked, this, &BilderSeite::bildpfadInDatenbank);
    connect(m_liste, &AnhangListe::currentChanged, this, &BilderSeite::followList);
}

BilderSeite::~BilderSeite() = default;

void BilderSeite::followList() {
    // While a path is being added, the viewer keeps the pending picture instead of following the
    // reloaded list. While hidden, the list is not followed at all.
    if (m_liste->isAdding() || !isVisible())
        return;
    if (const articles::AttachmentRow* row = m_liste->current())
        m_viewer->display(row->path);
    else
        m_viewer->clear();
}

void BilderSeite::bildZeigen() {
    const articles::AttachmentRow* row = m_liste->current();
    // With no current row there is nothing to show, and the user is told no picture is stored.
    if (!row) {
        inform(this, settings::message(msg::KeinBildGespeichert));
        return;
    }
    m_viewer->display(row->path, msg::BildNichtLadbar);
}

void BilderSeite::bildNeu() {
    // The first entry combines every format, so all supported files are visible by default.
    const QString filter =
        QStringLiteral("Bilder (%1);;JPEG (%2);;TIFF (%3);;Bitmap (%4);;PNG (%5)")
            .arg(masks({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
                        QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("png")}),
                 masks({QStringLiteral("jpg"), QStringLiteral("jpeg")}),
                 masks({QStringLiteral("tif"), QStringLiteral("tiff")}), masks({QStringLiteral("bmp")}),
                 masks({QStringLiteral("png")}));
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Bild neu"), {}, filter);
    if (path.isEmpty()) {
        // A cancelled dialog forgets the earlier choice, so "Bildpfad in Datenbank" then reports
        // that there is no new picture information.
        m_pending.clear();
        return;
    }
    // The path is stored and length-checked in the platform's separator form.
    bildGewaehlt(QDir::toNativeSeparators(path));
}

void BilderSeite::bildGewaehlt(const QString& path) {
    // The pending path is set before the decode finishes and stays set whatever the decode's
    // outcome.
    m_pending = path;
    m_viewer->display(path, msg::BildLadenFehler);
}

void BilderSeite::bildpfadInDatenbank() {
    // The length check comes before the empty check, then the article check. An empty article
    // number ends the action without a message.
    if (m_pending.size() > articles::kMaxPathLength) {
        warn(this, settings::message(msg::BildpfadZuLang));
        return;
    }
    if (m_pending.isEmpty()) {
        inform(this, settings::message(msg::KeineNeueBildinfo));
        return;
    }
    const QString article = m_current.number();
    if (article.isEmpty())
        return;
    m_liste->setAdding(true); // the viewer keeps the pending picture meanwhile
    // setAdding(true) around add and reload keeps followList from replacing the viewer while the
    // list changes.
    const articles::AttachmentOutcome o = m_liste->attachments().add(article, m_pending);
    if (o.ok())
        m_liste->reload(m_pending);
    else if (o.result == articles::AttachmentOutcome::Result::AlreadyAssigned)
        warn(this, settings::message(o.message));
    else
        showError(this, settings::message(o.message), o.detail);
    m_liste->setAdding(false);
}

} // namespace tolvex::ui
