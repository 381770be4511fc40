#pragma once
// Salted password hashes for logins kept in the registry.
// Stored form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <string>

#include "platform/PlatformApi.h"

namespace plat {

// PBKDF2-HMAC-SHA256 of the UTF-8 bytes of `password`, random 16-byte salt,
// 100000 iterations. Returns an empty string when no random salt can be had.
PLAT_API std::wstring makePasswordHash(const std::wstring& password);

// True when `password` matches `stored` (constant-time comparison). A stored
// text that is not a well-formed hash never matches.
PLAT_API bool verifyPassword(const std::wstring& password, const std::wstring& stored);

// True when `stored` has the form of a password hash (for tools that must
// tell a hash from a value typed by hand).
PLAT_API bool isPasswordHash(const std::wstring& stored);

}  // namespace plat
