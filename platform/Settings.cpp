#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex g_folderMutex;
std::string g_folder;

QString settingsKey(const std::string& group, const std::string& name)
{
    QString key = QString::fromStdString(group);
    key.replace('\\', '/');
    if (!key.isEmpty()) key += '/';
    return key + QString::fromStdString(name);
}

// QSettings caches per file; a fresh object per call keeps values shared with
// other processes of the user (QSettings re-reads a file changed on disk).
std::unique_ptr<QSettings> open(const std::string& application)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kOrganisation),
                                       QString::fromStdString(application));
}

} // namespace

void SetSettingsFolder(const std::string& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_folder = folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder));
}

std::string SettingsFolder()
{
    {
        std::lock_guard lock(g_folderMutex);
        if (!g_folder.empty()) return g_folder;
    }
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
    s->sync();
    return s->status() == QSettings::NoError;
}

bool Settings::WriteInt(const std::string& name, long long value)
{
    auto s = open(application_);
    s->setValue(settingsKey(group_, name), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool Settings::WriteBinary(const std::string& name, const std::vector<unsigned char>& value)
{
    auto s = open(application_);
    s->setValue(settingsKey(group_, name),
                QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())));
    s->sync();
    return s->status() == QSettings::NoError;
}

bool Settings::Remove(const std::string& name)
{
    auto s = open(application_);
    s->remove(settingsKey(group_, name));
    s->sync();
    return s->status() == QSettings::NoError;
}

bool Settings::Contains(const std::string& name) const
{
    auto s = open(application_);
    return s->contains(settingsKey(group_, name));
}

} // namespace platform
