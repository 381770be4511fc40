// Helpers shared by the C entry points: every entry point runs its body
// through guarded(), which turns any exception into the failure value, and
// resolves handles without trusting them.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "xgo.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"

namespace xgo::api {

template <class R, class Body>
R guarded(R failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

inline Map* mapOf(XGOMAP handle) {
    Session* s = Session::get();
    return s ? s->map(handle) : nullptr;
}

// Live object of the map, or nullopt.
inline std::optional<std::uint32_t> objectOf(Map& map, const XGOOBJECT* object) {
    return object ? map.liveIndex(object) : std::nullopt;
}

// Narrow (ANSI) and wide arguments to UTF-8; null reads as empty.
std::string fromAnsi(const char* text);
std::string fromWide(const wchar_t* text);

// Writes UTF-8 `text` as ANSI into buffer (at most size chars, NUL
// included); answers the ANSI length without the NUL.
long copyAnsi(std::string_view text, char* buffer, long size);
// Same, answering the size needed with the NUL.
long copyAnsiWithNul(std::string_view text, char* buffer, long size);
// Writes UTF-8 `text` as it is (at most size bytes, NUL included); answers
// its length without the NUL.
inline long copyUtf8(std::string_view text, char* buffer, long size) {
    if (buffer && size > 0) {
        const std::size_t k = std::min(text.size(), std::size_t(size - 1));
        std::memcpy(buffer, text.data(), k);
        buffer[k] = '\0';
    }
    return long(text.size());
}
// Writes UTF-8 `text` as wide characters; answers the size needed, NUL
// included.
long copyDecodedWithNul(std::string_view text, wchar_t* buffer, long size);
// The same; plain ASCII (most field values, read by the hundred thousand in
// bulk reads) is widened in place while it is checked, in one pass, and
// anything else decoded again.
inline long copyWideWithNul(std::string_view text, wchar_t* buffer, long size) {
    const std::size_t room = buffer && size > 0 ? std::size_t(size - 1) : 0;
    const std::size_t n = std::min(text.size(), room);
    unsigned char high = 0;
    for (std::size_t k = 0; k < n; ++k) {
        high |= static_cast<unsigned char>(text[k]);
        buffer[k] = static_cast<wchar_t>(static_cast<unsigned char>(text[k]));
    }
    for (std::size_t k = n; k < text.size(); ++k)
        high |= static_cast<unsigned char>(text[k]);
    if (high >= 0x80) return copyDecodedWithNul(text, buffer, size);
    if (buffer && size > 0) buffer[n] = L'\0';
    return long(text.size()) + 1;
}

}  // namespace xgo::api
