#pragma once
// Whether a typed atlas name can be used. The name goes into subtype, label
// layer and tab names the host keeps in its ANSI code page, and into the
// names of files written for the atlas (exports, appearance files), so it
// must survive both; anything else would leave structures the add-on can
// no longer find.
#include <optional>
#include <string>

// Empty when `name` can name an atlas; otherwise the message to show.
std::optional<std::wstring> AtlasNameProblem(const std::wstring& name);
