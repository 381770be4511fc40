/*
 * Reads a batch script into a list of steps. parseScript cuts the text into lines, skips blank and
 * '#' lines, has tokenizeLine split each remaining line into words, and lower-cases the first word
 * as the verb. A verb from the answer list, or one starting with '@', adds the line to the current
 * step's answers. Any other verb must match a row of the command table with an argument count in
 * range, and it opens a new step. Answers seen before any command go into a made-up start step,
 * and the first error stops parsing with its 1-based line number.
 */
#include "apps/xgorun/Script.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cctype>
#include <string_view>

namespace xgorun {
namespace {

// Each row holds the verb as written in a script, the runner's Verb, and the least and most
// arguments after the verb; a most of -1 means no upper bound. For example, "drag" takes exactly 4
// and "window" takes 2 or more.
constexpr VerbInfo kCommands[] = {
    {"map", Verb::Map, 1, 10},
    {"registry", Verb::Registry, 2, 4},
    {"menu", Verb::Menu, 1, 1},
    {"command", Verb::Command, 1, 1},
    {"event", Verb::Event, 2, 3},
    {"drag", Verb::Drag, 4, 4},
    {"query", Verb::Query, 1, 1},
    {"select-empty", Verb::Select, 3, 3},
    {"stop-progress", Verb::StopProgress, 1, 1},
    {"window", Verb::Window, 2, -1},
    {"expect", Verb::Expect, 1, 1},
    {"expect-not", Verb::ExpectNot, 1, 1},
    {"expect-box", Verb::ExpectBox, 2, 2},
    {"show", Verb::Show, 1, 6},
    {"atlas", Verb::Atlas, 2, 2},
    {"note", Verb::Note, 1, 1},
    {"snapshot", Verb::Snapshot, 2, 6},
    {"layout", Verb::Layout, 2, 3},
    {"print", Verb::Print, 1, 4},
};

// Answer lines are handed to the scripted user as they are written; only
// their first word is looked at here.
constexpr std::array<std::string_view, 20> kAnswerVerbs{
    "type", "click", "check",  "select",      "dblclick", "label",  "tab",   "expand", "selectitem", "date",
    "spin", "focus", "custom", "clickdialog", "ok",       "cancel", "close", "answer", "file",       "folder",
};

}  // namespace

std::span<const VerbInfo> commandVerbs() {
    return kCommands;
}

// A linear search with exact, case-sensitive comparison; parseScript lower-cases the verb first,
// so script verbs match in any case.
const VerbInfo* findCommandVerb(std::string_view name) {
    auto it =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&](const VerbInfo& v) { return v.name == name; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

bool isAnswerVerb(const std::string& verb) {
    // Any word beginning with '@' counts, including "@" alone; the rest of the word is not
    // checked.
    if (!verb.empty() && verb.front() == '@') return true;
    return std::find(kAnswerVerbs.begin(), kAnswerVerbs.end(), verb) != kAnswerVerbs.end();
}

// Words are separated by runs of white space, and a quote may only open a word. For example, `type
// "a b"` gives ["type", "a b"], and `""` gives one empty word. On failure, `words` keeps what was
// split so far.
bool tokenizeLine(const std::string& text, std::vector<std::string>& words, std::string& reason) {
    words.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        // Empty or all-blank text returns true with `words` empty.
        if (i >= n) return true;
        std::string word;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                // A backslash as the last character leaves `closed` false, so it is reported as
                // unterminated quoted text.
                if (i >= n) break;
                char e = text[i++];
                switch (e) {
                    case '"':
                        word += '"';
                        break;
                    case '\\':
                        word += '\\';
                        break;
                    case 'n':
                        word += '\n';
                        break;
                    case 't':
                        word += '\t';
                        break;
                    default:
                        reason = std::string("unknown escape \\") + e;
                        return false;
                }
            }
            if (!closed) {
                reason = "unterminated quoted text";
                return false;
            }
            // Rejects input such as `"a"b`: a closing quote must be followed by white space or the
            // end of the line.
            if (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) {
                reason = "text glued after a closing quote";
                return false;
            }
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) {
                // Rejects input such as `a"b`, so every quote opens a quoted word.
                if (text[i] == '"') {
                    reason = "quote inside a word";
                    return false;
                }
                word += text[i++];
            }
        }
        words.push_back(std::move(word));
    }
}

std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, ScriptError& error) {
    std::vector<ScriptStep> steps;
    size_t pos = 0;
    int number = 0;
    // `<=` lets a final line without a newline be read. The break on `end == text.size()` ends the
    // loop, so text ending in "\n" yields one last empty line, which is skipped as blank.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // Dropping a trailing CR lets files with CRLF line ends parse like LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) {
            error = {number, "NUL character in the line"};
            return std::nullopt;
        }
        // Only spaces and tabs count here; lines holding other white space only are caught after
        // tokenizing.
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        ScriptLine sl;
        sl.number = number;
        std::vector<std::string> words;
        std::string reason;
        if (!tokenizeLine(line, words, reason)) {
            error = {number, reason};
            return std::nullopt;
        }
        if (words.empty()) {  // only white space of other kinds (\v, \f, \r)
            if (end == text.size()) break;
            continue;
        }
        sl.verb = words.front();
        // Lowered byte by byte, so verbs match in any case while arguments keep theirs.
        std::transform(sl.verb.begin(), sl.verb.end(), sl.verb.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        sl.args.assign(words.begin() + 1, words.end());

        // `text` keeps the original case and quoting, from the first non-blank character, without
        // the CR.
        sl.text = line.substr(first);
        const bool answer = isAnswerVerb(sl.verb);
        if (!answer) {
            const VerbInfo* info = findCommandVerb(sl.verb);
            if (!info) {
                error = {number, "unknown verb '" + sl.verb + "'"};
                return std::nullopt;
            }
            const int count = static_cast<int>(sl.args.size());
            // For example, "map" with 11 arguments fails, and "window" with 1 fails.
            if (count < info->minArgs || (info->maxArgs >= 0 && count > info->maxArgs)) {
                error = {number, "wrong number of arguments for '" + sl.verb + "'"};
                return std::nullopt;
            }
            sl.command = info->verb;
        }
        if (answer) {
            // Answers before the first command are for the host's start-up.
            if (steps.empty()) steps.push_back({ScriptLine{0, "start", Verb::None, {}, "start"}, {}});
            steps.back().answers.push_back(std::move(sl));
        } else {
            steps.push_back({std::move(sl), {}});
        }
        if (end == text.size()) break;
    }
    return steps;
}

}  // namespace xgorun
