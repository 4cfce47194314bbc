/*
 * Defines the constructor and destructors out of line; a negative note size gives an empty note
 * block.
 */
#include "sitefile/LocationData.h"

CLocationData::CLocationData(int noteSize) : m_Notes(size_t(noteSize > 0 ? noteSize : 0), 0) {}
CLocationData::~CLocationData() = default;
CLocationDataPtr::~CLocationDataPtr() = default;
CLocationFileInfo::CLocationFileInfo() = default;
CLocationFileInfo::~CLocationFileInfo() = default;
