// marivane-cli: each group of commands lives in its own cmd_<topic>.cpp and
// registers itself with a static CliCommand object; main() dispatches on the
// first argument. Exit codes: 0 done, 1 a negative answer or a cancel as the
// command documents, 2 bad usage or failure (message on standard error).
#pragma once

#include "tools/args/ToolArgs.h"

#include <functional>
#include <string>
#include <vector>

namespace cli {

using Args = toolargs::Args;
// args excludes the program name and the command word itself.
using CommandFn = std::function<int(const Args& args)>;

struct CliCommand {
    CliCommand(const char* name, const char* usage, CommandFn run);
};

// What import / export work on. folder is a "/"-separated path of names from
// the root, empty for the root. in / out may be "-" (standard input/output).
struct TransferRequest {
    std::string in, siteFile, out, folder;
    bool append = false; // export: add to an existing output
    bool force = false;  // export: replace an existing output
    bool pretty = false; // json export: indented
    bool replaceUnknown = false; // import: characters Shift-JIS cannot hold become "?"
    bool zonesFromPosition = false; // import: each new site takes its zone's time difference and rule
};

// The formats of "import" / "export". Each run returns an exit code and
// prints its own error message. available (optional) tells whether the
// format's plug-in was found.
struct CliFormat {
    using ImportFn = std::function<int(const TransferRequest&)>;
    using ExportFn = std::function<int(const TransferRequest&)>;
    CliFormat(const char* name, const char* description, bool canAppend, ImportFn importFile, ExportFn exportFile,
              std::function<bool()> available);
};

// Helpers for command implementations.
int Fail(const std::string& message);          // prints "marivane-cli: message", returns 2
int Usage(const std::string& command);         // prints the command's usage line, returns 2

using toolargs::ParseDouble;
using toolargs::ParseInt;
using toolargs::TakeFlag;
using toolargs::TakeOption;
using toolargs::TakeOptions;

} // namespace cli

class CLocationData;
class CLocationFile;

namespace cli {

// Finds a folder by its "/"-separated path of names (UTF-8) from the root of
// an open site file; an empty path is the root. False with a message when a
// name is missing or names a site.
bool FindFolder(CLocationFile& file, const std::string& folderPath, int& record, std::string& error);
// The same for any entry (folder or site) when foldersOnly is false.
bool FindPath(CLocationFile& file, const std::string& path, bool foldersOnly, int& record, std::string& error);

// Opens a site file for reading in place, or a copy of it when another
// program holds it; false with a message when it cannot be read.
bool OpenForRead(CLocationFile& file, const std::string& path, std::string& error);

// Opens a site file for editing through the library; false with a message
// when it cannot be opened, is not a site file, or another program holds it.
bool OpenForEdit(CLocationFile& file, const std::string& path, std::string& error);

// Gives every site of folder's subtree that is not in `before` the time
// difference and rule code of the zone at its position (an import's
// --zones-from-position). false with a message when the zone lookup file or
// the rules file cannot be read.
bool ZonesFromPosition(CLocationFile& file, int folder, const std::vector<int>& before, int& changed,
                       std::string& error);
// Gives one site the time difference and rule of the zone at its position;
// false (and why) when no zone is known there or the lookup cannot be read.
bool TakeZoneOfPosition(CLocationData& site, std::string& error);
// The records of folder's subtree, sorted.
std::vector<int> SubtreeRecords(CLocationFile& file, int folder);

// One line saying why saving path failed (the disk full names the folders).
std::string SaveFailure(const CLocationFile& file, const std::string& path);

} // namespace cli

// Usage: MV_CLI_COMMAND(dst, "dst list|zone|utc-to-local|local-to-utc ...", RunDst);
#define MV_CLI_CONCAT2(a, b) a##b
#define MV_CLI_CONCAT(a, b) MV_CLI_CONCAT2(a, b)
#define MV_CLI_COMMAND(name, usage, fn) \
    static ::cli::CliCommand MV_CLI_CONCAT(mv_cli_command_, __LINE__)(name, usage, fn)
#define MV_CLI_FORMAT(name, description, canAppend, importFn, exportFn, available)                              \
    static ::cli::CliFormat MV_CLI_CONCAT(mv_cli_format_, __LINE__)(name, description, canAppend, importFn, exportFn, \
                                                                    available)
