// The base of every program's settings object: load and save hooks that the
// programs' own settings classes extend, the program folder remembered per
// program, and the removable media the data may come from.
#pragma once

#include <string>
#include <vector>

class CAppCtrl {
public:
    virtual void LoadTarvoCtrlFromRegistory() {}
    virtual void SaveTarvoCtrlToRegistory() {}
    virtual ~CAppCtrl() = default;

    // "Path"/"exe" of the running program's settings: the folder of its executable.
    static void SetExePath();
    static std::string GetExePath(); // empty when never stored
    // The mount points of CD-ROM media / removable drives in mount order (the
    // drive roots of the original), and their number.
    static int GetCdRomDriveName(std::vector<std::string>& roots);
    static int GetRemovableDriveName(std::vector<std::string>& roots);
};
