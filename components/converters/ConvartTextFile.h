// The text format's run: folders as "@" lines with their name 2, sites as
// five lines (names, a 30-column position line, the note bytes, the URL).
#pragma once

#include "components/converters/ConvartOutlineFile.h"
#include "components/converters/ExportTreeWalk.h"

class CLocationData;

class CConvartTextFile : public CConvartOutlineFile, public CExportWriter {
public:
    static constexpr int kPositionLength = 30;
    static constexpr long long kSizeDivisor = 200;

    ReadResult ReadEntry(CLocationData& data, int* level) override;

    bool WriteEntry(const CLocationData& data, int level) override;
    bool WriteEnd() override { return WriteEndLine(); }
    // The file keeps the daylight-saving code, so it keeps the stored time difference too.
    bool UsesStoredValues() const override { return true; }

    // "E1394430N353910+0900+004000000"; false when a value is wider than its column.
    static bool FormatPosition(const CLocationData& data, std::string& line);
    // False when the line is not a position line (letters where digits or
    // hemisphere and sign letters belong); the values are not range-checked.
    static bool ParsePosition(std::string_view line, CLocationData& data);
    static void FormatNotes(const CLocationData& data, std::string& line);

protected:
    CFolderOutline::Line ClassifyForScan(std::string_view line, bool* counts) override;

private:
    std::string m_strNext;
    std::string m_strOut;
};
