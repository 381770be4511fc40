// The add-on's entry point, called by the host for every event.
#include "addon/host/AtlasSchema.h"
#include "addon/res/AtlasBitmaps.h"
#include "addon/shell/CarroyageApp.h"
#include "platform/codepage/CodePage.h"

#include <dlfcn.h>

namespace {

// Base address of the loaded module: this platform's module instance handle.
void* ModuleInstance() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleInstance), &info) && info.dli_fbase) return info.dli_fbase;
    return nullptr;
}

}  // namespace

// Templates and strings are looked up in the add-on's own tables, so no
// resource switching is needed around the call. No exception may reach the
// host: command handlers show their own, anything else ends the call here.
extern "C" __attribute__((visibility("default"))) long GeoConceptAdd(long event, long param) {
    try {
        return HandleAddOnEvent(event, param, ModuleInstance());
    } catch (...) {
        return 0;
    }
}

// For batch hosts and their scripts: the atlas structure `utf8Name` (type,
// seven subtypes, fields, appearance, label layers) in the current map, as
// the atlas commands create it, without a dialog. Non-zero on success.
extern "C" __attribute__((visibility("default"))) int OrvalisCreateAtlasStructure(const char* utf8Name) {
    try {
        return utf8Name && CreateAtlasStructure(plat::fromUtf8(utf8Name)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// For drawing hosts: the bitmap resource `id` of the add-on's dialogs, as
// the resources of a module are loaded by id. `image` is a QImage of the
// host (the add-on and the host share the Qt library). Non-zero when found.
extern "C" __attribute__((visibility("default"))) int OrvalisLoadBitmap(int id, void* image) {
    try {
        if (!image) return 0;
        QImage found = AtlasBitmap(id);
        if (found.isNull()) return 0;
        *static_cast<QImage*>(image) = std::move(found);
        return 1;
    } catch (...) {
        return 0;
    }
}
