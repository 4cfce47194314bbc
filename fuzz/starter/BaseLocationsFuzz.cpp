// Fuzzes the reader of Stellarium's base location stream.
#include "tools/starter/BaseLocations.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The reader's result, rows and error text are all dropped: rejecting the input is fine, crashing
// or hanging on it is not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<starter::BaseLocation> out;
    std::string error;
    starter::ReadBaseLocations(std::string_view(reinterpret_cast<const char*>(data), size), out, error);
    return 0;
}
