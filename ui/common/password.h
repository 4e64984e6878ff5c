#pragma once

#include <QString>

// Staff passwords as they are kept in CASHIER.PSW: a salted Argon2id hash in
// libsodium's string form ("$argon2id$v=19$m=...", at most 127 characters).
// Rows written before hashing came in may still hold the password as typed;
// such a value is accepted once and the caller replaces it with a hash.
//
// Nothing here logs, and no password ever reaches a log or a message.
namespace Password {

// The hash to store for `password`; empty when hashing failed (out of memory).
QString Hash(const QString& password);

enum class Match {
    No,
    Yes,         // `stored` is a hash of the password
    YesLegacy,   // `stored` is the password itself: store Hash() in its place
};

// Compares a typed password with the stored value, in constant time for a
// plain-text value (both sides are digested first, then compared).
Match Check(const QString& stored, const QString& password);

// True for a value in the hash form, false for a plain-text value.
bool IsHash(const QString& stored);

// Work factor of Hash(). Interactive is what the program uses (about 64 MiB
// and a fraction of a second); Minimal exists so that the tests, which hash
// many passwords, stay fast. Checking always uses the cost stored in the hash.
enum class Cost { Interactive, Minimal };
void SetCost(Cost cost);
Cost CurrentCost();

} // namespace Password
