// The converter plug-in contract: a converter moves sites between a site file
// and another program's site list; the host hands it the site file and the
// record to work on and hears about progress through the notify interface.
// Both sides share one site file library and one string representation, so
// CLocationFile pointers and std::string values cross the boundary as they are.
#pragma once

#include "components/converters/Unknown.h"

#include <string>

class CLocationFile;
struct MarivaneModuleInfo;

// What GetModuleInstance and GetResourceInstance hand out: the module a
// converter comes from, with its version and the name of its string table.
using MarivaneInstance = const MarivaneModuleInfo*;

inline constexpr const char* IID_IMarivaneFileConvart = "{32254363-E7B7-11D2-89CE-93EE6AA0A547}";
inline constexpr const char* IID_IMarivaneFileConvartNotify = "{32254365-E7B7-11D2-89CE-93EE6AA0A547}";
// Implemented by every converter class.
inline constexpr const char* CATID_MarivaneFileConvart = "{32254364-E7B7-11D2-89CE-93EE6AA0A547}";
inline constexpr const char* CATID_MarivaneFileConvartDescription = "Marivane File Convart Plugin";
// Required by every converter class: the host must speak IMarivaneFileConvartNotify.
inline constexpr const char* CATID_MarivaneFileConvartNotify = "{32254366-E7B7-11D2-89CE-93EE6AA0A547}";
inline constexpr const char* CATID_MarivaneFileConvartNotifyDescription =
    "Marivane File Convart Plugin that support the IMarivaneFileConvart interface";
inline constexpr const char* LIBID_MARVFCNVLib = "{BF630483-E7B5-11D2-89CE-93EE6AA0A547}";

namespace convart {
// Results of Import and Export.
enum Result : int { kDone = 0, kCancelled = 1, kFailed = 2 };
// Bits of GetCapability.
enum Capability : unsigned { kCanImport = 1, kCanExport = 2 };
} // namespace convart

class IMarivaneFileConvart : public mvcom::IUnknown {
public:
    // True when host answers QueryInterface for IMarivaneFileConvartNotify.
    virtual int IsSupportedNotify(mvcom::IUnknown* host) = 0;
    virtual MarivaneInstance GetModuleInstance() = 0;
    virtual MarivaneInstance GetResourceInstance() = 0;
    virtual unsigned GetNameID() = 0;
    virtual unsigned GetFilterID() = 0;
    // Writes the subtree of the host's target record into the foreign file.
    // notify is released once before returning (it balances the reference the
    // converter takes); the result is a convart::Result.
    virtual int Export(mvcom::IUnknown* notify, std::string foreignFile) = 0;
    // Adds the foreign file's entries under the host's target folder.
    virtual int Import(mvcom::IUnknown* notify, std::string foreignFile) = 0;
    virtual unsigned GetCapability() = 0;
};

class IMarivaneFileConvartNotify : public mvcom::IUnknown {
public:
    // percent may exceed 100; text is Shift-JIS (an entry's name 1 or a scan
    // message). Returns false when the user has cancelled.
    virtual int Progress(int percent, const std::string& text) = 0;
    virtual void GetTarget(CLocationFile** file, long* record) = 0;
};

// Optional second interface of a host object, asked for with QueryInterface.
// A host without a window (marivane-cli, batch tools) offers it to receive
// the converter's messages as text instead of message boxes, and to choose
// whether an export adds to an existing foreign file or replaces it.
inline constexpr const char* IID_IMarivaneFileConvartHost = "{F18D5660-7B33-4C5E-B622-6F9F947DC732}";

namespace convart {
// Answers of IMarivaneFileConvartHost::GetExportMode.
enum ExportMode : int {
    kExportAppend = 0,  // add to the existing file (the formats' own rule)
    kExportReplace = 1, // write a complete new file and put it in place of the old one
};
} // namespace convart

class IMarivaneFileConvartHost : public mvcom::IUnknown {
public:
    // A message the converter would otherwise show in a box (UTF-8). error is
    // true for failures, false for notices.
    virtual void Message(const std::string& text, int error) = 0;
    // A convart::ExportMode.
    virtual int GetExportMode() = 0;
};

// Optional third interface of a host object: choices about what a foreign
// file may hold that the site file cannot.
inline constexpr const char* IID_IMarivaneFileConvartOptions = "{5E0B8C2D-94A1-4F63-B7D8-2C61E0A9F435}";

class IMarivaneFileConvartOptions : public mvcom::IUnknown {
public:
    // Non-zero: a character Shift-JIS cannot hold becomes "?" (the names so
    // changed are counted and reported) instead of refusing the entry.
    virtual int GetReplaceUnknown() = 0;
};
