/*
 * Keeps the registered mouse modes in a list, each with a handle taken from an increasing counter,
 * plus the current handle. removeOwnedBy and setCurrent keep the current handle either 0 or a
 * handle still in the list.
 */
#include "xgo/session/MouseModes.h"

#include <algorithm>

namespace xgo {

int32_t MouseModes::add(XGOMOUSEPROC proc, long kind, const std::wstring& owner) {
    if (!proc) return 0;
    Mode m;
    // Handles start at 100 and only ever increase, so the handle of a removed mode is never given
    // out again.
    m.handle = nextHandle_++;
    m.proc = proc;
    m.kind = kind;
    m.owner = owner;
    modes_.push_back(m);
    return m.handle;
}

const MouseModes::Mode* MouseModes::find(int32_t handle) const {
    for (const Mode& m : modes_)
        if (m.handle == handle) return &m;
    return nullptr;
}

void MouseModes::removeOwnedBy(const std::wstring& owner) {
    std::erase_if(modes_, [&](const Mode& m) { return m.owner == owner; });
    if (current_ != 0 && !find(current_)) current_ = 0;
}

bool MouseModes::setCurrent(int32_t handle, bool* changed) {
    if (changed) *changed = false;
    if (handle != 0 && !find(handle)) return false;
    if (changed) *changed = handle != current_;
    current_ = handle;
    return true;
}

}  // namespace xgo
