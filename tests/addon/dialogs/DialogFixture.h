#pragma once
// Fixture for the atlas definition dialogs: a host session with one empty
// decimetre map, the installed settings (formats A0-A5, scales 1/1000 to
// 1/100000) in a temporary registry, and a scripted user.
#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/shell/CarroyageApp.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UserInput.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.emplace().map();
        ASSERT_NE(map, nullptr);
        LoadFormats();
        LoadScales();
        SetAddOnTitle(L"Orvalis 4.x");
        SetCurrentBandPosition(true);
    }
    void TearDown() override {
        TheApp().CloseWizard();
        SetCurrentBandPosition(true);
        ClearActiveAtlasRecord();
        SetFormatList({});
        SetScaleList({});
        SetAddOnTitle(L"Exception");
        session.reset();
    }

    // An atlas with its structure and P object, made the active one.
    void makeAtlas(const std::wstring& name, const std::wstring& orientation, bool oriented) {
        CATLAS atlas;
        atlas.NomAtlas = name;
        atlas.Carte = map;
        atlas.OrientAtlas = ParseOrientation(orientation);
        atlas.AtlasOriente = oriented;
        atlas.Format = *FindFormat(L"A4");
        atlas.Echelle = AtlScale(25000);
        atlas.Debord = 1000;
        atlas.DebordV = 1000;
        atlas.CarroX = 2;
        atlas.CarroY = 3;
        ASSERT_TRUE(atlas.CRE_GenererStructure());
        ASSERT_TRUE(atlas.CreateAtlasPObject());
        SetCurrentMap(map, name);
    }

    CATLAS readAtlas(const std::wstring& name) const {
        CATLAS atlas;
        atlas.NomAtlas = name;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        return atlas;
    }

    // Texts of the message boxes shown so far.
    std::vector<std::wstring> boxTexts() const { return user.boxTexts(); }

    testsupport::ScopedRegistry reg{true};
    plat::ScopedVirtualClock clock;
    testsupport::ScopedScriptedUser user;
    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
};
