/*
 * Talks to an INDI server to write a site into a device, read a GPS device's position and list
 * devices. libindi reports through callbacks on its own listening thread; Client copies the
 * reports into maps under a mutex, and the calling thread waits on those maps and works from
 * copies. Send and ReadGps go through OpenSession, which connects to the server, then finds the
 * device and connects it if needed. A write counts as answered once a newer, non-busy report of
 * the same property arrives, and the values read back help decide the result. The waits of one
 * call share one Deadline.
 */
#include "send/IndiLink.h"

#include "send/Deadline.h"
#include "send/SendStrings.h"

#include <baseclient.h>
#include <basedevice.h>
#include <indiproperty.h>
#include <indipropertynumber.h>
#include <indipropertyswitch.h>
#include <indipropertytext.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

namespace sitesend::indi {
namespace {

constexpr const char* kLocation = "GEOGRAPHIC_COORD";
constexpr const char* kTime = "TIME_UTC";
constexpr const char* kConnection = "CONNECTION";
// Driver interface bits of DRIVER_INFO.DRIVER_INTERFACE.
constexpr long kTelescopeInterface = 1 << 0;
constexpr long kGpsInterface = 1 << 6;
// A server sends every property of its devices at once when asked; a device
// not seen after this long of silence is not there.
constexpr int kQuietMs = 1000;
constexpr size_t kMaxMessages = 32;

// A copy of one property, taken on the client's listening thread, so the
// caller's thread never reads libindi's objects while that thread changes them.
struct PropState {
    INDI_PROPERTY_TYPE type = INDI_UNKNOWN;
    IPState state = IPS_IDLE;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> switches;
    // Taken from the client-wide counter, so a later report of a property has a higher number even
    // if the property was deleted and defined again in between. Waits for an answer compare
    // against it.
    unsigned long serial = 0;
};

struct DeviceState {
    std::map<std::string, PropState> props;
    std::vector<std::string> messages;
};

// Meeting point of two threads: the callbacks store under m_ and notify cv_, the caller waits or
// copies under m_. Methods whose names end in Locked take no lock themselves and are for
// predicates; a predicate that called Prop or Lost would lock m_ a second time on the same thread,
// which std::mutex does not allow.
class Client : public INDI::BaseClient {
public:
    Client() { setVerbose(false); }
    ~Client() override
    {
        // The listening thread calls into this object: it ends before the members go.
        if (isServerConnected()) disconnectServer();
    }

    // A lost connection ends the wait too, but the result is pred's own, so an answer that came in
    // just before the loss still gives true. A time already past means a check without a wait.
    template <typename Pred>
    bool WaitUntil(std::chrono::steady_clock::time_point until, Pred pred)
    {
        std::unique_lock lock(m_);
        cv_.wait_until(lock, until, [&] { return lost_ || pred(); });
        return pred();
    }
    // Waits until pred holds, no device or property has been defined for
    // kQuietMs (values keep changing on a connected device), or the deadline.
    template <typename Pred>
    bool WaitOrQuiet(const Deadline& deadline, Pred pred)
    {
        std::unique_lock lock(m_);
        while (!pred() && !lost_) {
            // The count at the start of this round. With definitions 300 ms apart, each one starts
            // a new quiet period, and the wait ends 1000 ms after the last, or at the deadline if
            // that is sooner.
            const unsigned long seen = defined_;
            const auto until = std::min(deadline.End(), std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuietMs));
            cv_.wait_until(lock, until, [&] { return lost_ || pred() || defined_ != seen; });
            if (pred()) break;
            if (defined_ == seen || std::chrono::steady_clock::now() >= deadline.End()) break;
        }
        return pred();
    }

    // Accessors for predicates (called with the lock held by WaitUntil) and
    // copies for everything else.
    const PropState* PropLocked(const std::string& device, const char* prop) const
    {
        // find rather than [], which would create an empty device and make it look known. The
        // returned pointer is good only while m_ is held, since a callback may erase or replace
        // the entry.
        auto d = devices_.find(device);
        if (d == devices_.end()) return nullptr;
        auto p = d->second.props.find(prop);
        return p == d->second.props.end() ? nullptr : &p->second;
    }
    std::optional<PropState> Prop(const std::string& device, const char* prop) const
    {
        std::lock_guard lock(m_);
        const PropState* p = PropLocked(device, prop);
        return p ? std::optional<PropState>(*p) : std::nullopt;
    }
    bool HasDeviceLocked(const std::string& device) const { return devices_.count(device) != 0; }
    std::vector<std::string> DeviceNames() const
    {
        std::lock_guard lock(m_);
        std::vector<std::string> names;
        for (const auto& [name, state] : devices_) names.push_back(name);
        return names;
    }
    std::map<std::string, DeviceState> Devices() const
    {
        std::lock_guard lock(m_);
        return devices_;
    }
    std::vector<std::string> Messages(const std::string& device) const
    {
        std::lock_guard lock(m_);
        auto d = devices_.find(device);
        return d == devices_.end() ? std::vector<std::string>{} : d->second.messages;
    }
    bool Lost() const
    {
        std::lock_guard lock(m_);
        return lost_;
    }
    bool IsConnectedLocked(const std::string& device) const
    {
        const PropState* c = PropLocked(device, kConnection);
        if (!c) return false;
        auto on = c->switches.find("CONNECT");
        return on != c->switches.end() && on->second;
    }

protected:
    void newDevice(INDI::BaseDevice device) override
    {
        std::lock_guard lock(m_);
        devices_[device.getDeviceName()];
        ++serial_;
        ++defined_;
        cv_.notify_all();
    }
    void removeDevice(INDI::BaseDevice device) override
    {
        std::lock_guard lock(m_);
        devices_.erase(device.getDeviceName());
        ++serial_;
        ++defined_;
        cv_.notify_all();
    }
    void newProperty(INDI::Property property) override { Record(property, true); }
    void updateProperty(INDI::Property property) override { Record(property, false); }
    void removeProperty(INDI::Property property) override
    {
        std::lock_guard lock(m_);
        auto d = devices_.find(property.getDeviceName());
        if (d != devices_.end()) d->second.props.erase(property.getName());
        ++serial_;
        ++defined_;
        cv_.notify_all();
    }
    void newMessage(INDI::BaseDevice device, int messageID) override
    {
        std::string text = device.messageQueue(size_t(messageID));
        std::lock_guard lock(m_);
        auto& messages = devices_[device.getDeviceName()].messages;
        if (messages.size() >= kMaxMessages) messages.erase(messages.begin());
        messages.push_back(std::move(text));
        cv_.notify_all();
    }
    void serverDisconnected(int) override
    {
        std::lock_guard lock(m_);
        lost_ = true;
        cv_.notify_all();
    }

private:
    // Builds the copy without the lock, then stores it whole in place of the old one, so a waiting
    // thread never sees half a property. Types other than number, text and switch keep their type
    // and state but no values.
    void Record(INDI::Property property, bool defined)
    {
        PropState s;
        s.type = property.getType();
        s.state = property.getState();
        switch (s.type) {
        case INDI_NUMBER: {
            INDI::PropertyNumber p(property);
            for (const auto& w : p) s.numbers[w.getName()] = w.getValue();
            break;
        }
        case INDI_TEXT: {
            INDI::PropertyText p(property);
            for (const auto& w : p) s.texts[w.getName()] = w.getText() ? w.getText() : "";
            break;
        }
        case INDI_SWITCH: {
            INDI::PropertySwitch p(property);
            for (const auto& w : p) s.switches[w.getName()] = w.getState() == ISS_ON;
            break;
        }
        default: break;
        }
        std::lock_guard lock(m_);
        s.serial = ++serial_;
        // Plain value updates are left out of this count; a mount that reports its position all
        // the time would otherwise keep WaitOrQuiet from finding any quiet.
        if (defined) ++defined_;
        devices_[property.getDeviceName()].props[property.getName()] = std::move(s);
        cv_.notify_all();
    }

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::map<std::string, DeviceState> devices_;
    unsigned long serial_ = 0;  // every change
    unsigned long defined_ = 0; // devices and properties defined or deleted
    // Not cleared again once set, so a Client serves one connection.
    bool lost_ = false;
};

void Tell(const ProgressFn& progress, const std::string& text)
{
    if (progress) progress(text);
}

std::string Where(const std::string& host, int port) { return host + ":" + std::to_string(port); }

bool ConnectServer(Client& client, const std::string& host, int port, const Deadline& deadline, std::string& why)
{
    if (!ProbeTcp(host, port, deadline.LeftMs(), why)) {
        why = Say(IDS_INDI_CANNOT_REACH, {why});
        return false;
    }
    client.setServer(host.c_str(), unsigned(port));
    // The probe may have used up the time; at least 1 ms keeps the time-out from being zero. 2500
    // ms left becomes 2 s and 500000 microseconds.
    const int left = std::max(deadline.LeftMs(), 1);
    client.setConnectionTimeout(uint32_t(left / 1000), uint32_t(left % 1000) * 1000);
    if (!client.connectServer()) {
        why = Say(IDS_INDI_CANNOT_CONNECT, {Where(host, port)});
        return false;
    }
    return true;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "\"" : ", \"") + PeerText(n, 80) + "\"";
    return out.empty() ? Say(IDS_INDI_NONE) : out;
}

// The newest message, or empty when there is none. It is quoted after a refusal as what the device
// said, but nothing ties it to the request: it is just the last one stored.
std::string LastMessage(const Client& client, const std::string& device)
{
    const auto messages = client.Messages(device);
    return messages.empty() ? std::string() : PeerText(messages.back());
}

// Finds the device and connects it when it is not; the device's properties
// beyond CONNECTION appear only once it is connected.
bool OpenDevice(Client& client, const std::string& device, const Deadline& deadline, const ProgressFn& progress,
                std::string& why, bool& connectedByUs)
{
    connectedByUs = false;
    // CONNECTION is what shows that the device exists. If it does not come, the names seen so far
    // go into why, so a misspelt name is easy to spot.
    if (!client.WaitOrQuiet(deadline, [&] { return client.PropLocked(device, kConnection) != nullptr; })) {
        if (client.Lost()) why = Say(IDS_INDI_CLOSED);
        else why = Say(IDS_INDI_NO_SUCH_DEVICE, {device, JoinNames(client.DeviceNames())});
        return false;
    }
    bool connected;
    {
        const auto c = client.Prop(device, kConnection);
        connected = c && c->switches.count("CONNECT") && c->switches.at("CONNECT");
    }
    if (!connected) {
        Tell(progress, Say(IDS_INDI_CONNECTING_DEVICE, {device}));
        // Taken before the request, so an answer that arrives before the wait begins still has a
        // higher serial and is not missed.
        const auto before = client.Prop(device, kConnection)->serial;
        client.connectDevice(device.c_str());
        connectedByUs = true;
        client.WaitUntil(deadline.End(), [&] {
            const PropState* c = client.PropLocked(device, kConnection);
            return c && c->serial > before && c->state != IPS_BUSY;
        });
        // The wait's result is not used; judging the copy covers a time-out, a lost connection and
        // a refusal alike. Unless CONNECT is on and the state is not alert, the device does not
        // count as open.
        const auto c = client.Prop(device, kConnection);
        if (!c || !c->switches.count("CONNECT") || !c->switches.at("CONNECT") || c->state == IPS_ALERT) {
            const std::string said = LastMessage(client, device);
            why = Say(IDS_INDI_DID_NOT_CONNECT, {device, said.empty() ? std::string() : Say(IDS_INDI_IT_SAID, {said})});
            return false;
        }
    }
    // Connected devices define their other properties right after.
    client.WaitOrQuiet(deadline, [&] { return client.PropLocked(device, kLocation) != nullptr; });
    // A device without GEOGRAPHIC_COORD still counts as open here; Send and ReadGps check for it
    // and give their own message.
    return true;
}

// The GPS whose position the mount takes (ACTIVE_DEVICES.ACTIVE_GPS), when
// that device is on this server and connected; else empty.
std::string SlavedTo(Client& client, const std::string& device, const Deadline& deadline)
{
    const auto active = client.Prop(device, "ACTIVE_DEVICES");
    if (!active) return {};
    auto gps = active->texts.find("ACTIVE_GPS");
    if (gps == active->texts.end() || gps->second.empty() || gps->second == device) return {};
    // The GPS's own properties may still be on their way.
    client.WaitOrQuiet(deadline, [&] { return client.PropLocked(gps->second, kConnection) != nullptr; });
    // Read after the wait, since the GPS may have been defined during it. For a GPS that is not on
    // this server the wait ends after about a second of quiet, and the mount counts as following
    // nothing.
    const auto c = client.Prop(gps->second, kConnection);
    if (!c || !c->switches.count("CONNECT") || !c->switches.at("CONNECT")) return {};
    return gps->second;
}

// Reads a position out of a copied GEOGRAPHIC_COORD. LAT and LONG must both be there, a missing
// ELEV counts as 0, and LONG 285 comes back as -75.
std::optional<SitePosition> LocationOf(const PropState& p)
{
    auto lat = p.numbers.find("LAT"), lon = p.numbers.find("LONG"), elev = p.numbers.find("ELEV");
    if (lat == p.numbers.end() || lon == p.numbers.end()) return std::nullopt;
    PeerValues v;
    v.latitude = lat->second;
    v.longitude = lon->second;
    v.elevation = elev == p.numbers.end() ? 0.0 : elev->second;
    // A device may report anything; only a place on Earth counts as read back.
    SitePosition s = FromPeer(Peer::Indi, v);
    if (!IsPlausible(s)) return std::nullopt;
    return s;
}

std::string Hours(double h)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f h", h);
    return text;
}

std::string IndiNumbers(const PeerValues& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "LAT %.6f, LONG %.6f, ELEV %.1f", v.latitude, v.longitude, v.elevation);
    return text;
}

std::string UtcText(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

// Connects to the server and opens the device (connecting it when needed);
// why says what failed, with the time limit named when it ran out.
bool OpenSession(Client& client, const std::string& host, int port, const std::string& device,
                 Deadline& deadline, const ProgressFn& progress, std::string& why, bool& connectedByUs)
{
    Tell(progress, Say(IDS_INDI_CONNECTING_SERVER, {Where(host, port)}));
    if (!ConnectServer(client, host, port, deadline, why)) return false;
    if (OpenDevice(client, device, deadline, progress, why, connectedByUs)) return true;
    // Added for the device step alone; when the server cannot be reached, ConnectServer's reason
    // is passed on as it is.
    if (deadline.Passed()) why += Say(IDS_INDI_TIME_LIMIT);
    return false;
}

} // namespace

// Writes the position first, then the clock and offset, waits for the answer to each and compares
// what the device then holds with what was sent. The status comes from the position, and the clock
// part can only lower it: Done or Slaved may become Failed, and Done may become Ignored. A Refused
// or Ignored position keeps its status.
SendResult Send(const std::string& host, int port, const std::string& device, const SitePosition& site,
                std::time_t utcNow, int timeoutMs, const ProgressFn& progress)
{
    SendResult r;
    const std::string target = "\"" + device + "\" (" + Where(host, port) + ")";
    const PeerValues values = ToPeer(Peer::Indi, site);
    // INDI drivers take 0°/0° for "no position" and drop it without a word.
    if (std::fabs(site.latitude) < 1e-9 && std::fabs(EastMinus180To180(site.longitude)) < 1e-9) {
        // Decided before a Client exists, so no connection is opened for it.
        r.status = SendStatus::Refused;
        r.message = Say(IDS_INDI_ZERO_ZERO, {target});
        return r;
    }
    Deadline deadline(timeoutMs);
    Client client;
    std::string why;
    bool connectedByUs = false;
    if (!OpenSession(client, host, port, device, deadline, progress, why, connectedByUs)) {
        r.message = why;
        return r;
    }
    // Kept as the state before the write: its serial is the one the answer has to exceed.
    const auto location = client.Prop(device, kLocation);
    if (!location) {
        r.status = SendStatus::Refused;
        r.message = Say(IDS_INDI_NO_LOCATION, {target, kLocation});
        return r;
    }
    const std::string gps = SlavedTo(client, device, deadline);

    Tell(progress, Say(IDS_INDI_WRITING, {kLocation, device}));
    INDI::PropertyNumber coord(3);
    coord.setDeviceName(device.c_str());
    coord.setName(kLocation);
    coord[0].setName("LAT");
    coord[0].setValue(values.latitude);
    coord[1].setName("LONG");
    coord[1].setValue(values.longitude);
    coord[2].setName("ELEV");
    coord[2].setValue(values.elevation);
    client.sendNewNumber(coord);
    // Busy means the driver is still working on the write, so the wait goes on until a newer
    // report has another state. Alert ends it too and is sorted out below.
    const bool answered = client.WaitUntil(deadline.End(), [&] {
        const PropState* p = client.PropLocked(device, kLocation);
        return p && p->serial > location->serial && p->state != IPS_BUSY;
    });
    // Read even when no answer came; held may then be the position from before the write.
    const auto after = client.Prop(device, kLocation);
    const auto held = after ? LocationOf(*after) : std::nullopt;
    if (client.Lost() && !answered) {
        r.message = Say(IDS_INDI_CLOSED_WHILE_WRITING, {device});
        return r;
    }
    if (held) {
        r.readBack = true;
        r.holds = *held;
    }
    std::vector<std::string> lines;
    if (!answered) {
        r.status = SendStatus::Failed;
        lines.push_back(Say(IDS_INDI_NO_ANSWER, {device, kLocation}));
    } else if (after->state == IPS_ALERT) {
        r.status = SendStatus::Refused;
        const std::string said = LastMessage(client, device);
        lines.push_back(Say(IDS_INDI_REFUSED_POSITION, {device, said.empty() ? std::string() : Say(IDS_INDI_IT_SAID, {said})}));
    } else if (!held || !SamePlace(*held, site, true)) {
        // The device answered without an alert but holds another place, more than one second of
        // arc or half a metre off, or nothing that can be read as a place.
        r.status = SendStatus::Ignored;
        lines.push_back(Say(IDS_INDI_IGNORED_POSITION, {device, IndiNumbers(values)}));
        const auto gpsLocation = gps.empty() ? std::nullopt : client.Prop(gps, kLocation);
        const auto gpsHeld = gpsLocation ? LocationOf(*gpsLocation) : std::nullopt;
        // Elevation is left out here: when latitude and longitude match those of the GPS, the
        // mount is taken to have gone back to the GPS's position.
        if (held && gpsHeld && SamePlace(*held, *gpsHeld, false)) {
            r.status = SendStatus::Slaved;
            lines.push_back(Say(IDS_INDI_TOOK_GPS_BACK, {device, gps}));
        }
    } else {
        // Even an accepted position is marked Slaved when a GPS is followed, because the GPS may
        // replace it later.
        r.status = gps.empty() ? SendStatus::Done : SendStatus::Slaved;
    }
    if (held)
        lines.push_back(Say(IDS_INDI_NOW_HOLDS, {device, DescribePosition(held->latitude, held->longitude, held->elevation),
                                                 IndiNumbers(ToPeer(Peer::Indi, *held))}));
    if (!gps.empty())
        lines.push_back(Say(IDS_INDI_FOLLOWS_GPS, {device, gps}));

    // The clock and the offset (daylight-saving time included, as INDI wants).
    const auto time = client.Prop(device, kTime);
    // A refused or ignored position does not stop the clock from being sent; Failed does, and so
    // does a device without TIME_UTC.
    if (r.status != SendStatus::Failed && time) {
        Tell(progress, Say(IDS_INDI_WRITING, {kTime, device}));
        // 0 for utcNow means the computer's own clock. It is read here rather than at the start,
        // as the waits before may have taken seconds.
        const std::time_t now = utcNow ? utcNow : std::time(nullptr);
        char offsetText[32];
        // Two decimals: 19800 s is 5.5 h and goes out as 5.50. Rounding moves the value by at most
        // 0.005 h, which is the difference allowed when the offset is read back.
        std::snprintf(offsetText, sizeof offsetText, "%.2f", values.offsetHours);
        INDI::PropertyText clock(2);
        clock.setDeviceName(device.c_str());
        clock.setName(kTime);
        clock[0].setName("UTC");
        clock[0].setText(UtcText(now));
        clock[1].setName("OFFSET");
        clock[1].setText(offsetText);
        client.sendNewText(clock);
        const bool timeAnswered = client.WaitUntil(deadline.End(), [&] {
            const PropState* p = client.PropLocked(device, kTime);
            return p && p->serial > time->serial && p->state != IPS_BUSY;
        });
        const auto timeAfter = client.Prop(device, kTime);
        // NAN stands for no usable offset: no OFFSET among the texts, or a text that does not
        // begin with a number. It fails isfinite below, so it cannot be taken for an offset of 0.
        double offset = NAN;
        if (timeAfter && timeAfter->texts.count("OFFSET")) {
            const std::string& t = timeAfter->texts.at("OFFSET");
            char* end = nullptr;
            offset = std::strtod(t.c_str(), &end);
            if (end == t.c_str()) offset = NAN;
        }
        if (std::isfinite(offset)) {
            r.hasOffset = true;
            r.offsetHours = offset;
            // The device gives one number, so daylight-saving time stays inside it: 3600 + 3600 s
            // goes out as 2.00 and is read back as 7200.
            r.holds.standardOffset = int(std::lround(offset * 3600));
        }
        if (!timeAnswered) {
            if (r.status == SendStatus::Done || r.status == SendStatus::Slaved) r.status = SendStatus::Failed;
            lines.push_back(Say(IDS_INDI_NO_ANSWER, {device, kTime}));
        } else if (timeAfter->state == IPS_ALERT || !std::isfinite(offset) ||
                   std::fabs(offset - values.offsetHours) > 0.005) {
            if (r.status == SendStatus::Done) r.status = SendStatus::Ignored;
            const std::string parts =
                site.dstBias ? Say(IDS_INDI_OFFSET_DST, {DescribeOffset(site.standardOffset), DescribeOffset(site.dstBias).substr(1)})
                             : Say(IDS_INDI_OFFSET_STANDARD, {DescribeOffset(site.standardOffset)});
            lines.push_back(Say(IDS_INDI_IGNORED_OFFSET, {device, Hours(values.offsetHours), parts}));
        }
        if (std::isfinite(offset))
            lines.push_back(Say(IDS_INDI_NOW_HOLDS_TIME,
                                {device,
                                 timeAfter->texts.count("UTC") ? PeerText(timeAfter->texts.at("UTC"), 40) : std::string("?"),
                                 Hours(offset)}));
    } else if (!time) {
        // A missing clock property is told in the message but leaves the status as the position
        // set it.
        lines.push_back(Say(IDS_INDI_NO_TIME, {device, kTime}));
    }
    if (connectedByUs) lines.insert(lines.begin(), Say(IDS_INDI_CONNECTED, {device}));
    for (const auto& l : lines) r.message += (r.message.empty() ? "" : "\n") + l;
    return r;
}

// Waits for a fix rather than asking for one: the first report that passes good ends the wait. The
// only thing asked of the device is to connect, when it was not connected.
ReadResult ReadGps(const std::string& host, int port, const std::string& device, int timeoutMs,
                   const ProgressFn& progress)
{
    ReadResult r;
    Deadline deadline(timeoutMs);
    Client client;
    std::string why;
    bool connectedByUs = false;
    if (!OpenSession(client, host, port, device, deadline, progress, why, connectedByUs)) {
        r.message = why;
        return r;
    }
    Tell(progress, Say(IDS_INDI_WAITING_FIX, {device}));
    // A position is good once the device marks it OK (a receiver keeps it
    // busy or idle until it has a fix) and it is not the 0°/0° of "none".
    auto good = [](const PropState* p) {
        if (!p || p->state != IPS_OK) return false;
        auto lat = p->numbers.find("LAT"), lon = p->numbers.find("LONG");
        return lat != p->numbers.end() && lon != p->numbers.end() && !(lat->second == 0 && lon->second == 0);
    };
    const bool fixed = client.WaitUntil(deadline.End(), [&] { return good(client.PropLocked(device, kLocation)); });
    const auto location = client.Prop(device, kLocation);
    if (!location) {
        r.message = Say(IDS_INDI_GIVES_NO_POSITION, {device, kLocation});
        return r;
    }
    const auto position = LocationOf(*location);
    if (!fixed || !position) {
        // Time left at this point means a lost connection, or numbers that LocationOf turned down.
        r.message = Say(deadline.Passed() ? IDS_INDI_NO_FIX_TIME : IDS_INDI_NO_FIX,
                        {device, kLocation, pstateStr(location->state)});
        return r;
    }
    std::string plausible;
    if (!IsPlausible(*position, &plausible)) {
        r.message = Say(IDS_INDI_IMPOSSIBLE, {device, plausible});
        return r;
    }
    r.ok = true;
    r.position = *position;
    r.message = Say(IDS_INDI_REPORTS, {device, DescribePosition(position->latitude, position->longitude, position->elevation)});
    return r;
}

// Returns false only when the server connection cannot be made. A connection lost during the
// listing, or a deadline that cuts it short, still gives true with the devices seen so far.
bool ListDevices(const std::string& host, int port, int timeoutMs, std::vector<IndiDevice>& devices,
                 std::string& error)
{
    Deadline deadline(timeoutMs);
    Client client;
    if (!ConnectServer(client, host, port, deadline, error)) return false;
    // This predicate never holds, so the wait runs until a second without new definitions, a lost
    // connection or the deadline.
    client.WaitOrQuiet(deadline, [] { return false; });
    // Cleared after connecting, so a failed connection leaves the caller's list as it was.
    devices.clear();
    for (const auto& [name, state] : client.Devices()) {
        IndiDevice d;
        d.name = name;
        // 0 stands for a device that gives no DRIVER_INTERFACE. A text of 65 would be 64 + 1, both
        // the GPS and the telescope bit.
        long iface = 0;
        auto info = state.props.find("DRIVER_INFO");
        if (info != state.props.end() && info->second.texts.count("DRIVER_INTERFACE"))
            iface = std::strtol(info->second.texts.at("DRIVER_INTERFACE").c_str(), nullptr, 10);
        auto c = state.props.find(kConnection);
        d.connected = c != state.props.end() && c->second.switches.count("CONNECT") && c->second.switches.at("CONNECT");
        d.hasLocation = state.props.count(kLocation) != 0;
        d.gps = (iface & kGpsInterface) != 0;
        // A device that is not connected may not have defined its location yet, so the interface
        // bits let it in as well.
        if (d.hasLocation || (iface & (kTelescopeInterface | kGpsInterface))) devices.push_back(d);
    }
    return true;
}

} // namespace sitesend::indi
