#include "platform/codepage/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F. The five slots Windows leaves undefined
// decode to the C1 control of the same value (as MultiByteToWideChar does),
// which keeps every byte round-trippable.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t decodeAnsiByte(unsigned char b, int codePage) {
    if (b < 0x80 || b >= 0xA0 || codePage == kCodePageLatin1) return b;
    return kCp1252High[b - 0x80];
}

// Returns the byte for `c`, or -1 when the code page has none.
int encodeAnsiChar(char32_t c, int codePage) {
    if (c < 0x80) return static_cast<int>(c);
    if (codePage == kCodePageLatin1) return c <= 0xFF ? static_cast<int>(c) : -1;
    if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return 0x80 + i;
    return -1;
}

int effectiveCodePage(int codePage) {
    return isSupportedCodePage(codePage) ? codePage : kCodePage1252;
}

// Conversions write into strings sized up front: status and field texts go
// through them by the hundred thousand in a job, and growing a string one
// character at a time cost more than the conversion itself.

char32_t encodableUtf8(char32_t c) {
    return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? kReplacement : c;
}

std::size_t utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    c = encodableUtf8(c);
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char* putUtf8(char* at, char32_t c) {
    if (c >= 0x80) c = encodableUtf8(c);
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

// At most two units, and only for a code point that took four UTF-8 bytes.
wchar_t* putWide(wchar_t* at, char32_t c) {
    if constexpr (sizeof(wchar_t) >= 4) {
        *at++ = static_cast<wchar_t>(c);
    } else {
        if (c >= 0x10000) {
            c -= 0x10000;
            *at++ = static_cast<wchar_t>(0xD800 + (c >> 10));
            *at++ = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            *at++ = static_cast<wchar_t>(c);
        }
    }
    return at;
}

// Walks a wide string as code points (joins UTF-16 surrogate pairs where
// wchar_t is 16 bits; a lone surrogate stays as is and is rejected later).
template <typename F>
void forEachCodePoint(std::wstring_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                char32_t lo = static_cast<char16_t>(text[i + 1]);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
        }
        f(c);
    }
}

}  // namespace

bool isSupportedCodePage(int codePage) {
    return codePage == kCodePage1252 || codePage == kCodePageLatin1;
}

int ansiCodePage() {
    const char* env = std::getenv("ATLAS_ANSI_CODEPAGE");
    if (!env || !*env) return kCodePage1252;
    char* end = nullptr;
    long value = std::strtol(env, &end, 10);
    if (*end != '\0' || !isSupportedCodePage(static_cast<int>(value))) return kCodePage1252;
    return static_cast<int>(value);
}

std::string toAnsi(std::wstring_view text, int codePage) {
    codePage = effectiveCodePage(codePage);
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c) {
        int b = encodeAnsiChar(c, codePage);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    });
    return out;
}

std::wstring fromAnsi(std::string_view bytes, int codePage) {
    codePage = effectiveCodePage(codePage);
    // Every character of the code pages is in the BMP: one unit a byte.
    std::wstring out(bytes.size(), L'\0');
    wchar_t* at = out.data();
    for (char ch : bytes)
        *at++ = static_cast<wchar_t>(decodeAnsiByte(static_cast<unsigned char>(ch), codePage));
    return out;
}

std::string toAnsi(std::wstring_view text) {
    return toAnsi(text, ansiCodePage());
}
std::wstring fromAnsi(std::string_view bytes) {
    return fromAnsi(bytes, ansiCodePage());
}

std::string toUtf8(std::wstring_view text) {
    std::size_t size = 0;
    forEachCodePoint(text, [&](char32_t c) { size += utf8Length(c); });
    std::string out(size, '\0');
    char* at = out.data();
    forEachCodePoint(text, [&](char32_t c) { at = putUtf8(at, c); });
    return out;
}

std::wstring fromUtf8(std::string_view bytes) {
    // Never more units than bytes: a unit takes one byte or more, a
    // surrogate pair four.
    std::wstring out(bytes.size(), L'\0');
    wchar_t* at = out.data();
    const size_t n = bytes.size();
    size_t i = 0;
    auto byteAt = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        unsigned char b0 = byteAt(i);
        if (b0 < 0x80) {
            at = putWide(at, b0);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (rejects overlong
        // forms, surrogates and code points above U+10FFFF up front).
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            c = b0 & 0x1F;
        } else if (b0 == 0xE0) {
            len = 3;
            c = b0 & 0x0F;
            lo = 0xA0;
        } else if (b0 == 0xED) {
            len = 3;
            c = b0 & 0x0F;
            hi = 0x9F;
        } else if (b0 >= 0xE1 && b0 <= 0xEF) {
            len = 3;
            c = b0 & 0x0F;
        } else if (b0 == 0xF0) {
            len = 4;
            c = b0 & 0x07;
            lo = 0x90;
        } else if (b0 >= 0xF1 && b0 <= 0xF3) {
            len = 4;
            c = b0 & 0x07;
        } else if (b0 == 0xF4) {
            len = 4;
            c = b0 & 0x07;
            hi = 0x8F;
        }
        if (len == 0) {
            at = putWide(at, kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            unsigned char b = byteAt(i + k);
            unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
            if (b < min || b > max) break;
            c = (c << 6) | (b & 0x3F);
        }
        if (k == len) {
            at = putWide(at, c);
        } else {
            // The valid prefix read so far is one maximal invalid subsequence.
            at = putWide(at, kReplacement);
        }
        i += k;
    }
    out.resize(std::size_t(at - out.data()));
    return out;
}

std::string ansiToUtf8(std::string_view ansi) {
    // Bytes to bytes in one pass, no wide text between: every status text
    // an add-on sets goes this way to the host.
    // A byte takes three UTF-8 bytes at most (U+20AC, the euro sign).
    const int codePage = effectiveCodePage(ansiCodePage());
    std::string out(3 * ansi.size(), '\0');
    char* at = out.data();
    for (char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            *at++ = ch;
        else
            at = putUtf8(at, decodeAnsiByte(b, codePage));
    }
    out.resize(std::size_t(at - out.data()));
    return out;
}
std::string utf8ToAnsi(std::string_view utf8) {
    return toAnsi(fromUtf8(utf8));
}

}  // namespace plat
