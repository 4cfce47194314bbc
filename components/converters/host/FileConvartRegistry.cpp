/*
 * Finds converter plug-ins on disk and creates converter objects from them. All discovery happens
 * in the constructor: Scan lists a folder's modules, and Load opens each one, checks it and
 * records it in m_Modules and m_Classes. After that neither list changes, so the pointers into
 * m_Classes given out by Find and Converters stay valid as long as the registry lives. Class
 * entries point into the loaded modules, so they can be used only while their module stays open.
 */
#include "components/converters/host/FileConvartRegistry.h"

#include "platform/Paths.h"
#include "platform/Strings.h"

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <iostream>
#include <sys/stat.h>

namespace {

bool Lists(const char* const* ids, unsigned count, const char* id)
{
    // A null list counts as empty whatever count says, so a class without a category table is
    // turned down instead of read through.
    if (!ids) return false;
    for (unsigned i = 0; i < count; ++i)
        if (mvcom::IsEqualId(ids[i], id)) return true;
    return false;
}

// A converter class: one category of each kind, the two of the converters.
bool IsConverterClass(const MarivaneClassEntry& e)
{
    // The pointers tested here are used later without another check: clsid in Load, progId in Find
    // and create in Create. Both counts must be exactly 1, so a class that lists the right
    // category plus a second one is turned down.
    return e.clsid && e.progId && e.create && e.implementedCount == 1 && e.requiredCount == 1 &&
           Lists(e.implementedCategories, e.implementedCount, CATID_MarivaneFileConvart) &&
           Lists(e.requiredCategories, e.requiredCount, CATID_MarivaneFileConvartNotify);
}

} // namespace

CFileConvartRegistry::CFileConvartRegistry() : CFileConvartRegistry(platform::PluginFolders(), &std::cerr) {}

CFileConvartRegistry::CFileConvartRegistry(const std::vector<std::string>& folders, std::ostream* diagnostics)
{
    // A null stream means std::cerr, so skipped modules are still reported.
    std::ostream& out = diagnostics ? *diagnostics : std::cerr;
    for (const auto& folder : folders) Scan(folder, out);
}

CFileConvartRegistry::~CFileConvartRegistry()
{
    // Objects handed out may still be alive; a module that says so stays loaded.
    for (auto& m : m_Modules)
        if (m.info->canUnloadNow && m.info->canUnloadNow()) dlclose(m.handle);
}

void CFileConvartRegistry::Scan(const std::string& folder, std::ostream& diagnostics)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return; // a folder that is not there holds no modules
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // The size test keeps the subtraction from wrapping and leaves out a file called just
        // ".so". A name such as "libx.so.1" does not match either.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order. Sorting makes the discovery order repeatable, and with it
    // which module wins when two provide the same class.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::string path = platform::JoinPath(folder, name);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Load(path, diagnostics);
    }
}

void CFileConvartRegistry::Load(const std::string& path, std::ostream& diagnostics)
{
    // RTLD_NOW makes an unresolved function fail here rather than at its first call, and
    // RTLD_LOCAL keeps one module's symbols from satisfying another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        diagnostics << "marivane: skipped plug-in " << path << ": " << (why ? why : "cannot be loaded") << '\n';
        return;
    }
    auto list = reinterpret_cast<MarivaneModuleClassesFn>(dlsym(handle, kMarivaneModuleClassesSymbol));
    const MarivaneModuleInfo* info = list ? list() : nullptr;
    const char* why = nullptr;
    // The version is compared before the other fields are read, because their layout can be relied
    // on only when the interface matches.
    if (!info) why = "it lists no classes";
    else if (info->abiVersion != kMarivaneModuleAbi) why = "it was built for another plug-in interface";
    else if (!info->name || (!info->classes && info->classCount)) why = "its class list is damaged";
    if (why) {
        diagnostics << "marivane: skipped plug-in " << path << ": " << why << '\n';
        dlclose(handle);
        return;
    }

    // Classes are collected here first, so a module that ends up closed leaves no entries in
    // m_Classes pointing into it.
    std::vector<ClassInfo> found;
    for (unsigned i = 0; i < info->classCount; ++i) {
        const MarivaneClassEntry& e = info->classes[i];
        if (!IsConverterClass(e)) continue;
        bool known = std::any_of(m_Classes.begin(), m_Classes.end(),
                                 [&](const ClassInfo& c) { return mvcom::IsEqualId(c.entry->clsid, e.clsid); });
        if (known) {
            diagnostics << "marivane: plug-in " << path << ": class " << e.clsid << " is already provided; skipped\n";
            continue;
        }
        found.push_back({path, info, &e});
    }
    // A module whose converters were all provided earlier also ends here, after one line for each
    // duplicate.
    if (found.empty()) {
        diagnostics << "marivane: skipped plug-in " << path << ": it offers no converter\n";
        dlclose(handle);
        return;
    }
    // Texts are registered only for a module that is kept, under the same info->name that
    // LoadModuleString looks them up with.
    for (unsigned i = 0; i < info->stringCount && info->strings; ++i)
        if (info->strings[i].text) platform::RegisterString(info->name, info->strings[i].id, info->strings[i].text);
    m_Modules.push_back({path, handle, info});
    m_Classes.insert(m_Classes.end(), found.begin(), found.end());
}

mvcom::ComPtr<IMarivaneFileConvart> CFileConvartRegistry::Create(const ClassInfo& info) const
{
    mvcom::ComPtr<IMarivaneFileConvart> object;
    // A failed create yields a null pointer, which callers have to test, as Converters does.
    if (!mvcom::Succeeded(info.entry->create(nullptr, IID_IMarivaneFileConvart, object.OutVoid()))) object.Reset();
    return object;
}

std::vector<CFileConvartRegistry::Converter> CFileConvartRegistry::Converters(unsigned wantedBit,
                                                                              mvcom::IUnknown* host) const
{
    std::vector<Converter> kept;
    for (const auto& info : m_Classes) {
        Converter c;
        c.object = Create(info);
        if (!c.object || !c.object->IsSupportedNotify(host)) continue;
        c.capability = c.object->GetCapability();
        // With wantedBit 2, a capability of 1 is dropped (1 & 2 is 0) and a capability of 3 is
        // kept.
        if (wantedBit && !(c.capability & wantedBit)) continue;
        c.info = &info;
        c.name = LoadModuleString(c.object->GetResourceInstance(), c.object->GetNameID());
        c.filter = LoadModuleString(c.object->GetResourceInstance(), c.object->GetFilterID());
        kept.push_back(std::move(c));
    }
    return kept;
}

const CFileConvartRegistry::ClassInfo* CFileConvartRegistry::Find(std::string_view progId) const
{
    // The first match in discovery order wins and the comparison is exact. The version-independent
    // name may be null, so it is tested before it is compared.
    for (const auto& info : m_Classes)
        if (progId == info.entry->progId ||
            (info.entry->versionIndependentProgId && progId == info.entry->versionIndependentProgId))
            return &info;
    return nullptr;
}

std::string CFileConvartRegistry::LoadModuleString(MarivaneInstance module, unsigned id)
{
    if (!module || !module->name) return {};
    return platform::LoadString(id, module->name);
}

std::string CFileConvartRegistry::ModulePath(MarivaneInstance module) const
{
    // Modules are matched by the address of their info block, not by name; an unknown one gives an
    // empty path.
    for (const auto& m : m_Modules)
        if (m.info == module) return m.path;
    return {};
}
