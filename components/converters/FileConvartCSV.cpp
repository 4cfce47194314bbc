#include "components/converters/FileConvartCSV.h"

int CFileConvartCSV::Export(mvcom::IUnknown*, std::string) { return convart::kFailed; }

int CFileConvartCSV::Import(mvcom::IUnknown*, std::string) { return convart::kFailed; }
