/* xgo_scopes.h - C++ guards over the begin/end pairs of xgo.h.
 *
 * Each guard opens its bracket when built and closes it on every path out
 * (return or exception), so a failure in the middle of a batch never leaves a
 * map inside an update, a bulk creation or a progress display, nor a record, a
 * layer handle, a list or a query open. Header-only: nothing here is exported
 * by libxgo.
 */
#ifndef XGO_SCOPES_H
#define XGO_SCOPES_H

#ifndef __cplusplus
#error "xgo_scopes.h is for C++ callers of xgo.h"
#endif

#include "xgo.h"

namespace xgo {

/* XgoBeginUpdate ... XgoEndUpdate. */
class UpdateScope {
public:
    explicit UpdateScope(XGOMAP map) : map_(map) { XgoBeginUpdate(map); }
    ~UpdateScope() { XgoEndUpdate(map_); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    XGOMAP map_;
};

/* XgoSetBulkCreation(0) ... XgoSetBulkCreation(1), XgoEndBulkCreation. */
class BulkCreationScope {
public:
    explicit BulkCreationScope(XGOMAP map) : map_(map) { XgoSetBulkCreation(map, 0); }
    ~BulkCreationScope() {
        XgoSetBulkCreation(map_, 1);
        XgoEndBulkCreation(map_);
    }
    BulkCreationScope(const BulkCreationScope&) = delete;
    BulkCreationScope& operator=(const BulkCreationScope&) = delete;

private:
    XGOMAP map_;
};

/* XgoProgressBegin ... XgoProgressEnd. */
class ProgressScope {
public:
    explicit ProgressScope(XGOMAP map, long total = 0, const char* text = "", int cancellable = 0) : map_(map) {
        XgoProgressBegin(map, total, text, cancellable);
    }
    ~ProgressScope() { XgoProgressEnd(map_); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    XGOMAP map_;
};

/* A field record: an object's (XgoOpenObjectRecord) or a blank one for
 * objects to come (XgoNewObjectRecord). Closed without writing unless
 * committed; null when the host refused to open it. */
class RecordScope {
public:
    RecordScope(XGOMAP map, XGOOBJECT* object)
        : map_(map), record_(map && object ? XgoOpenObjectRecord(map, object) : nullptr) {}
    RecordScope(XGOMAP map, short type, short subtype) : map_(map), record_(XgoNewObjectRecord(map, type, subtype)) {}
    ~RecordScope() {
        if (record_) XgoCloseObjectRecord(map_, record_);
    }
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

    XGORECORD get() const { return record_; }
    explicit operator bool() const { return record_ != nullptr; }

    /* Writes the fields into the object and closes the record. */
    bool commit() {
        XGORECORD record = record_;
        record_ = nullptr;
        return record && XgoCommitObjectRecord(map_, record) != 0;
    }

private:
    XGOMAP map_;
    XGORECORD record_;
};

/* A layer handle (XgoCreateVirtualLayer, XgoFindVirtualLayer), released by
 * XgoReleaseLayer. */
class LayerScope {
public:
    explicit LayerScope(XGOLAYER layer) : layer_(layer) {}
    ~LayerScope() {
        if (layer_) XgoReleaseLayer(layer_);
    }
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;

    XGOLAYER get() const { return layer_; }
    explicit operator bool() const { return layer_ != nullptr; }

private:
    XGOLAYER layer_;
};

/* A host list (XgoCreateList, a copy from XgoGetHostList), freed by
 * XgoFreeList unless released to a new owner; 0 is no list. */
class ListScope {
public:
    ListScope(XGOMAP map, long list) : map_(map), list_(list) {}
    ~ListScope() {
        if (list_) XgoFreeList(map_, list_);
    }
    ListScope(const ListScope&) = delete;
    ListScope& operator=(const ListScope&) = delete;

    long get() const { return list_; }
    explicit operator bool() const { return list_ != 0; }
    /* The list, no longer freed here. */
    long release() {
        const long list = list_;
        list_ = 0;
        return list;
    }

private:
    XGOMAP map_;
    long list_;
};

/* A compiled query (XgoCompileQuery), freed by XgoFreeQuery. */
class QueryScope {
public:
    explicit QueryScope(XGOQUERY query) : query_(query) {}
    ~QueryScope() {
        if (query_) XgoFreeQuery(query_);
    }
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;

    XGOQUERY get() const { return query_; }
    explicit operator bool() const { return query_ != nullptr; }

private:
    XGOQUERY query_;
};

}  // namespace xgo

#endif /* XGO_SCOPES_H */
