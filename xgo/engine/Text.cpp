/*
 * Converts between the host's UTF-8 strings and the ANSI and wide texts of the add-on interface.
 * The copy functions convert first, then write at most `size` characters including the NUL, and
 * answer the full converted length whatever was written.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/Api.h"

namespace xgo::api {

std::string fromAnsi(const char* text) {
    return text ? plat::ansiToUtf8(text) : std::string();
}

std::string fromWide(const wchar_t* text) {
    if (!text) return {};
    // Plain ASCII (most field values) needs no conversion.
    std::string out;
    for (const wchar_t* p = text; *p; ++p) {
        // The first non-ASCII character drops the partial copy and converts the whole text.
        if (static_cast<std::uint32_t>(*p) >= 0x80) return plat::toUtf8(text);
        out.push_back(char(*p));
    }
    return out;
}

long copyAnsi(std::string_view text, char* buffer, long size) {
    std::string ansi = plat::utf8ToAnsi(text);
    if (buffer && size > 0) {
        // `size - 1` keeps room for the NUL, so a size of 1 writes only the NUL.
        std::size_t n = std::min(ansi.size(), std::size_t(size - 1));
        std::memcpy(buffer, ansi.data(), n);
        buffer[n] = '\0';
    }
    return long(ansi.size());
}

long copyAnsiWithNul(std::string_view text, char* buffer, long size) {
    // The same count plus the NUL, e.g. "abc" answers 4.
    return copyAnsi(text, buffer, size) + 1;
}

long copyDecodedWithNul(std::string_view text, wchar_t* buffer, long size) {
    std::wstring wide = plat::fromUtf8(text);
    if (buffer && size > 0) {
        std::size_t n = std::min(wide.size(), std::size_t(size - 1));
        std::wmemcpy(buffer, wide.data(), n);
        buffer[n] = L'\0';
    }
    return long(wide.size()) + 1;
}

}  // namespace xgo::api
