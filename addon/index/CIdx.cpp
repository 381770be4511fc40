#include "addon/index/CIdx.h"

#include "platform/registry/Registry.h"

namespace {

// A separator value replaces the default only when it fits the 64-byte
// buffer it has always been read into (31 characters and the terminator).
void readSeparator(const wchar_t* name, std::wstring& separator) {
    constexpr size_t kMaxChars = 64 / sizeof(char16_t) - 1;
    const auto value = plat::Registry::current().get(kIndexSettingsKey, name);
    if (!value) return;
    if (value->type != plat::RegType::String && value->type != plat::RegType::ExpandString) return;
    if (value->text.size() > kMaxChars) return;
    separator = value->text;
}

}  // namespace

CIdx::CIdx(XGOMAP map) : m_map(map ? map : XgoGetCurrentMap()) {
    readSeparator(L"ColSep", m_columnSeparator);
    readSeparator(L"ValSep", m_valueSeparator);
}
