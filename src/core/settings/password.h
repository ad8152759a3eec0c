#pragma once

#include "db/connection.h"

#include <QString>

namespace tolvex::settings {

// The settings password (ALSYSTEM.BEZEICHNUNG_P, AKSystem.BEZEICHNUNG_P).
//
// Stored as a salted PBKDF2-SHA256 hash ("PBKDF2-SHA256$<iterations>$<salt>$<key>", base64) of
// the password with the letters a to z upper-cased, so that a password matches without regard to
// the case of those letters; every other character, umlauts included, must match exactly. An
// empty or NULL column is the empty password, which matches an empty entry. A value that is not
// a hash is a password stored as typed by an earlier version: it is compared as text once (in
// time that does not depend on the texts) and then replaced by its hash. A hash whose iteration
// count lies outside 1,000 to 1,000,000, or that is damaged otherwise, matches nothing.

// The entry dialog accepts at most this many characters.
inline constexpr int kPasswordMaxLength = 10;

// The two settings passwords: the warehouse's (ALSYSTEM, warehouse connection) protects the
// warehouse rights, the customer module's (AKSystem, customer connection) the customer rights.
enum class PasswordArea { Lager, Kunden };
// "ALSYSTEM" or "AKSystem".
QString passwordTable(PasswordArea area);
// An entry that does not unlock the rights: "Falsches Paßwort" / "Das Paßwort ist ungültig".
QString wrongPasswordMessage(PasswordArea area);
// A wrong old password when a new one is to be set: "Das Paßwort ist leider falsch - der Vorgang
// wird abgebrochen." / "Das Paßwort ist ungültig - der Vorgang wird abgebrochen.".
QString wrongOldPasswordMessage(PasswordArea area);

// Upper-cases the letters a to z and leaves every other character as it is.
QString upperAsciiLetters(const QString& text);

// The stored form of a password: empty for the empty password, otherwise a new salted hash.
QString hashPassword(const QString& password);

// Whether `entered` matches the stored value (hash, legacy clear text, empty).
bool passwordMatches(const QString& stored, const QString& entered);

// Whether the stored value is a hash of this module.
bool isPasswordHash(const QString& stored);

// Reads BEZEICHNUNG_P of the one-row settings table (ALSYSTEM on the warehouse connection or
// AKSystem on the customer connection) fresh and compares. A matching legacy clear value is
// replaced by its hash with a one-column conditional update in a short transaction of its own
// (a failure of that update is ignored; the check stays valid). Throws db::DbError when the
// row cannot be read. `table` must be "ALSYSTEM" or "AKSystem".
bool checkSettingsPassword(const db::Connection& connection, const QString& table, const QString& entered);

// Stores a new password (its hash; empty for the empty password) in BEZEICHNUNG_P of the
// table, one-column update in a transaction of its own. Throws db::DbError.
void storeSettingsPassword(const db::Connection& connection, const QString& table, const QString& password);

} // namespace tolvex::settings
