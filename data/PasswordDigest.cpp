#include "data/PasswordDigest.h"

#include <cstring>
#include <mutex>
#include <sodium.h>
#include <stdexcept>

namespace {

void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("password digest library cannot start");
    });
}

} // namespace

std::string passwordDigest(const std::string& password)
{
    if (password.empty())
        return {};
    initSodium();
    char digest[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(digest, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory making a password digest");
    return digest;
}

bool passwordMatches(const char* digest, const std::string& typed)
{
    if (!digest || !*digest || typed.empty())
        return false;
    initSodium();
    // The verifier reads a fixed-size buffer: a stored text that does not fit is no digest.
    if (std::strlen(digest) >= crypto_pwhash_STRBYTES)
        return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    std::strcpy(stored, digest);
    return crypto_pwhash_str_verify(stored, typed.data(), typed.size()) == 0;
}
