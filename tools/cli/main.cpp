// marivane-cli: the command-line face of Marivane's libraries.
#include "tools/cli/Cli.h"

#include "explorer/resources/StringTable.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cerrno>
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

int Usage(const std::string& commandUsage)
{
    std::fprintf(stderr, "usage: marivane-cli %s\n", commandUsage.c_str());
    return 2;
}

bool TakeOption(Args& args, const std::string& name, std::string& value)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") return false;
        if (args[i] == name && i + 1 < args.size()) {
            value = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return true;
        }
        if (args[i].rfind(name + "=", 0) == 0) {
            value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + long(i));
            return true;
        }
    }
    return false;
}

std::vector<std::string> TakeOptions(Args& args, const std::string& name)
{
    std::vector<std::string> values;
    std::string v;
    while (TakeOption(args, name, v)) values.push_back(v);
    return values;
}

bool TakeFlag(Args& args, const std::string& name)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") return false;
        if (args[i] == name) {
            args.erase(args.begin() + long(i));
            return true;
        }
    }
    return false;
}

bool ParseInt(const std::string& text, long long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

} // namespace cli

int main(int argc, char** argv)
{
    using namespace cli;
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        printHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    auto it = commands().find(argv[1]);
    if (it == commands().end()) {
        std::fprintf(stderr, "marivane-cli: unknown command '%s'\n", argv[1]);
        printHelp(stderr);
        return 2;
    }
    // Every program that opens site files installs the same identity.
    if (!InstallProgramIdentity()) {
        std::fprintf(stderr, "marivane-cli: the program's texts are missing\n");
        return 2;
    }
    // The libraries' message boxes have no one to show them to: every command
    // reports the cause itself, once, on standard error.
    platform::SilentPrompt silent;
    platform::SetPrompt(&silent);
    Args args(argv + 2, argv + argc);
    const int rc = it->second.run(args);
    platform::SetPrompt(nullptr);
    return rc;
}
