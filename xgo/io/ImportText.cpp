/*
 * Classifies and repairs imported text: repairText skips printable ASCII, recodes invalid UTF-8 as
 * Windows-1252, then uses controlAt to turn control runs into single spaces.
 */
#include "xgo/io/ImportText.h"

#include <algorithm>

#include "platform/codepage/CodePage.h"

namespace xgo::io {

namespace {

// Bytes of the control character starting `text` (C0, DEL, C1, the Unicode
// line and paragraph separators) in valid UTF-8; 0 when none starts it.
std::size_t controlAt(std::string_view text) {
    // Bytes past the end read as 0, so a sequence cut off at the end fails the checks instead of
    // reading out of range.
    const auto b = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    if (b(0) < 0x20 || b(0) == 0x7F) return 1;
    if (b(0) == 0xC2 && b(1) >= 0x80 && b(1) <= 0x9F) return 2;
    if (b(0) == 0xE2 && b(1) == 0x80 && (b(2) == 0xA8 || b(2) == 0xA9)) return 3;
    return 0;
}

}  // namespace

bool printableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t more;
        char32_t cp, least;
        // The lead byte gives the count of continuation bytes, its payload bits and the least code
        // point that length may carry; 80..BF and F8..FF as lead bytes fall to the else.
        if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= s.size()) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects overlong forms (C0 80 gives 0, below 0x80), values past U+10FFFF and UTF-16
        // surrogates.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

unsigned repairText(std::string& text) {
    if (printableAscii(text)) return 0;
    unsigned repaired = 0;
    // The whole string is recoded, valid multibyte sequences included.
    if (!validUtf8(text)) {
        text = plat::toUtf8(plat::fromAnsi(text, plat::kCodePage1252));
        repaired |= kRecoded;
    }
    std::string out;
    bool space = false, controls = false;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = controlAt(std::string_view(text).substr(i))) {
            controls = true;
            // The space waits for the next kept byte and is set only after kept text, so a run
            // gives one space and none at either end: "\r\nA\tB\n" becomes "A B".
            space = !out.empty();
            i += n;
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += text[i++];
    }
    if (controls) {
        text = std::move(out);
        repaired |= kControls;
    }
    return repaired;
}

}  // namespace xgo::io
