// The batch host with the add-on, the registry tool and the administration
// program's registry object write the one registry file at the same time,
// each its own key, many times: every value is there at the end.
#include "fmtadm/RegistryObject.h"
#include "platform/registry/Registry.h"
#include "tests/faults/FaultFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace faults {
namespace {

using testsupport::readFile;

std::wstring valueName(int i) {
    return L"v" + std::to_wstring(i);
}

std::wstring valueText(const std::wstring& writer, int i) {
    return writer + L" " + std::to_wstring(i);
}

TEST_F(FaultTest, HostToolAndAdministrationProgramWritingAtOnceLoseNothing) {
    constexpr int kHostValues = 60, kToolValues = 25, kProgramValues = 60;
    const std::wstring hostKey = L"Software\\KV\\OrvalisV47\\Essais\\Hote";
    const std::wstring toolKey = L"Software\\KV\\Index\\Essais";
    const std::wstring programKey = L"Software\\KV\\OrvalisV47\\Essais\\Administration";

    // Two batch hosts, each starting the add-on and then setting its values.
    std::vector<std::unique_ptr<ChildProcess>> hosts;
    for (const char* name : {"A", "B"}) {
        std::string script;
        for (int i = 0; i < kHostValues; ++i)
            script += "registry set Software\\KV\\OrvalisV47\\Essais\\Hote " + std::string(name) + std::to_string(i) +
                      " \"hote " + name + " " + std::to_string(i) + "\"\n";
        hosts.push_back(std::make_unique<ChildProcess>(xgorun(script, std::string("host") + name + ".xgs")));
    }
    // The registry tool, one process per value.
    std::thread tool([&] {
        for (int i = 0; i < kToolValues; ++i) {
            ChildProcess p(regtool(
                {"set", "HKCU\\Software\\KV\\Index\\Essais", "v" + std::to_string(i), "outil " + std::to_string(i)}));
            EXPECT_TRUE(p.exitedWith(0)) << p.output();
        }
    });
    // The administration program's registry object, from this process.
    plat::Registry registry(registryFile());
    RegistryObject program(registry);
    for (int i = 0; i < kProgramValues; ++i) {
        const long rc = program.RegWrite(plat::Hive::CurrentUser, QString::fromStdWString(programKey),
                                         QString::fromStdWString(valueName(i)),
                                         QString::fromStdWString(valueText(L"administration", i)), kRegSz);
        EXPECT_EQ(rc, kRegOk) << program.LastRegError.toStdString();
    }
    tool.join();
    for (auto& host : hosts)
        EXPECT_TRUE(host->exitedWith(0)) << host->output();

    plat::RegParseError error;
    const auto content = plat::parseRegText(readFile(registryFile()), &error);
    ASSERT_TRUE(content) << "line " << error.line << ": " << error.reason;
    const auto& keys = content->hives.at(plat::Hive::CurrentUser).keys;
    auto valuesOf = [&](const std::wstring& key) {
        auto it = keys.find(key);
        return it == keys.end() ? plat::RegKeyData{}.values : it->second.values;
    };
    const auto host = valuesOf(hostKey), tools = valuesOf(toolKey), admin = valuesOf(programKey);
    EXPECT_EQ(host.size(), 2u * kHostValues);
    for (const wchar_t* name : {L"A", L"B"})
        for (int i = 0; i < kHostValues; ++i) {
            const auto v = host.find(name + std::to_wstring(i));
            ASSERT_NE(v, host.end());
            EXPECT_EQ(v->second, plat::RegValue::str(valueText(L"hote " + std::wstring(name), i)));
        }
    EXPECT_EQ(tools.size(), std::size_t(kToolValues));
    for (int i = 0; i < kToolValues; ++i) {
        const auto v = tools.find(valueName(i));
        ASSERT_NE(v, tools.end());
        EXPECT_EQ(v->second, plat::RegValue::str(valueText(L"outil", i)));
    }
    EXPECT_EQ(admin.size(), std::size_t(kProgramValues));
    for (int i = 0; i < kProgramValues; ++i) {
        const auto v = admin.find(valueName(i));
        ASSERT_NE(v, admin.end());
        EXPECT_EQ(v->second, plat::RegValue::str(valueText(L"administration", i)));
    }
    // The installed settings are still all there, and no writer left a temporary.
    EXPECT_FALSE(valuesOf(L"Software\\KV\\OrvalisV47\\Types").empty());
    EXPECT_TRUE(temporariesOf(registryFile().parent_path(), registryFile().filename().string()).empty());
}

}  // namespace
}  // namespace faults
