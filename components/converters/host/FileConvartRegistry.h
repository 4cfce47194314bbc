// The one converter registry of the host programs (the explorer's wizard and
// about box, marivane-cli): loads every module in the plug-in folders, keeps
// the classes that implement and require the two converter categories, and
// offers the converters for a direction. A module that does not load or lists
// nothing usable is skipped with a line on the diagnostics stream.
#pragma once

#include "components/converters/ComPtr.h"
#include "components/converters/ComponentModule.h"
#include "components/converters/MarivaneFileConvart.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class CFileConvartRegistry {
public:
    struct ClassInfo {
        std::string modulePath;
        MarivaneInstance module = nullptr;
        const MarivaneClassEntry* entry = nullptr;
    };
    // A converter kept for a direction, with its texts from the module's table (UTF-8).
    struct Converter {
        mvcom::ComPtr<IMarivaneFileConvart> object;
        const ClassInfo* info = nullptr;
        std::string name;
        std::string filter;
        unsigned capability = 0;
    };

    // Scans the folders in order, each folder's modules in name order.
    explicit CFileConvartRegistry(const std::vector<std::string>& folders, std::ostream* diagnostics = nullptr);
    // The program's own plug-in folder and the user's.
    CFileConvartRegistry();
    ~CFileConvartRegistry();
    CFileConvartRegistry(const CFileConvartRegistry&) = delete;
    CFileConvartRegistry& operator=(const CFileConvartRegistry&) = delete;

    // Every converter class found, in discovery order.
    const std::vector<ClassInfo>& Classes() const { return m_Classes; }

    // The discovery rule: each class that can be created, answers
    // IsSupportedNotify(host) and has the wanted capability bit (0: any).
    std::vector<Converter> Converters(unsigned wantedBit, mvcom::IUnknown* host) const;

    mvcom::ComPtr<IMarivaneFileConvart> Create(const ClassInfo& info) const;
    // By ProgID or version-independent ProgID.
    const ClassInfo* Find(std::string_view progId) const;

    // A text of the module's string table (UTF-8); empty when unknown.
    static std::string LoadModuleString(MarivaneInstance module, unsigned id);
    // The file the module was loaded from (the about box shows its version).
    std::string ModulePath(MarivaneInstance module) const;

private:
    struct Module {
        std::string path;
        void* handle = nullptr;
        MarivaneInstance info = nullptr;
    };
    void Scan(const std::string& folder, std::ostream& diagnostics);
    void Load(const std::string& path, std::ostream& diagnostics);

    std::vector<Module> m_Modules;
    std::vector<ClassInfo> m_Classes;
};
