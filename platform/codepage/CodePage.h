#pragma once
// Narrow/wide text conversions of the desktop platform.
//
// Inside the add-on strings are wide; text handed to the host as narrow
// strings and 8-bit files use the platform's ANSI code page. Windows-1252 is
// the default; $ATLAS_ANSI_CODEPAGE may select 1252 or 28591 (ISO-8859-1).
// Characters the code page cannot hold become "?", as the Windows conversion
// with its default character does. Every byte decodes to some character, so
// ANSI text always survives fromAnsi -> toAnsi unchanged.
#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

namespace plat {

constexpr int kCodePage1252 = 1252;
constexpr int kCodePageLatin1 = 28591;

// The ANSI code page in force: $ATLAS_ANSI_CODEPAGE when it names a supported
// code page, else 1252.
PLAT_API int ansiCodePage();
PLAT_API bool isSupportedCodePage(int codePage);

PLAT_API std::string toAnsi(std::wstring_view text);
PLAT_API std::wstring fromAnsi(std::string_view bytes);
// The same with an explicit code page (an unsupported one means 1252).
PLAT_API std::string toAnsi(std::wstring_view text, int codePage);
PLAT_API std::wstring fromAnsi(std::string_view bytes, int codePage);

// UTF-8 <-> wide. Malformed UTF-8 decodes to U+FFFD (one per maximal invalid
// subsequence); code points UTF-8 cannot carry (surrogates, above U+10FFFF)
// encode as U+FFFD.
PLAT_API std::string toUtf8(std::wstring_view text);
PLAT_API std::wstring fromUtf8(std::string_view bytes);

// Convenience for 8-bit files and host strings.
PLAT_API std::string ansiToUtf8(std::string_view ansi);
PLAT_API std::string utf8ToAnsi(std::string_view utf8);

}  // namespace plat
