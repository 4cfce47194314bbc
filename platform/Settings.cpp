/*
 * Keeps settings in INI files through QSettings, one store per application. Every read or write
 * opens a Store: outside a batch it has its own QSettings, which Commit() syncs after a write;
 * inside a SettingsBatch it borrows one that the batch keeps for this thread. Batched writes are
 * synced by Flush(), at the latest when the outermost batch ends. Errors in a batch therefore show
 * in Flush(), not in the single writes.
 */
#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex g_folderMutex;
std::string g_folder;

QString settingsKey(const std::string& group, const std::string& name)
{
    QString key = QString::fromStdString(group);
    // QSettings separates groups with "/", so the group "A\B" and the name "C" give "A/B/C". An
    // empty group puts the name at the top level. Backslashes in the name itself are not changed.
    key.replace('\\', '/');
    if (!key.isEmpty()) key += '/';
    return key + QString::fromStdString(name);
}

// The open stores of this thread's batch, by application; none outside a batch.
thread_local std::map<std::string, std::unique_ptr<QSettings>>* t_batch = nullptr;

std::unique_ptr<QSettings> make(const std::string& application)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kOrganisation),
                                       QString::fromStdString(application));
}

// A store for one call. QSettings caches per file; a fresh object per call
// keeps values shared with other processes of the user (QSettings re-reads a
// file changed on disk). Inside a batch the batch's own object serves.
class Store {
public:
    explicit Store(const std::string& application)
    {
        if (t_batch) {
            // The first use of an application in the batch creates its store, and later calls
            // share it. The batch keeps ownership, so a Store must not outlive it.
            auto& held = (*t_batch)[application];
            if (!held) held = make(application);
            s_ = held.get();
        } else {
            own_ = make(application);
            s_ = own_.get();
        }
    }
    QSettings* operator->() const { return s_; }
    // Writes now unless a batch holds the store.
    bool Commit()
    {
        // True here means only that the batch has taken the value; whether it reached the disk is
        // known after Flush().
        if (!own_) return true;
        own_->sync();
        return own_->status() == QSettings::NoError;
    }

private:
    std::unique_ptr<QSettings> own_;
    QSettings* s_ = nullptr;
};

Store open(const std::string& application) { return Store(application); }

} // namespace

void SetSettingsFolder(const std::string& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_folder = folder;
    // QSettings applies the path only to objects created afterwards, so stores already open in a
    // batch keep their old file. Set the folder before any batch begins.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder));
}

std::string SettingsFolder()
{
    {
        // The lock is released before the probe below, which needs only QSettings.
        std::lock_guard lock(g_folderMutex);
        if (!g_folder.empty()) return g_folder;
    }
    // This object is asked only for its file name, which shows the folder QSettings uses by
    // default.
    QSettings probe(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kOrganisation), "probe");
    return QFileInfo(probe.fileName()).absolutePath().toStdString();
}

Settings::Settings(std::string application, std::string section)
    : application_(std::move(application)), group_(std::move(section))
{
}

std::optional<std::string> Settings::ReadString(const std::string& name) const
{
    auto s = open(application_);
    QVariant v = s->value(settingsKey(group_, name));
    // An absent value gives nullopt, while a stored empty string comes back as an empty string.
    // The overload with a fallback relies on this and replaces only absent values.
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

std::string Settings::ReadString(const std::string& name, const std::string& fallback) const
{
    return ReadString(name).value_or(fallback);
}

std::optional<long long> Settings::ReadInt(const std::string& name) const
{
    auto s = open(application_);
    QVariant v = s->value(settingsKey(group_, name));
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    long long n = v.toLongLong(&ok);
    // Text that is not wholly a number, such as "12abc", is treated like a missing value, so the
    // overload with a fallback returns the fallback.
    if (!ok) return std::nullopt;
    return n;
}

long long Settings::ReadInt(const std::string& name, long long fallback) const
{
    return ReadInt(name).value_or(fallback);
}

std::optional<std::vector<unsigned char>> Settings::ReadBinary(const std::string& name) const
{
    auto s = open(application_);
    QVariant v = s->value(settingsKey(group_, name));
    if (!v.isValid()) return std::nullopt;
    QByteArray bytes = v.toByteArray();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool Settings::WriteString(const std::string& name, const std::string& value)
{
    auto s = open(application_);
    s->setValue(settingsKey(group_, name), QString::fromStdString(value));
    return s.Commit();
}

bool Settings::WriteInt(const std::string& name, long long value)
{
    auto s = open(application_);
    s->setValue(settingsKey(group_, name), value);
    return s.Commit();
}

bool Settings::WriteBinary(const std::string& name, const std::vector<unsigned char>& value)
{
    auto s = open(application_);
    s->setValue(settingsKey(group_, name),
                QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())));
    return s.Commit();
}

bool Settings::Remove(const std::string& name)
{
    auto s = open(application_);
    // QSettings also removes the keys below this one: removing "A" takes "A/B" with it. Removing a
    // key that does not exist is no error.
    s->remove(settingsKey(group_, name));
    return s.Commit();
}

bool Settings::Contains(const std::string& name) const
{
    auto s = open(application_);
    return s->contains(settingsKey(group_, name));
}

// Only the first batch on a thread makes the map; nested ones see it and do nothing. The map is
// thread-local, so a batch must be destroyed on the thread that created it and does not affect
// other threads.
SettingsBatch::SettingsBatch() : outermost_(t_batch == nullptr)
{
    if (outermost_) t_batch = new std::map<std::string, std::unique_ptr<QSettings>>();
}

SettingsBatch::~SettingsBatch()
{
    if (!outermost_) return;
    // The result is dropped here. A caller that must know whether the values were written calls
    // Flush() itself before the batch ends.
    Flush();
    delete t_batch;
    // Cleared so that later calls on this thread open their own stores again and the next batch
    // counts as outermost.
    t_batch = nullptr;
}

bool SettingsBatch::Flush()
{
    // A nested batch returns true without writing, because the outermost one does the work.
    if (!outermost_ || !t_batch) return true;
    bool ok = true;
    for (auto& [application, store] : *t_batch) {
        store->sync();
        // One failure makes the whole result false, but the remaining stores are still synced. The
        // stores stay open, so the batch can go on after a flush.
        ok = ok && store->status() == QSettings::NoError;
    }
    return ok;
}

} // namespace platform
