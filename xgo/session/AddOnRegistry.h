#pragma once
// Loaded add-ons and the events the host sends them.
//
// An add-on is a section name plus an entry function: "GeoConceptAdd" found
// with dlsym in a module listed in the add-on list (AddOnList.h), or an entry
// function registered in-process (tests link the add-on statically).
// Events go to an add-on by section name, compared without regard to case;
// events for a name nobody answers to are dropped but recorded.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xgo.h"

namespace xgo {

// Signature of an add-on's exported entry point (XGOADDONPROC).
using AddOnEntry = XGOADDONPROC;

class AddOnRegistry {
public:
    static constexpr long kEventLoad = 4;
    static constexpr long kEventReady = 61;
    static constexpr long kEventCommand = 7;
    static constexpr long kEventMenuState = 38;
    static constexpr long kEventMapClosed = 9;

    struct AddOn {
        std::wstring name;
        std::string path;        // module file; empty for in-process add-ons
        void* module = nullptr;  // dlopen handle
        AddOnEntry entry = nullptr;
        bool started = false;  // answered the load event
        bool failed = false;   // refused the load event: receives nothing more
    };

    struct EventRecord {
        std::wstring name;  // as the sender wrote it
        long event = 0;
        long param = 0;
        bool delivered = false;
        long result = 0;
    };

    AddOnRegistry() = default;
    AddOnRegistry(const AddOnRegistry&) = delete;
    AddOnRegistry& operator=(const AddOnRegistry&) = delete;
    ~AddOnRegistry();

    // In-process add-on. False when the name is taken or the entry is null.
    bool add(const std::wstring& name, AddOnEntry entry);
    // dlopen + dlsym("GeoConceptAdd"). False with a message on failure.
    bool loadModule(const std::wstring& name, const std::string& path, std::string* error);
    // Loads every module of an add-on list file. Answers the number loaded;
    // each failure (list or module) adds a message to `errors`.
    int loadList(const std::string& listPath, const std::vector<std::string>& searchDirs,
                 std::vector<std::string>* errors);
    // Where a module of the list is looked for: an absolute path as is; a
    // relative one in $ATLAS_ADDON_PATH (':'-separated), then `searchDirs`,
    // then the list's folder, then the running program's folder.
    static std::string resolveModulePath(const std::string& path, const std::string& listDir,
                                         const std::vector<std::string>& searchDirs);

    // Start-up: the load event (4) to every add-on in order, then the ready
    // event (61) to those that accepted. An add-on answering 0 to the load
    // event is marked failed; `onFailed` lets the caller drop what it left behind.
    void start(const std::function<void(const AddOn&)>& onFailed = {});

    // Routes an event by name and records it. Answers the add-on's result, 0
    // when dropped (`delivered` tells the two apart).
    long send(const std::wstring& name, long event, long param, bool* delivered = nullptr);
    // Calls one add-on directly (menu commands and menu state use this).
    long call(const std::wstring& name, long event, long param, bool* delivered = nullptr);

    const std::vector<AddOn>& addOns() const { return addOns_; }
    const AddOn* find(const std::wstring& name) const;
    // Section name of the add-on whose entry point is running (innermost), empty
    // when the host itself is calling.
    std::wstring current() const { return stack_.empty() ? std::wstring() : stack_.back(); }
    const std::vector<EventRecord>& events() const { return events_; }
    std::vector<EventRecord> dropped() const;
    void clearEvents() { events_.clear(); }

    // Unloads every module (dlclose) and forgets every add-on.
    void unloadAll();

private:
    AddOn* findMutable(const std::wstring& name);
    long dispatch(AddOn& addOn, long event, long param);

    std::vector<AddOn> addOns_;
    std::vector<EventRecord> events_;
    std::vector<std::wstring> stack_;
};

}  // namespace xgo
