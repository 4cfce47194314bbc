/*
 * Keeps the paths of a client program's two site files in its settings and finds the
 * daylight-saving rules file, asking the user when needed. The existence checks fall back on the
 * explorer's defaults and store them, so the getters return them afterwards. Choosing a folder
 * sets the explorer's default path first, then copies the resulting file names into the client's
 * own settings.
 */
#include "clientsupport/AstroAppCtrl.h"

#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <mutex>
#include <sys/stat.h>

unsigned CAstroAppCtrl::m_cuiBrowserForObsFolderCaptionID = 0;
unsigned CAstroAppCtrl::m_cuiDstFileNotFindID = 0;
unsigned CAstroAppCtrl::m_cuiDstFileFilterID = 0;

namespace {

using platform::SettingKey;
constexpr SettingKey kFileName{nullptr, "Marivane", "FileName", SettingKey::Type::String};
constexpr SettingKey kFileNameFavorite{nullptr, "Marivane", "FileNameFavorite", SettingKey::Type::String};

std::mutex g_chooserLock;
CAstroAppCtrl::FolderChooser g_chooser;

// stat follows symbolic links, so a link to a regular file passes, while a folder, a dangling link
// or an empty path fails.
bool IsFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The client's stored path, or the explorer's default copied into it.
bool ExistOrAdopt(const SettingKey& key, const std::string& explorerDefault)
{
    // Only an empty setting counts as missing: a stored path is accepted without looking at the
    // disk, and the default never replaces it.
    if (!platform::ReadSettingString(key).empty()) return true;
    if (explorerDefault.empty()) return false;
    platform::WriteSetting(key, explorerDefault);
    return true;
}

} // namespace

bool CAstroAppCtrl::IsExistStrandardObsFile()
{
    return ExistOrAdopt(kFileName, CLocationFile::GetDefaultObsFileName());
}

bool CAstroAppCtrl::IsExistFavoriteObsFile()
{
    return ExistOrAdopt(kFileNameFavorite, CLocationFile::GetDefaultObsFileNameFavorite());
}

void CAstroAppCtrl::SetFolderChooser(FolderChooser chooser)
{
    std::lock_guard<std::mutex> lock(g_chooserLock);
    g_chooser = std::move(chooser);
}

bool CAstroAppCtrl::SetObsFile(const std::string& folder)
{
    FolderChooser chooser;
    {
        // The chooser is copied out so that it runs with the lock released; otherwise a chooser
        // that called SetFolderChooser would deadlock.
        std::lock_guard<std::mutex> lock(g_chooserLock);
        chooser = g_chooser;
    }
    std::string chosen;
    const std::string initial = folder.empty() ? GetExePath() : folder;
    if (!chooser || !chooser(platform::LoadString(m_cuiBrowserForObsFolderCaptionID), initial, chosen)) return false;
    CLocationFile::SetDefaultObsFilePath(chosen);
    if (const std::string favorite = CLocationFile::GetDefaultObsFileNameFavorite(); !favorite.empty())
        SetObsFileNameFavorite(favorite);
    const std::string standard = CLocationFile::GetDefaultObsFileName();
    // The favourite file is optional, but without a standard file the call fails and the stored
    // standard path stays unchanged.
    if (standard.empty()) return false;
    SetObsFileName(standard);
    return true;
}

bool CAstroAppCtrl::GetDstDataFileName(std::string& path)
{
    path = CTimeEx::GetDefaultDstFileName();
    // A picked path goes through the same test, so choosing something other than a regular file
    // brings the message and dialog up again. Cancelling is the other way out.
    while (!IsFile(path)) {
        platform::CurrentPrompt().Beep();
        platform::MessageBox(platform::LoadString(m_cuiDstFileNotFindID), platform::Icon::Error,
                             platform::Buttons::Ok);
        platform::FileDialogRequest request;
        request.proposedPath = platform::JoinPath(GetExePath(), dstrecord::kFileName);
        request.defaultExtension = "dst";
        request.filter = platform::LoadString(m_cuiDstFileFilterID);
        request.pathMustExist = true;
        std::string chosen;
        if (!platform::CurrentPrompt().OpenPath(request, chosen) || chosen.empty()) {
            path.clear();
            return false;
        }
        path = chosen;
    }
    CTimeEx::SetDefaultDstFileName(path);
    return true;
}

std::string CAstroAppCtrl::GetObsFileName() { return platform::ReadSettingString(kFileName); }
std::string CAstroAppCtrl::GetObsFileNameFavorite() { return platform::ReadSettingString(kFileNameFavorite); }
void CAstroAppCtrl::SetObsFileName(const std::string& path) { platform::WriteSetting(kFileName, path); }
void CAstroAppCtrl::SetObsFileNameFavorite(const std::string& path) { platform::WriteSetting(kFileNameFavorite, path); }
