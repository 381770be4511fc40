#pragma once
// What a user can do to a dialog, with the notifications each action fires.
// Backends call these (the Qt backend from widget signals, the scripted user
// from its queue). An action the user could not do (control missing, hidden,
// disabled, read-only, window hidden or disabled) throws UiError and changes
// nothing. Acting on a control first gives it the focus, as a click would.
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/ui/Control.h"

namespace plat::ui {

class Dialog;

class PLAT_API UserInput {
public:
    // Edit or editable combo: replaces the text (ES_NUMBER drops non-digits,
    // as typing would); EN_CHANGE / CBN_EDITCHANGE.
    static void typeText(Dialog& d, int id, const std::wstring& text);
    // Button, radio, check box, clickable static or picture: BN_CLICKED /
    // STN_CLICKED (auto radios and check boxes change state first).
    static void click(Dialog& d, int id);
    // Check box / radio to a given state (clicks only when it differs).
    static void setCheck(Dialog& d, int id, bool checked);
    // List box / combo / list view / tab: by index; LBN_SELCHANGE (LBS_NOTIFY),
    // CBN_SELCHANGE, LVN_ITEMCHANGED + NM_CLICK, TCN_SELCHANGING/TCN_SELCHANGE.
    static void selectIndex(Dialog& d, int id, int index);
    // The same by the entry's exact text (case-insensitive when no exact match).
    static void selectText(Dialog& d, int id, const std::wstring& text);
    // Multi-selection list box: the selection becomes exactly these rows.
    static void selectIndexes(Dialog& d, int id, const std::vector<int>& indexes);
    static void doubleClick(Dialog& d, int id, int index = -1);
    // List view label editing: clicks the row, begins editing unless the
    // program began it, then ends it with `text` (nullopt: Escape).
    static void editLabel(Dialog& d, int id, int row, const std::optional<std::wstring>& text);
    static void chooseTab(Dialog& d, int id, int index);
    // Tree items by path of texts from a root, separated by '\' (case-insensitive).
    static TreeItem findTreePath(const Dialog& d, int id, const std::wstring& path);
    static void expandTreeItem(Dialog& d, int id, TreeItem item);
    static void selectTreeItem(Dialog& d, int id, TreeItem item);
    static void setDate(Dialog& d, int id, const DateTime& date);
    // Spin arrows: UDN_DELTAPOS (may refuse), then position and buddy text.
    static void spin(Dialog& d, int id, int delta);
    static void focus(Dialog& d, int id);
    static void customAction(Dialog& d, int id, const std::wstring& action);
    static void clickBackground(Dialog& d, int x = 0, int y = 0);
    // Enter: the default button's command (IDOK when none is marked default).
    static void pressEnter(Dialog& d);
    // Escape: the IDCANCEL command.
    static void pressEscape(Dialog& d);
    // Close box: onClose().
    static void closeWindow(Dialog& d);
};

}  // namespace plat::ui
