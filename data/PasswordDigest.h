#pragma once

#include <string>

// Passwords of the settings login are kept only as salted Argon2id digests; "" means no password.

// The digest to store for `password`: "" for an empty password, otherwise a new salted digest, so
// two digests of one password differ. Throws std::runtime_error when no digest can be made.
std::string passwordDigest(const std::string& password);

// True when `typed` is the password whose digest is `digest`. An empty digest (no password) and
// an empty typed password never match.
bool passwordMatches(const char* digest, const std::string& typed);
