/*
 * Runs the page renumbering command. RenumTuile checks the current map and atlas, loads its pages
 * into three row groups with LoadRenumRows, and opens AtlDlgRenumTuile modally. The dialog lists
 * only the shown rows. Each label edit is checked against counts of the numbers in all three
 * groups, then applied at once to the map through RenumberAtlasObject and to every row's side
 * references through ReplaceRenvoiNumber. Accepted edits are already written when the dialog
 * closes, so only the interface update and the map redraw depend on confirmation.
 */
#include "addon/tiles/Renumbering.h"

#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/res/RenumberingDialogTemplate.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/RenvoiTables.h"
#include <xgo_scopes.h>

#include <algorithm>
#include <set>

using namespace plat::ui;

namespace {

constexpr wchar_t kNoMapText[] = L"Aucune carte n'est actuellement active.";
constexpr wchar_t kShownDuplicate[] = L"Une tuile de l'atlas porte ce numéro de page.";
constexpr wchar_t kHiddenDuplicate[] = L"Une tuile invisible de l'atlas porte ce numéro de page.";

// Copies a host list's items in order, with indices counted from 1. A zero list handle gives an
// empty vector without asking the host.
std::vector<XGOOBJECT*> ListItems(XGOMAP map, long list) {
    std::vector<XGOOBJECT*> out;
    const long count = list ? XgoGetListCount(map, list) : 0;
    for (long i = 1; i <= count; ++i)
        out.push_back(XgoGetListItem(map, list, i));
    return out;
}

// Keeps a multiset as counts: adding inserts at 0 and then increments, and a count that falls to
// zero or below removes its entry, so contains() means at least one row still carries the number.
// Example: two rows with "12" give 2; renaming one leaves 1, and renaming the other removes "12".
void Count(std::unordered_map<std::wstring, int>& numbers, const std::wstring& number, int delta) {
    auto it = numbers.try_emplace(number, 0).first;
    it->second += delta;
    if (it->second <= 0) numbers.erase(it);
}

}  // namespace

// ---- the dialog ----------------------------------------------------------------------

AtlDlgRenumTuile::AtlDlgRenumTuile(std::vector<RenumRow> shown, std::vector<RenumRow> hidden,
                                   std::vector<RenumRow> unlisted)
    : Dialog(*FindAddOnDialogTemplate(IDD_RENUM_TUILE)),
      m_shown(std::move(shown)),
      m_hidden(std::move(hidden)),
      m_unlisted(std::move(unlisted)) {
    // Shown numbers and all other numbers are counted apart so that a refusal can say whether the
    // taken number belongs to a visible page or to a hidden one.
    for (const RenumRow& r : m_shown)
        Count(m_shownNumbers, r.number, 1);
    for (const auto* rows : {&m_hidden, &m_unlisted})
        for (const RenumRow& r : *rows)
            Count(m_otherNumbers, r.number, 1);
}

bool AtlDlgRenumTuile::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(GetMenuCaptionForDialog(1315));
    // Seven equal columns share the list's template width, with integer division: a width of 352
    // gives 50 per column.
    const int width = dialogTemplate().find(IDC_RENUM_LIST)->rect.cx / 7;
    int column = 0;
    for (const wchar_t* title : {L"Tuile", L"Modifiée", L"Nord", L"Sud", L"Ouest", L"Est", L"Type"})
        lvInsertColumn(IDC_RENUM_LIST, column++, title, LVCFMT_CENTER, width);
    // Only shown rows enter the list, so list row i is m_shown[i]. FillRow and EndEdit rely on
    // this indexing.
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        lvInsertItem(IDC_RENUM_LIST, static_cast<int>(i), m_shown[i].number);
        FillRow(static_cast<int>(i));
    }
    return true;
}

bool AtlDlgRenumTuile::IsModified(const std::wstring& number) const {
    return std::find(m_modified.begin(), m_modified.end(), number) != m_modified.end();
}

// Rewrites all seven cells of an existing list row from m_shown. The second cell shows X when the
// number is in m_modified.
void AtlDlgRenumTuile::FillRow(int row) {
    const RenumRow& r = m_shown[static_cast<std::size_t>(row)];
    lvSetItemText(IDC_RENUM_LIST, row, 0, r.number);
    lvSetItemText(IDC_RENUM_LIST, row, 1, IsModified(r.number) ? L"X" : L"");
    lvSetItemText(IDC_RENUM_LIST, row, 2, r.nord);
    lvSetItemText(IDC_RENUM_LIST, row, 3, r.sud);
    lvSetItemText(IDC_RENUM_LIST, row, 4, r.ouest);
    lvSetItemText(IDC_RENUM_LIST, row, 5, r.est);
    lvSetItemText(IDC_RENUM_LIST, row, 6, r.type);
}

// A click opens in-place editing of the first selected row. At the end of an edit, returning 1
// makes the list view keep the new label and returning 0 restores the old one.
std::intptr_t AtlDlgRenumTuile::onNotify(int id, int code, NotifyInfo& info) {
    if (id != IDC_RENUM_LIST) return Dialog::onNotify(id, code, info);
    if (code == NM_CLICK) {
        const int row = lvGetNextSelected(IDC_RENUM_LIST, -1);
        if (row >= 0) lvEditLabel(IDC_RENUM_LIST, row);
        return 0;
    }
    if (code == LVN_ENDLABELEDIT) {
        if (!info.text) return 0;  // Escape
        return EndEdit(info.item, *info.text) ? 1 : 0;
    }
    return 0;
}

// Checks run in this order: row index, empty text or the literal "(null)", a ";", a shown
// duplicate, then a hidden or unlisted duplicate. Only after all of them is the row changed.
// Retyping a row's own number is refused as a shown duplicate, because its own count is still
// present.
bool AtlDlgRenumTuile::EndEdit(int row, const std::wstring& text) {
    if (row < 0 || row >= static_cast<int>(m_shown.size())) return false;
    if (text.empty() || text == L"(null)") return false;
    // A ";" would make the number read as several pages in every list: it is
    // refused like a number that is taken, naming hidden tiles only when the
    // numbers it holds are all hidden ones.
    if (text.find(L';') != std::wstring::npos) {
        // Each element is looked up on its own. For "A1;A2" where only A2 belongs to a hidden
        // tile, the hidden-tile warning appears. Any shown element, or no known element at all,
        // gives the shown-page warning.
        bool shownElement = false, otherElement = false;
        for (const std::wstring& element : SplitRenvoiList(text)) {
            shownElement |= m_shownNumbers.contains(element);
            otherElement |= m_otherNumbers.contains(element);
        }
        KvExceptWarn(otherElement && !shownElement ? kHiddenDuplicate : kShownDuplicate).Show();
        return false;
    }
    if (m_shownNumbers.contains(text)) {
        KvExceptWarn(kShownDuplicate).Show();
        return false;
    }
    if (m_otherNumbers.contains(text)) {
        KvExceptWarn(kHiddenDuplicate).Show();
        return false;
    }
    // Example: renaming a row from "A12" to "A13" moves one count from "A12" to "A13", renumbers
    // the page and its pieces, rewrites every reference to "A12" and records "A13" as modified.
    // Because the old count is dropped, a later edit may give "A12" to another row.
    RenumRow& r = m_shown[static_cast<std::size_t>(row)];
    const std::wstring old = r.number;
    r.number = text;
    Count(m_shownNumbers, old, -1);
    Count(m_shownNumbers, text, 1);
    // The page itself is reached through r.object. The old number is still needed to find its
    // bands, cells and associated small tiles.
    RenumberAtlasObject(old, text, r.type, r.object);
    ReplaceRenvoiNumber(old, text);
    // A row renamed twice keeps a single entry in m_modified under its latest number, so its X
    // mark follows it.
    if (auto it = std::find(m_modified.begin(), m_modified.end(), old); it != m_modified.end())
        *it = text;
    else
        m_modified.push_back(text);
    // EndEdit can run before the window exists; in that case only the data changes.
    if (isCreated()) FillRow(row);
    return true;
}

// Walks the four side columns of every row in all three groups. A row whose text changes has the
// matching field written on its own page: the large-tile field for a "Grande" row, the small-tile
// field otherwise. Changed shown rows are collected in a set and redrawn once each at the end.
void AtlDlgRenumTuile::ReplaceRenvoiNumber(const std::wstring& from, const std::wstring& to) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !GetAtlasTypeNumber()) return;
    struct Column {
        std::wstring RenumRow::*text;
        const wchar_t* smallSetting;
        const wchar_t* largeSetting;
    };
    const Column columns[] = {{&RenumRow::nord, L"ChampDPageNord", L"ChampGDPageNord"},
                              {&RenumRow::sud, L"ChampDPageSud", L"ChampGDPageSud"},
                              {&RenumRow::ouest, L"ChampDPageOuest", L"ChampGDPageOuest"},
                              {&RenumRow::est, L"ChampDPageEst", L"ChampGDPageEst"}};
    std::set<int> shownChanged;
    for (const Column& column : columns) {
        for (auto* rows : {&m_shown, &m_hidden, &m_unlisted}) {
            for (std::size_t i = 0; i < rows->size(); ++i) {
                RenumRow& r = (*rows)[i];
                std::wstring& text = r.*column.text;
                if (text.find(from) == std::wstring::npos) continue;  // cheap test before splitting
                // When the match is only part of a longer element, for example "A1" inside "A12",
                // the rebuilt text equals the old one and nothing is written.
                const std::wstring rebuilt = ReplaceRenvoi(text, from, to);
                if (rebuilt == text) continue;
                text = rebuilt;
                SetObjectField(map, r.object, r.type == KvText::Grande ? column.largeSetting : column.smallSetting,
                               rebuilt);
                if (rows == &m_shown) shownChanged.insert(static_cast<int>(i));
            }
        }
    }
    if (isCreated())
        for (int row : shownChanged)
            FillRow(row);
}

// Sets the flag that RenumTuile reads after doModal returns, then empties the list of modified
// numbers.
void AtlDlgRenumTuile::onOK() {
    confirmed = true;
    endDialog(IDOK);
    m_modified.clear();
}

// ---- the map -----------------------------------------------------------------------------

void RenumberAtlasObject(const std::wstring& from, const std::wstring& to, const std::wstring& type,
                         XGOOBJECT* object) {
    // Shows "erreur" and changes nothing when there is no map or atlas name, or when the page
    // subtype does not check out.
    const XGOMAP map = XgoGetCurrentMap();
    if (!map) {
        KvAppMessageBox(L"erreur");
        return;
    }
    xgo::ProgressScope progress(map, 0, "", 0);
    try {
        std::wstring atlas;
        const bool large = type == KvText::Grande;
        short subtype = 0, kind = 0;
        if (!GetCurrentAtlas(map, atlas) || atlas.empty() ||
            !IsAtlasSubTypeCorrect(atlas, large ? L"SousTypeGD" : L"SousTypeD", subtype, kind)) {
            KvAppMessageBox(L"erreur");
            return;
        }
        // A page passed in is used as it is. Otherwise the page is looked up by its old number
        // among small or large tiles, and if none is found the call ends silently.
        XGOOBJECT* page = object ? object : (large ? TrouverGrandeTuile(from) : TrouverTuile(from));
        if (!page) return;
        SetObjectField(map, page, large ? L"ChampGDNumPage" : L"ChampDNumPage", to);
        if (large) {
            // Each small tile associated with the large tile under its old number gets the new
            // number in its association field.
            xgo::ListScope associated(map, TrouverTuileAssocieGD(from));
            for (XGOOBJECT* tile : ListItems(map, associated.get()))
                SetObjectField(map, tile, L"ChampDGrandeTuileAssocie", to);
        }
        // A failure while renaming bands and cells shows its own message. The page number and the
        // associations written before it stay in place.
        try {
            const short bands = GetAtlasSubTypeNumber(atlas, large ? L"SousTypeBGD" : L"SousTypeB");
            const short cells = GetAtlasSubTypeNumber(atlas, large ? L"SousTypeCGD" : L"SousTypeC");
            xgo::ListScope pieces(map, TrouverBandeau(from));
            for (XGOOBJECT* piece : ListItems(map, pieces.get())) {
                // Bands and cells come from one lookup by the old number and are told apart by
                // subtype. Pieces of any other subtype are left alone.
                const short s = XgoGetObjectSubtypeNo(map, piece);
                if (s == bands)
                    SetObjectField(map, piece, large ? L"ChampBGDNumTuile" : L"ChampBNumTuile", to);
                else if (s == cells)
                    SetObjectField(map, piece, large ? L"ChampCGDNumTuile" : L"ChampCNumTuile", to);
            }
        } catch (...) {
            KvAppMessageBox(L"pb renumcarro");
        }
    } catch (...) {
        KvAppMessageBox(L"erreur");
    }
}

// Loads the tables without bands and cells. All large tiles go to shown, ahead of the visible
// small tiles. A small tile's visibility text is compared exactly: "Visible" goes to shown,
// "Invisible" to hidden, and any other text to unlisted.
bool LoadRenumRows(XGOMAP map, const std::wstring& atlasName, std::vector<RenumRow>& shown,
                   std::vector<RenumRow>& hidden, std::vector<RenumRow>& unlisted) {
    RenvoiSchema schema;
    if (!ResolveRenvoiSchema(map, atlasName, schema)) return false;
    RenvoiTables tables;
    LoadRenvoiTables(schema, atlasName, tables, false);
    for (const LargeTileRow& g : tables.large)
        shown.push_back({g.object, g.num, g.nord, g.sud, g.ouest, g.est, KvText::Grande});
    for (const SmallTileRow& t : tables.small) {
        RenumRow row{t.object, t.num, t.nord, t.sud, t.ouest, t.est, KvText::Petite};
        if (t.visibility == KvText::Visible)
            shown.push_back(std::move(row));
        else if (t.visibility == KvText::Invisible)
            hidden.push_back(std::move(row));
        else
            unlisted.push_back(std::move(row));
    }
    return true;
}

// Both the small and the large page subtypes must check out before the table is loaded. A KvExcept
// is shown to the user, and any other exception ends the command silently.
void RenumTuile() {
    try {
        const XGOMAP map = XgoGetCurrentMap();
        std::wstring atlas;
        if (!map || !GetCurrentAtlas(map, atlas) || atlas.empty()) throw KvExceptStop(kNoMapText);
        short subtype = 0, kind = 0;
        if (!IsAtlasSubTypeCorrect(atlas, L"SousTypeD", subtype, kind) ||
            !IsAtlasSubTypeCorrect(atlas, L"SousTypeGD", subtype, kind))
            throw KvExceptStop(L"pb recup uint type number atlas.");
        std::vector<RenumRow> shown, hidden, unlisted;
        if (!LoadRenumRows(map, atlas, shown, hidden, unlisted))
            throw KvExceptStop(L"pb recup uint type number atlas.");
        {
            // The dialog lives in its own scope, so it is destroyed before the map is redrawn.
            AtlDlgRenumTuile dialog(std::move(shown), std::move(hidden), std::move(unlisted));
            dialog.doModal();
            if (!dialog.confirmed) return;
            XgoUpdateInterface();
        }
        XgoRedrawMap(map);
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
}
