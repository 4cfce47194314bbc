#include "send/SendTarget.h"

#include "platform/SettingKeys.h"
#include "send/SendStrings.h"

#include <QUrl>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

namespace sitesend {
namespace {

using platform::SettingKey;
// The targets the user configured: a count and one text per target, "NAME\tTARGET".
constexpr SettingKey kTargetCount{"Marivane", "SendTargets", "Count", SettingKey::Type::Int, 0};
constexpr SettingKey kTargetEntry{"Marivane", "SendTargets", "Target-%02d", SettingKey::Type::String};
constexpr int kMaxTargets = 99;

std::string PercentDecode(const std::string& text)
{
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// An address of this computer: 127.0.0.0/8 in any form inet_aton reads
// ("127.1", "0x7f.0.0.1"), ::1, and 127.0.0.0/8 mapped into IPv6. Names other
// than "localhost" are not looked up.
bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost") return true;
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    // inet_aton ignores whatever follows a blank; a host never holds one.
    if (bare.empty() || bare.find_first_of(" \t\r\n") != std::string::npos) return false;
    in_addr v4 {};
    // inet_aton leaves the address in network byte order, so ntohl brings the first octet to the
    // top: "127.1" becomes 0x7f000001, and shifted right by 24 bits that is 127.
    if (bare.find(':') == std::string::npos) return ::inet_aton(bare.c_str(), &v4) && (ntohl(v4.s_addr) >> 24) == 127;
    // inet_pton takes no zone suffix, so "::1%lo" is cut to "::1" first.
    if (const size_t scope = bare.find('%'); scope != std::string::npos) bare.resize(scope);
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, bare.c_str(), &v6) != 1) return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(v6.s6_addr, loopback, 16) == 0 ||
           (std::memcmp(v6.s6_addr, mapped, 12) == 0 && v6.s6_addr[12] == 127);
}

} // namespace

// Cuts the text at the first slash when device is given, then takes the port off the host. On
// failure host, port and device may already hold partial values, so use them only after true.
bool ParseHostPort(const std::string& text, int defaultPort, std::string& host, int& port, std::string* device,
                   std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    std::string hostPort = text;
    if (device) {
        const size_t slash = text.find('/');
        if (slash == std::string::npos) return fail(Say(IDS_SEND_NO_DEVICE));
        hostPort = text.substr(0, slash);
        *device = PercentDecode(text.substr(slash + 1));
        if (device->empty()) return fail(Say(IDS_SEND_NO_DEVICE));
        // Tested after decoding, so an escape such as %3C is refused like the plain character.
        if (device->find_first_of("\"<>&\r\n") != std::string::npos) return fail(Say(IDS_SEND_NOT_DEVICE, {*device}));
    }
    port = defaultPort;
    host = hostPort;
    size_t colon = std::string::npos;
    // "[::1]:7624" gives host "::1" and the colon at index 5; anything but a colon after the
    // bracket is an error.
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) return fail(Say(IDS_SEND_NOT_ADDRESS, {hostPort}));
        host = hostPort.substr(1, close - 1);
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') return fail(Say(IDS_SEND_NOT_ADDRESS, {hostPort}));
            colon = close + 1;
        }
    } else if (hostPort.find(':') != hostPort.rfind(':')) {
        host = hostPort; // a bare IPv6 address without a port
    } else {
        colon = hostPort.find(':');
        if (colon != std::string::npos) host = hostPort.substr(0, colon);
    }
    // Without a colon the default port stays. With one, the number must fill the rest: "h:" fails
    // on the empty text, "h:80x" on the leftover x, "h:0" and "h:65536" on the range.
    if (colon != std::string::npos) {
        const std::string p = hostPort.substr(colon + 1);
        char* end = nullptr;
        const long n = std::strtol(p.c_str(), &end, 10);
        if (p.empty() || *end || n <= 0 || n > 65535) return fail(Say(IDS_SEND_NOT_PORT, {p}));
        port = int(n);
    }
    if (host.empty()) host = kIndiDefaultHost;
    if (host.find_first_of(" /\\\t\r\n") != std::string::npos) return fail(Say(IDS_SEND_NOT_HOST, {host}));
    return true;
}

// IPv6 hosts get brackets: "::1" with port 7624 becomes "[::1]:7624", as "::1:7624" would be read
// back as a bare address without a port. Peer::Gpsd has no text form and gives an empty string.
std::string FormatTarget(const Target& t)
{
    switch (t.kind) {
    case Peer::Indi: {
        const std::string host = t.host.find(':') != std::string::npos ? "[" + t.host + "]" : t.host;
        return "indi://" + host + ":" + std::to_string(t.port) + "/" + t.device;
    }
    case Peer::KStars: return t.busAddress.empty() ? "kstars" : "kstars=" + t.busAddress;
    case Peer::Stellarium: return "stellarium=" + t.url;
    case Peer::Gpsd: break;
    }
    return {};
}

std::optional<Target> ParseTarget(const std::string& text, std::string* why)
{
    Target t;
    if (text.rfind("indi://", 0) == 0) {
        t.kind = Peer::Indi;
        if (!ParseHostPort(text.substr(7), kIndiDefaultPort, t.host, t.port, &t.device, why)) return std::nullopt;
        return t;
    }
    if (text == "kstars" || text.rfind("kstars=", 0) == 0) {
        t.kind = Peer::KStars;
        if (text.size() > 7) t.busAddress = text.substr(7);
        return t;
    }
    if (text == "stellarium" || text.rfind("stellarium=", 0) == 0) {
        t.kind = Peer::Stellarium;
        t.url = text.size() > 11 ? text.substr(11) : kStellariumDefaultUrl;
        const QUrl url(QString::fromStdString(t.url), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty() ||
            !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
            if (why) *why = Say(IDS_SEND_NOT_STELLARIUM, {t.url});
            return std::nullopt;
        }
        return t;
    }
    if (why) *why = Say(IDS_SEND_NOT_TARGET, {text});
    return std::nullopt;
}

bool IsLoopback(const Target& t)
{
    switch (t.kind) {
    case Peer::Indi: return IsLoopbackHost(t.host);
    case Peer::KStars: return true;
    case Peer::Stellarium: return IsLoopbackHost(QUrl(QString::fromStdString(t.url)).host().toStdString());
    case Peer::Gpsd: break;
    }
    return false;
}

std::vector<Target> LoadTargets()
{
    std::vector<Target> targets;
    const long long count = platform::ReadSettingInt(kTargetCount);
    for (int i = 1; i <= count && i <= kMaxTargets; ++i) {
        // Slots count from 1. An entry without a tab or with a target that does not parse is
        // skipped, so a place in the result need not match its slot number.
        const std::string entry = platform::ReadSettingString(kTargetEntry, {}, i);
        const size_t tab = entry.find('\t');
        if (tab == std::string::npos) continue;
        auto t = ParseTarget(entry.substr(tab + 1));
        if (!t) continue;
        t->name = entry.substr(0, tab);
        targets.push_back(*t);
    }
    return targets;
}

bool SaveTargets(const std::vector<Target>& targets)
{
    // Both refusals come before the first write, so a rejected list leaves the store as it was. A
    // tab in a name would move the split LoadTargets makes at the first tab.
    if (targets.size() > size_t(kMaxTargets)) return false;
    for (const Target& t : targets)
        if (t.name.find_first_of("\t\r\n") != std::string::npos) return false;
    platform::SettingsBatch batch;
    // Read before the count is overwritten, as the removal loop needs the old value: going from 5
    // targets to 3 removes slots 4 and 5.
    const long long before = platform::ReadSettingInt(kTargetCount);
    bool ok = platform::WriteSetting(kTargetCount, (long long)targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        ok = platform::WriteSetting(kTargetEntry, targets[i].name + "\t" + FormatTarget(targets[i]), {}, int(i + 1)) && ok;
    platform::Settings store(kTargetEntry.application, kTargetEntry.section);
    for (long long i = (long long)targets.size() + 1; i <= before && i <= kMaxTargets; ++i)
        store.Remove(platform::SettingName(kTargetEntry, int(i)));
    // Flush stands first so that it runs even when an earlier write failed; ok then still makes
    // the result false.
    return batch.Flush() && ok;
}

std::optional<Target> FindTarget(const std::string& name)
{
    // Names are not kept unique, so the first match wins; an empty name finds the first unnamed
    // target.
    for (const Target& t : LoadTargets())
        if (t.name == name) return t;
    return std::nullopt;
}

} // namespace sitesend
