#pragma once
// Layout templates of a map: the layouts whose name contains the prefix that
// the MEP settings build for one kind (template naming of the wizard and of
// dialog 172).
#include <xgo.h>

#include <string>
#include <vector>

struct MepTemplate {
    std::wstring shown;  // the name without as many leading characters as the prefix has
    std::wstring name;   // the layout's own name, the one to store and open
};

// Layouts of `map` whose name contains `prefix` anywhere, in host order.
// Each keeps its real name: a prefix inside the name cuts the shown text
// from the start, so prefix + shown text may name no layout at all.
std::vector<MepTemplate> FindMepTemplates(XGOMAP map, const std::wstring& prefix);
