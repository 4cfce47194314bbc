// Opening files and addresses with the desktop's programs, and copying and
// deleting files on the user's behalf.
#pragma once

#include <string>
#include <vector>

class CShell {
public:
    // Folder of the running program, without a trailing separator.
    static std::string GetExePath();
    // Opens the file with the desktop's default program. inProgramFolder: the
    // file is relative to the program folder. Never goes through a shell.
    static bool ShellExecuteFileOpen(const std::string& file, bool inProgramFolder, bool ownedByMainWindow = false);
    static bool ShellExecuteFileOpen(unsigned stringId, bool inProgramFolder, bool ownedByMainWindow = false);
    static bool ShellExecuteURLopen(const std::string& address, bool ownedByMainWindow = false);
    static bool ShellExecuteURLopen(unsigned stringId, bool ownedByMainWindow = false);
    // Copies every file into the folder; a "/" is appended to the folder.
    static bool CopyFileA(const std::vector<std::string>& files, std::string& folder);
    static bool DeleteFileA(const std::vector<std::string>& files);
};
