// For tests of the explorer: a private user for one test, with settings,
// home (and so the documents folder) and the runtime folder of its own under
// the test sandbox, removed when the object goes.
#pragma once

#include "platform/CodePage.h"
#include "platform/Settings.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace explorertest {

class PrivateUser {
public:
    explicit PrivateUser(const std::string& tag)
    {
        static std::atomic<int> counter{0};
        const char* tmp = std::getenv("TEST_TMPDIR");
        root_ = std::filesystem::path(tmp ? tmp : "/tmp/") /
                (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        for (const char* sub : {"config", "home", "run"}) std::filesystem::create_directories(root_ / sub);
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
        platform::SetSettingsFolder((root_ / "config").string());
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    ~PrivateUser()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    PrivateUser(const PrivateUser&) = delete;
    PrivateUser& operator=(const PrivateUser&) = delete;

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// UTF-8 test text as the Shift-JIS bytes the site files hold.
inline std::string Sjis(const std::string& utf8)
{
    std::string s;
    platform::Utf8ToCp932(utf8, s);
    return s;
}

} // namespace explorertest
