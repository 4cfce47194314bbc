// Modules the registry must pass over: one exports no class list at all, the
// other lists a class of another category and an unfinished entry.
#include "components/converters/ComponentModule.h"

#ifdef MARIVANE_TEST_LISTING
namespace {
const char* const kOther[] = {"{00000000-1111-2222-3333-444444444444}"};
const MarivaneClassEntry kClasses[] = {
    {"{11111111-2222-3333-4444-555555555555}", "Test.Other.1", "Test.Other", 0, kOther, 1, kOther, 1, nullptr},
};
const MarivaneModuleInfo kModule = {kMarivaneModuleAbi, "test-other", "1", kClasses, 1, nullptr, 0, nullptr};
} // namespace

extern "C" __attribute__((visibility("default"))) const MarivaneModuleInfo* MarivaneModuleClasses(void)
{
    return &kModule;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse(void) { return 1; }
#endif
