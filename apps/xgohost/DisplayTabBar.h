#pragma once
// The display tabs of the current map above the map view: one tab per
// stored visibility set, the current one raised; choosing a tab asks the
// host to select it. Hidden while the map has no tab.
#include <QTabBar>

#include <functional>

#include <xgo.h>

namespace xgohost {

class DisplayTabBar : public QTabBar {
public:
    explicit DisplayTabBar(QWidget* parent);

    // Shows the tabs of `map` (none for a null map).
    void showTabsOf(XGOMAP map);
    // Tab number (XgoSelectTab) of the tab at `index`, 0 when none.
    long numberAt(int index) const;

    // The user chose the tab of this number.
    std::function<void(long number)> onChosen;

private:
    bool m_filling = false;
};

}  // namespace xgohost
