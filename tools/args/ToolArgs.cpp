/*
 * Picks a command line apart by removing what it recognises from the argument list. Callers take
 * their options and flags first and call OnlyPositional last, because it treats a dash word that
 * is still there as unknown. Words after "--" are left alone throughout. The two parsers accept a
 * text only as a whole.
 */
#include "tools/args/ToolArgs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace toolargs {

bool TakeOption(Args& args, const std::string& name, std::string& value)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") return false;
        // A name at the very end has no value and stays in the list, where OnlyPositional then
        // reports it.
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
    // Each successful call removes what it found, so the loop ends and the values keep their
    // order.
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

bool OnlyPositional(Args& args, std::string& unknown)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            args.erase(args.begin() + long(i));
            return true;
        }
        // "-5", "-.5" and a lone "-" pass as positional; "-x" does not.
        if (args[i].size() > 1 && args[i][0] == '-' && !(args[i][1] >= '0' && args[i][1] <= '9') &&
            args[i][1] != '.') {
            unknown = args[i];
            return false;
        }
    }
    return true;
}

bool ParseInt(const std::string& text, long long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // errno catches overflow, and *end catches trailing text such as "12a"; value is left
    // unchanged in both cases.
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // "nan" and "inf" are no numbers a command can use.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

} // namespace toolargs
