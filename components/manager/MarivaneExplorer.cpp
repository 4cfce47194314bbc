/*
 * Turns each call on a client-side object into a D-Bus message to the one explorer whose bus name
 * the object stores. Properties go through the standard org.freedesktop.DBus.Properties interface,
 * actions through methods of the explorer's own interface. Both ways refuse an empty bus name
 * before sending, wait for the reply under the same time limit and store the reason of a failed
 * call in m_lastError. A success leaves that text as it was, so read it only after a call that
 * failed.
 */
#include "components/manager/MarivaneExplorer.h"

#include "components/eventsource/BusNames.h"
#include "components/manager/BusCall.h"

#include <QDBusArgument>
#include <QDBusVariant>

using marvmng::Call;

namespace {

// Only builds the message; an empty service is caught later, by Invoke.
QDBusMessage Method(const std::string& service, const char* name)
{
    return QDBusMessage::createMethodCall(QString::fromStdString(service), QString::fromLatin1(marivanebus::kExplorerPath),
                                          QString::fromLatin1(marivanebus::kExplorerInterface), QString::fromLatin1(name));
}

} // namespace

CMarivaneExplorer::CMarivaneExplorer(std::string busName) : m_busName(std::move(busName)) {}
CMarivaneExplorer::~CMarivaneExplorer() = default;
// A copy addresses the same explorer and takes the last error along. Copying or destroying an
// object sends nothing, so Release has to be called explicitly.
CMarivaneExplorer::CMarivaneExplorer(const CMarivaneExplorer& other) = default;
CMarivaneExplorer& CMarivaneExplorer::operator=(const CMarivaneExplorer& other) = default;

namespace {

// Reads one property; an invalid variant on failure, with the reason in error.
QVariant ReadProperty(const std::string& service, const char* name, std::string& error)
{
    if (service.empty()) {
        error = "no explorer";
        return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(service), QString::fromLatin1(marivanebus::kExplorerPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(marivanebus::kExplorerInterface) << QString::fromLatin1(name);
    const QDBusMessage reply = Call(call, marivanebus::kExplorerCallTimeoutMs);
    // A reply without arguments has no value to take, so it fails like an error reply.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = marvmng::ErrorText(reply);
        return {};
    }
    QVariant value = reply.arguments().front();
    // Get answers with the value wrapped in a D-Bus variant. Without unwrapping it, the type
    // checks in GetProperty would see the wrapper and refuse the value.
    if (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

bool CMarivaneExplorer::GetProperty(const char* name, std::string& value)
{
    // Cleared first, so a failed read leaves an empty string; the generated getters rely on this.
    value.clear();
    const QVariant v = ReadProperty(m_busName, name, m_lastError);
    if (v.typeId() != QMetaType::QString) {
        // An invalid variant means ReadProperty has already stored the reason; only a value of the
        // wrong type needs a message here.
        if (v.isValid()) m_lastError = std::string("property ") + name + " is not a string";
        return false;
    }
    value = v.toString().toStdString();
    return true;
}

bool CMarivaneExplorer::GetProperty(const char* name, long& value)
{
    value = 0;
    const QVariant v = ReadProperty(m_busName, name, m_lastError);
    if (v.typeId() == QMetaType::Bool) {
        value = v.toBool() ? 1 : 0;
        return true;
    }
    // Only a 32-bit signed integer passes; other number types are refused, not converted.
    if (v.typeId() != QMetaType::Int) {
        if (v.isValid()) m_lastError = std::string("property ") + name + " is not a number";
        return false;
    }
    value = v.toInt();
    return true;
}

namespace {

bool WriteProperty(const std::string& service, const char* name, const QVariant& value, std::string& error)
{
    if (service.empty()) {
        error = "no explorer";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(service), QString::fromLatin1(marivanebus::kExplorerPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set expects its third argument as a D-Bus variant; a bare value would be sent with its own
    // type and not match the method's signature.
    call << QString::fromLatin1(marivanebus::kExplorerInterface) << QString::fromLatin1(name)
         << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = Call(call, marivanebus::kExplorerCallTimeoutMs);
    // Set returns no arguments, so unlike in ReadProperty the reply type alone decides.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = marvmng::ErrorText(reply);
        return false;
    }
    return true;
}

} // namespace

bool CMarivaneExplorer::SetProperty(const char* name, long value)
{
    // long may have 64 bits, but the value travels as a 32-bit int: 2147483648 is refused here
    // instead of turning negative in the cast.
    if (value < INT32_MIN || value > INT32_MAX) {
        m_lastError = "value out of range";
        return false;
    }
    return WriteProperty(m_busName, name, QVariant(int(value)), m_lastError);
}

bool CMarivaneExplorer::SetProperty(const char* name, const std::string& value)
{
    return WriteProperty(m_busName, name, QVariant(QString::fromStdString(value)), m_lastError);
}

// The member name becomes both the method and the property on the bus: Url gives GetUrl(), which
// reads "Url". Renaming an entry below therefore also changes what the explorer is asked for.
#define MV_STRING_GETTER(member) \
    std::string CMarivaneExplorer::Get##member() { std::string v; GetProperty(#member, v); return v; }
// Zero comes back for a property that is 0 and for a failed read alike; a caller that must tell
// them apart uses GetProperty and its result.
#define MV_LONG_GETTER(member) \
    long CMarivaneExplorer::Get##member() { long v = 0; GetProperty(#member, v); return v; }
MV_STRING_GETTER(Name)
MV_STRING_GETTER(FullName)
MV_LONG_GETTER(Left)
MV_LONG_GETTER(Top)
MV_LONG_GETTER(Height)
MV_LONG_GETTER(Width)
MV_STRING_GETTER(StandardFileName)
MV_STRING_GETTER(FavoriteFileName)
MV_STRING_GETTER(Event)
MV_STRING_GETTER(ObsName1)
MV_STRING_GETTER(ObsName2)
MV_LONG_GETTER(LatitudeN)
MV_LONG_GETTER(LatitudeD)
MV_LONG_GETTER(LatitudeM)
MV_LONG_GETTER(LatitudeS)
MV_LONG_GETTER(LongitudeE)
MV_LONG_GETTER(LongitudeD)
MV_LONG_GETTER(LongitudeM)
MV_LONG_GETTER(LongitudeS)
MV_LONG_GETTER(TimeDifferencePlus)
MV_LONG_GETTER(TimeDifferenceH)
MV_LONG_GETTER(TimeDifferenceM)
MV_LONG_GETTER(LandHeight)
MV_LONG_GETTER(DstCode)
MV_STRING_GETTER(SourceName)
MV_STRING_GETTER(Url)
#undef MV_STRING_GETTER
#undef MV_LONG_GETTER

bool CMarivaneExplorer::GetVisible()
{
    long v = 0;
    GetProperty("Visible", v);
    return v != 0;
}

bool CMarivaneExplorer::SetLeft(long v) { return SetProperty("Left", v); }
bool CMarivaneExplorer::SetTop(long v) { return SetProperty("Top", v); }
bool CMarivaneExplorer::SetHeight(long v) { return SetProperty("Height", v); }
bool CMarivaneExplorer::SetWidth(long v) { return SetProperty("Width", v); }
bool CMarivaneExplorer::SetStandardFileName(const std::string& p) { return SetProperty("StandardFileName", p); }
bool CMarivaneExplorer::SetFavoriteFileName(const std::string& p) { return SetProperty("FavoriteFileName", p); }
bool CMarivaneExplorer::SetOwnerName(const std::string& n) { return SetProperty("OwnerName", n); }

bool CMarivaneExplorer::SetVisible(bool visible)
{
    // Bypasses SetProperty, whose long overload would send an integer, so that the property is
    // written as a D-Bus boolean.
    return WriteProperty(m_busName, "Visible", QVariant(visible), m_lastError);
}

namespace {

// Calls a method; the reply's first argument, or an invalid variant.
QVariant Invoke(const std::string& service, QDBusMessage call, std::string& error, bool* ok = nullptr)
{
    // Set before the early returns. ok then tells a method that answered without a value from a
    // failed call, since both give an invalid variant.
    if (ok) *ok = false;
    if (service.empty()) {
        error = "no explorer";
        return {};
    }
    const QDBusMessage reply = Call(call, marivanebus::kExplorerCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = marvmng::ErrorText(reply);
        return {};
    }
    if (ok) *ok = true;
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().front();
}

} // namespace

long CMarivaneExplorer::GetNotes(long index)
{
    // An index that does not fit the 32-bit argument gives 0 without a call and leaves LastError
    // alone.
    if (index < INT32_MIN || index > INT32_MAX) return 0;
    QDBusMessage call = Method(m_busName, "Notes");
    call << int(index);
    const QVariant v = Invoke(m_busName, call, m_lastError);
    return v.typeId() == QMetaType::Int ? v.toInt() : 0;
}

bool CMarivaneExplorer::Close()
{
    const QVariant v = Invoke(m_busName, Method(m_busName, "Close"), m_lastError);
    // True needs a reply that itself says true; a reply of false sets no error text.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

long CMarivaneExplorer::Open(const std::string& owner, const std::string& standardPath, const std::string& favoritePath)
{
    QDBusMessage call = Method(m_busName, "Open");
    call << QString::fromStdString(owner) << QString::fromStdString(standardPath)
         << QString::fromStdString(favoritePath);
    const QVariant v = Invoke(m_busName, call, m_lastError);
    // -1 marks a failed call or a reply that is not an integer.
    return v.typeId() == QMetaType::Int ? v.toInt() : -1;
}

bool CMarivaneExplorer::SetFocus()
{
    bool ok = false;
    Invoke(m_busName, Method(m_busName, "SetFocus"), m_lastError, &ok);
    // Any reply counts as success here, whatever it carries.
    return ok;
}

bool CMarivaneExplorer::GotObsDataNotify(const std::string& clientName)
{
    QDBusMessage call = Method(m_busName, "GotObsDataNotify");
    call << QString::fromStdString(clientName);
    bool ok = false;
    Invoke(m_busName, call, m_lastError, &ok);
    return ok;
}

bool CMarivaneExplorer::Release()
{
    // The bus name stays in this object, so IsValid() remains true after the release.
    bool ok = false;
    Invoke(m_busName, Method(m_busName, "Release"), m_lastError, &ok);
    return ok;
}
