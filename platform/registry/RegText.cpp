// The text format of registry export files: parser and formatter.
#include "platform/registry/RegKeyPath.h"
#include "platform/registry/RegUnicode.h"
#include "platform/registry/Registry.h"

#include <cstdio>

namespace plat {

namespace {

// This must be the first non-blank line of every parsed file and is compared exactly after
// trimming blanks. Both formatters write it followed by an empty line.
const std::wstring kHeader = L"Windows Registry Editor Version 5.00";

// Thrown anywhere inside parse with a 1-based line number. parseRegText catches it and turns it
// into a RegParseError.
struct Failure {
    int line;
    std::string reason;
};

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

std::wstring trimRight(std::wstring s) {
    while (!s.empty() && isBlank(s.back()))
        s.pop_back();
    return s;
}

std::wstring trimLeft(const std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string narrow(const std::wstring& s) {
    return regutf::encodeUtf8(s);
}

// Splits the raw bytes into decoded lines (without their line ends).
std::vector<std::wstring> decodeLines(const std::string& bytes) {
    std::vector<std::wstring> lines;
    // A leading FF FE pair selects UTF-16LE. FE FF, which is big-endian, is refused, and anything
    // else is read as UTF-8.
    const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        throw Failure{1, "UTF-16 big-endian text is not supported"};
    if (utf16) {
        if (bytes.size() % 2 != 0) throw Failure{1, "UTF-16 text with an odd number of bytes"};
        std::string current;
        // Starts at 2 to skip the byte order mark and steps by whole code units. Since the size is
        // even, bytes[i + 1] is always in range. A line ends only at the unit 0A 00, so a 0x0A
        // high byte of another character does not split a line.
        for (size_t i = 2; i < bytes.size(); i += 2) {
            if (bytes[i] == '\n' && bytes[i + 1] == '\0') {
                auto text = regutf::decodeUtf16le(current);
                if (!text) throw Failure{static_cast<int>(lines.size()) + 1, "invalid UTF-16 text"};
                lines.push_back(std::move(*text));
                current.clear();
            } else {
                current.push_back(bytes[i]);
                current.push_back(bytes[i + 1]);
            }
        }
        // The text after the last line end, possibly empty, becomes the final line.
        auto text = regutf::decodeUtf16le(current);
        if (!text) throw Failure{static_cast<int>(lines.size()) + 1, "invalid UTF-16 text"};
        lines.push_back(std::move(*text));
    } else {
        size_t start = 0;
        // Skips a UTF-8 byte order mark.
        if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
        while (true) {
            size_t end = bytes.find('\n', start);
            std::string raw = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
            auto text = regutf::decodeUtf8(raw);
            if (!text) throw Failure{static_cast<int>(lines.size()) + 1, "invalid UTF-8 text"};
            lines.push_back(std::move(*text));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // Removes one carriage return per line so that CRLF files read like LF files.
    for (auto& l : lines)
        if (!l.empty() && l.back() == L'\r') l.pop_back();
    return lines;
}

bool parseHive(const std::wstring& name, Hive& hive) {
    // Long and short hive names both match without regard to case.
    if (regEqualNoCase(name, L"HKEY_CURRENT_USER") || regEqualNoCase(name, L"HKCU")) {
        hive = Hive::CurrentUser;
        return true;
    }
    if (regEqualNoCase(name, L"HKEY_LOCAL_MACHINE") || regEqualNoCase(name, L"HKLM")) {
        hive = Hive::LocalMachine;
        return true;
    }
    return false;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
std::wstring readQuoted(const std::wstring& s, size_t& pos, int line) {
    std::wstring out;
    // Skips the opening quote. Only the escapes backslash-backslash and backslash-quote are
    // accepted. A backslash as the last character leaves the loop and ends in the unterminated
    // error.
    ++pos;
    while (pos < s.size()) {
        wchar_t c = s[pos++];
        if (c == L'"') return out;
        if (c == L'\\') {
            if (pos >= s.size()) break;
            wchar_t e = s[pos++];
            if (e != L'\\' && e != L'"') throw Failure{line, "unknown escape \\" + narrow(std::wstring(1, e))};
            out.push_back(e);
        } else {
            out.push_back(c);
        }
    }
    throw Failure{line, "unterminated quoted text"};
}

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

std::string parseHexBytes(const std::wstring& list, int line) {
    std::string bytes;
    // Accepts comma-separated bytes of one or two hex digits, with blanks allowed around them; for
    // example, "41, 0,42" gives 0x41 0x00 0x42. An all-blank list gives no bytes, while a trailing
    // comma fails with "expected a hex byte".
    std::wstring body = trimRight(trimLeft(list));
    if (body.empty()) return bytes;
    size_t pos = 0;
    while (true) {
        while (pos < body.size() && isBlank(body[pos]))
            ++pos;
        int value = 0, digits = 0;
        while (pos < body.size() && hexDigit(body[pos]) >= 0) {
            value = value * 16 + hexDigit(body[pos++]);
            // A third digit is refused, so value never exceeds one byte.
            if (++digits > 2) throw Failure{line, "hex byte with more than two digits"};
        }
        if (digits == 0) throw Failure{line, "expected a hex byte"};
        bytes.push_back(static_cast<char>(value));
        while (pos < body.size() && isBlank(body[pos]))
            ++pos;
        if (pos == body.size()) return bytes;
        if (body[pos] != L',') throw Failure{line, "expected ',' between hex bytes"};
        ++pos;
    }
}

std::wstring textFromUtf16(const std::string& bytes, int line) {
    auto text = regutf::decodeUtf16le(bytes);
    if (!text) throw Failure{line, "hex text is not valid UTF-16LE"};
    // Drops one terminating NUL, the one appendHex writes, so a round trip gives back the same
    // text.
    if (!text->empty() && text->back() == L'\0') text->pop_back();
    return *text;
}

// Tracks the most recent key line. open stays false until one is seen, and deleted marks a
// "[-...]" section, in which values are refused.
struct Section {
    bool open = false;
    bool deleted = false;
    Hive hive = Hive::CurrentUser;
    std::wstring path;
};

RegFileContent parse(const std::string& bytes, const RegParseOptions& options) {
    const std::vector<std::wstring> lines = decodeLines(bytes);
    RegFileContent content;
    Section section;
    bool headerSeen = false;

    for (size_t index = 0; index < lines.size(); ++index) {
        const int lineNo = static_cast<int>(index) + 1;
        std::wstring line = trimRight(trimLeft(lines[index]));
        if (line.empty()) continue;
        if (!headerSeen) {
            // The header must come before anything else, comments included.
            if (line != kHeader) throw Failure{lineNo, "missing header \"Windows Registry Editor Version 5.00\""};
            headerSeen = true;
            continue;
        }
        if (line[0] == L';') continue;

        if (line[0] == L'[') {
            if (line.back() != L']') throw Failure{lineNo, "key line without closing ']'"};
            // Strips the brackets; a leading '-' then marks a key deletion.
            std::wstring inner = line.substr(1, line.size() - 2);
            bool deletion = !inner.empty() && inner[0] == L'-';
            if (deletion) inner.erase(0, 1);
            auto sep = inner.find(L'\\');
            std::wstring hiveText = inner.substr(0, sep);
            Hive hive;
            if (!parseHive(hiveText, hive)) throw Failure{lineNo, "unsupported hive \"" + narrow(hiveText) + "\""};
            std::wstring rest = sep == std::wstring::npos ? std::wstring{} : inner.substr(sep + 1);
            if (sep != std::wstring::npos && rest.empty()) throw Failure{lineNo, "empty key name"};
            auto path = normalizeKeyPath(rest);
            // Comparing with rest also rejects names that normalizeKeyPath would merely change,
            // such as "[HKCU\A\]" or a leading separator. "[HKCU]" gives the hive root path "".
            if (!path || *path != rest) throw Failure{lineNo, "invalid key name (empty part or control character)"};
            if (options.currentUserOnly && hive != Hive::CurrentUser)
                throw Failure{lineNo, "only HKEY_CURRENT_USER keys are allowed here"};
            if (deletion) {
                if (!options.allowDeletions) throw Failure{lineNo, "key deletions are not allowed here"};
                if (path->empty()) throw Failure{lineNo, "a whole hive cannot be deleted"};
                // Removes what earlier lines of this file added at and below the key, and records
                // the deletion. A later section in the same file can still recreate the key.
                regEraseTree(content.hives[hive], *path);
                content.deletedKeys.emplace_back(hive, *path);
            } else {
                regEnsureKey(content.hives[hive], *path);
            }
            section = {true, deletion, hive, *path};
            continue;
        }

        if (line[0] != L'"' && line[0] != L'@') throw Failure{lineNo, "unrecognised line"};
        if (!section.open) throw Failure{lineNo, "value outside of a key section"};
        if (section.deleted) throw Failure{lineNo, "value in a deleted key section"};

        size_t pos = 0;
        std::wstring name;
        // '@' names the default value, which gets the empty name.
        if (line[0] == L'@') {
            pos = 1;
        } else {
            name = readQuoted(line, pos, lineNo);
        }
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != L'=') throw Failure{lineNo, "expected '=' after the value name"};
        ++pos;
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        std::wstring data = line.substr(pos);
        // operator[] creates the key entry if it is missing, although for an open section
        // regEnsureKey has already made it.
        RegKeyData& key = content.hives[section.hive].keys[section.path];

        // A "-" value removes the name from this content and is recorded so that importContent can
        // apply it.
        if (data == L"-") {
            if (!options.allowDeletions) throw Failure{lineNo, "value deletions are not allowed here"};
            key.values.erase(name);
            content.deletedValues.emplace_back(section.hive, section.path, name);
            continue;
        }
        if (!data.empty() && data[0] == L'"') {
            size_t p = 0;
            std::wstring text = readQuoted(data, p, lineNo);
            if (p != data.size()) throw Failure{lineNo, "unexpected text after the closing quote"};
            key.values[name] = RegValue::str(std::move(text));
            continue;
        }
        auto startsWith = [&](const wchar_t* prefix) {
            std::wstring pre = prefix;
            return data.size() >= pre.size() && regEqualNoCase(data.substr(0, pre.size()), pre);
        };
        if (startsWith(L"dword:")) {
            std::wstring digits = data.substr(6);
            // At most 8 hex digits are allowed, so n fits in 32 bits; for example,
            // "dword:0000002a" gives 42.
            if (digits.empty() || digits.size() > 8) throw Failure{lineNo, "dword needs 1 to 8 hex digits"};
            uint32_t n = 0;
            for (wchar_t c : digits) {
                int d = hexDigit(c);
                if (d < 0) throw Failure{lineNo, "invalid hex digit in dword"};
                n = n * 16 + static_cast<uint32_t>(d);
            }
            key.values[name] = RegValue::dword(n);
            continue;
        }
        // This also matches plain "hex:", "hex(7):" and similar forms, which end in the
        // unsupported-type error below.
        if (startsWith(L"hex")) {
            size_t colon = data.find(L':');
            if (colon == std::wstring::npos) throw Failure{lineNo, "hex data without ':'"};
            std::wstring kind = data.substr(0, colon);
            std::wstring list = data.substr(colon + 1);
            // Hex data goes on over the following lines while a line ends with '\'.
            while (!list.empty() && list.back() == L'\\') {
                list.pop_back();
                if (index + 1 >= lines.size()) throw Failure{lineNo, "hex data continues past the end of the file"};
                // Advancing index makes the outer loop skip the consumed lines. Continuation lines
                // are trimmed, so the two-space indent that appendHex writes disappears.
                ++index;
                list += trimRight(trimLeft(lines[index]));
            }
            // Errors inside the byte list cite the last line that was read.
            std::string bytesOut = parseHexBytes(list, static_cast<int>(index) + 1);
            if (regEqualNoCase(kind, L"hex(2)")) {
                key.values[name] = RegValue::expand(textFromUtf16(bytesOut, lineNo));
            } else if (regEqualNoCase(kind, L"hex(1)")) {
                key.values[name] = RegValue::str(textFromUtf16(bytesOut, lineNo));
            } else if (regEqualNoCase(kind, L"hex(4)")) {
                if (bytesOut.size() != 4) throw Failure{lineNo, "hex(4) needs exactly 4 bytes"};
                uint32_t n = 0;
                // The bytes are little-endian, so "2a,00,00,00" gives 42.
                for (int i = 3; i >= 0; --i)
                    n = (n << 8) | static_cast<unsigned char>(bytesOut[i]);
                key.values[name] = RegValue::dword(n);
            } else {
                throw Failure{lineNo, "unsupported value type \"" + narrow(kind) + "\""};
            }
            continue;
        }
        throw Failure{lineNo, "unrecognised value data"};
    }
    if (!headerSeen) throw Failure{1, "missing header \"Windows Registry Editor Version 5.00\""};
    return content;
}

// This is the inverse of readQuoted: only backslash and quote are escaped.
std::wstring quote(const std::wstring& s) {
    std::wstring out = L"\"";
    for (wchar_t c : s) {
        if (c == L'\\' || c == L'"') out.push_back(L'\\');
        out.push_back(c);
    }
    out.push_back(L'"');
    return out;
}

// Text that cannot sit on one quoted line (line breaks, control characters)
// is written as UTF-16LE hex, like expandable strings.
bool needsHex(const std::wstring& s) {
    // A tab may stay on a quoted line; any other C0 control or DEL forces hex.
    for (wchar_t c : s)
        if ((c < 0x20 && c != L'\t') || c == 0x7F) return true;
    return false;
}

void appendHex(std::wstring& out, const std::wstring& prefix, const std::wstring& text) {
    std::string bytes = regutf::encodeUtf16le(text);
    // Adds a UTF-16 NUL terminator, so "A" is written as 41,00,00,00.
    bytes.append(2, '\0');
    std::wstring line = prefix;
    static const wchar_t digits[] = L"0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        line.push_back(digits[b >> 4]);
        line.push_back(digits[b & 15]);
        if (i + 1 < bytes.size()) {
            line.push_back(L',');
            // After a comma, once the line passes 76 characters it is ended with a backslash and
            // the next line starts with two spaces. The last byte never gets a comma, so the final
            // line never ends with a continuation mark.
            if (line.size() > 76) {
                out += line + L"\\\n";
                line = L"  ";
            }
        }
    }
    out += line + L"\n";
}

void appendValue(std::wstring& out, const std::wstring& name, const RegValue& v) {
    std::wstring prefix = (name.empty() ? std::wstring(L"@") : quote(name)) + L"=";
    switch (v.type) {
        case RegType::Dword: {
            wchar_t buf[16];
            // Writes eight lower-case digits. "dword:" plus 8 digits plus NUL is 15 wide
            // characters, which fits in buf.
            std::swprintf(buf, 16, L"dword:%08x", v.number);
            out += prefix + buf + L"\n";
            break;
        }
        case RegType::ExpandString:
            appendHex(out, prefix + L"hex(2):", v.text);
            break;
        case RegType::String:
        // Any other type is written as a string.
        default:
            if (needsHex(v.text))
                appendHex(out, prefix + L"hex(1):", v.text);
            else
                out += prefix + quote(v.text) + L"\n";
            break;
    }
}

}  // namespace

static void appendRegHive(std::wstring& out, Hive hive, const RegHiveData& data, const std::wstring& underKey) {
    // Starts at underKey and stops at the first key outside it. An empty underKey covers the whole
    // hive, including its root key "", which is written as a bare hive name.
    for (auto it = data.keys.lower_bound(underKey); it != data.keys.end(); ++it) {
        if (!regKeyIsWithin(it->first, underKey)) break;
        out += L"[";
        out += hiveName(hive);
        if (!it->first.empty()) out += L"\\" + it->first;
        out += L"]\n";
        for (const auto& [name, value] : it->second.values)
            appendValue(out, name, value);
        // Writes a blank line after each key section.
        out += L"\n";
    }
}

std::optional<RegFileContent> parseRegText(const std::string& bytes, RegParseError* error,
                                           const RegParseOptions& options) {
    try {
        return parse(bytes, options);
    } catch (const Failure& f) {
        // error may be null; in that case only the nullopt result reports the failure.
        if (error) *error = {f.line, f.reason};
        return std::nullopt;
    }
}

std::optional<RegFileContent> parseRegText(const std::string& bytes, RegParseError* error) {
    return parseRegText(bytes, error, RegParseOptions{});
}

std::string formatRegText(Hive hive, const RegHiveData& data, const std::wstring& underKey) {
    std::wstring out = kHeader + L"\n\n";
    appendRegHive(out, hive, data, underKey);
    // The output is always UTF-8 without a byte order mark.
    return regutf::encodeUtf8(out);
}

std::string formatRegFile(const RegFileContent& content) {
    std::wstring out = kHeader + L"\n\n";
    // Hives come out in the iteration order of content.hives.
    for (const auto& [hive, data] : content.hives)
        appendRegHive(out, hive, data, {});
    return regutf::encodeUtf8(out);
}

}  // namespace plat
