/*
 * Keeps a named list of add-ons, each either an entry function given directly or one taken from a
 * shared library's GeoConceptAdd export. loadList reads an add-on list, resolves each module path
 * and loads the modules in list order. start sends kEventLoad to each new add-on and then
 * kEventReady to those that accepted it. call and send route events through dispatch, which tracks
 * nesting on stack_, limits its depth and swallows exceptions. send also logs each event, dropped
 * reports the undelivered ones, and unloadAll closes the libraries.
 */
#include "xgo/session/AddOnRegistry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/codepage/CodePage.h"
#include "xgo/session/AddOnList.h"

namespace xgo {
namespace {

// A misbehaving add-on that keeps sending events to itself must not blow the stack.
constexpr size_t kMaxDispatchDepth = 32;

// Uses the Linux /proc link to the running executable; any error yields an empty string, which
// resolveModulePath skips.
std::string programDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

AddOnRegistry::~AddOnRegistry() {
    unloadAll();
}

// Linear search using the case-insensitive name comparison, so "Foo" and "FOO" are one add-on.
AddOnRegistry::AddOn* AddOnRegistry::findMutable(const std::wstring& name) {
    for (AddOn& a : addOns_)
        if (sameAddOnName(a.name, name)) return &a;
    return nullptr;
}

const AddOnRegistry::AddOn* AddOnRegistry::find(const std::wstring& name) const {
    for (const AddOn& a : addOns_)
        if (sameAddOnName(a.name, name)) return &a;
    return nullptr;
}

// Fails for an empty name, a null entry or a name already present; such add-ons have no module, so
// unloadAll has nothing to close for them.
bool AddOnRegistry::add(const std::wstring& name, AddOnEntry entry) {
    if (name.empty() || !entry || find(name)) return false;
    AddOn a;
    a.name = name;
    a.entry = entry;
    addOns_.push_back(std::move(a));
    return true;
}

bool AddOnRegistry::loadModule(const std::wstring& name, const std::string& path, std::string* error) {
    if (name.empty() || find(name)) {
        if (error) *error = "add-on \"" + plat::toUtf8(name) + "\": name empty or already loaded";
        return false;
    }
    // Clears any pending dlerror text so the message read after a failed dlopen belongs to this
    // call.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here rather than at first use; RTLD_LOCAL keeps the
    // module's symbols out of later lookups by other modules.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        if (error) *error = "cannot load add-on \"" + plat::toUtf8(name) + "\" from " + path + ": " + (why ? why : "?");
        return false;
    }
    void* symbol = dlsym(module, "GeoConceptAdd");
    if (!symbol) {
        if (error) *error = "add-on \"" + plat::toUtf8(name) + "\" (" + path + ") exports no GeoConceptAdd";
        // The library is closed again so a module without the entry point is not left loaded.
        dlclose(module);
        return false;
    }
    AddOn a;
    a.name = name;
    a.path = path;
    a.module = module;
    a.entry = reinterpret_cast<AddOnEntry>(symbol);
    addOns_.push_back(std::move(a));
    return true;
}

std::string AddOnRegistry::resolveModulePath(const std::string& path, const std::string& listDir,
                                             const std::vector<std::string>& searchDirs) {
    namespace fs = std::filesystem;
    // Empty and absolute paths are returned untouched.
    if (path.empty() || fs::path(path).is_absolute()) return path;
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("ATLAS_ADDON_PATH")) {
        std::string all = env;
        size_t start = 0;
        // Splits the variable at ':' and drops empty pieces, so "a::b:" yields the directories a
        // and b.
        while (start <= all.size()) {
            const size_t colon = all.find(':', start);
            const std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!dir.empty()) dirs.push_back(dir);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    // Search order is the environment directories, then searchDirs, then the list's own directory,
    // then the program's directory.
    dirs.insert(dirs.end(), searchDirs.begin(), searchDirs.end());
    if (!listDir.empty()) dirs.push_back(listDir);
    if (std::string exeDir = programDir(); !exeDir.empty()) dirs.push_back(exeDir);
    for (const std::string& dir : dirs) {
        std::error_code ec;
        const fs::path candidate = fs::path(dir) / path;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    // When no directory holds the file, the path goes to dlopen unchanged.
    return path;
}

// Returns how many modules loaded; an unreadable or invalid list gives 0 with one message, while a
// failed module adds its message and loading goes on with the next entry.
int AddOnRegistry::loadList(const std::string& listPath, const std::vector<std::string>& searchDirs,
                            std::vector<std::string>* errors) {
    std::string error;
    auto entries = readAddOnList(listPath, &error);
    if (!entries) {
        if (errors) errors->push_back(error);
        return 0;
    }
    const std::string listDir = std::filesystem::path(listPath).parent_path().string();
    int loaded = 0;
    for (const AddOnListEntry& e : *entries) {
        const std::string path = resolveModulePath(e.path, listDir, searchDirs);
        if (loadModule(e.name, path, &error))
            ++loaded;
        else if (errors)
            errors->push_back(error);
    }
    return loaded;
}

long AddOnRegistry::dispatch(AddOn& addOn, long event, long param) {
    // Answers 0 without calling when there is no entry, the add-on has failed, or 32 dispatches
    // are already nested.
    if (!addOn.entry || addOn.failed || stack_.size() >= kMaxDispatchDepth) return 0;
    // Copy what we need: the add-on may load or unload others while it runs.
    const AddOnEntry entry = addOn.entry;
    stack_.push_back(addOn.name);
    long result = 0;
    try {
        result = entry(event, param);
    } catch (...) {
        result = 0;  // nothing from an add-on may unwind into the host
    }
    // `addOn` is not touched after the call, because the call may have moved or removed it.
    stack_.pop_back();
    return result;
}

void AddOnRegistry::start(const std::function<void(const AddOn&)>& onFailed) {
    // Only add-ons not started yet take part: a second call starts late arrivals.
    std::vector<std::wstring> loaded;
    for (size_t i = 0; i < addOns_.size(); ++i) {  // index loop: the list may grow meanwhile
        if (addOns_[i].started || addOns_[i].failed) continue;
        const std::wstring name = addOns_[i].name;
        const long ok = dispatch(addOns_[i], kEventLoad, 0);
        // The add-on is looked up again by name because the call may have grown or emptied
        // addOns_, invalidating earlier references.
        AddOn* a = findMutable(name);
        if (!a) continue;
        if (ok) {
            a->started = true;
            loaded.push_back(name);
        } else {
            a->failed = true;
            if (onFailed) onFailed(*a);
        }
    }
    // kEventReady goes out only after every load, and only to add-ons still present and not failed
    // by then.
    for (const std::wstring& name : loaded)
        if (AddOn* a = findMutable(name); a && !a->failed) dispatch(*a, kEventReady, 0);
}

long AddOnRegistry::call(const std::wstring& name, long event, long param, bool* delivered) {
    AddOn* a = findMutable(name);
    // `delivered` means the add-on was found and usable; dispatch can still answer 0 if the
    // nesting limit is hit.
    const bool ok = a && a->entry && !a->failed;
    if (delivered) *delivered = ok;
    return ok ? dispatch(*a, event, param) : 0;
}

long AddOnRegistry::send(const std::wstring& name, long event, long param, bool* delivered) {
    // The record is added before the call so nested sends are logged after it; it is updated by
    // index because nested sends can reallocate events_.
    const size_t index = events_.size();
    EventRecord record;
    record.name = name;
    record.event = event;
    record.param = param;
    events_.push_back(record);
    bool ok = false;
    const long result = call(name, event, param, &ok);
    if (index < events_.size()) {
        events_[index].delivered = ok;
        events_[index].result = result;
    }
    if (delivered) *delivered = ok;
    return result;
}

std::vector<AddOnRegistry::EventRecord> AddOnRegistry::dropped() const {
    std::vector<EventRecord> out;
    for (const EventRecord& e : events_)
        if (!e.delivered) out.push_back(e);
    return out;
}

void AddOnRegistry::unloadAll() {
    std::vector<AddOn> gone;
    // addOns_ is emptied before any dlclose, so nothing in the registry still points into a closed
    // library.
    gone.swap(addOns_);
    for (AddOn& a : gone)
        if (a.module) dlclose(a.module);
}

}  // namespace xgo
