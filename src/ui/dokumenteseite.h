#pragma once

#include "app/session.h"
#include "currentarticle.h"

#include <QWidget>
#include <functional>

namespace tolvex::ui {

class AnhangListe;

// The sub-tab "Dokumente" of the article master data: the article's document list and its buttons. Reads its
// list only while shown.
class DokumenteSeite : public QWidget {
    Q_OBJECT
public:
    DokumenteSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~DokumenteSeite() override;

    AnhangListe* liste() const { return m_liste; }

    // Hands a checked file to the desktop's program for it; returns false when that failed.
    // By default through QDesktopServices.
    using Opener = std::function<bool(const QString& path)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    void dokumentZeigen();
    // "Dok. neu": the open dialog, then dokumentGewaehlt(); a cancelled dialog changes nothing.
    void dokumentNeu();
    void dokumentGewaehlt(const QString& path);

private:
    app::Session& m_session;
    CurrentArticle& m_current;
    AnhangListe* m_liste = nullptr;
    Opener m_opener;
};

} // namespace tolvex::ui
