#pragma once
// Shared pieces of the fmtadm tests: one QApplication per test program, a
// registry in a fresh temporary file, and a message function that records
// every message instead of showing a modal box.
#include "fmtadm/MGlobal.h"
#include "platform/registry/Registry.h"
#include "tests/support/QtTyping.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "fmtadm_tests";
        static char* argv[] = {name, nullptr};
        // Run by hand, the tests still need no display.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

struct ShownMessage {
    QString text;
    QString title;
    MessageIcon icon;
};

using Values = std::map<std::wstring, std::wstring>;  // value name -> data as text ("dword:N" for numbers)

class FmtAdmTest : public ::testing::Test {
protected:
    FmtAdmTest() {
        m_registry = std::make_unique<plat::Registry>(registryFile());
        m_global = std::make_unique<MGlobal>(
            *m_registry, [this](QWidget*, const QString& text, const QString& title, MessageIcon icon) {
                messages.push_back({text, title, icon});
            });
    }
    ~FmtAdmTest() override {
        m_global.reset();
        m_registry.reset();
    }

    plat::Registry& registry() { return *m_registry; }
    MGlobal& global() { return *m_global; }
    const std::filesystem::path& dir() const { return m_folder.path(); }
    std::filesystem::path registryFile() const { return m_folder / "registry.reg"; }

    // Replaces a list key by "Nombre" = count and the given numbered values.
    void setList(const QString& key, const std::vector<std::wstring>& entries, long count = -1) {
        const std::wstring k = key.toStdWString();
        registry().deleteKey(k);
        registry().set(
            k, L"Nombre",
            plat::RegValue::dword(count < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(count)));
        for (size_t i = 0; i < entries.size(); ++i)
            registry().set(k, std::to_wstring(i + 1), plat::RegValue::str(entries[i]));
    }

    // Every value of a key as text, read from the file as another program would.
    Values valuesOf(const QString& key) {
        plat::Registry fresh(registryFile());
        Values out;
        const std::wstring k = key.toStdWString();
        for (const auto& name : fresh.valueNames(k)) {
            auto v = fresh.get(k, name);
            out[name] = v->type == plat::RegType::Dword ? L"dword:" + std::to_wstring(v->number) : v->text;
        }
        return out;
    }

    static Values listValues(const std::vector<std::wstring>& entries) {
        Values out{{L"Nombre", L"dword:" + std::to_wstring(entries.size())}};
        for (size_t i = 0; i < entries.size(); ++i)
            out[std::to_wstring(i + 1)] = entries[i];
        return out;
    }

    static void type(QLineEdit* box, const QString& text) { testsupport::typeInto(box, text); }

    std::vector<ShownMessage> messages;

private:
    testsupport::TempFolder m_folder{"fmtadm-test"};
    std::unique_ptr<plat::Registry> m_registry;
    std::unique_ptr<MGlobal> m_global;
};

inline std::string readFileText(const std::filesystem::path& path) {
    return testsupport::readFile(path);
}

// Printing helpers for failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
