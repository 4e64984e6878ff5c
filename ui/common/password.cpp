/*
 * Hashes and checks staff passwords in libsodium's Argon2 string form, with a constant-time
 * comparison for stored values that are still plain text. The work factor is a process-wide
 * atomic, read on each Hash call. Sodium is initialised lazily, once per process. If that
 * initialisation fails, Hash returns empty and Check answers No. The temporary UTF-8 copies of the
 * typed password are zeroed before each function returns.
 */
#include "ui/common/password.h"

#include <sodium.h>

#include <QByteArray>

#include <array>
#include <atomic>

namespace {

std::atomic<Password::Cost> g_cost{Password::Cost::Interactive};

bool sodiumReady()
{
    // A static local runs sodium_init once, even when the first calls come at the same time, and
    // caches whether it succeeded.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A fixed-size digest, so that a plain-text comparison takes the same time
// whatever the lengths and contents.
std::array<unsigned char, crypto_generichash_BYTES> digest(const QByteArray& bytes)
{
    std::array<unsigned char, crypto_generichash_BYTES> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return out;
}

} // namespace

namespace Password {

void SetCost(Cost cost) { g_cost = cost; }
Cost CurrentCost() { return g_cost; }

bool IsHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        || stored.startsWith(QLatin1String(crypto_pwhash_argon2i_STRPREFIX));
}

QString Hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    // Minimal uses libsodium's smallest allowed limits and Interactive its interactive ones. The
    // chosen limits are written into the resulting string, so Check needs no cost setting.
    const bool minimal = g_cost == Cost::Minimal;
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), ops, mem);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        return {};
    // The hash string is plain ASCII, so converting it from Latin-1 keeps it unchanged.
    return QString::fromLatin1(out);
}

Match Check(const QString& stored, const QString& password)
{
    if (!sodiumReady() || stored.isEmpty())
        return Match::No;
    QByteArray typed = password.toUtf8();
    Match result = Match::No;
    // Both the argon2id and the argon2i prefixes count as hashes. crypto_pwhash_str_verify reads
    // the algorithm and the limits from the string itself.
    if (IsHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        if (crypto_pwhash_str_verify(hash.constData(), typed.constData(),
                                     static_cast<unsigned long long>(typed.size()))
            == 0)
            result = Match::Yes;
    } else {
        // Digesting both sides into fixed arrays of crypto_generichash_BYTES makes sodium_memcmp
        // compare the same number of bytes every time: a 4-character stored value and a
        // 20-character typed one still compare full digests.
        auto a = digest(stored.toUtf8());
        auto b = digest(typed);
        if (sodium_memcmp(a.data(), b.data(), a.size()) == 0)
            result = Match::YesLegacy;
        sodium_memzero(a.data(), a.size());
        sodium_memzero(b.data(), b.size());
    }
    sodium_memzero(typed.data(), static_cast<size_t>(typed.size()));
    return result;
}

} // namespace Password
