// Helpers shared by the programs and libraries of Marivane: the stored text
// forms of fonts and custom colours, path splitting, the system error box.
#pragma once

#include <cstdint>
#include <string>

// A logical-font record, the fields the stored font text carries.
struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName; // Shift-JIS bytes, at most 31
};

using COLORREF = uint32_t; // 0x00BBGGRR

class CCmnLib {
public:
    // "height:width:escapement:orientation:weight:italic:underline:strikeout:
    //  charset:outprecision:clipprecision:quality:pitchandfamily:face name"
    std::string LogfontToString(const LOGFONT& font) const;
    // Stops at the first field that does not parse; that field and the ones
    // after it keep the values the record had.
    void StringToLogfont(const std::string& text, LOGFONT& font) const;

    // The sixteen custom colours of the colour dialog, section "CustumColor"
    // of the given application's settings; a missing one reads as white.
    void SaveCustomColorToRegistory(const std::string& application, const COLORREF colors[16]) const;
    void LoadCustomColorFromRegistory(const std::string& application, COLORREF colors[16]) const;

    // folder keeps its trailing separator; always true.
    bool SplitPath(const std::string& path, std::string& folder, std::string& name) const;

    // Shows the system's text for an error code (errno when 0 is passed is
    // taken from the calling thread) in an information box.
    void ErrorMessageBox(int error = 0) const;

    // Reads a string value of the settings store; false (out emptied) when absent.
    bool ReadRegistoryString(std::string& out, const std::string& application, const std::string& section,
                             const std::string& name) const;
};
