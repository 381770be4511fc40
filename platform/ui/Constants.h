/*
 * Declares, as constexpr values in plat::ui, the Windows numbers that dialog code passes to and
 * gets back from the toolkit: dialog results, message box and control style bits, tree view
 * sentinels and notification codes. Most style groups mix single-bit flags with small enumerated
 * fields in the low bits, and a mask picks each field out. Dialog.cpp reads WS_TABSTOP,
 * WS_DISABLED, BS_NOTIFY and the focus notification codes. DataExchange.cpp reads WS_GROUP, the
 * error sentinels and the message box bits.
 */
#pragma once
// Windows constants of the dialog toolkit: command ids, message box styles and
// answers, control styles and notification codes. The values are those of the
// Windows headers so code written for that platform reads (and behaves) the same.
#include <cstdint>

namespace plat::ui {

// ---- Dialog results / standard command ids ---------------------------------
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---- Message box styles ------------------------------------------------------
constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_OKCANCEL = 0x00000001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x00000002;
constexpr unsigned MB_YESNOCANCEL = 0x00000003;
constexpr unsigned MB_YESNO = 0x00000004;
constexpr unsigned MB_RETRYCANCEL = 0x00000005;
constexpr unsigned MB_TYPEMASK = 0x0000000F;

constexpr unsigned MB_ICONHAND = 0x00000010;
// Aliases share a value, so a switch over icons must list only one name of each pair.
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x00000020;
constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x00000040;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0x000000F0;

constexpr unsigned MB_DEFBUTTON1 = 0x00000000;
constexpr unsigned MB_DEFBUTTON2 = 0x00000100;
constexpr unsigned MB_DEFBUTTON3 = 0x00000200;
constexpr unsigned MB_DEFMASK = 0x00000F00;

// MB_APPLMODAL is 0 and is what a style means when no modality bit is set.
constexpr unsigned MB_APPLMODAL = 0x00000000;
constexpr unsigned MB_SYSTEMMODAL = 0x00001000;
constexpr unsigned MB_TASKMODAL = 0x00002000;
constexpr unsigned MB_SETFOREGROUND = 0x00010000;
constexpr unsigned MB_TOPMOST = 0x00040000;

// ---- Window styles (common to all controls) ---------------------------------
constexpr unsigned WS_TABSTOP = 0x00010000;
constexpr unsigned WS_GROUP = 0x00020000;
constexpr unsigned WS_DISABLED = 0x08000000;
constexpr unsigned WS_BORDER = 0x00800000;
constexpr unsigned WS_VSCROLL = 0x00200000;
constexpr unsigned WS_HSCROLL = 0x00100000;

// ---- Button styles -----------------------------------------------------------
constexpr unsigned BS_PUSHBUTTON = 0x0000;
constexpr unsigned BS_DEFPUSHBUTTON = 0x0001;
constexpr unsigned BS_CHECKBOX = 0x0002;
constexpr unsigned BS_AUTOCHECKBOX = 0x0003;
constexpr unsigned BS_RADIOBUTTON = 0x0004;
constexpr unsigned BS_3STATE = 0x0005;
constexpr unsigned BS_AUTO3STATE = 0x0006;
constexpr unsigned BS_AUTORADIOBUTTON = 0x0009;
constexpr unsigned BS_TYPEMASK = 0x000F;
constexpr unsigned BS_ICON = 0x0040;
constexpr unsigned BS_BITMAP = 0x0080;
constexpr unsigned BS_NOTIFY = 0x4000;

// Check states are what isDlgButtonChecked returns and checkDlgButton takes; ddxRadio treats only
// BST_CHECKED as checked.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// ---- Edit styles -------------------------------------------------------------
constexpr unsigned ES_LEFT = 0x0000;
constexpr unsigned ES_CENTER = 0x0001;
constexpr unsigned ES_RIGHT = 0x0002;
constexpr unsigned ES_MULTILINE = 0x0004;
constexpr unsigned ES_UPPERCASE = 0x0008;
constexpr unsigned ES_LOWERCASE = 0x0010;
constexpr unsigned ES_PASSWORD = 0x0020;
constexpr unsigned ES_AUTOVSCROLL = 0x0040;
constexpr unsigned ES_AUTOHSCROLL = 0x0080;
constexpr unsigned ES_READONLY = 0x0800;
constexpr unsigned ES_WANTRETURN = 0x1000;
constexpr unsigned ES_NUMBER = 0x2000;

// ---- Static styles -----------------------------------------------------------
constexpr unsigned SS_LEFT = 0x0000;
constexpr unsigned SS_CENTER = 0x0001;
constexpr unsigned SS_RIGHT = 0x0002;
constexpr unsigned SS_ICON = 0x0003;
constexpr unsigned SS_BITMAP = 0x000E;
constexpr unsigned SS_NOTIFY = 0x0100;
constexpr unsigned SS_CENTERIMAGE = 0x0200;
constexpr unsigned SS_SUNKEN = 0x1000;

// ---- List box styles ---------------------------------------------------------
constexpr unsigned LBS_NOTIFY = 0x0001;
constexpr unsigned LBS_SORT = 0x0002;
constexpr unsigned LBS_MULTIPLESEL = 0x0008;
constexpr unsigned LBS_EXTENDEDSEL = 0x0800;
constexpr unsigned LBS_NOINTEGRALHEIGHT = 0x0100;
// LB_ERR and CB_ERR are the -1 returned by list and combo queries when nothing matches or nothing
// is selected.
constexpr int LB_ERR = -1;

// ---- Combo box styles --------------------------------------------------------
constexpr unsigned CBS_SIMPLE = 0x0001;
constexpr unsigned CBS_DROPDOWN = 0x0002;
constexpr unsigned CBS_DROPDOWNLIST = 0x0003;
constexpr unsigned CBS_TYPEMASK = 0x0003;
constexpr unsigned CBS_AUTOHSCROLL = 0x0040;
constexpr unsigned CBS_SORT = 0x0100;
constexpr int CB_ERR = -1;

// ---- List view styles --------------------------------------------------------
constexpr unsigned LVS_ICON = 0x0000;
constexpr unsigned LVS_REPORT = 0x0001;
constexpr unsigned LVS_SMALLICON = 0x0002;
constexpr unsigned LVS_LIST = 0x0003;
constexpr unsigned LVS_SINGLESEL = 0x0004;
constexpr unsigned LVS_SHOWSELALWAYS = 0x0008;
constexpr unsigned LVS_EDITLABELS = 0x0200;
constexpr unsigned LVS_NOLABELWRAP = 0x0080;
constexpr unsigned LVS_NOSORTHEADER = 0x8000;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// ---- Tree view styles and constants -----------------------------------------
constexpr unsigned TVS_HASBUTTONS = 0x0001;
constexpr unsigned TVS_HASLINES = 0x0002;
constexpr unsigned TVS_LINESATROOT = 0x0004;
constexpr unsigned TVS_EDITLABELS = 0x0008;
constexpr unsigned TVS_SHOWSELALWAYS = 0x0020;

// Tree item handle: 0 is "no item"; real items are small positive numbers.
using TreeItem = std::uintptr_t;
// Cast from negative numbers, these sentinels wrap to the top of the uintptr_t range, so they
// never collide with item handles, which start at 1.
constexpr TreeItem TVI_ROOT = static_cast<TreeItem>(-0x10000);
constexpr TreeItem TVI_FIRST = static_cast<TreeItem>(-0x0FFFF);
constexpr TreeItem TVI_LAST = static_cast<TreeItem>(-0x0FFFE);
constexpr TreeItem TVI_SORT = static_cast<TreeItem>(-0x0FFFD);

constexpr int TVE_COLLAPSE = 0x0001;
constexpr int TVE_EXPAND = 0x0002;
// TVE_TOGGLE is TVE_COLLAPSE | TVE_EXPAND.
constexpr int TVE_TOGGLE = 0x0003;

constexpr int TVC_UNKNOWN = 0x0000;
constexpr int TVC_BYMOUSE = 0x0001;
constexpr int TVC_BYKEYBOARD = 0x0002;

// ---- Date picker / spin / tab styles ----------------------------------------
constexpr unsigned DTS_SHORTDATEFORMAT = 0x0000;
constexpr unsigned DTS_UPDOWN = 0x0001;
constexpr unsigned DTS_SHOWNONE = 0x0002;
constexpr unsigned DTS_LONGDATEFORMAT = 0x0004;
// DTS_TIMEFORMAT includes the DTS_UPDOWN bit, so a time picker also tests true for DTS_UPDOWN.
constexpr unsigned DTS_TIMEFORMAT = 0x0009;
constexpr unsigned DTS_RIGHTALIGN = 0x0020;

constexpr unsigned UDS_WRAP = 0x0001;
constexpr unsigned UDS_SETBUDDYINT = 0x0002;
constexpr unsigned UDS_ALIGNRIGHT = 0x0004;
constexpr unsigned UDS_ALIGNLEFT = 0x0008;
constexpr unsigned UDS_AUTOBUDDY = 0x0010;
constexpr unsigned UDS_ARROWKEYS = 0x0020;
constexpr unsigned UDS_NOTHOUSANDS = 0x0080;

constexpr unsigned TCS_MULTILINE = 0x0200;

// ---- Notification codes sent with WM_COMMAND (Dialog::onCommand) -----------
constexpr int BN_CLICKED = 0;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int BN_SETFOCUS = 6;
constexpr int BN_KILLFOCUS = 7;

constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_UPDATE = 0x0400;

constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int LBN_SETFOCUS = 4;
constexpr int LBN_KILLFOCUS = 5;

constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_DBLCLK = 2;
constexpr int CBN_SETFOCUS = 3;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_SELENDOK = 9;

constexpr int STN_CLICKED = 0;
constexpr int STN_DBLCLK = 1;

// ---- Notification codes sent with WM_NOTIFY (Dialog::onNotify) -------------
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_SETFOCUS = -7;
constexpr int NM_KILLFOCUS = -8;

constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_BEGINLABELEDIT = -175;  // LVN_BEGINLABELEDITW
constexpr int LVN_ENDLABELEDIT = -176;    // LVN_ENDLABELEDITW

constexpr int TVN_SELCHANGING = -450;    // TVN_SELCHANGINGW
constexpr int TVN_SELCHANGED = -451;     // TVN_SELCHANGEDW
constexpr int TVN_ITEMEXPANDING = -454;  // TVN_ITEMEXPANDINGW
constexpr int TVN_ITEMEXPANDED = -455;   // TVN_ITEMEXPANDEDW

constexpr int TCN_SELCHANGE = -551;
constexpr int TCN_SELCHANGING = -552;

constexpr int DTN_DATETIMECHANGE = -759;

constexpr int UDN_DELTAPOS = -722;

// ---- Common file dialog options (OPENFILENAME flags) -----------------------
constexpr unsigned OFN_READONLY = 0x00000001;
constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
constexpr unsigned OFN_NOCHANGEDIR = 0x00000008;
constexpr unsigned OFN_PATHMUSTEXIST = 0x00000800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;
constexpr unsigned OFN_CREATEPROMPT = 0x00002000;

}  // namespace plat::ui
