#pragma once
// Fixture for the layout, display and printing commands: the dialog fixture's
// map, settings and scripted user, an active A4 portrait atlas "Nord" with its
// parameter object, layouts read from descriptions, and the host's messages.
#include "addon/print/AtlDlgCreateMEP.h"
#include "tests/addon/dialogs/DialogFixture.h"
#include "tests/support/TempFolder.h"
#include "xgo/include/xgo_host.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <string>
#include <vector>

struct MessageHooks : xgo::HostHooks {
    std::vector<std::wstring> messages;
    void showMessage(const std::wstring& text) override { messages.push_back(text); }
};

class PrintFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        xgo::Services::setHooks(&hooks);
        makeAtlas(L"Nord", L"Portrait", false);
        parameters = FindAtlasParameterObject(L"Nord");
        ASSERT_NE(parameters, nullptr);
    }
    void TearDown() override {
        xgo::Services::setHooks(nullptr);
        DialogFixture::TearDown();
    }

    // A layout of that name with a text block and a map block `mapBlock`.
    long layout(const std::string& name, const std::string& mapBlock = "CartePage", const std::string& title = "") {
        const auto path = folder / "layout.xml";
        testsupport::writeFile(path, "<layout name=\"" + name +
                                         "\" width=\"210\" height=\"297\">\n"
                                         "  <text name=\"Titre\" x=\"10\" y=\"10\" width=\"190\" height=\"12\">" +
                                         (title.empty() ? name : title) +
                                         "</text>\n"
                                         "  <map name=\"" +
                                         mapBlock +
                                         "\" x=\"10\" y=\"30\" width=\"190\" height=\"250\" scale=\"25000\"/>\n"
                                         "</layout>\n");
        const long number = XgoHostImportLayout(map, path.c_str(), nullptr);
        EXPECT_NE(number, 0) << name;
        return number;
    }

    std::wstring parameter(const wchar_t* setting) const {
        std::wstring text;
        GetObjectField(map, parameters, setting, text);
        return text;
    }

    MessageHooks hooks;
    testsupport::TempFolder folder;
    XGOOBJECT* parameters = nullptr;
};
