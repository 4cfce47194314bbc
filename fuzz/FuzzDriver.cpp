// Stand-in for libFuzzer when the project is built with g++: feeds the target
// its seeds (the built-in ones and every file of the corpus folders given as
// arguments, else of its own folder fuzz/corpus/<target>/), then random inputs and random
// mutations of the seeds, for a fixed time. A crash, a sanitizer report or a
// hang (ctest's timeout) fails the run.
//
//   target [--seconds S] [--seed N] [corpus folder or file ...]
//   target --write-seeds FOLDER     writes the built-in seeds as files
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target may offer well-formed inputs to start from.
extern "C" __attribute__((weak)) void MarivaneFuzzSeeds(std::vector<std::string>* seeds);

namespace {

// Regular files only, in name order, so runs repeat.
void ReadCorpus(const std::filesystem::path& where, std::vector<std::string>& seeds)
{
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(where, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(where, ec))
            if (entry.is_regular_file(ec)) files.push_back(entry.path());
    } else if (std::filesystem::is_regular_file(where, ec)) {
        files.push_back(where);
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

int WriteSeeds(const char* folder)
{
    std::vector<std::string> seeds;
    if (MarivaneFuzzSeeds) MarivaneFuzzSeeds(&seeds);
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::filesystem::path(folder) / ("seed-" + std::to_string(i + 1)), std::ios::binary);
        out.write(seeds[i].data(), std::streamsize(seeds[i].size()));
        if (!out) return 1;
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), folder);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 5;
    unsigned seed = 12345;
    std::vector<std::string> corpora;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-seeds") == 0 && i + 1 < argc) return WriteSeeds(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (argv[i][0] != '-') corpora.push_back(argv[i]);
    }
#ifdef MARIVANE_FUZZ_CORPUS_ROOT
    if (corpora.empty())
        corpora.push_back((std::filesystem::path(MARIVANE_FUZZ_CORPUS_ROOT) /
                           std::filesystem::path(argv[0]).filename()).string());
#endif
    std::vector<std::string> seeds;
    if (MarivaneFuzzSeeds) MarivaneFuzzSeeds(&seeds);
    for (const auto& where : corpora) ReadCorpus(where, seeds);
    seeds.emplace_back();
    std::mt19937 rng(seed);
    for (const auto& s : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long runs = 0;
    std::string input;
    while (std::chrono::steady_clock::now() < end) {
        for (int batch = 0; batch < 64; ++batch, ++runs) {
            input = seeds[rng() % seeds.size()];
            const int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                switch (rng() % 5) {
                case 0: // flip a byte
                    if (!input.empty()) input[rng() % input.size()] = char(rng());
                    break;
                case 1: // truncate
                    if (!input.empty()) input.resize(rng() % input.size());
                    break;
                case 2: // insert random bytes
                    input.insert(input.empty() ? 0 : rng() % input.size(), std::string(1 + rng() % 16, char(rng())));
                    break;
                case 3: { // write an interesting 32-bit value
                    static const int32_t values[] = {-1, 0, 1, 0x7fffffff, int32_t(0x80000000), 0xffff, 2, 255, 256};
                    if (input.size() >= 4) {
                        int32_t v = values[rng() % (sizeof values / sizeof values[0])];
                        std::memcpy(&input[rng() % (input.size() - 3)], &v, 4);
                    }
                    break;
                }
                default: // random input
                    input.assign(rng() % 512, '\0');
                    for (auto& c : input) c = char(rng());
                }
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
    }
    std::printf("%lu runs in %.1f s, no failure\n", runs, seconds);
    return 0;
}
