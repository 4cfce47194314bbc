/*
 * Converts text between UTF-8 and CP932 with iconv. The strict and the lossy functions share one
 * loop, convert(): the strict ones stop at the first sequence that cannot be converted and return
 * false, the lossy ones put a replacement there and go on. Each call opens and closes its own
 * iconv descriptor, so nothing is kept between calls.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// The bytes of the well-formed UTF-8 sequence at text, else 1.
size_t Utf8SequenceLength(const char* text, size_t left)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    // C0, C1 and F5 to FF begin no valid UTF-8 sequence and count as one byte. E3 81 82 gives 3,
    // but E3 81 41 gives 1, since 41 is no continuation byte.
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                           : 1;
    if (length > left) return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return length;
}

// One conversion; lossy replaces what cannot be converted.
bool convert(const char* to, const char* from, std::string_view in, std::string& out, bool lossy, const char* replacement)
{
    const bool fromUtf8 = std::string_view(from) == "UTF-8";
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
        // The buffer was full. Its bytes are already in out and src has moved on, so the next pass
        // fills it again from the start.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
        ok = false;
        if (!lossy) break;
        out += replacement;
        // One replacement per character: a whole UTF-8 sequence goes at once.
        const size_t skip = fromUtf8 ? Utf8SequenceLength(src, srcLeft) : 1;
        src += skip;
        // skip is at least 1 and at most srcLeft, so the loop ends and srcLeft cannot wrap below
        // zero.
        srcLeft -= skip;
        // Puts the descriptor back into its initial state before converting what follows the
        // skipped bytes.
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
