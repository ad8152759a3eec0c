#pragma once

#include "app/session.h"
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace tolvex::ui {

class CurrentArticle;

// Under the article list: "Art.&Haltbarkeit" with its date (preset to today) filters the list to
// the articles in stock whose shelf-life date falls on or before the date plus the lead days of
// the settings. While that filter is on, "Filter aktiv" is shown, "Dr&ucken" prints the list as
// "Artikel-Haltbarkeitsüberwachung" and "&Filter aus" shows all articles again.
class ArtikelHaltbarkeitLeiste : public QWidget {
public:
    ArtikelHaltbarkeitLeiste(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);

    // "Art.&Haltbarkeit": true when articles were found; otherwise the full list is back and
    // the catalogue's message is shown.
    bool filtern();
    void drucken();
    void filterAus();
    bool isActive() const;

private:
    void updateState();

    app::Session& m_session;
    CurrentArticle& m_current;
    QPushButton* m_button = nullptr;
    QDateEdit* m_datum = nullptr;
    QLabel* m_aktiv = nullptr;
    QPushButton* m_drucken = nullptr;
    QPushButton* m_aus = nullptr;
    QString m_statement; // the statement of the shelf-life filter while it is on
};

} // namespace tolvex::ui
