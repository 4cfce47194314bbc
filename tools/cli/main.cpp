// marivane-cli: the command-line face of Marivane's libraries.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"

#include "explorer/resources/StringTable.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "platform/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace cli {
namespace {

struct Entry {
    std::string usage;
    CommandFn run;
};

std::map<std::string, Entry>& commands()
{
    static std::map<std::string, Entry> c;
    return c;
}

void printHelp(std::FILE* out)
{
    std::fprintf(out, "usage: marivane-cli COMMAND [ARGS]\n\ncommands:\n");
    for (const auto& [name, entry] : commands()) std::fprintf(out, "  %s\n", entry.usage.c_str());
}

} // namespace

CliCommand::CliCommand(const char* name, const char* usage, CommandFn run)
{
    commands()[name] = Entry{usage, std::move(run)};
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "marivane-cli: %s\n", message.c_str());
    return 2;
}

int Usage(const std::string& command)
{
    auto it = commands().find(command);
    std::fprintf(stderr, "usage: marivane-cli %s\n", it == commands().end() ? command.c_str() : it->second.usage.c_str());
    return 2;
}

} // namespace cli

int main(int argc, char** argv)
{
    using namespace cli;
    // Messages in the user's language: Japanese for ja_*, English otherwise.
    platform::ChooseLanguageFromEnvironment();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        printHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    auto it = commands().find(argv[1]);
    if (it == commands().end()) {
        std::fprintf(stderr, "marivane-cli: %s\n", Msg(IDS_UNKNOWN_COMMAND, {argv[1]}).c_str());
        printHelp(stderr);
        return 2;
    }
    // Every program that opens site files installs the same identity.
    if (!InstallProgramIdentity()) {
        std::fprintf(stderr, "marivane-cli: %s\n", Msg(IDS_TEXTS_MISSING).c_str());
        return 2;
    }
    // The libraries' message boxes have no one to show them to: every command
    // reports the cause itself, once, on standard error.
    platform::SilentPrompt silent;
    platform::SetPrompt(&silent);
    // Leftovers of killed runs go; a run ended by a signal removes its own.
    platform::InstallTemporaryFileCleanup();
    Args args(argv + 2, argv + argc);
    const int rc = it->second.run(args);
    platform::SetPrompt(nullptr);
    return rc;
}
