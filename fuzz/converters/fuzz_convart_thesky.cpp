/*
 * Runs fuzz input through CFileConvartTheSky32V1 as a .loc file, seeded with one small binary
 * file.
 */
#include "components/converters/FileConvartTheSky32V1.h"
#include "fuzz/converters/ConvartFuzz.h"

#include <string>
#include <vector>

static mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartTheSky32V1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ConvartFuzzOne(&Make, ".loc", data, size);
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    // The literal is split because \x00 would swallow the C as a hex digit; the count 23 (10 + 13)
    // keeps the embedded zeros.
    std::string header("\x04\x00\x02\x00\xFF\xFF\x01\x00\x0D\x00"
                       "CLocationInfo",
                       23);
    std::string block(48, '\0');
    block[0] = 35;
    block[16] = char(139);
    block[40] = 1;
    block[42] = 1;
    seeds->push_back(header + "\x05Tokyo" + block + std::string("\x01\x80", 2) + "\x03Osa" + block);
}
