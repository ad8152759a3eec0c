#include "booking.h"

#include "app/numbers.h"
#include "articles/switchoff.h"
#include "db/dialect.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QDateTime>

#include <cmath>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

const QString kArticleColumns = QStringLiteral(
    "ARTIKELNUMMER, LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN, LETZTER_WE, LETZTER_WA, LETZTE_UMB, "
    "BESTELLMENGE, EK_EURO, LIEFERANT_NR, LIEFERANT_NAME1, ERFORD_LAGER, ERFORD_LAGERORTTYP");

ArticleRow articleFrom(const db::Query& q) {
    ArticleRow a;
    a.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
    a.lagerbestand = q.number(QStringLiteral("LAGERBESTAND"));
    a.palettenEinheit = q.value(QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"));
    a.letzterWe = q.date(QStringLiteral("LETZTER_WE"));
    a.letzterWa = q.date(QStringLiteral("LETZTER_WA"));
    a.letzteUmb = q.date(QStringLiteral("LETZTE_UMB"));
    a.bestellmenge = q.value(QStringLiteral("BESTELLMENGE"));
    a.ekEuro = q.value(QStringLiteral("EK_EURO"));
    a.lieferantNr = q.integer(QStringLiteral("LIEFERANT_NR"));
    a.lieferantName1 = q.text(QStringLiteral("LIEFERANT_NAME1"));
    a.erfordLager = q.text(QStringLiteral("ERFORD_LAGER"));
    a.erfordLagerorttyp = q.text(QStringLiteral("ERFORD_LAGERORTTYP"));
    return a;
}

bool fitsLatin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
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

std::variant<QuantityText, Result> readQuantity(const QString& text, bool allowPallets) {
    QuantityText q;
    q.mengeText = text.trimmed();
    const int slash = allowPallets ? q.mengeText.indexOf(QLatin1Char('/')) : -1;
    if (slash >= 0) {
        const std::optional<double> pallets = app::parseGermanNumber(q.mengeText.mid(slash + 1));
        if (!pallets)
            return Result::refused(cat().text(msgkey::PalettenNichtNumerisch), Field::Menge);
        if (*pallets <= 0)
            return Result::refused(cat().text(msgkey::PalettenGroesserNull), Field::Menge);
        q.mengeText = q.mengeText.left(slash).trimmed();
        q.hadPallets = true;
    }
    const std::optional<double> menge = app::parseGermanNumber(q.mengeText);
    if (!menge)
        return Result::refused(cat().text(msg::MengeNichtNumerisch), Field::Menge);
    q.menge = app::roundQuantity(*menge);
    if (q.menge <= 0)
        return Result::refused(cat().text(msg::MengeGroesserNull), Field::Menge);
    return q;
}

double palletsOf(double total, const QVariant& unitPerPallet) {
    if (unitPerPallet.isNull())
        return 0;
    bool ok = false;
    const double unit = unitPerPallet.toDouble(&ok);
    if (!ok || unit == 0)
        return 0;
    // Rounded first, so that 1,1 / 0,1 gives 11 and not 12.
    const double quotient = app::roundQuantity(total / unit);
    if (!std::isfinite(quotient))
        return 0;
    return std::ceil(quotient);
}

QString timeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<Result> checkBookingRight(const app::Session& session) {
    if (session.rights().flag(QStringLiteral("WEWA_BUCHEN")))
        return std::nullopt;
    return Result::refused(cat().text(msgkey::KeineWeWaBuchungsrechte), Field::Menge, Severity::Information);
}

std::optional<Result> checkText(const QString& text, int width, Field field, int index) {
    if (!fitsLatin1(text))
        return Result::refused(cat().text(msgkey::TextNichtLatin1).arg(text), field, Severity::Error, index);
    if (text.size() > width)
        return Result::refused(cat().text(msgkey::TextZuLang).arg(text).arg(width), field, Severity::Error,
                               index);
    return std::nullopt;
}

std::optional<Result> checkCustomer(app::Session& session, app::Asker& asker, const QString& kundennummer,
                                    const QString& noCustomerQuestion, const QString& column) {
    if (!session.rights().flag(QStringLiteral("KUNDEN_ZEIGEN")))
        return std::nullopt;
    if (!kundennummer.isEmpty()) {
        bool exists = false;
        if (session.hasCustomerModule()) {
            try {
                db::Query q(session.kundeMain(), QStringLiteral("Kunden"));
                q.prepare(QStringLiteral("SELECT Count(Kdnr) AS Anzahl FROM Kunden WHERE :P1 = Kdnr"))
                    .bind(QStringLiteral("P1"), kundennummer)
                    .exec();
                exists = q.next() && q.value(0).toInt() > 0;
            } catch (const db::DbError& e) {
                // The number may be right: a failed lookup is the database's failure, never the
                // input's. Nothing is written.
                Result failed;
                failed.status = Status::Failed;
                failed.focus = Field::Kundennummer;
                failed.message =
                    e.isConnectionLost()
                        ? cat().text(msgkey::KundenKeineVerbindung) + e.nativeCode()
                        : cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText();
                failed.detail = e.detail();
                return failed;
            }
        }
        if (!exists)
            return Result::refused(cat().text(msg::KundennummerUngueltig), Field::Kundennummer,
                                   Severity::Warning);
        return std::nullopt;
    }
    if (articles::questionSwitchedOff(session, column))
        return std::nullopt;
    switch (articles::askWithSwitchOff(session, asker, noCustomerQuestion, column)) {
    case app::Answer::Yes:
        return std::nullopt;
    case app::Answer::No:
        return Result::stopped();
    case app::Answer::Unanswered:
        break;
    }
    throw app::QuestionUnanswered{noCustomerQuestion};
}

QStringList clerkNames(const app::SettingsRow& alsystem) {
    QStringList names;
    for (int i = 1; i <= 10; ++i) {
        const QString n = alsystem.text(QStringLiteral("SACHBEARBEITER%1").arg(i));
        if (!n.isEmpty())
            names << n;
    }
    return names;
}

QString failureMessage(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return cat().text(msgkey::WareneingangStorniert);
    case Kind::Issue:
        return cat().text(msgkey::WarenausgangStorniert);
    case Kind::Transfer:
        break;
    }
    return cat().text(msgkey::WarenumbuchungStorniert);
}

ArticleRow lockArticle(const db::Connection& conn, const QString& artikelnummer, const QString& step) {
    db::Query q(conn, step);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kArticleColumns +
              QStringLiteral(" FROM Stammdaten WHERE ARTIKELNUMMER = :P1") +
              db::dialect::lockRows(conn.dialect()))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    if (!q.next())
        throw db::DbError(step, cat().text(msg::ArtikelnummerNichtGefunden), db::ErrorKind::NoRow);
    return articleFrom(q);
}

std::optional<ArticleRow> readArticle(const db::Connection& conn, const QString& artikelnummer) {
    db::Query q(conn, cat().text(msgkey::BuchungFehlerStammdaten));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kArticleColumns +
              QStringLiteral(" FROM Stammdaten WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    if (!q.next())
        return std::nullopt;
    return articleFrom(q);
}

QString failureDetail(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError& d) {
        return d.message();
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
    }
    return {};
}

QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0)))
                          : QVariant(QMetaType(QMetaType::QDateTime));
}

void insertStockJournal(const db::Connection& conn, Kind kind, const StockJournalRow& row) {
    const bool receipt = kind == Kind::Receipt;
    QString sql =
        (receipt ? QStringLiteral("INSERT INTO Eingang") : QStringLiteral("INSERT INTO Ausgang")) +
        QStringLiteral(" (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, PALETTEN, LAGER, LAGERORT, "
                       "AKTGESAMTLAGERBESTAND, SACHBEARBEITER, BEMERKUNG, BEMERKUNG2, BEMERKUNG3, "
                       "BEMERKUNG4, BEMERKUNG5, BEMERKUNG6, BEMERKUNG7, BEMERKUNG8, BEMERKUNG9, BEMERKUNG10, "
                       "KUNDENNUMMER, AUFTRAGSNUMMER, PREIS");
    const int columns = receipt ? 24 : 22;
    if (receipt)
        sql += QStringLiteral(", LIEFERANTENNUMMER, LIEFERANTENNAME1");
    sql += QStringLiteral(") VALUES (");
    for (int i = 1; i <= columns; ++i)
        sql += (i > 1 ? QStringLiteral(", :P") : QStringLiteral(":P")) + QString::number(i);
    sql += QLatin1Char(')');

    db::Query q(conn, cat().text(msgkey::BuchungFehlerWarenbewegungen));
    q.prepare(sql)
        .bind(QStringLiteral("P1"), row.artikelnummer)
        .bind(QStringLiteral("P2"), dateValue(row.datum))
        .bind(QStringLiteral("P3"), row.uhrzeit)
        .bind(QStringLiteral("P4"), row.menge)
        .bind(QStringLiteral("P5"), 0)
        .bind(QStringLiteral("P6"), row.lager)
        .bind(QStringLiteral("P7"), row.ort)
        .bind(QStringLiteral("P8"), row.total)
        .bind(QStringLiteral("P9"), row.sachbearbeiter);
    for (int b = 0; b < 10; ++b)
        q.bind(QStringLiteral("P%1").arg(10 + b), row.bemerkungen.at(b));
    q.bind(QStringLiteral("P20"), row.kundennummer)
        .bind(QStringLiteral("P21"), row.nummer)
        .bind(QStringLiteral("P22"), row.preis);
    if (receipt)
        q.bind(QStringLiteral("P23"), row.lieferantNr).bind(QStringLiteral("P24"), row.lieferantName1);
    q.exec();
}

} // namespace tolvex::movements
