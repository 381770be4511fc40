/*
 * Converts between wide strings holding code points and UTF-8 or UTF-16LE bytes. The decoders
 * return nullopt at the first malformed sequence rather than substituting anything. encodeUtf16le
 * replaces surrogates and values above U+10FFFF with U+FFFD, and UTF-8 encoding is handed to the
 * code page library's toUtf8.
 */
#include "platform/registry/RegUnicode.h"

#include "platform/codepage/CodePage.h"

namespace plat::regutf {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
char32_t sanitize(wchar_t w) {
    auto c = static_cast<char32_t>(w);
    return (isSurrogate(c) || c > 0x10FFFF) ? kReplacement : c;
}
}  // namespace

std::optional<std::wstring> decodeUtf8(const std::string& bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(static_cast<wchar_t>(b0));
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t minimum;
        // The lead byte gives the sequence length and its payload bits. A stray continuation byte
        // or a byte from 0xF8 to 0xFF matches no branch and fails.
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
            minimum = 0x10000;
        } else
            return std::nullopt;
        // Needs extra bytes after position i, that is, i + extra < n.
        if (n - i <= static_cast<size_t>(extra)) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            // For example, E2 82 AC builds 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        // minimum rejects overlong forms: C0 80 would decode to 0 using two bytes. The upper bound
        // rejects leads F5 to F7.
        if (cp < minimum || cp > 0x10FFFF || isSurrogate(cp)) return std::nullopt;
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

std::string encodeUtf8(const std::wstring& text) {
    return toUtf8(text);
}

std::optional<std::wstring> decodeUtf16le(const std::string& bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    const size_t units = bytes.size() / 2;
    for (size_t k = 0; k < units; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 >= units) return std::nullopt;
            char32_t low = unit(k + 1);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
            ++k;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

std::string encodeUtf16le(const std::wstring& text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](char32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (wchar_t w : text) {
        char32_t c = sanitize(w);
        if (c >= 0x10000) {
            // This is the inverse split: U+1F600 gives high 0xD83D and low 0xDE00.
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace plat::regutf
