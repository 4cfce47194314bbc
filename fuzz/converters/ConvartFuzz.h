// Shared body of the converter fuzz targets: the input becomes a foreign file
// that is imported into a site file, then exported onto (the scan reads it
// and appends). Each input starts from the same fresh site file. Any crash,
// hang or leftover temporary file is a fault.
#pragma once

#include "components/converters/ComPtr.h"
#include "components/converters/MarivaneFileConvart.h"

#include <cstddef>
#include <cstdint>
#include <string>

// make: a new converter object; extension: the foreign file's extension.
int ConvartFuzzOne(mvcom::ComPtr<IMarivaneFileConvart> (*make)(), const char* extension, const uint8_t* data,
                   size_t size);
