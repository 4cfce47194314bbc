#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// One conversion; lossy replaces what cannot be converted.
bool convert(const char* to, const char* from, std::string_view in, std::string& out, bool lossy, const char* replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    out.clear();
    std::string buffer(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        if (r != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
        ok = false;
        if (!lossy) break;
        out += replacement;
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return ok;
}

} // namespace

bool Utf8ToCp932(std::string_view utf8, std::string& out) { return convert("CP932", "UTF-8", utf8, out, false, ""); }
bool Cp932ToUtf8(std::string_view cp932, std::string& out) { return convert("UTF-8", "CP932", cp932, out, false, ""); }

std::string Cp932ToUtf8Lossy(std::string_view cp932)
{
    std::string out;
    convert("UTF-8", "CP932", cp932, out, true, "\xEF\xBF\xBD");
    return out;
}

std::string Utf8ToCp932Lossy(std::string_view utf8)
{
    std::string out;
    convert("CP932", "UTF-8", utf8, out, true, "?");
    return out;
}

} // namespace platform
