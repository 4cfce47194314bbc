// The send module's one exported function (see SendModule.h).
#include "send/SendModule.h"

// Hands the loader one static table, stamped with the ABI number; its entries must follow the
// field order of SendModuleTable.
extern "C" __attribute__((visibility("default"))) const sitesend::SendModuleTable* MarivaneSendModule(void)
{
    static const sitesend::SendModuleTable table{sitesend::kSendModuleAbi, &sitesend::SendSite,
                                                 &sitesend::ReadPosition, &sitesend::ProbeTarget,
                                                 &sitesend::ListIndiDevices};
    return &table;
}
