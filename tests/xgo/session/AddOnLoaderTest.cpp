/*
 * Checks the add-on list format and the loader built on it: parseAddOnList turns text into named
 * module paths or fails with a line-numbered message, loadAddOnList loads each listed module and
 * reports those it cannot, and startAddOns then lets the loaded modules add menu items and receive
 * events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "SessionFixture.h"
#include "tests/support/TempFolder.h"
#include "xgo/session/AddOnList.h"

namespace {

TEST(AddOnList, ParsesSectionEntriesAndRejectsBadLines) {
    // Only the [addons] section counts, and its name matches regardless of case; entries of other
    // sections, comment lines, and the spaces and carriage return around a name or path are
    // skipped, and the leading escaped bytes do not stop the parse.
    const auto ok = xgo::parseAddOnList(
        "\xEF\xBB\xBF; installed add-ons\n[Other]\nX=ignored.so\n[addons]\n  ORVALISV47 = OrvalisV47.xgo \r\n# "
        "c\nSecond=/abs/two.xgo\n");
    ASSERT_TRUE(ok.has_value());
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0].name, L"ORVALISV47");
    EXPECT_EQ((*ok)[0].path, "OrvalisV47.xgo");
    EXPECT_EQ((*ok)[1].path, "/abs/two.xgo");
    // Empty text is a valid, empty list rather than a failure.
    EXPECT_TRUE(xgo::parseAddOnList("")->empty());

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"A=a.xgo\n", "line 1"},  // outside a section
        {"[AddOns]\nnoequals\n", "line 2"},
        {"[AddOns]\n=a.xgo\n", "empty section name"},
        {"[AddOns]\nA=\n", "empty module path"},
        {"[AddOns]\nA=a\na=b\n", "already listed on line 2"},  // names are case-insensitive
        {"[AddOns\n", "unterminated"},
    };
    for (const auto& c : bad) {
        std::string error;
        EXPECT_FALSE(xgo::parseAddOnList(c.text, &error).has_value()) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

using AddOnLoaderTest = SessionTest;

TEST_F(AddOnLoaderTest, LoadsModulesFromTheListAndStartsThem) {
    namespace fs = std::filesystem;
    testsupport::TempFolder folder("xgo_addons");
    const fs::path& dir = folder.path();
    const fs::path module = TEST_ADDON_MODULE;
    fs::copy_file(module, dir / "TestModule.xgo", fs::copy_options::overwrite_existing);
    {
        std::ofstream list(dir / "addons.ini");
        list << "[AddOns]\nTESTMOD=TestModule.xgo\nMISSING=nowhere.xgo\n";
    }
    std::vector<std::string> errors;
    // One of the two entries loads; the missing module is reported by name in errors and does not
    // stop the rest.
    EXPECT_EQ(services().loadAddOnList((dir / "addons.ini").string(), {}, &errors), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("MISSING"), std::string::npos);

    services().startAddOns();
    const xgo::MenuTree::Item* item = services().menus().findCommand(777);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->owner, L"TESTMOD");
    // load, ready, then this event: the module's third.
    EXPECT_EQ(XgoSendAddOnEvent("testmod", 1000, 5), 3005);

    std::string error;
    EXPECT_FALSE(services().addOns().loadModule(L"NOSYM", "libc.so.6", &error));
    EXPECT_NE(error.find("GeoConceptAdd"), std::string::npos);
}

}  // namespace
