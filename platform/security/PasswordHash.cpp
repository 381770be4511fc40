/*
 * Creates and checks stored password strings. makePasswordHash draws a random salt, runs
 * PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the password, and joins the scheme, iteration count,
 * hex salt and hex hash with '$'. verifyPassword and isPasswordHash both go through parse, which
 * refuses anything not of that exact four-field shape. verifyPassword then derives again with the
 * stored salt and count and compares the result in constant time. No state is shared between
 * calls.
 */
#include "platform/security/PasswordHash.h"

#include "platform/registry/RegUnicode.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <vector>

namespace plat {

namespace {

constexpr int kIterations = 100000;
constexpr int kMaxIterations = 10000000;  // bounds the work a forged value can ask for
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
const std::wstring kScheme = L"pbkdf2-sha256";

std::wstring toHex(const unsigned char* data, size_t size) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring out;
    for (size_t i = 0; i < size; ++i) {
        // The high nibble is written first, then the low one, so byte 0xA3 becomes "a3" and the
        // output is twice the input length.
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

std::optional<std::vector<unsigned char>> fromHex(const std::wstring& text) {
    // An empty or odd-length field is refused, so a stored string with an empty salt never parses.
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return -1;
    };
    std::vector<unsigned char> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

bool derive(const std::wstring& password, const unsigned char* salt, size_t saltSize, int iterations,
            unsigned char* out, size_t outSize) {
    const std::string bytes = regutf::encodeUtf8(password);
    // OpenSSL reports success only as 1, and any other result becomes false here.
    return PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt, static_cast<int>(saltSize), iterations,
                             EVP_sha256(), static_cast<int>(outSize), out) == 1;
}

struct Parsed {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

std::optional<Parsed> parse(const std::wstring& stored) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        size_t sep = stored.find(L'$', start);
        // Splits on every '$'; "a$b$" gives {"a","b",""}, and the empty last part is later refused
        // by fromHex.
        parts.push_back(stored.substr(start, sep == std::wstring::npos ? std::wstring::npos : sep - start));
        if (sep == std::wstring::npos) break;
        start = sep + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
    const std::wstring& iter = parts[1];
    // At most 8 digits keeps the value below 100000000, so it stays within int before the range
    // check.
    if (iter.empty() || iter.size() > 8) return std::nullopt;
    Parsed p;
    for (wchar_t c : iter) {
        if (c < L'0' || c > L'9') return std::nullopt;
        p.iterations = p.iterations * 10 + (c - L'0');
    }
    if (p.iterations < 1 || p.iterations > kMaxIterations) return std::nullopt;
    auto salt = fromHex(parts[2]);
    auto hash = fromHex(parts[3]);
    // The hash must be exactly 32 bytes, because the comparison in verifyPassword always reads
    // kHashBytes from it.
    if (!salt || !hash || hash->size() != kHashBytes) return std::nullopt;
    p.salt = std::move(*salt);
    p.hash = std::move(*hash);
    return p;
}

}  // namespace

std::wstring makePasswordHash(const std::wstring& password) {
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    // On failure the empty result does not parse, so verifyPassword never matches it.
    if (RAND_bytes(salt, sizeof salt) != 1) return {};
    if (!derive(password, salt, sizeof salt, kIterations, hash, sizeof hash)) return {};
    return kScheme + L"$" + std::to_wstring(kIterations) + L"$" + toHex(salt, sizeof salt) + L"$" +
           toHex(hash, sizeof hash);
}

bool verifyPassword(const std::wstring& password, const std::wstring& stored) {
    auto p = parse(stored);
    if (!p) return false;
    unsigned char hash[kHashBytes];
    if (!derive(password, p->salt.data(), p->salt.size(), p->iterations, hash, sizeof hash)) return false;
    bool same = CRYPTO_memcmp(hash, p->hash.data(), kHashBytes) == 0;
    // The derived hash is wiped from the stack once the comparison is done.
    OPENSSL_cleanse(hash, sizeof hash);
    return same;
}

bool isPasswordHash(const std::wstring& stored) {
    return parse(stored).has_value();
}

}  // namespace plat
