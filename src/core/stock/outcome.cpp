/*
 * Builds the Result values that refuse or stop a booking, and converts texts, dates and times into
 * the forms the journals and location rows store. Message texts come from the built-in catalogue.
 */
#include "outcome.h"

#include "db/query.h"
#include "settings/messages.h"

#include <QDateTime>

namespace tolvex::stock {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

} // namespace

Result Result::refused(QString message, Field focus, Severity severity, int index) {
    Result r;
    r.status = Status::Refused;
    r.message = std::move(message);
    r.focus = focus;
    r.severity = severity;
    r.focusIndex = index;
    return r;
}

Result Result::stopped(QString message) {
    Result r;
    r.status = Status::Stopped;
    r.message = std::move(message);
    r.severity = Severity::Information;
    return r;
}

// Latin-1 is checked before length, so a text failing both gets the Latin-1 message. An empty
// optional means the text passes.
std::optional<Result> checkText(const QString& text, int width, Field field, int index) {
    if (!db::fitsLatin1(text))
        return Result::refused(cat().text(msgkey::TextNichtLatin1).arg(text), field, Severity::Error, index);
    if (text.size() > width)
        return Result::refused(cat().text(msgkey::TextZuLang).arg(text).arg(width), field, Severity::Error,
                               index);
    return std::nullopt;
}

// An invalid date binds a null QDateTime, so the column is written as NULL rather than as a date.
QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0)))
                          : QVariant(QMetaType(QMetaType::QDateTime));
}

QString timeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace tolvex::stock
