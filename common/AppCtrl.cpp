/*
 * Thin static wrappers that pass the program folder to and from the settings store and fetch mount
 * point lists from the platform layer.
 */
#include "common/AppCtrl.h"

#include "platform/Drives.h"
#include "platform/Paths.h"
#include "platform/SettingKeys.h"

void CAppCtrl::SetExePath()
{
    platform::WriteSetting(platform::keys::kExePath, platform::ExePath());
}

std::string CAppCtrl::GetExePath() { return platform::ReadSettingString(platform::keys::kExePath); }

int CAppCtrl::GetCdRomDriveName(std::vector<std::string>& roots)
{
    // Replaces what the caller's list held; no media gives 0.
    roots = platform::CdRomMountPoints();
    return int(roots.size());
}

int CAppCtrl::GetRemovableDriveName(std::vector<std::string>& roots)
{
    roots = platform::RemovableMountPoints();
    return int(roots.size());
}
