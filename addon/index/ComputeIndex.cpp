#include "addon/index/ComputeIndex.h"

#include "addon/base/KvExcept.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/host/KvXgoQuery.h"
#include "addon/host/QueryText.h"
#include "platform/codepage/CodePage.h"
#include "platform/files/AtomicFile.h"
#include <xgo_scopes.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unordered_set>

namespace {

constexpr wchar_t kIntersectedException[] = L"[GetIntersectedObjectList] Exception !";
constexpr wchar_t kCentroidException[] = L"[GetIncludeCentroidObjectList] Exception !";

void emptyMemorized(XGOMAP map) {
    const xgo::ListScope copy(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    if (copy) XgoRemoveFromHostList(map, XGO_LIST_MEMORIZED, copy.get());
}

std::wstring inQuotes(const std::wstring& text) {
    return L"\"" + EscapeQueryString(text) + L"\"";
}

std::wstring objectName(XGOMAP map, XGOOBJECT* object) {
    const long size = XgoGetObjectName(map, object, nullptr, 0);
    if (size <= 1) return {};
    std::wstring name(static_cast<size_t>(size), L'\0');
    XgoGetObjectName(map, object, name.data(), size);
    name.resize(std::wcslen(name.c_str()));
    return name;
}

// A host list name not in use, made of a counter and the current UTC time;
// empty when a hundred counters are taken.
std::string freeListName(XGOMAP map) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    for (int i = 0; i < 100; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%d%d%02d%02d%02d", i, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        if (XgoFindNamedList(map, name) == 0) return name;
    }
    return {};
}

// The reference searches of one computation. A temporary named host list holds
// the object under test; each reference entry is checked and its query
// compiled once, then run for every object. Host list -2 is saved at the start
// and put back, and the named list deleted, when the search ends.
class ReferenceSearch {
public:
    ReferenceSearch(CIdx& index, const std::vector<std::wstring>& entries) : m_index(index), m_map(index.m_map) {
        const std::string name = freeListName(m_map);
        m_listName = plat::fromAnsi(name);
        XgoCreateNamedList(m_map, name.c_str());
        m_list = XgoFindNamedList(m_map, name.c_str());
        m_saved = XgoGetHostList(m_map, XGO_LIST_MEMORIZED);
        if (m_saved) XgoRemoveFromHostList(m_map, XGO_LIST_MEMORIZED, m_saved);
        if (m_list == 0) return;
        for (const std::wstring& text : entries) {
            Entry entry;
            entry.reference = ParseReferenceEntry(text);
            if (!entry.reference.valid) {
                KvAppMessageBox(kIntersectedException);  // once per entry, not once per object
            } else {
                const std::wstring query =
                    L"Select From " + inQuotes(entry.reference.type) + L", " + inQuotes(entry.reference.subtype) +
                    L" Options (Memorize, NoMenu) Topo (Intersecting " + inQuotes(m_listName) + L");";
                entry.query = std::make_unique<CKvXgoQuery>(m_map, query);
                if (!entry.query->IsCompiled()) {
                    KvWarningBox(query + L"\n" + entry.query->GetErrorText());
                    entry.query.reset();
                }
            }
            m_entries.push_back(std::move(entry));
        }
    }

    ~ReferenceSearch() {
        m_entries.clear();  // the queries name the list: free them first
        emptyMemorized(m_map);
        if (m_saved) {
            XgoAddToHostList(m_map, XGO_LIST_MEMORIZED, m_saved);
            XgoFreeList(m_map, m_saved);
        }
        if (m_list != 0) XgoDeleteNamedList(m_map, m_list);
    }
    ReferenceSearch(const ReferenceSearch&) = delete;
    ReferenceSearch& operator=(const ReferenceSearch&) = delete;

    // The reference part of `tested`; empty when nothing was found.
    std::wstring Find(XGOOBJECT* tested) {
        if (m_list == 0) return {};
        try {
            std::wstring result;
            bool any = false;
            for (size_t i = 0; i < m_entries.size(); ++i) {
                if (i > 0) result += m_index.m_columnSeparator;
                const Entry& entry = m_entries[i];
                if (!entry.query) continue;
                XgoAddToNamedList(m_map, m_list, tested);
                entry.query->Run();
                XgoRemoveFromNamedList(m_map, m_list, tested);
                const xgo::ListScope found(m_map, XgoGetHostList(m_map, XGO_LIST_MEMORIZED));
                emptyMemorized(m_map);
                if (!found) continue;
                bool first = true;
                const long count = XgoGetListCount(m_map, found.get());
                for (long k = 1; k <= count; ++k) {
                    XGOOBJECT* reference = XgoGetListItem(m_map, found.get(), k);
                    if (!reference) continue;
                    if (m_index.m_indexationType == kIndexInclusion && !includedIn(tested, reference)) continue;
                    std::wstring value;
                    if (entry.reference.field.empty())
                        value = objectName(m_map, reference);
                    else
                        GetObjectFieldText(m_map, reference, entry.reference.field, value);
                    if (!first) result += m_index.m_valueSeparator;
                    result += value;
                    first = false;
                    any = true;
                }
            }
            return any ? result : std::wstring();
        } catch (...) {
            XgoRemoveFromNamedList(m_map, m_list, tested);
            emptyMemorized(m_map);
            KvAppMessageBox(kIntersectedException);
            return {};
        }
    }

private:
    struct Entry {
        ReferenceEntry reference;
        std::unique_ptr<CKvXgoQuery> query;  // null: the entry contributes an empty group
    };

    // True when `tested` lies inside `reference`.
    bool includedIn(XGOOBJECT* tested, XGOOBJECT* reference) {
        double identifier = 0;
        {
            const xgo::RecordScope record(m_map, tested);
            if (!record || !XgoGetFieldNumber(m_map, record.get(), XGO_FIELD_IDENTIFIER, &identifier)) return false;
        }
        wchar_t number[64];
        std::swprintf(number, 64, L"%.0f", identifier);
        const std::wstring text = L"Select From " + inQuotes(m_index.m_typeName) + L", " +
                                  inQuotes(m_index.m_subtypeName) + L" Where (Identifier = " + number +
                                  L") Options (Memorize, NoMenu) Topo (IncludedIn " + inQuotes(m_listName) + L");";
        XgoAddToNamedList(m_map, m_list, reference);
        bool inside = false;
        {
            CKvXgoQuery query(m_map, text);
            if (query.IsCompiled()) {
                query.Run();
                inside = XgoGetListCount(m_map, XGO_LIST_MEMORIZED) > 0;
            }
        }
        emptyMemorized(m_map);
        XgoRemoveFromNamedList(m_map, m_list, reference);
        return inside;
    }

    CIdx& m_index;
    XGOMAP m_map;
    std::wstring m_listName;
    long m_list = 0;
    long m_saved = 0;
    std::vector<Entry> m_entries;
};

// A copy of an object turned into a point, deleted on every path.
class TemporaryPoint {
public:
    TemporaryPoint(XGOMAP map, XGOOBJECT* object) : m_map(map), m_point(XgoDuplicateObject(map, object)) {
        if (m_point) XgoMakePoint(map, m_point, 1);
    }
    ~TemporaryPoint() {
        if (m_point) XgoDeleteObject(m_map, m_point);
    }
    TemporaryPoint(const TemporaryPoint&) = delete;
    TemporaryPoint& operator=(const TemporaryPoint&) = delete;
    XGOOBJECT* get() const { return m_point; }

private:
    XGOMAP m_map;
    XGOOBJECT* m_point;
};

std::wstring findByReferencePoint(CIdx& index, ReferenceSearch& search, XGOOBJECT* object) {
    XGOMAP map = index.m_map;
    try {
        const short kind = XgoGetObjectKind(map, object);
        if (kind == 1 || kind == 3) return search.Find(object);
        if (kind != 2 && kind != 4) return {};
        int32_t x = 0, y = 0;
        long flags = 0;
        if (kind == 2) {
            XGOLOCATION location{};
            if (!XgoGetObjectLocation(map, object, &location)) throw std::runtime_error("location");
            // The northern end; on a horizontal line the western one.
            const bool second = location.y2 > location.y1 || (location.y2 == location.y1 && location.x2 < location.x1);
            x = second ? location.x2 : location.x1;
            y = second ? location.y2 : location.y1;
            flags = 1;
        } else {
            int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!XgoGetObjectBox(map, object, &x1, &y1, &x2, &y2)) throw std::runtime_error("box");
            x = static_cast<int32_t>((int64_t(x1) + x2) / 2);
            y = static_cast<int32_t>((int64_t(y1) + y2) / 2);
        }
        const TemporaryPoint point(map, object);
        if (!point.get()) throw std::runtime_error("duplicate");
        XgoSetPointPosition(map, point.get(), x, y, flags, 0);
        return search.Find(point.get());
    } catch (...) {
        KvAppMessageBox(kCentroidException);
        return {};
    }
}

}  // namespace

ReferenceEntry ParseReferenceEntry(const std::wstring& entry) {
    ReferenceEntry parsed;
    const size_t slash = entry.find(L'/');
    if (slash == std::wstring::npos) return parsed;
    parsed.valid = true;
    parsed.type = entry.substr(0, slash);
    const size_t open = entry.find(L'[', slash + 1);
    parsed.subtype = entry.substr(slash + 1, open == std::wstring::npos ? std::wstring::npos : open - slash - 1);
    if (open != std::wstring::npos) {
        const size_t close = entry.find(L']', open + 1);
        if (close != std::wstring::npos) parsed.field = entry.substr(open + 1, close - open - 1);
    }
    return parsed;
}

std::wstring GetIncludeCentroidObjectList(CIdx& index, XGOOBJECT* object, const std::vector<std::wstring>& entries) {
    ReferenceSearch search(index, entries);
    return findByReferencePoint(index, search, object);
}

std::wstring GetIntersectedObjectList(CIdx& index, XGOOBJECT* object, const std::vector<std::wstring>& entries) {
    ReferenceSearch search(index, entries);
    return search.Find(object);
}

int ComputeIndex(CIdx& index, const std::vector<std::wstring>& entries, const std::wstring& typeSubtype,
                 const std::vector<std::wstring>& fieldNames, const std::wstring& outputFile) {
    XGOMAP map = index.m_map;
    int count = 0;
    try {
        const size_t slash = typeSubtype.find(L'/');
        index.m_typeName = typeSubtype.substr(0, slash);
        index.m_subtypeName = slash == std::wstring::npos ? std::wstring() : typeSubtype.substr(slash + 1);
        const std::string typeName = plat::toAnsi(index.m_typeName);
        const std::string subtypeName = plat::toAnsi(index.m_subtypeName);
        const short type = XgoGetTypeNo(map, typeName.c_str());
        const short subtype = XgoGetSubtypeNo(map, typeName.c_str(), subtypeName.c_str());

        // The index is built in memory and replaces the previous file only
        // once complete; lines already written are remembered, not re-read.
        plat::AtomicFile file{std::filesystem::path(plat::toUtf8(outputFile))};
        std::string text;
        std::unordered_set<std::string> written;

        std::wstring header;
        std::vector<long> fields;
        for (size_t i = 0; i < fieldNames.size(); ++i) {
            fields.push_back(XgoGetFieldNo(map, type, subtype, plat::toAnsi(fieldNames[i]).c_str()));
            header += fieldNames[i];
            if (i + 1 < fieldNames.size()) header += index.m_columnSeparator;
        }
        for (const std::wstring& entry : entries)
            header += index.m_columnSeparator + entry;
        std::string headerLine = plat::toAnsi(header);
        text += headerLine + "\r\n";
        written.insert(std::move(headerLine));

        const xgo::ListScope objects(
            map, TrouverListObjetFromSelection(index.m_typeName, index.m_subtypeName, L"", L"", L"="));
        const long total = objects ? XgoGetListCount(map, objects.get()) : 0;
        if (total > 0) {
            ReferenceSearch search(index, entries);
            const xgo::ProgressScope progress(map, total, plat::toAnsi(L"Calcul de l'index").c_str(), 1);
            for (long k = 1; k <= total; ++k) {
                XGOOBJECT* object = XgoGetListItem(map, objects.get(), k);
                if (object && !fields.empty()) {
                    std::wstring line;
                    {
                        const xgo::RecordScope record(map, object);
                        for (long field : fields)
                            line += (record ? ReadRecordFieldText(map, record.get(), field) : std::wstring()) +
                                    index.m_columnSeparator;
                    }
                    const std::wstring references = index.m_indexationType == kIndexReferencePoint
                                                        ? findByReferencePoint(index, search, object)
                                                        : search.Find(object);
                    if (!references.empty()) {
                        std::string bytes = plat::toAnsi(line + references);
                        if (written.insert(bytes).second) {
                            text += bytes + "\r\n";
                            ++count;
                        }
                    }
                }
                if (!XgoProgressStep(map, 1)) return kIndexStopped;
            }
        }
        file.write(text);
        file.commit();
        return count;
    } catch (...) {
        KvWarningBox(L"Erreur lors de la création de l'index !", L"Création d'index");
        return count;
    }
}

std::wstring IndexResultMessage(int count) {
    if (count < 0) return {};
    if (count == 0) return L"La sélection ne contient pas d'objet pour cette indexation !";
    if (count == 1) return L"Un objet de la sélection a été indéxé.";
    return std::to_wstring(count) + L" objets de la sélection ont été indéxés.";
}

extern "C" int EnumTrouverObjetIntersectantTuile(XGOOBJECT*, long) {
    return 1;
}
extern "C" int EnumTrouverObjetIntersectantCarro(XGOOBJECT*, long) {
    return 1;
}
