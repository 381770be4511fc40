#include "FmtAdmFixture.h"

// Registered before main runs; gtest_main then runs every test with one QApplication.
[[maybe_unused]] static ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
