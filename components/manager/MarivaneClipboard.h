// The clipboard reader of libmarvmng.so: reads the sites that an explorer put
// on the clipboard or in a drag (the transfer block in the MIME type
// kMimeType), one site after the other, folders expanded. A transfer file is
// opened only when it lies in the user's private temporary folder, and only
// a drag's file is deleted when the reader closes. The header carries no Qt.
#pragma once

#include <memory>
#include <string>

class MarivaneClipboard {
public:
    static const char* const kMimeType;

    MarivaneClipboard();
    ~MarivaneClipboard();
    MarivaneClipboard(const MarivaneClipboard&) = delete;
    MarivaneClipboard& operator=(const MarivaneClipboard&) = delete;

    // The transfer format (its MIME type); gives the site file library a
    // default identity when the process has none; empties the reader.
    std::string Create();
    void Destroy() { Close(); }
    // block: the transfer block's bytes as the clipboard or the drop gives
    // them. clipboard: false for a drag (its file is deleted on Close).
    // False when the block or its file cannot be read.
    bool Open(bool clipboard, const std::string& block);
    // Makes the next site current; false at the end.
    bool ReadData();
    void Close();
    // True when the transfer holds more than one site.
    bool IsPlural(const std::string& block);
    // The drag image (PNG bytes, empty when none), its hot spot and the data
    // count: 2 for several sites, 1 otherwise. False for an unreadable block.
    bool GetDragImageList(const std::string& block, std::string& imagePng, long& hotX, long& hotY,
                          long& dataCount);
    std::string GetName() const;
    std::string GetFullName() const;

    // The current site (UTF-8 texts); false and the output untouched while
    // no site is current.
    bool GetObsName1(std::string& out) const;
    bool GetObsName2(std::string& out) const;
    bool GetUrl(std::string& out) const;
    // "LatitudeN", "LatitudeD", ... "DstCode" as the explorer names them.
    bool GetLong(const char* name, long& out) const;
    // Note byte index (0-19) as 0-255; false for another index.
    bool GetNotes(long index, long& out) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
