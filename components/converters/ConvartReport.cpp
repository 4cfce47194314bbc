/*
 * Keeps the host, site file, options and replaced-text count of the running conversion per thread,
 * and turns messages and import faults into text for the user. A RunScope sets these values for
 * one call and puts the former ones back at its end, so calls can nest. The functions that consult
 * the host or the options fall back to a default when there are none. A reader notes its fault in
 * an ImportError, and ReportImportError later makes the file's own text readable, shortens it and
 * shows it.
 */
#include "components/converters/ConvartReport.h"

#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/MarivaneFileConvart.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"

namespace convart {

namespace {
// One call runs at a time on a thread; a host that runs two on two threads
// keeps them apart.
thread_local IMarivaneFileConvartHost* t_pHost = nullptr;
thread_local const CLocationFile* t_pSite = nullptr;
thread_local IMarivaneFileConvartOptions* t_pOptions = nullptr;
thread_local long long t_llReplaced = 0;
} // namespace

RunScope::RunScope(IMarivaneFileConvartHost* host, const CLocationFile* site, IMarivaneFileConvartOptions* options)
    : m_pPreviousHost(t_pHost), m_pPreviousSite(t_pSite), m_pPreviousOptions(t_pOptions),
      m_llPreviousReplaced(t_llReplaced)
{
    t_pHost = host;
    t_pSite = site;
    t_pOptions = options;
    // Each scope counts from 0; the destructor brings back the outer count without adding the
    // inner one.
    t_llReplaced = 0;
}

RunScope::~RunScope()
{
    t_pHost = m_pPreviousHost;
    t_pSite = m_pPreviousSite;
    t_pOptions = m_pPreviousOptions;
    t_llReplaced = m_llPreviousReplaced;
}

void ShowMessage(const std::string& text, bool error)
{
    if (t_pHost) {
        t_pHost->Message(text, error ? 1 : 0);
        return;
    }
    platform::MessageBox(text, error ? platform::Icon::Exclamation : platform::Icon::Information,
                         platform::Buttons::Ok, LoadModuleString(IDS_PROJNAME));
}

std::string FormatModuleString(unsigned id, std::initializer_list<std::string_view> arguments)
{
    std::string text = LoadModuleString(id);
    size_t from = 0;
    for (std::string_view argument : arguments) {
        size_t at = text.find("%s", from);
        // Arguments without a placeholder left are dropped; placeholders without an argument stay
        // in the text.
        if (at == std::string::npos) break;
        text.replace(at, 2, argument);
        // The search goes on behind the inserted text, so a "%s" inside an argument is not filled:
        // "%s: %s" with "a%sb" and "c" gives "a%sb: c".
        from = at + argument.size();
    }
    return text;
}

int CurrentExportMode() { return t_pHost ? t_pHost->GetExportMode() : kExportAppend; }

const CLocationFile* CurrentSiteFile() { return t_pSite; }

bool ReplaceUnknown() { return t_pOptions && t_pOptions->GetReplaceUnknown() != 0; }

void CountReplaced() { ++t_llReplaced; }

long long ReplacedCount() { return t_llReplaced; }

namespace {

// Text read as UTF-8 shown as it is; a byte that starts no valid sequence
// (a damaged file) becomes "?".
std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The sequence length by lead byte: 0x41 gives 1, 0xC3 gives 2, 0xE3 gives 3 and 0xF0
        // gives 4. Continuation bytes, 0xC0, 0xC1 and bytes above 0xF4 give 0 and cannot start a
        // character.
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 && b >= 0xC2 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 && b <= 0xF4 ? 4 : 0;
        bool ok = n > 0 && i + n <= text.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += '?';
            // Only the lead byte is passed over, so a good character right behind a broken one
            // survives: E3 41 becomes "?A".
            ++i;
        }
    }
    return out;
}

} // namespace

bool ImportError::Set(bool isRecord, long long at, std::string_view name, unsigned fieldId, std::string_view text)
{
    if (set) return false; // the first fault is the one to report
    set = true;
    record = isRecord;
    where = at;
    entry.assign(name);
    field = fieldId;
    found.assign(text);
    return false;
}

void ReportImportError(const ImportError& error, const std::string& foreignFile)
{
    if (!error.set) return;
    // A damaged file may hold anything; show what is there, readable.
    std::string found = error.utf8 ? ValidUtf8(error.found) : platform::Cp932ToUtf8Lossy(error.found);
    for (char& c : found)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (found.size() > 80) {
        // The cut moves back to the start of a character. If one fills bytes 79 to 81, byte 80 is
        // a continuation byte and the cut falls at 79.
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(found[cut]) & 0xC0) == 0x80) --cut;
        found = found.substr(0, cut) + "...";
    }
    std::string entry =
        error.utf8 ? ValidUtf8(error.entry.substr(0, 240)) : platform::Cp932ToUtf8Lossy(error.entry.substr(0, 240));
    for (char& c : entry)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (entry.size() > 80) {
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(entry[cut]) & 0xC0) == 0x80) --cut;
        entry = entry.substr(0, cut) + "...";
    }
    // Both strings take their five arguments in this order, so a translation must keep it: file,
    // position, entry, field name, found text.
    ShowMessage(FormatModuleString(error.record ? IDS_IMPORT_BAD_RECORD : IDS_IMPORT_BAD_LINE,
                                   {foreignFile, std::to_string(error.where), entry, LoadModuleString(error.field),
                                    found}));
}

} // namespace convart
