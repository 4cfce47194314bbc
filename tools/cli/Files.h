// How the command line reaches the files it is given: inputs read whole with
// a size limit ("-" is standard input), outputs decided before anything is
// written ("-" is standard output; devices and pipes are written into, never
// replaced; an existing file is appended to or replaced only when asked), and
// the private temporary copies that converters read from and write to.
#pragma once

#include "components/converters/ConvartReport.h"

#include <cstdint>
#include <string>

namespace cli {

// Far above any real site list; stops a device such as /dev/zero. The same
// limit as the converters' for the foreign files they read.
inline constexpr uint64_t kMaxInputBytes = uint64_t(convart::kMaxForeignFileSize);

// Reads in ("-": standard input) whole. Folders, block devices and inputs
// over kMaxInputBytes are refused with a message.
bool ReadInput(const std::string& in, std::string& bytes, std::string& error);
// Reads a file this run wrote itself (a converter's output in the private
// folder) whole, whatever its size; errors name it as shownAs.
bool ReadOwnFile(const std::string& path, const std::string& shownAs, std::string& bytes, std::string& error);

struct OutputTarget {
    enum Kind { Stdout, NewFile, Replace, Append, Special } kind = NewFile;
    std::string path;
};

// Decides how an export reaches out. source is the site file being exported
// (never written over, whatever the path). canAppend: the format can add to
// an existing file.
bool PlanOutput(const std::string& source, const std::string& out, bool append, bool force, bool canAppend,
                OutputTarget& target, std::string& error);

// Writes bytes to the target: standard output, into a device or pipe, or a
// complete new file renamed over the old one.
bool WriteOutput(const OutputTarget& target, const std::string& bytes, std::string& error);

// Says on standard error what an export did to an existing file.
void ReportOutput(const OutputTarget& target);

// A file in the private temporary folder, removed when the object goes.
// With a name, the file gets that name in a private folder of its own (a
// converter may judge a file by its name) and is not created.
class TempFile {
public:
    TempFile();
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    bool Ok() const { return !path_.empty(); }
    // Why the file could not be made (the folder and the reason).
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string folder_;
    std::string problem_;
};

// Writes bytes into a private file (a temporary file), creating it when missing.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error);

} // namespace cli
