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
#include <algorithm>
#include <string_view>
#include <deque>
#include <functional>
#include <vector>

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

// Field texts of objects in the output's 8-bit code page, read from the map
// without opening a record (the same text a record would give); the code page
// is looked up once, not once per value.
class FieldReader {
public:
    explicit FieldReader(XGOMAP map) : m_fields(map), m_codePage(plat::ansiCodePage()) {}

    // Appends the text of `field` of `object` (empty when the host has none).
    void Append(XGOOBJECT* object, long field, std::string& out) {
        const std::wstring_view text = m_fields.View(object, field);
        // ASCII is the same in every 8-bit code page: most values are copied
        // as they are.
        const size_t start = out.size();
        for (const wchar_t c : text) {
            if (unsigned(c) >= 0x80) {
                out.resize(start);
                out += plat::toAnsi(text, m_codePage);
                return;
            }
            out += char(c);
        }
    }
    std::string ToAnsi(std::wstring_view text) const { return plat::toAnsi(text, m_codePage); }

private:
    ObjectFieldReader m_fields;
    int m_codePage;
};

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

    // False when no temporary list could be made: nothing is ever found.
    bool ready() const { return m_list != 0; }
    size_t entryCount() const { return m_entries.size(); }
    // The entry at `i` when its query compiled; null for an entry that
    // contributes an empty group.
    const ReferenceEntry* usableEntry(size_t i) const { return m_entries[i].query ? &m_entries[i].reference : nullptr; }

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

// Where the reference point of an object lies: the object itself (point,
// text), a point of it (line, surface), or nowhere (any other kind).
struct ReferencePoint {
    enum Where { kNone, kItself, kPoint } where = kNone;
    int32_t x = 0, y = 0;
    long flags = 0;  // for XgoSetPointPosition
};

// Throws when the host cannot give the object's location or box.
ReferencePoint referencePoint(XGOMAP map, XGOOBJECT* object) {
    ReferencePoint point;
    const short kind = XgoGetObjectKind(map, object);
    if (kind == XGO_KIND_POINT || kind == XGO_KIND_TEXT) {
        point.where = ReferencePoint::kItself;
    } else if (kind == XGO_KIND_LINE) {
        XGOLOCATION location{};
        if (!XgoGetObjectLocation(map, object, &location)) throw std::runtime_error("location");
        // The northern end; on a horizontal line the western one.
        const bool second = location.y2 > location.y1 || (location.y2 == location.y1 && location.x2 < location.x1);
        point = {ReferencePoint::kPoint, second ? location.x2 : location.x1, second ? location.y2 : location.y1, 1};
    } else if (kind == XGO_KIND_SURFACE) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!XgoGetObjectBox(map, object, &x1, &y1, &x2, &y2)) throw std::runtime_error("box");
        point = {ReferencePoint::kPoint, static_cast<int32_t>((int64_t(x1) + x2) / 2),
                 static_cast<int32_t>((int64_t(y1) + y2) / 2), 0};
    }
    return point;
}

std::wstring findByReferencePoint(CIdx& index, ReferenceSearch& search, XGOOBJECT* object) {
    XGOMAP map = index.m_map;
    try {
        const ReferencePoint at = referencePoint(map, object);
        if (at.where == ReferencePoint::kNone) return {};
        if (at.where == ReferencePoint::kItself) return search.Find(object);
        const TemporaryPoint point(map, object);
        if (!point.get()) throw std::runtime_error("duplicate");
        XgoSetPointPosition(map, point.get(), at.x, at.y, at.flags, 0);
        return search.Find(point.get());
    } catch (...) {
        KvAppMessageBox(kCentroidException);
        return {};
    }
}

// The value written for each reference object of an entry, in the output's
// code page, read from the host once. Reference objects are met several
// hundred thousand times in a large index: an open-addressing table keyed by
// handle, with the values side by side, keeps each meeting to a probe or two.
class ValueCache {
public:
    template <class Read>
    const std::string& Get(XGOOBJECT* object, Read&& read) {
        if ((m_values.size() + 1) * 2 > m_slots.size()) grow();
        size_t slot = position(object);
        while (m_slots[slot].object) {
            if (m_slots[slot].object == object) return m_values[m_slots[slot].value];
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        m_slots[slot] = {object, m_values.size()};
        m_values.push_back(read());
        return m_values.back();
    }

private:
    struct Slot {
        XGOOBJECT* object = nullptr;
        size_t value = 0;
    };
    size_t position(XGOOBJECT* object) const {
        const auto key = reinterpret_cast<uintptr_t>(object);
        return size_t((key ^ (key >> 17)) * 0x9E3779B97F4A7C15ull >> 20) & (m_slots.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(m_slots.empty() ? 1024 : m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (!s.object) continue;
            size_t slot = position(s.object);
            while (m_slots[slot].object)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = s;
        }
    }

    std::vector<Slot> m_slots;         // a power of two, at most half full
    std::deque<std::string> m_values;  // stable: callers keep references
};

// The reference parts of many objects at once: one batched spatial look-up
// of the host per entry instead of one query per object and entry. Gives
// what ReferenceSearch::Find gives for each object (reference points are
// looked up as points, without temporary objects). The value written for a
// reference object is read once per entry.
class BatchReferenceSearch {
public:
    BatchReferenceSearch(CIdx& index, const ReferenceSearch& checked) : m_index(index), m_map(index.m_map) {
        const std::string type = plat::toAnsi(index.m_typeName);
        const std::string subtype = plat::toAnsi(index.m_subtypeName);
        // An object is checked for inclusion by a query on its own subtype.
        const bool inclusionPossible = XgoGetSubtypeNo(m_map, type.c_str(), subtype.c_str()) != 0;
        for (size_t i = 0; i < checked.entryCount(); ++i) {
            Entry entry;
            const ReferenceEntry* reference = checked.ready() ? checked.usableEntry(i) : nullptr;
            if (reference && (index.m_indexationType != kIndexInclusion || inclusionPossible)) {
                const std::string refType = plat::toAnsi(reference->type);
                entry.type = XgoGetTypeNo(m_map, refType.c_str());
                entry.subtype = XgoGetSubtypeNo(m_map, refType.c_str(), plat::toAnsi(reference->subtype).c_str());
                // Every object found is of the entry's subtype: its field is
                // looked up once.
                entry.byName = reference->field.empty();
                if (!entry.byName)
                    entry.field =
                        XgoGetFieldNo(m_map, entry.type, entry.subtype, plat::toAnsi(reference->field).c_str());
            }
            m_entries.push_back(std::move(entry));
        }
    }

    // Looks the reference objects of `objects` up, for AppendPart.
    void Search(const std::vector<XGOOBJECT*>& objects) {
        // Probes: the objects, or their reference points.
        m_probes.clear();
        m_probeOf.assign(objects.size(), -1);
        for (size_t k = 0; k < objects.size(); ++k) {
            XGOPROBE probe{objects[k], 0, 0};
            if (m_index.m_indexationType == kIndexReferencePoint) {
                try {
                    const ReferencePoint at = referencePoint(m_map, objects[k]);
                    if (at.where == ReferencePoint::kNone) continue;
                    if (at.where == ReferencePoint::kPoint) probe = {nullptr, at.x, at.y};
                } catch (...) {
                    KvAppMessageBox(kCentroidException);
                    continue;
                }
            }
            m_probeOf[k] = long(m_probes.size());
            m_probes.push_back(probe);
        }

        const long relation =
            m_index.m_indexationType == kIndexInclusion ? XGO_RELATION_COVERS : XGO_RELATION_INTERSECTS;
        m_matches.resize(m_entries.size());
        for (size_t e = 0; e < m_entries.size(); ++e) {
            Matches& matches = m_matches[e];
            matches.found.clear();
            matches.cursor = 0;
            const Entry& entry = m_entries[e];
            if (entry.subtype == 0 || m_probes.empty()) continue;
            if (XgoFindIntersectingObjects(m_map, entry.type, entry.subtype, relation, m_probes.data(),
                                           long(m_probes.size()), collect, &matches) < 0)
                throw std::runtime_error("spatial look-up");
        }
    }

    // Appends the reference part of the k-th object of the last search, in the
    // output's code page, to `out`; false, `out` as it was, when the part is
    // empty (nothing found). Called for increasing k.
    bool AppendPart(size_t k, std::string& out) {
        const long probe = m_probeOf[k];
        if (probe < 0) return false;
        const size_t mark = out.size();
        bool any = false;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            if (e > 0) out += m_columnSeparator;
            Matches& matches = m_matches[e];
            const auto& found = matches.found;
            bool first = true;
            for (size_t& i = matches.cursor; i < found.size() && found[i].first == probe; ++i) {
                if (!first) out += m_valueSeparator;
                out += value(m_entries[e], found[i].second);
                first = false;
                any = true;
            }
        }
        if (any && out.size() > mark) return true;
        out.resize(mark);
        return false;
    }

private:
    struct Entry {
        short type = 0;
        short subtype = 0;    // 0: the entry contributes an empty group
        bool byName = false;  // the host's name of the object is written, not a field
        long field = 0;       // 0: unknown, written empty
        ValueCache values;
    };
    struct Matches {
        std::vector<std::pair<long, XGOOBJECT*>> found;  // (probe, object) in probe order
        size_t cursor = 0;                               // the first match not appended yet
    };

    static int collect(long probe, XGOOBJECT* found, void* data) {
        static_cast<Matches*>(data)->found.emplace_back(probe, found);
        return 1;
    }

    const std::string& value(Entry& entry, XGOOBJECT* reference) {
        return entry.values.Get(reference, [&] {
            std::string text;
            if (entry.byName)
                text = m_fields.ToAnsi(objectName(m_map, reference));
            else if (entry.field != 0)
                m_fields.Append(reference, entry.field, text);
            return text;
        });
    }

    CIdx& m_index;
    XGOMAP m_map;
    FieldReader m_fields{m_map};
    // The 8-bit output is converted character by character: its parts are
    // converted apart and joined.
    std::string m_columnSeparator = plat::toAnsi(m_index.m_columnSeparator);
    std::string m_valueSeparator = plat::toAnsi(m_index.m_valueSeparator);
    std::vector<Entry> m_entries;
    std::vector<XGOPROBE> m_probes;
    std::vector<long> m_probeOf;     // by object of the search: its probe, -1 for none
    std::vector<Matches> m_matches;  // by entry
};

// The lines of the file so far, the header included, each once: a candidate
// is appended to the text, and taken back when an equal line is there. The
// lines are known by their place in the text, in an open-addressing table
// (a million lines make a million look-ups, without an allocation each).
class WrittenLines {
public:
    explicit WrittenLines(std::string& text) : m_text(text) {}

    void Reserve(size_t lines) {
        if (lines * 4 > m_slots.size() * 3) grow(lines);
    }

    // Appends `line` and its line end unless an equal line was written.
    bool Add(std::string_view line) {
        if ((m_count + 1) * 4 > m_slots.size() * 3) grow(m_count + 1);
        const size_t hash = std::hash<std::string_view>{}(line);
        const auto tag = uint32_t(hash);
        size_t slot = hash & (m_slots.size() - 1);
        for (; m_slots[slot].length != kFree; slot = (slot + 1) & (m_slots.size() - 1)) {
            const Slot& s = m_slots[slot];
            if (s.tag == tag && s.length == line.size() && std::string_view(m_text).substr(s.start, s.length) == line)
                return false;
        }
        m_slots[slot] = {m_text.size(), uint32_t(line.size()), tag};
        ++m_count;
        m_text += line;
        m_text += "\r\n";
        return true;
    }

private:
    static constexpr uint32_t kFree = UINT32_MAX;
    struct Slot {
        size_t start = 0;
        uint32_t length = kFree;  // lines are far shorter than 4 GB
        uint32_t tag = 0;         // low bits of the line's hash
    };

    // At least `lines` lines at most three quarters full, in a power of two.
    void grow(size_t lines) {
        size_t size = 1024;
        while (lines * 4 > size * 3)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.length == kFree) continue;
            size_t slot = std::hash<std::string_view>{}(std::string_view(m_text).substr(s.start, s.length)) &
                          (m_slots.size() - 1);
            while (m_slots[slot].length != kFree)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = s;
        }
    }

    std::string& m_text;
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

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
        WrittenLines written(text);

        std::wstring header;
        std::vector<long> fields;
        for (size_t i = 0; i < fieldNames.size(); ++i) {
            fields.push_back(XgoGetFieldNo(map, type, subtype, plat::toAnsi(fieldNames[i]).c_str()));
            header += fieldNames[i];
            if (i + 1 < fieldNames.size()) header += index.m_columnSeparator;
        }
        for (const std::wstring& entry : entries)
            header += index.m_columnSeparator + entry;
        written.Add(plat::toAnsi(header));

        const xgo::ListScope objects(
            map, TrouverListObjetFromSelection(index.m_typeName, index.m_subtypeName, L"", L"", L"="));
        const long total = objects ? XgoGetListCount(map, objects.get()) : 0;
        if (total > 0) {
            written.Reserve(size_t(total) + 1);
            const ReferenceSearch checked(index, entries);  // each entry checked and reported once
            BatchReferenceSearch search(index, checked);
            const xgo::ProgressScope progress(map, total, plat::toAnsi(L"Calcul de l'index").c_str(), 1);
            // Objects go by batches: one host look-up per entry and batch,
            // one progress step (and stop check) per batch. A look-up learns
            // the shapes of the reference objects it meets once: large batches
            // keep that work near one pass over the reference objects.
            constexpr long kBatch = 65536;
            std::vector<XGOOBJECT*> batch;
            FieldReader reader(map);
            const std::string columnSeparator = reader.ToAnsi(index.m_columnSeparator);
            std::string line;
            for (long first = 1; first <= total; first += kBatch) {
                const long last = std::min(total, first + kBatch - 1);
                batch.clear();
                for (long k = first; k <= last; ++k) {
                    XGOOBJECT* object = XgoGetListItem(map, objects.get(), k);
                    if (object && !fields.empty()) batch.push_back(object);
                }
                search.Search(batch);
                for (size_t i = 0; i < batch.size(); ++i) {
                    line.clear();
                    for (long field : fields) {
                        reader.Append(batch[i], field, line);
                        line += columnSeparator;
                    }
                    if (search.AppendPart(i, line) && written.Add(line)) ++count;
                }
                if (!XgoProgressStep(map, last - first + 1)) return kIndexStopped;
            }
        }
        file.write(text);
        file.commit();
        return count;
    } catch (const plat::FileWriteError& e) {
        // The writer's reason names the file and what the system said (a
        // full disk, a folder that cannot be written).
        KvWarningBox(L"Erreur lors de la création de l'index !\n" + plat::fromUtf8(e.what()), L"Création d'index");
    } catch (...) {
        KvWarningBox(L"Erreur lors de la création de l'index !", L"Création d'index");
    }
    return kIndexFailed;
}

std::wstring IndexResultMessage(int count) {
    if (count < 0) return {};  // stopped, or failed with its own message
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
