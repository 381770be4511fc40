/*
 * Finds atlas objects by running host queries whose hits land in host list -2 and copying them
 * into a new list that the caller owns. TrouverListObjet empties list -2 first and leaves the hits
 * in it. The Conserve and FromSelection variants save its contents, run the query, and put them
 * back. Single-object finders take the first item of a temporary list. The active-atlas finders
 * build subtype names from the map's current atlas. Errors show a message box, and each function
 * still returns its list, possibly empty.
 */
#include "addon/host/Finders.h"

#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/KvXgoQuery.h"
#include "addon/host/QueryText.h"
#include <xgo_scopes.h>

namespace {

// Removes every object from host list -2.
void emptyMemorized(XGOMAP map) {
    // The copy is owned by the ListScope and freed at scope end. Removing its objects empties list
    // -2 as it stood when copied.
    const xgo::ListScope copy(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    if (copy) XgoRemoveFromHostList(map, XGO_LIST_MEMORIZED, copy.get());
}

// Appends the objects of host list -2 to `list`.
void appendMemorized(XGOMAP map, long list) {
    const xgo::ListScope copy(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    if (copy) XgoAppendList(map, list, copy.get());
}

// Runs `text` with host list -2 saved and restored around it; the objects
// found go to `result`.
void runPreservingMemorized(XGOMAP map, const std::wstring& text, long result, const wchar_t* exceptionText) {
    const xgo::ListScope saved(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    // List -2 is emptied so that it holds only this query's hits.
    if (saved) XgoRemoveFromHostList(map, XGO_LIST_MEMORIZED, saved.get());
    try {
        CKvXgoQuery query(map, text);
        if (!query.IsCompiled()) {
            KvWarningBox(text + L"\n" + query.GetErrorText());
        } else {
            query.Run();
            appendMemorized(map, result);
            // The hits are already in result, so they are taken out of list -2 before the saved
            // objects return.
            emptyMemorized(map);
        }
    } catch (...) {
        KvAppMessageBox(exceptionText);
    }
    // Repeated here so list -2 is also empty after a compile failure or an exception, before the
    // saved contents are restored.
    emptyMemorized(map);
    if (saved) XgoAddToHostList(map, XGO_LIST_MEMORIZED, saved.get());
}

std::wstring fieldName(const std::wstring& fieldSetting) {
    std::wstring name;
    GetTypesSettingPair(fieldSetting, &name, nullptr);
    return name;
}

std::wstring activeAtlasName() {
    std::wstring name;
    // Empty when the map has no active atlas; the subtype names are then formatted with an empty
    // name.
    GetCurrentAtlas(XgoGetCurrentMap(), name);
    return name;
}

// Objects of subtype `subtypeSetting` of the active atlas whose field
// `fieldSetting` equals `value`.
long findInActiveAtlas(const wchar_t* subtypeSetting, const wchar_t* fieldSetting, const std::wstring& value) {
    // Exact "=" match with mode kSpatialNone; the returned list belongs to the caller.
    return TrouverListObjet(AtlasTypeName(), AtlasSubTypeName(activeAtlasName(), subtypeSetting),
                            fieldName(fieldSetting), value, L"=", kSpatialNone);
}

XGOOBJECT* findOneInActiveAtlas(const wchar_t* subtypeSetting, const wchar_t* fieldSetting, const std::wstring& value) {
    return TrouverObjet(AtlasTypeName(), AtlasSubTypeName(activeAtlasName(), subtypeSetting), fieldName(fieldSetting),
                        value, L"=");
}

// Appends the objects of `source` to `target` and frees `source`.
void appendAndFree(XGOMAP map, long target, long source) {
    // The scope takes ownership of source, so it is freed after the copy; a source of 0 appends
    // nothing.
    const xgo::ListScope owned(map, source);
    if (owned) XgoAppendList(map, target, owned.get());
}

}  // namespace

long TrouverListObjet(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                      const std::wstring& value, const std::wstring& op, int mode) {
    XGOMAP map = XgoGetCurrentMap();
    // Created before the try, so a list is returned even after a compile error or an exception.
    const long result = XgoCreateList(map);
    try {
        emptyMemorized(map);
        const std::wstring text = BuildFinderQuery(type, subtype, field, value, op, mode);
        CKvXgoQuery query(map, text);
        if (!query.IsCompiled()) {
            KvAppMessageBox(text + L"\n" + query.GetErrorText());
            return result;
        }
        query.Run();
        // The hits stay in list -2 afterwards, unlike in the preserving variants.
        appendMemorized(map, result);
    } catch (...) {
        KvAppMessageBox(L"[TrouverListObjet] Exception !");
    }
    return result;
}

long TrouverListObjetFromSelection(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                                   const std::wstring& value, const std::wstring& op) {
    XGOMAP map = XgoGetCurrentMap();
    const long result = XgoCreateList(map);
    // Same as TrouverListObjetConserve except for the query builder.
    runPreservingMemorized(map, BuildSelectionQuery(type, subtype, field, value, op), result,
                           L"[TrouverListObjetFromSelection] Exception !");
    return result;
}

long TrouverListObjetConserve(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                              const std::wstring& value, const std::wstring& op) {
    XGOMAP map = XgoGetCurrentMap();
    const long result = XgoCreateList(map);
    runPreservingMemorized(map, BuildFinderQuery(type, subtype, field, value, op, kSpatialNone), result,
                           L"[TrouverListObjet] Exception !");
    return result;
}

XGOOBJECT* TrouverObjet(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                        const std::wstring& value, const std::wstring& op) {
    XGOMAP map = XgoGetCurrentMap();
    XGOOBJECT* object = nullptr;
    try {
        // The temporary list is freed at scope end. Item 1 is the first item, and nullptr is
        // returned when nothing matched.
        const xgo::ListScope list(map, TrouverListObjet(type, subtype, field, value, op, kSpatialNone));
        object = XgoGetListItem(map, list.get(), 1);
    } catch (...) {
        KvAppMessageBox(L"[TrouverObjet] Exception !");
        object = nullptr;
    }
    return object;
}

extern "C" int EnumSupprimerListObjets(XGOOBJECT* object, long /*data*/) {
    // Uses the current map, not one passed in; data is unused.
    XgoDeleteObject(XgoGetCurrentMap(), object);
    return 1;
}

bool SupprimerListObjet(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                        const std::wstring& value, const std::wstring& op) {
    XGOMAP map = XgoGetCurrentMap();
    bool ok = true;
    // TrouverListObjet catches its own errors, so ok turns false only when the list scope or the
    // enumeration throws.
    try {
        const xgo::ListScope list(map, TrouverListObjet(type, subtype, field, value, op, kSpatialNone));
        XgoEnumList(map, list.get(), EnumSupprimerListObjets, 0);
    } catch (...) {
        KvAppMessageBox(L"[SupprimerListObjet] Exception !");
        ok = false;
    }
    return ok;
}

XGOOBJECT* TrouverTuile(const std::wstring& number) {
    return findOneInActiveAtlas(L"SousTypeD", L"ChampDNumPage", number);
}

XGOOBJECT* TrouverGrandeTuile(const std::wstring& number) {
    return findOneInActiveAtlas(L"SousTypeGD", L"ChampGDNumPage", number);
}

XGOOBJECT* TrouverTuileParIdent(const std::wstring& ident) {
    return findOneInActiveAtlas(L"SousTypeD", L"ChampDIndentInterne", ident);
}

XGOOBJECT* TrouverDansListeParIdent(const std::wstring& ident, long list) {
    XGOMAP map = XgoGetCurrentMap();
    // Linear scan from item 1 until the host answers no item. An object without that field reads
    // as empty text, so an empty ident matches the first such object.
    for (long i = 1;; ++i) {
        XGOOBJECT* object = XgoGetListItem(map, list, i);
        if (!object) return nullptr;
        std::wstring text;
        GetObjectField(map, object, L"ChampDIndentInterne", text);
        if (text == ident) return object;
    }
}

long TrouverBandeau(const std::wstring& number, long list) {
    XGOMAP map = XgoGetCurrentMap();
    const long result = XgoCreateList(map);
    try {
        // Without a list, four queries cover the whole active atlas, band and cell subtypes of
        // both page sizes.
        if (!list) {
            appendAndFree(map, result, findInActiveAtlas(L"SousTypeB", L"ChampBNumTuile", number));
            appendAndFree(map, result, findInActiveAtlas(L"SousTypeC", L"ChampCNumTuile", number));
            appendAndFree(map, result, findInActiveAtlas(L"SousTypeBGD", L"ChampBGDNumTuile", number));
            appendAndFree(map, result, findInActiveAtlas(L"SousTypeCGD", L"ChampCGDNumTuile", number));
            return result;
        }
        struct Part {
            short subtype;
            const wchar_t* field;
        };
        const std::wstring atlas = activeAtlasName();
        // With a list, its objects are filtered instead; the caller keeps ownership of that list.
        const short type = GetAtlasTypeNumber();
        const Part parts[] = {{GetAtlasSubTypeNumber(atlas, L"SousTypeB"), L"ChampBNumTuile"},
                              {GetAtlasSubTypeNumber(atlas, L"SousTypeC"), L"ChampCNumTuile"},
                              {GetAtlasSubTypeNumber(atlas, L"SousTypeBGD"), L"ChampBGDNumTuile"},
                              {GetAtlasSubTypeNumber(atlas, L"SousTypeCGD"), L"ChampCGDNumTuile"}};
        for (long i = 1;; ++i) {
            XGOOBJECT* object = XgoGetListItem(map, list, i);
            if (!object) break;
            if (type == 0 || XgoGetObjectTypeNo(map, object) != type) continue;
            const short subtype = XgoGetObjectSubtypeNo(map, object);
            for (const Part& part : parts) {
                // Subtypes missing from the map (number 0) are skipped. The break after the first
                // matching subtype means each object is compared in one tile-number field only.
                if (part.subtype == 0 || part.subtype != subtype) continue;
                std::wstring text;
                GetObjectField(map, object, part.field, text);
                if (text == number) XgoAddToList(map, result, object);
                break;
            }
        }
    } catch (...) {
        KvAppMessageBox(L"XGOOBJECT TrouverBandeau(CString csNoPage)");
    }
    return result;
}

long TrouverBandeauGD(const std::wstring& number) {
    XGOMAP map = XgoGetCurrentMap();
    const long result = XgoCreateList(map);
    try {
        // Only the large-tile band and cell subtypes.
        appendAndFree(map, result, findInActiveAtlas(L"SousTypeBGD", L"ChampBGDNumTuile", number));
        appendAndFree(map, result, findInActiveAtlas(L"SousTypeCGD", L"ChampCGDNumTuile", number));
    } catch (...) {
        KvAppMessageBox(L"XGOOBJECT TrouverBandeauGD(CString csNoPage)");
    }
    return result;
}

long TrouverTuileAssocieGD(const std::wstring& number) {
    try {
        // Returns the query's list itself, or 0 after an exception.
        return findInActiveAtlas(L"SousTypeD", L"ChampDGrandeTuileAssocie", number);
    } catch (...) {
        KvAppMessageBox(L"XGOOBJECT TrouverTuileAssocieGD(CString csNoPage, UINT uiType )");
        return 0;
    }
}
