/*
 * Runs fuzz input through CFileConvartText as a .txt file, seeded with multi-line site entries.
 */
#include "components/converters/FileConvartText.h"
#include "fuzz/converters/ConvartFuzz.h"

#include <string>
#include <vector>

static mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartText);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ConvartFuzzOne(&Make, ".txt", data, size);
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    const std::string site = "Tokyo\r\nToukyou\r\nE1394430N353910+0900+004000000\r\n" + std::string(60, '0') +
                             "\r\nhttp://example.org/\r\n";
    // The line after @Japan holds JP, the one after @@Kanto is empty; the next seed puts a #
    // between sites without any heading.
    seeds->push_back("@Japan\r\nJP\r\n" + site + "@@Kanto\r\n\r\n" + site + "#\r\n#\r\n");
    seeds->push_back(site + "#\r\n" + site);
}
