#include "spaltenbreiten.h"

#include "analysis/lazyquerymodel.h"
#include "articles/articlelist.h"
#include "purchasing/suppliers.h"

#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace tolvex::ui {

namespace {

constexpr char kSavedLayout[] = "tolvexSavedLayout";

// The column name behind a section: the query's field name, "" where the model has none.
QString columnName(const QAbstractItemModel* model, int section) {
    if (auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record().fieldName(section);
    if (auto* lazy = qobject_cast<const analysis::LazyQueryModel*>(model))
        return lazy->columnNames().value(section);
    if (auto* result = qobject_cast<const purchasing::ResultModel*>(model))
        return result->columnName(section);
    return {};
}

// A header text that is a table's column name rather than a caption.
bool looksRaw(const QString& text) {
    static const QRegularExpression raw(QStringLiteral("^[A-Z][A-Z0-9_]{3,}$"));
    return raw.match(text).hasMatch();
}

// The header text without the sort marker a list puts before its sorted column.
QString withoutSortMarker(const QString& text) {
    return text.startsWith(QStringLiteral("▲ ")) || text.startsWith(QStringLiteral("▼ ")) ? text.mid(2)
                                                                                          : text;
}

class ReadableColumns : public QObject {
public:
    ReadableColumns(QTableView* view, QHash<QString, QString> captions)
        : QObject(view), m_view(view), m_captions(std::move(captions)) {
        setObjectName(QStringLiteral("ReadableColumns"));
        watch();
    }

    void addCaptions(const QHash<QString, QString>& captions) {
        m_captions.insert(captions);
        update();
    }

    // The view may get another model later: the watch follows it.
    void watch() {
        QAbstractItemModel* model = m_view->model();
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        m_fittedColumns.clear();
        m_fittedWithRows = false;
        if (!model)
            return;
        // Queued: a model emptied while its view is being destroyed (a QTableWidget's) must not
        // reach the view; several changes in a row are measured once.
        const auto later = [this] {
            if (!m_pending) {
                m_pending = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_pending = false;
                        update();
                    },
                    Qt::QueuedConnection);
            }
        };
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::headerDataChanged, this, later);
        connect(model, &QAbstractItemModel::columnsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, later] {
            if (!m_fittedWithRows)
                later();
        });
        connect(model, &QObject::destroyed, this, [this] { m_model = nullptr; });
        update();
    }

    void update() {
        if (m_updating || !m_model)
            return;
        m_updating = true;
        applyCaptions();
        QStringList columns;
        for (int c = 0; c < m_model->columnCount(); ++c)
            columns << m_model->headerData(c, Qt::Horizontal).toString();
        const bool rows = m_model->rowCount() > 0;
        if (!m_view->property(kSavedLayout).toBool() && !columns.isEmpty() &&
            (columns != m_fittedColumns || (rows && !m_fittedWithRows))) {
            fitColumns(m_view);
            m_fittedColumns = columns;
            m_fittedWithRows = rows;
        }
        m_updating = false;
    }

private:
    void applyCaptions() {
        // models that keep captions by column name get all of them at once
        auto* lazy = qobject_cast<analysis::LazyQueryModel*>(m_model.data());
        auto* result = qobject_cast<purchasing::ResultModel*>(m_model.data());
        QHash<QString, QString> byName;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const QString shown = withoutSortMarker(m_model->headerData(c, Qt::Horizontal).toString());
            if (!showsColumnName(m_model, c))
                continue;
            const QString name = columnName(m_model, c);
            const QString key = (name.isEmpty() ? shown : name).toUpper();
            const QString caption = m_captions.value(key, readableCaption(key));
            if (caption == shown)
                continue;
            if (lazy || result)
                byName.insert(name, caption);
            else
                m_model->setHeaderData(c, Qt::Horizontal, caption);
        }
        if (byName.isEmpty())
            return;
        // the model's own captions stay; only the missing ones are added
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const QString name = columnName(m_model, c);
            if (!byName.contains(name))
                byName.insert(name, m_model->headerData(c, Qt::Horizontal).toString());
        }
        if (lazy)
            lazy->setCaptions(byName);
        else
            result->setCaptions(byName);
        m_view->horizontalHeader()->viewport()->update();
    }

    QTableView* m_view;
    QHash<QString, QString> m_captions;
    QPointer<QAbstractItemModel> m_model;
    QStringList m_fittedColumns;
    bool m_fittedWithRows = false;
    bool m_updating = false;
    bool m_pending = false;
};

ReadableColumns* watcherOf(QTableView* view) {
    return view->findChild<ReadableColumns*>(QStringLiteral("ReadableColumns"), Qt::FindDirectChildrenOnly);
}

} // namespace

bool showsColumnName(const QAbstractItemModel* model, int section) {
    const QString shown = withoutSortMarker(model->headerData(section, Qt::Horizontal).toString());
    const QString name = columnName(model, section);
    // a caption may spell the name ("Lagerort"); a name as the database gives it is upper case
    return looksRaw(shown) && (name.isEmpty() || shown.compare(name, Qt::CaseInsensitive) == 0);
}

QString readableCaption(const QString& column) {
    const QString article = articles::articleColumnCaption(column);
    if (article.compare(column, Qt::CaseInsensitive) != 0)
        return article;
    QStringList words;
    for (const QString& w : column.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        words << w.left(1).toUpper() + w.mid(1).toLower();
    return words.isEmpty() ? column : words.join(QLatin1Char(' '));
}

int captionWidth(const QHeaderView* header, int logical) {
    const QString text =
        header->model() ? header->model()->headerData(logical, header->orientation()).toString() : QString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // the sort arrow takes its place beside the text where the header shows one
    const int arrow = header->isSortIndicatorShown()
                          ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin
                          : 0;
    // a section of a selected column is drawn in bold (every column of a grid that selects rows)
    QFont bold = header->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text) + 2 * margin + arrow + 4;
}

void fitColumns(QTableView* view) {
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return;
    QHeaderView* header = view->horizontalHeader();
    const int rows = std::min(model->rowCount(), kMeasuredRows);
    const QFontMetrics fm = view->fontMetrics();
    const int cellMargin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    int needed = 0;       // all visible columns with their captions whole
    bool stretch = false; // a column that takes the room left
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (header->sectionResizeMode(c) != QHeaderView::Interactive) {
            stretch = true;
            needed += captionWidth(header, c);
            continue;
        }
        int content = 0;
        for (int r = 0; r < rows; ++r)
            content =
                std::max(content, fm.horizontalAdvance(model->index(r, c).data(Qt::DisplayRole).toString()));
        header->resizeSection(
            c, std::max(captionWidth(header, c), std::min(content + cellMargin, kWidestColumn)));
        needed += header->sectionSize(c);
    }
    // A grid whose columns share its width asks for the width that shows every caption.
    if (stretch) {
        const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        const int vertical =
            view->verticalHeader()->isHidden() ? 0 : view->verticalHeader()->sizeHint().width();
        view->setMinimumWidth(
            std::max(view->minimumWidth(), needed + vertical + scrollBar + 2 * view->frameWidth()));
    }
}

void keepColumnsReadable(QTableView* view, const QHash<QString, QString>& captions) {
    if (!view)
        return;
    if (ReadableColumns* w = watcherOf(view)) {
        w->watch();
        w->addCaptions(captions);
        return;
    }
    new ReadableColumns(view, captions);
}

void markSavedLayout(QTableView* view) {
    if (view)
        view->setProperty(kSavedLayout, true);
}

} // namespace tolvex::ui
