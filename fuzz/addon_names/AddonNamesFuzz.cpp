// Fuzz target for the add-on's small text parsers: format values of the
// registry, name patterns, whole-number conversion and query quoting.
// The first byte picks the parser; the rest is UTF-8 text.
#include "addon/atlas/AtlFormat.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/QueryText.h"
#include "platform/codepage/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads back a text written by EscapeQueryString.
std::wstring unescape(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && (text[i + 1] == L'\\' || text[i + 1] == L'"')) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::wstring text = plat::fromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    switch (data[0] % 4) {
        case 0:
            if (auto f = ParseFormatValue(text)) {
                if (f->m_name.empty() || f->m_name.find(L'\\') != std::wstring::npos) std::abort();
            }
            break;
        case 1: {
            // pattern | name
            const size_t bar = text.find(L'|');
            const std::wstring pattern = text.substr(0, bar);
            const std::wstring name = bar == std::wstring::npos ? std::wstring() : text.substr(bar + 1);
            std::vector<std::wstring> parts;
            if (MatchNamePattern(pattern, name, &parts) &&
                (parts.size() > 1 || (parts.size() == 1 && parts[0].empty())))
                std::abort();
            (void)FormatNamePattern(pattern, name);
            break;
        }
        case 2:
            (void)DecimalToLong(text);
            break;
        case 3: {
            const std::wstring escaped = EscapeQueryString(text);
            if (unescape(escaped) != text) std::abort();
            // An escaped value never ends its quotes early.
            for (size_t i = 0; i < escaped.size(); ++i) {
                if (escaped[i] == L'\\')
                    ++i;
                else if (escaped[i] == L'"')
                    std::abort();
            }
            (void)BuildFinderQuery(text, text, text, text, L"=", data[0] % 3);
            break;
        }
    }
    return 0;
}
