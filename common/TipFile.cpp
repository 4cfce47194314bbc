#include "common/TipFile.h"

#include "platform/SettingKeys.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

CTipFile::CTipFile(std::string application, std::string path)
    : application_(std::move(application)), path_(std::move(path))
{
}

CTipFile::~CTipFile() { Close(); }

std::string CTipFile::FileTimeStamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // The change time is the closest a Linux file system keeps to a creation time.
    char buffer[32];
    std::tm tm {};
    ::localtime_r(&st.st_ctime, &tm);
    if (std::strftime(buffer, sizeof buffer, "%a %b %d %H:%M:%S %Y", &tm) == 0) return {};
    return buffer;
}

bool CTipFile::Open()
{
    Close();
    // Only a plain file ends: a device such as /dev/zero would keep the
    // search for the next tip going for ever, and a pipe without a writer
    // would not even open (so the open itself does not wait).
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 ||
        !(file_ = ::fdopen(fd, "r"))) {
        ::close(fd);
        return false;
    }
    namespace keys = platform::keys;
    long position = long(platform::ReadSettingInt(keys::kTipFilePos, application_));
    const std::string stamp = FileTimeStamp(path_);
    if (platform::ReadSettingString(keys::kTipTimeStamp, application_) != stamp) {
        platform::WriteSetting(keys::kTipTimeStamp, stamp, application_);
        position = 0;
    }
    if (position < 0 || std::fseek(file_, position, SEEK_SET) != 0) std::fseek(file_, 0, SEEK_SET);
    return true;
}

bool CTipFile::NextTip(std::string& tip)
{
    if (!file_) return false;
    bool wrapped = false;
    char line[1000];
    for (;;) {
        if (!std::fgets(line, sizeof line, file_)) {
            if (wrapped || std::fseek(file_, 0, SEEK_SET) != 0) return false;
            wrapped = true;
            continue;
        }
        const char c = line[0];
        if (c == ' ' || c == '\t' || c == ';' || c == '\n' || c == '\r' || c == '\0') continue;
        tip = line;
        while (!tip.empty() && (tip.back() == '\n' || tip.back() == '\r')) tip.pop_back();
        return true;
    }
}

void CTipFile::Close()
{
    if (!file_) return;
    platform::WriteSetting(platform::keys::kTipFilePos, (long long)std::ftell(file_), application_);
    std::fclose(file_);
    file_ = nullptr;
}

bool CTipFile::ShowAtStartup() const { return platform::ReadSettingInt(platform::keys::kTipStartUp, application_) != 0; }

void CTipFile::SetShowAtStartup(bool show)
{
    platform::WriteSetting(platform::keys::kTipStartUp, show ? 1LL : 0LL, application_);
}
