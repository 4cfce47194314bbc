// Main of every unit test program: points settings, data, the temporary
// folders and HOME at a private sandbox before any test runs, so no test can
// touch the real user's files, however the program is started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const std::string sandbox = MARIVANE_TEST_SANDBOX;
    const std::pair<const char*, std::string> variables[] = {
        {"XDG_CONFIG_HOME", sandbox + "/config"},
        {"XDG_DATA_HOME", sandbox + "/data"},
        {"XDG_RUNTIME_DIR", sandbox + "/run"},
        {"HOME", sandbox + "/home"},
        {"TMPDIR", sandbox + "/tmp"},
        {"TEST_TMPDIR", sandbox + "/tmp/"},
    };
    for (const auto& [name, value] : variables) {
        std::error_code ec;
        std::filesystem::create_directories(value, ec);
        std::filesystem::permissions(value, std::filesystem::perms::owner_all, ec);
        setenv(name, value.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MARIVANE_SOURCE_DIR", MARIVANE_SOURCE_DIR_PATH, 0);
    setenv("MARIVANE_BUILD_DIR", MARIVANE_BUILD_DIR_PATH, 0);
    // No first start copies the starter site file the set-up may have built.
    setenv("MARIVANE_STARTER_FILE", "", 0);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
