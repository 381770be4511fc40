#include "apps/xgohost/DisplayTabBar.h"

#include <string>

#include <xgo_host.h>

namespace xgohost {

DisplayTabBar::DisplayTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("displayTabs"));
    setExpanding(false);
    setDocumentMode(true);
    hide();
    // A click, not a change of the current index: the first tab is raised
    // before any was chosen and must still be choosable.
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (m_filling || index < 0 || !onChosen) return;
        onChosen(numberAt(index));
    });
}

void DisplayTabBar::showTabsOf(XGOMAP map) {
    m_filling = true;
    while (count() > 0)
        removeTab(0);
    const long tabs = map ? XgoHostGetTabCount(map) : 0;
    const long current = map ? XgoHostGetCurrentTab(map) : 0;
    for (long i = 1; i <= tabs; ++i) {
        char name[512] = {};
        const long number = XgoHostGetTabAt(map, i, name, sizeof name);
        if (!number) continue;
        const int index = addTab(QString::fromUtf8(name));
        setTabData(index, static_cast<qlonglong>(number));
        if (number == current) setCurrentIndex(index);
    }
    m_filling = false;
    setVisible(count() > 0);
}

long DisplayTabBar::numberAt(int index) const {
    return index >= 0 && index < count() ? static_cast<long>(tabData(index).toLongLong()) : 0;
}

}  // namespace xgohost
