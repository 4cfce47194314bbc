/*
 * Runs fuzz input through CFileConvartStellaNav95: ConvartFuzzOne gets the factory, the .obs
 * extension and the raw bytes.
 */
#include "components/converters/FileConvartStellaNav95.h"
#include "fuzz/converters/ConvartFuzz.h"

#include <string>
#include <vector>

static mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartStellaNav95);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ConvartFuzzOne(&Make, ".obs", data, size);
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    const std::string site = "Tokyo                                    139.745E 35.654N   40 +09.00\r\n";
    // One seed has an @ and an @@ heading with two # lines after them, the other only bare site
    // lines.
    seeds->push_back("@Japan\r\n" + site + "@@Kanto\r\n" + site + "#\r\n#\r\n");
    seeds->push_back(site + "London                                     0.128W 51.500N   11 +00.00\r\n");
}
