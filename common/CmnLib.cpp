/*
 * Converts fonts and custom colours to and from their stored form and wraps a few platform calls.
 * Font text is written in one fixed field order and read back in the same order, so
 * LogfontToString() and StringToLogfont() must change together. The class holds no state: results
 * go to the caller's arguments, and the lasting data lives in the settings store.
 */
#include "common/CmnLib.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/SharedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

std::string CCmnLib::LogfontToString(const LOGFONT& f) const
{
    // Five numbers of at most 11 characters, eight of at most 3 and 13 colons make 92 characters,
    // so 160 leaves room.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%d:%d:%d:%d:%d:%u:%u:%u:%u:%u:%u:%u:%u:", f.lfHeight, f.lfWidth,
                  f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                  f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
    return buffer + f.lfFaceName.substr(0, 31);
}

void CCmnLib::StringToLogfont(const std::string& text, LOGFONT& f) const
{
    int32_t* ints[] = {&f.lfHeight, &f.lfWidth, &f.lfEscapement, &f.lfOrientation, &f.lfWeight};
    uint8_t* bytes[] = {&f.lfItalic,     &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                        &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
    size_t pos = 0;
    auto field = [&](std::string& out) {
        if (pos > text.size()) return false;
        size_t colon = text.find(':', pos);
        // The last field needs no colon. pos then lands one past the end of the text, which makes
        // the next call fail instead of yielding an empty field.
        if (colon == std::string::npos) colon = text.size();
        out = text.substr(pos, colon - pos);
        pos = colon + 1;
        return true;
    };
    auto number = [](const std::string& s, long long lo, long long hi, long long& v) {
        if (s.empty()) return false;
        char* end = nullptr;
        errno = 0;
        v = std::strtoll(s.c_str(), &end, 10);
        // The whole field must be a number: "12x" leaves end on the "x" and is refused. errno
        // catches values too large for long long.
        return errno == 0 && *end == '\0' && v >= lo && v <= hi;
    };
    std::string s;
    long long v;
    for (auto* p : ints) {
        if (!field(s) || !number(s, INT32_MIN, INT32_MAX, v)) return;
        *p = int32_t(v);
    }
    for (auto* p : bytes) {
        if (!field(s) || !number(s, 0, 255, v)) return;
        *p = uint8_t(v);
    }
    // The rest is taken uncut, so a face name may contain colons. Text ending right after the 13th
    // colon sets an empty name; text ending before it keeps the old one.
    if (pos <= text.size()) f.lfFaceName = text.substr(pos, 31);
}

void CCmnLib::SaveCustomColorToRegistory(const std::string& application, const COLORREF colors[16]) const
{
    for (int i = 0; i < platform::keys::kCustomColorCount; ++i)
        platform::WriteSetting(platform::keys::kCustomColor, (long long)colors[i], application, i);
}

void CCmnLib::LoadCustomColorFromRegistory(const std::string& application, COLORREF colors[16]) const
{
    for (int i = 0; i < platform::keys::kCustomColorCount; ++i)
        colors[i] = COLORREF(platform::ReadSettingInt(platform::keys::kCustomColor, application, i));
}

bool CCmnLib::SplitPath(const std::string& path, std::string& folder, std::string& name) const
{
    platform::SplitPath(path, folder, name);
    return true;
}

void CCmnLib::ErrorMessageBox(int error) const
{
    // errno is read before any other call can overwrite it.
    if (error == 0) error = errno;
    platform::MessageBox(platform::SystemErrorText(error), platform::Icon::Information, platform::Buttons::Ok);
}

bool CCmnLib::ReadRegistoryString(std::string& out, const std::string& application, const std::string& section,
                                  const std::string& name) const
{
    out.clear();
    auto value = platform::Settings(application, section).ReadString(name);
    // Tells a missing value from a stored empty string, which returns true.
    if (!value) return false;
    out = *value;
    return true;
}
