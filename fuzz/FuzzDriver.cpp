// Stand-in for libFuzzer when the project is built with g++: feeds the target
// its seeds, then random inputs and random mutations of the seeds, for a fixed
// time. A crash, a sanitizer report or a hang (ctest's timeout) fails the run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target may offer well-formed inputs to start from.
extern "C" __attribute__((weak)) void MarivaneFuzzSeeds(std::vector<std::string>* seeds);

int main(int argc, char** argv)
{
    double seconds = 5;
    unsigned seed = 12345;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0) seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
    }
    std::vector<std::string> seeds;
    if (MarivaneFuzzSeeds) MarivaneFuzzSeeds(&seeds);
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
