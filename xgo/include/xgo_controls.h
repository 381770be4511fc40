/*
 * xgo_controls.h - the host's custom dialog controls.
 *
 * The host offers two controls that add-on dialogs place by class name in
 * their templates: a tree list of the map's types, subtypes and fields
 * ("XgoCtl TSTFList", several items may be selected) and a drop-down of types
 * and subtypes ("XgoCtl TSTFCombo", one item chosen). A dialog drives them
 * with window messages (the numbers below) sent to the control; numbers go in
 * wParam, addresses and handles in lParam.
 *
 * The classes are registered with the dialog toolkit when a host session is
 * created. Items are (type, subtype, field) numbers: (0, 0, 0) is the root
 * (the map itself), (t, 0, 0) a type, (t, s, 0) a subtype, (t, s, f) a field
 * of a subtype (f < 0 for the system fields X and Y).
 */
#ifndef XGO_CONTROLS_H
#define XGO_CONTROLS_H

#include <stdint.h>

#include "xgo.h"

#ifdef __cplusplus
extern "C" {
#endif

#define XGOCTL_TREE_CLASS L"XgoCtl TSTFList"
#define XGOCTL_COMBO_CLASS L"XgoCtl TSTFCombo"

enum {
    XGOCTL_FILL = 1094,           /* (re)fills the control from its map; clears the selection */
    XGOCTL_SET_MAP = 1095,        /* lParam: XGOMAP the control shows */
    XGOCTL_SET_DEPTH = 1096,      /* wParam: levels opened when filled (0 none, 4 every level) */
    XGOCTL_SET_CONTENT = 1097,    /* wParam: XGOCTL_SHOW_* flags, 0 shows nothing */
    XGOCTL_SELECTED_COUNT = 1098, /* answers the number of selected items */
    XGOCTL_GET_SELECTED = 1099,   /* wParam: room in items, lParam: XGOCTLITEM*; answers the number written */
    XGOCTL_CLEAR_SELECTION = 1100,
    XGOCTL_SET_CURRENT = 1102, /* lParam: int16_t[2] type, subtype to show (the combo's choice) */
    XGOCTL_GET_CURRENT = 1103, /* lParam: int16_t[2] receiving the chosen type, subtype; answers 1 when one is chosen */
    XGOCTL_SET_STYLE = 1104,   /* wParam: XGOCTL_STYLE_* flags */
    XGOCTL_SET_FILTER = 1105   /* lParam: XGOCTLFILTER, null shows every item */
};

/* Content flags (XGOCTL_SET_CONTENT). */
enum {
    XGOCTL_SHOW_TYPES = 1,
    XGOCTL_SHOW_SUBTYPES = 2,
    XGOCTL_SHOW_SYSTEM_FIELDS = 8, /* X and Y under each subtype */
    XGOCTL_SHOW_ROOT = 16,         /* the map as the one top item */
    XGOCTL_SHOW_FIELDS = 32        /* the fields of each subtype */
};

/* Style flags (XGOCTL_SET_STYLE). Without XGOCTL_STYLE_MULTIPLE a tree list
 * keeps one selected item; the other bits are kept for the host's drawing. */
enum { XGOCTL_STYLE_MULTIPLE = 8 };

#pragma pack(push, 1)
/* One selected item (8 bytes). */
typedef struct XGOCTLITEM {
    int16_t type;
    int16_t subtype;
    int32_t field;
} XGOCTLITEM;
#pragma pack(pop)

/* Filter: answers non-zero when the item of (type, subtype) is shown. It is
 * asked for the root (0, 0), each type (t, 0) and each subtype (t, s); the
 * fields of a hidden subtype are hidden with it. */
typedef int (*XGOCTLFILTER)(short type, short subtype);

#ifdef __cplusplus
}
static_assert(sizeof(XGOCTLITEM) == 8, "XGOCTLITEM is 8 bytes");
#endif

#endif /* XGO_CONTROLS_H */
