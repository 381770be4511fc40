// regtool: the registry tool for administrators (import/export .reg files,
// read and change values, first-run install, administration password).
#include "platform/files/AtomicFile.h"
#include "platform/registry/RegKeyPath.h"
#include "platform/registry/RegUnicode.h"
#include "platform/registry/Registry.h"
#include "platform/security/PasswordHash.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using plat::Registry;
using plat::RegType;
using plat::RegValue;
namespace regutf = plat::regutf;

// Exit codes of the tool: Ok on success, Missing when a named key or value is absent, BadInput for
// wrong arguments or input that cannot be parsed, and WriteFailed when the registry or a file
// could not be written.
enum Exit { Ok = 0, Missing = 1, BadInput = 2, WriteFailed = 3 };

// The key where set-password keeps the administration user name and password hash; it is used both
// as a path for reg().get and as the key inside the transaction's snapshot.
const wchar_t kAdminKey[] = L"Software\\KV\\Administration";
// The user name set-password falls back on when neither the argument nor a stored non-empty
// "Utilisateur" value gives one.
const wchar_t kDefaultAdminUser[] = L"responsablecfg";

// Printed on stderr by usage() whenever run() finds no command and argument count that it accepts.
const char kUsage[] =
    "usage: regtool import FILE.reg\n"
    "       regtool export FILE.reg [KEY]\n"
    "       regtool get KEY [NAME]\n"
    "       regtool set KEY NAME VALUE [--type sz|expand|dword]\n"
    "       regtool delete KEY [NAME]\n"
    "       regtool print KEY\n"
    "       regtool install\n"
    "       regtool set-password [USER]\n"
    "KEY: HKEY_CURRENT_USER\\..., HKCU\\... or Software\\...; NAME \"\" is the default value.\n";

// Writes the wide text as UTF-8 bytes with fwrite, so no locale conversion applies and no newline
// is added; callers append their own.
void out(const std::wstring& text) {
    std::string bytes = regutf::encodeUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Prints "regtool: <message>" on stderr and hands back the code, so a command can report and
// return in one statement.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "regtool: %s\n", message.c_str());
    return code;
}

std::string narrow(const std::wstring& s) {
    return regutf::encodeUtf8(s);
}

// The key as text for messages: the hive name, then a backslash and the path when there is one, in
// UTF-8.
std::string keyText(const plat::RegKeyRef& ref) {
    std::wstring full = plat::hiveName(ref.hive);
    if (!ref.path.empty()) full += L"\\" + ref.path;
    return narrow(full);
}

// The same hive-plus-path form as keyText, but wide, as Registry's get, set and delete calls take
// it.
std::wstring fullKey(const plat::RegKeyRef& ref) {
    return std::wstring(plat::hiveName(ref.hive)) + (ref.path.empty() ? L"" : L"\\" + ref.path);
}

// Reads one line of stdin, without echo when stdin is a terminal.
bool readSecret(const char* prompt, std::string& line) {
    // The prompt and the trailing newline go to stderr only on a terminal, so piped input stays
    // silent; echo is switched off through termios.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    bool echoOff = false;
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed before the prompt; echoOff records whether the
            // change took, so only a changed terminal is restored below.
            echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    bool got = static_cast<bool>(std::getline(std::cin, line));
    if (echoOff) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (tty) std::fprintf(stderr, "\n");
    // Drops a trailing carriage return, so a line ending in CRLF gives the same secret as one
    // ending in LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return got;
}

// A DWORD is shown in decimal (0x10 prints as 16); any other type prints its text unchanged.
std::wstring valueText(const RegValue& v) {
    if (v.type == RegType::Dword) return std::to_wstring(v.number);
    return v.text;
}

class Tool {
public:
    explicit Tool(std::vector<std::wstring> args) : args_(std::move(args)) {}

    // Dispatches on the command word and n, the number of arguments after it; for example "set K N
    // V --type dword" gives n = 5. An omitted optional argument is passed as "" (or null for
    // delete's NAME), and any other combination prints the usage and returns BadInput.
    int run() {
        if (args_.empty()) return usage();
        const std::wstring& cmd = args_[0];
        const size_t n = args_.size() - 1;
        if (cmd == L"import" && n == 1) return import(args_[1]);
        if (cmd == L"export" && (n == 1 || n == 2)) return exportFile(args_[1], n == 2 ? args_[2] : L"");
        if (cmd == L"get" && (n == 1 || n == 2)) return get(args_[1], n == 2 ? args_[2] : L"");
        if (cmd == L"set" && (n == 3 || n == 5)) return set();
        if (cmd == L"delete" && (n == 1 || n == 2)) return remove(args_[1], n == 2 ? &args_[2] : nullptr);
        if (cmd == L"print" && n == 1) return print(args_[1]);
        if (cmd == L"install" && n == 0) return install();
        if (cmd == L"set-password" && n <= 1) return setPassword(n == 1 ? args_[1] : L"");
        return usage();
    }

private:
    Registry& reg() { return Registry::current(); }

    static int usage() {
        std::fputs(kUsage, stderr);
        return BadInput;
    }

    // On failure, ref is left as it was and the callers report the key as invalid.
    bool parseKey(const std::wstring& text, plat::RegKeyRef& ref) {
        auto parsed = plat::parseKeyArgument(text);
        if (!parsed) return false;
        ref = *parsed;
        return true;
    }

    int import(const std::wstring& file) {
        plat::RegParseError error;
        const std::string path = narrow(file);
        if (reg().importRegFile(path, &error)) return Ok;
        if (error.line == 0 && !error.reason.empty()) return fail(BadInput, error.reason);
        if (error.line > 0) return fail(BadInput, path + ":" + std::to_string(error.line) + ": " + error.reason);
        return fail(WriteFailed, reg().lastError());
    }

    // Without a key argument, ref keeps its default hive and empty path, so that hive's whole
    // snapshot is formatted. A named key must be present in the snapshot, and the writer's reason
    // becomes the error text.
    int exportFile(const std::wstring& file, const std::wstring& keyArg) {
        plat::RegKeyRef ref;
        if (!keyArg.empty() && !parseKey(keyArg, ref)) return fail(BadInput, "invalid key " + narrow(keyArg));
        plat::RegHiveData data = reg().snapshot(ref.hive);
        if (!ref.path.empty() && !data.keys.count(ref.path)) return fail(Missing, "no key " + keyText(ref));
        std::string why;
        if (!plat::writeFileAtomically(narrow(file), plat::formatRegText(ref.hive, data, ref.path), &why))
            return fail(WriteFailed, why);
        return Ok;
    }

    // An omitted NAME becomes "", the same as naming the default value explicitly.
    int get(const std::wstring& keyArg, const std::wstring& name) {
        plat::RegKeyRef ref;
        if (!parseKey(keyArg, ref)) return fail(BadInput, "invalid key " + narrow(keyArg));
        auto value = reg().get(fullKey(ref), name);
        if (!value) return fail(Missing, "no value \"" + narrow(name) + "\" in " + keyText(ref));
        out(valueText(*value) + L"\n");
        return Ok;
    }

    // Arguments by position: [1] key, [2] value name, [3] value text, and optionally [4] "--type"
    // with [5] the type. The key needs a path below its hive, and only the current-user hive
    // accepts writes.
    int set() {
        plat::RegKeyRef ref;
        if (!parseKey(args_[1], ref) || ref.path.empty()) return fail(BadInput, "invalid key " + narrow(args_[1]));
        if (ref.hive != plat::Hive::CurrentUser) return fail(BadInput, "HKEY_LOCAL_MACHINE is read-only");
        std::wstring type = L"sz";
        // Six entries mean n = 5, so the fourth argument must be the "--type" switch.
        if (args_.size() == 6) {
            if (args_[4] != L"--type") return usage();
            type = args_[5];
        }
        RegValue value;
        const std::wstring& text = args_[3];
        if (type == L"sz") {
            value = RegValue::str(text);
        } else if (type == L"expand") {
            value = RegValue::expand(text);
        } else if (type == L"dword") {
            auto number = parseNumber(text);
            if (!number) return fail(BadInput, "not a 32-bit number: " + narrow(text));
            value = RegValue::dword(*number);
        } else {
            return fail(BadInput, "unknown type " + narrow(type) + " (sz, expand or dword)");
        }
        if (!reg().set(fullKey(ref), args_[2], value)) return fail(WriteFailed, reg().lastError());
        return Ok;
    }

    // Decimal, or hexadecimal after "0x"/"0X"; no sign or spaces are accepted. "0x" alone is not
    // treated as hex (size must exceed 2) and fails on the 'x'. The range is checked after every
    // digit, so the 64-bit accumulator never exceeds 0xFFFFFFFF * 16 + 15. For example,
    // "0xFFFFFFFF" gives 4294967295, while "4294967296" gives nothing.
    static std::optional<uint32_t> parseNumber(const std::wstring& text) {
        int base = 10;
        size_t pos = 0;
        if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
            base = 16;
            pos = 2;
        }
        if (pos >= text.size()) return std::nullopt;
        uint64_t n = 0;
        for (; pos < text.size(); ++pos) {
            wchar_t c = text[pos];
            int d = (c >= L'0' && c <= L'9')                 ? c - L'0'
                    : (base == 16 && c >= L'a' && c <= L'f') ? c - L'a' + 10
                    : (base == 16 && c >= L'A' && c <= L'F') ? c - L'A' + 10
                                                             : -1;
            if (d < 0) return std::nullopt;
            n = n * base + static_cast<uint64_t>(d);
            if (n > 0xFFFFFFFFull) return std::nullopt;
        }
        return static_cast<uint32_t>(n);
    }

    // A null name deletes the whole key; otherwise only that value is deleted. A miss is told
    // apart from other failures by comparing the registry's last error text exactly.
    int remove(const std::wstring& keyArg, const std::wstring* name) {
        plat::RegKeyRef ref;
        if (!parseKey(keyArg, ref) || ref.path.empty()) return fail(BadInput, "invalid key " + narrow(keyArg));
        if (ref.hive != plat::Hive::CurrentUser) return fail(BadInput, "HKEY_LOCAL_MACHINE is read-only");
        bool ok = name ? reg().deleteValue(fullKey(ref), *name) : reg().deleteKey(fullKey(ref));
        if (ok) return Ok;
        std::string why = reg().lastError();
        return fail(why == "Sub key or named value not found" ? Missing : WriteFailed, why);
    }

    // Formats the key or hive like export, but writes to stdout instead of a file.
    int print(const std::wstring& keyArg) {
        plat::RegKeyRef ref;
        if (!parseKey(keyArg, ref)) return fail(BadInput, "invalid key " + narrow(keyArg));
        plat::RegHiveData data = reg().snapshot(ref.hive);
        if (!ref.path.empty() && !data.keys.count(ref.path)) return fail(Missing, "no key " + keyText(ref));
        std::string text = plat::formatRegText(ref.hive, data, ref.path);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return Ok;
    }

    // Calls installFirstRunSettings with true, where main's start-up call passes false; the
    // collected problems become the error text.
    int install() {
        std::string problems;
        if (!plat::installFirstRunSettings(true, &problems)) return fail(BadInput, problems);
        return Ok;
    }

    // The user is taken from the argument, else the stored "Utilisateur" text when it is
    // non-empty, else the default name.
    int setPassword(std::wstring user) {
        if (user.empty()) {
            auto current = reg().get(kAdminKey, L"Utilisateur");
            user = current && !current->text.empty() ? current->text : kDefaultAdminUser;
        }
        std::string first, second;
        if (!readSecret("New password: ", first)) return fail(BadInput, "no password given");
        // Confirmation is asked only on a terminal; piped input supplies one line, which is used
        // as is.
        if (::isatty(STDIN_FILENO)) {
            if (!readSecret("Repeat the password: ", second)) return fail(BadInput, "no password given");
            if (first != second) return fail(BadInput, "the two passwords differ; nothing changed");
        }
        auto password = regutf::decodeUtf8(first);
        // The plain-text buffers are zeroed right after decoding, before any of the checks below
        // can return.
        std::fill(first.begin(), first.end(), '\0');
        std::fill(second.begin(), second.end(), '\0');
        if (!password) return fail(BadInput, "the password is not valid UTF-8 text");
        if (password->empty()) return fail(BadInput, "empty password; nothing changed");
        std::wstring hash = plat::makePasswordHash(*password);
        std::fill(password->begin(), password->end(), L'\0');
        if (hash.empty()) return fail(WriteFailed, "cannot compute the password hash");
        // The key is ensured before its value map is indexed, and the user and hash are both set
        // within the one transact call.
        bool ok = reg().transact([&](plat::RegHiveData& data) {
            plat::regEnsureKey(data, kAdminKey);
            auto& values = data.keys[kAdminKey].values;
            values[L"Utilisateur"] = RegValue::str(user);
            values[L"MotDePasse"] = RegValue::str(hash);
            return true;
        });
        if (!ok) return fail(WriteFailed, reg().lastError());
        std::fprintf(stderr, "regtool: password set for %s\n", narrow(user).c_str());
        return Ok;
    }

    std::vector<std::wstring> args_;
};

}  // namespace

// Every argument must decode from UTF-8 before anything else runs. A failed first-run setup only
// prints a warning, so the requested command still runs.
int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        auto arg = regutf::decodeUtf8(argv[i]);
        if (!arg) return fail(BadInput, std::string("argument is not valid UTF-8: ") + argv[i]);
        args.push_back(std::move(*arg));
    }
    std::string problems;
    if (!plat::installFirstRunSettings(false, &problems))
        std::fprintf(stderr, "regtool: warning: %s\n", problems.c_str());
    return Tool(std::move(args)).run();
}
