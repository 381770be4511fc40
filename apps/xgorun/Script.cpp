#include "apps/xgorun/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace xgorun {
namespace {

// Command verbs and how many arguments each takes (min, max; -1 = no limit).
struct VerbInfo {
    std::string_view verb;
    int minArgs;
    int maxArgs;
};

constexpr std::array kCommands{
    VerbInfo{"map", 1, 8},      VerbInfo{"registry", 2, 4},      VerbInfo{"menu", 1, 1},
    VerbInfo{"command", 1, 1},  VerbInfo{"event", 2, 3},         VerbInfo{"drag", 4, 4},
    VerbInfo{"query", 1, 1},    VerbInfo{"stop-progress", 1, 1}, VerbInfo{"window", 2, -1},
    VerbInfo{"expect", 1, 1},   VerbInfo{"expect-not", 1, 1},    VerbInfo{"expect-box", 2, 2},
    VerbInfo{"show", 1, 2},     VerbInfo{"atlas", 2, 2},         VerbInfo{"note", 1, 1},
    VerbInfo{"snapshot", 2, 6},
};

// Answer lines are handed to the scripted user as they are written; only
// their first word is looked at here.
constexpr std::array<std::string_view, 20> kAnswerVerbs{
    "type", "click", "check",  "select",      "dblclick", "label",  "tab",   "expand", "selectitem", "date",
    "spin", "focus", "custom", "clickdialog", "ok",       "cancel", "close", "answer", "file",       "folder",
};

const VerbInfo* findVerb(const auto& table, const std::string& verb) {
    auto it = std::find_if(table.begin(), table.end(), [&](const VerbInfo& v) { return v.verb == verb; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

bool isAnswerVerb(const std::string& verb) {
    if (!verb.empty() && verb.front() == '@') return true;
    return std::find(kAnswerVerbs.begin(), kAnswerVerbs.end(), verb) != kAnswerVerbs.end();
}

bool tokenizeLine(const std::string& text, std::vector<std::string>& words, std::string& reason) {
    words.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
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
            if (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) {
                reason = "text glued after a closing quote";
                return false;
            }
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) {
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
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) {
            error = {number, "NUL character in the line"};
            return std::nullopt;
        }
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
        std::transform(sl.verb.begin(), sl.verb.end(), sl.verb.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        sl.args.assign(words.begin() + 1, words.end());

        sl.text = line.substr(first);
        const bool answer = isAnswerVerb(sl.verb);
        if (!answer) {
            const VerbInfo* info = findVerb(kCommands, sl.verb);
            if (!info) {
                error = {number, "unknown verb '" + sl.verb + "'"};
                return std::nullopt;
            }
            const int count = static_cast<int>(sl.args.size());
            if (count < info->minArgs || (info->maxArgs >= 0 && count > info->maxArgs)) {
                error = {number, "wrong number of arguments for '" + sl.verb + "'"};
                return std::nullopt;
            }
        }
        if (answer) {
            // Answers before the first command are for the host's start-up.
            if (steps.empty()) steps.push_back({ScriptLine{0, "start", {}, "start"}, {}});
            steps.back().answers.push_back(std::move(sl));
        } else {
            steps.push_back({std::move(sl), {}});
        }
        if (end == text.size()) break;
    }
    return steps;
}

}  // namespace xgorun
