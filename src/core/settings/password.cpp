#include "password.h"

#include "db/dberror.h"
#include "db/log.h"
#include "db/names.h"
#include "db/query.h"
#include "messages.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace tolvex::settings {

namespace {

const QString kPrefix = QStringLiteral("PBKDF2-SHA256");
constexpr int kIterations = 120000;
// Stored counts are taken only within these bounds: a count of 1 would make the hash worthless,
// one of 2^31 would keep the check busy for hours.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 1000000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, upperAsciiLetters(password).toUtf8(), salt, iterations, kKeyBytes);
}

// Comparison whose duration does not depend on where the two differ.
bool equalBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt, key;
};

// Written by this module (whether or not it is a valid hash): never compared as clear text.
bool hasHashPrefix(const QString& stored) {
    return stored.startsWith(kPrefix + QLatin1Char('$'));
}

std::optional<Parsed> parse(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kPrefix)
        return std::nullopt;
    bool ok = false;
    Parsed p;
    p.iterations = parts.at(1).toInt(&ok);
    if (!ok || p.iterations < kMinIterations || p.iterations > kMaxIterations)
        return std::nullopt;
    p.salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    p.key = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (p.salt.isEmpty() || p.key.size() != kKeyBytes)
        return std::nullopt;
    return p;
}

void checkTable(const QString& table) {
    if (table != QLatin1String(db::tbl::ALSYSTEM) && table != QLatin1String(db::tbl::AKSystem))
        throw db::DbError(QStringLiteral("Paßwort"), table, db::ErrorKind::Refused);
}

} // namespace

QString passwordTable(PasswordArea area) {
    return QLatin1String(area == PasswordArea::Lager ? db::tbl::ALSYSTEM : db::tbl::AKSystem);
}

QString wrongPasswordMessage(PasswordArea area) {
    return area == PasswordArea::Lager ? message(msg::FalschesPasswort) : message(msgkey::PasswortUngueltig);
}

QString wrongOldPasswordMessage(PasswordArea area) {
    return message(area == PasswordArea::Lager ? msgkey::PasswortFalschAbbruch
                                               : msgkey::PasswortUngueltigAbbruch);
}

QString upperAsciiLetters(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

QString hashPassword(const QString& password) {
    if (password.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray key = derive(password, salt, kIterations);
    return kPrefix + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool isPasswordHash(const QString& stored) {
    return parse(stored).has_value();
}

bool passwordMatches(const QString& stored, const QString& entered) {
    if (stored.isEmpty())
        return entered.isEmpty();
    if (const std::optional<Parsed> p = parse(stored))
        return equalBytes(derive(entered, p->salt, p->iterations), p->key);
    if (hasHashPrefix(stored))
        return false; // a damaged or forged hash matches nothing
    // A clear value of an earlier version: compared by digests of equal length, so that the time
    // taken tells neither where nor whether the lengths differ.
    auto digest = [](const QString& s) {
        return QCryptographicHash::hash(upperAsciiLetters(s).toUtf8(), QCryptographicHash::Sha256);
    };
    return equalBytes(digest(stored), digest(entered));
}

bool checkSettingsPassword(const db::Connection& connection, const QString& table, const QString& entered) {
    checkTable(table);
    const QString step = QStringLiteral("Fehler beim Lesen des Paßwortes");
    db::Query q(connection, step);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT BEZEICHNUNG_P FROM ") + table);
    const QString stored = q.next() ? q.text(QStringLiteral("BEZEICHNUNG_P")) : QString();
    if (!passwordMatches(stored, entered))
        return false;
    if (!stored.isEmpty() && !isPasswordHash(stored)) {
        // A password stored as typed: replace it by its hash, unless it was changed meanwhile.
        try {
            db::withRetry([&] {
                db::Transaction t(connection);
                db::Query u(connection, step);
                u.prepare(QStringLiteral("UPDATE ") + table +
                          QStringLiteral(" SET BEZEICHNUNG_P = :P1 WHERE BEZEICHNUNG_P = :P2"))
                    .secret()
                    .bind(QStringLiteral("P1"), hashPassword(entered))
                    .bind(QStringLiteral("P2"), stored)
                    .exec();
                t.commit();
            });
        } catch (const db::DbError& e) {
            // The entry was right; the hash is written at the next check.
            db::logHandled(e, "the stored password is replaced by its hash at the next check");
        }
    }
    return true;
}

void storeSettingsPassword(const db::Connection& connection, const QString& table, const QString& password) {
    checkTable(table);
    const QString hash = hashPassword(password);
    db::withRetry([&] {
        db::Transaction t(connection);
        db::Query u(connection, QStringLiteral("Fehler beim Speichern des Paßwortes"));
        u.prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET BEZEICHNUNG_P = :P1"))
            .secret()
            .bind(QStringLiteral("P1"),
                  hash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(hash))
            .exec();
        t.commit();
    });
}

} // namespace tolvex::settings
