#pragma once

#include "app/session.h"
#include "currentarticle.h"

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace tolvex::ui {

class AnhangListe;

// Shows one picture file: stretched to the viewer (".BMP") or at its natural size, centred and
// scrollable; a double click switches between the two. The file name stands right-aligned in
// the panel below. Files are decoded off the UI thread; a result that was overtaken by a newer
// request is dropped.
class BildBetrachter : public QWidget {
    Q_OBJECT
public:
    explicit BildBetrachter(QWidget* parent = nullptr);
    ~BildBetrachter() override;

    // Displays `path`; when it cannot be loaded the viewer is cleared and, with a
    // `failMessage`, that catalogue message is shown.
    void display(const QString& path, int failMessage = 0);
    void clear();
    void toggleStretch();

    QString path() const { return m_path; }
    bool isStretched() const { return m_stretched; }
    bool isLoading() const { return m_loading; }
    bool hasPicture() const;
    QLabel* picture() const { return m_picture; }
    QLabel* fileName() const { return m_fileName; }

Q_SIGNALS:
    // A request was completed: the picture is shown (true) or the viewer was cleared (false).
    void loaded(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(int failMessage);
    void loadFinished();
    void applyMode();

    QScrollArea* m_area = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_fileName = nullptr;
    QFutureWatcher<QImage>* m_watcher = nullptr;
    QTimer* m_resized = nullptr; // a stretched picture is decoded again for the new size
    QString m_path;
    bool m_stretched = false;
    bool m_loading = false;
    quint64 m_request = 0;  // the newest request
    quint64 m_inFlight = 0; // the request the running decode belongs to
    int m_failMessage = 0;  // of the running decode
    bool m_queued = false;  // a newer request waits for the running decode to end
    int m_queuedFailMessage = 0;
};

// The sub-tab "Bilder" of the article master data: the article's picture list, its buttons and the picture
// viewer. Reads its list only while shown.
class BilderSeite : public QWidget {
    Q_OBJECT
public:
    BilderSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~BilderSeite() override;

    AnhangListe* liste() const { return m_liste; }
    BildBetrachter* betrachter() const { return m_viewer; }
    QString pendingPicture() const { return m_pending; }

    void bildZeigen();
    // "Bild neu": the open dialog, then bildGewaehlt() or, on cancel, an empty pending picture.
    void bildNeu();
    void bildGewaehlt(const QString& path);
    void bildpfadInDatenbank();

private:
    void followList();

    app::Session& m_session;
    CurrentArticle& m_current;
    AnhangListe* m_liste = nullptr;
    BildBetrachter* m_viewer = nullptr;
    QString m_pending; // the picture last chosen with "Bild neu"
};

} // namespace tolvex::ui
