// What one Import or Export call knows besides its arguments: the host's
// optional message and export-mode interface and the site file being
// converted. The base class sets it for the length of the call; the run and
// the readers deep below use it to report and to decide.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class CLocationFile;
class IMarivaneFileConvartHost;
class IMarivaneFileConvartOptions;

namespace convart {

// Foreign files above this size are refused: no site list comes close, and a
// device or a damaged file must not make a run read or copy without end.
inline constexpr int64_t kMaxForeignFileSize = int64_t(64) << 20;

class RunScope {
public:
    RunScope(IMarivaneFileConvartHost* host, const CLocationFile* site, IMarivaneFileConvartOptions* options = nullptr);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    IMarivaneFileConvartHost* m_pPreviousHost;
    const CLocationFile* m_pPreviousSite;
    IMarivaneFileConvartOptions* m_pPreviousOptions;
    long long m_llPreviousReplaced;
};

// Shows a message (UTF-8): to the host when it takes messages, else in a box.
void ShowMessage(const std::string& text, bool error = true);
// The module string id with "%s" replaced by the arguments in turn.
std::string FormatModuleString(unsigned id, std::initializer_list<std::string_view> arguments);
// The export mode the host asked for (append when it does not say).
int CurrentExportMode();
// The site file of the running call, or null.
const CLocationFile* CurrentSiteFile();
// Whether the host wants characters Shift-JIS cannot hold replaced by "?".
bool ReplaceUnknown();
// Texts of the running call whose characters were replaced.
void CountReplaced();
long long ReplacedCount();

// Why an import refuses a foreign file: where (a line or a record number),
// the entry (Shift-JIS name 1, may be empty), the field's string id and the
// text found there (Shift-JIS).
struct ImportError {
    bool set = false;
    bool record = false; // where counts records, not lines
    long long where = 0;
    std::string entry;
    unsigned field = 0;
    std::string found;
    bool utf8 = false; // entry and found are UTF-8 as the file had them, not Shift-JIS

    // Always returns false, so that a reader can write `return error.Set(...)`.
    bool Set(bool isRecord, long long at, std::string_view name, unsigned fieldId, std::string_view text);
};
// Shows the message for an import error.
void ReportImportError(const ImportError& error, const std::string& foreignFile);

} // namespace convart
