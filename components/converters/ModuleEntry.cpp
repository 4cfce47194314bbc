// The module's one exported function: hosts find every class through it.
#include "components/converters/ConvartModule.h"

extern "C" __attribute__((visibility("default"))) const MarivaneModuleInfo* MarivaneModuleClasses(void)
{
    return &convart::ThisModule();
}
