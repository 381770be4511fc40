#pragma once
// Fixture for generation tests: a decimetre map (precision 0) with the
// installed settings, one format "T" of 200 x 300 mm with a 10 mm band and
// the scale 1/10000, so that 1 mm of paper is 100 dm on the ground and every
// expected position can be worked out by hand.
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/host/AtlasSchema.h"
#include "tests/addon/host/HostFixture.h"
#include "xgo/include/xgo_host.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

// One band piece or cell as the map holds it.
struct Piece {
    int32_t x1, y1, x2, y2;
    std::wstring label;
    bool operator==(const Piece& o) const = default;
    bool operator<(const Piece& o) const {
        return std::tie(x1, y1, x2, y2, label) < std::tie(o.x1, o.y1, o.x2, o.y2, o.label);
    }
};

inline void PrintTo(const Piece& p, std::ostream* os) {
    *os << "(" << p.x1 << "," << p.y1 << "," << p.x2 << "," << p.y2 << " '"
        << std::string(p.label.begin(), p.label.end()) << "')";
}

class GenerationFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        atlas = CATLAS();
        ui.boxes.clear();
        ui.answer = plat::ui::IDOK;
        SetFormatList({AtlFormat(L"T", 200, 300, 10)});
        SetScaleList({AtlScale(10000)});
        SetCurrentBandPosition(true);
        atlas.NomAtlas = L"Essai";
        atlas.Carte = map;
        atlas.Format = *FindFormat(L"T");
        atlas.Echelle = AtlScale(10000);
        atlas.OrientAtlas = kOrientPortrait;
        atlas.Debord = 100;   // 1 000 dm
        atlas.DebordV = 200;  // 2 000 dm
        atlas.AtlasOriente = false;
        atlas.SensNumerotation = NumberingDirection::Normal;
        atlas.PremiereColonne = 10;
        atlas.PremiereLigne = 10;
        atlas.CarroX = 4;
        atlas.CarroY = 5;
    }
    void TearDown() override {
        SetCurrentBandPosition(true);
        ClearActiveAtlasRecord();
        SetFormatList({});
        SetScaleList({});
        HostFixture::TearDown();
    }

    // A fresh map and atlas inside one test (for tables of cases).
    void restart() {
        TearDown();
        SetUp();
    }

    // Structure and P object of the atlas, then its pages over the extent
    // (stored coordinates).
    void generate(int32_t nox, int32_t noy, int32_t sex, int32_t sey) {
        ASSERT_TRUE(atlas.CRE_GenererStructure());
        ASSERT_TRUE(atlas.CreateAtlasPObject());
        atlas.NOX = nox;
        atlas.NOY = noy;
        atlas.SEX = sex;
        atlas.SEY = sey;
        ASSERT_TRUE(atlas.GEN_CreerTuiles());
    }

    std::vector<XGOOBJECT*> objectsOf(const wchar_t* subtypeSetting) const {
        const short subtype = subtypeNo(atlas.NomAtlas, subtypeSetting);
        std::vector<XGOOBJECT*> out;
        for (long i = 1; i <= XgoHostGetObjectCount(map); ++i) {
            XGOOBJECT* o = XgoHostGetObjectAt(map, i);
            if (XgoGetObjectSubtypeNo(map, o) == subtype) out.push_back(o);
        }
        return out;
    }

    // Pieces of a subtype with the field `labelSetting`, restricted to those
    // whose page number field `pageSetting` equals `page` (all when empty).
    std::vector<Piece> pieces(const wchar_t* subtypeSetting, const wchar_t* labelSetting, const wchar_t* pageSetting,
                              const std::wstring& page = {}) const {
        std::vector<Piece> out;
        for (XGOOBJECT* o : objectsOf(subtypeSetting)) {
            if (!page.empty() && field(o, pageSetting) != page) continue;
            Piece p{};
            XgoGetObjectBox(map, o, &p.x1, &p.y1, &p.x2, &p.y2);
            p.label = field(o, labelSetting);
            out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<Piece> bands(const std::wstring& page = {}) const {
        return pieces(L"SousTypeB", L"ChampBNumBordure", L"ChampBNumTuile", page);
    }
    std::vector<Piece> cells(const std::wstring& page = {}) const {
        return pieces(L"SousTypeC", L"ChampCNumCarro", L"ChampCNumTuile", page);
    }

    XGOOBJECT* page(const std::wstring& number) const {
        for (XGOOBJECT* o : objectsOf(L"SousTypeD"))
            if (field(o, L"ChampDNumPage") == number) return o;
        return nullptr;
    }

    static std::vector<Piece> sorted(std::vector<Piece> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    CATLAS atlas;
};
