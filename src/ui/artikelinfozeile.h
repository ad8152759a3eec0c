#pragma once

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QVariant>
#include <optional>

class QLabel;

namespace tolvex::app {
class SettingsRow;
}
namespace tolvex::articles {
class ArticleRecord;
}

namespace tolvex::ui {

// Colours as the workstation row stores them: an integer in the order 0x00BBGGRR (blue in the high
// byte, red in the low one). A null, negative (system colour) or unreadable value is none.
std::optional<QColor> storedColour(const app::SettingsRow& row, const QString& column);
int storedColourNumber(const QColor& colour);

// The article info line above the main window's tabs: "Artikelnummer", "Artikelbezeichnung",
// "Artikelbezeichnung2", "Artikelbezeichnung3", "Gruppe" and "Lagerbestand" of the current
// article in the info-line colours; the stock carries the colour the article page gives it.
class ArtikelInfoZeile : public QFrame {
    Q_OBJECT
public:
    explicit ArtikelInfoZeile(QWidget* parent = nullptr);

    // Shows the article (an empty record empties the line); `stockColour` is the background of
    // the stock value.
    void showArticle(const articles::ArticleRecord& article, const QColor& stockColour);
    void setColours(const QColor& text, const QColor& background);
    // The value shown under a column (ARTIKELNUMMER, ..., LAGERBESTAND).
    QLabel* value(const QString& column) const { return m_values.value(column); }

    // The columns of the line in their order.
    static QStringList columns();

private:
    void applyColours();
    QHash<QString, QLabel*> m_values;
    QList<QLabel*> m_captions;
    QColor m_text{Qt::white};
    QColor m_background{0, 0, 128};
    QColor m_stock;
};

} // namespace tolvex::ui
