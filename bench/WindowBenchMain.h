// The main of a benchmark program that builds windows: a private sandbox for
// settings, documents and temporary files, Qt's offscreen platform, and the
// sandbox removed at the end (after release(), which frees what the
// benchmarks kept alive).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

inline int RunWindowBenchmarks(int argc, char** argv, const char* name, const std::function<void()>& release)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    for (const char* sub : {"config", "data", "run", "home", "tmp"}) std::filesystem::create_directories(root / sub);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("TEST_TMPDIR", (root / "tmp/").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    std::filesystem::remove_all(root);
    return 0;
}
