// Command-line arguments for every tool of the project: options are pulled out
// of the argument list by name ("--name value" or "--name=value"), flags by
// presence, and what stays are the positional arguments. A "--" ends the
// options.
#pragma once

#include <string>
#include <vector>

namespace toolargs {

using Args = std::vector<std::string>;

// Pulls "--name value" (or "--name=value") out of args; false when absent.
bool TakeOption(Args& args, const std::string& name, std::string& value);
// Pulls a repeated option: every occurrence, in order.
std::vector<std::string> TakeOptions(Args& args, const std::string& name);
// Pulls a flag "--name"; true when present.
bool TakeFlag(Args& args, const std::string& name);
// Drops a "--" that ended the options; false with the first word that still
// looks like an option ("-x", "--x"; a lone "-" is an argument).
bool OnlyPositional(Args& args, std::string& unknown);
// True and the value when text is a whole number / decimal number.
bool ParseInt(const std::string& text, long long& value);
bool ParseDouble(const std::string& text, double& value);

} // namespace toolargs
