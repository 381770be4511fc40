#pragma once
// Fixture for page printing: a generated atlas "Essai" of 3 x 3 pages (the
// generation fixture's format T, 1/10000, bands north and west outside the
// overlap), made active, its page layout the installed A4 portrait template,
// a clock that runs a hook at each sleep (the wait before each sheet), and
// print runs to PNG or PDF in a temporary folder.
#include "addon/host/Finders.h"
#include "addon/print/PagePrint.h"
#include "platform/clock/Clock.h"
#include "tests/addon/generation/GenerationFixture.h"
#include "tests/support/TempFolder.h"
#include "xgo/include/xgo_host.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// Virtual time with a hook run at each sleep, before time moves on.
class HookClock : public plat::Clock {
public:
    TimePoint now() const override { return TimePoint(std::chrono::seconds(1700000000)) + m_mono; }
    std::chrono::nanoseconds monotonic() const override { return m_mono; }
    void sleepFor(std::chrono::milliseconds duration) override {
        ++sleeps;
        if (onSleep) onSleep();
        m_mono += duration;
    }
    std::function<void()> onSleep;
    int sleeps = 0;

private:
    std::chrono::nanoseconds m_mono{0};
};

class PagePrintFixture : public GenerationFixture {
protected:
    void SetUp() override {
        GenerationFixture::SetUp();
        ResetPrintRunSettings();
        clock->onSleep = nullptr;
        plat::setCurrentClock(clock);
        int32_t netH = 0, netW = 0;
        atlas.PAR_CalculerTailleUtile(L"Non", netH, netW);
        generate(0, 100000 - 3 * netH, 3 * netW, 100000);
        SetCurrentMap(map, atlas.NomAtlas);
        parameters = objectsOf(L"SousTypeP").at(0);
        const std::string path = std::string(ATLAS_CONFIG_DIR) + "/layouts/Modele_Page_A4_Portrait.xml";
        ASSERT_NE(XgoHostImportLayout(map, path.c_str(), nullptr), 0);
        SetObjectField(map, parameters, L"ChampPMEPPag", L"Modele_Page_A4_Portrait");
    }
    void TearDown() override {
        if (printing) XgoHostEndPrint();
        printing = false;
        plat::setCurrentClock(nullptr);
        ResetPrintRunSettings();
        GenerationFixture::TearDown();
    }

    // Page of row r, column c (from 1).
    XGOOBJECT* at(int r, int c) const {
        return page(atlas.GEN_NumeroPage(atlas.PremiereColonne, atlas.PremiereLigne, c - 1, r - 1));
    }

    bool begin(long format = XGO_PRINT_PNG, long dpi = 20, const std::string& name = "sheet.png") {
        printing = XgoHostBeginPrint((folder / name).c_str(), format, dpi) != 0;
        return printing;
    }
    // Number of sheets printed.
    long end() {
        printing = false;
        return XgoHostEndPrint();
    }

    bool visible(XGOOBJECT* o) const { return XgoHostGetObjectVisible(map, o) == 1; }

    std::shared_ptr<HookClock> clock = std::make_shared<HookClock>();
    XGOOBJECT* parameters = nullptr;
    testsupport::TempFolder folder;
    bool printing = false;
};
