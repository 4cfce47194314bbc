// The settings base of every astronomy program that uses the explorer's site
// files: which two site files the program uses, the folder chooser for them,
// and finding the daylight-saving rules file.
#pragma once

#include "common/AppCtrl.h"

#include <functional>
#include <string>

class CAstroAppCtrl : public CAppCtrl {
public:
    void LoadTarvoCtrlFromRegistory() override { CAppCtrl::LoadTarvoCtrlFromRegistory(); }
    void SaveTarvoCtrlToRegistory() override { CAppCtrl::SaveTarvoCtrlToRegistory(); }

    // String resources of the application, set before the operations below.
    static unsigned m_cuiBrowserForObsFolderCaptionID;
    static unsigned m_cuiDstFileNotFindID;
    static unsigned m_cuiDstFileFilterID;

    static bool IsExistStrandardObsFile();
    static bool IsExistFavoriteObsFile();
    // Lets the user choose the folder of the site files; false on cancel.
    static bool SetObsFile(const std::string& folder);
    // Finds the rules file, asking the user while it is missing; false (and
    // an empty path) when the user cancels.
    static bool GetDstDataFileName(std::string& path);
    static std::string GetObsFileName();
    static std::string GetObsFileNameFavorite();
    static void SetObsFileName(const std::string& path);
    static void SetObsFileNameFavorite(const std::string& path);

    // The folder chooser (a window of the application): caption text and the
    // initial folder in, the chosen folder out; false on cancel. Without one
    // the choice is cancelled.
    using FolderChooser = std::function<bool(const std::string& caption, const std::string& initial,
                                             std::string& chosen)>;
    static void SetFolderChooser(FolderChooser chooser);
};
