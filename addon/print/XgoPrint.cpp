/*
 * Wraps the host's layout calls behind XgoPrint: the constructor opens a layout of the map, and
 * the public methods either check m_layout themselves or reach a block through FindBlock, which
 * yields null without a layout, so they then fail quietly. Wide strings reach the host as narrow
 * text through plat::toAnsi and come back through plat::fromAnsi. The scale, centre, shown and
 * extent properties are touched only after XgoBlockPropertySize reports their exact size. Each
 * text write is followed by WalkTextBlocks. FillFieldBlocks combines the pieces: it walks every
 * block, keeps the text blocks named between percent signs and writes the object's field into
 * each.
 */
#include "addon/print/XgoPrint.h"

#include "addon/base/KvExcept.h"
#include "addon/host/FieldAccess.h"
#include "platform/codepage/CodePage.h"

#include <cstring>
#include <vector>

namespace {

// Every name and text sent to the host passes through this one conversion, so lookups and writes
// use the same code page.
std::string Narrow(const std::wstring& text) {
    return plat::toAnsi(text);
}

}  // namespace

// m_layout stays null when the map is null or XgoOpenLayout returns null; IsValid then reports
// false.
XgoPrint::XgoPrint(XGOMAP map, const std::wstring& layoutName) : m_map(map) {
    if (map) m_layout = XgoOpenLayout(map, Narrow(layoutName).c_str());
}

// A missing layout returns here, so callers that go through FindBlock need no layout check of
// their own.
XGOBLOCK XgoPrint::FindBlock(const std::wstring& blockName) const {
    if (!m_layout) return nullptr;
    return XgoFindLayoutBlock(m_layout, Narrow(blockName).c_str());
}

std::wstring XgoPrint::BlockName(XGOBLOCK block) const {
    // The first call, with a null buffer, asks only for the length; the buffer gets one more
    // zeroed char for the terminator.
    const long length = XgoLayoutBlockName(m_layout, block, nullptr, 0);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    XgoLayoutBlockName(m_layout, block, buffer.data(), length + 1);
    // strlen rather than the reported length: if the host writes fewer characters, the zero-filled
    // buffer still ends the string at the right place.
    return plat::fromAnsi(std::string_view(buffer.data(), std::strlen(buffer.data())));
}

// The host's own layout walk after a text change: each text block's name is
// asked for, which keeps the host's view of the blocks current.
void XgoPrint::WalkTextBlocks() const {
    if (!m_layout) return;
    // Blocks are numbered from 1 to count inclusive; SetLegendArea and FillFieldBlocks loop the
    // same way.
    const long count = XgoLayoutBlockCount(m_layout);
    for (long i = 1; i <= count; ++i) {
        XGOBLOCK block = XgoLayoutBlockAt(m_layout, i);
        if (block && XgoLayoutBlockKind(m_layout, block) == kBlockKindText)
            XgoLayoutBlockName(m_layout, block, nullptr, 0);
    }
}

bool XgoPrint::SetBlockText(const std::wstring& blockName, const std::wstring& text) {
    bool set = false;
    if (XGOBLOCK block = FindBlock(blockName)) {
        // Text after the first NUL is dropped before narrowing. The size sent counts the
        // terminator, as the text property takes length + 1.
        const std::string narrow = Narrow(text.substr(0, text.find(L'\0')));
        set = XgoSetBlockProperty(m_layout, block, kBlockPropertyText, static_cast<long>(narrow.size() + 1),
                                  narrow.c_str()) != 0;
    }
    // Runs whether or not the block was found or the write accepted.
    WalkTextBlocks();
    return set;
}

bool XgoPrint::ShowBlock(const std::wstring& blockName, bool shown) {
    XGOBLOCK block = FindBlock(blockName);
    // The shown property is an int32 flag, so the bool is widened to exactly four bytes before the
    // size check.
    const int32_t value = shown ? 1 : 0;
    return block && XgoBlockPropertySize(m_layout, block, kBlockPropertyShown) == static_cast<long>(sizeof value) &&
           XgoSetBlockProperty(m_layout, block, kBlockPropertyShown, sizeof value, &value) != 0;
}

// Writes nothing. Only the walk runs, and the false result tells the caller that no text was set.
bool XgoPrint::KeepBlockText(const std::wstring&) {
    WalkTextBlocks();
    return false;
}

bool XgoPrint::SetMapBlockScale(const std::wstring& blockName, double value) {
    XGOBLOCK block = FindBlock(blockName);
    if (!block) return false;
    if (XgoBlockPropertySize(m_layout, block, kBlockPropertyScale) != static_cast<long>(sizeof value)) return false;
    return XgoSetBlockProperty(m_layout, block, kBlockPropertyScale, sizeof value, &value) != 0;
}

bool XgoPrint::SetMapBlockCentre(const std::wstring& blockName, int32_t x, int32_t y) {
    XGOBLOCK block = FindBlock(blockName);
    if (!block) return false;
    const auto set = [&](long property, int32_t value) {
        return XgoBlockPropertySize(m_layout, block, property) == static_cast<long>(sizeof value) &&
               XgoSetBlockProperty(m_layout, block, property, sizeof value, &value) != 0;
    };
    // && short-circuits, so a refusal on x leaves y untouched, while a refusal on y leaves x
    // already changed.
    return set(kBlockPropertyCentreX, x) && set(kBlockPropertyCentreY, y);
}

bool XgoPrint::SetLegendArea(const XGORECT& area, const std::wstring& leaveOutType) {
    if (!m_layout) return false;
    const int32_t box[4] = {area.x1, area.y1, area.x2, area.y2};
    const std::string type = plat::toAnsi(leaveOutType);
    bool any = false;
    for (long i = 1, n = XgoLayoutBlockCount(m_layout); i <= n; ++i) {
        XGOBLOCK block = XgoLayoutBlockAt(m_layout, i);
        // Blocks of any other kind are passed over.
        if (XgoLayoutBlockKind(m_layout, block) != kBlockKindLegend) continue;
        // The area is written before the leave-out type. The first refusal returns false at once,
        // and legends already set keep their new values.
        if (!XgoSetBlockProperty(m_layout, block, kBlockPropertyLegendArea, sizeof box, box) ||
            !XgoSetBlockProperty(m_layout, block, kBlockPropertyLegendLeaveOut, long(type.size() + 1), type.c_str()))
            return false;
        any = true;
    }
    return any;
}

bool XgoPrint::GetMapBlockExtent(const std::wstring& blockName, BlockExtent& extent) {
    XGOBLOCK block = FindBlock(blockName);
    if (!block) return false;
    // The layout is refreshed before reading, so the extent follows any scale or centre set
    // earlier through this object.
    XgoRefreshLayout(m_layout, 1, 1);
    int32_t values[4] = {0, 0, 0, 0};
    const bool read = XgoBlockPropertySize(m_layout, block, kBlockPropertyExtent) == static_cast<long>(sizeof values) &&
                      XgoGetBlockProperty(m_layout, block, kBlockPropertyExtent, sizeof values, values) != 0;
    if (!read) {
        KvAppMessageBox(L"Problème lors du calcul de l'emprise du bloc carte du TA");
        return false;
    }
    // The four values are kept in the order the host gives them.
    extent = {values[0], values[1], values[2], values[3]};
    return true;
}

bool XgoPrint::SaveAs(const std::wstring& name) {
    return m_layout && XgoSaveLayoutAs(m_layout, Narrow(name).c_str()) != 0;
}

bool XgoPrint::Print() {
    return m_layout && XgoPrintLayout(m_layout) != 0;
}

bool XgoPrint::AddLink(const std::wstring& blockName, const XGORECT* box, const std::wstring& target) {
    XGOBLOCK block = FindBlock(blockName);
    // box is passed on as given, null included.
    return block && XgoAddPrintLink(m_layout, block, box, Narrow(target).c_str()) != 0;
}

void XgoPrint::FillFieldBlocks(XGOMAP map, XGOOBJECT* object) {
    if (!map || !object || !m_layout) return;
    try {
        const long count = XgoLayoutBlockCount(m_layout);
        for (long i = 1; i <= count; ++i) {
            XGOBLOCK block = XgoLayoutBlockAt(m_layout, i);
            if (!block) continue;
            const long kind = XgoLayoutBlockKind(m_layout, block);
            const std::wstring name = BlockName(block);
            // A name needs at least three characters, so "%%" is skipped while "%Nom%" yields the
            // field name "Nom".
            if (kind != kBlockKindText || name.size() <= 2 || name.front() != L'%' || name.back() != L'%') continue;
            std::wstring value;
            // value starts empty and is written whatever GetObjectFieldText returns, so a field it
            // cannot fill clears the block's text.
            GetObjectFieldText(map, object, name.substr(1, name.size() - 2), value);
            // SetBlockText finds the block again by name and walks all text blocks after each
            // write, once per field block.
            SetBlockText(name, value);
        }
    } catch (...) {
        KvAppMessageBox(L"Erreur lors de la mise à jour dynamique des blocs textes !");
    }
}
