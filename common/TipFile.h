// The tip-of-the-day file and the reader's place in it, without the dialog:
// one tip per line, lines starting with a space, a tab or ";" and empty lines
// skipped, wrapping round at the end. The place is kept in the settings
// section "Tip" ("StartUp", "FilePos", "TimeStamp") of the calling program.
#pragma once

#include <cstdio>
#include <string>

class CTipFile {
public:
    // application: the settings application whose "Tip" section is used.
    CTipFile(std::string application, std::string path);
    ~CTipFile();
    CTipFile(const CTipFile&) = delete;
    CTipFile& operator=(const CTipFile&) = delete;

    // Opens the file and seeks to the stored place (the start when the file
    // was replaced since). False when the file cannot be opened.
    bool Open();
    // The next tip; false when the file holds no tip at all or cannot be read
    // (one fruitless pass is the limit, so this never loops for ever).
    bool NextTip(std::string& tip);
    // Stores the current place for the next showing and closes the file.
    void Close();

    bool ShowAtStartup() const;
    void SetShowAtStartup(bool show);

    // The file's creation-time text as stored: ctime's 24-character form.
    static std::string FileTimeStamp(const std::string& path);

private:
    std::string application_;
    std::string path_;
    FILE* file_ = nullptr;
};
