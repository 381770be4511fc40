// C entry points: object lists, host lists, named lists, selection.
#include <vector>

#include "xgo/engine/Api.h"

using namespace xgo;
using namespace xgo::api;

namespace {

// Walks a snapshot of the list; objects deleted meanwhile are skipped. The
// map is looked up again after each call: the callback may close nothing
// through xgo.h, but it may grow the map's storage.
int enumerate(XGOMAP map, std::vector<std::uint32_t> items, XGOENUMPROC proc, long data) {
    // The snapshot holds object indices, not handles: each handle is made only when its turn
    // comes, from the map as it is then.
    for (std::uint32_t index : items) {
        Map* m = mapOf(map);
        // A map handle that no longer resolves ends the walk with 0, the same answer as a callback
        // asking to stop.
        if (!m) return 0;
        if (!m->isLive(index)) continue;
        // A callback answering 0 stops the walk at once; the remaining items are not offered.
        if (proc(m->handleOf(index), data) == 0) return 0;
    }
    return 1;
}

// Host lists a caller may read and change: -1, -2 and named lists.
ObjectList* hostList(Map& m, long number) {
    // The selection and the memorized list are taken as they are; any other number must be a list
    // entry with the named flag set, so entries without it give null and every host-list entry
    // point refuses them.
    if (number == XGO_LIST_SELECTION || number == XGO_LIST_MEMORIZED) return m.list(number);
    ListEntry* e = m.listEntry(number);
    return e && e->named ? &e->list : nullptr;
}

}  // namespace

extern "C" {

long XgoCreateList(XGOMAP map) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        return m ? m->createList() : 0L;
    });
}

int XgoFreeList(XGOMAP map, long list) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        return m && m->freeList(list) ? 1 : 0;
    });
}

long XgoGetListCount(XGOMAP map, long list) {
    return guarded(-1L, [&] {
        Map* m = mapOf(map);
        ObjectList* l = m ? m->list(list) : nullptr;
        // -1 rather than 0 on failure, so an empty list stays distinct from a bad map or list
        // number.
        return l ? long(l->size()) : -1L;
    });
}

XGOOBJECT* XgoGetListItem(XGOMAP map, long list, long index) {
    return guarded<XGOOBJECT*>(nullptr, [&]() -> XGOOBJECT* {
        Map* m = mapOf(map);
        ObjectList* l = m ? m->list(list) : nullptr;
        // Positions are 1-based: in a list of 3 items, index 3 reads items()[2], and index 0 or 4
        // gives null.
        if (!l || index < 1 || std::size_t(index) > l->size()) return nullptr;
        return m->handleOf(l->items()[std::size_t(index) - 1]);
    });
}

int XgoAddToList(XGOMAP map, long list, XGOOBJECT* object) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        if (!i) return 0;
        // The selection is changed only through select(), which keeps the object's selected flag
        // in step; the answer is whatever select() reports.
        if (list == XGO_LIST_SELECTION) return m->select(*i, true) ? 1 : 0;
        ObjectList* l = m->list(list);
        if (!l) return 0;
        l->add(*i);
        return 1;
    });
}

int XgoRemoveFromList(XGOMAP map, long list, XGOOBJECT* object) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !object) return 0;
        // The handle is decoded here rather than through objectOf, which answers only live
        // objects: the high bits must equal this map's serial and the low bits hold the slot index
        // plus one, so low bits of 5 give index 4 and 0 is refused.
        std::uint64_t v = objectHandleValue(object);
        if ((v >> kObjectIndexBits) != m->serial() || (v & kObjectIndexMask) == 0) return 0;
        std::uint32_t index = std::uint32_t((v & kObjectIndexMask) - 1);
        if (list == XGO_LIST_SELECTION) {
            // Answers 1 only when a live, selected object was actually taken out; otherwise
            // nothing changes and 0 is answered.
            bool was = m->isLive(index) && (m->object(index).flags & Object::kSelected);
            if (was) m->select(index, false);
            return was ? 1 : 0;
        }
        // Tombstoned objects may still be taken out of a list.
        ObjectList* l = m->list(list);
        return l && l->remove(index) ? 1 : 0;
    });
}

int XgoAppendList(XGOMAP map, long target, long source) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        ObjectList* s = m ? m->list(source) : nullptr;
        if (!s || !m->list(target)) return 0;
        ObjectList copy = *s;  // source and target may be the same list
        if (target == XGO_LIST_SELECTION) {
            for (std::uint32_t i : copy.items())
                m->select(i, true);
        } else {
            m->list(target)->append(copy);
        }
        return 1;
    });
}

int XgoRemoveListFromList(XGOMAP map, long list, long other) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        ObjectList* o = m ? m->list(other) : nullptr;
        if (!o || !m->list(list)) return 0;
        // Copied because list and other may be the same list; removing a list from itself then
        // empties it while reading from an unchanging copy.
        ObjectList copy = *o;
        if (list == XGO_LIST_SELECTION) {
            for (std::uint32_t i : copy.items())
                m->select(i, false);
        } else {
            m->list(list)->removeAll(copy);
        }
        return 1;
    });
}

int XgoEnumList(XGOMAP map, long list, XGOENUMPROC proc, long data) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        ObjectList* l = m ? m->list(list) : nullptr;
        if (!l || !proc) return 0;
        // l->items() is copied into enumerate's by-value parameter: that copy is the snapshot it
        // walks.
        return enumerate(map, l->items(), proc, data);
    });
}

long XgoGetHostList(XGOMAP map, long number) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        if (!m) return 0L;
        ObjectList* h = hostList(*m, number);
        if (!h) return 0L;
        // The host list is copied before createList adds a list to the map, so the copy stays good
        // whatever that addition does to h; the new list is then found again by its number.
        ObjectList copy = *h;
        long n = m->createList();
        m->list(n)->append(copy);
        // The caller gets a new list holding the same items, never the host list itself, so
        // changing the answer leaves the host list untouched.
        return n;
    });
}

int XgoAddToHostList(XGOMAP map, long hostNumber, long list) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        ObjectList* l = m->list(list);
        if (!l || !hostList(*m, hostNumber)) return 0;
        ObjectList copy = *l;
        if (hostNumber == XGO_LIST_SELECTION) {
            for (std::uint32_t i : copy.items())
                m->select(i, true);
        } else {
            for (std::uint32_t i : copy.items()) {
                // Only objects still live are added, and the host list is looked up anew for each
                // add instead of keeping the pointer taken above.
                if (m->isLive(i)) hostList(*m, hostNumber)->add(i);
            }
        }
        return 1;
    });
}

int XgoRemoveFromHostList(XGOMAP map, long hostNumber, long list) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        ObjectList* l = m->list(list);
        if (!l || !hostList(*m, hostNumber)) return 0;
        ObjectList copy = *l;
        if (hostNumber == XGO_LIST_SELECTION) {
            for (std::uint32_t i : copy.items())
                m->select(i, false);
        } else {
            hostList(*m, hostNumber)->removeAll(copy);
        }
        return 1;
    });
}

long XgoFindNamedList(XGOMAP map, const char* name) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        return m && name ? m->findNamedList(fromAnsi(name)) : 0L;
    });
}

long XgoCreateNamedList(XGOMAP map, const char* name) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        if (!m || !name) return 0L;
        std::string n = fromAnsi(name);
        // Empty names and names findNamedList already knows are refused, so this entry point never
        // makes a second list under a name it can find.
        if (n.empty() || m->findNamedList(n) != 0) return 0L;
        return m->createList(n, true);
    });
}

int XgoAddToNamedList(XGOMAP map, long list, XGOOBJECT* object) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        ListEntry* e = m->listEntry(list);
        auto i = objectOf(*m, object);
        // The number must be a named entry; an ordinary list number answers 0 even when that list
        // exists.
        if (!e || !e->named || !i) return 0;
        e->list.add(*i);
        return 1;
    });
}

int XgoRemoveFromNamedList(XGOMAP map, long list, XGOOBJECT* object) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        ListEntry* e = m->listEntry(list);
        if (!e || !e->named || !object) return 0;
        std::uint64_t v = objectHandleValue(object);
        // Decoded the same way as in XgoRemoveFromList, so an object deleted since it was listed
        // can still be taken out.
        if ((v >> kObjectIndexBits) != m->serial() || (v & kObjectIndexMask) == 0) return 0;
        return e->list.remove(std::uint32_t((v & kObjectIndexMask) - 1)) ? 1 : 0;
    });
}

int XgoDeleteNamedList(XGOMAP map, long list) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        return m && m->deleteNamedList(list) ? 1 : 0;
    });
}

long XgoGetSelectionCount(XGOMAP map) {
    return guarded(-1L, [&] {
        Map* m = mapOf(map);
        return m ? long(m->selection().size()) : -1L;
    });
}

XGOOBJECT* XgoGetSelectedObject(XGOMAP map, long index) {
    return XgoGetListItem(map, XGO_LIST_SELECTION, index);
}

long XgoGetSelectionList(XGOMAP map) {
    // A copy of the selection as a new list, made as XgoGetHostList makes it.
    return XgoGetHostList(map, XGO_LIST_SELECTION);
}

int XgoClearSelection(XGOMAP map) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        // The items are copied first, since each select(i, false) takes i out of the very
        // selection being walked.
        std::vector<std::uint32_t> items = m->selection().items();
        for (std::uint32_t i : items)
            m->select(i, false);
        return 1;
    });
}

int XgoEnumSelection(XGOMAP map, XGOENUMPROC proc, long data) {
    return XgoEnumList(map, XGO_LIST_SELECTION, proc, data);
}

}  // extern "C"
