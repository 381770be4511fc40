#pragma once
// Fixture for tile management tests: the atlas "Essai" created in a fresh
// map and made active, and helpers that lay small tiles, large tiles, bands
// and cells on a hand-made grid (row r from the north, column c from the
// west, both from 1; each small tile is 100 x 100 stored units).
#include "addon/atlas/AtlasList.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/tiles/CrossReferences.h"
#include "tests/addon/host/HostFixture.h"
#include "xgo/include/xgo_host.h"

#include <string>
#include <vector>

class TilesFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(CreateAtlasStructure(kAtlas));
        SetCurrentMap(map, kAtlas);
    }
    void TearDown() override {
        ClearActiveAtlasRecord();
        HostFixture::TearDown();
    }

    // A fresh map and atlas inside one test (for tables of cases).
    void restart() {
        TearDown();
        SetUp();
    }

    static constexpr const wchar_t* kAtlas = L"Essai";
    static constexpr int32_t kSide = 100;

    static std::wstring ident(int r, int c) { return FormatGridIndex(r, c); }

    // A small tile at (r, c); visibility "Visible" unless given.
    XGOOBJECT* tile(int r, int c, const std::wstring& number, const std::wstring& visibility = KvText::Visible) {
        return createSquare(
            kAtlas, L"SousTypeD", (c - 1) * kSide, -(r - 1) * kSide, kSide,
            {{L"ChampDNumPage", number}, {L"ChampDIndentInterne", ident(r, c)}, {L"ChampDIsInvisible", visibility}});
    }

    // A grid of rows x columns visible tiles numbered "RC" from (1, 1)
    // ("11", "12", ...); answers them row by row.
    std::vector<std::vector<XGOOBJECT*>> grid(int rows, int columns) {
        std::vector<std::vector<XGOOBJECT*>> out(rows + 1, std::vector<XGOOBJECT*>(columns + 1, nullptr));
        for (int c = 1; c <= columns; ++c)
            for (int r = 1; r <= rows; ++r)
                out[r][c] = tile(r, c, std::to_wstring(r) + std::to_wstring(c));
        return out;
    }

    // A large tile over the square of n x n small tiles from (r1, c1).
    XGOOBJECT* largeTile(int r1, int c1, int n, const std::wstring& number) {
        return createSquare(kAtlas, L"SousTypeGD", (c1 - 1) * kSide, -(r1 - 1) * kSide, n * kSide,
                            {{L"ChampGDNumPage", number},
                             {L"ChampGDRapport", std::to_wstring(n)},
                             {L"ChampGDIndentRenvoiNO", ident(r1 - 1, c1 - 1)},
                             {L"ChampGDIndentRenvoiNE", ident(r1 - 1, c1 + n)},
                             {L"ChampGDIndentRenvoiSO", ident(r1 + n, c1 - 1)},
                             {L"ChampGDIndentRenvoiSE", ident(r1 + n, c1 + n)}});
    }

    // A band (B) or cell (C) of a small tile, or of a large tile (BGD, CGD).
    XGOOBJECT* piece(const wchar_t* subtypeSetting, const wchar_t* numSetting, const wchar_t* identSetting,
                     const std::wstring& number, const std::wstring& identText) {
        return createSquare(kAtlas, subtypeSetting, 0, 0, 10, {{numSetting, number}, {identSetting, identText}});
    }
    XGOOBJECT* band(const std::wstring& number, const std::wstring& identText) {
        return piece(L"SousTypeB", L"ChampBNumTuile", L"ChampBIndentInterne", number, identText);
    }
    XGOOBJECT* cell(const std::wstring& number, const std::wstring& identText) {
        return piece(L"SousTypeC", L"ChampCNumTuile", L"ChampCIndentInterne", number, identText);
    }

    // "nord|sud|est|ouest|associated" of a small tile.
    std::wstring sides(XGOOBJECT* o) const {
        return field(o, L"ChampDPageNord") + L"|" + field(o, L"ChampDPageSud") + L"|" + field(o, L"ChampDPageEst") +
               L"|" + field(o, L"ChampDPageOuest") + L"|" + field(o, L"ChampDGrandeTuileAssocie");
    }
    // "nord|sud|est|ouest" of a large tile.
    std::wstring largeSides(XGOOBJECT* o) const {
        return field(o, L"ChampGDPageNord") + L"|" + field(o, L"ChampGDPageSud") + L"|" + field(o, L"ChampGDPageEst") +
               L"|" + field(o, L"ChampGDPageOuest");
    }
    void setSides(XGOOBJECT* o, const std::wstring& nord, const std::wstring& sud, const std::wstring& est,
                  const std::wstring& ouest, const std::wstring& assoc = {}) {
        SetObjectField(map, o, L"ChampDPageNord", nord);
        SetObjectField(map, o, L"ChampDPageSud", sud);
        SetObjectField(map, o, L"ChampDPageEst", est);
        SetObjectField(map, o, L"ChampDPageOuest", ouest);
        SetObjectField(map, o, L"ChampDGrandeTuileAssocie", assoc);
    }

    // Every object of a subtype of the atlas, in creation order.
    std::vector<XGOOBJECT*> objectsOf(const wchar_t* subtypeSetting) const {
        const short subtype = subtypeNo(kAtlas, subtypeSetting);
        std::vector<XGOOBJECT*> out;
        for (long i = 1; i <= XgoHostGetObjectCount(map); ++i) {
            XGOOBJECT* o = XgoHostGetObjectAt(map, i);
            if (XgoGetObjectSubtypeNo(map, o) == subtype) out.push_back(o);
        }
        return out;
    }

    // A new host list of the objects; the caller frees it.
    long listOf(const std::vector<XGOOBJECT*>& objects) const {
        const long list = XgoCreateList(map);
        for (XGOOBJECT* o : objects)
            XgoAddToList(map, list, o);
        return list;
    }
};
