/*
 * xgo_host.h - what host applications (xgorun, xgohost) and tests call to
 * run a host session. Add-ons never call these.
 *
 * One session per process: create it before any xgo.h call and destroy it
 * at the end; every map and handle dies with it.
 */
#ifndef XGO_HOST_H
#define XGO_HOST_H

#include "xgo.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the session. Non-zero on success, 0 when one already exists. */
XGOAPI int XgoSessionCreate(void);

/* Destroys the session and everything in it (no-op without a session). */
XGOAPI void XgoSessionDestroy(void);

/* Non-zero while a session exists. */
XGOAPI int XgoSessionExists(void);

/* A new empty map (unit decimetre, precision 0, empty extent) named `name`
 * (UTF-8, may be null). It becomes the current map. Null on failure. */
XGOAPI XGOMAP XgoHostNewMap(const char* name);

/* Closes a map: its objects, lists and handles become stale. When it was
 * current, the most recently opened remaining map becomes current (or none).
 * Non-zero on success. */
XGOAPI int XgoHostCloseMap(XGOMAP map);

/* Makes an open map current (null: no current map). Non-zero on success. */
XGOAPI int XgoHostSetCurrentMap(XGOMAP map);

/* Number of open maps and the i-th (from 1, opening order). */
XGOAPI long XgoHostGetMapCount(void);
XGOAPI XGOMAP XgoHostGetMapAt(long index);

/* Map name (UTF-8): length without NUL, at most `size` bytes written
 * including the NUL; -1 on failure. */
XGOAPI long XgoHostGetMapName(XGOMAP map, char* buffer, long size);

/* Unit (a code of XgoGetUnitCode) and precision exponent (0-9) of a map.
 * Existing stored coordinates are not converted. Non-zero on success. */
XGOAPI int XgoHostSetMapUnit(XGOMAP map, long unitCode);
XGOAPI int XgoHostSetMapPrecision(XGOMAP map, long precision);

/* Declared extent of the map (stored coordinates); XgoGetMapExtent answers
 * it widened by the objects. Non-zero on success. */
XGOAPI int XgoHostSetMapExtent(XGOMAP map, const XGORECT* extent);

/* Selects (1) or deselects (0) one object. Non-zero on success. */
XGOAPI int XgoHostSelectObject(XGOMAP map, XGOOBJECT* object, int selected);

/* Live objects of a map in creation order: the i-th (from 1), null at the
 * end; their count. */
XGOAPI long XgoHostGetObjectCount(XGOMAP map);
XGOAPI XGOOBJECT* XgoHostGetObjectAt(XGOMAP map, long index);

/* Identifier of an object (the value of system field -11); 0 on failure. */
XGOAPI long XgoHostGetObjectId(XGOMAP map, XGOOBJECT* object);

/* Visibility flag of one object: 1 shown, 0 hidden, -1 on failure. */
XGOAPI int XgoHostGetObjectVisible(XGOMAP map, XGOOBJECT* object);

/* ---- Map documents (GeoPackage files; UTF-8 paths) */

/* Opens a document into a new map, which becomes current. Null on failure:
 * the session is then unchanged and XgoHostGetDocumentError tells why. */
XGOAPI XGOMAP XgoHostOpenDocument(const char* path);

/* Saves a map as a document. The file is replaced only once the new content
 * is complete. Non-zero on success; on failure the previous file is intact
 * and XgoHostGetDocumentError tells why. */
XGOAPI int XgoHostSaveDocument(XGOMAP map, const char* path);

/* Why the last XgoHostOpenDocument / XgoHostSaveDocument failed (UTF-8,
 * names the file and the reason; "" after a success): length without NUL,
 * at most `size` bytes written including the NUL. */
XGOAPI long XgoHostGetDocumentError(char* buffer, long size);

/* ---- Snapshots. Provided by the renderer library (xgo_render, which links
 * Qt), not by libxgo itself. */

typedef struct XgoSnapshotOptions {
    XGORECT region; /* stored coordinates (XgoGetMapExtent: the whole map) */
    long width;     /* pixels; the height follows the region's shape */
} XgoSnapshotOptions;

typedef struct XgoSnapshotStats {
    long objectsDrawn;
    long labelsDrawn;
} XgoSnapshotStats;

/* Writes a PNG of a map as the host shows it (visible subtypes, styles,
 * label layers). `stats` may be null. Non-zero on success; on failure
 * XgoHostGetSnapshotError tells why. */
XGOAPI int XgoHostWriteSnapshot(XGOMAP map, const XgoSnapshotOptions* options, const char* path,
                                XgoSnapshotStats* stats);

/* Why the last XgoHostWriteSnapshot failed (UTF-8): length without NUL, at
 * most `size` bytes written including the NUL. */
XGOAPI long XgoHostGetSnapshotError(char* buffer, long size);

/* Draws `region` (stored coordinates) of a map as the host shows it into a
 * caller's 32-bit pixel buffer, premultiplied ARGB in native byte order
 * (QImage::Format_ARGB32_Premultiplied), `width` x `height` pixels,
 * `bytesPerLine` apart. The region is stretched to the buffer: callers keep
 * its shape. Safe to call off the interface thread while nothing changes the
 * map. Non-zero on success; XgoHostGetSnapshotError tells why not. */
XGOAPI int XgoHostRenderPixels(XGOMAP map, const XGORECT* region, long width, long height, void* pixels,
                               long bytesPerLine, XgoSnapshotStats* stats);

/* ---- Import of vector data */

/* Options of XgoHostImportVector; texts are UTF-8, null or "" = default. */
typedef struct XgoVectorImportOptions {
    const char* typeName; /* type receiving the layers; default: the file's name */
    const char* layers;   /* comma-separated layer names; default: every layer */
    const char* srs;      /* projected system to place the data in ("EPSG:2154");
                           * default: the map's own, else for an empty map the
                           * data's, else for longitude/latitude data the UTM
                           * zone of its centre */
    const char* crs;      /* system of data that declare none ("EPSG:2154",
                           * WKT, or "local": plain metres, no system);
                           * default: longitude/latitude (EPSG:4326) when
                           * every coordinate lies within +-180/+-90, else the
                           * import is refused */
} XgoVectorImportOptions;

/* Imports a vector file (Shapefile, GeoJSON, GeoPackage, OpenStreetMap, any
 * source GDAL reads; UTF-8 path) into a map: each layer becomes a subtype of
 * the type, its fields host fields. An empty map takes the coordinate
 * system the data is placed in. Answers the number of objects created, or
 * -1 when the file cannot be imported (not vector data, unknown system,
 * ...): the map is then unchanged. The report, or the reason of the
 * failure, is kept for XgoHostGetImportReport. */
XGOAPI long XgoHostImportVector(XGOMAP map, const char* path, const XgoVectorImportOptions* options);

/* The report of the last XgoHostImportVector (UTF-8 lines: coordinate
 * system, layers with their objects, skipped features and why), or the
 * reason it failed: length without NUL, at most `size` bytes written
 * including the NUL. */
XGOAPI long XgoHostGetImportReport(char* buffer, long size);

/* ---- Style rules by attribute value (format in README, "Styles of
 * imported data"; the installed files are config/styles/osm.style and
 * generic.style) */

/* Reads a style file (UTF-8 path) and applies it to the subtypes of type
 * `typeName` of a map: its rules take the place of the rules those subtypes
 * had; other subtypes keep theirs. The map's document keeps the rules.
 * Answers the number of subtypes given rules, -1 on failure (unreadable
 * file, a faulty line: the map is then unchanged; XgoHostGetStyleError
 * tells why). A null or empty path removes every rule of the map (answers 0). */
XGOAPI long XgoHostApplyStyleFile(XGOMAP map, const char* path, const char* typeName);
/* Why the last XgoHostApplyStyleFile failed (UTF-8): length without NUL, at
 * most `size` bytes written including the NUL. */
XGOAPI long XgoHostGetStyleError(char* buffer, long size);
/* The installed style file for a data file (UTF-8 paths): osm.style for
 * OpenStreetMap files, generic.style for any other; length without NUL, 0
 * when the config folder has none. */
XGOAPI long XgoHostDefaultStyleFile(const char* dataPath, char* buffer, long size);
/* The layers of a vector file as an import would see them, for a host to
 * offer before importing: one UTF-8 line a layer, tab-separated: name,
 * geometry type, feature count (-1: unknown without reading the file), its
 * coordinate system for the user, and 1 when the import needs to be told the
 * data's system (`crs`), else 0. Answers the length without NUL (at most
 * `size` bytes written including the NUL), or -1 when the file cannot be
 * read (XgoHostGetImportReport tells why). */
XGOAPI long XgoHostDescribeVector(const char* path, char* buffer, long size);

/* The rectangle X1 Y1 X2 Y2 given in system `srs` ("EPSG:4326" for
 * longitude/latitude degrees, any system GDAL knows, or "local" for plain
 * metres of a map without system) as stored coordinates of the map: the
 * box of its edges carried into the map's system. Non-zero on success;
 * else XgoHostGetImportReport tells why (unknown system, a map without
 * system asked for degrees, ...). */
XGOAPI int XgoHostRegionFromSystem(XGOMAP map, const char* srs, const double box[4], XGORECT* out);

/* The extent of every feature of a vector file (UTF-8 path: a municipal
 * boundary, say) as stored coordinates of the map, carried from the file's
 * system (longitude/latitude when it declares none and its coordinates fit)
 * into the map's. Non-zero on success; else XgoHostGetImportReport tells
 * why. */
XGOAPI int XgoHostRegionOfFile(XGOMAP map, const char* path, XGORECT* out);

/* ---- Print layouts */

/* Reads a layout description file (UTF-8 path; format in config/README.md)
 * into a map: the layout takes `name` when not null or empty, else the name
 * the file gives, and replaces a layout of that name. A picture named by the
 * file is read from the file's own folder. Answers the layout's number, 0
 * on failure (the map is then unchanged; XgoHostGetLayoutError tells why). */
XGOAPI long XgoHostImportLayout(XGOMAP map, const char* path, const char* name);
/* Why the last XgoHostImportLayout failed (UTF-8): length without NUL, at
 * most `size` bytes written including the NUL. */
XGOAPI long XgoHostGetLayoutError(char* buffer, long size);
/* Sheet size of layout number `layout` of a map, in millimetres. Non-zero
 * on success. */
XGOAPI int XgoHostGetLayoutSize(XGOMAP map, long layout, double* widthMm, double* heightMm);

/* ---- Display tabs */

/* Display tabs of a map: their count (-1 on failure) and the i-th (from 1,
 * creation order): answers its number (0 when there is none) and writes its
 * name (UTF-8, truncated to `size` bytes with the NUL) when `name` is given. */
XGOAPI long XgoHostGetTabCount(XGOMAP map);
XGOAPI long XgoHostGetTabAt(XGOMAP map, long index, char* name, long size);
/* Number of the tab selected last (XgoSelectTab), 0 when none. */
XGOAPI long XgoHostGetCurrentTab(XGOMAP map);

/* ---- Print runs. Provided by the print library (xgo_print, which links Qt
 * and qpdf), not by libxgo itself. */

typedef enum XgoPrintFormat { XGO_PRINT_PDF = 1, XGO_PRINT_PNG = 2 } XgoPrintFormat;

/* Starts a print run: every layout printed (XgoPrintLayout) until
 * XgoHostEndPrint is a sheet of it. XGO_PRINT_PDF: one file `path` (UTF-8)
 * holding every sheet in the order printed, with the run's bookmarks and
 * links, written when the run ends. XGO_PRINT_PNG: one file per sheet at
 * `dpi` (0: 150), `path` with "-0001", "-0002"... before its extension.
 * Sheets are drawn on every core. Non-zero on success; 0 when a run is
 * already open or the destination cannot be written. */
XGOAPI int XgoHostBeginPrint(const char* path, long format, long dpi);
/* Ends the run: waits for its sheets and writes the files. Answers the
 * number of sheets, -1 on failure (a PDF is then not written, and no file
 * of a failed run is left half-written). */
XGOAPI long XgoHostEndPrint(void);
/* Title and subject (UTF-8) of the PDF of the open run, in its document
 * information with the creator "Atlas (xgo)"; by default the title is the
 * file's name without extension and there is no subject. Non-zero on
 * success; 0 without an open run. */
XGOAPI int XgoHostSetPrintInfo(const char* title, const char* subject);
/* Why the last print run failed (UTF-8): length without NUL, at most `size`
 * bytes written including the NUL. */
XGOAPI long XgoHostGetPrintError(char* buffer, long size);
/* Sheets printed so far in the open run; -1 when no run is open. */
XGOAPI long XgoHostGetPrintedSheets(void);
/* Draws layout number `layout` of a map as it prints now (the map blocks
 * with the map's current visibility and styles) into a caller's 32-bit
 * pixel buffer, premultiplied ARGB in native byte order, `width` x `height`
 * pixels, `bytesPerLine` apart: the sheet is scaled to fit and centred on
 * grey. Non-zero on success; XgoHostGetPrintError tells why not. */
XGOAPI int XgoHostRenderLayout(XGOMAP map, long layout, long width, long height, void* pixels, long bytesPerLine);

/* Coordinate system of a map ("EPSG:32632", or WKT; "" for a local system):
 * length without NUL, at most `size` bytes written including the NUL; -1 on
 * failure. */
XGOAPI long XgoHostGetMapCoordinateSystem(XGOMAP map, char* buffer, long size);

/* ---- What the host shows of the session: progress, status, messages, its
 * own dialogs. Texts are UTF-8. Every member may be null (nothing shown,
 * the default answer given). */

typedef struct XgoHostHooks {
    void* context; /* passed back to every callback */
    /* Progress display; `text` is already filled with current and total. */
    void (*progressBegin)(void* context, long total, const char* text, int cancellable);
    void (*progressStep)(void* context, long current, long total, const char* text);
    void (*progressEnd)(void* context);
    /* Polled after each step of a cancellable run: non-zero stops it. */
    int (*stopRequested)(void* context);
    void (*statusText)(void* context, const char* text);
    /* XgoShowMessage: an informative message for the user. */
    void (*showMessage)(void* context, const char* text);
    /* Host command 60: the user picks one of `count` display tabs (numbers
     * and names); answers the number chosen, 0 for none. */
    long (*chooseDisplayTab)(void* context, long count, const long* numbers, const char* const* names);
    /* Host command 50, the appearance editor: non-zero when the user changed
     * something (the map is then redrawn). */
    int (*editAppearance)(void* context);
    void (*mapRedrawn)(void* context);
    void (*interfaceUpdated)(void* context);
} XgoHostHooks;

/* Installs the host's hooks (copied; null removes them). Process-wide: they
 * outlive sessions, so a host may install them before creating one. */
XGOAPI void XgoHostSetHooks(const XgoHostHooks* hooks);

/* ---- Add-ons */

/* Loads the modules of an add-on list file (UTF-8 path; `[AddOns]` section,
 * name = module path). A relative module path is looked for in each of the
 * `dirCount` folders of `searchDirs`, then beside the list. Answers the
 * number of modules loaded; each failure (list or module) is a line of
 * XgoHostGetAddOnErrors. */
XGOAPI long XgoHostLoadAddOnList(const char* listPath, const char* const* searchDirs, long dirCount);
/* The failures of the last XgoHostLoadAddOnList, one per line ("" when
 * none): length without NUL, at most `size` bytes written including the NUL. */
XGOAPI long XgoHostGetAddOnErrors(char* buffer, long size);
/* Sends the load event to every add-on, then the ready event. An add-on
 * that refuses to load loses its menus and mouse modes. */
XGOAPI void XgoHostStartAddOns(void);
/* Add-ons of the session (from 1, loading order) and the section name of
 * the i-th (UTF-8): length without NUL, -1 when there is none. */
XGOAPI long XgoHostGetAddOnCount(void);
XGOAPI long XgoHostGetAddOnName(long index, char* buffer, long size);
/* An exported symbol of the i-th add-on's module; null for an add-on that
 * refused to load, one without a module, or a missing symbol. */
XGOAPI void* XgoHostGetAddOnSymbol(long index, const char* symbol);
/* Calls the i-th add-on's entry with an event, unrecorded (what a host asks
 * of one add-on, e.g. the state of a command). Answers its result, 0 when
 * there is no such add-on. */
XGOAPI long XgoHostCallAddOn(long index, long event, long param);

/* ---- Menus inserted by add-ons */

/* Answers of XgoHostGetMenuState (the add-on's answer to event 38). */
#define XGO_MENU_ENABLED 0L
#define XGO_MENU_GREYED 0x10000L
#define XGO_MENU_CHECKED 0x20000L

typedef struct XgoMenuItemInfo {
    long id;        /* command id; 0 for separators and submenus without one */
    long parentId;  /* command id of the submenu holding it; 0 for the bar or a host menu */
    int inHostMenu; /* non-zero when the item sits on the bar or in a host menu */
    long flags;     /* insertion flags as the add-on gave them */
    int separator;
    int popup;
    long handle;       /* the entry's handle (XgoHostGetMenuChildren) */
    long parentHandle; /* handle of the menu holding it; 0 for the bar */
    int hostMenu;      /* non-zero for one of the host's own menus */
} XgoMenuItemInfo;

/* Items the add-ons inserted, in insertion order: their count, and the i-th
 * (from 1) with its caption (UTF-8, `&` markers kept). Answers the caption's
 * length without NUL, -1 when there is no such item. */
XGOAPI long XgoHostGetMenuItemCount(void);
XGOAPI long XgoHostGetMenuItem(long index, XgoMenuItemInfo* info, char* caption, long size);
/* Non-zero when a menu item carries the command. */
XGOAPI int XgoHostHasMenuCommand(long id);
/* The state of a command (XGO_MENU_*), asked of the add-on that inserted
 * it; a command nobody inserted is greyed. */
XGOAPI long XgoHostGetMenuState(long id);
/* Runs a command as a click on its menu item would: answers the add-on's
 * result, 0 when nobody inserted it. */
XGOAPI long XgoHostRunMenuCommand(long id);
/* The entries of a menu in display order, the host's own menus included
 * (what a host draws): `parent` is 0 for the bar, else the handle of a
 * submenu. Answers their number; the first `size` handles are written to
 * `handles` (may be null). */
XGOAPI long XgoHostGetMenuChildren(long parent, long* handles, long size);
/* One entry by handle, host menus included: like XgoHostGetMenuItem. */
XGOAPI long XgoHostGetMenuEntry(long handle, XgoMenuItemInfo* info, char* caption, long size);

/* ---- Mouse */

/* The user drags a rectangle on a map with the current mouse mode: button
 * down at one corner, `moves` moves, button up at the other (stored
 * coordinates; moves 0 means 3). Non-zero on success. */
XGOAPI int XgoHostDragRectangle(XGOMAP map, const XGORECT* rect, long moves);

/* Messages of XgoHostMouseInput and XgoHostNotifyMouseMode: what a mouse
 * mode's procedure receives. */
#define XGO_MOUSE_MOVE 512U
#define XGO_MOUSE_DOWN 513U
#define XGO_MOUSE_UP 514U
#define XGO_MODE_CAPTURE_LOST 1126U
#define XGO_MODE_DOUBLE_CLICK 1127U
#define XGO_MODE_CANCELLED 1128U

/* The user's mouse at a window point (pixels) of a map's view: XGO_MOUSE_*.
 * The current mouse mode receives it; mode 0, the host's selection tool,
 * selects by click or rectangle. Answers the mode's result, 0 when the map
 * is not open. */
XGOAPI int XgoHostMouseInput(XGOMAP map, unsigned int message, long x, long y);
/* A host notice (XGO_MODE_*) to the current mouse mode; 0 when none is. */
XGOAPI int XgoHostNotifyMouseMode(XGOMAP map, unsigned int message);
/* The window handle mouse-mode procedures receive (the host's map view;
 * null for none). */
XGOAPI void XgoHostSetViewWindow(void* window);

/* ---- Map views: what part of a map the host's window shows. Window y
 * grows downwards, map y upwards. */

typedef struct XgoHostView {
    double centreX; /* stored coordinates at the window's centre */
    double centreY;
    double unitsPerPixel; /* > 0 */
    long width;           /* window size in pixels, > 0 */
    long height;
} XgoHostView;

/* The view of an open map; the first use makes it (the screen's size, the
 * whole map). Non-zero on success. */
XGOAPI int XgoHostGetView(XGOMAP map, XgoHostView* view);
/* Changes the view of an open map. A scale or size that is not positive
 * keeps the current one. Non-zero on success. */
XGOAPI int XgoHostSetView(XGOMAP map, const XgoHostView* view);
/* Centres the view on the whole map at the scale that shows it with a small
 * margin. Non-zero on success. */
XGOAPI int XgoHostFitView(XGOMAP map);
/* Window pixel of a map position, and the stored position of a pixel's
 * centre, through a view (a copy: any thread). Non-zero on success. */
XGOAPI int XgoHostViewToWindow(const XgoHostView* view, double x, double y, XGOPOINT* point);
XGOAPI int XgoHostViewToMap(const XgoHostView* view, XGOPOINT point, int32_t* x, int32_t* y);

/* ---- What the host did on the add-ons' behalf, one line per action in
 * order ("update interface", "host command 7", "redraw map", "event 32901
 * to ORVALISV47", "message <text>", ...): the number of lines, and the i-th
 * (from 1; UTF-8): length without NUL, -1 when there is none. */
XGOAPI long XgoHostGetActivityCount(void);
XGOAPI long XgoHostGetActivityLine(long index, char* buffer, long size);

#ifdef __cplusplus
}
#endif

#endif /* XGO_HOST_H */
