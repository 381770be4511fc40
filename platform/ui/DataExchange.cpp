/*
 * Moves values between a dialog's members and its controls, for doDataExchange. Each ddx function
 * first records its control with prepareControl. When loading it writes the member into the
 * control; when saving it parses the control's text or state back into the member. A text that
 * does not parse, and a ddv range check that fails, go through refuse. It shows the warning box
 * and calls DataExchange::fail, which puts the focus on the last prepared control and throws, so
 * that updateData returns false. A ddv check must therefore follow the ddx call of its own
 * control.
 */
#include "platform/ui/DataExchange.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StandardTexts.h"

namespace plat::ui {

namespace {

// Refusal of a value: the standard message, then focus back on the control.
[[noreturn]] void refuse(DataExchange& dx, const std::wstring& message) {
    // The box is modal, so the focus change and the throw in fail happen only after the user
    // closes it.
    messageBox(&dx.dialog(), message, applicationTitle(), MB_OK | MB_ICONEXCLAMATION);
    dx.fail();
}

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// "%d" as the class library scans it: blanks, sign, digits, blanks; nothing else.
bool parseLong(const std::wstring& text, long& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool neg = false;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) neg = text[i++] == L'-';
    std::size_t digits = i;
    long long v = 0;
    while (i < n && text[i] >= L'0' && text[i] <= L'9') {
        v = v * 10 + (text[i] - L'0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
        ++i;
    }
    // A sign or blanks with no digit, such as "-" or "  ", count as no number.
    if (i == digits) return false;
    while (i < n && isBlank(text[i]))
        ++i;
    // Anything left after the trailing blanks, such as "12a" or "1 2", refuses the whole text.
    if (i != n) return false;
    v = neg ? -v : v;
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<long>(v);
    return true;
}

bool parseDouble(std::wstring text, double& out) {
    // The text is taken by value, so the comma replacement does not touch the caller's string;
    // "3,5" becomes "3.5".
    for (auto& c : text)
        if (c == L',') c = L'.';  // French users type a decimal comma
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    // wcstod skips leading white space itself. Overflow sets ERANGE, and infinities and NaN are
    // refused too, so only finite numbers reach the member.
    double v = std::wcstod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return false;
    // Only trailing blanks may follow the number; "2.5x" is refused.
    while (*end && isBlank(*end))
        ++end;
    if (*end) return false;
    out = v;
    return true;
}

void loadText(Dialog& d, int id, const std::wstring& value) {
    // Like the class library: no rewrite (and no EN_CHANGE) when unchanged.
    if (d.getText(id) != value) d.setText(id, value);
}

// Walks the controls in template order from firstId up to, not including, the next control with
// WS_GROUP. It keeps only the radio buttons, so other controls inside the group are skipped. An
// unknown firstId gives an empty group.
std::vector<int> radioGroup(const Dialog& d, int firstId) {
    std::vector<int> ids;
    auto all = d.controlIds();
    bool in = false;
    for (int id : all) {
        const Control& c = d.control(id);
        if (id == firstId) {
            in = true;
        } else if (in && (c.style() & WS_GROUP)) {
            break;
        }
        if (in && c.kind() == ControlKind::RadioButton) ids.push_back(id);
    }
    return ids;
}

}  // namespace

void ddxText(DataExchange& dx, int id, std::wstring& value) {
    dx.prepareControl(id);
    if (dx.saving())
        value = dx.dialog().getText(id);
    else
        loadText(dx.dialog(), id, value);
}

void ddxInt(DataExchange& dx, int id, long& value) {
    dx.prepareControl(id);
    if (dx.saving()) {
        long v = 0;
        if (!parseLong(dx.dialog().getText(id), v)) refuse(dx, texts::kParseInt);
        value = v;
    } else {
        loadText(dx.dialog(), id, std::to_wstring(value));
    }
}

// parseLong already limits the text to the int range, so narrowing the long back to int loses
// nothing when saving.
void ddxInt(DataExchange& dx, int id, int& value) {
    long v = value;
    ddxInt(dx, id, v);
    value = static_cast<int>(v);
}

void ddxDouble(DataExchange& dx, int id, double& value) {
    dx.prepareControl(id);
    if (dx.saving()) {
        double v = 0;
        if (!parseDouble(dx.dialog().getText(id), v)) refuse(dx, texts::kParseReal);
        value = v;
    } else {
        // Fifteen significant digits show typed values such as 0.1 as "0.1" rather than as their
        // binary expansion.
        wchar_t buf[64];
        std::swprintf(buf, 64, L"%.*g", 15, value);
        loadText(dx.dialog(), id, buf);
    }
}

void ddxCheck(DataExchange& dx, int id, int& value) {
    dx.prepareControl(id);
    if (dx.saving())
        value = dx.dialog().isDlgButtonChecked(id);
    else
        dx.dialog().checkDlgButton(id, value);
}

// The group is computed again on each call, so controls of the group that are hidden or disabled
// still count in the index.
void ddxRadio(DataExchange& dx, int firstId, int& value) {
    dx.prepareControl(firstId);
    auto group = radioGroup(dx.dialog(), firstId);
    if (dx.saving()) {
        value = -1;
        // The first checked button gives the index; -1 stays when none is checked.
        for (std::size_t i = 0; i < group.size(); ++i)
            if (dx.dialog().isDlgButtonChecked(group[i]) == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        // A value outside the group, such as -1, leaves every button unchecked.
        for (std::size_t i = 0; i < group.size(); ++i)
            dx.dialog().checkDlgButton(group[i], static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void ddxCBIndex(DataExchange& dx, int id, int& index) {
    dx.prepareControl(id);
    if (dx.saving())
        index = dx.dialog().getCurSel(id);
    else
        dx.dialog().setCurSel(id, index);
}

void ddxCBString(DataExchange& dx, int id, std::wstring& value) {
    dx.prepareControl(id);
    Dialog& d = dx.dialog();
    if (dx.saving()) {
        value = d.getText(id);
    } else if (d.selectString(id, -1, value) == CB_ERR) {
        d.setText(id, value);
    }
}

void ddxLBIndex(DataExchange& dx, int id, int& index) {
    dx.prepareControl(id);
    if (dx.saving())
        index = dx.dialog().getCurSel(id);
    else
        dx.dialog().setCurSel(id, index);
}

void ddxLBString(DataExchange& dx, int id, std::wstring& value) {
    dx.prepareControl(id);
    Dialog& d = dx.dialog();
    if (dx.saving()) {
        // With no selection the member is set to an empty string.
        int sel = d.getCurSel(id);
        value = sel >= 0 ? d.getItemText(id, sel) : std::wstring{};
    } else if (d.selectString(id, -1, value) == LB_ERR) {
        d.setCurSel(id, -1);
    }
}

// When loading, the check does nothing; the message names the limits, so 0 to 10 gives
// texts::intRange(0, 10).
void ddvMinMax(DataExchange& dx, long value, long minValue, long maxValue) {
    if (!dx.saving()) return;
    if (value < minValue || value > maxValue) refuse(dx, texts::intRange(minValue, maxValue));
}

void ddvMinMax(DataExchange& dx, int value, int minValue, int maxValue) {
    ddvMinMax(dx, static_cast<long>(value), static_cast<long>(minValue), static_cast<long>(maxValue));
}

void ddvMinMax(DataExchange& dx, double value, double minValue, double maxValue) {
    if (!dx.saving()) return;
    if (value < minValue || value > maxValue) refuse(dx, texts::realRange(minValue, maxValue));
}

void ddvMaxChars(DataExchange& dx, const std::wstring& value, int maxChars) {
    if (!dx.saving()) return;
    // Counts wchar_t units; a string equal to maxChars passes.
    if (static_cast<int>(value.size()) > maxChars) refuse(dx, texts::maxChars(maxChars));
}

}  // namespace plat::ui
