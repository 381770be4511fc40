#pragma once
// The batch host's script: a text file of user actions, one per line.
//
// A line is a verb followed by arguments. Arguments are bare words or
// double-quoted strings in which \" \\ \n and \t are escapes. Blank lines and
// lines whose first non-blank character is '#' are ignored. Texts are UTF-8.
//
// The script is cut into steps: a step is one command line followed by the
// answer lines (dialog, message box and file dialog answers) that the command
// will consume while it runs. See README.md for the verbs.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xgorun {

// The command verbs of a script. The reader checks a line against the
// verb's row of the table below; the runner acts on `Verb`.
enum class Verb {
    None,  // an answer line, or the start-up step
    Map,
    Registry,
    Menu,
    Command,
    Event,
    Drag,
    Query,
    Select,
    StopProgress,
    Window,
    Expect,
    ExpectNot,
    ExpectBox,
    Show,
    Atlas,
    Note,
    Snapshot,
    Layout,
    Print,
};

struct VerbInfo {
    std::string_view name;
    Verb verb;
    int minArgs;
    int maxArgs;  // -1 = no limit
};

// The one table of command verbs, in the order the README lists them.
std::span<const VerbInfo> commandVerbs();
// The row of a command verb (lower case), or null.
const VerbInfo* findCommandVerb(std::string_view name);

struct ScriptLine {
    int number = 0;                 // 1-based line number in the file
    std::string verb;               // first word, lower case
    Verb command = Verb::None;      // the command verb (answer lines: None)
    std::vector<std::string> args;  // the remaining words, unquoted
    std::string text;               // the line without its leading blanks
};

struct ScriptStep {
    ScriptLine command;
    std::vector<ScriptLine> answers;
};

struct ScriptError {
    int line = 0;
    std::string reason;
};

// Whether a verb starts an answer line (it belongs to the command before
// it): the scripted user's step verbs, or "@<dialog id>".
bool isAnswerVerb(const std::string& verb);

// Splits one line into words; false with a reason on an unterminated quote
// or an unknown escape.
bool tokenizeLine(const std::string& text, std::vector<std::string>& words, std::string& reason);

// Parses a whole script. Answer lines before the first command form a first
// step whose command verb is "start" (line 0): they answer what the add-ons
// show at start-up. Unknown verbs and wrong argument counts are errors;
// nothing is returned on error.
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, ScriptError& error);

}  // namespace xgorun
