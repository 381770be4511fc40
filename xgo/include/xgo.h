/*
 * xgo.h - the host's add-on interface.
 *
 * Every function acts on the current host session (one per process): its
 * maps, the current map, the selection, host and named lists, menus, mouse
 * modes and loaded add-ons. No function lets an exception or a crash reach
 * the caller: on any failure (null, stale or foreign handle, bad argument,
 * internal error) it answers its failure value, given in its comment.
 *
 * Handles
 *   XGOMAP        a map; null when none. Stale after the map is closed.
 *   XGOOBJECT*    an object; valid until its map is closed. A deleted object
 *                 keeps its handle, and every operation on it fails cleanly.
 *   XGORECORD     an open field record of an object (or of an object to come).
 *   long (list)   host object lists are numbered handles, items count from 1.
 *                 Host list -1 is the selection, -2 the memorized result of
 *                 the last query run with the option Memorize.
 *   XGOQUERY      a compiled query.
 *   XGOLAYER, XGOSTYLE, XGOLAYOUT, XGOBLOCK   label layers, styles, print
 *                 layouts and their blocks, owned by the host.
 *
 * Strings
 *   Field texts, object names and the names inside SchemaRecord, as well as
 *   XgoCreateSubtype / XgoCreateSubtypeLayer, are wide (wchar_t). Every other
 *   text (schema names in lookups, query texts, menus, status and progress
 *   texts, messages, layouts, tabs, layers, lists, paths) is narrow, in the
 *   platform's ANSI code page (Windows-1252 by default).
 *   Output strings always take a buffer and its size in characters; the
 *   function never writes more than `size` characters including the final
 *   NUL. Called with a null buffer it only answers the length.
 *
 * Coordinates
 *   Stored coordinates are 32-bit integers: map units x 10^precision. A new
 *   map uses the decimetre with precision 0.
 */
#ifndef XGO_H
#define XGO_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define XGOAPI __attribute__((visibility("default")))
#else
#define XGOAPI
#endif

/* ---- Handles and shared types ------------------------------------------ */

typedef struct XgoMapHandle* XGOMAP;
typedef struct XGOOBJECT XGOOBJECT; /* opaque: never dereferenced by callers */
typedef struct XgoRecordHandle* XGORECORD;
typedef struct XgoQueryHandle* XGOQUERY;
typedef struct XgoLayerHandle* XGOLAYER;
typedef struct XgoStyleHandle* XGOSTYLE;
typedef struct XgoLayoutHandle* XGOLAYOUT;
typedef struct XgoBlockHandle* XGOBLOCK;

/* Enumeration callback: called once per object with the caller's value;
 * answers 1 to go on, 0 to stop. It may delete objects or change fields. */
typedef int (*XGOENUMPROC)(XGOOBJECT*, long);

/* Mouse-mode procedure: (map, window handle of the map view, message code).
 * Messages: 512 move, 513 button down, 514 button up, 1124-1128 host notices. */
typedef int (*XGOMOUSEPROC)(XGOMAP, void*, unsigned int);

/* Add-on entry point exported by every add-on module. */
typedef long (*XGOADDONPROC)(long event, long param);

typedef struct XGOPOINT {
    int32_t x;
    int32_t y;
} XGOPOINT;

typedef struct XGORECT {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
} XGORECT;

/* Subtype kinds. */
enum { XGO_KIND_POINT = 1, XGO_KIND_LINE = 2, XGO_KIND_TEXT = 3, XGO_KIND_SURFACE = 4 };

/* Field type codes. */
enum {
    XGO_FIELD_CHARACTER = 1,
    XGO_FIELD_INTEGER = 2,
    XGO_FIELD_REAL = 3,
    XGO_FIELD_BOOLEAN = 4,
    XGO_FIELD_DATE = 5,
    XGO_FIELD_TIME = 6,
    XGO_FIELD_MEMO = 11
};

/* System fields every object answers (XgoGetFieldNo with "X" / "Y" gives
 * these numbers): start point in map units (stored / 10^precision), and the
 * object's identifier. Read-only. */
enum { XGO_FIELD_X = -1, XGO_FIELD_Y = -2, XGO_FIELD_IDENTIFIER = -11 };

/* Host list numbers. */
enum { XGO_LIST_SELECTION = -1, XGO_LIST_MEMORIZED = -2 };

/* Largest outline XgoGetObjectPoints writes: 16000 (dx, dy) pairs = 64000 bytes. */
enum { XGO_MAX_OUTLINE_OFFSETS = 16000 };

#pragma pack(push, 1)

/* One item for XgoCreateSchema (38 bytes, little-endian, no padding).
 * The caller fills the inputs and zeroes the outputs. A subtype record has a
 * null fieldName and the kind code in `code`; a field record has the field
 * type code in `code`. */
typedef struct SchemaRecord {
    int32_t status;             /*  0 out: 0 created or already present, 2 not created */
    const wchar_t* typeName;    /*  4 in: type name */
    const wchar_t* subtypeName; /* 12 in: subtype name */
    const wchar_t* fieldName;   /* 20 in: field name, null in a subtype record */
    int16_t code;               /* 28 in: kind code or field type code */
    int16_t typeNo;             /* 30 out: type number */
    int16_t subtypeNo;          /* 32 out: subtype number */
    int32_t fieldNo;            /* 34 out: field number (field records) */
} SchemaRecord;

/* One item for XgoDeleteSchema (8 bytes): subtype 0 deletes the whole type. */
typedef struct SchemaDeletionRecord {
    int16_t typeNo;    /* 0 */
    int16_t subtypeNo; /* 2: 0 = the whole type */
    int32_t reserved;  /* 4: 0 */
} SchemaDeletionRecord;

/* Unit record filled by XgoGetUnitInfo (240 bytes). The conversion factor
 * (metres per unit) is the real at byte offset 226. */
typedef struct XGOUNITINFO {
    int32_t code;       /*   0 unit code */
    char symbol[16];    /*   4 e.g. "dm" (narrow, NUL-terminated) */
    char name[64];      /*  20 e.g. "décimètre" (ANSI) */
    char reserved[142]; /*  84 zero */
    double factor;      /* 226 metres per unit */
    char reserved2[6];  /* 234 zero */
} XGOUNITINFO;

/* Location record filled by XgoGetObjectLocation (40 bytes). First and last
 * point of the outline: a line's two ends; for a point both hold the
 * position. */
typedef struct XGOLOCATION {
    int16_t kind;       /*  0 object kind */
    int32_t pointCount; /*  2 number of stored points */
    int32_t x1;         /*  6 first point x */
    int32_t y1;         /* 10 first point y */
    int32_t x2;         /* 14 last point x */
    int32_t y2;         /* 18 last point y */
    XGORECT box;        /* 22 bounding box */
    int16_t reserved;   /* 38 zero */
} XGOLOCATION;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(SchemaRecord) == 38, "SchemaRecord is 38 bytes");
static_assert(offsetof(SchemaRecord, typeName) == 4, "SchemaRecord layout");
static_assert(offsetof(SchemaRecord, subtypeName) == 12, "SchemaRecord layout");
static_assert(offsetof(SchemaRecord, fieldName) == 20, "SchemaRecord layout");
static_assert(offsetof(SchemaRecord, code) == 28, "SchemaRecord layout");
static_assert(offsetof(SchemaRecord, typeNo) == 30, "SchemaRecord layout");
static_assert(offsetof(SchemaRecord, subtypeNo) == 32, "SchemaRecord layout");
static_assert(offsetof(SchemaRecord, fieldNo) == 34, "SchemaRecord layout");
static_assert(sizeof(SchemaDeletionRecord) == 8, "SchemaDeletionRecord is 8 bytes");
static_assert(sizeof(XGOUNITINFO) == 240, "XGOUNITINFO is 240 bytes");
static_assert(offsetof(XGOUNITINFO, factor) == 226, "unit factor at offset 226");
static_assert(sizeof(XGOLOCATION) == 40, "XGOLOCATION is 40 bytes");
static_assert(offsetof(XGOLOCATION, x1) == 6 && offsetof(XGOLOCATION, y1) == 10, "first point at 6/10");
static_assert(offsetof(XGOLOCATION, x2) == 14 && offsetof(XGOLOCATION, y2) == 18, "last point at 14/18");
#else
_Static_assert(sizeof(SchemaRecord) == 38, "SchemaRecord is 38 bytes");
_Static_assert(sizeof(SchemaDeletionRecord) == 8, "SchemaDeletionRecord is 8 bytes");
_Static_assert(offsetof(XGOUNITINFO, factor) == 226, "unit factor at offset 226");
_Static_assert(sizeof(XGOLOCATION) == 40, "XGOLOCATION is 40 bytes");
#endif

/* ======================================================================== */
/* Maps, units, update brackets                                             */
/* ======================================================================== */

/* The map currently shown; null when no map is open. */
XGOAPI XGOMAP XgoGetCurrentMap(void);

/* Precision exponent p of the map (stored = units x 10^p); -1 on failure. */
XGOAPI long XgoGetMapPrecision(XGOMAP map);

/* Unit code of the map; 0 on failure. */
XGOAPI long XgoGetMapUnit(XGOMAP map);

/* Unit code of a unit symbol ("m", "dm", "mm", "cm", "km", ...); 0 when unknown. */
XGOAPI long XgoGetUnitCode(const char* symbol);

/* Fills `info` with the unit's record (factor = metres per unit, a real at
 * byte offset 226). Non-zero on success, 0 when the unit is unknown or info null. */
XGOAPI int XgoGetUnitInfo(long unitCode, XGOUNITINFO* info);

/* Full extent of the map (x min, y min, x max, y max, stored coordinates):
 * the declared extent widened by every object. Non-zero on success. */
XGOAPI int XgoGetMapExtent(XGOMAP map, XGORECT* extent);

/* Update bracket around a batch of work; nests (the depth is kept per map
 * for the display services). Non-zero on success, 0 on a bad map or an end
 * without a begin. */
XGOAPI int XgoBeginUpdate(XGOMAP map);
XGOAPI int XgoEndUpdate(XGOMAP map);

/* Bulk creation: phase 0 opens a mass creation (spatial index rebuilds are
 * deferred), phase 1 marks it finished; XgoEndBulkCreation then completes it.
 * Nesting-safe: work is deferred until every opened bracket is ended, and an
 * unmatched end is harmless. Non-zero on success, 0 on a bad map. */
XGOAPI int XgoSetBulkCreation(XGOMAP map, long phase);
XGOAPI int XgoEndBulkCreation(XGOMAP map);

/* ======================================================================== */
/* Schema                                                                   */
/* ======================================================================== */

/* Type number by name; 0 when absent. */
XGOAPI short XgoGetTypeNo(XGOMAP map, const char* typeName);

/* Subtype number by type and subtype names; 0 when absent. */
XGOAPI short XgoGetSubtypeNo(XGOMAP map, const char* typeName, const char* subtypeName);

/* Field number by name in a subtype; 0 when absent. "X" and "Y" give the
 * system fields XGO_FIELD_X / XGO_FIELD_Y. */
XGOAPI long XgoGetFieldNo(XGOMAP map, short type, short subtype, const char* fieldName);

/* Field type code (1, 2, 3, 4, 5, 6, 11); 0 when absent. System fields X and
 * Y answer 3 (real), the identifier 2 (integer). */
XGOAPI short XgoGetFieldType(XGOMAP map, short type, short subtype, long field);

/* Names (narrow). Answer the length of the name without the NUL, writing at
 * most `size` characters including the NUL; -1 when the item is absent. */
XGOAPI long XgoGetTypeName(XGOMAP map, short type, char* buffer, long size);
XGOAPI long XgoGetSubtypeName(XGOMAP map, short type, short subtype, char* buffer, long size);
XGOAPI long XgoGetFieldName(XGOMAP map, short type, short subtype, long field, char* buffer, long size);

/* Iteration in creation order: first / next; 0 at the end or on failure. */
XGOAPI short XgoGetFirstType(XGOMAP map);
XGOAPI short XgoGetNextType(XGOMAP map, short previousType);
XGOAPI short XgoGetFirstSubtype(XGOMAP map, short type);
XGOAPI short XgoGetNextSubtype(XGOMAP map, short type, short previousSubtype);

/* Revision of the map's schema: a number that changes whenever a type,
 * subtype or field is created or deleted, and that no other schema has had.
 * Lets an add-on keep what it derived from the schema until it changes.
 * 0 on failure. */
XGOAPI unsigned long long XgoGetSchemaRevision(XGOMAP map);

/* Kind of a subtype (1 point, 2 line, 3 text, 4 surface); 0 when absent. */
XGOAPI short XgoGetSubtypeKind(XGOMAP map, short type, short subtype);

/* Creates a subtype (and its type when missing) of the given kind. Answers
 * the subtype number (also when it already existed with that kind); 0 on
 * failure (bad names or kind, or an existing subtype of another kind). */
XGOAPI short XgoCreateSubtype(XGOMAP map, const wchar_t* typeName, const wchar_t* subtypeName, short kind);

/* Creates the display layer of an existing subtype (shown, default style).
 * Non-zero on success (also when it exists), 0 when the subtype is absent or
 * has another kind. */
XGOAPI int XgoCreateSubtypeLayer(XGOMAP map, const wchar_t* typeName, const wchar_t* subtypeName, short kind);

/* Creates the items of `records` in order: a subtype record creates its type
 * when missing and the subtype; a field record adds a field to an existing
 * subtype (a missing subtype makes that record fail with status 2). Items
 * that already exist with the same kind / field type are kept. The names "X"
 * and "Y" are reserved for the system fields. Fills status (0 or 2), type, subtype and field
 * numbers of every record. Answers 1 when every item exists afterwards, 0
 * otherwise or when the call is refused (bad map, count < 0, null records). */
XGOAPI int XgoCreateSchema(XGOMAP map, long count, SchemaRecord* records);

/* Deletes whole types (subtype 0) or listed subtypes, with all their objects.
 * All records are checked first: an unknown type or subtype deletes nothing
 * and answers 0. Answers 1 on success. */
XGOAPI int XgoDeleteSchema(XGOMAP map, long count, const SchemaDeletionRecord* records);

/* ======================================================================== */
/* Objects                                                                  */
/* ======================================================================== */

/* Creates an object of a line, text or surface subtype from a start point
 * (stored coordinates) and `moveCount` relative moves given as 32-bit
 * (dx, dy) pairs. A surface outline is closed (the start point is repeated
 * when the moves do not return to it). A point subtype ignores the moves.
 * Answers the object; null on failure (unknown subtype, coordinates out of
 * range, moves null with a count > 0). */
XGOAPI XGOOBJECT* XgoCreateObject(XGOMAP map, short type, short subtype, int32_t x, int32_t y, long moveCount,
                                  const int32_t* moves);

/* XgoCreateObject whose fields are taken from `record` (from
 * XgoNewObjectRecord for the same subtype; the record stays open). Null on
 * failure. */
XGOAPI XGOOBJECT* XgoCreateObjectExt(XGOMAP map, short type, short subtype, int32_t x, int32_t y, long moveCount,
                                     const int32_t* moves, XGORECORD record);

/* Creates a point object at (x, y) carrying the fields of `record` (a record
 * from XgoNewObjectRecord, may be null; it stays open). Null on failure. */
XGOAPI XGOOBJECT* XgoCreatePointObject(XGOMAP map, short type, short subtype, int32_t x, int32_t y, XGORECORD record);

/* Copy of an object (geometry, fields, visibility), in the same subtype. */
XGOAPI XGOOBJECT* XgoDuplicateObject(XGOMAP map, XGOOBJECT* object);

/* Deletes an object: it leaves the map, the selection and every index; its
 * handle stays, tombstoned. Non-zero on success, 0 on a bad or deleted object. */
XGOAPI int XgoDeleteObject(XGOMAP map, XGOOBJECT* object);

/* Turns an object into a point at its start point. With keepLocation 1 the
 * location record still reports the former outline's first and last points
 * until the point is moved. Non-zero on success. */
XGOAPI int XgoMakePoint(XGOMAP map, XGOOBJECT* object, long keepLocation);

/* Moves a point object to (x, y), stored coordinates. `flags` and `reserved`
 * are accepted for compatibility and ignored. Non-zero on success, 0 for a
 * bad object or one that is not a point. */
XGOAPI int XgoSetPointPosition(XGOMAP map, XGOOBJECT* object, int32_t x, int32_t y, long flags, long reserved);

/* Fills the 40-byte location record of an object. Non-zero on success. */
XGOAPI int XgoGetObjectLocation(XGOMAP map, XGOOBJECT* object, XGOLOCATION* location);

/* Outline as successive 16-bit (dx, dy) offsets from the start point (see
 * XgoGetObjectLocation); moves longer than 16 bits are split into collinear
 * steps. With a null buffer answers the count only. With a buffer (room for
 * XGO_MAX_OUTLINE_OFFSETS pairs) writes the offsets and answers their count;
 * -1 when the outline has more than XGO_MAX_OUTLINE_OFFSETS offsets (nothing
 * written) or on failure. A point has 0 offsets. */
XGOAPI long XgoGetObjectPoints(XGOMAP map, XGOOBJECT* object, int16_t* buffer);

/* Non-zero when the outline given by a start point and `count` 16-bit (dx, dy)
 * offsets touches (intersects, boundary contact included) the object. */
XGOAPI int XgoOutlineTouchesObject(XGOMAP map, XGOOBJECT* object, const XGOPOINT* start, long count,
                                   const int16_t* offsets);

/* Bounding box (stored coordinates, x1 <= x2, y1 <= y2). Each output may be
 * null. Non-zero on success; outputs untouched on failure. */
XGOAPI int XgoGetObjectBox(XGOMAP map, XGOOBJECT* object, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

/* Kind of the object (1 point, 2 line, 3 text, 4 surface); 0 on failure. */
XGOAPI short XgoGetObjectKind(XGOMAP map, XGOOBJECT* object);

/* Type / subtype number of the object; 0 on failure. */
XGOAPI short XgoGetObjectTypeNo(XGOMAP map, XGOOBJECT* object);
XGOAPI short XgoGetObjectSubtypeNo(XGOMAP map, XGOOBJECT* object);

/* Name the host gives the object (wide): the value of its first character
 * field when it has one and it is not empty, else "<subtype> <identifier>".
 * Answers the buffer size needed in wide characters, NUL included; 0 on
 * failure. */
XGOAPI long XgoGetObjectName(XGOMAP map, XGOOBJECT* object, wchar_t* buffer, long size);

/* Shows (1) or hides (0) one object. Non-zero on success. */
XGOAPI int XgoSetObjectVisible(XGOMAP map, XGOOBJECT* object, int visible);

/* ======================================================================== */
/* Field records                                                            */
/* ======================================================================== */

/* Opens the field record of an object (a working copy of its fields).
 * Closed by XgoCommitObjectRecord (writes and closes) or XgoCloseObjectRecord
 * (discards). Null on failure. */
XGOAPI XGORECORD XgoOpenObjectRecord(XGOMAP map, XGOOBJECT* object);

/* A blank record for an object to come of the subtype (for
 * XgoCreatePointObject / XgoCreateObjectExt). Closed by XgoCloseObjectRecord. */
XGOAPI XGORECORD XgoNewObjectRecord(XGOMAP map, short type, short subtype);

/* Writes the record's fields into its object and closes the record.
 * Non-zero on success; 0 when the record is bad, already closed, or its
 * object was deleted (the record is closed all the same). */
XGOAPI int XgoCommitObjectRecord(XGOMAP map, XGORECORD record);

/* Closes a record without writing. Non-zero on success. */
XGOAPI int XgoCloseObjectRecord(XGOMAP map, XGORECORD record);

/* Field text (wide), two-call pattern: with a null buffer answers the buffer
 * size needed in wide characters, NUL included (so an empty text answers 1);
 * with a buffer writes at most `size` characters including the NUL and
 * answers the same number. Numbers read as their decimal text. 0 on failure
 * (bad record, unknown field). */
XGOAPI long XgoGetFieldText(XGOMAP map, XGORECORD record, long field, wchar_t* buffer, long size);

/* Sets a field from text. Integer and boolean fields keep the leading whole
 * number of the text (0 when none), real fields the leading real. Non-zero on
 * success; 0 on a bad record, unknown or system field. */
XGOAPI int XgoSetFieldText(XGOMAP map, XGORECORD record, long field, const wchar_t* text);

/* Field as a real: numeric fields, text holding a number, X / Y (map units)
 * and the identifier (field -11). Non-zero on success; 0 when the field is
 * unknown, empty or not a number (value untouched). */
XGOAPI int XgoGetFieldNumber(XGOMAP map, XGORECORD record, long field, double* value);

/* Sets a field from a number (integer fields truncate towards zero; text
 * fields receive the shortest decimal text). Non-zero on success. */
XGOAPI int XgoSetFieldNumber(XGOMAP map, XGORECORD record, long field, double value);

/* Field text (wide) of an object read from the map without opening a record,
 * two-call pattern as XgoGetFieldText, with the same answers as a record just
 * opened on the object (system fields included). For readers of many objects:
 * no copy of the object's other fields is made. 0 on failure (unknown object
 * or field). */
XGOAPI long XgoGetObjectFieldText(XGOMAP map, XGOOBJECT* object, long field, wchar_t* buffer, long size);

/* Receives one object of XgoReadSubtypeFields: the object, the texts of the
 * fields asked for (wide, NUL-terminated, in the order asked; valid until it
 * returns) and the caller's value; answers 1 to go on, 0 to stop. It must
 * not change the map. */
typedef int (*XGOFIELDSPROC)(XGOOBJECT* object, const wchar_t* const* texts, void* data);

/* Reads `count` fields of every live object of (type, subtype) in one walk,
 * in creation order (the objects and the order a query on the subtype finds):
 * each text is the one XgoGetObjectFieldText gives, a field 0 or unknown to
 * the subtype reads as empty. For readers of a whole subtype: no list is
 * built and no record opened. Answers the number of objects reported (the
 * walk ends early when `proc` answers 0); -1 on failure (map, subtype,
 * count < 1, null fields or callback). */
XGOAPI long XgoReadSubtypeFields(XGOMAP map, short type, short subtype, const long* fields, long count,
                                 XGOFIELDSPROC proc, void* data);

/* ======================================================================== */
/* Lists and selection                                                      */
/* ======================================================================== */

/* A new empty list on the map; its number (> 0), 0 on failure. */
XGOAPI long XgoCreateList(XGOMAP map);

/* Frees a list created by XgoCreateList / XgoGetHostList / XgoGetSelectionList
 * (objects are kept). Host lists and named lists cannot be freed here.
 * Non-zero on success. */
XGOAPI int XgoFreeList(XGOMAP map, long list);

/* Number of items of a list (host lists -1, -2 and named lists included);
 * -1 on failure. Deleted objects leave the selection; other lists keep their
 * tombstoned handles. */
XGOAPI long XgoGetListCount(XGOMAP map, long list);

/* Item `index` (from 1); null when out of range or on failure. */
XGOAPI XGOOBJECT* XgoGetListItem(XGOMAP map, long list, long index);

/* Appends an object (kept once: adding an object already there does
 * nothing). Non-zero on success. */
XGOAPI int XgoAddToList(XGOMAP map, long list, XGOOBJECT* object);

/* Removes an object from a list. Non-zero when it was there. */
XGOAPI int XgoRemoveFromList(XGOMAP map, long list, XGOOBJECT* object);

/* Appends every object of `source` not yet in `target`, in order. */
XGOAPI int XgoAppendList(XGOMAP map, long target, long source);

/* Removes from `list` every object of `other`. Non-zero on success. */
XGOAPI int XgoRemoveListFromList(XGOMAP map, long list, long other);

/* Calls `proc` for each live object of the list, in order, with `data`;
 * stops when it answers 0. The walk works on a snapshot: the callback may
 * delete objects (they are skipped if not reached yet) or change fields.
 * Answers 1 when the walk ran to its end, 0 when stopped or on failure. */
XGOAPI int XgoEnumList(XGOMAP map, long list, XGOENUMPROC proc, long data);

/* A new list (freed by the caller) holding a copy of host list -1 or -2 or
 * of a named list; 0 on failure. */
XGOAPI long XgoGetHostList(XGOMAP map, long hostList);

/* Adds the objects of `list` to host list `hostList` (-1 selects them,
 * -2 adds to the memorized list, or a named list). Non-zero on success. */
XGOAPI int XgoAddToHostList(XGOMAP map, long hostList, long list);

/* Removes the objects of `list` from host list `hostList`. */
XGOAPI int XgoRemoveFromHostList(XGOMAP map, long hostList, long list);

/* Named lists: number by name (0 when none), creation (its number; 0 when
 * the name is taken or empty), add / remove one object, deletion. */
XGOAPI long XgoFindNamedList(XGOMAP map, const char* name);
XGOAPI long XgoCreateNamedList(XGOMAP map, const char* name);
XGOAPI int XgoAddToNamedList(XGOMAP map, long list, XGOOBJECT* object);
XGOAPI int XgoRemoveFromNamedList(XGOMAP map, long list, XGOOBJECT* object);
XGOAPI int XgoDeleteNamedList(XGOMAP map, long list);

/* Selection: count; i-th selected object (from 1, null when out of range);
 * a new list of the selection (freed by the caller, 0 on failure); clearing;
 * enumeration (as XgoEnumList). */
XGOAPI long XgoGetSelectionCount(XGOMAP map);
XGOAPI XGOOBJECT* XgoGetSelectedObject(XGOMAP map, long index);
XGOAPI long XgoGetSelectionList(XGOMAP map);
XGOAPI int XgoClearSelection(XGOMAP map);
XGOAPI int XgoEnumSelection(XGOMAP map, XGOENUMPROC proc, long data);

/* ======================================================================== */
/* Queries                                                                  */
/* ======================================================================== */

/* Compiles a query text (narrow, ANSI) such as
 *   Select From "type", "subtype" Where ("field" = "value") Options (Memorize, NoMenu);
 * Inside quotes a double quote is written \" and a backslash \\.
 * On success answers the query and sets *errorCode = 0; on failure answers
 * null and sets *errorCode (non-zero) and *errorPosition (0-based character
 * offset). Both outputs may be null. */
XGOAPI XGOQUERY XgoCompileQuery(XGOMAP map, const char* text, long* errorCode, long* errorPosition);

/* Runs a compiled query: the objects found, in creation order, go to host
 * list -2 when the query says Memorize (replacing its content). Answers 1 on
 * success, 0 on failure. */
XGOAPI int XgoRunQuery(XGOMAP map, XGOQUERY query);

/* Frees a compiled query. Non-zero on success. */
XGOAPI int XgoFreeQuery(XGOQUERY query);

/* French text (narrow, ANSI) of a compile error, two-call pattern: answers the
 * buffer size needed, NUL included; writes at most `size` characters. The
 * text of the last failed compilation is given when code and position match
 * it, else the generic text of the code. 0 for code 0 or an unknown code. */
XGOAPI long XgoGetQueryError(long errorCode, long errorPosition, char* buffer, long size);

/* One probe of XgoFindIntersectingObjects: an object, or the point (x, y)
 * (stored coordinates) when `object` is null. */
typedef struct XGOPROBE {
    XGOOBJECT* object;
    int32_t x;
    int32_t y;
} XGOPROBE;

/* Receives one match of XgoFindIntersectingObjects: the probe's position in
 * the array (from 0), the object found and the caller's value; answers 1 to
 * go on, 0 to stop. It must not change the map. */
typedef int (*XGOMATCHPROC)(long probe, XGOOBJECT* found, void* data);

/* Relations of XgoFindIntersectingObjects. */
enum { XGO_RELATION_INTERSECTS = 1, XGO_RELATION_COVERS = 2 };

/* Many spatial look-ups in one call, answered from the subtype's spatial
 * index. For each probe in array order, reports the live objects of
 * (type, subtype) whose geometry intersects the probe's (boundary contact
 * counts), in creation order: what
 *   Select From "type", "subtype" Topo (Intersecting "list")
 * finds when the named list holds the probe alone. With XGO_RELATION_COVERS
 * only those that also cover the probe: the probe is among what
 * Topo (IncludedIn "list") finds when the list holds the found object.
 * A deleted or foreign probe object finds nothing. Answers the number of
 * matches reported (the call ends early when `proc` answers 0); -1 on
 * failure (map, subtype, relation, null probes or callback). */
XGOAPI long XgoFindIntersectingObjects(XGOMAP map, short type, short subtype, long relation, const XGOPROBE* probes,
                                       long count, XGOMATCHPROC proc, void* data);

/* ======================================================================== */
/* Display state: visibility, views, styles, label layers, tabs             */
/* ======================================================================== */

XGOAPI int XgoGetSubtypeVisible(XGOMAP map, short type, short subtype); /* 1, 0; -1 on failure */
XGOAPI int XgoSetSubtypeVisible(XGOMAP map, short type, short subtype, int visible);

/* Draw layer of a subtype (0 by default, up to XGO_MAX_DRAW_LAYER): the map
 * is drawn layer by layer from 0 up, each layer whole (areas, lines, points,
 * texts, then its labels), so a subtype of a higher layer stands above every
 * feature and label of the lower ones. An add-on puts what it draws over a
 * base map (frames, grids) in a higher layer. The map document keeps it.
 * Get answers -1 on failure; set answers 1, or 0 on failure. */
#define XGO_MAX_DRAW_LAYER 15
XGOAPI long XgoGetSubtypeDrawLayer(XGOMAP map, short type, short subtype);
XGOAPI int XgoSetSubtypeDrawLayer(XGOMAP map, short type, short subtype, long layer);

/* Current view number (from 1); 0 on failure. */
XGOAPI long XgoGetCurrentView(XGOMAP map);

/* Style of a subtype in a view: a working copy owned by the host (valid until
 * the map closes); change it with the setters, then apply it. Null on failure. */
XGOAPI XGOSTYLE XgoGetSubtypeStyle(XGOMAP map, long view, short type, short subtype);
XGOAPI int32_t XgoGetStyleColor1(XGOSTYLE style);
XGOAPI int32_t XgoGetStyleColor2(XGOSTYLE style);
XGOAPI int32_t XgoGetStyleColor3(XGOSTYLE style);
XGOAPI int32_t XgoGetStylePattern(XGOSTYLE style);
XGOAPI uint16_t XgoGetStyleWidth1(XGOSTYLE style);
XGOAPI uint16_t XgoGetStyleWidth2(XGOSTYLE style);
XGOAPI int XgoSetStyleColor1(XGOSTYLE style, int32_t value);
XGOAPI int XgoSetStyleColor2(XGOSTYLE style, int32_t value);
XGOAPI int XgoSetStyleColor3(XGOSTYLE style, int32_t value);
XGOAPI int XgoSetStylePattern(XGOSTYLE style, int32_t value);
XGOAPI int XgoSetStyleWidth1(XGOSTYLE style, uint16_t value);
XGOAPI int XgoSetStyleWidth2(XGOSTYLE style, uint16_t value);

/* Applies a style to a subtype at one level (1-12) of the style's view. */
XGOAPI int XgoApplyStyleToLevel(XGOMAP map, XGOSTYLE style, short type, short subtype, long level);

/* Applies a style to one object (overrides its subtype's style). */
XGOAPI int XgoApplyStyleToObject(XGOMAP map, XGOOBJECT* object, XGOSTYLE style);

/* Label layers: a virtual layer showing a field of a subtype.
 * Create (map, type, subtype, layer type, flags 16) -> layer or null;
 * property 100 = field number shown (size 4, int32); property 101 = height
 * of the labels on paper or screen in tenths of a millimetre (size 4, int32;
 * 0 = the renderer's own; not kept in documents); the layer's own type and
 * subtype numbers; naming; lookup by name (flags 16); release of the handle. */
XGOAPI XGOLAYER XgoCreateVirtualLayer(XGOMAP map, short type, short subtype, short layerType, long flags);
XGOAPI int XgoSetLayerProperty(XGOLAYER layer, long property, long size, const void* value);
XGOAPI int XgoGetLayerTypeSubtype(XGOLAYER layer, short* type, short* subtype);
XGOAPI int XgoNameVirtualLayer(XGOMAP map, const char* typeName, const char* subtypeName, const char* layerName);
XGOAPI XGOLAYER XgoFindVirtualLayer(XGOMAP map, const char* layerName, long flags);
XGOAPI int XgoReleaseLayer(XGOLAYER layer);

/* Display tabs (stored visibility sets), numbered from 1.
 * Find by name (0 when none); create (number, 0 on failure); select (restores
 * its visibility; 0 is accepted and does nothing); store the current
 * visibility; delete; refresh the tab bar. */
XGOAPI long XgoFindTab(XGOMAP map, const char* name);
XGOAPI long XgoCreateTab(XGOMAP map, const char* name, long flags);
XGOAPI int XgoSelectTab(XGOMAP map, long tab);
XGOAPI int XgoStoreTab(XGOMAP map, long tab);
XGOAPI int XgoDeleteTab(XGOMAP map, long tab);
XGOAPI int XgoRefreshTabs(XGOMAP map);

/* ======================================================================== */
/* Host interface: menus, mouse modes, progress, events, refresh            */
/* ======================================================================== */

/* Inserts a menu item (caption narrow ANSI; id 0 = separator) relative to
 * `anchor` with `flags`; answers the new item's handle (non-zero), 0 on
 * failure. */
XGOAPI int32_t XgoAddMenuItem(void* instance, const char* caption, int32_t anchor, int32_t id, int32_t flags);

/* Registers a mouse-mode procedure of the given kind; answers its mode
 * handle (non-zero), 0 on failure. */
XGOAPI int32_t XgoRegisterMouseMode(XGOMOUSEPROC proc, long kind);
/* Current mouse mode; 0 for the host's default. */
XGOAPI int32_t XgoGetMouseMode(void);
/* Makes a mode current (0 = host default). Non-zero on success. */
XGOAPI int XgoSetMouseMode(int32_t mode, long flags);
/* Mouse position in window coordinates of the map view. Non-zero on success. */
XGOAPI int XgoGetCursorPoint(XGOMAP map, XGOPOINT* windowPoint);
/* Window point -> stored map coordinates. Non-zero on success. */
XGOAPI int XgoPointToMap(XGOMAP map, const XGOPOINT* windowPoint, int32_t* x, int32_t* y);
/* Map rectangle -> window rectangle of the map view. Non-zero on success. */
XGOAPI int XgoMapToScreen(XGOMAP map, const XGORECT* mapRect, XGORECT* windowRect);

/* Progress display: total (0 = unknown), text with up to two %ld (current,
 * total), cancellable flag. Step advances by `step` (0 only polls) and answers
 * 0 once a stop was requested, else 1. End always closes. */
XGOAPI int XgoProgressBegin(XGOMAP map, long total, const char* text, int cancellable);
XGOAPI int XgoProgressStep(XGOMAP map, long step);
XGOAPI int XgoProgressEnd(XGOMAP map);

/* Text in the host's status line. */
XGOAPI int XgoSetStatusText(XGOMAP map, const char* text);

/* Message box of the host (information). */
XGOAPI int XgoShowMessage(XGOMAP map, const char* text);

/* Sends an event to the add-on loaded under `name` (case-insensitive);
 * events for a name nobody has are dropped. Answers the add-on's result, 0
 * when dropped. */
XGOAPI long XgoSendAddOnEvent(const char* name, long event, long param);

/* Refreshes the host's menus and tool bars. */
XGOAPI int XgoUpdateInterface(void);
/* Runs a host command (7 = redraw). Non-zero on success. */
XGOAPI int XgoRunHostCommand(long command);
/* Redraws the map / updates its view / redraws the current view. */
XGOAPI int XgoRedrawMap(XGOMAP map);
XGOAPI int XgoUpdateMapView(XGOMAP map);
XGOAPI int XgoRedrawView(XGOMAP map);

/* ======================================================================== */
/* Print layouts and printing                                               */
/* ======================================================================== */

/* Layouts of the map, numbered: first (0 when none), next (0 at the end). */
XGOAPI long XgoGetFirstLayout(XGOMAP map);
XGOAPI long XgoGetNextLayout(XGOMAP map, long layout);
/* Layout name (narrow): length without NUL (non-zero when written; at most
 * `size` characters including the NUL); 0 when no such layout. */
XGOAPI long XgoGetLayoutName(XGOMAP map, long layout, char* buffer, long size);
/* Layout number by name; 0 when none. */
XGOAPI long XgoFindLayout(XGOMAP map, const char* name);
/* Deletes a layout by number. Non-zero on success. */
XGOAPI int XgoDeleteLayout(XGOMAP map, long layout);
/* Opens a layout by name; null when it does not exist. */
XGOAPI XGOLAYOUT XgoOpenLayout(XGOMAP map, const char* name);
/* Number of blocks; -1 on failure. */
XGOAPI long XgoLayoutBlockCount(XGOLAYOUT layout);
/* Block at position (from 1); null when out of range. */
XGOAPI XGOBLOCK XgoLayoutBlockAt(XGOLAYOUT layout, long position);
/* Block by name; null when none. */
XGOAPI XGOBLOCK XgoFindLayoutBlock(XGOLAYOUT layout, const char* name);
/* Block kind (101 = text block, 108 = legend); 0 on failure. */
XGOAPI long XgoLayoutBlockKind(XGOLAYOUT layout, XGOBLOCK block);
/* Block name (narrow), two-call pattern: answers the length without NUL;
 * writes at most `size` characters including the NUL; -1 on failure. */
XGOAPI long XgoLayoutBlockName(XGOLAYOUT layout, XGOBLOCK block, char* buffer, long size);
/* Size in bytes of a block property (10 text, 18 scale, 25/26 centre,
 * 29 extent, 40 shown: int32 1, or 0 for a block left off the sheet; legend
 * blocks, kind 108: 30 the area whose classes it lists, int32 x1 y1 x2 y2 in
 * stored coordinates, 31 a type it leaves out, narrow text); 0 when the
 * block has no such property. */
XGOAPI long XgoBlockPropertySize(XGOLAYOUT layout, XGOBLOCK block, long property);
/* Reads / writes a property of `size` bytes. Non-zero on success. */
XGOAPI int XgoGetBlockProperty(XGOLAYOUT layout, XGOBLOCK block, long property, long size, void* value);
XGOAPI int XgoSetBlockProperty(XGOLAYOUT layout, XGOBLOCK block, long property, long size, const void* value);
/* Recomputes the layout's blocks. Non-zero on success. */
XGOAPI int XgoRefreshLayout(XGOLAYOUT layout, long a, long b);
/* Saves the layout under another name in the map. Non-zero on success. */
XGOAPI int XgoSaveLayoutAs(XGOLAYOUT layout, const char* name);
/* Prints the layout to the session's printer. Non-zero on success. */
XGOAPI int XgoPrintLayout(XGOLAYOUT layout);
/* Outline entry (narrow title) for the sheet printed last in the print run;
 * a non-empty group nests it under the entry of that title, made on this
 * sheet when there is none yet. Non-zero on success (0 without a sheet). */
XGOAPI int XgoAddPrintBookmark(const char* title, const char* group);
/* Link on the sheet this layout printed last, to the sheet whose bookmark
 * is `target` (resolved at the end of the run; a title no sheet carries
 * gives no link). The area is the block's frame, or for a map block and a
 * non-null box, that box of stored coordinates as the block drew it (the
 * part inside the block). Non-zero on success. */
XGOAPI int XgoAddPrintLink(XGOLAYOUT layout, XGOBLOCK block, const XGORECT* box, const char* target);

/* ======================================================================== */
/* Host text format                                                         */
/* ======================================================================== */

/* Writes the selected objects to a text file in the host's format (path
 * narrow ANSI). Non-zero on success. */
XGOAPI int XgoExportSelectionText(XGOMAP map, const char* path, long a, long b);
/* Reads such a file into the map, creating its objects; all-or-nothing.
 * Non-zero on success. */
XGOAPI int XgoImportText(XGOMAP map, const char* path, long options);
/* The subtypes a text file holds, without importing anything: the file is
 * read and checked as XgoImportText reads it. One line per subtype of the
 * file, in file order: "type<tab>subtype<tab>object count<LF>" (wide).
 * Two-call pattern: answers the length without the NUL and writes at most
 * `size` characters including the NUL when `buffer` is not null; -1 when the
 * file cannot be read or is not a valid text file. */
XGOAPI long XgoGetTextFileSubtypes(const char* path, wchar_t* buffer, long size);

#ifdef __cplusplus
}
#endif

#endif /* XGO_H */
