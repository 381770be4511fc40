/*
 * Checks the password hashes: the stored text is "pbkdf2-sha256$iterations$salt$digest", with
 * 100000 iterations, a 32-hex-digit salt and a 64-hex-digit digest. Only the exact password
 * verifies, each hash gets a fresh salt, and any stored text not in that exact form is rejected
 * rather than matched.
 */
#include "platform/security/PasswordHash.h"

#include <gtest/gtest.h>

#include <regex>

using namespace plat;

TEST(PasswordHash, VerifiesOnlyTheExactPassword) {
    const std::wstring hash = makePasswordHash(L"KZTRV");
    const std::string narrow(hash.begin(), hash.end());
    EXPECT_TRUE(std::regex_match(narrow, std::regex("pbkdf2-sha256\\$100000\\$[0-9a-f]{32}\\$[0-9a-f]{64}"))) << narrow;
    EXPECT_TRUE(verifyPassword(L"KZTRV", hash));
    EXPECT_TRUE(isPasswordHash(hash));
    // The wrong candidates differ in case or length, or are empty, and each one must fail.
    for (const wchar_t* wrong : {L"kztrv", L"KZTR", L"KZTRV ", L"", L"KZTRVKZTRV"})
        EXPECT_FALSE(verifyPassword(wrong, hash)) << "accepted a wrong password";

    // Hashing the same password twice gives different text because each call has its own salt.
    EXPECT_NE(makePasswordHash(L"KZTRV"), hash) << "each hash has its own salt";

    const std::wstring accented = makePasswordHash(L"é è à ç œ");
    EXPECT_TRUE(verifyPassword(L"é è à ç œ", accented));
    // Accents are hashed as given, so a password spelled without them fails.
    EXPECT_FALSE(verifyPassword(L"e e a c oe", accented));
}

// With a fixed salt and one iteration the digest is fixed, so verification can be checked without
// a random salt.
TEST(PasswordHash, KnownVectorAndMalformedValues) {
    // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration), RFC 7914 style vector.
    const std::wstring known =
        L"pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
    EXPECT_TRUE(verifyPassword(L"password", known));
    EXPECT_FALSE(verifyPassword(L"Password", known));

    std::wstring tampered = known;
    // The last digit is 'b', so writing 'a' is sure to change the digest.
    tampered.back() = L'a';
    // These are rejected: empty, not in the format, a changed digest, another algorithm, iteration
    // counts of 0, too large or negative, a non-hex or empty salt, a short digest and an extra
    // field.
    const std::wstring malformed[] = {
        L"",
        L"KZTRV",
        tampered,
        L"pbkdf2-sha1$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$0$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$99999999$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$-1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$1$7361zz74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$1$$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be1",
        L"pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b$x",
    };
    for (const auto& stored : malformed) {
        EXPECT_FALSE(verifyPassword(L"password", stored)) << std::string(stored.begin(), stored.end());
    }
    EXPECT_FALSE(isPasswordHash(L"KZTRV"));
}
