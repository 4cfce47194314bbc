// The value types every user of the site file library exchanges with it.
#pragma once

#include "astro/LocationOnEarth.h"

#include <string>
#include <vector>

// One folder or observing site. Texts are Shift-JIS bytes; lengths are bytes.
class CLocationData {
public:
    explicit CLocationData(int noteSize);
    virtual ~CLocationData();
    CLocationData(const CLocationData&) = default;
    CLocationData& operator=(const CLocationData&) = default;

    bool IsFolder() const { return m_iKind != 0; }

    int m_iKind = 0;                 // 0 site, anything else folder (written as 1)
    std::string m_strName1;          // at most the label length (60 bytes)
    std::string m_strName2;
    CLocationOnEarth m_Position;
    int m_iTimeDifferencePlus = 1;   // 1: local time ahead of universal time
    int m_iTimeDifferenceH = 0;
    int m_iTimeDifferenceM = 0;
    int m_iDstCode = 0;
    std::string m_strUrl;            // any length
    std::vector<unsigned char> m_Notes; // note-size opaque bytes
};

// The links of one entry; every field -1 means none.
class CLocationDataPtr {
public:
    CLocationDataPtr() = default;
    virtual ~CLocationDataPtr();
    CLocationDataPtr(const CLocationDataPtr&) = default;
    CLocationDataPtr& operator=(const CLocationDataPtr&) = default;

    int m_iRecord = -1; // the record this object describes
    int m_iBack = -1;   // parent when first child, else previous sibling
    int m_iNext = -1;
    int m_iChild = -1;  // first child; next free record while the record is free
    int m_iUrl = -1;    // first URL record
};

// The process-wide identity record installed once before any file is opened.
class CLocationFileInfo {
public:
    CLocationFileInfo();
    virtual ~CLocationFileInfo();
    CLocationFileInfo(const CLocationFileInfo&) = default;
    CLocationFileInfo& operator=(const CLocationFileInfo&) = default;

    std::string m_strApplicationName = "Marivane"; // Shift-JIS bytes
    std::string m_strRootName;          // standard file root name, Shift-JIS
    std::string m_strRootNameFavorite;  // favourites root name, Shift-JIS
    unsigned m_uiFileFilterMessageID = 0;
    unsigned m_uiReadOnlyMessageID = 0;
    unsigned m_uiLockedMessageID = 0;
    unsigned m_uiNotObsFileMessageID = 0;
    unsigned m_uiOpenFailedMessageID = 0;
    unsigned m_uiSaveFailedMessageID = 0;
    unsigned m_uiSaveConfirmMessageID = 0;
    int m_iLabelLength = 60;
    int m_iNoteSize = 20;
    int m_iInitialized = 0;
    std::string m_strSignature;
    int m_iHeaderLength = 0;
    int m_iRecordSize = 0;
};
