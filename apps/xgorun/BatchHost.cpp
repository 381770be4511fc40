/*
 * Runs a parsed test script against the host library without a window. runScript sets up a virtual
 * clock, a scripted user that answers dialogs and keeps the transcript, a process sink that only
 * writes launches down, and a host session, and then loads and starts the add-ons. For each step,
 * the Runner queues the step's answer lines and run dispatches its command to host calls (maps,
 * registry, menus, queries, printing, snapshots, checks on the transcript). checkStep then turns a
 * failure the scripted user kept, or an answer left unused, into a StepFailure at that line. The
 * first failure ends the run, and the result keeps its line, its reason and the transcript so far.
 */
#include "apps/xgorun/BatchHost.h"
#include "apps/xgorun/TranscriptHooks.h"

#include "platform/clock/Clock.h"

#include <chrono>
#include <cmath>
#include "platform/codepage/CodePage.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/StandardTexts.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/scripted/ScriptedUser.h"

#include <xgo_host.h>
#include <xgo_scopes.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace xgorun {
namespace {

using plat::fromUtf8;
using plat::toUtf8;
using plat::ui::quoteForTranscript;

// A failure of the script at one of its lines.
struct StepFailure {
    // The script's line number; 0 stands for the start-up and for add-on loading errors.
    int line;
    std::string reason;
};

// Thrown rather than returned, so a handler can leave from any depth; runScript catches it and
// ends the run at that line.
[[noreturn]] void Fail(const ScriptLine& line, const std::string& reason) {
    throw StepFailure{line.number, reason};
}

// A whole number of the script, decimal or 0x hexadecimal, within
// [min, max]: the host takes 32-bit values, so anything beyond is refused
// rather than wrapped.
long long ParseNumber(const ScriptLine& line, const std::string& text, long long min, long long max) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    // A 0x prefix is skipped and switches to base 16, because from_chars takes no prefix. "0x"
    // alone (two characters) stays decimal and fails as a bad number, since parsing stops at the
    // x.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        begin += 2;
        base = 16;
    } else if (text.size() > 3 && (text.starts_with("-0x") || text.starts_with("-0X"))) {
        // negative hexadecimal values are not needed by any event
        Fail(line, "bad number '" + text + "'");
    }
    // from_chars takes no leading '+' or white space, so "+5" or " 5" are refused as bad numbers.
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    // Range is tested before form, so a value beyond the bounds gets the out-of-range message. For
    // example, "0x80000000" with the int32 bounds parses to 2147483648, which is above the
    // maximum. A partly parsed text such as "12ab" falls to the bad-number message.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == end && (value < min || value > max)))
        Fail(line, "number out of range '" + text + "'");
    if (ec != std::errc() || ptr != end) Fail(line, "bad number '" + text + "'");
    return value;
}

// A 32-bit value: coordinates, ids, event codes and parameters, counts.
int32_t ParseInt32(const ScriptLine& line, const std::string& text) {
    // The bounds passed make this narrowing cast exact.
    return static_cast<int32_t>(
        ParseNumber(line, text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// What an add-on module exports to make an atlas structure for a script:
// int (const char* utf8Name), non-zero on success.
constexpr char kAtlasStructureEntry[] = "OrvalisCreateAtlasStructure";

// A text the host answers into a buffer (UTF-8).
std::string HostText(long (*get)(char*, long)) {
    // The first call, with no buffer, answers the size needed, and one more byte is added for the
    // terminator. What the second call answers sets the final length. A negative answer counts as
    // zero.
    std::string text(static_cast<size_t>(std::max(get(nullptr, 0), 0L)) + 1, '\0');
    text.resize(static_cast<size_t>(std::max(get(text.data(), static_cast<long>(text.size())), 0L)));
    return text;
}

// Registry key as written in scripts: with or without the hive name.
std::wstring KeyPath(const std::string& text) {
    // Only a current-user hive prefix is taken off, and it is matched case-sensitively:
    // "HKCU\Software\X" gives "Software\X", while "hkcu\Software\X" stays whole.
    std::wstring key = fromUtf8(text);
    for (const wchar_t* hive : {L"HKEY_CURRENT_USER\\", L"HKCU\\"}) {
        const std::wstring prefix = hive;
        if (key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0) return key.substr(prefix.size());
    }
    return key;
}

// Every object of a subtype, through the host's query (names in ANSI).
xgo::ListScope ObjectsOfSubtype(XGOMAP map, const std::string& type, const std::string& subtype) {
    // Quotes and backslashes inside a name are escaped, so Rue "A" becomes "Rue \"A\"" and stays
    // one quoted word of the query.
    auto quoted = [](const std::string& t) {
        std::string q;
        for (char ch : t) {
            if (ch == '"' || ch == '\\') q += '\\';
            q += ch;
        }
        return '"' + q + '"';
    };
    const std::string text = "Select From " + quoted(type) + ", " + quoted(subtype) + " Options (Memorize)";
    long code = 0, position = 0;
    const xgo::QueryScope q(XgoCompileQuery(map, text.c_str(), &code, &position));
    // A query that fails to compile or run gives a newly created list instead of a failure.
    if (!q || XgoRunQuery(map, q.get()) != 1) return xgo::ListScope(map, XgoCreateList(map));
    return xgo::ListScope(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
}

// Event asking an add-on the state of a command.
constexpr long kEventMenuState = 38;

// A text a host call writes into a buffer (answering its length without NUL).
template <class Read>
std::string HostText(Read read) {
    // Unlike the overload above, a length of zero or less returns at once. The buffer handed over
    // is length + 1 so the host has room for the terminator, and the string is then cut to the
    // length first answered.
    const long length = read(nullptr, 0);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    read(text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The i-th menu item the add-ons inserted, and its caption.
std::wstring MenuCaption(long index, XgoMenuItemInfo& item) {
    // The same host call fills item and writes the caption, so item holds what the last call made
    // wrote.
    return fromUtf8(HostText([&](char* buffer, long size) { return XgoHostGetMenuItem(index, &item, buffer, size); }));
}

// States outside the three named ones print as their number, so the transcript still shows them.
std::wstring StateName(long state) {
    switch (state) {
        case XGO_MENU_ENABLED:
            return L"enabled";
        case XGO_MENU_GREYED:
            return L"greyed";
        case XGO_MENU_CHECKED:
            return L"checked";
        default:
            return std::to_wstring(state);
    }
}

// Programs are never started by a batch run: the request is written down.
class TranscriptProcessSink : public plat::ProcessSink {
public:
    explicit TranscriptProcessSink(plat::ui::ScriptedUser& user) : m_user(user) {}
    // Every request gets the same answer, {true, 0, {}}, after its line is noted; no process is
    // started.
    plat::ProcessResult launch(const plat::ProcessRequest& request) override {
        std::wstring line = request.action == plat::ProcessAction::ShellOpen ? L"shell open " : L"start program ";
        line += quoteForTranscript(request.requested);
        for (const auto& arg : request.args)
            line += L" " + quoteForTranscript(arg);
        m_user.note(line);
        return {true, 0, {}};
    }

private:
    plat::ui::ScriptedUser& m_user;
};

// Carries out script commands on the current host session. It keeps the state that spans steps:
// the answers of the current step, the transcript line the checks have reached, and how many host
// activity lines were already shown.
class Runner {
public:
    Runner(plat::ui::ScriptedUser& user, TranscriptHooks& hooks) : m_user(user), m_hooks(hooks) {}

    // Keeps a pointer to the step's answer lines, which must stay alive through checkStep so it
    // can point at an unused answer. Each line is parsed again and queued in script order.
    void queueAnswers(const std::vector<ScriptLine>& answers) {
        m_answers = &answers;
        for (const ScriptLine& a : answers)
            m_user.queueStep(*ParseAnswer(a));
    }

    // After a step: the scripted user's own failure, then unused answers.
    void checkStep(const ScriptLine& command) {
        // A failure the scripted user kept is reported first, at the command's line.
        if (const auto& failure = m_user.failure()) Fail(command, toUtf8(*failure));
        // The unused answers are counted as the last pending ones, so the first of them sits at
        // size - pending: with 3 answers and 1 pending, the third answer line is the one reported.
        if (m_user.pending() > 0) {
            const ScriptLine& unused = (*m_answers)[m_answers->size() - m_user.pending()];
            Fail(unused, "scripted answer not used: " + unused.text);
        }
    }

    // Returns the parsed step or leaves through Fail with the parser's message, so the optional is
    // never empty on return.
    static std::optional<plat::ui::ScriptStep> ParseAnswer(const ScriptLine& line) {
        std::wstring error;
        auto step = plat::ui::ScriptedUser::parseStep(fromUtf8(line.text), &error);
        if (!step) Fail(line, "bad answer line: " + toUtf8(error));
        return step;
    }

    // Every case either returns or falls through to the unknown-command failure, which Verb::None
    // also reaches with the line's own verb text.
    void run(const ScriptLine& c) {
        const auto& a = c.args;
        switch (c.command) {
            case Verb::Map:
                return map(c);
            case Verb::Registry:
                return registry(c);
            case Verb::Menu:
                return menu(c, ParseInt32(c, a[0]));
            case Verb::Command:
                // Unlike menu, this runs the id directly, with no check that an item carries it or
                // that it is enabled.
                XgoHostRunMenuCommand(ParseInt32(c, a[0]));
                return;
            case Verb::Event: {
                // The event parameter is optional and defaults to 0; the add-on name is passed in
                // the ANSI code page.
                const long param = a.size() > 2 ? ParseInt32(c, a[2]) : 0;
                XgoSendAddOnEvent(plat::utf8ToAnsi(a[0]).c_str(), ParseInt32(c, a[1]), param);
                return;
            }
            case Verb::Drag: {
                XGORECT r{ParseInt32(c, a[0]), ParseInt32(c, a[1]), ParseInt32(c, a[2]), ParseInt32(c, a[3])};
                XgoHostDragRectangle(currentMap(c), &r, 0);
                return;
            }
            case Verb::Query:
                return query(c);
            case Verb::Select:
                return selectEmpty(c);
            case Verb::StopProgress:
                // The count is only stored in the hooks here, for use while later commands run.
                m_hooks.stopAfter = ParseInt32(c, a[0]);
                return;
            case Verb::Window:
                return window(c);
            case Verb::Expect:
                return expect(c, fromUtf8(a[0]));
            case Verb::ExpectNot:
                return expectNot(c, fromUtf8(a[0]));
            case Verb::ExpectBox:
                return expectBox(c, fromUtf8(a[0]), fromUtf8(a[1]));
            case Verb::Show:
                return show(c);
            case Verb::Atlas:
                return atlas(c);
            case Verb::Note:
                return m_user.note(fromUtf8(a[0]));
            case Verb::Snapshot:
                return snapshot(c);
            case Verb::Layout:
                return layout(c);
            case Verb::Print:
                return print(c);
            case Verb::None:
                break;
        }
        Fail(c, "unknown command '" + c.verb + "'");
    }

private:
    // Every command that needs a map comes through here, so a missing map always fails with the
    // same message.
    static XGOMAP currentMap(const ScriptLine& c) {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) Fail(c, "no map is open");
        return map;
    }

    void map(const ScriptLine& c) {
        const std::string& what = c.args[0];
        // Only import takes options; every other action has at most one word after it.
        if (what != "import" && c.args.size() > 2) Fail(c, "wrong number of arguments for 'map " + what + "'");
        if (what == "new") {
            const std::string name = c.args.size() > 1 ? c.args[1] : "carte";
            if (!XgoHostNewMap(name.c_str())) Fail(c, "the map could not be created");
            m_user.note(L"map new " + quoteForTranscript(fromUtf8(name)));
        } else if (what == "close") {
            XgoHostCloseMap(currentMap(c));
            m_user.note(L"map closed");
        } else if (what == "open" || what == "save") {
            if (c.args.size() < 2) Fail(c, "map " + what + " needs a file name");
            // Open counts as done on a non-null map and save on a non-zero answer. Either way, the
            // host's document error text becomes the failure reason.
            const bool done = what == "open" ? XgoHostOpenDocument(c.args[1].c_str()) != nullptr
                                             : XgoHostSaveDocument(currentMap(c), c.args[1].c_str()) != 0;
            if (!done) Fail(c, HostText(XgoHostGetDocumentError));
            m_user.note(L"map " + fromUtf8(what) + L" " + quoteForTranscript(fromUtf8(c.args[1])));
        } else if (what == "import") {
            importVector(c);
        } else if (what == "style") {
            applyStyle(c);
        } else if (what == "select") {
            if (c.args.size() < 2) Fail(c, "map select needs a map name");
            // Maps are numbered from 1, and the first whose name equals the argument exactly
            // becomes current.
            for (long i = 1; i <= XgoHostGetMapCount(); ++i) {
                XGOMAP m = XgoHostGetMapAt(i);
                char name[512] = {};
                XgoHostGetMapName(m, name, sizeof name);
                if (c.args[1] == name) {
                    XgoHostSetCurrentMap(m);
                    return;
                }
            }
            Fail(c, "no open map is named '" + c.args[1] + "'");
        } else {
            Fail(c, "unknown map action '" + what + "' (new, open, import, style, save, close, select)");
        }
    }

    // map import FILE [layers "a,b"] [srs "EPSG:2154"] [type "Voirie"]
    // [crs "EPSG:2154"|"local"] [style "FILE"|"none"]: the file's layers into
    // the current map (a new one when none is open), drawn with the installed
    // styles of their source kind (config/styles) or the style file given;
    // the import's report goes into the transcript. crs is the system of data
    // that declare none.
    void importVector(const ScriptLine& c) {
        // FILE plus key/value pairs makes the argument count even, counting the action word:
        // import F layers "a" gives 4.
        if (c.args.size() < 2 || c.args.size() % 2 != 0)
            Fail(c,
                 "map import FILE [layers \"a,b\"] [srs \"EPSG:2154\"] [type \"name\"] [crs \"EPSG:n\"|\"local\"] "
                 "[style \"FILE\"]");
        std::string words[5];  // layers, srs, type, crs, style
        for (size_t i = 2; i < c.args.size(); i += 2) {
            const std::string& key = c.args[i];
            // Each option has a fixed slot, and a repeated option keeps its last value.
            const int slot = key == "layers"  ? 0
                             : key == "srs"   ? 1
                             : key == "type"  ? 2
                             : key == "crs"   ? 3
                             : key == "style" ? 4
                                              : -1;
            if (slot < 0) Fail(c, "map import: unknown option '" + key + "' (layers, srs, type, crs, style)");
            words[slot] = c.args[i + 1];
        }
        const std::string& file = c.args[1];
        XGOMAP map = XgoGetCurrentMap();
        const bool fresh = !map;
        // With no map open, a new one is named after the file's stem ("roads.shp" gives "roads").
        // It is closed again if the import fails, so a failed import leaves behind no map of its
        // own making.
        if (fresh && !(map = XgoHostNewMap(std::filesystem::path(file).stem().string().c_str())))
            Fail(c, "the map could not be created");
        // The struct takes type, layers, srs and crs in this order; options not given stay empty
        // strings, and style is not passed here.
        const XgoVectorImportOptions options{words[2].c_str(), words[0].c_str(), words[1].c_str(), words[3].c_str()};
        const long created = XgoHostImportVector(map, file.c_str(), &options);
        // The report is read whether the import worked or not: it is either the failure reason or
        // the lines written to the transcript.
        std::string report(static_cast<size_t>(std::max(XgoHostGetImportReport(nullptr, 0), 0L)) + 1, '\0');
        report.resize(static_cast<size_t>(std::max(XgoHostGetImportReport(report.data(), long(report.size())), 0L)));
        if (created < 0) {
            if (fresh) XgoHostCloseMap(map);
            Fail(c, report);
        }
        m_user.note(L"map import " + quoteForTranscript(fromUtf8(file)));
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            m_user.note(L"import " + fromUtf8(line));
        XGORECT e{};
        XgoGetMapExtent(map, &e);
        m_user.note(L"map import: " + std::to_wstring(created) + L" objects, extent " + std::to_wstring(e.x1) + L" " +
                    std::to_wstring(e.y1) + L" " + std::to_wstring(e.x2) + L" " + std::to_wstring(e.y2));
        // With "none", no styling is done. With no style option, the host is asked for the default
        // style file of this file, and an empty answer also means no styling.
        if (words[4] == "none") return;
        std::string style = words[4];
        if (style.empty()) {
            style.resize(size_t(std::max(XgoHostDefaultStyleFile(file.c_str(), nullptr, 0), 0L)) + 1);
            style.resize(size_t(std::max(XgoHostDefaultStyleFile(file.c_str(), style.data(), long(style.size())), 0L)));
            if (style.empty()) return;
        }
        // The type the layers went to: as XgoHostImportVector names it.
        std::string type = words[2];
        // Without a type option, the name is the file name up to its first dot: "roads.v2.shp"
        // gives "roads", and ".shp" gives "Import".
        if (type.empty()) {
            type = std::filesystem::path(file).filename().string();
            type = type.substr(0, type.find('.'));
            if (type.empty()) type = "Import";
        }
        styleMap(c, map, style, type);
    }

    // map style FILE [type "name"]: style rules by attribute value for the
    // subtypes of a type of the current map (default: its first type).
    void applyStyle(const ScriptLine& c) {
        // Accepts exactly FILE, or FILE followed by type and a name.
        if (c.args.size() != 2 && !(c.args.size() == 4 && c.args[2] == "type"))
            Fail(c, "map style FILE [type \"name\"]");
        XGOMAP map = currentMap(c);
        std::string type = c.args.size() == 4 ? c.args[3] : std::string();
        if (type.empty()) {
            char name[512] = {};
            // When the host answers no name for the first type, type stays empty and goes to
            // styleMap that way.
            if (XgoGetTypeName(map, XgoGetFirstType(map), name, sizeof name) > 0) type = plat::ansiToUtf8(name);
        }
        styleMap(c, map, c.args[1], type);
    }

    void styleMap(const ScriptLine& c, XGOMAP map, const std::string& file, const std::string& type) {
        // A negative answer is a failure; any other number is the count of subtypes ruled and is
        // written to the transcript.
        const long ruled = XgoHostApplyStyleFile(map, file.c_str(), type.c_str());
        if (ruled < 0) Fail(c, "map style: " + HostText(XgoHostGetStyleError));
        m_user.note(L"map style " + quoteForTranscript(fromUtf8(file)) + L": " + std::to_wstring(ruled) +
                    L" subtype(s) of " + fromUtf8(type));
    }

    // snapshot FILE.png WIDTH [X1 Y1 X2 Y2]: the current map drawn as the host
    // shows it, over the given stored coordinates or the whole map.
    void snapshot(const ScriptLine& c) {
        const auto& a = c.args;
        // Either a file and a width, or those two plus the four region coordinates.
        if (a.size() != 2 && a.size() != 6)
            Fail(c, "snapshot needs a file, a width in pixels and optionally a region X1 Y1 X2 Y2");
        XGOMAP map = currentMap(c);
        XgoSnapshotOptions options{};
        options.width = ParseInt32(c, a[1]);
        if (a.size() == 6)
            options.region = {ParseInt32(c, a[2]), ParseInt32(c, a[3]), ParseInt32(c, a[4]), ParseInt32(c, a[5])};
        else
            XgoGetMapExtent(map, &options.region);
        XgoSnapshotStats stats{};
        // The number of objects drawn comes back in stats and is written to the transcript.
        if (!XgoHostWriteSnapshot(map, &options, a[0].c_str(), &stats))
            Fail(c, "snapshot failed: " + HostText(XgoHostGetSnapshotError));
        m_user.note(L"snapshot " + quoteForTranscript(fromUtf8(a[0])) + L" " + std::to_wstring(stats.objectsDrawn) +
                    L" objects");
    }

    // layout import FILE ["name"]: a layout description into the current map.
    void layout(const ScriptLine& c) {
        const auto& a = c.args;
        // Only import is known. The name is optional and is passed as null when absent, and an
        // answer of 0 from the import is a failure.
        if (a[0] != "import") Fail(c, "unknown layout action '" + a[0] + "'");
        const char* name = a.size() > 2 ? a[2].c_str() : nullptr;
        const long number = XgoHostImportLayout(currentMap(c), a[1].c_str(), name);
        if (!number) Fail(c, "layout import failed: " + HostText(XgoHostGetLayoutError));
        char text[512] = {};
        // The transcript shows the name the map gives the layout, read back in ANSI, so a layout
        // imported without a name still shows one.
        XgoGetLayoutName(currentMap(c), number, text, sizeof text);
        m_user.note(L"layout " + std::to_wstring(number) + L" " + quoteForTranscript(plat::fromAnsi(text)));
    }

    // print begin FILE [pdf|png] [DPI] ... print end: the destination of
    // every layout the add-on prints in between.
    void print(const ScriptLine& c) {
        const auto& a = c.args;
        // The format defaults to pdf, and the DPI to 0 when not given.
        if (a[0] == "begin" && a.size() >= 2) {
            const std::string format = a.size() > 2 ? a[2] : "pdf";
            if (format != "pdf" && format != "png") Fail(c, "print format must be pdf or png");
            const long dpi = a.size() > 3 ? ParseInt32(c, a[3]) : 0;
            if (!XgoHostBeginPrint(a[1].c_str(), format == "png" ? XGO_PRINT_PNG : XGO_PRINT_PDF, dpi))
                Fail(c, "print begin failed: " + HostText(XgoHostGetPrintError));
            m_user.note(L"print begin " + quoteForTranscript(fromUtf8(a[1])));
        } else if (a[0] == "layout" && a.size() == 2) {
            // As the desktop host prints the layout shown.
            XGOLAYOUT layout = XgoOpenLayout(currentMap(c), plat::toAnsi(fromUtf8(a[1])).c_str());
            if (!layout) Fail(c, "no layout named '" + a[1] + "'");
            if (!XgoPrintLayout(layout)) Fail(c, "the layout could not be printed (print begin first)");
            m_user.note(L"print layout " + quoteForTranscript(fromUtf8(a[1])));
        } else if (a[0] == "info" && (a.size() == 2 || a.size() == 3)) {
            // The subject is optional and is passed as an empty string when absent.
            if (!XgoHostSetPrintInfo(a[1].c_str(), a.size() == 3 ? a[2].c_str() : ""))
                Fail(c, "print info needs an open print run (print begin first)");
            m_user.note(L"print info " + quoteForTranscript(fromUtf8(a[1])));
        } else if (a[0] == "end" && a.size() == 1) {
            // A negative sheet count is a failure; any other count is written to the transcript.
            const long sheets = XgoHostEndPrint();
            if (sheets < 0) Fail(c, "print failed: " + HostText(XgoHostGetPrintError));
            m_user.note(L"print end " + std::to_wstring(sheets) + L" sheets");
        } else {
            Fail(c,
                 "print begin FILE [pdf|png] [DPI], print info \"title\" [\"subject\"], print layout \"name\", or "
                 "print end");
        }
    }

    void registry(const ScriptLine& c) {
        auto& reg = plat::Registry::current();
        const auto& a = c.args;
        const std::string& what = a[0];
        bool ok = false;
        if (what == "set" && a.size() == 4) {
            ok = reg.set(KeyPath(a[1]), fromUtf8(a[2]), plat::RegValue::str(fromUtf8(a[3])));
        } else if (what == "dword" && a.size() == 4) {
            // Values from INT32_MIN up to UINT32_MAX are accepted, so both -1 and 0xFFFFFFFF store
            // the dword 4294967295 after the cast.
            ok = reg.set(KeyPath(a[1]), fromUtf8(a[2]),
                         plat::RegValue::dword(static_cast<uint32_t>(ParseNumber(
                             c, a[3], std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max()))));
        } else if (what == "delete" && (a.size() == 2 || a.size() == 3)) {
            // Deleting what is not there is not an error.
            if (a.size() == 2)
                reg.deleteKey(KeyPath(a[1]));
            else
                reg.deleteValue(KeyPath(a[1]), fromUtf8(a[2]));
            ok = true;
        } else if (what == "import" && a.size() == 2) {
            // The file is read whole, in binary, and parsed as registry text; a parse error is
            // reported as file:line: reason.
            std::ifstream in(a[1], std::ios::binary);
            if (!in) Fail(c, "cannot read '" + a[1] + "'");
            std::stringstream bytes;
            bytes << in.rdbuf();
            plat::RegParseError error;
            auto content = plat::parseRegText(bytes.str(), &error);
            if (!content) Fail(c, a[1] + ":" + std::to_string(error.line) + ": " + error.reason);
            // Inside one transaction, only the file's current-user hive is merged, value by value;
            // values are added or overwritten and nothing already present is removed. A file
            // without that hive changes nothing and still counts as written.
            ok = reg.transact([&](plat::RegHiveData& hive) {
                auto it = content->hives.find(plat::Hive::CurrentUser);
                if (it == content->hives.end()) return true;
                for (const auto& [key, data] : it->second.keys)
                    for (const auto& [name, value] : data.values)
                        hive.keys[key].values[name] = value;
                return true;
            });
        } else {
            Fail(c, "registry: set KEY NAME TEXT | dword KEY NAME N | delete KEY [NAME] | import FILE");
        }
        // Set, dword and import can fail here; delete always passes.
        if (!ok) Fail(c, "registry write failed: " + reg.lastError());
    }

    // Unlike the command verb, this fails when no item carries the id or when the item is greyed.
    // The menu line is noted before the command runs, so it comes ahead of whatever the command
    // writes.
    void menu(const ScriptLine& c, long id) {
        if (!XgoHostHasMenuCommand(id)) Fail(c, "no menu item carries command " + std::to_string(id));
        const long state = XgoHostGetMenuState(id);
        if (state == XGO_MENU_GREYED) Fail(c, "menu command " + std::to_string(id) + " is greyed");
        m_user.note(L"menu " + std::to_wstring(id));
        XgoHostRunMenuCommand(id);
    }

    void query(const ScriptLine& c) {
        XGOMAP map = currentMap(c);
        // The query text is converted from the script's UTF-8 to ANSI.
        const std::string text = plat::utf8ToAnsi(c.args[0]);
        long code = 0, position = 0;
        const xgo::QueryScope q(XgoCompileQuery(map, text.c_str(), &code, &position));
        if (!q) {
            // The host is first asked for the message size. At least one byte is allocated so the
            // buffer is writable, and the text is cut at its first NUL.
            const long size = XgoGetQueryError(code, position, nullptr, 0);
            std::string message(static_cast<size_t>(std::max(size, 1L)), '\0');
            XgoGetQueryError(code, position, message.data(), size);
            message.resize(message.find('\0') == std::string::npos ? message.size() : message.find('\0'));
            Fail(c, "query error " + std::to_string(code) + " at " + std::to_string(position) + ": " +
                        plat::ansiToUtf8(message));
        }
        if (XgoRunQuery(map, q.get()) != 1) Fail(c, "the query could not run");
        const xgo::ListScope found(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
        // The selection is replaced by what the query found.
        XgoClearSelection(map);
        XgoAddToHostList(map, XGO_LIST_SELECTION, found.get());
        m_user.note(L"selected " + std::to_wstring(XgoGetSelectionCount(map)) + L" objects");
    }

    // select-empty "TYPE" "SUBTYPE" "DATA": selects the objects of the
    // subtype (an atlas's pages) that touch no object of the type DATA
    // ("*": of any other type).
    void selectEmpty(const ScriptLine& c) {
        const auto& a = c.args;
        XGOMAP map = currentMap(c);
        const std::string type = plat::utf8ToAnsi(a[0]), subtype = plat::utf8ToAnsi(a[1]);
        const std::string data = plat::utf8ToAnsi(a[2]);
        // A type number of 0 means no such type, and the subtype is then not looked up, so both
        // cases fail with one message.
        const short typeNo = XgoGetTypeNo(map, type.c_str());
        const short subtypeNo = typeNo ? XgoGetSubtypeNo(map, type.c_str(), subtype.c_str()) : 0;
        if (!subtypeNo) Fail(c, "no subtype '" + a[0] + "\\" + a[1] + "' in the map");
        // The data: the named type, or with "*" every type but the subtype's own.
        std::vector<short> dataTypes;
        // Types are walked from the first until the next answer is 0 or less.
        for (short t = XgoGetFirstType(map); t > 0; t = XgoGetNextType(map, t)) {
            char name[512] = {};
            XgoGetTypeName(map, t, name, sizeof name);
            // With "*", every type but the subtype's own is taken; otherwise the ANSI argument
            // must equal the type name exactly.
            if (data == "*" ? t != typeNo : data == name) dataTypes.push_back(t);
        }
        if (dataTypes.empty()) Fail(c, "no type '" + a[2] + "' in the map");
        std::vector<XGOPROBE> probes;
        // One probe for each object of the subtype; list items are numbered from 1.
        const xgo::ListScope all = ObjectsOfSubtype(map, type, subtype);
        for (long i = 1; i <= XgoGetListCount(map, all.get()); ++i)
            probes.push_back({XgoGetListItem(map, all.get(), i), 0, 0});
        std::vector<char> touched(probes.size(), 0);
        // The callback receives the probe's index within the array handed to the search and marks
        // that slot in the vector passed as data.
        auto mark = [](long probe, XGOOBJECT*, void* data) {
            static_cast<std::vector<char>*>(data)->at(static_cast<size_t>(probe)) = 1;
            return 1;
        };
        for (const short dataType : dataTypes)
            for (short s = XgoGetFirstSubtype(map, dataType); s > 0; s = XgoGetNextSubtype(map, dataType, s)) {
                // Each data subtype searches only the probes not yet touched, so a page found once
                // is not searched again; where maps each open slot back to its probe.
                std::vector<XGOPROBE> open;
                std::vector<long> where;
                for (size_t i = 0; i < probes.size(); ++i)
                    if (!touched[i]) {
                        open.push_back(probes[i]);
                        where.push_back(long(i));
                    }
                std::vector<char> hit(open.size(), 0);
                // An empty open list skips the call; a negative answer from the search fails the
                // command.
                if (!open.empty() && XgoFindIntersectingObjects(map, dataType, s, XGO_RELATION_INTERSECTS, open.data(),
                                                                long(open.size()), mark, &hit) < 0)
                    Fail(c, "the spatial look-up failed");
                // Hits are indexed by position in open, so they go back to touched through where.
                for (size_t i = 0; i < open.size(); ++i)
                    if (hit[i]) touched[size_t(where[i])] = 1;
            }
        // The selection becomes the untouched probes: 10 pages of which 7 touch a road leave 3
        // selected.
        XgoClearSelection(map);
        for (size_t i = 0; i < probes.size(); ++i)
            if (!touched[i]) XgoHostSelectObject(map, probes[i].object, 1);
        m_user.note(L"selected " + std::to_wstring(XgoGetSelectionCount(map)) + L" objects");
    }

    void window(const ScriptLine& c) {
        // "window <id> <action...>": the action acts at once on that open window.
        const std::string& t = c.text;
        // The raw line is cut after its first two words, the verb and the window id, so the action
        // keeps its quoting as written. For example, window 3 click "OK" becomes @3 click "OK",
        // which is then parsed like an answer line.
        size_t pos = t.find_first_of(" \t");
        pos = t.find_first_not_of(" \t", pos);
        pos = t.find_first_of(" \t", pos);
        const std::string action = "@" + c.args[0] + " " + t.substr(t.find_first_not_of(" \t", pos));
        std::wstring error;
        auto step = plat::ui::ScriptedUser::parseStep(fromUtf8(action), &error);
        // Only a dialog action is accepted here; a parsed answer of any other kind fails.
        if (!step || step->kind != plat::ui::ScriptStep::Kind::Action)
            Fail(c, "bad window action: " + (error.empty() ? std::string("not a dialog action") : toUtf8(error)));
        try {
            m_user.act(step->action);
        } catch (const plat::ui::ScriptFailure&) {
            // kept by the user and reported by checkStep
        }
    }

    // A text occurs on a line as written, or as the transcript quotes it:
    // backslashes, line breaks and tabs are escaped, and so are quotes inside
    // a quoted text.
    std::optional<size_t> find(const std::wstring& text, size_t from) const {
        // Searches from line from, and the earliest match among the three forms wins.
        std::optional<size_t> best;
        for (const std::wstring& form :
             {text, plat::ui::escapeForTranscript(text, true), plat::ui::escapeForTranscript(text, false)}) {
            auto at = m_user.findInTranscript(form, from);
            if (at && (!best || *at < *best)) best = at;
        }
        return best;
    }

    // Expectations read the transcript forward: each one from the line the
    // previous one matched (several may match one line); expect-not looks
    // after that line.
    void expect(const ScriptLine& c, const std::wstring& text) {
        // A match moves m_expectFrom to the matched line itself, not past it.
        auto at = find(text, m_expectFrom);
        if (!at) Fail(c, "expected text not in the transcript: \"" + toUtf8(text) + "\"");
        matched(*at);
    }

    void matched(size_t line) {
        m_expectFrom = line;
        m_anyMatched = true;
    }

    void expectNot(const ScriptLine& c, const std::wstring& text) {
        if (auto at = find(text, m_anyMatched ? m_expectFrom + 1 : 0))
            Fail(c,
                 "unexpected text in the transcript: \"" + toUtf8(text) + "\" (line " + std::to_string(*at + 1) + ")");
    }

    // A message box with exactly this caption and this whole text.
    void expectBox(const ScriptLine& c, const std::wstring& caption, const std::wstring& text) {
        // A box line must begin with the quoted caption and hold the whole quoted text between a
        // space and " -> ", so part of a box's text does not match.
        const std::wstring head = L"message box " + quoteForTranscript(caption) + L" ";
        const std::wstring body = L" " + quoteForTranscript(text) + L" -> ";
        const auto& lines = m_user.transcript();
        for (size_t i = m_expectFrom; i < lines.size(); ++i) {
            if (lines[i].starts_with(head) && lines[i].find(body) != std::wstring::npos) {
                matched(i);
                return;
            }
        }
        Fail(c, "no message box \"" + toUtf8(caption) + "\" showing exactly \"" + toUtf8(text) + "\"");
    }

    void show(const ScriptLine& c) {
        const std::string& what = c.args[0];
        // Items are numbered from 1. An item in the host's menu shows "bar", any other its parent
        // id, and a separator shows only its flags.
        if (what == "menus") {
            for (long i = 1; i <= XgoHostGetMenuItemCount(); ++i) {
                XgoMenuItemInfo item{};
                const std::wstring caption = MenuCaption(i, item);
                const std::wstring parentText = item.inHostMenu ? std::wstring(L"bar") : std::to_wstring(item.parentId);
                if (item.separator)
                    m_user.note(L"menu separator in " + parentText + L" flags " + std::to_wstring(item.flags));
                else
                    m_user.note(L"menu " + std::to_wstring(item.id) + L" in " + parentText + L" flags " +
                                std::to_wstring(item.flags) + L" " + quoteForTranscript(caption));
            }
        } else if (what == "states") {
            for (long i = 1; i <= XgoHostGetMenuItemCount(); ++i) {
                XgoMenuItemInfo item{};
                MenuCaption(i, item);
                // Items with id 0 are skipped.
                if (item.id != 0)
                    m_user.note(L"state " + std::to_wstring(item.id) + L" " + StateName(XgoHostGetMenuState(item.id)));
            }
        } else if (what == "state" && c.args.size() == 2) {
            // Any command id, in the tree or not, asked of the first add-on.
            const long id = ParseInt32(c, c.args[1]);
            // The state is asked of add-on 1 directly through the state event, even for ids no
            // menu item carries.
            if (XgoHostGetAddOnCount() == 0) Fail(c, "no add-on is loaded");
            const long state = XgoHostCallAddOn(1, kEventMenuState, id);
            m_user.note(L"state " + std::to_wstring(id) + L" " + StateName(state));
        } else if (what == "activity") {
            const long count = XgoHostGetActivityCount();
            for (long i = m_activityShown + 1; i <= count; ++i)
                m_user.note(L"host " +
                            fromUtf8(HostText([i](char* b, long n) { return XgoHostGetActivityLine(i, b, n); })));
            m_activityShown = count;
        } else if (what == "selection") {
            m_user.note(L"selection " + std::to_wstring(XgoGetSelectionCount(currentMap(c))) + L" objects");
        } else if (what == "region" && (c.args.size() == 6 || c.args.size() == 2)) {
            // show region SRS X1 Y1 X2 Y2 | show region FILE: stored coordinates.
            XGORECT r{};
            bool done = false;
            if (c.args.size() == 2) {
                done = XgoHostRegionOfFile(currentMap(c), c.args[1].c_str(), &r) != 0;
            } else {
                double box[4];
                for (int i = 0; i < 4; ++i) {
                    const std::string& t = c.args[size_t(i) + 2];
                    char* end = nullptr;
                    // strtod must take the whole word, so "12.5m" or an empty word fails.
                    box[i] = std::strtod(t.c_str(), &end);
                    if (t.empty() || *end) Fail(c, "bad number '" + t + "'");
                }
                done = XgoHostRegionFromSystem(currentMap(c), c.args[1].c_str(), box, &r) != 0;
            }
            // The failure reason is read from the host's import report.
            if (!done) Fail(c, "region: " + HostText(XgoHostGetImportReport));
            m_user.note(L"region " + std::to_wstring(r.x1) + L" " + std::to_wstring(r.y1) + L" " +
                        std::to_wstring(r.x2) + L" " + std::to_wstring(r.y2));
        } else if (what == "selection-extent") {
            XGOMAP map = currentMap(c);
            XGORECT box{};
            const long n = XgoGetSelectionCount(map);
            bool first = true;
            for (long i = 1; i <= n; ++i) {
                XGOLOCATION l{};
                // Objects with no location are skipped.
                if (!XgoGetObjectLocation(map, XgoGetSelectedObject(map, i), &l)) continue;
                // A copy: the location is a packed structure, its members unaligned.
                const XGORECT b = l.box;
                // The first located object starts the box, so taking the min and max with itself
                // changes nothing; with no located object, the box stays all zero.
                if (first) box = b;
                first = false;
                box = {std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2), std::max(box.y2, b.y2)};
            }
            m_user.note(L"selection extent " + std::to_wstring(box.x1) + L" " + std::to_wstring(box.y1) + L" " +
                        std::to_wstring(box.x2) + L" " + std::to_wstring(box.y2));
        } else if (what == "schema") {
            // One line a subtype: "schema\tTYPE\tSUBTYPE\tKIND\tCOUNT\tFIELD...".
            XGOMAP map = currentMap(c);
            for (short t = XgoGetFirstType(map); t > 0; t = XgoGetNextType(map, t)) {
                char type[512] = {};
                XgoGetTypeName(map, t, type, sizeof type);
                for (short s = XgoGetFirstSubtype(map, t); s > 0; s = XgoGetNextSubtype(map, t, s)) {
                    char name[512] = {};
                    XgoGetSubtypeName(map, t, s, name, sizeof name);
                    const short kind = XgoGetSubtypeKind(map, t, s);
                    // The count comes from a temporary list of the subtype's objects, which lasts
                    // only for this line.
                    const long count = XgoGetListCount(map, ObjectsOfSubtype(map, type, name).get());
                    // Any kind other than line or surface is printed as point.
                    std::wstring line = L"schema\t" + plat::fromAnsi(type) + L"\t" + plat::fromAnsi(name) + L"\t" +
                                        (kind == XGO_KIND_LINE      ? L"line"
                                         : kind == XGO_KIND_SURFACE ? L"surface"
                                                                    : L"point") +
                                        L"\t" + std::to_wstring(count);
                    // Field numbers may have gaps where fields were deleted.
                    for (long f = 1, misses = 0; misses < 256; ++f) {
                        char field[512] = {};
                        if (XgoGetFieldName(map, t, s, f, field, sizeof field) <= 0) {
                            ++misses;
                            continue;
                        }
                        misses = 0;
                        line += L"\t" + plat::fromAnsi(field);
                    }
                    m_user.note(line);
                }
            }
        } else if (what == "extent") {
            XGORECT e{};
            XgoGetMapExtent(currentMap(c), &e);
            m_user.note(L"extent " + std::to_wstring(e.x1) + L" " + std::to_wstring(e.y1) + L" " +
                        std::to_wstring(e.x2) + L" " + std::to_wstring(e.y2));
            // The stored unit in metres, for scripts that size a map on paper.
            XGOUNITINFO unit{};
            // Skipped when the unit info is missing or its factor is not positive. The factor is
            // divided by 10 to the power of the precision: a factor of 1 with precision 2 prints
            // "0.010000 m".
            if (XgoGetUnitInfo(XgoGetMapUnit(currentMap(c)), &unit) && unit.factor > 0)
                m_user.note(L"extent unit " +
                            std::to_wstring(unit.factor / std::pow(10.0, double(XgoGetMapPrecision(currentMap(c))))) +
                            L" m");
        } else {
            Fail(
                c,
                "show: menus | states | state ID | activity | selection | selection-extent | extent | region SRS X1 Y1 "
                "X2 Y2 | region FILE | schema");
        }
    }

    // A fixture: the atlas structure made by the loaded add-on module itself
    // (its exported kAtlasStructureEntry), without its dialogs.
    void atlas(const ScriptLine& c) {
        if (c.args[0] != "structure") Fail(c, "atlas: structure NAME");
        // Called only for its check, so the command fails when no map is open.
        currentMap(c);
        using CreateStructure = int (*)(const char*);
        CreateStructure create = nullptr;
        // Add-ons are tried in load order from 1, and the first one that exports the entry is
        // used.
        for (long i = 1; i <= XgoHostGetAddOnCount() && !create; ++i)
            create = reinterpret_cast<CreateStructure>(XgoHostGetAddOnSymbol(i, kAtlasStructureEntry));
        if (!create) Fail(c, "no loaded add-on makes atlas structures");
        // An answer of 0 from the entry is a failure.
        if (!create(c.args[1].c_str())) Fail(c, "the atlas structure could not be created");
        m_user.note(L"atlas structure " + quoteForTranscript(fromUtf8(c.args[1])));
    }

    plat::ui::ScriptedUser& m_user;
    TranscriptHooks& m_hooks;
    // The current step's answer lines, used by checkStep to name an unused answer.
    const std::vector<ScriptLine>* m_answers = nullptr;
    // The transcript index where the next expect or expect-box starts searching.
    size_t m_expectFrom = 0;
    bool m_anyMatched = false;
    // How many host activity lines the transcript already holds, so each is shown once.
    long m_activityShown = 0;
};

// Host session for the length of a run.
struct SessionScope {
    SessionScope() {
        // Any zero answer from the create call is reported as a session that already exists.
        if (!XgoSessionCreate()) throw std::runtime_error("a host session already exists");
    }
    ~SessionScope() {
        // The hooks are cleared before the session is destroyed, on every way out of the run's try
        // block.
        XgoHostSetHooks(nullptr);
        XgoSessionDestroy();
    }
};

}  // namespace

RunResult runScript(const std::vector<ScriptStep>& steps, const Options& options) {
    RunResult result;
    // The virtual clock starts at the given seconds since the epoch, or at the present time; a
    // fixed start gives the same times on every run.
    plat::ScopedVirtualClock clock(options.clockStart
                                       ? plat::Clock::TimePoint(std::chrono::seconds(*options.clockStart))
                                       : std::chrono::system_clock::now());
    plat::ui::ScriptedUser user;
    user.keepEveryStatusText(options.keepEveryStatusText);
    plat::ui::ScopedBackend backend(user);
    // The previous sink is put back after either failure handler, once the transcript has been
    // taken.
    auto previousSink = plat::processSink();
    plat::setProcessSink(std::make_shared<TranscriptProcessSink>(user));
    TranscriptHooks hooks(user);
    if (options.progressToStderr) hooks.progressOut = stderr;
    Runner runner(user, hooks);
    const ScriptLine* current = nullptr;

    try {
        SessionScope session;
        const XgoHostHooks hostHooks = hooks.hostHooks();
        XgoHostSetHooks(&hostHooks);
        plat::installFirstRunSettings();

        // Answers written before the first command are for the start-up.
        size_t first = 0;
        // Stands for the start-up in failures; its line number is 0.
        static const ScriptLine startLine{0, "start", Verb::None, {}, "start"};
        current = &startLine;
        // Every answer line of the script is parsed before any add-on loads or command runs, so a
        // malformed answer fails the run at its own line.
        for (const ScriptStep& step : steps)
            for (const ScriptLine& a : step.answers)
                Runner::ParseAnswer(a);  // every answer line is checked before anything runs
        // A leading start step is not run as a command; its answers are queued for the add-ons'
        // start-up, and otherwise the start-up gets an empty list.
        if (!steps.empty() && steps.front().command.verb == "start") {
            runner.queueAnswers(steps.front().answers);
            first = 1;
        } else {
            // Static, so m_answers still points at a live vector when checkStep reads it.
            static const std::vector<ScriptLine> none;
            runner.queueAnswers(none);
        }
        if (!options.addOnList.empty()) {
            std::vector<const char*> dirs;
            for (const std::string& dir : options.addOnDirs)
                dirs.push_back(dir.c_str());
            // The directory pointers stay valid while options.addOnDirs lives, for the whole call.
            XgoHostLoadAddOnList(options.addOnList.c_str(), dirs.data(), static_cast<long>(dirs.size()));
            const std::string errors = HostText(XgoHostGetAddOnErrors);
            if (!errors.empty()) throw StepFailure{0, "add-ons: " + errors.substr(0, errors.find('\n'))};
        }
        XgoHostStartAddOns();
        // The start-up is checked like a step: a kept failure or an unused start answer ends the
        // run.
        runner.checkStep(startLine);

        for (size_t i = first; i < steps.size(); ++i) {
            current = &steps[i].command;
            runner.queueAnswers(steps[i].answers);
            try {
                // A ScriptFailure falls through to checkStep; a UiError ends the run at the
                // current command's line.
                runner.run(steps[i].command);
            } catch (const plat::ui::ScriptFailure&) {
                // the scripted user keeps its failure; reported below
            } catch (const plat::ui::UiError& e) {
                throw StepFailure{current->number, e.what()};
            }
            runner.checkStep(steps[i].command);
        }
    } catch (const StepFailure& f) {
        result.ok = false;
        result.line = f.line;
        result.reason = f.reason;
    } catch (const std::exception& e) {
        result.ok = false;
        // Another standard exception, such as a second session, is reported at the current line,
        // or at 0 before any line is current.
        result.line = current ? current->number : 0;
        result.reason = e.what();
    }
    // The transcript is kept on failure too, up to the point where the run stopped.
    result.transcript = user.transcript();
    plat::setProcessSink(previousSink);
    return result;
}

}  // namespace xgorun
