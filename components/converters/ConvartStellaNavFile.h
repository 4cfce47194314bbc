// The Stella Navigator run: folder and end lines as in the outline, sites as
// one 69-column line with decimal degrees, elevation and time difference.
#pragma once

#include "components/converters/ConvartOutlineFile.h"
#include "components/converters/ExportTreeWalk.h"

class CLocationData;

class CConvartStellaNavFile : public CConvartOutlineFile, public CExportWriter {
public:
    static constexpr int kLineLength = 69;
    static constexpr size_t kNameColumns = 40;
    static constexpr long long kSizeDivisor = 69;

    ReadResult ReadEntry(CLocationData& data, int* level) override;

    bool WriteEntry(const CLocationData& data, int level) override;
    bool WriteEnd() override { return WriteEndLine(); }

    // The site line; false when a value does not fit its columns.
    static bool FormatSite(const CLocationData& data, std::string& line);
    static void ParseSite(std::string_view line, CLocationData& data);

protected:
    CFolderOutline::Line ClassifyForScan(std::string_view line, bool* counts) override;
    // A file without any folder or site is not a Stella Navigator list; nor is
    // one that skipped other lines and found folders only: random bytes can
    // hold a short line that looks like a folder, never a whole site line.
    bool HasEnoughEntries(long long entries) const override
    {
        return entries > 0 && (m_llSites > 0 || m_llSkipped == 0);
    }

private:
    enum SiteLine { kNoSite, kBadSite, kGoodSite };
    SiteLine ClassifySite(std::string_view line);
    unsigned m_uiBadField = 0;
    long long m_llSites = 0;   // site lines read
    long long m_llSkipped = 0; // lines that fit no pattern

    std::string m_strOut;
};
