// Dialog: date pickers, spin controls and pictures.
#include "platform/ui/Dialog.h"

#include <algorithm>

namespace plat::ui {

// Years 1601 to 30827 only, with the Gregorian leap rule: 2000 is a leap year and 1900 is not, so
// 29 February 1900 is refused.
bool DateTime::isValid() const {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 30827 || month < 1 || month > 12) return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int maxDay = days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= maxDay && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
           second < 60;
}

DateTime Dialog::dateGet(int id) const {
    return ctlOf(id, {ControlKind::DatePicker}, "dateGet").date;
}

// The kind check throws first; an invalid date then returns false and leaves the stored date
// untouched.
bool Dialog::dateSet(int id, const DateTime& value) {
    Control& c = ctlOf(id, {ControlKind::DatePicker}, "dateSet");
    if (!value.isValid()) return false;
    c.date = value;
    changed(id, Change::State);
    return true;
}

void Dialog::spinSetRange(int id, int lo, int hi) {
    Control& c = ctlOf(id, {ControlKind::Spin}, "spinSetRange");
    c.spinMin = lo;
    c.spinMax = hi;
    changed(id, Change::State);
}

std::pair<int, int> Dialog::spinGetRange(int id) const {
    const Control& c = ctlOf(id, {ControlKind::Spin}, "spinGetRange");
    return {c.spinMin, c.spinMax};
}

// The range may be stored reversed (min above max), so the position is clamped to the ordered
// pair; with min 10, max 0 and pos 15 it becomes 10. The returned value is the position before the
// call.
int Dialog::spinSetPos(int id, int pos) {
    Control& c = ctlOf(id, {ControlKind::Spin}, "spinSetPos");
    int lo = std::min(c.spinMin, c.spinMax), hi = std::max(c.spinMin, c.spinMax);
    int previous = c.spinPos;
    c.spinPos = std::clamp(pos, lo, hi);
    changed(id, Change::State);
    // The buddy is written after the spin's own change is reported, and through setInt, so the
    // buddy edit fires its EN_CHANGE.
    if ((c.style() & UDS_SETBUDDYINT) && c.buddyId != 0 && hasControl(c.buddyId)) setInt(c.buddyId, c.spinPos);
    return previous;
}

int Dialog::spinGetPos(int id) const {
    const Control& c = ctlOf(id, {ControlKind::Spin}, "spinGetPos");
    // Readable buddy text wins over the stored position and is clamped the same way; when the
    // buddy holds no number (for instance "abc"), the stored spinPos is returned.
    if ((c.style() & UDS_SETBUDDYINT) && c.buddyId != 0 && hasControl(c.buddyId)) {
        bool ok = false;
        long v = getInt(c.buddyId, &ok);
        if (ok) {
            int lo = std::min(c.spinMin, c.spinMax), hi = std::max(c.spinMin, c.spinMax);
            return static_cast<int>(std::clamp<long>(v, lo, hi));
        }
    }
    return c.spinPos;
}

void Dialog::spinSetBuddy(int id, int buddyId) {
    // The buddy id is not checked here; spinSetPos and spinGetPos ignore a buddy the dialog does
    // not have.
    ctlOf(id, {ControlKind::Spin}, "spinSetBuddy").buddyId = buddyId;
}

int Dialog::spinGetBuddy(int id) const {
    return ctlOf(id, {ControlKind::Spin}, "spinGetBuddy").buddyId;
}

void Dialog::setBitmap(int id, int bitmapId) {
    Control& c =
        ctlOf(id, {ControlKind::Picture, ControlKind::Static, ControlKind::PushButton, ControlKind::DefPushButton},
              "setBitmap");
    c.imageId = bitmapId;
    changed(id, Change::State);
}

int Dialog::getBitmap(int id) const {
    // No kind check: any control's image id is returned, including an icon set by setIcon, which
    // uses the same field.
    return ctl(id).imageId;
}

}  // namespace plat::ui
