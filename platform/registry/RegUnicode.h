#pragma once
// UTF-8 / UTF-16LE conversions used by the registry text format and its tools.
// Wide strings hold Unicode code points (wchar_t is 32-bit on Linux).
#include <optional>
#include <string>

#include "platform/PlatformApi.h"

namespace plat::regutf {

// Strict UTF-8 decoding: overlong forms, surrogates and code points above
// U+10FFFF are rejected (nullopt).
PLAT_API std::optional<std::wstring> decodeUtf8(const std::string& bytes);
// Code points that cannot be encoded (surrogates, > U+10FFFF) become U+FFFD.
PLAT_API std::string encodeUtf8(const std::wstring& text);

// UTF-16 little-endian bytes, with surrogate pairs; unpaired surrogates or an
// odd byte count are rejected.
PLAT_API std::optional<std::wstring> decodeUtf16le(const std::string& bytes);
PLAT_API std::string encodeUtf16le(const std::wstring& text);

}  // namespace plat::regutf
