// What a component module (a plug-in shared object) exports: one C function
// that lists its classes with their ids, categories and factories, and the
// module's string table so that a host can show names without loading more.
#pragma once

#include "components/converters/Unknown.h"

extern "C" {

struct MarivaneClassEntry {
    const char* clsid;
    const char* progId;
    const char* versionIndependentProgId;
    unsigned descriptionId; // string of the module's table
    const char* const* implementedCategories;
    unsigned implementedCount;
    const char* const* requiredCategories;
    unsigned requiredCount;
    // Creates an object and asks it for iid. Aggregation is not offered:
    // a non-null outer gets kNoAggregation.
    mvcom::HRESULT (*create)(mvcom::IUnknown* outer, const char* iid, void** object);
};

struct MarivaneStringEntry {
    unsigned id;
    const char* text; // UTF-8
};

struct MarivaneModuleInfo {
    unsigned abiVersion; // kMarivaneModuleAbi of the module's build
    const char* name;    // the module's string-table name
    const char* version;
    const MarivaneClassEntry* classes;
    unsigned classCount;
    const MarivaneStringEntry* strings;
    unsigned stringCount;
    // Non-zero when no object of the module is alive and no lock is held.
    int (*canUnloadNow)(void);
};

typedef const MarivaneModuleInfo* (*MarivaneModuleClassesFn)(void);

} // extern "C"

inline constexpr unsigned kMarivaneModuleAbi = 1;
inline constexpr const char* kMarivaneModuleClassesSymbol = "MarivaneModuleClasses";
