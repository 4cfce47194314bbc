#pragma once

#include "platform/Prompt.h"
#include "sitefile/LocationFile.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Installs the program's identity record, a scripted prompt and a fresh
// folder for the files of one test.
class SiteFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::string& bytes);
    static bool Exists(const std::string& path);

    static CLocationData Site(const std::string& name, const std::string& url = {});
    static CLocationData Folder(const std::string& name);
    // Adds and returns the new record number (-1 on failure).
    static int Add(CLocationFile& file, int target, const CLocationData& data, int position);
    static std::string Name(CLocationFile& file, int record);
    static CLocationDataPtr Links(CLocationFile& file, int record);
    // Names of the children of a folder, in order.
    static std::vector<std::string> Children(CLocationFile& file, int folder);
    // Opens a new edit file with the given name in the test folder.
    void OpenNew(CLocationFile& file, const std::string& name, int type = CLocationFile::typeStandard);

    std::string dir;
    platform::ScriptedPrompt prompt;
    std::unique_ptr<platform::ScopedPrompt> usePrompt;
};
