/*
 * Expands progress captions by hand rather than through the C library. format walks the text once:
 * it copies ordinary characters, turns "%%" into "%", and parses every other '%' as flags, width
 * and length. renderNumber builds the padded number as narrow characters and widens it into the
 * caller's character type.
 */
#include "xgo/session/ProgressText.h"

#include <cstdlib>

namespace xgo {
namespace {

template <class Char>
std::basic_string<Char> renderNumber(long value, bool leftAlign, bool zeroPad, char sign, int width) {
    // The magnitude is taken in long long, so even the most negative long has a positive value to
    // print; the sign goes into the prefix.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    std::string prefix;
    if (value < 0)
        prefix = "-";
    else if (sign)
        prefix = std::string(1, sign);
    std::string out;
    const int len = static_cast<int>(prefix.size() + digits.size());
    const int pad = width > len ? width - len : 0;
    if (leftAlign)
        out = prefix + digits + std::string(pad, ' ');
    else if (zeroPad)
        out = prefix + std::string(pad, '0') + digits;
    else
        out = std::string(pad, ' ') + prefix + digits;
    return std::basic_string<Char>(out.begin(), out.end());
}

template <class Char>
std::basic_string<Char> format(const std::basic_string<Char>& text, long current, long total) {
    std::basic_string<Char> out;
    out.reserve(text.size() + 16);
    int used = 0;
    size_t i = 0;
    while (i < text.size()) {
        const Char c = text[i];
        if (c != Char('%')) {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == Char('%')) {
            out.push_back(Char('%'));
            i += 2;
            continue;
        }
        // Try to read %[flags][width][l|ll](d|i|u).
        size_t j = i + 1;
        bool leftAlign = false, zeroPad = false;
        char sign = 0;
        while (j < text.size()) {
            const Char f = text[j];
            if (f == Char('-'))
                leftAlign = true;
            else if (f == Char('0'))
                zeroPad = true;
            else if (f == Char('+'))
                sign = '+';
            else if (f == Char(' ')) {
                // '+' wins over ' ' whichever of them comes first.
                if (!sign) sign = ' ';
            } else
                break;
            ++j;
        }
        int width = 0, widthDigits = 0;
        // At most three width digits are read, so "%1234d" stops at '4'. That is not a conversion,
        // and the whole sequence is copied as text.
        while (j < text.size() && text[j] >= Char('0') && text[j] <= Char('9') && widthDigits < 3) {
            width = width * 10 + static_cast<int>(text[j] - Char('0'));
            ++j;
            ++widthDigits;
        }
        int longs = 0;
        while (j < text.size() && text[j] == Char('l') && longs < 2) {
            ++j;
            ++longs;
        }
        const bool isConversion =
            j < text.size() && (text[j] == Char('d') || text[j] == Char('i') || text[j] == Char('u'));
        // Only the '%' is copied and scanning resumes right after it, so the rest of a rejected
        // sequence comes out as ordinary text.
        if (!isConversion || used >= 2) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The first conversion gets current and the second gets total: "%ld of %ld" with 3 and 10
        // gives "3 of 10".
        out += renderNumber<Char>(used == 0 ? current : total, leftAlign, zeroPad, sign, width);
        ++used;
        i = j + 1;
    }
    return out;
}

}  // namespace

std::string formatProgressText(const std::string& text, long current, long total) {
    return format(text, current, total);
}

std::wstring formatProgressText(const std::wstring& text, long current, long total) {
    return format(text, current, total);
}

}  // namespace xgo
