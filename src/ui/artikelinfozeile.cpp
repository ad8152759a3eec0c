/*
 * Provides a frame with a caption row and a value row for six article columns. showArticle() fills
 * it from an article record, and setColours() sets two line colours, with a separate stock colour
 * on top. Every colour change goes through applyColours(), which gives captions and values the
 * line's palette and paints only the stock value with its own background. The two free functions
 * convert workstation colour integers to and from QColor.
 */
#include "artikelinfozeile.h"

#include "app/settingsedit.h"
#include "app/systemsettings.h"
#include "articles/articlerecord.h"

#include <QGridLayout>
#include <QLabel>

namespace tolvex::ui {

// Red comes from the low byte, green from the next and blue from the third; for example 0x00336699
// gives red 0x99, green 0x66 and blue 0x33. The highest byte is ignored.
std::optional<QColor> storedColour(const app::SettingsRow& row, const QString& column) {
    if (row.isNull(column))
        return std::nullopt;
    bool ok = false;
    const int v = row.integer(column, &ok);
    // An unreadable or negative number yields no colour, so the caller keeps its own default.
    if (!ok || v < 0)
        return std::nullopt;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int storedColourNumber(const QColor& colour) {
    // The reverse of storedColour: app::colourNumber packs the three components.
    return app::colourNumber(colour.red(), colour.green(), colour.blue());
}

QStringList ArtikelInfoZeile::columns() {
    return {QStringLiteral("ARTIKELNUMMER"),
            QStringLiteral("ARTIKELBEZEICHNUNG1"),
            QStringLiteral("ARTIKELBEZEICHNUNG2"),
            QStringLiteral("ARTIKELBEZEICHNUNG3"),
            QStringLiteral("GRUPPE"),
            QStringLiteral("LAGERBESTAND")};
}

ArtikelInfoZeile::ArtikelInfoZeile(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PanelInfozeile"));
    setToolTip(QStringLiteral("Artikel-Infozeile"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    const QStringList captions = {QStringLiteral("Artikelnummer"),
                                  QStringLiteral("Artikelbezeichnung"),
                                  QStringLiteral("Artikelbezeichnung2"),
                                  QStringLiteral("Artikelbezeichnung3"),
                                  QStringLiteral("Gruppe"),
                                  QStringLiteral("Lagerbestand")};
    // Descriptions get the room; number, group and stock their text.
    const int stretch[] = {1, 3, 2, 2, 1, 1};
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    const QStringList cols = columns();
    for (int i = 0; i < cols.size(); ++i) {
        auto* caption = new QLabel(captions.at(i), this);
        QFont small = caption->font();
        // Captions use 85 % of the label's font size, for example 10 pt becomes 8.5 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        caption->setFont(small);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("InfoZeile") + cols.at(i));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // a long description is cut at the label's edge and shows in full as its hint
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        // Until an article is shown, each value repeats the frame's hint.
        value->setToolTip(toolTip());
        grid->addWidget(caption, 0, i);
        grid->addWidget(value, 1, i);
        // stretch is indexed like columns(), so both need the same six entries in the same order.
        grid->setColumnStretch(i, stretch[i]);
        m_captions << caption;
        m_values.insert(cols.at(i), value);
    }
    applyColours();
}

void ArtikelInfoZeile::showArticle(const articles::ArticleRecord& article, const QColor& stockColour) {
    for (const QString& c : columns()) {
        const QString text =
            article.number().isEmpty() ? QString() : articles::formatValue(c, article.value(c));
        QLabel* v = m_values.value(c);
        v->setText(text);
        // A value with text shows it in full as its hint; an empty one falls back to the frame's
        // hint.
        v->setToolTip(text.isEmpty() ? toolTip() : text);
    }
    // An invalid QColor marks no stock colour, and applyColours then gives the stock value no
    // background of its own.
    m_stock = article.number().isEmpty() ? QColor() : stockColour;
    applyColours();
}

void ArtikelInfoZeile::setColours(const QColor& text, const QColor& background) {
    m_text = text;
    m_background = background;
    applyColours();
}

void ArtikelInfoZeile::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, m_background);
    p.setColor(QPalette::WindowText, m_text);
    setPalette(p);
    for (QLabel* l : std::as_const(m_captions))
        l->setPalette(p);
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        QPalette vp = p;
        // Only the LAGERBESTAND label fills its background, and only with a valid stock colour;
        // its text is then black whatever the line colour.
        const bool stock = it.key() == QLatin1String("LAGERBESTAND") && m_stock.isValid();
        it.value()->setAutoFillBackground(stock);
        if (stock) {
            vp.setColor(QPalette::Window, m_stock);
            vp.setColor(QPalette::WindowText, Qt::black);
        }
        it.value()->setPalette(vp);
    }
}

} // namespace tolvex::ui
